// The table: its cell store and fractions, what it records on the page, and its copies.

#include <gtest/gtest.h>

#include "app/printobjects/objects/clsTable.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/page_fixture.h"

namespace dorn::printobjects {
namespace {

using Table = PageFixture;

// Filter for drawnLines: calls of other kinds are left out. The result follows drawing order, not
// the order of this list, so penStyle comes first in the expectations below although it stands
// last here.
const QStringList kTableShapes{"line", "rect", "textBox", "penStyle"};

// Pins the cell geometry. The title takes 330 of the 850 height and each row half of the remaining
// 520, so 260: rows start at 330 and 590. Each text box is inset by 5% of its cell on every side,
// so the first cell, 1500 by 260, puts its text at 75, 330 + 13 = 343, sized 1350 by 234.
TEST_F(Table, DefaultTableOnThePage) {
    clsTable t;
    init(t);
    EXPECT_EQ(drawnLines(page, t, kTableShapes),
              (QStringList{"penStyle 0", "penStyle 1", "rect 0 0 3000 850", "penStyle 0",
                           "textBox 0 0 3000 330 \"表タイトル\"",
                           "penStyle 0", "rect 0 330 1500 590", "textBox 75 343 1350 234 \"\"",
                           "penStyle 0", "rect 1500 330 3000 590", "textBox 1575 343 1350 234 \"\"",
                           "penStyle 0", "rect 0 590 1500 850", "textBox 75 603 1350 234 \"\"",
                           "penStyle 0", "rect 1500 590 3000 850", "textBox 1575 603 1350 234 \"\"",
                           "penStyle 0", "rect 0 0 3000 850"}));
    // The background is white and filled, the frame unfilled on top; cells white, fonts 10 points.
    const QStringList fills = drawnLines(page, t, {"brushColor", "brushStyle", "fontSize"});
    EXPECT_EQ(fills.mid(0, 4), (QStringList{"brushColor 0xFFFFFF", "brushStyle 0", "brushColor 0xFFFFFF", "brushStyle 0"}));
    // Index 4 is the title's font, set after the two brush pairs of the background and the title.
    // The three entries that follow belong to the first cell, whose font is set before its fill.
    EXPECT_EQ(fills[4], "fontSize 11");
    EXPECT_EQ(fills.mid(5, 3), (QStringList{"fontSize 10", "brushColor 0xFFFFFF", "brushStyle 0"}));
    // The closing frame must be unfilled, since it is drawn last and a filled one would cover the
    // title and cells.
    EXPECT_EQ(fills.last(), "brushStyle 1");
}

TEST_F(Table, DrawCases) {
    // One row of the table: set changes a freshly initialised object, and lines is the full
    // expected output, so an extra shape fails the case just as a missing one does.
    struct Case {
        const char* name;
        void (*set)(clsTable&);
        QStringList lines;
    };
    // Row heights are rounded to whole units: at height 851 the rows share 521, and 260.5 becomes
    // 260, which leaves the text boxes where they are at 850. Without a title each row gets 850 /
    // 2 = 425, and the 5% inset is 21.25, so insets are not rounded.
    const Case cases[] = {
        {"height 851: rows round halves to even",
         [](clsTable& t) { t.Height = 851, t.ShowBorder = false; },
         {"penStyle 0", "textBox 0 0 3000 330 \"表タイトル\"", "textBox 75 343 1350 234 \"\"", "textBox 1575 343 1350 234 \"\"",
          "textBox 75 603 1350 234 \"\"", "textBox 1575 603 1350 234 \"\""}},
        {"no border: title and texts only, no leader line",
         [](clsTable& t) { t.ShowBorder = false, t.LineX = 5000, t.LineY = 5000, t.SetText(2, 1, "右上"); },
         {"penStyle 0", "textBox 0 0 3000 330 \"表タイトル\"", "textBox 75 343 1350 234 \"\"", "textBox 1575 343 1350 234 \"右上\"",
          "textBox 75 603 1350 234 \"\"", "textBox 1575 603 1350 234 \"\""}},
        {"no grid lines: fills without outline, the frame still drawn",
         [](clsTable& t) { t.ShowLine = false, t.ClearList(); },
         {"penStyle 0", "penStyle 1", "rect 0 0 3000 850", "penStyle 0", "textBox 0 0 3000 330 \"表タイトル\"",
          "penStyle 0", "rect 0 0 3000 850"}},
        {"LineX 0 with LineY set: a leader line from the centre",
         [](clsTable& t) { t.LineY = 500, t.ShowTitle = false, t.ClearList(); },
         {"penStyle 0", "line 1500 425 0 500", "penStyle 1", "rect 0 0 3000 850", "penStyle 0", "penStyle 0",
          "rect 0 0 3000 850"}},
        {"height of the title: no cells",
         [](clsTable& t) { t.Height = 330; },
         {"penStyle 0", "penStyle 1", "rect 0 0 3000 330", "penStyle 0", "textBox 0 0 3000 330 \"表タイトル\"",
          "penStyle 0", "rect 0 0 3000 330"}},
        {"no title: rows share the whole height, no grid",
         [](clsTable& t) { t.ShowTitle = false, t.ShowBorder = false; },
         {"penStyle 0", "textBox 75 21.25 1350 382.5 \"\"", "textBox 1575 21.25 1350 382.5 \"\"", "textBox 75 446.25 1350 382.5 \"\"",
          "textBox 1575 446.25 1350 382.5 \"\""}},
        {"fraction 0 shifts the first row; rows past 1 reach out of the box",
         [](clsTable& t) {
             // The box is 850 high, so fraction 0 moves the first row down by 85. Each row is 0.6
             // * 850 = 510 high with an inset of 25.5: texts start at 85 + 25.5 = 110.5 and 595 +
             // 25.5 = 620.5. The second row ends at 1105, beyond the box, because fractions are
             // neither normalised nor clipped.
             t.ShowBorder = false, t.ShowTitle = false;
             t.CreateTable(1, 2);
             t.SetRowHeightPt(0, 0.1f), t.SetRowHeightPt(1, 0.6f), t.SetRowHeightPt(2, 0.6f), t.SetColWidthPt(1, 1);
         },
         {"penStyle 0", "textBox 150 110.5 2700 459 \"\"", "textBox 150 620.5 2700 459 \"\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case keeps one case's settings out of the next.
        clsTable t;
        init(t);
        c.set(t);
        EXPECT_EQ(drawnLines(page, t, kTableShapes).join('\n').toStdString(), c.lines.join('\n').toStdString());
    }
}

TEST_F(Table, CellColoursAlignmentAndFontsReachThePage) {
    clsTable t;
    init(t);
    t.CreateTable(1, 1);
    t.SetColWidthPt(1, 1), t.SetRowHeightPt(1, 1);
    // The argument order is text colour, cell colour, alignment; GetCell hands them back in the
    // same order.
    ASSERT_TRUE(t.SetCell(1, 1, 0x0000FF, 0x00FF00, 8));
    auto font = std::make_shared<PrintFont>();
    font->Name = "IPAGothic", font->Size = 14;
    t.SetTextFont(1, 1, font);
    t.SetText(1, 1, "値");
    const QStringList lines = drawnLines(page, t, {"fontName", "fontSize", "brushColor", "textAlign", "textColor", "rect"});
    // The title sets a font too, so the cell's output is located by a font name that only this
    // cell uses.
    const int at = int(lines.indexOf("fontName \"IPAGothic\""));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at, 6), (QStringList{"fontName \"IPAGothic\"", "fontSize 14", "brushColor 0x00FF00",
                                             "rect 0 330 3000 850", "textAlign 8", "textColor 0x0000FF"}));
    // The cell keeps the very font it was given.
    font->Bold = true;
    EXPECT_EQ(t.GetTextFont(1, 1), font);
    EXPECT_TRUE(t.GetTextFont(1, 1)->Bold);
}

TEST_F(Table, CellStore) {
    clsTable t;
    // There is no init here: the two by two grid and its halves come from construction alone.
    EXPECT_EQ(t.MaxCols(), 2);
    EXPECT_EQ(t.MaxRows(), 2);
    EXPECT_EQ(t.ClassName(), "Table");
    for (int i : {1, 2}) EXPECT_EQ(std::pair(t.GetRowHeightPt(i), t.GetColWidthPt(i)), std::pair(0.5f, 0.5f));
    // Reading a fraction outside the grid, even at a negative index, gives 0 and raises nothing.
    EXPECT_EQ(t.GetRowHeightPt(0), 0);
    EXPECT_EQ(t.GetRowHeightPt(3), 0);
    EXPECT_EQ(t.GetRowHeightPt(-1), 0);
    // Column first, row second.
    t.SetText(2, 1, "列2行1");
    EXPECT_EQ(t.GetText(2, 1), "列2行1");
    EXPECT_EQ(t.GetText(1, 2), "");
    // Writing text past the last column is dropped silently and does not grow the grid.
    t.SetText(3, 1, "外");
    EXPECT_EQ(t.GetText(3, 1), "");
    // The sevens are markers: a GetCell that fails must leave its output arguments untouched.
    std::int32_t tc = 7, cc = 7;
    std::int16_t al = 7;
    EXPECT_FALSE(t.GetCell(3, 1, tc, cc, al));
    EXPECT_EQ(std::tuple(tc, cc, al), std::tuple(7, 7, std::int16_t(7)));
    // Row and column 0 exist in the store, so this read succeeds with zeros, but they hold no
    // font.
    EXPECT_TRUE(t.GetCell(0, 0, tc, cc, al));
    EXPECT_EQ(std::tuple(tc, cc, al), std::tuple(0, 0, std::int16_t(0)));
    EXPECT_EQ(t.GetTextFont(0, 0), nullptr);
    EXPECT_TRUE(t.GetCell(1, 1, tc, cc, al));
    EXPECT_EQ(cc, 0xFFFFFF);
    {
        ui::MessageBoxRecorder boxes;
        // A negative index is reported in a critical message box, one per call, and the call
        // returns false instead of throwing.
        EXPECT_FALSE(t.GetCell(-1, 1, tc, cc, al));
        EXPECT_FALSE(t.SetCell(1, -1, 1, 2, 3));
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].style, ui::Critical);
        EXPECT_EQ(boxes.boxes()[0].text, vb::errorDescription(9));
    }

    // A fresh grid: no text, black back colour, but every visible cell a font of its own.
    t.CreateTable(3, 2);
    EXPECT_EQ(t.MaxCols(), 3);
    EXPECT_EQ(t.MaxRows(), 2);
    EXPECT_EQ(t.GetText(2, 1), "");
    EXPECT_TRUE(t.GetCell(1, 1, tc, cc, al));
    EXPECT_EQ(cc, 0);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            ASSERT_NE(t.GetTextFont(c, r), nullptr);
            EXPECT_EQ(*t.GetTextFont(c, r), *DefaultCellFont());
        }
    // Equal in value but separate objects, so changing one cell's font leaves its neighbours
    // alone.
    EXPECT_NE(t.GetTextFont(1, 1), t.GetTextFont(2, 1));
    EXPECT_EQ(t.GetTextFont(0, 1), nullptr);
    EXPECT_EQ(DefaultCellFont()->Size, 10);
    EXPECT_EQ(DefaultCellFont()->Name, "ＭＳ Ｐゴシック");
    // CreateTable gives only the first two rows and columns a half each. A third column starts
    // with width 0, so callers with other grid sizes must set the fractions themselves afterwards.
    const float cols[] = {0, 0.5f, 0.5f, 0}, rows[] = {0, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.GetColWidthPt(i), cols[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.GetRowHeightPt(i), rows[i]);
    // A negative size throws, and the column count remains as it was.
    EXPECT_THROW(t.CreateTable(-1, 2), vb::Error);
    EXPECT_EQ(t.MaxCols(), 3);

    // Emptied: no cells, the fractions stay.
    t.SetRowHeightPt(1, 0.25f);
    t.ClearList();
    EXPECT_EQ(t.MaxCols(), 0);
    EXPECT_EQ(t.MaxRows(), 0);
    EXPECT_EQ(t.GetText(1, 1), "");
    EXPECT_FALSE(t.GetCell(1, 1, tc, cc, al));
    EXPECT_EQ(t.GetRowHeightPt(1), 0.25f);
    // Fractions can still be written while the grid has no cells.
    t.SetRowHeightPt(1, 0.75f);
    EXPECT_EQ(t.GetRowHeightPt(1), 0.75f);
}

TEST_F(Table, CloneIsWholeWithFontsOfItsOwn) {
    clsTable t;
    init(t);
    t.Left = 11600, t.Top = 100, t.Width = 4000, t.Height = 2000;
    t.LineX = 1, t.LineY = 2, t.Selected = true;
    t.TitleText = "題", t.ShowBorder = false, t.ShowLine = false, t.ShowTitle = false;
    t.TitleFont->Italic = true;
    t.CreateTable(3, 2);
    t.SetColWidthPt(1, 0.2f), t.SetColWidthPt(2, 0.3f), t.SetColWidthPt(3, 0.5f);
    t.SetRowHeightPt(1, 0.4f), t.SetRowHeightPt(2, 0.6f);
    t.SetText(3, 2, "右下");
    t.SetCell(3, 2, 0x112233, 0x445566, 5);
    t.GetTextFont(3, 2)->Bold = true;
    t.SetTextFont(2, 1, nullptr);  // a cell somebody left without a font
    auto copy = t.Clone();
    auto& c = dynamic_cast<clsTable&>(*copy);
    // A copy is shifted by 200 both ways: 11600 to 11800 and 100 to 300.
    EXPECT_EQ(std::tuple(c.Left, c.Top, c.Width, c.Height), std::tuple(11800, 300, 4000, 2000));
    // The leader line's end and the selection are not carried over; the copy starts with them
    // cleared.
    EXPECT_EQ(std::tuple(c.LineX, c.LineY, c.Selected), std::tuple(0, 0, false));
    EXPECT_EQ(std::tuple(c.TitleText, c.ShowBorder, c.ShowLine, c.ShowTitle), std::tuple(std::string("題"), false, false, false));
    EXPECT_EQ(*c.TitleFont, *t.TitleFont);
    EXPECT_NE(c.TitleFont, t.TitleFont);
    EXPECT_EQ(c.MaxCols(), 3);
    EXPECT_EQ(c.MaxRows(), 2);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.GetColWidthPt(i), t.GetColWidthPt(i));
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(c.GetRowHeightPt(i), t.GetRowHeightPt(i));
    EXPECT_EQ(c.GetText(3, 2), "右下");
    std::int32_t tc = 0, cc = 0;
    std::int16_t al = 0;
    EXPECT_TRUE(c.GetCell(3, 2, tc, cc, al));
    EXPECT_EQ(std::tuple(tc, cc, al), std::tuple(0x112233, 0x445566, std::int16_t(5)));
    for (int r = 1; r <= 2; ++r)
        for (int col = 1; col <= 3; ++col) {
            // Comparing pointers shows that no font is shared, including the cell whose source
            // font is null: the copy gets a default font there.
            ASSERT_NE(c.GetTextFont(col, r), nullptr);
            EXPECT_NE(c.GetTextFont(col, r), t.GetTextFont(col, r));
        }
    EXPECT_TRUE(c.GetTextFont(3, 2)->Bold);
    EXPECT_EQ(*c.GetTextFont(2, 1), *DefaultCellFont());
    // Changing the copy's font must not reach the source, whose size stays at the default 10.
    c.GetTextFont(3, 2)->Size = 30;
    EXPECT_EQ(t.GetTextFont(3, 2)->Size, 10);
    // The page edge puts a copy back at 200.
    t.Left = 11700;
    // Another 200 would put Left at 11900; it goes to 200 instead. The temporary copy lives until
    // the end of the full expression, so reading Left from it is valid.
    EXPECT_EQ(dynamic_cast<clsTable&>(*t.Clone()).Left, 200);
}

TEST_F(Table, ResizeKeepsTheTitle) {
    clsTable t;
    init(t);
    t.Left = 1000, t.Top = 1000;
    t.SetDragStartXY(1000, 1000);
    // Handle 1 moves the left and top edges while right and bottom stay at 4000 and 1850. The drag
    // of 4000 each way would pass them, so the size stops at 75 wide and 330 + 75 = 405 high,
    // leaving room for the title; Left and Top follow as 4000 - 75 and 1850 - 405.
    t.ChangeSize(1, 5000, 5000);
    EXPECT_EQ(std::tuple(t.Left, t.Top, t.Width, t.Height), std::tuple(3925, 1445, 75, 405));
}

}  // namespace
}  // namespace dorn::printobjects
