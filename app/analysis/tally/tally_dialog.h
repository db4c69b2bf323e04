#pragma once
// What the two area tally windows share: the target layer and field lists with
// LayerIndexList, the result grid and its copy, the run and close buttons, and the
// remembered choice restored on load and saved once on close.

#include <QDialog>

#include <string>
#include <vector>

#include "app/analysis/tally/tally_host.h"

class QComboBox;
class QPushButton;

namespace dorn {

namespace ui {
class Grid;
}

class TallyDialog : public QDialog {
    Q_OBJECT
public:
    QComboBox* cmbAtr;
    QComboBox* cmbAtrFld;
    QPushButton* cmdCalc;
    QPushButton* Command1;
    QPushButton* cmdExit;
    ui::Grid* ssData;

    // Position 0 empty; position k the Layers index (as text) of entry k - 1 of cmbAtr.
    std::vector<std::string> LayerIndexList;

    // Refills cmbAtrFld with the fields of the layer whose Layers index is given as text.
    void SetCmdAtrFld(const std::string& layerIndexText);
    virtual void cmdCalc_Click() = 0;
    virtual void Command1_Click() { CopyGrid(); }
    void cmdExit_Click() { close(); }

protected:
    TallyDialog(TallyHost& host, const QString& calcCaption, QWidget* parent);
    // Lists the layers (nothing chosen), then restores the remembered choice.
    void LoadTargets(const std::vector<modTally::LayerChoice>& layers);
    // The chosen target; its code is empty when no layer is chosen.
    modTally::Target ChosenTarget() const;
    // The whole grid, header row included, to the clipboard; the selection kept.
    void CopyGrid();
    // Writes the remembered choice, once, as the window closes.
    virtual void SaveChoice() = 0;
    void closeEvent(QCloseEvent* e) override;

    TallyHost& host_;

private:
    bool saved_ = false;
};

}  // namespace dorn
