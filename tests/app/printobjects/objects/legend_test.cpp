// The legend: its rows, what it records on the page, the line samples the real map control
// draws for it (read through the recording wrapper), and its copies.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <functional>

#include "app/printobjects/objects/clsLegend.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/map_fixture.h"
#include "tests/support/pdf_probes.h"

namespace dorn::printobjects {
namespace {

class Legend : public MapPageFixture {
protected:
    // The picture the last line sample put on the page.
    QImage lastSample() const {
        // Searches from the end, so a picture from a later row wins over an earlier one. Without a
        // picture the result is a null image, which the callers have to rule out before they read
        // pixels.
        for (auto it = page.overlay().commands.rbegin(); it != page.overlay().commands.rend(); ++it)
            if (it->op == ui::PageCommand::Op::Picture) return it->picture;
        return {};
    }
};

// The commands that place something on the page. Filtering by them leaves out fonts, colours and
// brushes, which have checks of their own.
const QStringList kLegendShapes{"line", "rect", "textBox", "picture"};

// Rows count from 1, and a new legend has two. Reading or writing past the last row fails without
// a message and adds no row, while a negative index fails with a message box. Only AddList makes
// the list longer.
TEST_F(Legend, Rows) {
    clsLegend l;
    EXPECT_EQ(l.MaxRows(), 2);
    EXPECT_EQ(l.GetText(1), "項目１");
    // The variables start with values that the row does not hold, so the checks show that GetIcon
    // filled in all four.
    std::int16_t kind = -1, style = -1;
    std::int32_t colour = -1;
    std::string path = "x";
    EXPECT_TRUE(l.GetIcon(2, kind, style, colour, path));
    EXPECT_EQ(std::tuple(kind, style, colour, path), std::tuple(std::int16_t(3), std::int16_t(0), 0x00FF00, std::string()));
    EXPECT_TRUE(l.GetIcon(1, kind, style, colour, path));
    EXPECT_EQ(std::tuple(kind, colour), std::tuple(std::int16_t(2), 0x0000FF));
    EXPECT_EQ(l.GetText(3), "");
    l.SetText(3, "外");
    EXPECT_EQ(l.MaxRows(), 2);
    EXPECT_EQ(l.GetText(-1), "");
    l.setClassName("Text");
    EXPECT_EQ(l.ClassName(), "Legend");

    {
        ui::MessageBoxRecorder boxes;
        EXPECT_FALSE(l.GetIcon(3, kind, style, colour, path));  // past the rows: quietly
        EXPECT_TRUE(boxes.boxes().empty());
        // Negative rows report VB error 9, subscript out of range, in a critical box: one from the
        // read and one from the write.
        EXPECT_FALSE(l.GetIcon(-1, kind, style, colour, path));
        EXPECT_FALSE(l.SetIcon(-1, 1, 1, 1, ""));
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].style, ui::Critical);
        EXPECT_EQ(boxes.boxes()[0].text, vb::errorDescription(9));
    }
    // The failed reads have left the caller's variables as row 1 filled them.
    EXPECT_EQ(std::tuple(kind, colour), std::tuple(std::int16_t(2), 0x0000FF));  // untouched

    EXPECT_TRUE(l.SetIcon(1, 99, 4, 0x123456, "/p.png"));
    EXPECT_TRUE(l.GetIcon(1, kind, style, colour, path));
    EXPECT_EQ(std::tuple(kind, style, colour, path), std::tuple(std::int16_t(99), std::int16_t(4), 0x123456, std::string("/p.png")));
    EXPECT_FALSE(l.SetIcon(3, 1, 1, 1, ""));
    // Row 0 is a slot of its own, never one of the rows.
    EXPECT_TRUE(l.SetIcon(0, 1, 1, 1, ""));
    l.SetText(0, "予備");
    EXPECT_EQ(l.MaxRows(), 2);

    // Clearing also empties slot 0, whose text was set just above. AddList then numbers from 1
    // again and returns the number of the new row.
    l.ClearList();
    EXPECT_EQ(l.MaxRows(), 0);
    EXPECT_FALSE(l.GetIcon(1, kind, style, colour, path));
    EXPECT_EQ(l.GetText(0), "");
    EXPECT_EQ(l.AddList("一", 1, 0, 0, ""), 1);
    EXPECT_EQ(l.AddList("二", 2, 1, 0, ""), 2);
    EXPECT_EQ(l.GetText(2), "二");
}

// The title takes 330 of the 1500 twips and the two rows share the remaining 1170, 585 each, so
// they start at 330 and 915. The sample column is 1000 wide. The fill sample covers its middle
// three fifths, 200 to 800, and the middle two thirds of the row: 915 + 97.5 = 1012.5 to 1402.5.
TEST_F(Legend, DefaultLegendOnThePage) {
    clsLegend l;
    bind(l);
    // The cell of the line sample is rounded to whole pixels of 15 twips: 1000 / 15 gives 67
    // pixels, placed as 1005 twips, and 585 / 15 gives exactly 39.
    EXPECT_EQ(drawnLines(page, l, kLegendShapes),
              (QStringList{"rect 0 0 2500 1500", "textBox 0 0 2500 330 \"凡例タイトル\"",
                           // row 1: the line sample as the picture of its cell in whole device pixels
                           "picture 0 330 1005 585 11 67x39", "textBox 1000 330 1500 585 \"項目１\"",
                           "rect 200 1012.5 800 1402.5", "textBox 1000 915 1500 585 \"項目２\""}));
    EXPECT_EQ(drawnLines(page, l, {"fontSize", "brushColor", "brushStyle", "textAlign", "textColor"}),
              (QStringList{"brushColor 0xFFFFFF", "brushStyle 0", "brushColor 0xFFFFFF", "brushStyle 0", "textColor 0x000000",
                           "fontSize 11", "textAlign 7", "fontSize 10", "textAlign 6", "textColor 0x000000",
                           "brushColor 0x00FF00", "brushStyle 0", "textAlign 6", "textColor 0x000000"}));

    // The line: 200 to 800 twips across at 622.5 down, in the 96-dpi page's pixels (15 twips).
    ASSERT_EQ(map.count("KvrDrawLine"), 2);  // one a Draw
    // Each drawnLines call above ran a Draw of its own, so index 1 is the call of the second one.
    const auto line = map.callsOf("KvrDrawLine")[1];
    std::vector<std::int64_t> args;
    // Argument 0 is a pointer and is checked separately below; the numbers start at 1.
    for (std::size_t i = 1; i < line.args.size(); ++i) args.push_back(line.integer(i));
    // Top, left, bottom, right: the page's whole device extent.
    EXPECT_EQ(page.mapLayer().size(), QSize(794, 1123));
    // In pixels, 200 / 15 gives 13, 800 / 15 gives 53, and the middle of the row, 622.5 / 15 =
    // 41.5, gives 42. The coordinates are those of the page, not of the cell.
    EXPECT_EQ(args, (std::vector<std::int64_t>{0, 0, 1123, 794, 13, 42, 53, 42, codes[0], 1, 0x0000FF}));
    EXPECT_NE(line.pointer(0), nullptr);
    // What the control drew is on the sample, red across the middle three fifths.
    const QImage sample = lastSample();
    ASSERT_FALSE(sample.isNull());
    // The first line type is dashed: red dashes from pixel 13 to 53 on row 42, the cell's 20.
    const QRect red = test::colourBox(sample, Qt::red, 10);
    // The picture starts at the cell's top, 330 / 15 = 22 pixels down the page, so page row 42 is
    // row 20 of the sample. The right end is given a range because a dash need not end exactly at
    // 53.
    EXPECT_EQ(std::tuple(red.left(), red.top(), red.bottom()), std::tuple(13, 20, 20));
    EXPECT_GE(red.right(), 50);
    EXPECT_LE(red.right(), 53);
    // Left of the line the sample is transparent, so it does not cover what lies under it.
    EXPECT_EQ(qAlpha(sample.pixel(5, 20)), 0);
}

// Each case changes a fresh default legend and lists the shapes that one Draw leaves. Two kinds of
// row end the pass without a message: a file that cannot be read as a picture, and a line style
// without a code. Rows drawn before them stay, while their own text and the rows after them are
// left out.
TEST_F(Legend, DrawCases) {
    QTemporaryDir dir;
    const std::string png = (dir.path() + "/pic.png").toStdString(), bad = (dir.path() + "/bad.png").toStdString();
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(png));
    std::ofstream(bad) << "no picture";
    struct Case {
        const char* name;
        std::function<void(clsLegend&)> set;
        QStringList lines;
    };
    // Without a title two rows get 750 each; with one, three rows get 390 each, so the first fill
    // sample runs from 330 + 65 = 395 to 655. The cross of the point sample is centred at 500,
    // 915, the middle of a cell 1000 wide and 1170 high, and reaches 90 twips each way.
    const Case cases[] = {
        {"no title: the rows share the whole height",
         [](clsLegend& l) { l.ShowTitle = false, l.ShowBorder = false, l.SetIcon(1, 0, 0, 0, ""); },
         {"textBox 1000 0 1500 750 \"項目１\"", "rect 200 875 800 1375", "rect 200 875 800 1375",
          "textBox 1000 750 1500 750 \"項目２\""}},
        {"as high as its title: the title alone",
         [](clsLegend& l) { l.Height = 330; },
         {"rect 0 0 2500 330", "textBox 0 0 2500 330 \"凡例タイトル\""}},
        {"no rows: frame and title",
         [](clsLegend& l) { l.ClearList(); },
         {"rect 0 0 2500 1500", "textBox 0 0 2500 330 \"凡例タイトル\""}},
        {"point style 6 and above: a 180-twip square with a cross, centred in the sample column",
         [](clsLegend& l) { l.ClearList(), l.AddList("点", 1, 6, 0x0000FF, ""), l.ShowBorder = false; },
         {"textBox 0 0 2500 330 \"凡例タイトル\"", "rect 410 825 590 1005", "line 500 825 500 1005", "line 410 915 590 915",
          "textBox 1000 330 1500 1170 \"点\""}},
        {"point styles 0-5: the symbol over the whole sample cell",
         [](clsLegend& l) { l.ClearList(), l.AddList("星", 1, 4, 0x0000FF, ""), l.ShowBorder = false; },
         {"textBox 0 0 2500 330 \"凡例タイトル\"", "textBox 0 330 1000 1170 \"★\"", "textBox 1000 330 1500 1170 \"星\""}},
        {"a picture row: stretched into the cell two pixels in",
         [&](clsLegend& l) { l.ClearList(), l.AddList("写真", 99, 0, 0, png), l.ShowBorder = false; },
         {"textBox 0 0 2500 330 \"凡例タイトル\"", "picture 30 330 1000 1170 11 8x8", "textBox 1000 330 1500 1170 \"写真\""}},
        {"a missing picture or none: the text alone",
         [&](clsLegend& l) {
             // A path that leads nowhere and an empty path are treated alike: the row keeps its
             // text and the next row is still drawn, unlike with a file that exists but holds no
             // picture.
             l.ClearList(), l.AddList("無", 99, 0, 0, png + ".gone"), l.AddList("空", 99, 0, 0, ""), l.ShowBorder = false;
         },
         {"textBox 0 0 2500 330 \"凡例タイトル\"", "textBox 1000 330 1500 585 \"無\"", "textBox 1000 915 1500 585 \"空\""}},
        {"a picture that is no picture ends the pass there",
         [&](clsLegend& l) { l.ClearList(), l.AddList("壊", 99, 0, 0, bad), l.AddList("後", 3, 0, 0, ""), l.ShowBorder = false; },
         {"textBox 0 0 2500 330 \"凡例タイトル\""}},
        {"a line style beyond the codes ends the pass there",
         [](clsLegend& l) { l.ClearList(), l.AddList("前", 3, 0, 0, ""), l.AddList("線", 2, 40, 0, ""), l.AddList("後", 3, 0, 0, ""); },
         {"rect 0 0 2500 1500", "textBox 0 0 2500 330 \"凡例タイトル\"", "rect 200 395 800 655", "textBox 1000 330 1500 390 \"前\""}},
        {"kinds without a sample: the text",
         [](clsLegend& l) { l.ClearList(), l.AddList("零", 0, 0, 0, ""), l.AddList("七", 7, 0, 0, ""), l.ShowBorder = false; },
         {"textBox 0 0 2500 330 \"凡例タイトル\"", "textBox 1000 330 1500 585 \"零\"", "textBox 1000 915 1500 585 \"七\""}},
    };
    // Records across all the cases, so the check after the loop shows that none of them raised a
    // message box.
    ui::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsLegend l;
        bind(l);
        c.set(l);
        // Compared as one string each, so that a failure shows the whole record line by line.
        EXPECT_EQ(drawnLines(page, l, kLegendShapes).join('\n').toStdString(), c.lines.join('\n').toStdString());
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // No case gets as far as the map control. The first turns the default line row into one
    // without a sample, and the row with style 40 stops before the call.
    EXPECT_EQ(map.count("KvrDrawLine"), 0);
}

TEST_F(Legend, SymbolsTakeTheirColourRowTextsStayBlackAndFillsGetAWhiteGround) {
    clsLegend l;
    bind(l);
    l.ShowBorder = false;
    l.ClearList();
    l.AddList("三角", 1, 0, 0x00FF00, "");
    l.AddList("斜線", 3, 4, 0xFF0000, "");
    // The first two recorded lines come before the title and are skipped. The symbol's green must
    // be set back to black before the row's text, or the text would take the colour too. The fill
    // is recorded as two rectangles on the same spot, white first and the colour with its pattern
    // over it.
    EXPECT_EQ(drawnLines(page, l, {"textColor", "textBox", "brushColor", "brushStyle", "rect"}).mid(2),
              (QStringList{"textColor 0x000000", "textBox 0 0 2500 330 \"凡例タイトル\"", "textColor 0x00FF00",
                           "textBox 0 330 1000 585 \"▲\"", "textColor 0x000000", "textBox 1000 330 1500 585 \"三角\"",
                           "brushColor 0xFFFFFF", "brushStyle 0", "rect 200 1012.5 800 1402.5", "brushColor 0xFF0000",
                           "brushStyle 4", "rect 200 1012.5 800 1402.5", "textColor 0x000000",
                           "textBox 1000 915 1500 585 \"斜線\""}));
    // Without a title the title font is never put on the page.
    l.ShowTitle = false;
    // Only the 10 points of the list font remain; the title's 11 are gone.
    EXPECT_EQ(drawnLines(page, l, {"fontSize"}), QStringList{"fontSize 10"});
}

// A legend low on an A4 page at 300 dpi: the ticks of the ticked line type are drawn only
// within the area the control is given.
TEST_F(Legend, LineSamplesLowOnAPrinterPageAreNotClippedAway) {
    // At 300 dpi a pixel is 1440 / 300 = 4.8 twips, so the A4 page of 11,906 x 16,838 twips
    // becomes 2480 x 3508 pixels, the extent expected below.
    page.setResolution(300);
    page.startDoc();
    page.endDoc();
    clsLegend l;
    bind(l);
    l.Left = 1000, l.Top = 14000;
    l.ClearList();
    l.AddList("崖", 2, 3, 0x0000FF, "");  // code 31: ticks
    // The row's style 3 is an index into the line codes. The ticks counted below depend on this
    // entry being 31.
    ASSERT_EQ(codes[3], 31);
    drawn(page, l);
    ASSERT_EQ(map.count("KvrDrawLine"), 1);
    const auto call = map.callsOf("KvrDrawLine")[0];
    // The control takes its area as top, left, bottom, right, so the width is argument 4 and the
    // height argument 3.
    const QSize extent(int(call.integer(4)), int(call.integer(3)));
    EXPECT_EQ(extent, page.mapLayer().size());
    EXPECT_EQ(extent, QSize(2480, 3508));
    const QImage sample = lastSample();
    auto inked = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 0;
        return n;
    };
    // The ticks stand off the base line; rows more than two pixels from it hold only them.
    const int base = int(call.integer(6)) - int(std::floor((14000 + 330) / 4.8));
    auto ticks = [base](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += std::abs(y - base) > 2 && qAlpha(img.pixel(x, y)) > 0;
        return n;
    };
    EXPECT_GT(ticks(sample), 20);
    // The area of 1,000 device units square the samples used to get leaves this one blank.
    QImage old(sample.size(), QImage::Format_ARGB32_Premultiplied);
    // The comparison picture gets the sample's size and resolution, so that the area passed to the
    // control is what differs.
    old.fill(Qt::transparent);
    old.setDotsPerMeterX(sample.dotsPerMeterX());
    old.setDotsPerMeterY(sample.dotsPerMeterY());
    {
        QPainter p(&old);
        // Moves the origin to the cell's corner, 208 pixels left and 2985 up, so that the page
        // coordinates of the recorded call land inside the picture.
        p.translate(-int(l.Left / 4.8), -int(std::floor((14000 + 330) / 4.8)));
        ctrl->KvrDrawLine(&p, 0, 0, 1000, 1000, int(call.integer(5)), int(call.integer(6)), int(call.integer(7)),
                          int(call.integer(8)), 31, 1, 0x0000FF);
    }
    EXPECT_EQ(ticks(old), 0);
    // Shows that the picture without ticks is not simply empty: the line was drawn, and only its
    // ticks were lost.
    EXPECT_GT(inked(old), 0);  // the base line alone
}

// With its title the legend cannot become lower than 405 twips, without it 150; the least width is
// 75 either way. Handle 1 keeps the right and bottom edges, so the corner stops at 3500 - 75 =
// 3425 and 2500 - 405 = 2095.
TEST_F(Legend, HandlesAndResizeKeepTheTitle) {
    clsLegend l;
    bind(l);
    l.Left = 1000, l.Top = 1000, l.Selected = true;
    drawn(page, l);
    EXPECT_EQ(l.HandleRect(1), (std::array<std::int32_t, 4>{835, 835, 985, 985}));
    EXPECT_EQ(l.HandleRect(4), (std::array<std::int32_t, 4>{835, 1660, 985, 1825}));
    l.SetDragStartXY(1000, 1000);
    l.ChangeSize(1, 4000, 4000);
    EXPECT_EQ(std::tuple(l.Left, l.Top, l.Width, l.Height), std::tuple(3425, 2095, 75, 405));
    l.ShowTitle = false;
    l.Left = 1000, l.Top = 1000, l.Width = 2500, l.Height = 1500;
    // Pressed at the bottom-right corner and dragged to the page's origin, far past the minimum,
    // so the size comes from the minimum alone while Left and Top stay.
    l.SetDragStartXY(3500, 2500);
    l.ChangeSize(9, 0, 0);
    EXPECT_EQ(std::tuple(l.Left, l.Top, l.Width, l.Height), std::tuple(1000, 1000, 75, 150));
}

// The copy takes over position, settings, fonts and rows but not the selection. Left becomes 100 +
// 200 = 300; Top would be 16900, past the last allowed 16838 - 75 = 16763, and so returns to 200.
TEST_F(Legend, CloneIsWholeWithFontsOfItsOwn) {
    clsLegend l;
    bind(l);
    l.Left = 100, l.Top = 16700, l.Width = 3000, l.Height = 2000, l.Selected = true;
    l.TitleText = "題", l.ShowBorder = false, l.ShowTitle = false, l.SeparateValue = 0.35f;
    l.TitleFont->Italic = true, l.TitleFont->Size = 14;
    l.ListFont->Name = "IPAGothic";
    l.AddList("三", 1, 2, 0x112233, "");
    auto copy = l.Clone();
    auto& c = dynamic_cast<clsLegend&>(*copy);
    // The page's bottom edge puts the copy back at 200.
    EXPECT_EQ(std::tuple(c.Left, c.Top, c.Width, c.Height, c.Selected), std::tuple(300, 200, 3000, 2000, false));
    EXPECT_EQ(std::tuple(c.TitleText, c.ShowBorder, c.ShowTitle, c.SeparateValue),
              std::tuple(std::string("題"), false, false, 0.35f));
    EXPECT_EQ(*c.TitleFont, *l.TitleFont);
    EXPECT_EQ(*c.ListFont, *l.ListFont);
    // Equal fonts are not enough: they must be separate objects, or a change to the copy's title
    // would show in the original as well.
    EXPECT_NE(c.TitleFont, l.TitleFont);
    c.TitleFont->Size = 30;
    EXPECT_EQ(l.TitleFont->Size, 14);
    // The two default rows and the one added above; the loop compares each by its text and all
    // four icon values.
    ASSERT_EQ(c.MaxRows(), 3);
    for (int i = 1; i <= 3; ++i) {
        std::int16_t k1 = 0, s1 = 0, k2 = 0, s2 = 0;
        std::int32_t c1 = 0, c2 = 0;
        std::string p1, p2;
        ASSERT_TRUE(l.GetIcon(i, k1, s1, c1, p1));
        ASSERT_TRUE(c.GetIcon(i, k2, s2, c2, p2));
        EXPECT_EQ(std::tuple(c.GetText(i), k2, s2, c2, p2), std::tuple(l.GetText(i), k1, s1, c1, p1));
    }
    // Bound as the original: its line sample goes through the same map control.
    drawn(page, c);
    // Row 1 of the copy is still the default line row, and the original is not drawn in this test,
    // so the single call comes from the copy.
    EXPECT_EQ(map.count("KvrDrawLine"), 1);
}

}  // namespace
}  // namespace dorn::printobjects
