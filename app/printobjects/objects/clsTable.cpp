/*
 * Holds a titled grid of text cells and draws, copies, reads and writes it. Cells are stored row
 * first with an unused row 0 and column 0, although the methods take the column first. Row heights
 * and column widths are kept apart from the cells as shares, which DrawTable turns into positions
 * by adding them up. CreateTable sizes all of this and must run before cells or shares are set,
 * since the setters ignore an index outside the grid. Clone and ReadStored both follow that order:
 * empty the grid, create it, then fill it cell by cell.
 */
#include "app/printobjects/objects/clsTable.h"

#include "app/printobjects/objects/stored_row.h"
#include "app/startup/main_services.h"
#include "common/vb/numbers.h"

#include <QString>

#include <exception>
#include <utility>

#include "app/printobjects/objects/print_routines.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"

namespace dorn::printobjects {

// Makes a new object at each call, so changing the font of one cell does not change its
// neighbours.
std::shared_ptr<PrintFont> DefaultCellFont() {
    auto f = std::make_shared<PrintFont>();
    f->Size = 10;
    return f;
}

clsTable::clsTable() : BoxFrame(Handles::Outside) {
    Height = 850;
    Width = 3000;
    TitleFont = std::make_shared<PrintFont>();
    TitleFont->Size = 11;
    CreateTable(2, 2);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) cells_[r][c].CellColor = 0xFFFFFF;
    // These come after CreateTable, which makes the entries but leaves new ones at 0. Entry 0 has
    // to stay 0: DrawTable adds the share of the row or column before, and for the first one that
    // is entry 0.
    rowFractions_ = {0, 0.5f, 0.5f};
    colFractions_ = {0, 0.5f, 0.5f};
}

// Row 0 and column 0 pass the test although they are never drawn. Outside the grid the result is
// null, which the getters below turn into an empty text or a null font and the setters into no
// change.
const TableCell* clsTable::cell(int col, int row) const {
    if (row < 0 || col < 0 || row > MaxRows() || col > MaxCols()) return nullptr;
    return &cells_[std::size_t(row)][std::size_t(col)];
}

// The range test lives in the const overload alone; casting const away is allowed here because
// this object is not const.
TableCell* clsTable::cell(int col, int row) { return const_cast<TableCell*>(std::as_const(*this).cell(col, row)); }

void clsTable::CreateTable(int cols, int Rows) {
    if (cols < 0 || Rows < 0 || cols > 32767 || Rows > 32767) vb::raise(vb::SubscriptOutOfRange);
    // assign throws away all old cells, so nothing of an earlier grid survives. For 2 columns and
    // 3 rows it makes 4 rows of 3 cells, counting index 0.
    cells_.assign(std::size_t(Rows) + 1, std::vector<TableCell>(std::size_t(cols) + 1));
    // Every visible cell has a font, so a drawing and a copy never meet one without.
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= cols; ++c) cells_[r][c].Font = DefaultCellFont();
    // Unlike the cells, shares that still fit keep their old values and just the added ones start
    // at 0. Going from the default grid to three rows leaves 0.5, 0.5 and 0 until the caller sets
    // them.
    rowFractions_.resize(std::size_t(Rows) + 1, 0.0f);
    colFractions_.resize(std::size_t(cols) + 1, 0.0f);
}

// Leaves the single cell at 0, 0, which means no visible cells; the shares are not touched.
void clsTable::ClearList() { cells_.assign(1, std::vector<TableCell>(1)); }

std::string clsTable::GetText(int col, int row) const {
    const TableCell* c = cell(col, row);
    return c ? c->Text : std::string();
}

void clsTable::SetText(int col, int row, const std::string& Value) {
    if (TableCell* c = cell(col, row)) c->Text = Value;
}

// The pointer is shared with the cell, so a change made through it shows in the table at the next
// drawing.
std::shared_ptr<PrintFont> clsTable::GetTextFont(int col, int row) const {
    const TableCell* c = cell(col, row);
    return c ? c->Font : nullptr;
}

void clsTable::SetTextFont(int col, int row, std::shared_ptr<PrintFont> Font) {
    if (TableCell* c = cell(col, row)) c->Font = std::move(Font);
}

namespace {
// An index outside the vector reads as 0, and the setter below ignores it, so callers need no
// range test of their own.
float fractionAt(const std::vector<float>& v, int i) { return i >= 0 && std::size_t(i) < v.size() ? v[std::size_t(i)] : 0.0f; }
void setFractionAt(std::vector<float>& v, int i, float f) {
    if (i >= 0 && std::size_t(i) < v.size()) v[std::size_t(i)] = f;
}
}  // namespace

// Despite the names, these values are shares and not points: 0.5 is half of the height below the
// title, or half of the table's width.
float clsTable::GetRowHeightPt(int row) const { return fractionAt(rowFractions_, row); }
void clsTable::SetRowHeightPt(int row, float RowHeight) { setFractionAt(rowFractions_, row, RowHeight); }
float clsTable::GetColWidthPt(int col) const { return fractionAt(colFractions_, col); }
void clsTable::SetColWidthPt(int col, float ColWidth) { setFractionAt(colFractions_, col, ColWidth); }

// On false the three outputs are left as they were, so a caller that ignores the result must set
// them beforehand, as WriteStored does.
bool clsTable::GetCell(int col, int row, std::int32_t& TextColor, std::int32_t& CellColor, std::int16_t& Align) const {
    if (RefuseNegativeIndex(col, row)) return false;
    const TableCell* c = cell(col, row);
    if (!c) return false;
    TextColor = c->TextColor;
    CellColor = c->CellColor;
    Align = c->Align;
    return true;
}

bool clsTable::SetCell(int col, int row, std::int32_t TextColor, std::int32_t CellColor, std::int16_t Align) {
    if (RefuseNegativeIndex(col, row)) return false;
    TableCell* c = cell(col, row);
    if (!c) return false;
    c->TextColor = TextColor;
    c->CellColor = CellColor;
    c->Align = Align;
    return true;
}

void clsTable::Draw() {
    if (!view()) return;
    // An error in a cell ends the drawing there: what is already on the page stays, and the
    // remaining cells and the closing outline are skipped.
    try {
        DrawTable();
    } catch (const std::exception& e) {
        ShowMessage(e.what(), ui::Critical);
    }
}

void clsTable::DrawTable() {
    ui::PageDocument& page = *view();
    const double R = double(Left) + Width, B = double(Top) + Height;
    page.setPenWidthTwips(1);
    page.setPenColor(0);
    if (ShowBorder) {
        page.setPenStyle(ui::PenSolid);
        // The leader line starts at the centre and is drawn before the white ground, which hides
        // its part inside the table. It belongs to the border and is left out with it.
        if (LineX != 0 || LineY != 0) page.drawLine(Left + Width / 2.0, Top + Height / 2.0, LineX, LineY);
        page.setBrushColor(0xFFFFFF);
        page.setBrushStyle(ui::BrushSolid);
        page.setPenStyle(ui::PenDash);
        page.drawRect(Left, Top, R, B);
    }
    page.setPenStyle(ui::PenSolid);
    page.setBrushColor(0xFFFFFF);
    page.setBrushStyle(ui::BrushSolid);
    if (Selected) DrawHandles();
    const std::int32_t h = ShowTitle ? TitleBoxHeight(TitleFont.get()) : 0;
    if (ShowTitle) {
        SetPageFont(page, TitleFont.get());
        page.setTextAlign(7);
        page.setTextColor(0);
        page.drawTextBox(QString::fromStdString(TitleText), Left, Top, Width, h);
    }
    // A title as high as the table or higher leaves no room, so the rows are skipped.
    if (Height > h) {
        const double body = double(Height) - h;
        // Each row and column starts where the one before it ended, in whole twips.
        std::int32_t y = RoundTwips(double(Top) + h);
        for (int r = 1; r <= MaxRows(); ++r) {
            // With Top 0, Height 850, a title height of 250 and two shares of 0.5, body is 600 and
            // the rows run from 250 to 550 and from 550 to 850. The next row's start repeats the
            // sum that gave y2 here, so neighbours meet without a gap or an overlap.
            y = RoundTwips(y + double(GetRowHeightPt(r - 1)) * body);
            const std::int32_t y2 = RoundTwips(y + double(GetRowHeightPt(r)) * body);
            std::int32_t x = Left;
            for (int c = 1; c <= MaxCols(); ++c) {
                const TableCell& cellRef = cells_[std::size_t(r)][std::size_t(c)];
                SetPageFont(page, cellRef.Font.get());
                x = RoundTwips(x + double(GetColWidthPt(c - 1)) * Width);
                const std::int32_t x2 = RoundTwips(x + double(GetColWidthPt(c)) * Width);
                // Without the border a cell is text alone, with no fill and no lines. With the
                // border but without ShowLine the cell colours stay and their outlines go.
                if (ShowBorder) {
                    page.setPenStyle(ShowLine ? ui::PenSolid : ui::PenNone);
                    page.setPenColor(0);
                    page.setBrushColor(std::uint32_t(cellRef.CellColor));
                    page.setBrushStyle(ui::BrushSolid);
                    page.drawRect(x, y, x2, y2);
                }
                page.setTextAlign(cellRef.Align);
                page.setTextColor(std::uint32_t(cellRef.TextColor));
                const double w = double(x2) - x, ht = double(y2) - y;
                // A twentieth of the cell is left free on each side of the text.
                page.drawTextBox(QString::fromStdString(cellRef.Text), x + 0.05 * w, y + 0.05 * ht, 0.9 * w, 0.9 * ht);
            }
        }
    }
    if (ShowBorder) {
        // The fill is turned off so that the outline does not cover the cells it surrounds.
        page.setBrushStyle(ui::BrushNone);
        page.setPenStyle(ui::PenSolid);
        page.setPenColor(0);
        page.drawRect(Left, Top, R, B);
    }
}

std::unique_ptr<PrintObject> clsTable::Clone() const {
    auto copy = std::make_unique<clsTable>();
    PlaceCopy(*copy);
    copy->TitleText = TitleText;
    copy->ShowBorder = ShowBorder;
    copy->ShowLine = ShowLine;
    copy->ShowTitle = ShowTitle;
    modFunc::CopyFont(TitleFont.get(), copy->TitleFont);
    copy->ClearList();
    // The grid must have its final size before the loops, or SetCell, SetText and the share
    // setters would drop whatever lies outside the constructor's two by two.
    copy->CreateTable(MaxCols(), MaxRows());
    for (int r = 1; r <= MaxRows(); ++r) {
        for (int c = 1; c <= MaxCols(); ++c) {
            const TableCell& from = cells_[std::size_t(r)][std::size_t(c)];
            copy->SetCell(c, r, from.TextColor, from.CellColor, from.Align);
            copy->SetColWidthPt(c, GetColWidthPt(c));
            // A cell someone left without a font gets the default one in the copy.
            std::shared_ptr<PrintFont> font = DefaultCellFont();
            // The font's contents are copied into the new object, so the copy and this table never
            // share a cell font.
            if (from.Font) modFunc::CopyFont(from.Font.get(), font);
            copy->SetText(c, r, from.Text);
            copy->SetTextFont(c, r, std::move(font));
        }
        copy->SetRowHeightPt(r, GetRowHeightPt(r));
    }
    return copy;
}

std::unique_ptr<PrintObject> clsTable::ReadStored(const StoredRow& rs, const ReadPlace& at) {
    using namespace stored;
    // A grid the table editor cannot hold is refused before any cell is made.
    const double cols = Double(rs, "MaxCols"), rows = Double(rs, "MaxRows");
    // The counts are compared as doubles, before they are narrowed to integers below. Written as a
    // negated range test, it refuses NaN too. The caller gets null and, if it passed a list, a
    // line naming the layout and the table.
    if (!(cols >= 0 && cols <= kMaxTableCount && rows >= 0 && rows <= kMaxTableCount)) {
        if (at.refused)
            at.refused->push_back("印刷設定「" + (at.layoutName ? *at.layoutName : std::string()) + "」の表「" +
                                  Text(rs, "TitleText") + "」(" + std::to_string(at.index) + " 番目)は " +
                                  vb::CStr(cols) + " 列 × " + vb::CStr(rows) + " 行で、" +
                                  std::to_string(kMaxTableCount) + " 列 × " + std::to_string(kMaxTableCount) +
                                  " 行を超えるため読み込みませんでした。");
        return nullptr;
    }
    auto t = std::make_unique<clsTable>();
    t->ShowTitle = Boolean(rs, "ShowTitle");
    t->TitleText = Text(rs, "TitleText");
    ReadBox(rs, *t);
    t->LineX = Position(rs, "LineX", Value(0));
    t->LineY = Position(rs, "LineY", Value(0));
    ReadFont(rs, "TitleFont", t->TitleFont);
    t->ShowBorder = Boolean(rs, "ShowBorder");
    t->ShowLine = Boolean(rs, "ShowLine");
    t->ClearList();
    t->CreateTable(Integer(rs, "MaxCols"), Integer(rs, "MaxRows"));
    auto cells = Open(*at.db, "T_印刷表項目", at.no, at.index);
    for (; !cells.rs->Eof(); cells.rs->MoveNext()) {
        const Row c = cells.row();
        const std::int16_t col = Integer(c, "Col"), row = Integer(c, "Row");
        // A stored cell whose row or column lies outside the grid is dropped by the setters
        // instead of enlarging the table.
        t->SetText(col, row, Text(c, "Text"));
        t->SetCell(col, row, Long(c, "TextColor", Value(0)), Long(c, "BackColor", Value(0)), Integer(c, "Align", Value(0)));
        std::shared_ptr<PrintFont> font;
        ReadFont(c, "Font", font);
        t->SetTextFont(col, row, std::move(font));
        // A row's height is taken from its cell in column 1 and a column's width from its cell in
        // row 1; WriteStored fills these values in the same cells and leaves them empty elsewhere.
        if (col == 1) t->SetRowHeightPt(row, Single(c, "RowHeight"));
        if (row == 1) t->SetColWidthPt(col, Single(c, "ColWidth"));
    }
    return t;
}

void clsTable::WriteStored(std::int32_t no, std::int32_t i, PictureStore&) {
    using namespace stored;
    const auto& t = *this;
    std::vector<Value> v{no, i, t.Left, t.Top, t.Width, t.Height, t.LineX, t.LineY, t.ShowTitle, t.TitleText};
    // The title font's values go in between the title text and the flags, matching the place of
    // its column group in the list below; moving one means moving the other.
    addFont(v, t.TitleFont.get());
    v.insert(v.end(), {Value(t.ShowBorder), Value(t.ShowLine), Value(t.MaxCols()), Value(t.MaxRows())});
    insert("T_印刷表",
           {"No", "Index", "Left", "Top", "Width", "Height", "LineX", "LineY", "ShowTitle", "TitleText",
            DORN_FONT_COLUMNS("TitleFont"), "ShowBorder", "ShowLine", "MaxCols", "MaxRows"},
           v);
    const int rows = t.MaxRows();
    // One child row is written per visible cell, under the same No and Index as the table's own
    // row, which is how ReadStored finds them again. Index 0 is not stored.
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= t.MaxCols(); ++col) {
            std::int32_t textColor = 0, backColor = 0;
            std::int16_t align = 0;
            t.GetCell(col, row, textColor, backColor, align);
            std::vector<Value> c{no, i, row, col, t.GetText(col, row)};
            addFont(c, t.GetTextFont(col, row).get());
            // Note the order: the background colour comes before the text colour here, while
            // GetCell returns them the other way round.
            c.insert(c.end(), {Value(backColor), Value(textColor), Value(align),
                               row == 1 ? Value(t.GetColWidthPt(col)) : Value(),
                               col == 1 ? Value(t.GetRowHeightPt(row)) : Value()});
            insert("T_印刷表項目",
                   {"No", "Index", "Row", "Col", "Text", DORN_FONT_COLUMNS("Font"), "BackColor", "TextColor", "Align",
                    "ColWidth", "RowHeight"},
                   c);
        }
    }
}

}  // namespace dorn::printobjects
