// The north arrow and the scale bar: their figures on the page, the round scales, and
// drawing that never stops on a bad value.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/print_routines.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/page_fixture.h"

namespace dorn::printobjects {
namespace {

using North = PageFixture;

// Draws a north arrow and a scale bar on a recorded page and compares the recorded operations with
// figures worked out by hand. An object is bound to the fixture's form and page by init, gets its
// stored values and is then drawn. The tests read back either the recorded text, narrowed to the
// operations they name, or, through barOf, the numbers themselves. Rotation, round scales and zoom
// come from static functions and are checked without drawing. The last test follows a failure: it
// is logged, and no message box appears.
const QStringList kFigure{"line", "lineTo", "ellipse", "rect"};

// Angles turn clockwise, since y grows downwards on the page. The centre is 510, 510 and the tip
// lies 450 above it, at 510, 60 for angle 0. A turn of 90 takes an offset x, y to -y, x, so 0,
// -450 becomes 450, 0 and the tip moves to 960, 510.
TEST_F(North, FigureAtItsAngles) {
    struct Case {
        std::int16_t angle;
        QStringList lines;
    };
    const QStringList rings{"ellipse 310 310 710 710", "ellipse 360 360 660 660"};
    const Case cases[] = {
        {0, QStringList{"line 810 510 210 510", "line 510 810 510 60", "lineTo 510 60 460 160", "lineTo 460 160 560 160"} + rings},
        {90, QStringList{"line 510 810 510 210", "line 210 510 960 510", "lineTo 960 510 860 460", "lineTo 860 460 860 560"} + rings},
        {180, QStringList{"line 210 510 810 510", "line 510 210 510 960", "lineTo 510 960 560 860", "lineTo 560 860 460 860"} + rings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        clsNorth n;
        init(n);
        n.Show = true;
        n.setAngle(c.angle);
        EXPECT_EQ(n.Angle(), c.angle);
        EXPECT_EQ(drawnLines(page, n, kFigure), c.lines);
    }
}

// Kept angles run from 0 to 359. A value outside is dropped, not wrapped: after 45, setting 360
// leaves 45 and does not give 0.
TEST_F(North, AngleOutsideTheCircleIsIgnored) {
    clsNorth n;
    n.setAngle(45);
    for (std::int16_t bad : {360, -1, 720, -360}) {
        n.setAngle(bad);
        EXPECT_EQ(n.Angle(), 45) << bad;
    }
    n.setAngle(359);
    EXPECT_EQ(n.Angle(), 359);
    n.setAngle(0);
    EXPECT_EQ(n.Angle(), 0);
}

TEST_F(North, RotationUsesItsPiAndRoundsHalvesToEven) {
    // Against the trigonometry with pi as 3.14159.
    for (double a : {0.0, 30.0, 45.0, 90.0, 135.0, 270.0, 359.0})
        for (auto [x, y] : {std::pair(300, 0), std::pair(0, -450), std::pair(-50, -350), std::pair(123, 77)}) {
            // The comparison is exact, so the expected value must use the same five-decimal pi; a
            // longer one could tip a result near a half to the other integer.
            const double r = a * 3.14159 / 180;
            EXPECT_EQ(clsNorth::RotateX(a, x, y), std::lrint(x * std::cos(r) - y * std::sin(r))) << a;
            EXPECT_EQ(clsNorth::RotateY(a, x, y), std::lrint(x * std::sin(r) + y * std::cos(r))) << a;
        }
    // cos 60 with this pi is 0.5000008: a hair above the half.
    EXPECT_EQ(clsNorth::RotateX(60, 1, 0), 1);
}

TEST_F(North, WideBoxBarAndHiddenOrBordered) {
    clsNorth n;
    init(n);
    n.Left = 0, n.Top = 0, n.Width = 2000, n.Height = 1000, n.Show = true, n.setAngle(90);
    // The bar keeps 0.6 of the width when turned upright; the rings are elliptic and unturned.
    const QStringList lines = drawnLines(page, n, kFigure);
    // The centre is 1000, 500 and half the bar is 0.3 of the width, 600. The quarter turn lays it
    // along y, from 500 + 600 to 500 - 600, beyond the box.
    EXPECT_EQ(lines[0], "line 1000 1100 1000 -100");
    // The half axes are 0.2 of each side, 400 across and 200 down. Index 4 follows the arrow's two
    // line and two lineTo entries.
    EXPECT_EQ(lines[4], "ellipse 600 300 1400 700");
    // Hidden: nothing, not even the handles; still hit in its box.
    n.Show = false;
    n.Selected = true;
    EXPECT_EQ(drawn(page, n), "");
    EXPECT_EQ(n.HitTest(100, 100), kHitBody);
    // Bordered and selected: handles, then the white box, the figure unfilled.
    n.Show = true;
    n.ShowBorder = true;
    const QStringList all = drawn(page, n).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(all.filter(QRegularExpression("^rect ")).size(), 9);
    EXPECT_EQ(all.filter(QRegularExpression("^rect ")).last(), "rect 0 0 2000 1000");
    EXPECT_EQ(all.filter(QRegularExpression("^brushStyle ")), (QStringList{"brushStyle 0", "brushStyle 0", "brushStyle 1"}));
    EXPECT_TRUE(all.contains("penWidth 0"));
    EXPECT_EQ(n.Clone(), nullptr);
    EXPECT_EQ(n.ClassName(), "North");
}

}  // namespace
}  // namespace dorn::printobjects

namespace dorn::printobjects {
namespace {

using Scale = PageFixture;

// A line or text box as recorded: the four numbers and the text.
struct Drawn {
    char kind;  // 'l' line, 't' text box
    // Two end points for a line; left, top, width and height for a text box.
    double a, b, c, d;
    QString text;
};

// Draws the object first, then reads the commands that drawing left in the page's overlay. Their
// order is kept, and the tests rely on it: two bar lines, then labels and ticks, then the
// fraction.
std::vector<Drawn> barOf(ui::PageDocument& page, clsScale& s) {
    drawn(page, s);
    std::vector<Drawn> out;
    for (const ui::PageCommand& c : page.overlay().commands) {
        if (c.op == ui::PageCommand::Op::Line) out.push_back({'l', c.v[0], c.v[1], c.v[2], c.v[3], {}});
        if (c.op == ui::PageCommand::Op::TextBox) out.push_back({'t', c.v[0], c.v[1], c.v[2], c.v[3], c.text});
    }
    return out;
}

// A size mismatch leaves this helper at once, so want is never indexed past its end. Positions may
// differ by 0.01 twip because thirds of the height have no exact value.
void expectDrawn(const std::vector<Drawn>& got, const std::vector<Drawn>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_NEAR(got[i].a, want[i].a, 0.01);
        EXPECT_NEAR(got[i].b, want[i].b, 0.01);
        EXPECT_NEAR(got[i].c, want[i].c, 0.01);
        EXPECT_NEAR(got[i].d, want[i].d, 0.01);
        EXPECT_EQ(got[i].text, want[i].text);
    }
}

TEST_F(Scale, WorkedExampleAtOneTo10000) {
    clsScale s;
    init(s);
    s.Show = true;
    s.Zoom = 10000;
    // The box starts at 10 and is 850 high, so a third is 283.33. Ticks at the ends start one
    // third down, the heavy line lies two thirds down, and the thin line and the middle tick's top
    // are a ninth of the height (94.44) from these.
    const double third = 283.333333, heavy = 576.666667, thin = 482.222222, tickTop = 293.333333, shortTop = 387.777778;
    expectDrawn(barOf(page, s), {
                                    {'l', 410, heavy, 2111, heavy, {}},
                                    {'l', 410, thin, 2111, thin, {}},
                                    {'t', 410 - 1250, 10, 2500, third, "0"},
                                    {'l', 410, tickTop, 410, heavy, {}},
                                    {'l', 1260, shortTop, 1260, heavy, {}},
                                    {'t', 2110 - 1250, 10, 2500, third, "300m"},
                                    {'l', 2110, tickTop, 2110, heavy, {}},
                                    {'t', 10, heavy, 2500, third, "1 : 10000"},
                                });
    // Heavy pen for the bar, thinnest after it; fonts: the grid's, then the fraction's.
    const QStringList widths = drawnLines(page, s, {"penWidth", "fontSize"});
    EXPECT_EQ(widths, (QStringList{"fontSize 10", "penWidth 30", "penWidth 0", "fontSize 10"}));
}

// The result is the largest step not above the zoom: 249 gives 100, 250 gives 250. Below 25, zero
// and negatives included, it is 1, and from 2500000 up it stays there.
TEST_F(Scale, RoundScales) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-5, 1},          {0, 1},           {24, 1},          {25, 25},         {80, 75},         {99, 75},
        {100, 100},       {249, 100},       {250, 250},       {499, 250},       {750, 750},       {999, 750},
        {1000, 1000},     {10000, 10000},   {49999, 25000},   {50000, 50000},   {99999, 75000},   {2499999, 1000000},
        {2500000, 2500000}, {2147483647, 2500000},
    };
    for (auto [zoom, round] : cases) EXPECT_EQ(clsScale::GetRoundScale(zoom), round) << zoom;
}

// The length is the labelled distance on paper: 300 m at 1 : 10000 is 30 mm, or 1701 twips,
// centred on x 1260. Ticks are whole twips apart: 1701 / 2 gives 850, so they stand at 410, 1260
// and 2110, one short of the bar's end at 2111.
TEST_F(Scale, BarsOfTheScaleTable) {
    struct Case {
        std::int32_t zoom;
        int grid;
        std::int32_t width;
        QString label;                   // empty: no bar
        std::int32_t length;             // twips on paper
        std::vector<std::int32_t> ticks;  // x of every tick
    };
    const Case cases[] = {
        {10000, 2, 2500, "300m", 1701, {410, 1260, 2110}},
        {80, 2, 2500, "3m", 2126, {197, 1260, 2323}},          // whole metres below 1 : 100
        {750, 2, 2500, "24m", 1814, {353, 1260, 2167}},        // a unit of 8 m, not 7.5
        {999, 2, 2500, "32m", 1816, {352, 1260, 2168}},
        {250, 2, 2500, "8m", 1814, {353, 1260, 2167}},         // a unit of 2 m, not 2.5
        {49999, 2, 2500, "1750m", 1984, {268, 1260, 2252}},    // still metres
        {50000, 4, 2500, "1.5km", 1701, {410, 835, 1260, 1685, 2110}},
        {2500000, 2, 2500, "75km", 1701, {410, 1260, 2110}},
        {100, 1, 2500, "3m", 1701, {410, 2111}},
        {100, 10, 2500, "3m", 1701, {410, 580, 750, 920, 1090, 1260, 1430, 1600, 1770, 1940, 2110}},
        {0, 2, 2500, "", 0, {}},                               // no scale pushed yet
        {10000, 2, 100, "", 0, {}},                            // shorter than one unit
        {-10000, 2, 2500, "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        clsScale s;
        init(s);
        s.Show = true, s.Zoom = c.zoom, s.Width = c.width;
        s.setGrid(c.grid);
        const std::vector<Drawn> got = barOf(page, s);
        ASSERT_FALSE(got.empty());
        // The fraction, whatever else.
        EXPECT_EQ(got.back().text, QStringLiteral("1 : %1").arg(c.zoom));
        if (c.label.isEmpty()) {
            EXPECT_EQ(got.size(), 1u);
            continue;
        }
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[0].c - got[0].a, c.length);
        std::vector<std::int32_t> ticks;
        QStringList labels;
        // Skips the heavy and thin lines in front and the fraction at the end; what is left is
        // ticks and labels.
        for (std::size_t i = 2; i + 1 < got.size(); ++i) {
            if (got[i].kind == 'l') ticks.push_back(std::int32_t(got[i].a));
            else labels << got[i].text;
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(labels, (QStringList{"0", c.label}));
    }
}

TEST_F(Scale, GridIsKeptWithinOneToTen) {
    clsScale s;
    EXPECT_EQ(s.Grid(), 2);
    const std::pair<int, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {10, 10}, {20, 10}, {40000, 10}};
    for (auto [set, kept] : cases) {
        s.setGrid(set);
        EXPECT_EQ(s.Grid(), kept) << set;
    }
    // A stored 0 draws one interval rather than stopping half way.
    init(s);
    s.Show = true, s.Zoom = 10000;
    s.setGrid(0);
    const std::vector<Drawn> got = barOf(page, s);
    // One interval has two ticks and two labels; with two bar lines and the fraction that makes
    // seven.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[4].text, "300m");
}

TEST_F(Scale, ZoomRoundsTheScaleHalvesToEven) {
    // A scale too large for 32 bits ends at the largest value instead of wrapping.
    const std::pair<double, std::int32_t> cases[] = {
        {10000, 10000}, {10000.5, 10000}, {10001.5, 10002}, {12.5, 12}, {2499.4999, 2499}, {1e12, 2147483647}};
    for (auto [scale, zoom] : cases) EXPECT_EQ(clsScale::ZoomOfScale(scale), zoom) << scale;
}

TEST_F(Scale, HiddenBorderedAndSelected) {
    clsScale s;
    init(s);
    s.Zoom = 10000;
    s.Selected = true;
    EXPECT_EQ(drawn(page, s), "");  // hidden: not even the handles
    EXPECT_EQ(s.HitTest(100, 100), kHitBody);
    s.Show = true;
    s.ShowBorder = true;
    const QStringList rects = drawnLines(page, s, {"rect"});
    ASSERT_EQ(rects.size(), 9);
    EXPECT_EQ(rects.last(), "rect 10 10 2510 860");
    // Ten pixels square and one pixel outside the corner at 10, 10: 10 - 15 = -5, and -5 - 150 =
    // -155.
    EXPECT_EQ(s.HandleRect(1), (std::array<std::int32_t, 4>{-155, -155, -5, -5}));
    EXPECT_EQ(s.Clone(), nullptr);
    EXPECT_EQ(s.ClassName(), "Scale");
    // The fonts are the object's own.
    clsScale other;
    EXPECT_NE(other.GridFont, s.GridFont);
    EXPECT_EQ(*other.GridFont, *s.ScaleFont);
}

}  // namespace
}  // namespace dorn::printobjects

namespace dorn::printobjects {
namespace {

using DrawFailures = PageFixture;

TEST_F(DrawFailures, LoggedOnceAndNoWindow) {
    // True means newly logged. Name and message count together, so the same message under another
    // name is logged again.
    EXPECT_TRUE(LogDrawFailure("Scale", "a test failure"));
    EXPECT_FALSE(LogDrawFailure("Scale", "a test failure"));
    EXPECT_TRUE(LogDrawFailure("North", "a test failure"));
    int steps = 0;
    // The error thrown inside the step must not leave DrawLogged, or the test would end here.
    DrawLogged("Scale", [&] {
        ++steps;
        throw vb::Error(vb::DivisionByZero);
    });
    EXPECT_EQ(steps, 1);
    // Bad stored values draw what they can without a box.
    ui::MessageBoxRecorder boxes;
    clsScale s;
    init(s);
    s.Show = true, s.Zoom = 10000, s.Selected = true;
    for (int grid : {0, 20, -1}) {
        s.setGrid(grid);
        EXPECT_TRUE(drawn(page, s).contains("\"300m\""));
    }
    // Left + Width does not fit 32 bits here, yet the fraction must still be drawn.
    s.Zoom = 2147483647, s.Width = 2147483647, s.Left = 2147483647;
    EXPECT_TRUE(drawn(page, s).contains("\"1 : 2147483647\""));
    clsNorth n;
    init(n);
    n.Show = true, n.Width = 2147483647, n.Left = 2147483647, n.ShowBorder = true;
    EXPECT_FALSE(drawn(page, n).isEmpty());
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace dorn::printobjects
