/*
 * Edits the display scale range of one raster layer, manages its registered image files, and
 * measures images. The opener sets RasterName and calls Form_Load, which finds the index and code
 * that the buttons depend on. The scale range lives in RasterSettings in memory, while the
 * registrations are rows of T_ラスタ in the project database. Deleting and adding both end in
 * Form_Load, which also reloads the scale boxes, so scale edits not yet applied are dropped.
 * LoadPicture and MeasureImage stand apart from this and use none of that state.
 */
#include "app/layerprops/layers/frmRasterProperty.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/startup/form_support.h"
#include "app/layerprops/layers/modLayerManage.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layers/rasters/frmRaster.h"
#include "app/layers/rasters/modRaster.h"
#include "app/layers/rasters/modListExtent.h"
#include "app/startup/modFunc.h"
#include "common/dao/dao.h"
#include "common/ui/button_row.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"
#include "common/vb/strings.h"
#include "app/startup/project_events.h"

namespace dorn {

namespace {
namespace G = modGlobal;
using dorn::form_units::q;
}  // namespace

frmRasterProperty::frmRasterProperty(MainServices& host, QWidget* owner) : QDialog(owner), host_(host) {
    setWindowTitle("ラスタ設定");
    setModal(true);
    txtLName = new QLineEdit;
    txtLName->setReadOnly(true);
    // The lower limit is read as a 32-bit number and the upper one as a Currency, so each box
    // stops at the largest whole number its type can hold.
    imShowMin = NewNumberBox("########0", 0, 2147483647.0);
    imShowMax = NewNumberBox("########0", 0, 922337203685477.0);
    lstHis = new QListWidget;
    lstHis->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Command1 = new QPushButton("追加登録(&I)");
    cmdDel = new QPushButton("登録削除(&D)");
    cmdApply = new QPushButton("適用(&A)");
    cmdClose = new QPushButton("閉じる(&C)");

    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("ラスタ名:", txtLName);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("1/"));
    range->addWidget(imShowMin);
    range->addWidget(new QLabel("～ 1/"));
    range->addWidget(imShowMax);
    form->addRow("表示縮尺:", range);
    top->addLayout(form);
    auto* frame = new QGroupBox("登録済みラスタ");
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(lstHis);
    frameLayout->addLayout(ui::ButtonRow({Command1, cmdDel}));
    top->addWidget(frame);
    top->addLayout(ui::ButtonRow({cmdApply, cmdClose}));

    // Held in a replaceable function so that a caller can put another registration step in place
    // of frmRaster. The call has to block until the user is done, as exec does, because
    // Command1_Click reloads the list right after it.
    OpenRegistration = [this](const std::string& name) {
        frmRaster registration(host_, parentWidget());
        registration.TargetRasterName = name;
        registration.exec();
    };
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRasterProperty::Form_Load() {
    // An index above 0 means the raster was found. Otherwise the code stays empty, which skips the
    // file query below, and cmdApply_Click refuses to store anything.
    RasterIndex = modLayerManage::FindRaster(RasterName);
    RasterCode = RasterIndex > 0 ? modRaster::MakeRasterCode(RasterIndex) : std::string();
    if (RasterIndex > 0) {
        const auto& r = G::RasterSettings[static_cast<std::size_t>(RasterIndex)];
        imShowMin->setValue(r.MinScale);
        imShowMax->setValue(r.MaxScale.toDouble());
    }
    txtLName->setText(q(RasterName));
    lstHis->clear();
    RowNumbers.clear();
    // Off until the query finds rows, so the early return and a failed query leave nothing to
    // delete.
    cmdDel->setEnabled(false);
    if (!G::ProjDb || RasterCode.empty()) return;
    try {
        auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_ラスタ] WHERE [RstCode]=? ORDER BY [No]",
                                           dao::RecordsetType::Snapshot, {RasterCode});
        cmdDel->setEnabled(!rs->Eof());
        for (; !rs->Eof(); rs->MoveNext()) {
            const auto file = rs->Get("FileName");
            // cmdDel_Click blanks a file name to a single space instead of removing the row.
            // Trimming turns that into an empty name, so deleted registrations are skipped here
            // just like Null ones.
            const std::string name = vb::Trim(file.IsNull() ? std::string() : file.toString());
            if (name.empty()) continue;
            modListExtent::WidenListBoxExtent(*lstHis, q(name));
            // Stored in step with the names handed to the list, since cmdDel_Click uses a list
            // position to look up the row. With row 2 blanked, rows 1, 3 and 4 are listed and
            // position 1 means row 3.
            RowNumbers.push_back(static_cast<std::int32_t>(rs->Get("No").toInt()));
        }
        rs->Close();
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

bool frmRasterProperty::cmdApply_Click() {
    if (RasterIndex <= 0) return false;
    std::int32_t minScale = 0;
    vb::Currency maxScale;
    // Both boxes are read into locals before either setting is touched, so a value that cannot be
    // read leaves the old range whole.
    try {
        minScale = ReadLong(*imShowMin);
        maxScale = ReadCurrency(*imShowMax);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    auto& r = G::RasterSettings[static_cast<std::size_t>(RasterIndex)];
    r.MinScale = minScale;
    r.MaxScale = maxScale;
    emit Events().contentChanged();
    ui::MsgBox("設定を反映しました。", ui::OkOnly, G::MainTitle);
    return true;
}

void frmRasterProperty::cmdDel_Click() {
    // Positions are gathered before anything is changed. The list itself is rebuilt only by
    // Form_Load at the end, so they hold through the whole loop.
    std::vector<int> picked;
    for (int i = 0; i < lstHis->count(); ++i)
        if (lstHis->item(i)->isSelected()) picked.push_back(i);
    if (picked.empty() || !G::ProjDb) return;
    if (ui::MsgBox("元に戻せません。\n続行しますか？", ui::OkCancel | ui::Exclamation, G::MainTitle) != ui::ResOk)
        return;
    bool changed = false;
    try {
        for (int i : picked) {
            const std::int32_t row = RowNumbers.at(static_cast<std::size_t>(i));
            host_.map().KvrCloseRast(row);
            // Set between closing the raster on the map and updating its row. If the update
            // throws, the map has already changed, and the redraw and reload below must still
            // happen.
            changed = true;
            // The row stays, blanked, so the later rows keep their numbers and slots.
            G::ProjDb->Execute("UPDATE [T_ラスタ] SET [FileName]=' ' WHERE [RstCode]=? AND [No]=?", {RasterCode, row});
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    // Reached after an error too. Rows handled before the error stay blanked, and the reload shows
    // what the table really holds.
    if (!changed) return;
    emit Events().contentChanged();
    host_.map().KvrReDraw();
    Form_Load();
}

void frmRasterProperty::Command1_Click() {
    // Calling an empty std::function throws, so a cleared one is passed over and only the reload
    // runs.
    if (OpenRegistration) OpenRegistration(RasterName);
    Form_Load();
}

// The preview widgets are laid out, but LoadPicture puts nothing into them; it keeps only the two
// size numbers.
frmRasterChild::frmRasterChild(QWidget* owner) : QDialog(owner) {
    setWindowTitle("ラスタプレビュー");
    ltPic = new QLabel;
    lblClick = new QLabel("画像クリック動作");
    optPixel[0] = new QRadioButton("左下点Pixel座標指定");
    optPixel[1] = new QRadioButton("右上点Pixel座標指定");
    auto* top = new QVBoxLayout(this);
    top->addWidget(ltPic, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(lblClick);
    row->addWidget(optPixel[0]);
    row->addWidget(optPixel[1]);
    top->addLayout(row);
}

bool frmRasterChild::LoadPicture(const std::string& path) {
    // The header is enough for the size; the picture itself is never drawn.
    QImageReader reader(q(path));
    // Qt gives an invalid size when the file cannot be read or its format does not tell one. Both
    // numbers then become 0, which also clears the size of an image measured before.
    const QSize size = reader.size();
    width_ = size.isValid() ? size.width() : 0;
    height_ = size.isValid() ? size.height() : 0;
    return size.isValid();
}

// Both outputs are written on failure too, as 0 by 0, so the caller has to check the result and
// not rely on earlier values. A dialog is built for each call, which needs a running QApplication
// and its GUI thread.
bool MeasureImage(const std::string& path, std::int32_t& width, std::int32_t& height) {
    frmRasterChild child;
    const bool ok = child.LoadPicture(path);
    width = child.PictureWidth();
    height = child.PictureHeight();
    return ok;
}

}  // namespace dorn
