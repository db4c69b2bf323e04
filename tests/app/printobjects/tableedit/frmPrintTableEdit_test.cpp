/*
 * Runs the table editor against a clsTable from load through edits in the grid to OK or Cancel. A
 * test prepares the table, calls open(), works the widgets, then presses a button and reads the
 * table again. Edits stay in the form until OK writes them back, and TableState snapshots show
 * where nothing may have changed. Cells are addressed from 1 with the column before the row, while
 * Qt header sections count from 0. Sizes are stored as shares of the whole and shown as multiples
 * of the grid's default size.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <limits>
#include <vector>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/tableedit/frmPrintTableEdit.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"
#include "tests/app/printobjects/objectedit/edit_fixture.h"

using namespace dorn;
using printobjects::clsTable;
using printobjects::PrintFont;
namespace drv = dorn::ui::driver;

namespace {

// Everything of a table the editor reads or writes, to compare before and after.
struct TableState {
    bool showTitle, showBorder, showLine;
    std::string title;
    PrintFont titleFont;
    int rows, cols;
    std::vector<std::string> texts;
    std::vector<PrintFont> fonts;
    std::vector<std::int32_t> textColors, cellColors;
    std::vector<int> aligns;
    std::vector<float> colShares, rowShares;
    // Fonts are compared by value, so replaced font objects with equal attributes still match. The
    // shares are compared as exact floats, and a NaN among them would make a snapshot differ even
    // from itself.
    bool operator==(const TableState&) const = default;
};

TableState stateOf(const clsTable& t) {
    TableState s{t.ShowTitle, t.ShowBorder, t.ShowLine, t.TitleText, t.TitleFont ? *t.TitleFont : PrintFont{},
                 t.MaxRows(), t.MaxCols(), {}, {}, {}, {}, {}, {}, {}};
    for (int r = 1; r <= t.MaxRows(); ++r)
        for (int c = 1; c <= t.MaxCols(); ++c) {
            s.texts.push_back(t.GetText(c, r));
            const auto f = t.GetTextFont(c, r);
            // The made-up name marks a cell without a font, so that it does not pass for a cell
            // holding a default one.
            s.fonts.push_back(f ? *f : PrintFont{"(none)"});
            std::int32_t tc = -1, cc = -1;
            std::int16_t a = -1;
            t.GetCell(c, r, tc, cc, a);
            s.textColors.push_back(tc);
            s.cellColors.push_back(cc);
            s.aligns.push_back(a);
        }
    for (int c = 1; c <= t.MaxCols(); ++c) s.colShares.push_back(t.GetColWidthPt(c));
    for (int r = 1; r <= t.MaxRows(); ++r) s.rowShares.push_back(t.GetRowHeightPt(r));
    return s;
}

// A table of rows x cols with "rNcM" texts, a font of its own in every cell (size 9 + col,
// bold in row 2), colours by position and every share equal.
void fillTable(clsTable& t, int cols, int rows) {
    t.CreateTable(cols, rows);
    for (int r = 1; r <= rows; ++r) {
        t.SetRowHeightPt(r, 1.0f / float(rows));
        for (int c = 1; c <= cols; ++c) {
            t.SetText(c, r, "r" + std::to_string(r) + "c" + std::to_string(c));
            auto f = std::make_shared<PrintFont>();
            f->Size = 9 + c;
            f->Bold = r == 2;
            f->Name = c == 1 ? "ＭＳ 明朝" : "ＭＳ Ｐゴシック";
            t.SetTextFont(c, r, f);
            // The remainder keeps the alignment within the codes 0 to 8: column 3 of row 2 gets 5.
            // Text colours go by column and cell colours by row, so a swapped index shows.
            t.SetCell(c, r, 0x000010 * c, 0xF0F0F0 - r, std::int16_t((r + c) % 9));
        }
    }
    for (int c = 1; c <= cols; ++c) t.SetColWidthPt(c, 1.0f / float(cols));
}

class TableEditTest : public ::testing::Test {
protected:
    // The table has to be filled before this, because showing the form loads it into the grid.
    void open() {
        f.m_Table = &table;
        f.resize(700, 560);
        f.show();
    }
    void ok() { drv::click(*f.cmdApply); }
    // The action must belong to the given bar; widgetForAction returns null otherwise, and the
    // result is dereferenced.
    QWidget& button(QToolBar* bar, QAction* a) { return *bar->widgetForAction(a); }
    // The pressed buttons of both toolbars.
    std::vector<QAction*> pressed() const {
        // Horizontal buttons come before vertical ones, so an expected list has to name them in
        // that order.
        std::vector<QAction*> out;
        for (QAction* a : {f.Left, f.Center, f.Right, f.Top, f.CenterL, f.Bottom})
            if (a->isChecked()) out.push_back(a);
        return out;
    }
    void clickColumnHeader(int col) {
        QHeaderView* h = f.ssList->horizontalHeader();
        // Aims at the middle of the header, away from the edges where a drag would resize. Column
        // 2 is section 1, and the viewport position allows for scrolling.
        const QPoint at(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
    clsTable table;
    // Declared last and so destroyed first, while the table it points to and the recorders still
    // exist.
    frmPrintTableEdit f;
};

}  // namespace

// OK without an edit is a full round trip: cells, colours, fonts and shares must come back equal,
// though changed() still reports true.
TEST_F(TableEditTest, NewTableThroughOkKeepsItsCellsAndSharesAndReportsTheChange) {
    table.SetText(1, 1, "品目");
    table.SetText(2, 2, "数量");
    table.GetTextFont(2, 2)->Italic = true;
    table.SetCell(1, 2, 0x0000FF, 0x00FFFF, 7);
    const TableState before = stateOf(table);
    const auto fontObject = table.GetTextFont(1, 1);
    open();
    dorn::testing::screenshot(f, "frmPrintTableEdit_new");
    EXPECT_EQ(f.windowTitle(), "表の編集 ");
    EXPECT_EQ(f.txtTitle->text(), "表タイトル");
    EXPECT_TRUE(f.chkTitle->isChecked() && f.chkBorder->isChecked() && f.chkLine->isChecked());
    EXPECT_EQ(f.imMaxRows->value(), 2);
    EXPECT_EQ(f.imMaxCols->value(), 2);
    EXPECT_EQ(f.ssList->text(1, 1), "品目");
    EXPECT_TRUE(f.cmdApply->isEnabled());
    ok();
    EXPECT_TRUE(f.changed());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(stateOf(table), before);
    // Every cell holds a font object of its own, none of the old ones.
    EXPECT_NE(table.GetTextFont(1, 1), fontObject);
    EXPECT_NE(table.GetTextFont(1, 1), table.GetTextFont(2, 1));
    EXPECT_TRUE(boxes.boxes().empty());
}

// One unit is the smallest positive share among columns and rows together. In the first case it is
// 0.25, so the columns show as 1 and 3 units and both rows as 0.5 / 0.25 = 2. OK divides each size
// by the total of its own direction, giving 1 / (1 + 3) = 0.25 for the first column again.
TEST_F(TableEditTest, SharesShowAsMultiplesOfTheDefaultSizeAndComeBack) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> cols, rows;
        std::vector<double> widths, heights;  // in default widths and heights
        // These can differ from the input: 0, 0.5 and -1 are shown as 1, 2 and 1 units and return
        // as 1/4, 2/4 and 1/4.
        std::vector<float> colsBack, rowsBack;
    } cases[] = {
        {"a quarter and three", {0.25, 0.75}, {0.5, 0.5}, {1, 3}, {2, 2}, {0.25f, 0.75f}, {0.5f, 0.5f}},
        {"rows by the smallest of all", {0.2, 0.2, 0.2, 0.2, 0.2}, {0.5, 0.5}, {1, 1, 1, 1, 1}, {2.5, 2.5},
         {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {0.5f, 0.5f}},
        // Shares of 0 or less count as the smallest share above 0 ...
        {"zero and negative", {0, 0.5, -1}, {0.25, nan}, {1, 2, 1}, {1, 1}, {0.25f, 0.5f, 0.25f}, {0.5f, 0.5f}},
        // ... and with none above 0 all are equal.
        {"none above zero", {0, 0}, {0, -2}, {1, 1}, {1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsTable t;
        t.CreateTable(int(c.cols.size()), int(c.rows.size()));
        for (std::size_t i = 0; i < c.cols.size(); ++i) t.SetColWidthPt(int(i) + 1, float(c.cols[i]));
        for (std::size_t i = 0; i < c.rows.size(); ++i) t.SetRowHeightPt(int(i) + 1, float(c.rows[i]));
        frmPrintTableEdit e;
        e.m_Table = &t;
        e.show();
        ui::Grid fresh;
        fresh.setFontName("ＭＳ Ｐゴシック", 10);
        fresh.setMaxCols(1);
        fresh.setMaxRows(1);
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_NEAR(e.ssList->colWidth(int(i) + 1), c.widths[i] * fresh.colWidth(1), 1e-5) << i;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            EXPECT_NEAR(e.ssList->rowHeight(int(i) + 1), c.heights[i] * fresh.rowHeight(1), 1e-5) << i;
        drv::click(*e.cmdApply);
        for (std::size_t i = 0; i < c.colsBack.size(); ++i) EXPECT_FLOAT_EQ(t.GetColWidthPt(int(i) + 1), c.colsBack[i]);
        for (std::size_t i = 0; i < c.rowsBack.size(); ++i) EXPECT_FLOAT_EQ(t.GetRowHeightPt(int(i) + 1), c.rowsBack[i]);
    }
}

TEST_F(TableEditTest, DraggedBordersBecomeTheShares) {
    open();
    f.ssList->horizontalHeader()->resizeSection(0, f.ssList->columnWidth(1) * 3 - 8);  // as a drag does
    // Section 1 is grid row 2. At three times the height of row 1 its share becomes 3 / (1 + 3) =
    // 0.75.
    f.ssList->verticalHeader()->resizeSection(1, f.ssList->rowHeight(1) * 3);
    ok();
    // The width was set in whole pixels with 8 taken off, so the ratio is just near 3; the two
    // shares must still add up to 1.
    EXPECT_NEAR(table.GetColWidthPt(1) / table.GetColWidthPt(2), 3, 0.3);
    EXPECT_NEAR(table.GetRowHeightPt(2), 0.75, 1e-6);
    EXPECT_FLOAT_EQ(table.GetColWidthPt(1) + table.GetColWidthPt(2), 1);
}

// code % 3 picks left, centre or right and code / 3 picks top, bottom or middle, in that order.
// Code 7 gives 1 and 2, so centre and middle.
TEST_F(TableEditTest, EveryAlignmentCodeSurvivesAndPressesItsButtons) {
    struct Case {
        int code;
        QAction* frmPrintTableEdit::*h;
        QAction* frmPrintTableEdit::*v;
    } cases[] = {
        {0, &frmPrintTableEdit::Left, &frmPrintTableEdit::Top},      {1, &frmPrintTableEdit::Center, &frmPrintTableEdit::Top},
        {2, &frmPrintTableEdit::Right, &frmPrintTableEdit::Top},     {3, &frmPrintTableEdit::Left, &frmPrintTableEdit::Bottom},
        {4, &frmPrintTableEdit::Center, &frmPrintTableEdit::Bottom}, {5, &frmPrintTableEdit::Right, &frmPrintTableEdit::Bottom},
        {6, &frmPrintTableEdit::Left, &frmPrintTableEdit::CenterL},  {7, &frmPrintTableEdit::Center, &frmPrintTableEdit::CenterL},
        {8, &frmPrintTableEdit::Right, &frmPrintTableEdit::CenterL},
    };
    // Nine cells, one code each, and a tenth of code 9 that keeps the grid's left and top.
    table.CreateTable(10, 1);
    for (const auto& c : cases) table.SetCell(c.code + 1, 1, 0, 0xFFFFFF, std::int16_t(c.code));
    table.SetCell(10, 1, 0, 0xFFFFFF, 9);
    open();
    for (const auto& c : cases) {
        ASSERT_TRUE(drv::clickCell(*f.ssList, c.code + 1, 1));
        EXPECT_EQ(pressed(), (std::vector<QAction*>{f.*c.h, f.*c.v})) << c.code;
    }
    drv::clickCell(*f.ssList, 10, 1);
    EXPECT_EQ(pressed(), (std::vector<QAction*>{f.Left, f.Top}));
    ok();
    for (const auto& c : cases) {
        std::int32_t tc, cc;
        std::int16_t a = -1;
        table.GetCell(c.code + 1, 1, tc, cc, a);
        EXPECT_EQ(a, c.code);
    }
    std::int32_t tc, cc;
    std::int16_t a = -1;
    table.GetCell(10, 1, tc, cc, a);
    // Code 9 is written back as the left and top that the toolbars showed for it, which is code 0.
    EXPECT_EQ(a, 0);
}

// The block covers columns 1 to 2 and rows 2 to 3. Each toolbar changes its own half of the code,
// so Right (2) followed by CenterL (2 * 3) gives 8, and cells outside keep (r + c) % 9.
TEST_F(TableEditTest, AlignmentButtonsActOnTheBlockAndStayARadioGroup) {
    fillTable(table, 3, 3);
    open();
    f.ssList->setSelBlock(1, 2, 2, 3);
    drv::click(button(f.tbHAlign, f.Right));
    drv::click(button(f.tbVAlign, f.CenterL));
    EXPECT_EQ(pressed(), (std::vector<QAction*>{f.Right, f.CenterL}));
    ok();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            std::int32_t tc, cc;
            std::int16_t a;
            table.GetCell(c, r, tc, cc, a);
            EXPECT_EQ(a, r >= 2 && c <= 2 ? 8 : (r + c) % 9) << c << "," << r;
        }
}

// Raising the count adds cells the table did not have; OK gives them the default cell font, black
// on white, left and top, and no text.
TEST_F(TableEditTest, ANewRowTakesTheGridsDefaultsAndItsShareOfTheHeight) {
    open();
    drv::replaceText(*f.imMaxRows, "3");
    EXPECT_EQ(f.ssList->maxRows(), 3);
    ok();
    ASSERT_EQ(table.MaxRows(), 3);
    EXPECT_EQ(table.MaxCols(), 2);
    for (int c = 1; c <= 2; ++c) {
        EXPECT_EQ(*table.GetTextFont(c, 3), *printobjects::DefaultCellFont());
        std::int32_t tc = -1, cc = -1;
        std::int16_t a = -1;
        ASSERT_TRUE(table.GetCell(c, 3, tc, cc, a));
        EXPECT_EQ(tc, 0);
        EXPECT_EQ(cc, 0xFFFFFF);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(table.GetText(c, 3), "");
    }
    // The new row has the same height as the other two, so each of the three gets 1 / (1 + 1 + 1).
    for (int r = 1; r <= 3; ++r) EXPECT_FLOAT_EQ(table.GetRowHeightPt(r), 1 / 3.f);
}

TEST_F(TableEditTest, CountBoxesTakeOneToFifty) {
    open();
    for (ui::NumberBox* box : {f.imMaxRows, f.imMaxCols}) {
        // A new table has two rows and two columns; a refused 0 leaves that 2 in place.
        drv::replaceText(*box, "0");
        EXPECT_EQ(box->value(), 2);
        drv::replaceText(*box, "51");
        EXPECT_EQ(box->value(), 5);  // the key that would make 51 is refused
        drv::replaceText(*box, "50");
        EXPECT_EQ(box->value(), 50);
    }
    EXPECT_EQ(f.ssList->maxRows(), 50);
    EXPECT_EQ(f.ssList->maxCols(), 50);
    EXPECT_FALSE(f.imMaxRows->setValue(0));
    EXPECT_FALSE(f.imMaxCols->setValue(51));
}

TEST_F(TableEditTest, AColourOnWholeColumnsReachesEveryRowAndACancelChangesNothing) {
    fillTable(table, 3, 4);
    open();
    // The header click selects column 2 whole, so the colours must reach its rows 1 to 4 and leave
    // columns 1 and 3 alone.
    clickColumnHeader(2);
    ASSERT_EQ(f.Block().col1, 2);
    ASSERT_EQ(f.Block().col2, 2);
    const std::int32_t swatch = f.picBackColor->color();
    dialogs.answer(ui::DialogAnswer::cancel());
    drv::click(*f.picBackColor);
    EXPECT_EQ(f.picBackColor->color(), swatch);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(255, 0, 0)));
    drv::click(*f.picBackColor);
    // Colours are held with red in the lowest byte, so QColor(255, 0, 0) is 0x0000FF and the blue
    // chosen next is 0xFF0000.
    EXPECT_EQ(f.picBackColor->color(), 0x0000FF);
    dialogs.answer(ui::DialogAnswer::withColor(QColor(0, 0, 255)));
    drv::click(*f.picTextColor);
    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_EQ(dialogs.requests()[0].color, printobjects::ToQColor(swatch));  // starts on the swatch
    ok();
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 3; ++c) {
            std::int32_t tc, cc;
            std::int16_t a;
            table.GetCell(c, r, tc, cc, a);
            EXPECT_EQ(cc, c == 2 ? 0x0000FF : 0xF0F0F0 - r) << c << "," << r;
            EXPECT_EQ(tc, c == 2 ? 0xFF0000 : 0x000010 * c) << c << "," << r;
        }
    }
}

TEST_F(TableEditTest, CellFontComesFromTheActiveCellAndGoesToTheBlock) {
    fillTable(table, 3, 3);
    open();
    // This makes column 1 of row 2 the active cell, whose font presets the dialog: size 9 + 1 =
    // 10, bold as in row 2. The block set next decides which cells receive the choice.
    drv::clickCell(*f.ssList, 1, 2);
    f.ssList->setSelBlock(1, 2, 3, 3);
    const ui::FontChoice chosen{"ＭＳ ゴシック", 16, false, true, true, true};
    dialogs.answer(ui::DialogAnswer::withFont(chosen));
    drv::click(*f.cmdFont[1]);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].font, (ui::FontChoice{"ＭＳ 明朝", 10, true, false, false, false}));
    f.ssList->clearSelection();
    dorn::testing::screenshot(f, "frmPrintTableEdit_fonts");
    ok();
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            const PrintFont& font = *table.GetTextFont(c, r);
            if (r >= 2) EXPECT_EQ(objectedit::FontChoiceOf(font), chosen) << c << "," << r;
            else EXPECT_EQ(font.Size, 9 + c);
        }
}

TEST_F(TableEditTest, CutAndPasteMoveBlocksThroughTheClipboard) {
    fillTable(table, 3, 3);
    open();
    QClipboard* clip = QGuiApplication::clipboard();
    f.ssList->setSelBlock(1, 1, 2, 2);
    f.mnuEditCut->trigger();
    // Tabs separate the columns and each row ends with CR LF, the last one included.
    EXPECT_EQ(clip->text(), "r1c1\tr1c2\r\nr2c1\tr2c2\r\n");
    EXPECT_EQ(drv::rowTexts(*f.ssList, 1), (QStringList{"", "", "r1c3"}));
    EXPECT_EQ(drv::rowTexts(*f.ssList, 2), (QStringList{"", "", "r2c3"}));
    // The pasted text lands with its first cell at column 2, row 2, so r2c3 gives way to r1c2 and
    // column 1 of row 3 is untouched.
    f.ssList->setSelBlock(2, 2, 3, 3);
    f.mnuEditPaste->trigger();
    EXPECT_EQ(drv::rowTexts(*f.ssList, 2), (QStringList{"", "r1c1", "r1c2"}));
    EXPECT_EQ(drv::rowTexts(*f.ssList, 3), (QStringList{"r3c1", "r2c1", "r2c2"}));
    f.ssList->setSelBlock(1, 3, 1, 3);
    f.mnuEditCopy->trigger();
    EXPECT_EQ(clip->text(), "r3c1\r\n");
    EXPECT_EQ(f.ssList->text(1, 3), "r3c1");  // a copy leaves the block
    f.mnuEditDelete->trigger();
    EXPECT_EQ(f.ssList->text(1, 3), "");
    ok();
    EXPECT_EQ(table.GetText(3, 3), "r2c2");
    EXPECT_EQ(table.GetText(1, 1), "");
}

// Clearing chkTitle locks the title text and its font button, cmdFont[0], but not the cell font
// button. The text typed before is still written by OK.
TEST_F(TableEditTest, TitleBoxOffDisablesTheTitleYetOkWritesIt) {
    open();
    drv::replaceText(*f.txtTitle, "集計表");
    drv::click(*f.chkTitle);
    EXPECT_FALSE(f.txtTitle->isEnabled());
    EXPECT_FALSE(f.cmdFont[0]->isEnabled());
    EXPECT_TRUE(f.cmdFont[1]->isEnabled());
    drv::click(*f.chkBorder);
    ok();
    EXPECT_FALSE(table.ShowTitle);
    EXPECT_EQ(table.TitleText, "集計表");
    EXPECT_FALSE(table.ShowBorder);
    EXPECT_TRUE(table.ShowLine);
}

TEST_F(TableEditTest, TitleFontIsEditedOnACopyThatOkCopiesIntoTheTablesOwnFont) {
    // Set before the load so that the flag shows whether the dialog is preset from the table's
    // font; the chosen font has it off.
    table.TitleFont->Strikethrough = true;
    const auto titleFont = table.TitleFont;
    open();
    const ui::FontChoice chosen{"ＭＳ 明朝", 14, true, true, false, false};
    dialogs.answer(ui::DialogAnswer::withFont(chosen));
    drv::click(*f.cmdFont[0]);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].font, (ui::FontChoice{"ＭＳ Ｐゴシック", 11, false, false, false, true}));
    EXPECT_TRUE(titleFont->Strikethrough);  // not yet
    ok();
    EXPECT_EQ(table.TitleFont, titleFont);  // the same object, with the new attributes
    EXPECT_EQ(objectedit::FontChoiceOf(*table.TitleFont), chosen);
}

// Touches the title font, a cell, the column count, the title and the alignment, so that a write
// made before OK at one of these places would show in the snapshot.
TEST_F(TableEditTest, CancelAfterEditsLeavesTheTableAndItsTitleFont) {
    fillTable(table, 3, 2);
    const TableState before = stateOf(table);
    open();
    dialogs.answer(ui::DialogAnswer::withFont({"ＭＳ 明朝", 20, true, true, true, true}));
    drv::click(*f.cmdFont[0]);
    drv::typeIntoCell(*f.ssList, 1, 1, "書き換え");
    drv::replaceText(*f.imMaxCols, "5");
    drv::replaceText(*f.txtTitle, "別の題");
    f.ssList->setSelBlock(1, 1, 3, 2);
    drv::click(button(f.tbHAlign, f.Center));
    drv::click(*f.cmdCancel);
    EXPECT_FALSE(f.changed());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(stateOf(table), before);
}

TEST_F(TableEditTest, CellsWithoutAFontOpenOnTheDefaultAndTheCellsAfterThemSurvive) {
    fillTable(table, 3, 2);
    // Neither a null font nor one of size -4 may stop the load: both cells open on the default
    // font, and the cells read after them keep their text and fonts.
    table.SetTextFont(2, 1, nullptr);
    auto odd = std::make_shared<PrintFont>();
    odd->Name = "";
    odd->Size = -4;
    table.SetTextFont(3, 1, odd);
    open();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(f.cmdApply->isEnabled());
    ok();
    EXPECT_EQ(*table.GetTextFont(2, 1), *printobjects::DefaultCellFont());
    EXPECT_EQ(*table.GetTextFont(3, 1), *printobjects::DefaultCellFont());
    EXPECT_EQ(table.GetText(3, 2), "r2c3");
    EXPECT_EQ(table.GetTextFont(1, 2)->Name, "ＭＳ 明朝");
}

// Breaks the load at each of three steps in turn. Whichever one fails, the grid may hold half a
// table, so OK must stay disabled or it could overwrite the good one.
TEST_F(TableEditTest, AFailedLoadDisablesOkAndLeavesTheTable) {
    for (const char* step : {"title", "cells", "sizes"}) {
        SCOPED_TRACE(step);
        clsTable t;
        fillTable(t, 4, 3);
        const TableState before = stateOf(t);
        ui::MessageBoxRecorder told;
        dorn::testing::FailingLoadStep failing(step);
        frmPrintTableEdit e;
        e.m_Table = &t;
        e.show();
        EXPECT_TRUE(dorn::testing::toldLoadFailure(told));
        EXPECT_FALSE(e.cmdApply->isEnabled());
        // Qt ignores click() on a disabled button, so this must leave the form open and the table
        // unwritten.
        e.cmdApply->click();
        EXPECT_TRUE(e.isVisible());
        EXPECT_FALSE(e.changed());
        drv::click(*e.cmdCancel);
        EXPECT_EQ(stateOf(t), before);
    }
}

// The count boxes end at 50. Loading the first 50 of 60 rows and pressing OK would cut off the
// rest, so the load fails as a whole and the text in row 60 survives.
TEST_F(TableEditTest, ATableBeyondFiftyRowsIsNotOpenedForWriting) {
    table.CreateTable(2, 60);
    table.SetText(1, 60, "最後");
    open();
    ASSERT_TRUE(dorn::testing::toldLoadFailure(boxes));
    EXPECT_EQ(boxes.boxes().back().text, "行数、列数が 50 を超える表は編集できません。(6)");
    EXPECT_FALSE(f.cmdApply->isEnabled());
    drv::click(*f.cmdCancel);
    EXPECT_EQ(table.MaxRows(), 60);
    EXPECT_EQ(table.GetText(1, 60), "最後");
}

TEST_F(TableEditTest, TheEditorOpensModallyAndSaysWhetherItWrote) {
    for (bool confirm : {true, false}) {
        clsTable t;
        // Queued before EditTable because that call blocks until the dialog closes; the timer
        // fires inside its event loop. The form is made within EditTable, so it is reached as the
        // active modal widget.
        QTimer::singleShot(0, [confirm] {
            auto* e = qobject_cast<frmPrintTableEdit*>(QApplication::activeModalWidget());
            ASSERT_NE(e, nullptr);
            drv::replaceText(*e->txtTitle, "題");
            (confirm ? e->cmdApply : e->cmdCancel)->click();
        });
        EXPECT_EQ(EditTable(nullptr, t), confirm);
        EXPECT_EQ(t.TitleText, confirm ? "題" : "表タイトル");
    }
}
