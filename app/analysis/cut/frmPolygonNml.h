#pragma once
// "マルチポリゴン→単純ポリゴン化": each selected polygon figure split into one figure per
// polygon (an outer ring with its holes) in a chosen layer, each with the attribute row
// typed into the grid; the source figures can be deleted afterwards. Modal.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace dorn::ui {
class Grid;
}

namespace dorn::analysis {

class AnalysisHost;

class frmPolygonNml : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog from the selection of this moment.
    explicit frmPolygonNml(AnalysisHost& host, QWidget* parent = nullptr);

    std::vector<std::string> SelectedCodes;
    std::vector<std::int32_t> SelectedGroups;
    std::vector<std::int32_t> SelectedDatIDs;

    QComboBox* cmbLayer;  // the editable polygon layers, each item keeping its Layers index
    QComboBox* cmbAtr;    // "1", "2", ...: a stored figure
    QPushButton* cmdFill;
    ui::Grid* ssAtr;  // field names and the values to store
    QCheckBox* chkOpt;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmbLayer_Click();
    void cmdFill_Click();
    void cmdOk_Click();

private:
    AnalysisHost& host_;
};

}  // namespace dorn::analysis
