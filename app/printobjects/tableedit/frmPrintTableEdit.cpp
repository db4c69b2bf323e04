/*
 * Edits a table object in a dialog: its title, counts, cell text, fonts, colours, alignment and
 * the proportions of its columns and rows. Form_Load fills the widgets and the grid from the
 * table, and from then on the grid holds the cells. The handlers change the selected block of the
 * grid, while the swatches and alignment buttons follow the current cell. WriteObject reads the
 * grid back and rebuilds the table, so loading and writing have to agree on alignment codes,
 * colours and relative sizes.
 */
#include "app/printobjects/tableedit/frmPrintTableEdit.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/print_routines.h"
#include "common/ui/numberbox.h"
#include "common/vb/error.h"

namespace dorn {

using printobjects::PrintFont;
using ui::CellAlign;
using ui::CellRange;
using ui::CellVAlign;

namespace {

// Upper bound of both count boxes and of the tables LoadTable accepts. The error text there spells
// the limit out as 50, so the two have to change together.
constexpr int kMaxCount = printobjects::kMaxTableCount;
constexpr double kDefaultCellFontSize = 10;

// Three strokes of a text line placed as the button places the text.
QIcon alignIcon(Qt::Alignment where) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // A horizontal flag draws four strokes of text. Without one, the icon is a frame with a
    // two-pixel line at the top, middle or bottom.
    if (where & Qt::AlignHorizontal_Mask) {
        const int lengths[] = {12, 8, 12, 8};
        for (int i = 0; i < 4; ++i) {
            const int w = lengths[i], y = 3 + 3 * i;
            // A stroke of 8 starts at 2 for left, at 4 for centre and at 6 for right, where it
            // ends on pixel 13 just as a stroke of 12 does.
            const int x = where & Qt::AlignLeft ? 2 : where & Qt::AlignRight ? 14 - w : (16 - w) / 2;
            p.drawLine(x, y, x + w - 1, y);
        }
    } else {
        p.drawRect(1, 1, 13, 13);
        const int y = where & Qt::AlignTop ? 4 : where & Qt::AlignBottom ? 11 : 7;
        p.drawLine(4, y, 11, y);
        p.drawLine(4, y + 1, 11, y + 1);
    }
    return QIcon(pm);
}

// A cell font as the table keeps it: a font of its own, whatever the grid cell had.
std::shared_ptr<PrintFont> fontOfChoice(const ui::FontChoice& choice) {
    auto f = std::make_shared<PrintFont>();
    objectedit::SetFont(*f, choice);
    return f;
}

// A stored cell font the grid can show: none, an empty face or no size take the default
// cell font's.
ui::FontChoice shownFont(const PrintFont* font) {
    // Built at the first call and kept for later ones, since this runs for each cell of a table
    // being loaded.
    static const std::shared_ptr<PrintFont> fallback = printobjects::DefaultCellFont();
    ui::FontChoice c = objectedit::FontChoiceOf(font ? *font : *fallback);
    if (c.name.isEmpty()) c.name = QString::fromStdString(fallback->Name);
    // Face and size are replaced separately, so a font with a face but size 0 keeps its face. The
    // negated comparison also catches NaN, and isfinite catches infinity.
    if (!(c.size > 0) || !std::isfinite(c.size)) c.size = fallback->Size;
    return c;
}

}  // namespace

namespace tableedit {

// A code is the horizontal place (left 0, centre 1, right 2) plus three times the vertical one,
// whose order is top, bottom, centre. Code 5 gives 5 % 3 = 2, right, and 5 / 3 = 1, bottom. The
// code must lie in 0 to 8, as it indexes the arrays unchecked; LoadTable tests it first.
void AlignOfCode(int code, CellAlign& h, CellVAlign& v) {
    static const CellAlign hs[] = {CellAlign::Left, CellAlign::Center, CellAlign::Right};
    static const CellVAlign vs[] = {CellVAlign::Top, CellVAlign::Bottom, CellVAlign::Center};
    h = hs[code % 3];
    v = vs[code / 3];
}

// The inverse of AlignOfCode: right and bottom give 2 + 3 = 5, centre and middle give 1 + 6 = 7. A
// horizontal value other than centre or right counts as left.
int CodeOfAlign(CellAlign h, CellVAlign v) {
    const int hp = h == CellAlign::Center ? 1 : h == CellAlign::Right ? 2 : 0;
    const int vp = v == CellVAlign::Bottom ? 3 : v == CellVAlign::Top ? 0 : 6;  // the default is the middle
    return hp + vp;
}

}  // namespace tableedit

// Builds the widgets first, then the layout, and connects the signals last, so that the starting
// values set on the way run none of the handlers.
frmPrintTableEdit::frmPrintTableEdit(QWidget* parent) : ObjectEditDialog(parent) {
    setWindowTitle("表の編集 ");
    m_TitleFont = std::make_shared<PrintFont>();

    Frame1 = new QGroupBox("タイトル");
    txtTitle = new QLineEdit;
    // Button 0 sits beside the title and sets the title font; button 1 sits among the cell
    // settings and sets the font of the selected cells. cmdFont_Click tells them apart by this
    // index.
    for (auto& b : cmdFont) b = printobjects::MakeFontButton();
    chkTitle = new QCheckBox("タイトルを表示する(&D)");
    chkBorder = new QCheckBox("枠を表示する(&B)");
    chkTitle->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chkBorder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* title = new QGridLayout(Frame1);
    title->addWidget(txtTitle, 0, 0);
    title->addWidget(cmdFont[0], 0, 1);
    title->addWidget(chkTitle, 1, 0, 1, 2);
    title->addWidget(chkBorder, 2, 0, 1, 2);

    Frame3 = new QGroupBox("表の設定");
    chkLine = new QCheckBox("罫線を表示する(&K)");
    chkLine->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    lblRows = new QLabel("行数");
    lblCols = new QLabel("列数");
    // Both counts start at 2 to match the two columns and rows given to the grid below. Their
    // Change signals are not connected yet, so nothing else would bring the two into step.
    for (ui::NumberBox** box : {&imMaxRows, &imMaxCols}) {
        *box = new ui::NumberBox;
        (*box)->setFormat("#0");
        (*box)->setRange(1, kMaxCount);
        (*box)->setValue(2);
        (*box)->setMaximumWidth(60);
    }
    auto* counts = new QGridLayout(Frame3);
    counts->addWidget(chkLine, 0, 0, 1, 4);
    counts->addWidget(lblRows, 1, 0);
    counts->addWidget(imMaxRows, 1, 1);
    counts->addWidget(lblCols, 1, 2);
    counts->addWidget(imMaxCols, 1, 3);
    counts->setColumnStretch(4, 1);

    // The grid's design: the cells of new rows and columns are black on white, left and
    // top, in the face of a new table's cells.
    ssList = new ui::Grid;
    ssList->setFontName("ＭＳ Ｐゴシック", kDefaultCellFontSize);
    ssList->setRowsResizable(true);
    ssList->setMaxCols(2);
    ssList->setMaxRows(2);
    const CellRange all(-1, -1, -1, -1);
    ssList->setForeColor(all, Qt::black);
    ssList->setBackColor(all, Qt::white);
    ssList->setAlignment(all, CellAlign::Left);
    ssList->setVAlignment(all, CellVAlign::Top);
    ssList->setMinimumSize(420, 200);

    Frame4 = new QGroupBox("セルの設定");
    Label2 = new QLabel("文字の色");
    Label1 = new QLabel("セルの色");
    picTextColor = new ColorSwatch;
    picTextColor->setColor(0);
    picBackColor = new ColorSwatch;
    tbHAlign = new QToolBar;
    tbVAlign = new QToolBar;
    auto button = [](QToolBar* bar, QActionGroup* group, const char* tip, Qt::Alignment where) {
        QAction* a = bar->addAction(alignIcon(where), tip);
        a->setCheckable(true);
        group->addAction(a);
        return a;
    };
    // An action group is exclusive by default in Qt. Two groups let one horizontal and one
    // vertical button be checked at the same time.
    auto* hGroup = new QActionGroup(this);
    auto* vGroup = new QActionGroup(this);
    Left = button(tbHAlign, hGroup, "左寄せ", Qt::AlignLeft);
    Center = button(tbHAlign, hGroup, "中央寄せ", Qt::AlignHCenter);
    Right = button(tbHAlign, hGroup, "右寄せ", Qt::AlignRight);
    Top = button(tbVAlign, vGroup, "上寄せ", Qt::AlignTop);
    CenterL = button(tbVAlign, vGroup, "中央寄せ", Qt::AlignVCenter);
    Bottom = button(tbVAlign, vGroup, "下寄せ", Qt::AlignBottom);
    auto* cellSettings = new QGridLayout(Frame4);
    cellSettings->addWidget(Label2, 0, 0);
    cellSettings->addWidget(picTextColor, 0, 1);
    cellSettings->addWidget(Label1, 0, 2);
    cellSettings->addWidget(picBackColor, 0, 3);
    cellSettings->addWidget(cmdFont[1], 0, 4);
    cellSettings->addWidget(tbHAlign, 0, 5);
    cellSettings->addWidget(tbVAlign, 0, 6);
    cellSettings->setColumnStretch(7, 1);

    Frame2 = new QGroupBox("項目");
    auto* items = new QGridLayout(Frame2);
    items->addWidget(Frame3, 0, 0);
    items->addWidget(Frame4, 1, 0);
    items->addWidget(ssList, 2, 0);

    mnuEdit = new QMenu("編集", this);
    mnuEditCut = mnuEdit->addAction("切り取り(&T)");
    mnuEditCopy = mnuEdit->addAction("コピー(&C)");
    mnuEditPaste = mnuEdit->addAction("貼り付け(&P)");
    mnuEditDelete = mnuEdit->addAction("削除(&D)");

    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Frame1);
    column->addWidget(Frame2, 1);
    arrange(frame);

    connect(chkTitle, &QCheckBox::toggled, this, [this] { chkTitle_Click(); });
    for (int k = 0; k < 2; ++k) connect(cmdFont[k], &QToolButton::clicked, this, [this, k] { cmdFont_Click(k); });
    // A box without a value leaves the grid at its present size, here and for the columns.
    connect(imMaxRows, &ui::NumberBox::Change, this, [this] {
        if (imMaxRows->value()) ssList->setMaxRows(int(*imMaxRows->value()));
    });
    connect(imMaxCols, &ui::NumberBox::Change, this, [this] {
        if (imMaxCols->value()) ssList->setMaxCols(int(*imMaxCols->value()));
    });
    connect(ssList, &ui::Grid::LeaveCell, this,
            [this](int, int, int newCol, int newRow, bool*) { ssList_LeaveCell(newCol, newRow); });
    connect(ssList, &ui::Grid::MouseDown, this, [this](int button, int, int, int) {
        if (button == 2) modFunc::ShowSubMenuAtCursor(*mnuEdit);
    });
    for (ColorSwatch* box : {picTextColor, picBackColor})
        connect(box, &ColorSwatch::Click, this, [this, box] { picColor_Click(box); });
    connect(hGroup, &QActionGroup::triggered, this, [this](QAction* a) { align_Click(a); });
    connect(vGroup, &QActionGroup::triggered, this, [this](QAction* a) { align_Click(a); });
    connect(mnuEdit, &QMenu::triggered, this, [this](QAction* a) { mnuEdit_Click(a); });
    // toggled fires only when the check changes, so the starting state, unchecked, has to be
    // carried to the title box and its font button by hand.
    chkTitle_Click();
}

frmPrintTableEdit::~frmPrintTableEdit() = default;

// Needs m_Table to be set beforehand and throws without it. The title font goes into m_TitleFont,
// which the font button then changes, and WriteObject carries it back to the table.
void frmPrintTableEdit::Form_Load() {
    try {
        if (!m_Table) throw vb::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
        LoadStep("title font");
        // A table without a title font opens on a new table's.
        if (m_Table->TitleFont) modFunc::CopyFont(m_Table->TitleFont.get(), m_TitleFont);
        else modFunc::CopyFont(printobjects::clsTable().TitleFont.get(), m_TitleFont);
        LoadTable();
    } catch (...) {
        // A failed load also leaves the title controls matching the check box before the error
        // goes on to the caller.
        chkTitle_Click();
        throw;
    }
    chkTitle_Click();
}

void frmPrintTableEdit::LoadTable() {
    const printobjects::clsTable& t = *m_Table;
    LoadStep("title");
    chkTitle->setChecked(t.ShowTitle);
    chkBorder->setChecked(t.ShowBorder);
    chkLine->setChecked(t.ShowLine);
    txtTitle->setText(QString::fromStdString(t.TitleText));

    // The boxes take 1 to 50: a table without cells opens with one, and one the editor
    // cannot show whole is not opened for writing, as OK would drop its far rows.
    const int rows = std::max<int>(t.MaxRows(), 1), cols = std::max<int>(t.MaxCols(), 1);
    // A table of 51 rows stops here, with the title widgets already filled but the grid still
    // untouched.
    if (rows > kMaxCount || cols > kMaxCount)
        throw vb::Error(vb::Overflow, "行数、列数が 50 を超える表は編集できません。");

    // Turns redrawing back on when the function is left, also by an exception from the cell or
    // size steps. Without it, a failed load would leave the grid with redrawing switched off.
    struct Redraw {
        ui::Grid* g;
        ~Redraw() { g->setRedraw(true); }
    } redraw{ssList};
    ssList->setRedraw(false);
    imMaxRows->setValue(rows);
    imMaxCols->setValue(cols);
    // Sizes the grid directly as well, so the loops below do not depend on the count boxes having
    // sent Change.
    ssList->setMaxRows(rows);
    ssList->setMaxCols(cols);

    LoadStep("cells");
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            // Positions are given column first and then row, in the grid and in the table alike,
            // although the loops run row by row.
            const CellRange cell(c, r);
            ssList->setText(c, r, QString::fromStdString(t.GetText(c, r)));
            ssList->setCellFont(cell, shownFont(t.GetTextFont(c, r).get()));
            std::int32_t textColor = 0, cellColor = 0xFFFFFF;
            // Lies outside the codes 0 to 8, so a value left as it is here keeps the grid's own
            // alignment.
            std::int16_t align = -1;
            // A cell for which the table gives no settings keeps the design's black on white, left
            // and top; its text and font are already in place.
            if (!t.GetCell(c, r, textColor, cellColor, align)) continue;
            ssList->setForeColor(cell, printobjects::ToQColor(textColor));
            ssList->setBackColor(cell, printobjects::ToQColor(cellColor));
            if (align < 0 || align > 8) continue;  // the grid's own alignment stays
            CellAlign h;
            CellVAlign v;
            tableedit::AlignOfCode(align, h, v);
            ssList->setAlignment(cell, h);
            ssList->setVAlignment(cell, v);
        }
    }

    // The narrowest of all shares, columns and rows alike, keeps the grid's default size
    // and the others grow in proportion. A share of 0 or less (or none at all) counts as
    // that smallest share; with no share above 0 every one counts as equal.
    LoadStep("sizes");
    // Turns away zero, negative, NaN and infinite shares, so that m stays a usable divisor.
    auto valid = [](double s) { return s > 0 && std::isfinite(s); };
    // One element more than the count, because columns and rows are numbered from 1; element 0
    // stays unused.
    std::vector<double> colShare(std::size_t(cols) + 1), rowShare(std::size_t(rows) + 1);
    // The smallest valid share, with 0 meaning none found yet. For column shares 0.2 and 0.6 and
    // row shares 0.5 and 0.5 it becomes 0.2, so the columns are scaled by 1 and 3 and both rows by
    // 2.5.
    double m = 0;
    for (int c = 1; c <= cols; ++c) {
        colShare[c] = t.GetColWidthPt(c);
        if (valid(colShare[c]) && (m == 0 || colShare[c] < m)) m = colShare[c];
    }
    for (int r = 1; r <= rows; ++r) {
        rowShare[r] = t.GetRowHeightPt(r);
        if (valid(rowShare[r]) && (m == 0 || rowShare[r] < m)) m = rowShare[r];
    }
    if (m == 0) m = 1;
    // Multiplies the present size of the grid's columns, and below of its rows, so they must still
    // have their default size at this point.
    for (int c = 1; c <= cols; ++c)
        ssList->setColWidth(c, ssList->colWidth(c) * (valid(colShare[c]) ? colShare[c] : m) / m);
    for (int r = 1; r <= rows; ++r)
        ssList->setRowHeight(r, ssList->rowHeight(r) * (valid(rowShare[r]) ? rowShare[r] : m) / m);

    ssList->setActiveCell(1, 1);
    ssList->setRedraw(true);
    // Fills the swatches and alignment buttons for the first cell explicitly, without counting on
    // setActiveCell to send LeaveCell.
    ssList_LeaveCell(1, 1);
}

// Shows the colours and alignment of the cell being entered. A negative position means there is no
// such cell, and the controls keep what they show. Checking a button from code does not send the
// group's triggered signal, so align_Click does not run and the selected block is not rewritten by
// merely moving about.
void frmPrintTableEdit::ssList_LeaveCell(int newCol, int newRow) {
    if (newCol < 0 || newRow < 0) return;
    picBackColor->setColor(printobjects::FromQColor(ssList->backColor(newCol, newRow)));
    picTextColor->setColor(printobjects::FromQColor(ssList->foreColor(newCol, newRow)));
    const CellAlign h = ssList->alignment(newCol, newRow);
    // A vertical value other than top or bottom checks the middle button, the same fallback as in
    // CodeOfAlign.
    const CellVAlign v = ssList->vAlignment(newCol, newRow);
    (h == CellAlign::Center ? Center : h == CellAlign::Right ? Right : Left)->setChecked(true);
    (v == CellVAlign::Top ? Top : v == CellVAlign::Bottom ? Bottom : CenterL)->setChecked(true);
}

void frmPrintTableEdit::chkTitle_Click() {
    const bool on = chkTitle->isChecked();
    // Disabling keeps the text in the box, and WriteObject stores it even when the title is
    // hidden.
    txtTitle->setEnabled(on);
    cmdFont[0]->setEnabled(on);
}

// The selection as first column, first row, last column and last row. Font, colour, alignment and
// delete act on all of it, while paste takes just its first column and row as the starting point.
CellRange frmPrintTableEdit::Block() const {
    return {ssList->selBlockCol(), ssList->selBlockRow(), ssList->selBlockCol2(), ssList->selBlockRow2()};
}

void frmPrintTableEdit::cmdFont_Click(int index) {
    if (index == 0) {
        // Changes m_TitleFont alone; the table receives it in WriteObject.
        printobjects::ChooseFontInto(this, *m_TitleFont);
        return;
    }
    // Preset from the active cell, given to the whole block.
    const auto chosen = ui::chooseFont(this, ssList->cellFont(ssList->activeCol(), ssList->activeRow()));
    // A cancelled choice comes back empty and leaves the cells alone.
    if (chosen) ssList->setCellFont(Block(), *chosen);
}

void frmPrintTableEdit::picColor_Click(ColorSwatch* box) {
    // The chosen colour is read back from the swatch itself, so a pick that is given up must
    // return before the block is coloured.
    if (!objectedit::PickColor(this, *box)) return;
    const QColor c = printobjects::ToQColor(box->color());
    if (box == picTextColor) ssList->setForeColor(Block(), c);
    else ssList->setBackColor(Block(), c);
}

void frmPrintTableEdit::align_Click(QAction* button) {
    button->setChecked(true);
    const CellRange block = Block();
    // The button decides the axis: a horizontal one leaves the vertical alignment of the block as
    // it was, and the other way round.
    if (button == Left || button == Center || button == Right)
        ssList->setAlignment(block, button == Left ? CellAlign::Left : button == Center ? CellAlign::Center : CellAlign::Right);
    else
        ssList->setVAlignment(block, button == Top ? CellVAlign::Top : button == Bottom ? CellVAlign::Bottom : CellVAlign::Center);
}

void frmPrintTableEdit::mnuEdit_Click(QAction* item) {
    const CellRange block = Block();
    // Cut meets this condition and the next one. The copy has to come first, as the text would
    // otherwise be gone before it reached the clipboard.
    if (item == mnuEditCopy || item == mnuEditCut) QGuiApplication::clipboard()->setText(ssList->blockText());
    if (item == mnuEditCut || item == mnuEditDelete) ssList->clearText(block);
    if (item == mnuEditPaste) ssList->pasteText(QGuiApplication::clipboard()->text(), block.col1, block.row1);
}

bool frmPrintTableEdit::WriteObject() {
    // Without a table there is nothing to write to, and the caller is told so by false.
    if (!m_Table) return false;
    // Everything is read from the grid first, so the table is rewritten in one go.
    const int cols = ssList->maxCols(), rows = ssList->maxRows();
    struct Cell {
        std::string text;
        std::shared_ptr<PrintFont> font;
        std::int32_t textColor, cellColor;
        std::int16_t align;
    };
    // Filled row by row; the writing loop below walks it with a single iterator and must keep the
    // same order.
    std::vector<Cell> cells;
    cells.reserve(std::size_t(cols) * std::size_t(rows));
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            cells.push_back({ssList->text(c, r).toStdString(), fontOfChoice(ssList->cellFont(c, r)),
                             printobjects::FromQColor(ssList->foreColor(c, r)), printobjects::FromQColor(ssList->backColor(c, r)),
                             std::int16_t(tableedit::CodeOfAlign(ssList->alignment(c, r), ssList->vAlignment(c, r)))});
    // Totals that turn sizes into shares of their own axis: columns 60 and 120 wide are stored as
    // 1/3 and 2/3. The absolute grid sizes are not kept, which is why LoadTable scales from
    // proportions.
    float W = 0, H = 0;
    for (int c = 1; c <= cols; ++c) W += float(ssList->colWidth(c));
    for (int r = 1; r <= rows; ++r) H += float(ssList->rowHeight(r));
    // Sizes that sum to nothing give equal shares.
    auto colShare = [&](int c) { return W > 0 ? float(ssList->colWidth(c)) / W : 1.0f / float(cols); };
    auto rowShare = [&](int r) { return H > 0 ? float(ssList->rowHeight(r)) / H : 1.0f / float(rows); };

    printobjects::clsTable& t = *m_Table;
    modFunc::CopyFont(m_TitleFont.get(), t.TitleFont);
    t.ShowTitle = chkTitle->isChecked();
    t.TitleText = txtTitle->text().toStdString();
    t.ShowBorder = chkBorder->isChecked();
    t.ShowLine = chkLine->isChecked();
    // Gives the table its new counts before the loops below fill in the cells and sizes.
    t.CreateTable(cols, rows);
    auto it = cells.begin();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c, ++it) {
            t.SetText(c, r, it->text);
            // The font is moved out of the list, which is fine because each entry is visited once
            // and not read again.
            t.SetTextFont(c, r, std::move(it->font));
            t.SetCell(c, r, it->textColor, it->cellColor, it->align);
            // A column's width belongs to no single row, so it is written once, during the first.
            if (r == 1) t.SetColWidthPt(c, colShare(c));
        }
        t.SetRowHeightPt(r, rowShare(r));
    }
    return true;
}

// The member pointer tells EditObject where the dialog keeps its table, which must be set before
// Form_Load runs.
bool EditTable(QWidget* owner, printobjects::clsTable& table) {
    return EditObject(owner, table, &frmPrintTableEdit::m_Table);
}

}  // namespace dorn
