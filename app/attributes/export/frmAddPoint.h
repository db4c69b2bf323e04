#pragma once
// "図形の追加": a point, line or polygon added to an editable layer from coordinates typed or
// pasted into a grid (packed latitude/longitude or plane coordinates of a zone, on either
// datum), with its attribute row. The dialog stays open for the next feature.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace dorn {

class ExportDialogHost;
namespace ui {
class Grid;
}

class frmAddPoint : public QDialog {
    Q_OBJECT
public:
    explicit frmAddPoint(ExportDialogHost& host, QWidget* parent = nullptr);

    // Element 0 empty; element k the code of the layer of cmbAtr item k - 1.
    std::vector<std::string> TargetLayerCodes;

    QComboBox* cmbAtr;
    std::array<QRadioButton*, 2> optCoord;  // 0 world datum, 1 Tokyo datum
    QComboBox* cmbCoordType;
    ui::Grid* ssCoord;
    ui::Grid* ssAtr;
    QPushButton* cmdAdd;
    QPushButton* cmdCancel;

    // Loads the lists, places the dialog and shows it modeless; an open dialog is only
    // brought forward.
    void Form_Load();
    void cmbAtr_Click();
    void ssCoord_Change(int col, int row);
    void ssCoord_KeyDown(int keyCode, int shift);
    void cmdAdd_Click();
    void cmdCancel_Click() { close(); }

private:
    std::int32_t targetIndex() const;
    void resetCoordGrid();
    ExportDialogHost& host_;
};

}  // namespace dorn
