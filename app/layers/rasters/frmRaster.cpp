/*
 * Dialog that registers raster images with the project, either one image placed by two corner
 * points or several through a CSV file. The path is typed, browsed for or dropped; for an image,
 * browsing and dropping also fill the corner grid through FillCornersFromImage. cmdImport_Click
 * checks the path, hands the work to modRaster and reports the outcome. TargetRasterName has to be
 * set before the first show, because Form_Load reads it once, and closing clears it.
 */
#include "app/layers/rasters/frmRaster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <filesystem>

#include "app/startup/form_support.h"
#include "app/layers/rasters/fileDrop.h"
#include "app/layers/rasters/modWorldFile.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "common/vb/numbers.h"
#include "app/startup/project_events.h"

namespace dorn {
namespace {

namespace G = modGlobal;
using dorn::form_units::kTwipsPerPixel;

using dorn::form_units::q;
using dorn::form_units::s;

using Busy = Hourglass;

// The comparison is exact: the lists hold lower-case endings without a dot, and ext must come in
// that form.
bool oneOf(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ext == e) return true;
    return false;
}

}  // namespace

frmRaster::frmRaster(MainServices& host, QWidget* mainWindow)
    : QDialog(mainWindow), host_(host), main_(mainWindow) {
    setWindowTitle("ラスタ読み込み");
    setAcceptDrops(true);
    auto* top = new QVBoxLayout(this);
    tabRst = new ui::TabControl(this);
    const char* tabs[] = {"座標を指定して追加", "CSVファイルから追加", "数値地図ラスタの登録"};
    const char* labels[] = {"ラスタファイル", "CSVファイル", "CSVファイル"};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget;
        auto* grid = new QGridLayout(page);
        lblOpen[i] = new QLabel(labels[i]);
        txtIni[i] = new QLineEdit;
        cmdRefIni[i] = new QPushButton("...");
        grid->addWidget(lblOpen[i], 0, 0);
        grid->addWidget(txtIni[i], 0, 1);
        grid->addWidget(cmdRefIni[i], 0, 2);
        // The box accepts drops itself, so the filter has to catch them first; a line edit would
        // otherwise insert the dropped address as text.
        txtIni[i]->installEventFilter(this);
        txtIni[i]->setAcceptDrops(true);
        connect(cmdRefIni[i], &QPushButton::clicked, this, [this, i] { cmdRefIni_Click(i); });
        if (i == 0) {
            grid->addWidget(new QLabel("座標設定"), 1, 0, 1, 3);
            ssRst = new ui::Grid;
            ssRst->setMaxCols(4);
            ssRst->setMaxRows(2);
            const char* heads[] = {"PixelX", "PixelY", "地図座標X", "地図座標Y"};
            for (int c = 1; c <= 4; ++c) ssRst->setText(c, 0, heads[c - 1]);
            grid->addWidget(ssRst, 2, 0, 1, 3);
        }
        if (i == 2) {
            Label2 = new QLabel("（※数値地図CDの KANRI*.CSV を指定して取り込みます。）");
            grid->addWidget(Label2, 1, 0, 1, 3);
        }
        grid->setRowStretch(3, 1);
        tabRst->addTab(page, tabs[i]);
    }
    tabRst->installEventFilter(this);
    tabRst->setAcceptDrops(true);
    top->addWidget(tabRst);
    auto* kind = new QHBoxLayout;
    kind->addWidget(new QLabel("種別"));
    cmbRst = new QComboBox;
    cmbRst->installEventFilter(this);
    cmbRst->setAcceptDrops(true);
    kind->addWidget(cmbRst, 1);
    top->addLayout(kind);
    Label5 = new QLabel("※ラスタ図面の座標系や投影法を変更したい場合は、事前にアフィン変換する必要があります。");
    Label6 = new QLabel("　アフィン変換にはラスタの幾何補正ができるGISソフトウェアをご利用ください。");
    top->addWidget(Label5);
    top->addWidget(Label6);
    // No registration converts datums yet, so the switch is not offered.
    chkW = new QCheckBox("座標を世界測地系座標に変換(&W)");
    chkW->setVisible(false);
    top->addWidget(chkW);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdImport = new QPushButton("取り込む(&I)");
    cmdCancel = new QPushButton("キャンセル");
    buttons->addWidget(cmdImport);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    resize(600, 420);
}

// Show events also come when a minimised window is restored; loaded_ keeps Form_Load from running
// again and resetting the selection.
void frmRaster::showEvent(QShowEvent* event) {
    if (!loaded_) Form_Load();
    QDialog::showEvent(event);
}

void frmRaster::Form_Load() {
    loaded_ = true;
    cmbRst->clear();
    // The order must stay that of RasterSettings, since cmdImport_Click passes the chosen
    // position, counted from 0, as the layer.
    for (const auto& r : G::RasterSettings) cmbRst->addItem(q(r.Name));
    if (!TargetRasterName.empty()) {
        const int at = cmbRst->findText(q(TargetRasterName));
        if (at >= 0) cmbRst->setCurrentIndex(at);
        cmbRst->setEnabled(false);
    } else if (cmbRst->count() > 0) {
        cmbRst->setCurrentIndex(0);
    }
    // With the main window at x 100 and 1000 wide, and this dialog 600 wide, x becomes 1100 / 2 -
    // 300 = 250.
    if (main_) {
        // (Left + Width) / 2 − own width / 2, and a fifth down the main window.
        move((main_->x() + main_->width()) / 2 - width() / 2, main_->y() + main_->height() / 5);
    }
    // With ProjCoordType 0, columns 3 and 4 hold latitude and longitude. cmdImport_Click converts
    // them under the same test, so the two places must agree.
    if (G::ProjCoordType == 0) {
        ssRst->setText(3, 0, "緯度");
        ssRst->setText(4, 0, "経度");
        ssRst->setFloat(ui::CellRange(3, 1, 4, 2), 6, 0, 150);
    }
}

// Clearing the name keeps the preset of one opening from reaching the next.
void frmRaster::closeEvent(QCloseEvent* event) {
    TargetRasterName.clear();
    if (main_) main_->activateWindow();
    QDialog::closeEvent(event);
}

void frmRaster::unload() { close(); }

void frmRaster::cmdRefIni_Click(int index) {
    ui::FileDialogOptions o;
    o.filter = index == 0 ? "ﾗｽﾀ ﾌｧｲﾙ(*.bmp;*.jpg;*.tif;*.gif;*.png)|*.bmp;*.jpg;*.tif;*.gif;*.png"
                          : "CSV ﾌｧｲﾙ(*.csv)|*.csv";
    o.initialDir = q(G::AppPath().string());
    const auto chosen = ui::showOpen(this, o);
    if (!chosen) return;
    txtIni[index]->setText(*chosen);
    if (index == 0) FillCornersFromImage();
}

// Replaces all eight cells, typed ones included, with two opposite corners of the image: 800 by
// 600 pixels gives (0, 600) in row 1 and (800, 0) in row 2. An image whose size cannot be read
// leaves the grid as it is.
void frmRaster::FillCornersFromImage() {
    const std::string path = s(txtIni[0]->text());
    std::int32_t w = 0, h = 0;
    try {
        modImageSize::GetImageSize(path, w, h);
    } catch (const std::exception&) {
        return;
    }
    ssRst->setText(1, 1, "0");
    ssRst->setText(2, 1, QString::number(h));
    ssRst->setText(1, 2, QString::number(w));
    ssRst->setText(2, 2, "0");
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    modWorldFile::ReadWorldFile(path, w, h, x1, y1, x2, y2);
    ssRst->setText(3, 1, q(vb::CStr(x1)));
    ssRst->setText(4, 1, q(vb::CStr(y1)));
    ssRst->setText(3, 2, q(vb::CStr(x2)));
    ssRst->setText(4, 2, q(vb::CStr(y2)));
}

// Runs one import for the current tab. The first tab is finished inside its own branch and
// returns, so the code after that branch deals with the CSV tabs only. A result of 0 from
// modRaster is reported as a failure, and standard exceptions thrown inside the try end in
// ShowErrorMessage.
void frmRaster::cmdImport_Click() {
    emit Events().contentChanged();
    const int t = tabRst->currentTab();
    const std::string path = s(txtIni[t]->text());
    if (path.empty() || !std::filesystem::is_regular_file(path)) {
        ui::MsgBox("ファイルがありません。", ui::Information, G::MainTitle);
        return;
    }
    const std::string ext = modFile::GetExtension(path);
    const std::int32_t layer = cmbRst->currentIndex();
    try {
        if (t == 0) {
            if (!oneOf(ext, {"jpg", "bmp", "jpeg", "tif", "tiff", "gif", "png"})) {
                ui::MsgBox("ファイルが不正です。", ui::Information, G::MainTitle);
                return;
            }
            std::string pixels, corners;
            double cx = 0, cy = 0;
            {
                Busy busy;
                // The grid takes the column before the row; these helpers turn that round, so
                // cell(1, 2) is PixelY of the first point.
                auto cell = [&](int row, int col) { return s(ssRst->text(col, row)); };
                auto value = [&](int row, int col) { return vb::CDbl(cell(row, col)); };
                // Both lists run x1, y1, x2, y2; an image of 800 by 600, as filled in, gives
                // "0,600,800,0".
                pixels = cell(1, 1) + "," + cell(1, 2) + "," + cell(2, 1) + "," + cell(2, 2);
                if (G::ProjCoordType != 0) {
                    corners = cell(1, 3) + "," + cell(1, 4) + "," + cell(2, 3) + "," + cell(2, 4);
                    cx = (value(1, 3) + value(2, 3)) / 2;
                    cy = (value(1, 4) + value(2, 4)) / 2;
                } else {
                    double x[3], y[3];
                    // Slot 0 is unused, so that k serves as grid row and array index alike.
                    // Latitude goes in first; afterwards the corners are map coordinates as in the
                    // other branch, and cx and cy are their midpoint.
                    for (int k = 1; k <= 2; ++k) modRaster::MapXYFromLatLon(value(k, 3), value(k, 4), x[k], y[k]);
                    corners = vb::CStr(x[1]) + "," + vb::CStr(y[1]) + "," + vb::CStr(x[2]) + "," + vb::CStr(y[2]);
                    cx = (x[1] + x[2]) / 2;
                    cy = (y[1] + y[2]) / 2;
                }
            }
            const std::int32_t r = modRaster::RegisterRasterByCorners(host_, path, layer, chkW->isChecked(), pixels,
                                                                      corners, !G::RasterDrawMode);
            if (r == 0) {
                ui::MsgBox("正常に取り込まれませんでした。", ui::Exclamation, G::MainTitle);
                return;
            }
            if (G::RasterDrawMode) {
                host_.map().KvrMapJumpToXY(cx, cy);
                modRaster::InitRasterMode(host_);
            } else if (!G::IsProjectLoading) {
                host_.map().KvrMapJumpToXY(cx, cy);
            }
            ui::MsgBox("取り込みが完了しました。", ui::Information, G::MainTitle);
            return;
        }
        std::int32_t r = 0;
        {
            // The block ends before the result is shown, so Busy is gone by the time that message
            // box waits for the user.
            Busy busy;
            // Lets pending repaints through before the long call but holds back clicks and keys,
            // so a second click on the import button cannot start another run here.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (ext != "csv") {
                ui::MsgBox("ファイルが不正です。", ui::Information, G::MainTitle);
                return;
            }
            r = t == 1 ? modRaster::RegisterRastersFromList(host_, path, layer, chkW->isChecked())
                       : modRaster::RegisterRastersFromMapCsv(host_, path, layer, chkW->isChecked());
            emit Events().layersChanged();
        }
        if (r != 0) ui::MsgBox("取り込みが完了しました。", ui::Information, G::MainTitle);
        else ui::MsgBox("正常に取り込まれませんでした。", ui::Exclamation, G::MainTitle);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

// Takes the first file only, and only if it is an image; the CSV list tab and its box refuse
// drops. onForm marks a drop on the dialog itself, where png is accepted as well. pathBox is the
// box that was hit, or -1 for none.
void frmRaster::DropFiles(const QStringList& files, bool onForm, int pathBox) {
    if (files.isEmpty() || tabRst->currentTab() == 1 || pathBox == 1) return;
    const std::string ext = modFile::GetExtension(s(files.front()));
    if (!oneOf(ext, {"bmp", "jpg", "tif", "gif"}) && !(onForm && ext == "png")) return;
    txtIni[0]->setText(files.front());
    FillCornersFromImage();
}

void frmRaster::dragEnterEvent(QDragEnterEvent* event) { fileDrop::AnswerDrag(event); }

void frmRaster::dropEvent(QDropEvent* event) {
    DropFiles(fileDrop::DroppedFiles(event->mimeData()), true, -1);
    event->acceptProposedAction();
}

// Returning true ends the event here, so the path boxes, the tab control and the combo box do not
// act on a drag or drop themselves.
bool frmRaster::eventFilter(QObject* watched, QEvent* event) {
    if (fileDrop::AnswerDrag(event)) return true;
    if (event->type() == QEvent::Drop) {
        auto* e = static_cast<QDropEvent*>(event);
        int box = -1;
        for (int i = 0; i < 3; ++i)
            if (watched == txtIni[i]) box = i;
        DropFiles(fileDrop::DroppedFiles(e->mimeData()), false, box);
        e->acceptProposedAction();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace dorn
