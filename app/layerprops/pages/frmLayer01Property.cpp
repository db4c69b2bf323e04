/*
 * Edits how a point layer is drawn: a plain symbol, the grid symbol or a pair of bitmaps. The
 * position in cmbStyle steers everything: LoadOwn finds it from the stored style, cmbStyle_Click
 * enables the image fields by it, and StoreOwn turns it back into a style code. Positions 0 to 5
 * are their own codes, 6 is stored as 10 and 7 as 99. After an apply the bitmaps are checked,
 * which can warn but does not undo anything.
 */
#include "app/layerprops/pages/frmLayer01Property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/startup/modFunc.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace S = modStyleCatalog;

// This and kGridEntry are positions in the PointSymbol text list, not style codes, so they must
// follow any change in that list's order.
constexpr int kImageEntry = 7;  // "その他"
constexpr int kGridEntry = 6;   // "田"

// A failed read becomes 0 by 0, which PointImageWarning reports as an invalid bitmap. Both values
// are reset, so a half-finished read leaves no size behind.
void bmpSize(const std::string& path, std::int32_t& w, std::int32_t& h) {
    try {
        modImageSize::GetBmpSize(path, w, h);
    } catch (...) {
        w = h = 0;
    }
}

// The error_code overload turns a file system error into false instead of an exception.
bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// bmpDir is joined to the names as it is, so it must end with a separator. The checks run from
// worst to mildest: no file, unreadable bitmap, different sizes. A 32 by 32 image with a 16 by 16
// active image earns the last warning; with no active image wa stays 0 and the result is empty.
std::string PointImageWarning(const std::string& bmpDir, const std::string& image, const std::string& activeImage) {
    if (image.empty() || !isFile(bmpDir + image)) return "BMPパス指定が正しくありません。";
    std::int32_t w = 0, h = 0, wa = 0, ha = 0;
    bmpSize(bmpDir + image, w, h);
    // A missing active image is no image at all (and reading it creates nothing).
    if (!activeImage.empty() && isFile(bmpDir + activeImage)) bmpSize(bmpDir + activeImage, wa, ha);
    if (w == 0 || h == 0) return "不正なBMPファイルです。";
    if (wa < 1 || (w == wa && h == ha)) return {};
    return "ｲﾒｰｼﾞとｱｸﾃｲﾌﾞｲﾒｰｼﾞの画像ｻｲｽﾞが違います";
}

frmLayer01Property::frmLayer01Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "描画設定", PageTraits{}, parent) {
    cmbStyle = new QComboBox;
    frabmp = new QGroupBox;
    lblbmp = new QLabel("通常時ｲﾒｰｼﾞ:");
    lblbmpA = new QLabel("ｱｸﾃｨﾌﾞｲﾒｰｼﾞ:");
    txtbmp = new QLineEdit;
    txtbmpA = new QLineEdit;
    for (auto& b : cmdBmpPath) b = new QPushButton("...");
    chkBmp = new QCheckBox("ｲﾒｰｼﾞｼﾝﾎﾞﾙの拡大/縮小を有効にする");
    lblBmpShow = new QLabel("ｲﾒｰｼﾞ表示範囲:");
    lblTimes = {new QLabel("倍～"), new QLabel("倍")};
    imBMPShowMin = new ui::NumberBox;
    imBMPShowMax = new ui::NumberBox;
    for (auto* b : {imBMPShowMin, imBMPShowMax}) b->setFormat("########0.00");
    fraBMPPos = new QGroupBox("イメージ配置原点");
    AddAnchorButtons(fraBMPPos, optBMPPos);

    auto* style = new QFormLayout;
    addRow(style, "色:", picColor);
    addRow(style, "ｽﾀｲﾙ:", cmbStyle);
    body()->addLayout(style);
    auto* images = new QGridLayout(frabmp);
    images->addWidget(lblbmp, 0, 0);
    images->addWidget(txtbmp, 0, 1);
    images->addWidget(cmdBmpPath[0], 0, 2);
    images->addWidget(lblbmpA, 1, 0);
    images->addWidget(txtbmpA, 1, 1);
    images->addWidget(cmdBmpPath[1], 1, 2);
    images->addWidget(chkBmp, 2, 0, 1, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(lblBmpShow);
    range->addWidget(imBMPShowMin);
    range->addWidget(lblTimes[0]);
    range->addWidget(imBMPShowMax);
    range->addWidget(lblTimes[1]);
    images->addLayout(range, 3, 0, 1, 3);
    images->addWidget(fraBMPPos, 4, 0, 1, 3);
    body()->addWidget(frabmp);

    // Connected after the widgets are made, because the handlers reach into them.
    connect(cmbStyle, &QComboBox::currentIndexChanged, this, [this] { cmbStyle_Click(); });
    connect(chkBmp, &QCheckBox::toggled, this, [this] { chkBmp_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(cmdBmpPath[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdBmpPath_Click(i); });
}

bool frmLayer01Property::isImage() const { return cmbStyle->currentIndex() == kImageEntry; }

// Disabling frabmp also disables its children, so the path boxes and anchor buttons need no
// mention here. The range fields need both the image style and the checked box.
void frmLayer01Property::cmbStyle_Click() {
    const bool image = isImage();
    for (QWidget* w : std::initializer_list<QWidget*>{frabmp, cmdBmpPath[0], cmdBmpPath[1], lblbmp, lblbmpA, chkBmp})
        w->setEnabled(image);
    const bool scaled = image && chkBmp->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblBmpShow, lblTimes[0], lblTimes[1], imBMPShowMin, imBMPShowMax})
        w->setEnabled(scaled);
}

// Looks at the check box alone, not at the style; LoadOwn therefore calls cmbStyle_Click after it.
void frmLayer01Property::chkBmp_Click() {
    const bool on = chkBmp->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{lblBmpShow, lblTimes[0], lblTimes[1], imBMPShowMin, imBMPShowMax})
        w->setEnabled(on);
}

void frmLayer01Property::cmdBmpPath_Click(int index) {
    try {
        // Without a chosen name the box keeps its text.
        if (const auto name = ChooseBitmapIntoFolder(this)) (index == 0 ? txtbmp : txtbmpA)->setText(QString::fromStdString(*name));
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

void frmLayer01Property::LoadOwn(const LayerEntry& e) {
    // Clearing and filling the list moves the current index, which would run cmbStyle_Click on a
    // half-filled list. Signals stay blocked until the selection is final, and the handler is then
    // called once by hand.
    cmbStyle->blockSignals(true);
    cmbStyle->clear();
    for (const auto& t : S::Texts(S::Catalog::PointSymbol)) cmbStyle->addItem(QString::fromStdString(t));
    const int at = S::PositionOf(S::Catalog::PointSymbol, e.Style);
    // A code without an entry selects none: an apply then keeps the stored symbol.
    cmbStyle->setCurrentIndex(at >= 0 && at < cmbStyle->count() ? at : -1);
    cmbStyle->blockSignals(false);
    cmbStyle_Click();
    txtbmp->setText(QString::fromStdString(e.BMPPath));
    txtbmpA->setText(QString::fromStdString(e.BMPAPath));
    chkBmp->setChecked(e.BMPUseScale);
    // A stored limit of 0 or above 999 is shown as 1, while 2.5 stays 2.5. An apply with the image
    // style then stores the shown value.
    auto shown = [](double v) { return v == 0 || v > 999 ? 1.0 : v; };
    imBMPShowMin->setValue(shown(e.BMPMinScale));
    imBMPShowMax->setValue(shown(e.BMPMaxScale));
    chkBmp_Click();
    // Runs again because chkBmp_Click has just enabled the range fields by the check box alone;
    // with a plain symbol they must end up disabled.
    cmbStyle_Click();
    CheckAnchor(optBMPPos, e.BMPPos);
}

// Nothing is written when no style is selected or a plain symbol is unchanged: stored 3 with
// position 3 returns at once, while position 4 stores 4. The grid and image entries are written on
// each apply and report a tree change even if nothing differs. Choosing a plain symbol leaves the
// image fields in the entry, so a later return to the image style finds them.
void frmLayer01Property::StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) {
    const int e = cmbStyle->currentIndex();
    if (e < 0 || (e <= 5 && before.Style == e)) return;
    treeChanged = true;
    if (e <= 5) {
        next.Style = static_cast<std::int16_t>(e);
    } else if (e == kGridEntry) {
        next.Style = 10;
    } else {
        // An empty range box raises here; next is only the caller's copy, so the layer keeps its
        // old settings.
        next.BMPMinScale = ReadDouble(*imBMPShowMin);
        next.BMPMaxScale = ReadDouble(*imBMPShowMax);
        next.BMPPath = txtbmp->text().toStdString();
        next.BMPAPath = txtbmpA->text().toStdString();
        next.BMPUseScale = chkBmp->isChecked();
        if (const auto pos = CheckedAnchor(optBMPPos)) next.BMPPos = *pos;
        next.Style = 99;
    }
}

// Runs after the entry is stored, so the warning informs and the settings stay. The box texts are
// the ones StoreOwn has just written.
void frmLayer01Property::AfterApply(const LayerEntry& e) {
    if (e.Type != 1 || !isImage()) return;
    const auto warning = PointImageWarning(G::BmpDir, txtbmp->text().toStdString(), txtbmpA->text().toStdString());
    if (!warning.empty()) ui::MsgBox(warning, ui::Exclamation, G::MainTitle);
}

}  // namespace dorn
