/*
 * Moves one legend row's symbol between the public m_ values and the controls. Run calls
 * Form_Load, which puts the values into the controls; cmbType_Click then shows the controls that
 * suit the kind and FillStyleLists fills the matching style list. The picture path lives in
 * previewPath_ while the dialog is open, and cmdOk_Click writes it back with kind, style and
 * colour. Refilling a style list resets its selection, so code that refills one must select the
 * wanted style afterwards.
 */
#include "app/printobjects/editors/frmPrintLegendEditChild.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/editors/legend_samples.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"
#include "common/ui/dialogs.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"

namespace dorn {

using printobjects::q;
namespace P = printobjects;
namespace fs = std::filesystem;

namespace {

constexpr double kTwipsPerPixel = form_units::kTwipsPerPixel;
constexpr int kBoxPixels = 43;  // 648 twips asked, 645 taken

// The kind list position of a kind code, and back.
int kindPosition(int type) { return type == P::IconPicture ? 4 : type; }
// Only position 4 needs translating; positions 0 to 3 are themselves the kind codes.
std::int16_t kindOfPosition(int position) { return position == 4 ? std::int16_t(P::IconPicture) : std::int16_t(position); }

// Looks at the last character alone: "temp/" names no file, "temp/a.bmp" does. Whether the file
// exists is not tested here.
bool hasFileName(const std::string& path) {
    return !path.empty() && path.back() != '/' && path.back() != '\\';
}

}  // namespace

// Shrinks to fit with the proportions kept, and centres the result. With a box of 645, a picture
// of 1290 by 645 becomes 645 by 322.5 at left 0, top 161.25. The division is by the longer side,
// which is above the box size here, so a zero side does no harm.
PreviewPlacement PlacePreview(double w, double h, double box) {
    PreviewPlacement p;
    if (w > box || h > box) {
        p.scaled = true;
        p.width = w > h ? box : w * box / h;
        p.height = h > w ? box : h * box / w;
        p.top = box / 2 - p.height / 2;
        p.left = box / 2 - p.width / 2;
    } else {
        // A picture that fits, even exactly, is never enlarged, and left and top stay 0.
        p.width = w;
        p.height = h;
    }
    return p;
}

// Builds and connects the controls only. The caller sets the public values after construction, so
// filling waits for Form_Load.
frmPrintLegendEditChild::frmPrintLegendEditChild(mapcontrol::IKelvra4* map, std::vector<std::int32_t> lineTypeCodes,
                                                 QWidget* parent)
    : QDialog(parent), map_(map), codes_(std::move(lineTypeCodes)) {
    setWindowTitle("凡例アイコン選択");
    setModal(true);
    cmbType = new QComboBox;
    cmbStyle = new QComboBox;
    // The same size as the line samples requested in FillStyleLists.
    cmbLStyle = new ui::ImageCombo(nullptr, QSize(127, 16));
    lblStyle = new QLabel("ｽﾀｲﾙ");
    lblColor = new QLabel("色");
    picColor = new ColorSwatch;
    lblIcon = new QLabel("ﾌﾟﾚﾋﾞｭｰ:");
    picPrev = new QLabel;
    picPrev->setFixedSize(kBoxPixels, kBoxPixels);
    picPrev->setFrameShape(QFrame::Box);
    picPrev->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A child of the box and in no layout, so ShowItemPreview can place it by hand in the box's
    // own pixels.
    imgPrev = new QLabel(picPrev);
    imgPrev->setScaledContents(true);
    imgPrev->hide();
    cmdBmpPath = new QToolButton;
    cmdBmpPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmdOk = new QPushButton("OK");
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton("キャンセル");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("種類"), 0, 0);
    grid->addWidget(cmbType, 0, 1, 1, 2);
    grid->addWidget(lblStyle, 1, 0);
    grid->addWidget(cmbStyle, 1, 1, 1, 2);
    // Both style lists share this cell; cmbType_Click shows at most one of them.
    grid->addWidget(cmbLStyle, 1, 1, 1, 2);
    grid->addWidget(lblColor, 2, 0);
    grid->addWidget(picColor, 2, 1);
    grid->addWidget(lblIcon, 3, 0);
    grid->addWidget(picPrev, 3, 1);
    grid->addWidget(cmdBmpPath, 3, 2, Qt::AlignLeft | Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addStretch();
    top->addLayout(ui::ButtonRow({cmdOk, cmdCancel}));

    // activated comes only from a user's choice, not from setCurrentIndex, which is why Form_Load
    // calls cmbType_Click itself.
    connect(cmbType, &QComboBox::activated, this, [this] { cmbType_Click(); });
    connect(picColor, &ColorSwatch::Click, this, [this] { picColor_Click(); });
    connect(cmdBmpPath, &QToolButton::clicked, this, [this] { cmdBmpPath_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmPrintLegendEditChild::~frmPrintLegendEditChild() = default;

// Leaves out the spare last element: five stored elements give 4 types, and an empty vector gives
// 0 instead of -1.
int frmPrintLegendEditChild::LineTypeCount() const { return std::max(0, int(codes_.size()) - 1); }

int frmPrintLegendEditChild::Run() {
    Form_Load();
    return exec();
}

void frmPrintLegendEditChild::Form_Load() {
    // Cleared on each opening, so a cancelled second run does not report the OK of the first.
    m_isOk = false;
    cmbType->clear();
    cmbType->addItems({"無し", "ポイント", "ライン", "ポリゴン", "アイコンイメージ"});
    // Must come before cmbType_Click, because the style samples are drawn in this swatch's colour.
    picColor->setColor(m_Color);
    const int kind = kindPosition(m_Type);
    // A kind the list does not have opens as "無し".
    cmbType->setCurrentIndex(kind >= 0 && kind <= 4 ? kind : 0);
    cmbType_Click();
    switch (cmbType->currentIndex()) {
    // Styles above 6 open at position 6, negative ones at position 0.
    case 1: cmbStyle->setCurrentIndex(m_Style == 10 || m_Style > 6 ? 6 : std::max<int>(m_Style, 0)); break;
    // This list counts its items from 1, so style 0 is item 1; a style outside the list also opens
    // item 1.
    case 2: cmbLStyle->setSelectedItem(m_Style >= 0 && m_Style < cmbLStyle->count() ? m_Style + 1 : 1); break;
    case 3: {
        // Fill style k is list position k - 1 from 2 on; solid and transparent open the first.
        const int item = m_Style >= 2 && m_Style <= 7 ? m_Style : 1;
        // The two shifts cancel out: fill style 3 is at position 2, which is item 3.
        cmbLStyle->setSelectedItem(item);
        break;
    }
    default: break;
    }
    if (!hasFileName(m_BMP)) m_BMP.clear();
    ShowItemPreview(m_BMP);
}

void frmPrintLegendEditChild::cmbType_Click() {
    const int kind = cmbType->currentIndex();
    const bool point = kind == 1, sampled = kind == 2 || kind == 3, picture = kind == 4;
    cmbStyle->setVisible(point);
    cmbLStyle->setVisible(sampled);
    lblStyle->setVisible(point || sampled);
    lblColor->setVisible(point || sampled);
    picColor->setVisible(point || sampled);
    for (QWidget* w : std::initializer_list<QWidget*>{picPrev, lblIcon, cmdBmpPath}) w->setVisible(picture);
    // Kind 0 goes through here too and leaves both style lists empty. A picture has no style, so
    // its lists are not touched.
    if (kind >= 0 && kind <= 3) FillStyleLists(kind);
}

// Ends with the first entry selected, or none when there are no samples.
void frmPrintLegendEditChild::FillStyleLists(int kind) {
    cmbStyle->clear();
    if (kind == 1) {
        for (const char* symbol : P::kPointSymbols) cmbStyle->addItem(symbol);
        cmbStyle->setCurrentIndex(0);
        return;
    }
    cmbLStyle->clear();
    std::vector<QImage> samples;
    if (kind == 3) {
        samples = P::FillSamplePictures(picColor->color());
    } else if (kind == 2) {
        const std::vector<std::int32_t> codes(codes_.begin(), codes_.begin() + LineTypeCount());
        // The map draws the samples, so without one the line list stays empty.
        if (map_) samples = modStyleCatalog::LineTypePictures(*map_, codes, picColor->color(), QSize(127, 16));
    }
    for (const QImage& sample : samples) cmbLStyle->addPicture(sample, sample);
    if (kind == 2 || kind == 3) cmbLStyle->setSelectedItem(cmbLStyle->count() > 0 ? 1 : 0);
}

// Placement is worked out in twips and rounded to pixels at the end. A picture of 100 by 50 pixels
// in the 43 pixel box scales to 43 by 21.5 and is shown 22 high, 11 from the top.
void frmPrintLegendEditChild::ShowItemPreview(const std::string& path) {
    std::int32_t w = 0, h = 0;
    modImageSize::GetImageSize(path, w, h);
    preview_ = PlacePreview(w * kTwipsPerPixel, h * kTwipsPerPixel, kBoxPixels * kTwipsPerPixel);
    const QPixmap picture = path.empty() ? QPixmap() : QPixmap(q(path));
    // One of two labels carries the picture: imgPrev stretches it, picPrev shows it at natural
    // size. The other is cleared so that no earlier picture remains.
    if (preview_.scaled) {
        picPrev->clear();
        imgPrev->setPixmap(picture);
        imgPrev->setGeometry(int(std::lround(preview_.left / kTwipsPerPixel)), int(std::lround(preview_.top / kTwipsPerPixel)),
                             int(std::lround(preview_.width / kTwipsPerPixel)),
                             int(std::lround(preview_.height / kTwipsPerPixel)));
        imgPrev->show();
    } else {
        imgPrev->clear();
        imgPrev->hide();
        picPrev->setPixmap(picture);
    }
    previewPath_ = path;
}

void frmPrintLegendEditChild::cmdBmpPath_Click() {
    ui::FileDialogOptions options;
    options.filter = printobjects::kPictureFileFilter;
    const auto chosen = ui::showOpen(this, options);
    if (!chosen) return;
    // The copy never replaces a file in "temp": a name taken within the same second gets
    // a counter, so an earlier item's copy survives.
    const auto copy = P::CopyPictureToTemp(fs::path(chosen->toStdString()));
    // A failed copy leaves the current preview and its path unchanged.
    if (!copy) {
        modFunc::ShowErrorMessage("ファイルが見つかりません。", 53);
        return;
    }
    // From here on the item refers to the copy, not to the file the user chose.
    ShowItemPreview(copy->string());
}

// Brings both lists to one 0-based count; an image list with nothing selected gives 0 - 1 = -1.
int frmPrintLegendEditChild::styleListPosition() const {
    switch (cmbType->currentIndex()) {
    case 1: return cmbStyle->currentIndex();
    case 2:
    case 3: return cmbLStyle->selectedItem() - 1;
    default: return -1;
    }
}

// The inverse of styleListPosition: -1 clears the selection again.
void frmPrintLegendEditChild::selectStyle(int position) {
    switch (cmbType->currentIndex()) {
    case 1: cmbStyle->setCurrentIndex(position); break;
    case 2:
    case 3: cmbLStyle->setSelectedItem(position + 1); break;
    default: break;
    }
}

void frmPrintLegendEditChild::picColor_Click() {
    // The samples must be redrawn in the new colour, which resets the list to its first entry, so
    // the position is kept and restored.
    const int kept = styleListPosition();
    const auto c = ui::chooseColor(this, P::ToQColor(picColor->color()));
    if (c && c->isValid()) picColor->setColor(P::FromQColor(*c));
    const int kind = cmbType->currentIndex();
    if (kind >= 0 && kind <= 3) FillStyleLists(kind);
    selectStyle(kept);
}

bool frmPrintLegendEditChild::cmdOk_Click() {
    const std::int16_t type = kindOfPosition(cmbType->currentIndex());
    if (type == P::IconPicture) {
        // With the error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (!hasFileName(previewPath_) || !fs::is_regular_file(fs::path(previewPath_), ec)) {
            ui::MsgBox("画像ファイルがありません。", ui::Exclamation, modGlobal::MainTitle);
            return false;
        }
    }
    m_Type = type;
    const int position = styleListPosition();
    // Without a selected style, and for the kinds that have none, m_Style keeps its old value.
    if (type == P::IconPoint && position >= 0) {
        m_Style = std::int16_t(position);
    } else if ((type == P::IconLine || type == P::IconFill) && position >= 0) {
        m_Style = std::int16_t(position);
        // Fill style 1 has no list entry of its own, so position 0 stays 0, position 1 becomes 2
        // and position 5 becomes 6. Form_Load reverses this.
        if (type == P::IconFill && m_Style >= 1) ++m_Style;
    }
    m_Color = picColor->color();
    m_BMP = previewPath_;
    m_isOk = true;
    accept();
    return true;
}

}  // namespace dorn
