/*
 * Edits a legend in a modal dialog on working copies: Form_Load takes over its fonts, icons and
 * texts, and cmdApply_Click rebuilds the legend from them, so cancelling leaves it as it was.
 * Texts live in the grid and icons in itemIcons_, whose index is the grid row, so the two must
 * grow and shrink together. The grid ends in an empty row that becomes an item once text, an icon
 * or a paste reaches it. DrawItemIcon sets up an icon's cell; a line icon is painted later by
 * DrawLineSample, when the grid asks for it.
 */
#include "app/printobjects/editors/frmPrintLegendEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/editors/frmPrintLegendEditChild.h"
#include "app/printobjects/editors/legend_samples.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

namespace P = printobjects;
using P::q;
using P::s;

namespace {
constexpr int kIconCol = 1, kTextCol = 2;
}

// The share 0 to 1 becomes 20 steps of 0.05, rounded to the nearest with halves to the even step:
// 0.33 gives 6.6, so 7, which SeparatorShare turns back into 0.35; 0.125 gives 2.5, so 2.
int SeparatorSliderValue(float separateValue) { return int(vb::roundHalfEven(double(separateValue) * 20)); }
float SeparatorShare(int sliderValue) { return float(sliderValue) / 20.0f; }

// The legend is held by pointer and must outlive the dialog. The map may be null, in which case
// line samples stay blank.
frmPrintLegendEdit::frmPrintLegendEdit(P::clsLegend& legend, mapcontrol::IKelvra4* map,
                                       std::vector<std::int32_t> lineTypeCodes, std::function<void()> changed,
                                       QWidget* parent)
    : QDialog(parent), m_Legend(&legend), map_(map), codes_(std::move(lineTypeCodes)), changed_(std::move(changed)) {
    setWindowTitle("凡例の編集 ");
    setModal(true);
    // ssList_DblClick opens the item editor through this call, so whatever is assigned here
    // decides how the editor runs.
    ItemEditorRunner = [](frmPrintLegendEditChild& child) { child.Run(); };
    chkTitle = new QCheckBox("タイトルを表示する(&D)");
    txtTitle = new QLineEdit;
    cmdFont[0] = P::MakeFontButton();
    cmdFont[1] = P::MakeFontButton();
    chkBorder = new QCheckBox("枠を表示する(&B)");
    ssList = new ui::Grid;
    ssList->setMaxCols(2);
    ssList->setText(kIconCol, 0, "ｱｲｺﾝ");
    ssList->setText(kTextCol, 0, "ﾃｷｽﾄ");
    ssList->setColWidth(kIconCol, 6);
    // Icon cells take no typing; their content comes from DrawItemIcon.
    ssList->setStaticText(ui::CellRange::column(kIconCol));
    ssList->horizontalHeader()->setStretchLastSection(true);
    sldSep = new QSlider(Qt::Horizontal);
    sldSep->setRange(0, 20);
    sldSep->setSingleStep(1);
    sldSep->setPageStep(5);
    sldSep->setTickPosition(QSlider::TicksBelow);
    sldSep->setTickInterval(5);
    Lab_StrEdit = new QLabel("列区切り位置");
    cmdApply = new QPushButton("OK");
    cmdApply->setDefault(true);
    cmdCancel = new QPushButton("キャンセル");
    mnuEdit = new QMenu("編集", this);
    mnuEditCut = mnuEdit->addAction("切り取り(&T)");
    mnuEditCopy = mnuEdit->addAction("コピー(&C)");
    mnuEditPaste = mnuEdit->addAction("貼り付け(&P)");
    mnuEditDelete = mnuEdit->addAction("削除(&D)");
    mnuEdit->addSeparator();
    mnuEditDeleteRow = mnuEdit->addAction("この項目を削除(&K)");

    auto* titleFrame = new QGroupBox("タイトル");
    auto* titleLine = new QHBoxLayout(titleFrame);
    titleLine->addWidget(txtTitle, 1);
    titleLine->addWidget(cmdFont[0]);
    auto* itemsFrame = new QGroupBox("項目");
    auto* items = new QVBoxLayout(itemsFrame);
    items->addWidget(ssList, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(cmdFont[1]);
    foot->addStretch();
    foot->addWidget(Lab_StrEdit);
    foot->addWidget(sldSep, 1);
    items->addLayout(foot);
    auto* top = new QVBoxLayout(this);
    top->addWidget(chkTitle);
    top->addWidget(titleFrame);
    top->addWidget(itemsFrame, 1);
    top->addWidget(chkBorder);
    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));
    resize(400, 460);

    connect(chkTitle, &QCheckBox::clicked, this, [this] { chkTitle_Click(); });
    for (int i = 0; i < 2; ++i) connect(cmdFont[i], &QToolButton::clicked, this, [this, i] { cmdFont_Click(i); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ssList, &ui::Grid::Change, this, &frmPrintLegendEdit::ssList_Change);
    connect(ssList, &ui::Grid::DblClick, this, &frmPrintLegendEdit::ssList_DblClick);
    // The last argument is the item number DrawItemIcon gave the cell, which is its row and so the
    // index into itemIcons_.
    connect(ssList, &ui::Grid::DrawCell, this,
            [this](QPainter* p, const QRect& cell, int, int, int item) { DrawLineSample(p, cell, item); });
    // Ctrl+V: this only makes room, and the grid then pastes the text itself.
    connect(ssList, &ui::Grid::KeyDown, this, [this](int key, int shift) {
        if (key == 86 && shift == 2) ssList_BeforeKeyPaste();
    });
    connect(ssList, &ui::Grid::MouseUp, this, [this](int button, int, int, int) {
        if (button == 2) modFunc::ShowSubMenuAtCursor(*mnuEdit);
    });
    // Copying comes first, since deleting empties the very cells and icons to be copied.
    connect(mnuEditCut, &QAction::triggered, this, [this] {
        CopySelection();
        DeleteSelection();
    });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { CopySelection(); });
    connect(mnuEditPaste, &QAction::triggered, this, [this] { PasteSelection(); });
    connect(mnuEditDelete, &QAction::triggered, this, [this] { DeleteSelection(); });
    connect(mnuEditDeleteRow, &QAction::triggered, this, [this] { DeleteSelectedRows(); });
    // Comes last because it fills the widgets built above.
    Form_Load();
}

frmPrintLegendEdit::~frmPrintLegendEdit() = default;

// The empty row below the items. With three items the grid has rows 1 to 4, and itemIcons_ has
// four slots, 0 to 3, with slot 0 unused. Whatever adds or removes rows must leave the size of
// itemIcons_ equal to this number.
int frmPrintLegendEdit::LastRow() const { return ssList->maxRows(); }

void frmPrintLegendEdit::Form_Load() {
    // Slot 0 is unused here as well, so a single slot means that no icon has been copied and a
    // paste of icons does nothing.
    iconClipboard_.assign(1, {});
    titleFont_.reset();
    listFont_.reset();
    P::clsLegend& legend = *m_Legend;
    try {
        modFunc::CopyFont(legend.TitleFont.get(), titleFont_);
        modFunc::CopyFont(legend.ListFont.get(), listFont_);
        const int n = legend.MaxRows();
        // Sized before the rows are drawn, because DrawItemIcon ignores a row that has no slot.
        itemIcons_.assign(std::size_t(n) + 1, {});
        for (int i = 1; i <= n; ++i) {
            P::LegendItem& icon = itemIcons_[std::size_t(i)];
            legend.GetIcon(i, icon.IconType, icon.IconStyle, icon.IconColor, icon.IconBMP);
        }
        chkTitle->setChecked(legend.ShowTitle);
        txtTitle->setText(q(legend.TitleText));
        ssList->setRedraw(false);
        // One row more than the items, for the empty last row.
        ssList->setMaxRows(n + 1);
        for (int i = 1; i <= n; ++i) {
            DrawItemIcon(i);
            ssList->setText(kTextCol, i, q(legend.GetText(i)));
        }
        ssList->setRedraw(true);
        sldSep->setValue(SeparatorSliderValue(legend.SeparateValue));
        chkBorder->setChecked(legend.ShowBorder);
    } catch (const std::exception& e) {
        // The failure may have come while redrawing was off; without this the grid would stay
        // frozen.
        ssList->setRedraw(true);
        modFunc::ShowErrorMessage(e);
    }
    // cmdFont_Click dereferences both fonts, so a legend without one, or a failed load, still
    // needs a default font here.
    if (!titleFont_) titleFont_ = std::make_shared<P::PrintFont>();
    if (!listFont_) listFont_ = std::make_shared<P::PrintFont>();
    // setChecked does not emit clicked, so the enabled state has to be set by hand.
    chkTitle_Click();
}

void frmPrintLegendEdit::chkTitle_Click() {
    const bool on = chkTitle->isChecked();
    // The field is only disabled; its text is kept and still saved on OK.
    txtTitle->setEnabled(on);
    cmdFont[0]->setEnabled(on);
}

// Changes the working font only; the legend gets it in cmdApply_Click.
void frmPrintLegendEdit::cmdFont_Click(int index) { P::ChooseFontInto(this, index == 0 ? *titleFont_ : *listFont_); }

// Sets the icon cell's kind, content and colour from itemIcons_. Types shown by a picture or by
// painting also clear the cell's text, or the symbol of an earlier point icon would remain. The
// grid counts columns from 1 and Qt's columnWidth from 0, hence the minus one.
void frmPrintLegendEdit::DrawItemIcon(int row) {
    // Leaves out the header and the empty last row, which have no icon.
    if (row < 1 || row >= int(itemIcons_.size())) return;
    const P::LegendItem& icon = itemIcons_[std::size_t(row)];
    const ui::CellRange cell(kIconCol, row);
    // The rows share one height; while drawing is off the view has no rows to ask.
    const QSize size(ssList->columnWidth(kIconCol - 1), ssList->verticalHeader()->defaultSectionSize());
    ssList->setForeColor(cell, P::ToQColor(icon.IconColor));
    switch (icon.IconType) {
    case P::IconNone:
        ssList->setStaticText(cell);
        ssList->setText(kIconCol, row, {});
        break;
    case P::IconPoint:
        // Styles 0 to 5 are shown as text symbols in the cell's fore colour; other point styles
        // get a crossed box.
        if (icon.IconStyle >= 0 && icon.IconStyle <= 5) {
            ssList->setStaticText(cell);
            ssList->setAlignment(cell, ui::CellAlign::Center);
            ssList->setText(kIconCol, row, P::PointSymbolText(icon.IconStyle));
        } else {
            ssList->setPicture(cell, P::CrossBoxPicture(size, icon.IconColor));
            ssList->setText(kIconCol, row, {});
        }
        break;
    case P::IconLine:
        // The row goes along as the item number, so it must be set again whenever the row moves.
        ssList->setOwnerDrawn(cell, row);
        ssList->setText(kIconCol, row, {});
        break;
    case P::IconFill:
        ssList->setPicture(cell, P::FillSwatchPicture(size, icon.IconColor, icon.IconStyle), ui::FitCentre);
        ssList->setText(kIconCol, row, {});
        break;
    case P::IconPicture: {
        std::error_code ec;
        // With the error_code a path that cannot be checked counts as missing instead of throwing
        // in the middle of a redraw.
        const bool exists = !icon.IconBMP.empty() && std::filesystem::is_regular_file(icon.IconBMP, ec);
        const QImage picture = exists ? QImage(q(icon.IconBMP)) : QImage();
        if (picture.isNull()) {
            // Told once per opening, not at every redraw of the row.
            if (toldMissing_.insert(icon.IconBMP).second)
                ui::MsgBox(icon.IconBMP + "\nファイルがありません。", ui::Exclamation, modGlobal::MainTitle);
            break;
        }
        // Kept at the cell's size: a photograph is not scaled down again at every paint.
        ssList->setPicture(cell, picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                           ui::FitCentre | ui::FitKeepAspect | ui::FitStretch);
        ssList->setText(kIconCol, row, {});
        break;
    }
    default: break;
    }
}

// Paints a line icon when the grid draws its cell. IconStyle is an index from 0 into codes_, not a
// line type code itself; an index outside the list draws nothing.
void frmPrintLegendEdit::DrawLineSample(QPainter* painter, const QRect& cell, int item) {
    if (!map_ || item < 1 || item >= int(itemIcons_.size())) return;
    const P::LegendItem& icon = itemIcons_[std::size_t(item)];
    if (icon.IconType != P::IconLine || icon.IconStyle < 0 || std::size_t(icon.IconStyle) >= codes_.size()) return;
    // Drawn in the cell's own frame, so the area covers the cell wherever it lies.
    const int w = cell.width(), h = cell.height();
    painter->save();
    painter->translate(cell.topLeft());
    // The line runs at half height with a seventh of the width free at each end: in a cell 50 by
    // 20 it goes from (7, 10) to (43, 10). The call takes the height before the width.
    map_->KvrDrawLine(painter, 0, 0, h, w, int(vb::roundHalfEven(w / 7.0)), int(vb::roundHalfEven(h / 2.0)),
                      int(vb::roundHalfEven(w - w / 7.0)), int(vb::roundHalfEven(h / 2.0)),
                      codes_[std::size_t(icon.IconStyle)], 1, mapcontrol::COLORREF(icon.IconColor));
    painter->restore();
}

// Text entered in the empty last row makes it an item. With three items, typing in row 4 gives a
// grid of five rows and five slots, slot 4 holding a blank icon.
void frmPrintLegendEdit::ssList_Change(int, int row) {
    if (row != LastRow()) return;
    ssList->appendRows(1);
    itemIcons_.resize(std::size_t(row) + 1);
}

void frmPrintLegendEdit::ssList_BeforeKeyPaste() {
    // The grid's own Ctrl+V writes lines from the active cell down and raises no Change:
    // rows it fills become items first, so no pasted text lands in the empty last row.
    QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    // A text ending in a line break splits into one empty string too many, which is no row of its
    // own.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    const int lastFilled = ssList->activeRow() + int(lines.size()) - 1;
    if (lines.isEmpty() || lastFilled < LastRow()) return;
    // With the last row at 4 and three lines pasted from row 3, row 5 is the last one filled; two
    // rows are added, so the empty row becomes row 6.
    ssList->appendRows(lastFilled - LastRow() + 1);
    itemIcons_.resize(std::size_t(LastRow()));
}

// Only the icon column opens the item editor. A double click on the empty last row starts from the
// editor's own defaults and adds an item, but only after OK.
void frmPrintLegendEdit::ssList_DblClick(int col, int row) {
    if (col != kIconCol || row < 1) return;
    const int last = LastRow();
    frmPrintLegendEditChild child(map_, codes_, this);
    if (row < last) {
        const P::LegendItem& icon = itemIcons_[std::size_t(row)];
        child.m_Type = icon.IconType;
        child.m_Style = icon.IconStyle;
        child.m_Color = icon.IconColor;
        child.m_BMP = icon.IconBMP;
    }
    ItemEditorRunner(child);
    if (!child.m_isOk) return;
    // The slot must exist before the reference below is taken, as resizing can move the elements.
    if (row == last) itemIcons_.resize(std::size_t(last) + 1);
    P::LegendItem& icon = itemIcons_[std::size_t(row)];
    icon.IconType = child.m_Type;
    icon.IconStyle = child.m_Style;
    icon.IconColor = child.m_Color;
    icon.IconBMP = child.m_BMP;
    DrawItemIcon(row);
    if (row == last) ssList->appendRows(1);
}

// The block with its rows in ascending order and the header row cut off. The grid has two columns,
// so testing the block's two end columns tells which of them it covers.
frmPrintLegendEdit::Block frmPrintLegendEdit::selection() const {
    int r1 = ssList->selBlockRow(), r2 = ssList->selBlockRow2();
    if (r1 > r2) std::swap(r1, r2);
    const int c1 = ssList->selBlockCol(), c2 = ssList->selBlockCol2();
    return {std::max(r1, 1), r2, c1 == kIconCol || c2 == kIconCol, c1 == kTextCol || c2 == kTextCol};
}

// Icons go to iconClipboard_, which serves only this dialog; the grid's own copy follows. A block
// without the icon column leaves the icons copied earlier in place.
void frmPrintLegendEdit::CopySelection() {
    const Block b = selection();
    if (b.icon) {
        // Rows 3 to 5 need slots 1 to 3 and the unused slot 0, so four. The empty last row has no
        // icon and leaves its slot blank.
        iconClipboard_.assign(std::size_t(b.r2 - b.r1 + 2), {});
        for (int r = b.r1; r <= b.r2; ++r)
            if (r < LastRow()) iconClipboard_[std::size_t(r - b.r1 + 1)] = itemIcons_[std::size_t(r)];
    }
    ssList->clipboardCopy();
}

// Empties cells but keeps the rows as items. Only the icon's type is reset; its style, colour and
// path stay in itemIcons_.
void frmPrintLegendEdit::DeleteSelection() {
    const Block b = selection();
    if (b.icon)
        for (int r = b.r1; r <= b.r2 && r < LastRow(); ++r) {
            itemIcons_[std::size_t(r)].IconType = P::IconNone;
            DrawItemIcon(r);
        }
    if (b.text)
        for (int r = b.r1; r <= b.r2; ++r) ssList->setText(kTextCol, r, {});
}

void frmPrintLegendEdit::PasteSelection() {
    const Block b = selection();
    // A block that reaches the empty row turns it into an item. The slots are resized first,
    // because appendRows changes LastRow.
    if (b.r2 == LastRow()) {
        itemIcons_.resize(std::size_t(LastRow()) + 1);
        ssList->appendRows(1);
    }
    if (b.icon)
        for (int r = b.r1; r <= b.r2 && r - b.r1 + 1 < int(iconClipboard_.size()); ++r) {
            itemIcons_[std::size_t(r)] = iconClipboard_[std::size_t(r - b.r1 + 1)];
            DrawItemIcon(r);
        }
    if (b.text) {
        // Into the text column of the block's rows; a line of several cells gives its last.
        QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        // Lines beyond the block are dropped; block rows beyond the lines keep their text.
        for (int i = 0; i < lines.size() && b.r1 + i <= b.r2; ++i)
            ssList->setText(kTextCol, b.r1 + i, lines[i].section(QLatin1Char('\t'), -1));
    }
}

void frmPrintLegendEdit::DeleteSelectedRows() {
    if (ui::MsgBox("選択された項目を削除します。\nよろしいですか？", ui::OkCancel | ui::Exclamation, modGlobal::MainTitle) !=
        ui::ResOk)
        return;
    Block b = selection();
    if (b.r2 == LastRow()) b.r2 = LastRow() - 1;  // the empty row stays
    const int n = b.r2 - b.r1 + 1;
    // Nothing is left when only the empty row was selected.
    if (n < 1) return;
    ssList->deleteRows(b.r1, n);
    // deleteRows moves the rows below up without lowering the row count, so the count is cut here.
    // Deleting rows 2 and 3 with the last row at 6 leaves the last row at 4 and four slots.
    ssList->setMaxRows(ssList->maxRows() - n);
    itemIcons_.erase(itemIcons_.begin() + b.r1, itemIcons_.begin() + b.r2 + 1);
    // Line cells carry their row as item number, and rows below the gap have moved, so the icons
    // are set up afresh.
    for (int r = 1; r < LastRow(); ++r) DrawItemIcon(r);
}

// The one place that writes to the legend. The list is cleared and refilled in row order; the loop
// ends with the last slot of itemIcons_, so the empty last row is not added.
bool frmPrintLegendEdit::cmdApply_Click() {
    P::clsLegend& legend = *m_Legend;
    modFunc::CopyFont(titleFont_.get(), legend.TitleFont);
    modFunc::CopyFont(listFont_.get(), legend.ListFont);
    legend.ShowTitle = chkTitle->isChecked();
    legend.TitleText = s(txtTitle->text());
    legend.SeparateValue = SeparatorShare(sldSep->value());
    legend.ShowBorder = chkBorder->isChecked();
    legend.ClearList();
    for (std::size_t i = 1; i < itemIcons_.size(); ++i) {
        const P::LegendItem& icon = itemIcons_[i];
        legend.AddList(s(ssList->text(kTextCol, int(i))), icon.IconType, icon.IconStyle, icon.IconColor, icon.IconBMP);
    }
    // Called once the legend is complete, so the callback sees its new state, and before the
    // dialog closes.
    if (changed_) changed_();
    accept();
    return true;
}

// Blocks until the dialog closes. True means the legend was rewritten and `changed`, if set, was
// called; false means it was left as it was.
bool EditLegendObject(QWidget* owner, P::clsLegend& legend, mapcontrol::IKelvra4* map,
                      const std::vector<std::int32_t>& lineTypeCodes, const std::function<void()>& changed) {
    frmPrintLegendEdit dlg(legend, map, lineTypeCodes, changed, owner);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace dorn
