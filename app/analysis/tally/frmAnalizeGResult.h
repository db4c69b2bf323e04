#pragma once
// "バッファリング面積計算結果": the area of the attribute sheet's polygon covered by the
// polygons of a target layer, per value of one of its fields. Modeless over the sheet.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "app/analysis/tally/tally_host.h"

class QComboBox;
class QPushButton;

namespace dorn {

namespace ui {
class Grid;
}

class frmAnalizeGResult : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: the target layers listed, the remembered choice restored.
    explicit frmAnalizeGResult(TallyHost& host, QWidget* parent = nullptr);

    QComboBox* cmbAtr;
    QComboBox* cmbAtrFld;
    QPushButton* cmdCalc;
    QPushButton* Command1;
    QPushButton* cmdExit;
    ui::Grid* ssData;

    // Position 0 empty; position k the Layers index (as text) of entry k - 1 of cmbAtr.
    std::vector<std::string> LayerIndexList;

    void CalcGArea(const std::string& code, std::int32_t grpNo, std::int32_t datID);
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

// Shared by both tally windows.
namespace tallyform {
// The target list and LayerIndexList; then the remembered choice.
void FillTargets(QComboBox& cmbAtr, std::vector<std::string>& layerIndexList,
                 const std::vector<modTally::LayerChoice>& layers);
void RestoreChoice(TallyHost& host, QComboBox& cmbAtr, QComboBox& cmbAtrFld,
                   const std::vector<modTally::LayerChoice>& layers);
// The field list of the layer whose Layers index is given as text.
void FillFields(QComboBox& cmbAtrFld, const std::string& layerIndexText);
// The chosen target (code empty when no layer is chosen).
modTally::Target ChosenTarget(const QComboBox& cmbAtr, const QComboBox& cmbAtrFld,
                              const std::vector<std::string>& layerIndexList);
// The whole grid, header row included, to the clipboard; the selection kept.
void CopyGrid(ui::Grid& grid);
}  // namespace tallyform

}  // namespace dorn
