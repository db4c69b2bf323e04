#pragma once
// One new polygon from the polygons selected on the map: their common part or their
// joined area, stored in an editable polygon layer with an attribute row; the sources can
// be deleted afterwards.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace dorn {

class ExportHost;
namespace ui {
class Grid;
}

class frmPolygonBuf : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog from the selection of this moment.
    explicit frmPolygonBuf(ExportHost& host, QWidget* parent = nullptr);

    // 0 common part, 1 joined area; set by the opener.
    std::int16_t CombineMode = 0;
    std::vector<std::string> SourceCodes;
    std::vector<std::int32_t> SourceGroups;
    std::vector<std::int32_t> SourceDatIDs;

    QComboBox* cmbLayer;  // each item keeps its layer index as its data
    QComboBox* cmbAtr;
    QPushButton* cmdFill;
    ui::Grid* ssAtr;
    QCheckBox* chkOpt;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Form_Load();
    void cmbLayer_Click();
    void cmdFill_Click();
    void cmdOk_Click();
    void cmdCancel_Click() { reject(); }

private:
    std::int32_t targetIndex() const;
    ExportHost& host_;
};

}  // namespace dorn
