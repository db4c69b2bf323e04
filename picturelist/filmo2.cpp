/*
 * Keeps a list of thumbnails, shows it page by page in a grid of cells with a vertical scroll bar,
 * and reports mouse and key input as dispatch events. Items and cells both count from 1, slot 0
 * being a placeholder, and cell k shows item firstVisibleRow() * columns_ + k. A change of size or
 * layout runs LayoutCells, which places the cells and calls ReVeiw to copy the visible items into
 * them; painting reads the cells alone. Adding claims a slot, loads or draws its picture, then
 * refreshes the one cell concerned. Failures while adding are logged and returned as numbers.
 */
#include "picturelist/filmo2.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QCollator>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolTip>

#include "common/ui/fonts.h"
#include "common/ui/grid.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "picturelist/f_Prev.h"
#include "picturelist/m_Filmo.h"

namespace dorn::picturelist {

namespace fs = std::filesystem;

namespace {

constexpr int kScrollBarPixels = 17;
// The largest list an Integer index can address.
constexpr int kMaxItems = 32767;

// Gives the one button that caused a press or release as a VB code; buttons other than left, right
// and middle give 0. vbButtons below combines the held ones into a mask, so left and right
// together are 3.
int vbButton(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int vbButtons(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int px(double twips, int tpp) { return static_cast<int>(vb::roundHalfEven(twips / tpp)); }

}  // namespace

Filmo2::Filmo2(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック")));
    f.setPointSize(9);
    setFont(f);
    VSBar_ = new QScrollBar(Qt::Vertical, this);
    // Without focus on the bar, keys keep going to this widget and its key events after a click on
    // the bar.
    VSBar_->setFocusPolicy(Qt::NoFocus);
    VSBar_->setRange(0, 0);
    VSBar_->setSingleStep(1);
    VSBar_->setPageStep(1);
    QObject::connect(VSBar_, &QScrollBar::valueChanged, this, [this](int v) { onScroll(v); });
    // Slot 0 must exist in both vectors before InitProperties runs, because ResetList writes
    // cells_[0] and the item count leaves slot 0 out.
    cells_.resize(1);
    items_.resize(1);
    // File reading and the preview window go through these two members, so either can be exchanged
    // without touching FileAdd or the double-click code.
    reader_ = m_Lead::readScaled;
    preview_ = [](const std::string& file, const std::string& title) { f_Prev::ShowSetData(file, title); };
    addInterface(IID_IFilmo2, static_cast<IFilmo2*>(this));
    registerDispatch();
    InitProperties();
    // The designed surface: 4800 × 3600 twips.
    resize(4800 / tpp_, 3600 / tpp_);
    LayoutCells();
}

Filmo2::~Filmo2() = default;

// ---- the list and the log ----------------------------------------------------------------

void Filmo2::ResetList() {
    m_Filmo::resetErrorLog();
    items_.assign(1, ThumbItem{});
    currentCell_ = -1;
    cells_[0] = CellView{};
    // Moving the bar would otherwise run onScroll and redraw the cells in the middle of the reset.
    const QSignalBlocker block(VSBar_);
    VSBar_->setRange(0, 0);
    VSBar_->setValue(0);
}

void Filmo2::notify(std::string_view name) {
    if (changed_) changed_(name);
}

// Hands the number back so that a caller can log a failure and return it in one statement.
std::int32_t Filmo2::logged(std::int32_t number, const std::string& text) {
    m_Filmo::LogError(number, text);
    return number;
}

std::int32_t Filmo2::ErrorCode() { return m_Filmo::lastError().Code; }
std::string Filmo2::ErrorMessage() { return m_Filmo::lastError().Message; }

// Index 0 is accepted here and reads the placeholder slot; an index outside the list gives an
// empty string instead of an error. The other item getters use the same range.
std::string Filmo2::get_FileName(std::int16_t i) const { return i >= 0 && i <= fileCount() ? item(i).FileName : ""; }
std::string Filmo2::get_FileTitle(std::int16_t i) const { return i >= 0 && i <= fileCount() ? item(i).FileTitle : ""; }
void Filmo2::put_FileTitle(std::int16_t i, const std::string& v) {
    if (i >= 0 && i <= fileCount()) items_[static_cast<size_t>(i)].FileTitle = v;
}
com::ComPtr<com::IDispatch> Filmo2::get_FileImage(std::int16_t i) const {
    if (i < 0 || i > fileCount() || !item(i).Image) return {};
    return com::ComPtr<com::IDispatch>(static_cast<com::IDispatch*>(item(i).Image.get()));
}
bool Filmo2::get_ImageFlag(std::int16_t i) const { return i >= 0 && i <= fileCount() && item(i).ImageFlag; }

// currentCell_ is a place on the page, not an item, so the index is worked out from the scroll
// position: with 4 columns, first row 2 and cell 3 it is 2 * 4 + 3 = 11. With no current cell it
// is -1.
std::int16_t Filmo2::get_FileIndex() const {
    if (currentCell_ == -1) return -1;
    return static_cast<std::int16_t>(firstVisibleRow() * columns_ + currentCell_);
}

// A bad index returns the VB error number in the low word of a 0x800A.... code and leaves *v
// unwritten.
com::HRESULT Filmo2::get_Selected(std::int16_t i, bool* v) const {
    if (i < 0 || i > fileCount()) return com::HRESULT(0x800A0000u | vb::SubscriptOutOfRange);
    *v = item(i).Selected;
    return com::S_OK;
}

com::HRESULT Filmo2::put_Selected(std::int16_t i, bool v) {
    if (i < 0 || i > fileCount()) return com::HRESULT(0x800A0000u | vb::SubscriptOutOfRange);
    items_[static_cast<size_t>(i)].Selected = v;
    // Only an item on the visible page has a caption to repaint. With 4 columns and first row 2,
    // item 11 is at position 3; item 8 gives 0 and is skipped, and ReVeiw picks up its flag when
    // it scrolls into view.
    const int pos = i - firstVisibleRow() * columns_;
    if (pos >= 1 && pos <= rows_ * columns_) drawCaption(pos, v);
    return com::S_OK;
}

void Filmo2::FileClear() {
    // Shrinking to 1 keeps the placeholder slot. Unlike ResetList this leaves the error log alone.
    items_.resize(1);
    LayoutCells();
}

void Filmo2::FileDelete(std::int16_t Index) {
    // Outside the list nothing is removed: neither the last item nor the empty slot 0.
    if (Index < 1 || Index > fileCount()) return;
    // Later items move down by one, so an index a caller holds beyond this one now means the next
    // item.
    items_.erase(items_.begin() + Index);
    LayoutCells();
}

// Puts folders before files and orders each group by title without regard to case; equal titles
// keep their order. Items are moved whole, so selection and picture travel with them. An item
// whose FileType is neither of the two is not carried over.
std::int16_t Filmo2::FileSort() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    auto collect = [&](std::int16_t type) {
        std::vector<std::pair<QCollatorSortKey, int>> keyed;
        for (int i = 1; i <= fileCount(); ++i)
            if (items_[static_cast<size_t>(i)].FileType == type)
                keyed.emplace_back(collator.sortKey(QString::fromStdString(items_[static_cast<size_t>(i)].FileTitle)), i);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        return keyed;
    };
    // Both groups are collected before anything moves, because the keys hold indexes into the old
    // items_ and the titles are read from it.
    const auto folders = collect(PlFileTypeFolder);
    const auto files = collect(PlFileTypeFile);
    std::vector<ThumbItem> sorted(1);
    sorted.reserve(items_.size());
    for (const auto* group : {&folders, &files})
        for (const auto& [key, i] : *group) sorted.push_back(std::move(items_[static_cast<size_t>(i)]));
    items_ = std::move(sorted);
    ReVeiw();
    return 0;
}

// ---- properties ----------------------------------------------------------------------------

void Filmo2::put_ImgHeight(std::int32_t v) {
    imgHeight_ = v;
    LayoutCells();
    notify("ImgHeight");
}

void Filmo2::put_ImgWidth(std::int32_t v) {
    imgWidth_ = v;
    LayoutCells();
    notify("ImgWidth");
}

void Filmo2::put_ScrollMode(std::int16_t v) {
    scrollMode_ = v;
    LayoutCells();
    notify("ScrollMode");
}

void Filmo2::put_LabelEnable(bool v) {
    labelEnable_ = v;
    LayoutCells();
    notify("LabelEnable");
}

void Filmo2::put_BorderStyle(std::int16_t v) {
    // Other values are dropped without a change or a notification.
    if (v != 0 && v != 1) return;
    borderStyle_ = v;
    update();
    notify("BorderStyle");
}

void Filmo2::put_BackColor(OLE_COLOR v) {
    backColor_ = v;
    for (auto& c : cells_) {
        c.captionOpaque = false;
        c.captionBack = v;
    }
    update();
    notify("BackColor");
}

void Filmo2::put_ForeColor(OLE_COLOR v) {
    foreColor_ = v;
    for (auto& c : cells_) c.captionFore = v;
    update();
    notify("ForeColor");
}

// Nothing is repainted here: a cell keeps the caption colours stored in it until ShowCell or
// drawCaption sets them again. The same goes for SlctBackColor.
void Filmo2::put_SlctForeColor(OLE_COLOR v) {
    slctForeColor_ = v;
    notify("SlctForeColor");
}

void Filmo2::put_SlctBackColor(OLE_COLOR v) {
    slctBackColor_ = v;
    notify("SlctBackColor");
}

void Filmo2::put_Enabled(bool v) {
    setEnabled(v);
    notify("Enabled");
}

void Filmo2::putref_MouseIcon(com::IDispatch* v) {
    mouseIcon_ = v;
    const QImage icon = pictureImage(v);
    if (icon.isNull()) unsetCursor();
    else setCursor(QCursor(QPixmap::fromImage(icon)));
    notify("MouseIcon");
}

// With the top bit set, the low byte names a system colour, which is taken from the widget's
// palette; unlisted ones become the button colour. Otherwise the bytes are red, green, blue from
// the lowest up: 0x000080FF is red 255, green 128, blue 0.
QColor Filmo2::color(OLE_COLOR c) const {
    if (c & 0x80000000u) {
        switch (c & 0xFF) {
        case 0x05: return palette().color(QPalette::Base);
        case 0x08: return palette().color(QPalette::Text);
        case 0x0D: return palette().color(QPalette::Highlight);
        case 0x0E: return palette().color(QPalette::HighlightedText);
        case 0x12: return palette().color(QPalette::ButtonText);
        case 0x0F:
        default: return palette().color(QPalette::Button);
        }
    }
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// ---- persistence -------------------------------------------------------------------------

namespace {

// A missing key and a value that cannot be converted both give the fallback, so one bad entry does
// not stop the rest from loading.
template <class T>
T readOr(const PropertyBag& bag, const char* key, T fallback) {
    auto it = bag.find(key);
    if (it == bag.end()) return fallback;
    T v{};
    return SUCCEEDED(com::variantTo(it->second, v)) ? v : fallback;
}

// Colours are stored as signed 32-bit numbers, so a system colour such as 0x8000000F is held as
// -2147483633. The casts keep the bits both ways.
OLE_COLOR readColour(const PropertyBag& bag, const char* key, OLE_COLOR fallback) {
    return static_cast<OLE_COLOR>(readOr<std::int32_t>(bag, key, static_cast<std::int32_t>(fallback)));
}

}  // namespace

// These defaults are repeated as fallbacks in ReadProperties, so a change here belongs there too.
// The grid is not laid out; the constructor does that after giving the widget its size.
void Filmo2::InitProperties() {
    ResetList();
    imgHeight_ = 90;
    imgWidth_ = 120;
    foreColor_ = kSysButtonText;
    backColor_ = kSysButtonFace;
    slctForeColor_ = kSysHighlightText;
    slctBackColor_ = kSysHighlight;
    labelEnable_ = true;
    put_BorderStyle(1);
    scrollMode_ = ScrollON;
    // workBack_ is the colour clearedWorkPicture fills with, taken over here and in
    // ReadProperties.
    workBack_ = backColor_;
    for (auto& c : cells_) {
        c.captionOpaque = false;
        c.captionFore = foreColor_;
        c.captionBack = backColor_;
    }
    update();
}

// Most values go straight into the fields instead of through their setters, so the grid is laid
// out once at the end and not once per property.
void Filmo2::ReadProperties(const PropertyBag& bag) {
    ResetList();
    imgHeight_ = readOr<std::int32_t>(bag, "ImgHeight", 90);
    imgWidth_ = readOr<std::int32_t>(bag, "ImgWidth", 120);
    foreColor_ = readColour(bag, "ForeColor", kSysButtonText);
    backColor_ = readColour(bag, "BackColor", kSysButtonFace);
    workBack_ = backColor_;
    slctForeColor_ = readColour(bag, "SlctForeColor", kSysHighlightText);
    slctBackColor_ = readColour(bag, "SlctBackColor", kSysHighlight);
    labelEnable_ = readOr<bool>(bag, "LabelEnable", true);
    // Every cell is painted with the one border style, so a loaded one applies to all.
    const std::int16_t border = readOr<std::int16_t>(bag, "BorderStyle", 1);
    borderStyle_ = border == 0 ? 0 : 1;
    scrollMode_ = readOr<std::int16_t>(bag, "ScrollMode", ScrollON);
    setEnabled(readOr<bool>(bag, "Enabled", true));
    auto icon = bag.find("MouseIcon");
    com::ComPtr<com::IDispatch> pic;
    if (icon != bag.end()) (void)com::variantTo(icon->second, pic);
    // Called even when the bag has no icon, with null, so that loading also replaces an icon set
    // earlier.
    putref_MouseIcon(pic.get());
    for (auto& c : cells_) {
        c.captionOpaque = false;
        c.captionFore = foreColor_;
        c.captionBack = backColor_;
    }
    LayoutCells();
}

// The keys must match those ReadProperties looks up, since a key it does not find silently turns
// into the default. Values are written even when they equal the default; the list of items is not
// stored.
void Filmo2::WriteProperties(PropertyBag& bag) const {
    bag["ImgHeight"] = com::Variant(imgHeight_);
    bag["ImgWidth"] = com::Variant(imgWidth_);
    bag["ForeColor"] = com::Variant(static_cast<std::int32_t>(foreColor_));
    bag["BackColor"] = com::Variant(static_cast<std::int32_t>(backColor_));
    bag["SlctForeColor"] = com::Variant(static_cast<std::int32_t>(slctForeColor_));
    bag["SlctBackColor"] = com::Variant(static_cast<std::int32_t>(slctBackColor_));
    bag["LabelEnable"] = com::Variant(labelEnable_);
    bag["BorderStyle"] = com::Variant(borderStyle_);
    bag["ScrollMode"] = com::Variant(scrollMode_);
    bag["Enabled"] = com::Variant(isEnabled());
    bag["MouseIcon"] = com::Variant(mouseIcon_);
}

// ---- the grid ------------------------------------------------------------------------------

int Filmo2::cellWidthTwips() const { return static_cast<int>(vb::roundHalfEven(double(imgWidth_) * tpp_)); }
int Filmo2::cellHeightTwips() const { return static_cast<int>(vb::roundHalfEven(double(imgHeight_) * tpp_)); }
// The scroll bar counts whole rows from 0, so its value is the first row itself.
int Filmo2::firstVisibleRow() const { return VSBar_->value(); }

void Filmo2::setTwipsPerPixel(int tpp) {
    // tpp_ is a divisor in the pixel conversions, so 0 or less falls back to 15.
    tpp_ = tpp > 0 ? tpp : 15;
    LayoutCells();
}

// The bar is placed even when it stays hidden, because showAdded may show it later without a new
// layout.
void Filmo2::placeScrollBar(bool visible) {
    VSBar_->setGeometry(width() - kScrollBarPixels, 0, kScrollBarPixels, height());
    VSBar_->setVisible(visible);
}

// Turns the widget's size and the image size into rows, columns and cell positions, then refills
// the page. Everything that alters one of these, the labels, the scroll mode or the item count
// outside the add calls comes through here, apart from FileSort, which keeps the count in the
// usual case and only redraws.
void Filmo2::LayoutCells() {
    if (imgHeight_ <= 0 || imgWidth_ <= 0) return;
    GridInput in;
    in.surfaceWidth = double(width()) * tpp_;
    in.surfaceHeight = double(height()) * tpp_;
    in.cellWidth = cellWidthTwips();
    in.cellHeight = cellHeightTwips();
    in.captionHeight = captionHeight_;
    in.scrollBarWidth = kScrollBarPixels * tpp_;
    in.labelEnable = labelEnable_;
    in.scrollAuto = scrollMode_ != ScrollON;
    in.fileCount = fileCount();
    const GridLayout g = computeGrid(in);
    rows_ = g.rows;
    columns_ = g.columns;
    placeScrollBar(g.scrollBarVisible);
    cells_[0].x = 20;
    cells_[0].y = 20;
    // Rebuilt because the image size may have changed since it was made.
    workPicture_ = clearedWorkPicture();
    const int n = rows_ * columns_;
    // cells_ grows but is not cut back. After a layout with fewer cells the surplus ones remain,
    // marked as not shown below, so page loops must stop at rows_ * columns_ or test shown.
    if (static_cast<int>(cells_.size()) < n + 1) {
        CellView blank;
        blank.captionFore = foreColor_;
        blank.captionBack = backColor_;
        cells_.resize(static_cast<size_t>(n + 1), blank);
    }
    for (int k = 1; k < static_cast<int>(cells_.size()); ++k) {
        CellView& c = cells_[static_cast<size_t>(k)];
        if (k > n) {
            c.shown = c.captionShown = false;
            continue;
        }
        c.shown = true;
        c.captionShown = labelEnable_;
        c.captionOpaque = false;
        const CellPlace p = cellPlace(k, columns_, in.cellWidth, in.cellHeight, captionHeight_, labelEnable_);
        c.x = p.x;
        c.y = p.y;
    }
    ReVeiw();
}

void Filmo2::updateScrollRange() {
    // Lowering the maximum below the value moves the value, whose change redraws the page.
    VSBar_->setMaximum(scrollMaximum(fileCount(), columns_, rows_));
}

// Fills the page from the list. The range is updated first because that can move the scroll value,
// from which first is then read. With 4 columns, 3 rows and first row 2, cells 1 to 12 stand for
// items 9 to 20; in a list of 18 the last two get index 0 and are emptied.
void Filmo2::ReVeiw() {
    if (columns_ == 0) return;
    updateScrollRange();
    const int first = firstVisibleRow() * columns_;
    for (int k = 1; k <= rows_ * columns_; ++k) ShowCell(k, first + k <= fileCount() ? first + k : 0);
    update();
}

void Filmo2::onScroll(int) { ReVeiw(); }

void Filmo2::scrollToRow(int row) { VSBar_->setValue(row); }

// Copies what painting needs out of the item, so a later change to the item stays unseen until
// this runs again. Index 0 empties the cell. k is checked, index is not: it must be 0 or a valid
// item.
void Filmo2::ShowCell(int k, int index) {
    if (k < 1 || k >= static_cast<int>(cells_.size())) return;
    CellView& c = cells_[static_cast<size_t>(k)];
    c.item = index;
    if (index == 0) {
        c.image.reset();
        c.caption.clear();
        c.toolTip.clear();
        c.captionOpaque = false;
        c.captionFore = foreColor_;
        c.captionBack = backColor_;
    } else {
        const ThumbItem& it = items_[static_cast<size_t>(index)];
        c.image = it.Image;
        c.caption = c.toolTip = it.FileTitle;
        c.captionOpaque = it.Selected;
        c.captionFore = it.Selected ? slctForeColor_ : foreColor_;
        c.captionBack = it.Selected ? slctBackColor_ : backColor_;
    }
    update();
}

// Changes the caption colours alone; the Selected flag is the caller's task. k is not checked.
void Filmo2::drawCaption(int k, bool selected) {
    CellView& c = cells_[static_cast<size_t>(k)];
    c.captionOpaque = selected;
    c.captionFore = selected ? slctForeColor_ : foreColor_;
    c.captionBack = selected ? slctBackColor_ : backColor_;
    update();
}

void Filmo2::paintNormalCaptions() {
    for (int k = 1; k < static_cast<int>(cells_.size()); ++k) drawCaption(k, false);
}

// A plain click selects one item and clears the others; with Ctrl (bit 2 of shift) it toggles just
// that item. On an empty cell a plain click clears the selection, a Ctrl click leaves it, and both
// drop the current cell. MouseDown is fired last, so a handler already sees the new selection.
void Filmo2::SelectAtCell(int k, int button, int shift, float x, float y) {
    const int i = firstVisibleRow() * columns_ + k;
    if (i > fileCount()) {
        if (!(shift & 2)) {
            for (auto& it : items_) it.Selected = false;
            paintNormalCaptions();
        }
        currentCell_ = -1;
    } else if (shift & 2) {
        ThumbItem& it = items_[static_cast<size_t>(i)];
        it.Selected = !it.Selected;
        drawCaption(k, it.Selected);
        currentCell_ = k;
    } else {
        for (auto& it : items_) it.Selected = false;
        items_[static_cast<size_t>(i)].Selected = true;
        paintNormalCaptions();
        drawCaption(k, true);
        currentCell_ = k;
    }
    fireMouse(DISPID_Ev_MouseDown, button, shift, x, y);
}

std::string Filmo2::CurrentFileName() const {
    if (currentCell_ == -1) return "";
    const int i = firstVisibleRow() * columns_ + currentCell_;
    // The list may have become shorter since the cell was chosen, so the index is checked again.
    return i <= fileCount() ? item(i).FileName : "";
}

// Works in twips, with the left and top edges inside a cell and the right and bottom edges
// outside. A cell at y 20 with height 1350 has its picture from 20 to just below 1370 and its
// caption from 1370 on, which counts only while labels are on. Gaps between cells give an empty
// Hit.
Filmo2::Hit Filmo2::hitTest(QPointF t) const {
    const int w = cellWidthTwips(), h = cellHeightTwips();
    for (int k = 1; k <= rows_ * columns_ && k < static_cast<int>(cells_.size()); ++k) {
        const CellView& c = cells_[static_cast<size_t>(k)];
        if (t.x() < c.x || t.x() >= c.x + w) continue;
        if (t.y() >= c.y && t.y() < c.y + h) return Hit{k, PartPicture};
        if (labelEnable_ && t.y() >= c.y + h && t.y() < c.y + h + captionHeight_) return Hit{k, PartCaption};
    }
    return Hit{};
}

std::string Filmo2::toolTipAt(QPoint pixel) const {
    const Hit hit = hitTest(toTwips(pixel));
    return hit.part == PartPicture ? cells_[static_cast<size_t>(hit.cell)].toolTip : "";
}

// ---- adding --------------------------------------------------------------------------------

QImage Filmo2::clearedWorkPicture() const {
    // Without a usable image size the result is a null image, which the drawing code tests for.
    if (imgWidth_ <= 0 || imgHeight_ <= 0) return {};
    QImage img(imgWidth_, imgHeight_, QImage::Format_RGB32);
    img.fill(color(workBack_));
    return img;
}

// Draws the file's system icon over whatever workPicture_ already holds; FileAdd relies on this to
// put a folder's picture underneath. Centred on 120 × 90 the icon starts at 44, 29; otherwise it
// sits in the top left corner.
QImage Filmo2::MakeIconImage(const std::string& path, bool centred) {
    static QFileIconProvider provider;
    const QPixmap icon = provider.icon(QFileInfo(QString::fromStdString(path))).pixmap(32, 32);
    if (workPicture_.isNull()) return {};
    {
        // The painter lives in its own block so that it has finished before the image is copied.
        // The copy keeps the item's picture apart from the shared work picture.
        QPainter p(&workPicture_);
        const int x = centred ? static_cast<int>(vb::roundHalfEven((imgWidth_ - 32) / 2.0)) : 0;
        const int y = centred ? static_cast<int>(vb::roundHalfEven((imgHeight_ - 32) / 2.0)) : 0;
        if (!icon.isNull()) p.drawPixmap(x, y, icon);
    }
    return workPicture_.copy();
}

// Index -1 appends an item and returns its number in slot; another value must name an existing
// item, which is then overwritten. Appending can move items_ in memory, so references to items may
// be taken only after this call.
std::int32_t Filmo2::claimSlot(std::int16_t Index, int& slot) {
    if (Index == -1) {
        if (fileCount() >= kMaxItems) {
            const auto f = m_Filmo::failure(vb::Overflow);
            return logged(f.number, f.description);
        }
        items_.emplace_back();
        slot = fileCount();
        return 0;
    }
    // Only an existing item can be replaced; slot 0 stays empty.
    if (Index < 1 || Index > fileCount()) {
        const auto f = m_Filmo::failure(vb::SubscriptOutOfRange);
        return logged(f.number, f.description);
    }
    slot = Index;
    return 0;
}

std::int32_t Filmo2::showAdded(int index, bool ViewFlag) {
    // Without ViewFlag nothing is drawn, and the caller has to run ReVeiw itself, as FileAddDir
    // does.
    if (!ViewFlag || columns_ == 0) return 0;
    const int max = scrollMaximum(fileCount(), columns_, rows_);
    VSBar_->setMaximum(max);
    // isHidden is used because isVisible is also false while the parent window is not yet on
    // screen.
    if (VSBar_->isHidden() && max > 0) VSBar_->show();
    const int pos = index - firstVisibleRow() * columns_;
    if (pos >= 1 && pos <= rows_ * columns_) ShowCell(pos, index);
    return 0;
}

// Fills a slot from a file or folder on disk. The slot is claimed and named first, so after a
// later error an appended item remains in the list with its FileName. The title is set last and is
// not reached on those paths.
std::int32_t Filmo2::FileAdd(const std::string& FileName, const std::string& FileTitle, std::int16_t Index,
                             bool ViewFlag, const std::string& DirPicFile) {
    int slot = 0;
    if (std::int32_t e = claimSlot(Index, slot)) return e;
    auto at = [&]() -> ThumbItem& { return items_[static_cast<size_t>(slot)]; };
    at().FileName = FileName;
    // Earlier adds painted on the work picture, so it starts blank again.
    workPicture_ = clearedWorkPicture();
    const QSize size(imgWidth_, imgHeight_);
    std::error_code ec;
    if (FileName.empty() || !fs::exists(fs::path(FileName), ec)) {
        const auto f = m_Filmo::missingPathError(FileName);
        return logged(f.number, f.description);
    }
    if (m_Filmo::isDirectory(FileName)) {
        if (!DirPicFile.empty()) {
            if (!fs::exists(fs::path(DirPicFile), ec)) {
                const auto f = m_Filmo::missingPathError(DirPicFile);
                return logged(f.number, f.description);
            }
            // An unreadable folder picture is not an error: the icon then stands alone on the
            // plain background.
            const QImage pic = reader_(DirPicFile, size);
            if (!pic.isNull() && !workPicture_.isNull()) QPainter(&workPicture_).drawImage(0, 0, pic);
            at().Image = makePicture(MakeIconImage(FileName, false));
        } else {
            at().Image = makePicture(MakeIconImage(FileName, true));
        }
        at().FileType = PlFileTypeFolder;
        at().ImageFlag = false;
    } else {
        const QImage pic = reader_(FileName, size);
        if (!pic.isNull()) {
            at().Image = makePicture(pic);
            // ImageFlag records that the picture comes from the file's own content and not from an
            // icon. A double click opens the preview only for such items.
            at().ImageFlag = true;
        } else if (vb::LCase(vb::Right(FileName, 3)) != "gif") {
            at().Image = makePicture(MakeIconImage(FileName, true));
            at().ImageFlag = false;
        } else {
            // The platform's own picture loader reads GIF files the imaging component refuses.
            QImageReader gif(QString::fromStdString(FileName), "gif");
            // Makes Qt use the GIF reader named above without probing the content for another
            // format.
            gif.setDecideFormatFromContent(false);
            const QImage loaded = gif.read();
            if (loaded.isNull()) return logged(481, "ピクチャが不正です。");
            at().Image = makePicture(m_Lead::resampled(loaded, size));
            at().ImageFlag = true;
        }
        at().FileType = PlFileTypeFile;
    }
    at().FileTitle = FileTitle.empty() ? m_Filmo::DisplayName(FileName) : FileTitle;
    return showAdded(slot, ViewFlag);
}

// Takes the picture from the caller and does not check that the file exists. As in FileAdd, the
// slot is claimed before the picture is tested.
std::int32_t Filmo2::Add(const std::string& FileName, const std::string& FileTitle, com::IDispatch* Picture,
                         std::int16_t Index, bool ViewFlag) {
    int slot = 0;
    if (std::int32_t e = claimSlot(Index, slot)) return e;
    ThumbItem& it = items_[static_cast<size_t>(slot)];
    it.FileName = FileName;
    const QImage src = pictureImage(Picture);
    if (src.isNull()) {
        const auto f = m_Filmo::failure(vb::InvalidCall);
        return logged(f.number, f.description);
    }
    // The picture is made 4 pixels smaller than the cell each way: 116 × 86 for 120 × 90.
    it.Image = makePicture(m_Lead::resampled(src, QSize(imgWidth_ - 4, imgHeight_ - 4)));
    // An empty title falls back to the file's display name, while one of blanks only asks for no
    // caption at all.
    if (FileTitle.empty()) it.FileTitle = m_Filmo::DisplayName(FileName);
    else if (vb::Trim(FileTitle).empty()) it.FileTitle.clear();
    else it.FileTitle = FileTitle;
    // A folder item needs a normal-attribute search to find the path, which never lists a
    // folder: so every item added with its own picture is a file item.
    it.FileType = PlFileTypeFile;
    it.ImageFlag = true;
    return showAdded(slot, ViewFlag);
}

// Lists the folder once, then adds the paths one by one, handling waiting events before each.
// ReLoad serves as the ViewFlag: true shows items as they arrive, false redraws once at the end. A
// file that fails is logged by FileAdd and the loop goes on, so the result is 0 in any case.
std::int32_t Filmo2::FileAddDir(const std::string& FileDir, const std::string& Pattern, bool DirFlag, bool ReLoad) {
    std::vector<std::string> paths;
    (void)m_Filmo::ListFolder(FileDir, Pattern, DirFlag, paths);
    // The pump lets the container repaint and call back in; keep the control alive meanwhile.
    com::ComPtr<com::IDispatch> keep(static_cast<com::IDispatch*>(this));
    QPointer<Filmo2> self(this);
    for (const std::string& path : paths) {
        QCoreApplication::processEvents();
        // A Qt parent deletes its children whatever references are held, so the widget can be gone
        // after the event pump; no member may be touched then.
        if (!self) return 0;
        (void)FileAdd(path, "", -1, ReLoad, "");
    }
    if (!ReLoad) ReVeiw();
    return 0;
}

bool Filmo2::SaveBmp(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) {
    return m_Lead::SaveAsBmp(FileName, SaveName, Bits);
}
bool Filmo2::SaveJpeg(const std::string& FileName, const std::string& SaveName, std::int16_t Quality) {
    return m_Lead::SaveAsJpeg(FileName, SaveName, Quality);
}
bool Filmo2::SavePng(const std::string& FileName, const std::string& SaveName, std::int16_t Bits) {
    return m_Lead::SaveAsPng(FileName, SaveName, Bits);
}

// ---- painting and input --------------------------------------------------------------------

void Filmo2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color(backColor_));
    const int w = px(cellWidthTwips(), tpp_), h = px(cellHeightTwips(), tpp_), L = px(captionHeight_, tpp_);
    const QColor border = palette().color(QPalette::Shadow);
    for (int k = 1; k < static_cast<int>(cells_.size()); ++k) {
        const CellView& c = cells_[static_cast<size_t>(k)];
        if (!c.shown) continue;
        const QRect pic(px(c.x, tpp_), px(c.y, tpp_), w, h);
        p.fillRect(pic, color(backColor_));
        // The picture is inset by one pixel to leave room for the border. It is drawn at its own
        // size and cut off at this edge, not scaled.
        const QRect inner = borderStyle_ == 1 ? pic.adjusted(1, 1, -1, -1) : pic;
        if (c.image && !c.image->image().isNull()) {
            p.save();
            p.setClipRect(inner);
            p.drawImage(inner.topLeft(), c.image->image());
            p.restore();
        }
        if (borderStyle_ == 1) {
            p.setPen(border);
            p.setBrush(Qt::NoBrush);
            // drawRect puts its right and bottom lines one pixel outside the given size, hence the
            // reduction.
            p.drawRect(pic.adjusted(0, 0, -1, -1));
        }
        if (c.captionShown) {
            const QRect cap(pic.left(), pic.bottom() + 1, w, L);
            // Only a selected caption has a background of its own; the others let the surface
            // colour show.
            if (c.captionOpaque) p.fillRect(cap, color(c.captionBack));
            p.setPen(color(c.captionFore));
            const QString text = QString::fromStdString(c.caption);
            p.drawText(cap, Qt::AlignHCenter | Qt::AlignVCenter, fontMetrics().elidedText(text, Qt::ElideRight, w));
        }
    }
}

void Filmo2::resizeEvent(QResizeEvent*) { LayoutCells(); }

// The arguments are passed by reference to these locals, which must outlive the call. Changes a
// handler makes to them are not read back.
void Filmo2::fireMouse(com::DISPID id, int button, int shift, float x, float y) {
    com::Variant b(static_cast<std::int16_t>(button)), s(static_cast<std::int16_t>(shift)), vx(x), vy(y);
    fireEvent(id, {com::Variant::typedRef(b), com::Variant::typedRef(s), com::Variant::typedRef(vx),
                   com::Variant::typedRef(vy)});
}

void Filmo2::mousePressEvent(QMouseEvent* e) {
    const QPointF t = toTwips(e->position());
    const Hit hit = hitTest(t);
    pressed_ = hit;
    const int button = vbButton(e->button()), shift = ui::windowsShiftState(e->modifiers());
    // SelectAtCell fires MouseDown itself, so exactly one branch reports the press.
    if (hit.cell) SelectAtCell(hit.cell, button, shift, float(t.x()), float(t.y()));
    else fireMouse(DISPID_Ev_MouseDown, button, shift, float(t.x()), float(t.y()));
}

void Filmo2::mouseMoveEvent(QMouseEvent* e) {
    const QPointF t = toTwips(e->position());
    fireMouse(DISPID_Ev_MouseMove, vbButtons(e->buttons()), ui::windowsShiftState(e->modifiers()), float(t.x()),
              float(t.y()));
}

void Filmo2::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF t = toTwips(e->position());
    fireMouse(DISPID_Ev_MouseUp, vbButton(e->button()), ui::windowsShiftState(e->modifiers()), float(t.x()),
              float(t.y()));
    // Click follows MouseUp and needs press and release in the same cell; moving from picture to
    // caption still counts. The press is cleared here, and Qt sends a double click in place of the
    // second press, so its release fires MouseUp but no second Click.
    const Hit pressed = std::exchange(pressed_, Hit{});
    if (pressed.cell && hitTest(t).cell == pressed.cell) {
        com::Variant name(CurrentFileName());
        fireEvent(DISPID_Ev_Click, {com::Variant::typedRef(name)});
    }
}

// The preview opens only for a click on the picture part and uses the current item, set by the
// first press. The default preview blocks until it is closed, so DblClick reaches the container
// after that.
void Filmo2::mouseDoubleClickEvent(QMouseEvent* e) {
    const Hit hit = hitTest(toTwips(e->position()));
    if (!hit.cell) return;
    if (hit.part == PartPicture) {
        const int i = currentCell_ == -1 ? 0 : firstVisibleRow() * columns_ + currentCell_;
        const bool current = i >= 1 && i <= fileCount();
        if (current && item(i).ImageFlag && preview_) preview_(item(i).FileName, item(i).FileTitle);
    }
    com::Variant name(CurrentFileName());
    fireEvent(DISPID_Ev_DblClick, {com::Variant::typedRef(name)});
}

void Filmo2::keyPressEvent(QKeyEvent* e) {
    com::Variant code(static_cast<std::int16_t>(ui::windowsKeyCode(e->key()))),
        shift(static_cast<std::int16_t>(ui::windowsShiftState(e->modifiers())));
    fireEvent(DISPID_Ev_KeyDown, {com::Variant::typedRef(code), com::Variant::typedRef(shift)});
    // Keys that produce no text, such as arrows, send KeyDown only. Otherwise KeyPress follows
    // with the first UTF-16 unit of the text.
    if (!e->text().isEmpty()) {
        com::Variant ascii(static_cast<std::int16_t>(e->text().at(0).unicode()));
        fireEvent(DISPID_Ev_KeyPress, {com::Variant::typedRef(ascii)});
    }
}

void Filmo2::keyReleaseEvent(QKeyEvent* e) {
    com::Variant code(static_cast<std::int16_t>(ui::windowsKeyCode(e->key()))),
        shift(static_cast<std::int16_t>(ui::windowsShiftState(e->modifiers())));
    fireEvent(DISPID_Ev_KeyUp, {com::Variant::typedRef(code), com::Variant::typedRef(shift)});
}

bool Filmo2::event(QEvent* e) {
    // Handled here because the text depends on the cell under the pointer. With no text a tip left
    // from another cell is taken down.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const std::string tip = toolTipAt(help->pos());
        if (tip.empty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
        return true;
    }
    return QWidget::event(e);
}

}  // namespace dorn::picturelist
