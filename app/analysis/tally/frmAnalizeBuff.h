#pragma once
// "バッファリング面積集計": the area tally for every polygon selected in the attribute list
// at once, with chosen source fields as grouping columns and an optional merge over the
// sources' data ids. Modeless over the data pane or the main window.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/tally/tally_host.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace dorn {

namespace ui {
class Grid;
}

class frmAnalizeBuff : public QDialog {
    Q_OBJECT
public:
    explicit frmAnalizeBuff(TallyHost& host, QWidget* parent = nullptr);

    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QComboBox* cmbAtr;
    QComboBox* cmbAtrFld;
    QComboBox* cmbBuffLay;
    QListWidget* lstBuffFld;
    QCheckBox* chkIsID;
    QPushButton* cmdCalc;
    QPushButton* Command1;
    QPushButton* cmdExit;
    ui::Grid* ssData;

    std::vector<std::string> LayerIndexList;

    void SetCmdAtrFld(const std::string& layerIndexText);
    void cmdCalc_Click();
    void Command1_Click();
    void cmdExit_Click() { close(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    TallyHost& host_;
    bool saved_ = false;
};

}  // namespace dorn
