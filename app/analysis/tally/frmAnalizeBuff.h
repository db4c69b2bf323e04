#pragma once
// "バッファリング面積集計": the area tally for every polygon selected in the attribute list
// at once, with chosen source fields as grouping columns and an optional merge over the
// sources' data ids. Modeless over the data pane or the main window.

#include "app/analysis/tally/tally_dialog.h"

class QCheckBox;
class QGroupBox;
class QListWidget;

namespace dorn {

class frmAnalizeBuff : public TallyDialog {
    Q_OBJECT
public:
    explicit frmAnalizeBuff(TallyHost& host, QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QComboBox* cmbBuffLay;
    QListWidget* lstBuffFld;
    QCheckBox* chkIsID;

    void cmdCalc_Click() override;
    void Command1_Click() override;

protected:
    void SaveChoice() override;
};

}  // namespace dorn
