// The text box: what it records on the page, its minimum height and its copies.

#include <gtest/gtest.h>

#include "app/printobjects/objects/clsText.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/page_fixture.h"

namespace dorn::printobjects {
namespace {

using Text = PageFixture;

// Title and body share this tail, since both fonts start out neither bold nor italic.
const char* const kFontTail = "fontBold 0\nfontItalic 0\n";

// The recording is compared as one string, so the order of the steps counts: frame, return to a
// black pen of width 1 and a white brush, title, body. The title takes 30 units of height for each
// point of its font, so 11 points give 330. The body is inset by 2% of the width on either side:
// 2500 gives an offset of 50 and a width of 2400, and 1500 - 330 leaves a height of 1170.
TEST_F(Text, DefaultBoxIsFramedWhiteWithItsTitle) {
    clsText t;
    init(t);
    const QString font = QStringLiteral("fontName \"ＭＳ Ｐゴシック\"\n") + kFontTail;
    EXPECT_EQ(drawn(page, t),
              "penStyle 0\npenWidth 20\npenColor 0x000000\nbrushStyle 0\nbrushColor 0xFFFFFF\nrect 0 0 2500 1500\n"
              "penColor 0x000000\nbrushColor 0xFFFFFF\npenWidth 1\ntextColor 0x000000\n" +
                  font +
                  "fontSize 11\nfontStrikethrough 0\nfontUnderline 0\ntextAlign 7\ntextColor 0x000000\n"
                  "textBox 0 0 2500 330 \"テキストタイトル\"\n" +
                  font +
                  "fontSize 10\nfontStrikethrough 0\nfontUnderline 0\ntextAlign 0\ntextColor 0x000000\n"
                  "textBox 50 330 2400 1170 \"\"\n");
}

TEST_F(Text, DrawCases) {
    // Colours, brush styles and font lines are filtered out here, so the cases below pin only
    // geometry, pen widths and text.
    const QStringList shapes{"penWidth", "line", "rect", "textBox"};
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*set)(clsText&);
        QStringList lines;
    };
    // A point of border is 20 units, so width 8 records 160; the second penWidth is the return to
    // 1 after the frame. The leader line starts at the exact centre: 1000 + 2500 / 2 = 2250 across
    // and 1000 + 1500 / 2 = 1750 down, and the odd width 2001 gives 1000.5, so the half is not cut
    // off. The body gets what the title leaves over and is dropped when nothing is left, as with
    // height 330 under an 11 point title.
    const Case cases[] = {
        {"border width 8: 8 points for the frame, then width 1",
         [](clsText& t) { t.BorderWidth = 8; },
         {"penWidth 160", "rect 0 0 2500 1500", "penWidth 1", "textBox 0 0 2500 330 \"テキストタイトル\"",
          "textBox 50 330 2400 1170 \"\""}},
        {"leader line from the centre, under the frame",
         [](clsText& t) { t.Left = 1000, t.Top = 1000, t.LineX = 5000, t.LineY = 4000; },
         {"penWidth 20", "line 2250 1750 5000 4000", "rect 1000 1000 3500 2500", "penWidth 1",
          "textBox 1000 1000 2500 330 \"テキストタイトル\"", "textBox 1050 1330 2400 1170 \"\""}},
        {"LineX 0 with LineY set still has a leader line",
         [](clsText& t) { t.Width = 2001, t.LineY = 3000; },
         {"penWidth 20", "line 1000.5 750 0 3000", "rect 0 0 2001 1500", "penWidth 1",
          "textBox 0 0 2001 330 \"テキストタイトル\"", "textBox 40.02 330 1920.96 1170 \"\""}},
        {"no border: no frame, no fill, no leader line",
         [](clsText& t) { t.ShowBorder = false, t.LineX = 5000, t.LineY = 4000; },
         {"penWidth 20", "penWidth 1", "textBox 0 0 2500 330 \"テキストタイトル\"", "textBox 50 330 2400 1170 \"\""}},
        {"no title: the body has the whole box",
         [](clsText& t) { t.ShowTitle = false, t.Text = "一行目\r\n二行目"; },
         {"penWidth 20", "rect 0 0 2500 1500", "penWidth 1", "textBox 50 0 2400 1500 \"一行目\\r\\n二行目\""}},
        {"title as high as the box: no body",
         [](clsText& t) { t.Height = 330; },
         {"penWidth 20", "rect 0 0 2500 330", "penWidth 1", "textBox 0 0 2500 330 \"テキストタイトル\""}},
        {"title higher than the box is drawn whole",
         [](clsText& t) { t.Height = 200, t.TitleFont->Size = 12.5; },
         {"penWidth 20", "rect 0 0 2500 200", "penWidth 1", "textBox 0 0 2500 375 \"テキストタイトル\""}},
        {"an empty title still takes its height",
         [](clsText& t) { t.TitleText.clear(), t.Text = "本文"; },
         {"penWidth 20", "rect 0 0 2500 1500", "penWidth 1", "textBox 0 0 2500 330 \"\"", "textBox 50 330 2400 1170 \"本文\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsText t;
        // A new box for each case keeps one case's settings out of the next.
        init(t);
        c.set(t);
        EXPECT_EQ(drawnLines(page, t, shapes), c.lines);
    }
}

TEST_F(Text, ColoursAndHandles) {
    clsText t;
    init(t);
    t.Left = 1000, t.Top = 1000, t.BorderColor = 0x0000FF, t.BackColor = 0x00FF00, t.TextColor = 0xFF0000;
    t.Selected = true;
    // The filtered list has a fixed layout: 0 to 2 are the frame, 3 and 4 the black pen and white
    // brush, 5 to 12 the handles, and 13 onwards the text colours.
    const QStringList lines = drawnLines(page, t, {"penColor", "brushColor", "textColor", "rect"});
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"penColor 0x0000FF", "brushColor 0x00FF00", "rect 1000 1000 3500 2500",
                                            "penColor 0x000000"}));
    EXPECT_EQ(lines[4], "brushColor 0xFFFFFF");
    // Eight handles, 2 first; handle 1 and 4 of the frame's worked example.
    EXPECT_EQ(lines[5], "rect 2175 835 2325 985");
    // Too few handles would bring a textColor line into this range and fail here; too many would
    // shift the text colours checked from index 13.
    for (const QString& l : lines.mid(5, 8)) EXPECT_TRUE(l.startsWith("rect ")) << l.toStdString();
    // Handle 1 is a square of 150 that ends 15 short of the frame's corner: 1000 - 15 = 985 and
    // 985 - 150 = 835.
    EXPECT_EQ(t.HandleRect(1), (std::array<std::int32_t, 4>{835, 835, 985, 985}));
    EXPECT_EQ(t.HandleRect(4), (std::array<std::int32_t, 4>{835, 1660, 985, 1825}));
    // The first text colour is the return to black; the other two are those of title and body.
    EXPECT_EQ(lines.mid(13), (QStringList{"textColor 0x000000", "textColor 0xFF0000", "textColor 0xFF0000"}));
}

TEST_F(Text, ResizeKeepsTitlePlusFivePixels) {
    struct Case {
        bool showTitle;
        double titleSize;
        std::int32_t height, top;
    };
    // Five pixels are 75 units, so an 11 point title needs 330 + 75 = 405 and a 20 point one 600 +
    // 75 = 675. Without a title the limit is 150. The bottom edge stays at 2500, which gives the
    // tops: 2500 - 405 = 2095.
    const Case cases[] = {{true, 11, 405, 2095}, {false, 11, 150, 2350}, {true, 20, 675, 1825}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        clsText t;
        init(t);
        t.Left = 1000, t.Top = 1000, t.ShowTitle = c.showTitle, t.TitleFont->Size = c.titleSize;
        t.SetDragStartXY(1000, 1000);
        // Handle 1 is pulled past the opposite corner at (3500, 2500), so both limits apply. The
        // right edge holds as well: 3500 - 75 = 3425.
        t.ChangeSize(1, 4000, 4000);
        EXPECT_EQ(t.Width, 75);
        EXPECT_EQ(t.Left, 3425);
        EXPECT_EQ(t.Height, c.height);
        EXPECT_EQ(t.Top, c.top);
    }
}

TEST_F(Text, CloneCopiesAllButTheLeaderLineWithFontsOfItsOwn) {
    clsText t;
    init(t);
    t.Left = 100, t.Top = 100, t.Width = 3000, t.Height = 900;
    t.LineX = 7000, t.LineY = 8000;
    t.TitleText = "題", t.Text = "本文", t.ShowBorder = false, t.ShowTitle = false;
    t.TitleFont->Name = "IPAGothic", t.TitleFont->Bold = true, t.TitleFont->Size = 14.25;
    t.TextFont->Italic = true, t.TextFont->Underline = true, t.TextFont->Strikethrough = true;
    // Four different values, so that two colours swapped in the copy would show.
    t.BackColor = 1, t.BorderColor = 2, t.BorderWidth = 3, t.TextColor = 4;
    t.Selected = true;
    auto copy = t.Clone();
    // The cast to a reference throws if the copy is of another class. c points into the object
    // held by copy, which has to outlive it.
    auto& c = dynamic_cast<clsText&>(*copy);
    EXPECT_EQ(c.ClassName(), "Text");
    EXPECT_FALSE(c.Selected);
    EXPECT_EQ(std::tuple(c.Left, c.Top, c.Width, c.Height), std::tuple(300, 300, 3000, 900));
    // Both at 0 means no leader line, as in the default box.
    EXPECT_EQ(std::tuple(c.LineX, c.LineY), std::tuple(0, 0));
    EXPECT_EQ(std::tuple(c.TitleText, c.Text, c.ShowBorder, c.ShowTitle), std::tuple(t.TitleText, t.Text, false, false));
    EXPECT_EQ(std::tuple(c.BackColor, c.BorderColor, c.BorderWidth, c.TextColor), std::tuple(1, 2, 3, 4));
    // The fonts are compared by value here; the lines after this show that they are separate
    // objects, so editing the copy's font leaves the source alone.
    EXPECT_EQ(*c.TitleFont, *t.TitleFont);
    EXPECT_EQ(*c.TextFont, *t.TextFont);
    c.TitleFont->Size = 8;
    EXPECT_EQ(t.TitleFont->Size, 14.25);
    EXPECT_NE(c.TextFont, t.TextFont);
    // Bound like the source: it draws on the same page.
    EXPECT_TRUE(drawn(page, c).contains("textBox 360 300 2880 900 \"本文\""));

    // Near the page's right and bottom edges the copy starts at 200.
    t.Left = RoundTwips(page.pageWidth()) - 250;
    // With only 250 left to the page edge, the usual shift of 200 is not used and the copy goes to
    // a fixed place.
    t.Top = RoundTwips(page.pageHeight()) - 250;
    auto edge = t.Clone();
    auto& e = dynamic_cast<clsText&>(*edge);
    EXPECT_EQ(std::tuple(e.Left, e.Top), std::tuple(200, 200));
}

}  // namespace
}  // namespace dorn::printobjects
