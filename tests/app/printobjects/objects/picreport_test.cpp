// The picture report: its header rows, what it records on the page with text sizes from a
// fixed measure, the split lines under the pointer, and its copies.

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include "app/printobjects/objects/clsPicReport.h"
#include "common/ui/messagebox.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/page_fixture.h"

namespace dorn::printobjects {
namespace {

// 100 twips a character, 200 a line.
QSizeF fixedMeasure(const QString& text, const ui::PageFont&) {
    // Checks the picture report by drawing it on a recorded page, where this measure makes text
    // widths the same on every machine. The Report fixture installs it before a test draws, and
    // the label column follows from it: four characters measure 400 twips and give a cell 440
    // wide. Expected drawings are built from a left part written out per case and the shared right
    // part. Other tests press and drag the two split lines, whose positions are kept as shares of
    // the box, and compare a clone with its source field by field.
    return QSizeF(100.0 * double(text.size()), 200.0 * double(text.count(QLatin1Char('\n')) + 1));
}

class Report : public PageFixture {
protected:
    Report() { page.setTextMeasure(fixedMeasure); }
};

// Pens, brushes and fonts are left out here, so the geometry can be compared on its own;
// FreshSheetOnThePage looks at the styles separately.
const QStringList kReportShapes{"line", "rect", "textBox", "picture"};

// The right part of a fresh sheet: both bands with their lines and texts, then the split
// and the frame.
const QStringList kRightPart{
    "rect 2250 0 4500 300", "textBox 2250 0 2250 300 \"タイトル1\" nowrap", "line 2250 300 4500 300",
    "textBox 2306.25 348.75 2137.5 1852.5 \"\"",
    "rect 2250 2250 4500 2550", "line 2250 2250 4500 2250", "line 2250 2550 4500 2550",
    "textBox 2250 2250 2250 300 \"タイトル2\" nowrap", "textBox 2306.25 2561.25 2137.5 427.5 \"\"",
    "line 2250 0 2250 3000", "rect 0 0 4500 3000"};

// Rows count from 1. A row outside the list gives empty strings for label and text alike; joining
// the two lets one comparison check both.
TEST_F(Report, HeaderRows) {
    clsPicReport r;
    EXPECT_EQ(r.ClassName(), "PicReport");
    EXPECT_EQ(r.HeaderCount(), 3);
    EXPECT_EQ(r.GetHeader(1), "ヘッダ1");
    EXPECT_EQ(r.GetHeader(3), "ヘッダ3");
    EXPECT_EQ(r.GetHeaderText(2), "");
    for (int row : {0, 4, -1}) EXPECT_EQ(r.GetHeader(row) + r.GetHeaderText(row), "") << row;
    r.ClearHeader();
    EXPECT_EQ(r.HeaderCount(), 0);
    r.AddHeader("撮影日", "2026/12/17");
    r.AddHeader("場所", "駅前");
    EXPECT_EQ(r.HeaderCount(), 2);
    EXPECT_EQ(r.GetHeader(2) + r.GetHeaderText(2), "場所駅前");
    EXPECT_EQ(r.GetHeaderText(1), "2026/12/17");
}

// The box is 4500 x 3000, split at 0.5 across and 0.75 down. A text sits in its cell with 2.5 per
// cent free on each side: the label cell is 440 wide, so its text starts at 11 and is 418 wide.
// The cell beside it is 1810 wide and starts its text at 440 + 45.25 = 485.25.
TEST_F(Report, FreshSheetOnThePage) {
    clsPicReport r;
    init(r);
    const QStringList left{
        "rect 0 0 4500 3000",
        "rect 0 0 440 300", "textBox 11 0 418 300 \"ヘッダ1\" nowrap", "textBox 485.25 0 1719.5 300 \"\" nowrap",
        "rect 0 300 440 600", "textBox 11 300 418 300 \"ヘッダ2\" nowrap", "textBox 485.25 300 1719.5 300 \"\" nowrap",
        "line 0 300 2250 300",
        "rect 0 600 440 900", "textBox 11 600 418 300 \"ヘッダ3\" nowrap", "textBox 485.25 600 1719.5 300 \"\" nowrap",
        "line 0 600 2250 600",
        "line 0 900 2250 900", "textBox 0 900 2250 2100 \"画像を指定してください。\""};
    EXPECT_EQ(drawnLines(page, r, kReportShapes).join('\n').toStdString(), (left + kRightPart).join('\n').toStdString());
    // The ground: dashed, white; bands and label cells without outline in the header colour;
    // the separators dotted; the frame solid and unfilled.
    const QStringList styles = drawnLines(page, r, {"penStyle", "brushStyle", "brushColor", "rect", "textAlign"});
    EXPECT_EQ(styles.mid(0, 10),
              (QStringList{"penStyle 0", "brushColor 0xFFFFFF", "brushStyle 0", "penStyle 1", "rect 0 0 4500 3000",
                           "penStyle 0", "brushColor 0xFFFFFF", "brushStyle 0", "textAlign 6", "brushColor 0xFFFFC0"}));
    EXPECT_EQ(styles.mid(10, 3), (QStringList{"brushStyle 0", "penStyle 5", "rect 0 0 440 300"}));
    EXPECT_EQ(styles.mid(styles.size() - 3), (QStringList{"brushStyle 1", "penStyle 0", "rect 0 0 4500 3000"}));
    const QStringList font = drawnLines(page, r, {"fontName", "fontSize", "textColor"});
    // Each setting is recorded just once, so the whole sheet is written in one font and one
    // colour.
    EXPECT_EQ(font, (QStringList{"fontName \"ＭＳ Ｐゴシック\"", "fontSize 8", "textColor 0x000000"}));
}

TEST_F(Report, DrawCases) {
    QTemporaryDir dir;
    const std::string png = (dir.path() + "/photo.png").toStdString(), bad = (dir.path() + "/bad.jpg").toStdString();
    QImage(40, 30, QImage::Format_RGB32).save(QString::fromStdString(png));
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the report reads the file.
    std::ofstream(bad) << "no picture";
    struct Case {
        const char* name;
        std::function<void(clsPicReport&)> set;
        QStringList lines;
    };
    // For the wide label, 21 characters measure 2100 and would need a cell of 2310, more than the
    // left part's 2250; the cell is then cut to 90 per cent, 2025. A picture gets the same 2.5 per
    // cent margin as a text: 2250 x 3000 leaves 2137.5 x 2850 from 56.25, 75. The leader line runs
    // from the middle of the box, 2250, 1500, to LineX, LineY and is absent while both are 0.
    const Case cases[] = {
        {"no header rows: the line on the top edge, the picture area the whole left part",
         [](clsPicReport& r) { r.ClearHeader(); },
         QStringList{"rect 0 0 4500 3000", "line 0 0 2250 0", "textBox 0 0 2250 3000 \"画像を指定してください。\""} + kRightPart},
        {"labels wider than the left part: 90 and 10 per cent",
         [](clsPicReport& r) { r.ClearHeader(), r.AddHeader(std::string(21, 'a'), "t"); },
         QStringList{"rect 0 0 4500 3000", "rect 0 0 2025 300",
                     "textBox 50.625 0 1923.75 300 \"aaaaaaaaaaaaaaaaaaaaa\" nowrap", "textBox 2030.625 0 213.75 300 \"t\" nowrap",
                     "line 0 300 2250 300", "textBox 0 300 2250 2700 \"画像を指定してください。\""} + kRightPart},
        {"a picture: its aspect kept inside the area",
         [&](clsPicReport& r) { r.ClearHeader(), r.ImgFileName = png; },
         QStringList{"rect 0 0 4500 3000", "line 0 0 2250 0", "picture 56.25 75 2137.5 2850 10 40x30"} + kRightPart},
        {"a picture that is no picture: the area stays empty",
         [&](clsPicReport& r) { r.ClearHeader(), r.ImgFileName = bad; },
         QStringList{"rect 0 0 4500 3000", "line 0 0 2250 0"} + kRightPart},
        {"a folder named with a trailing separator asks for a picture",
         [&](clsPicReport& r) { r.ClearHeader(), r.ImgFileName = dir.path().toStdString() + "/"; },
         QStringList{"rect 0 0 4500 3000", "line 0 0 2250 0", "textBox 0 0 2250 3000 \"画像を指定してください。\""} + kRightPart},
        {"no second text: the first still ends at the split",
         [](clsPicReport& r) { r.ClearHeader(), r.ShowText2 = false, r.Text1 = "本文"; },
         {"rect 0 0 4500 3000", "line 0 0 2250 0", "textBox 0 0 2250 3000 \"画像を指定してください。\"",
          "rect 2250 0 4500 300", "textBox 2250 0 2250 300 \"タイトル1\" nowrap", "line 2250 300 4500 300",
          "textBox 2306.25 348.75 2137.5 1852.5 \"本文\"", "line 2250 0 2250 3000", "rect 0 0 4500 3000"}},
        {"a leader line with LineX 0 is drawn first, from the middle",
         [](clsPicReport& r) { r.ClearHeader(), r.LineY = 9000; },
         QStringList{"line 2250 1500 0 9000", "rect 0 0 4500 3000", "line 0 0 2250 0",
                     "textBox 0 0 2250 3000 \"画像を指定してください。\""} + kRightPart},
    };
    // Must exist before the first drawing, so that it also catches a box raised by the unreadable
    // picture.
    ui::MessageBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsPicReport r;
        init(r);
        c.set(r);
        // Joined to one string, since order and number of the operations count as well as their
        // values.
        EXPECT_EQ(drawnLines(page, r, kReportShapes).join('\n').toStdString(), c.lines.join('\n').toStdString());
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// A split answers strictly within 45 twips, three pixels: 2294 is 44 off and gives 101, 2295 is 45
// off and gives 5. The ends of a split on the box's edge give 5. Where the two splits meet, the
// vertical one wins. The horizontal split answers only right of the vertical one and only while
// the second text is shown.
TEST_F(Report, SplitLinesUnderThePointer) {
    clsPicReport r;
    init(r);
    struct Hit {
        float x, y;
        bool showText2, selected;
        std::int16_t code;
    };
    // The vertical split at 2250, the second band's top at 2250.
    const Hit hits[] = {
        {2294, 1500, true, false, 101},   {2295, 1500, true, false, 5},    {2205.5f, 1500, true, false, 101},
        {2205, 1500, true, false, 5},     {2250, 0, true, false, 5},       {2250, 3000, true, false, 5},
        {3000, 2294, true, false, 102},   {3000, 2295, true, false, 5},    {3000, 2206, true, false, 102},
        {2000, 2250, true, false, 5},     {3000, 2250, false, false, 5},   {4500, 2250, true, false, 5},
        {2250, 2250, true, false, 101},   {2250, 3010, true, false, 0},    {-20, -20, true, true, 1},
    };
    for (const Hit& h : hits) {
        SCOPED_TRACE(testing::Message() << h.x << "," << h.y << (h.showText2 ? "" : " no second text"));
        r.ShowText2 = h.showText2;
        r.Selected = h.selected;
        if (h.selected) drawn(page, r);
        EXPECT_EQ(r.HitTest(h.x, h.y), h.code);
    }
    // Not selected, the handles never answer: the split lines do.
    r.Selected = false;
    EXPECT_EQ(r.HitTest(-20, -20), 0);
    EXPECT_EQ(r.HitTest(2250, 100), 101);
}

// The new share is the pointer's distance from the box's edge over its size: (2800 - 1000) / 4500
// = 0.4. It is held to 0.1 to 0.9 across and 0.2 to 0.8 down, so 4400 / 4500 ends at 0.9. The box
// itself must not change.
TEST_F(Report, DraggedSplitsStayWithinTheirShares) {
    struct Drag {
        std::int16_t code;
        float x, y;
        double vsplit, textSplit;
    };
    const Drag drags[] = {
        {101, 1800 + 1000, 0, 0.4, 0.75}, {101, 1000 + 100, 0, 0.1, 0.75}, {101, 1000 + 4400, 0, 0.9, 0.75},
        {101, -5000, 0, 0.1, 0.75},       {102, 0, 2000 + 1500, 0.5, 0.5},  {102, 0, 2000 + 100, 0.5, 0.2},
        {102, 0, 2000 + 2900, 0.5, 0.8},  {102, 0, 90000, 0.5, 0.8},        {7, 1, 1, 0.5, 0.75},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << d.code << " " << d.x << "," << d.y);
        clsPicReport r;
        init(r);
        r.Left = 1000, r.Top = 2000;
        // Press and release are the same point, so code 7, a box handle, has no movement to apply,
        // while codes 101 and 102 use the pointer's position itself.
        r.SetDragStartXY(d.x, d.y);
        r.ChangeSize(d.code, d.x, d.y);
        EXPECT_DOUBLE_EQ(r.VSplit, d.vsplit);
        EXPECT_DOUBLE_EQ(r.TextSplit, d.textSplit);
        EXPECT_EQ(std::tuple(r.Left, r.Top, r.Width, r.Height), std::tuple(1000, 2000, 4500, 3000));
    }
    // A sheet of no width or height moves no split and still draws.
    clsPicReport r;
    init(r);
    r.Width = 0, r.Height = 0;
    r.ChangeSize(101, 500, 500);
    r.ChangeSize(102, 500, 500);
    // With a size of 0 there is no share to work out, so both splits keep their starting values.
    EXPECT_EQ(std::pair(r.VSplit, r.TextSplit), std::pair(0.5, 0.75));
    EXPECT_EQ(r.HitTest(0, 0), 5);
    EXPECT_FALSE(drawn(page, r).isEmpty());
    // The box handles resize as every framed object.
    clsPicReport s;
    init(s);
    s.SetDragStartXY(4500, 3000);
    s.ChangeSize(9, 5000, 3500);
    // The pointer moved 500 both ways from the press, and the size grows by just that: 4500 + 500
    // and 3000 + 500.
    EXPECT_EQ(std::pair(s.Width, s.Height), std::pair(5000, 3500));
}

TEST_F(Report, CloneHasItsOwnFontAndNoLeaderLine) {
    clsPicReport r;
    init(r);
    r.Left = 11700, r.Top = 16700, r.Width = 3000, r.Height = 2000, r.Selected = true;
    r.LineX = 10, r.LineY = 20;
    r.ImgFileName = "/photos/a.jpg", r.Title1 = "一", r.Text1 = "本文一", r.ShowText2 = false;
    r.Title2 = "二", r.Text2 = "本文二", r.TextColor = 0x0000FF, r.HeaderColor = 0x00FF00;
    r.VSplit = 0.3, r.TextSplit = 0.6;
    r.TextFont->Bold = true, r.TextFont->Size = 12;
    r.ClearHeader();
    r.AddHeader("番号", "12");
    auto copy = r.Clone();
    // The reference cast throws if the copy is of another type, which fails the test before a
    // field is read.
    auto& c = dynamic_cast<clsPicReport&>(*copy);
    // Another 200 down from 16700 would be 16900, past the A4 height of about 16838 twips; the
    // copy starts again at 200, 200 instead.
    EXPECT_EQ(std::tuple(c.Left, c.Top, c.Width, c.Height, c.Selected), std::tuple(200, 200, 3000, 2000, false));
    EXPECT_EQ(std::pair(c.LineX, c.LineY), std::pair(0, 0));
    EXPECT_EQ(std::tuple(c.ImgFileName, c.Title1, c.Text1, c.ShowText2, c.Title2, c.Text2),
              std::tuple(r.ImgFileName, r.Title1, r.Text1, false, r.Title2, r.Text2));
    EXPECT_EQ(std::tuple(c.TextColor, c.HeaderColor, c.VSplit, c.TextSplit), std::tuple(0x0000FF, 0x00FF00, 0.3, 0.6));
    EXPECT_EQ(*c.TextFont, *r.TextFont);
    EXPECT_NE(c.TextFont, r.TextFont);
    // A shared font would carry this change back into the original, which must still have 12.
    c.TextFont->Size = 20;
    EXPECT_EQ(r.TextFont->Size, 12);
    EXPECT_EQ(c.HeaderCount(), 1);
    EXPECT_EQ(c.GetHeader(1) + c.GetHeaderText(1), "番号12");
    // Within the page the copy lies 200 twips right and down.
    r.Left = 1000, r.Top = 1000;
    const auto nearCopy = r.Clone();
    const auto& near = dynamic_cast<const clsPicReport&>(*nearCopy);
    EXPECT_EQ(std::pair(near.Left, near.Top), std::pair(1200, 1200));
}

}  // namespace
}  // namespace dorn::printobjects
