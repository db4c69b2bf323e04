#pragma once
// The raster registration dialog "ラスタ読み込み": one image placed by two control points
// (typed, or read from its world file), a raster list CSV, or the management CSV of a
// digital map CD, each into the raster layer chosen in the combo box. It stays open after a
// registration so that several can follow.

#include <QDialog>

#include <array>
#include <string>

#include "app/layers/rasters/modRaster.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dorn {

namespace ui {
class Grid;
class TabControl;
}  // namespace ui

class frmRaster : public QDialog {
    Q_OBJECT
public:
    frmRaster(MainServices& host, QWidget* mainWindow);

    // The raster layer to preselect (the combo box is then locked); cleared on unload.
    std::string TargetRasterName;

    ui::TabControl* tabRst;
    std::array<QLineEdit*, 3> txtIni{};
    std::array<QPushButton*, 3> cmdRefIni{};
    std::array<QLabel*, 3> lblOpen{};
    ui::Grid* ssRst;
    QComboBox* cmbRst;
    QLabel* Label2;
    QLabel* Label5;
    QLabel* Label6;
    QCheckBox* chkW;
    QPushButton* cmdImport;
    QPushButton* cmdCancel;

    // The form's loading: the raster layer list, the preselection, the place beside the
    // main window and the grid headers of a latitude/longitude project. Runs on first show.
    void Form_Load();
    void cmdImport_Click();
    void cmdRefIni_Click(int index);
    // The control points from the image in txtIni(0): its pixel corners and, when a world
    // file is there, its map corners (0 otherwise).
    void FillCornersFromImage();
    // Files dropped on the dialog's surface (onForm), the tab control, the combo box or
    // path box index (pathBox, -1 for the others).
    void DropFiles(const QStringList& files, bool onForm, int pathBox);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unload();
    MainServices& host_;
    QWidget* main_;
    bool loaded_ = false;
};

}  // namespace dorn
