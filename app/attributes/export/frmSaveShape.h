#pragma once
// "Shapeファイルの出力": point, line and polygon layers written as shapefiles with their
// attribute values, all features or only the selected ones.

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace dorn {

class ExportDialogHost;

class frmSaveShape : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveShape(ExportDialogHost& host, QWidget* parent = nullptr);

    QListWidget* xList;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> xOption;
    QPushButton* xOK;
    QPushButton* xCancel;

    static constexpr int IndexRole = Qt::UserRole;

    void Open();
    void Form_Load();
    void xOK_Click();
    void xCancel_Click() { close(); }
    // Exports the layer at that index of the layer table with its own save dialog and
    // messages.
    void ExpShp(std::int32_t layerIndex);

private:
    ExportDialogHost& host_;
};

}  // namespace dorn
