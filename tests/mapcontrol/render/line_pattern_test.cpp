// Line stepping, patterned lines and end marks, drawn through the line-sample path that
// KvrDrawLine uses; golden strips at the screen's resolution and at 600 dpi.

#include "render_fixture.h"

#include "mapcontrol/files/line_type_file.h"
#include "mapcontrol/view/render/line_stepping.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dorn::mapcontrol::test {
namespace {

std::vector<QPoint> stepped(int x1, int y1, int x2, int y2, std::int64_t from = 0, std::int64_t to = INT64_MAX) {
    std::vector<QPoint> out;
    LineDDA(
        x1, y1, x2, y2, [&](std::int64_t x, std::int64_t y) { out.emplace_back(int(x), int(y)); }, from, to);
    return out;
}

TEST(LineStepping, VisitsEveryPixelButTheLastOneStepAPixel) {
    EXPECT_EQ(stepped(0, 0, 4, 2), (std::vector<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
    EXPECT_EQ(stepped(0, 0, -2, -4), (std::vector<QPoint>{{0, 0}, {0, -1}, {-1, -2}, {-1, -3}}));
    EXPECT_EQ(stepped(3, 3, 3, 3), std::vector<QPoint>{});
    EXPECT_EQ(stepped(0, 0, 3, 3), (std::vector<QPoint>{{0, 0}, {1, 1}, {2, 2}}));
    // Every step moves one pixel along the major axis and never more than one across.
    const auto run = stepped(5, 7, 122, -40);
    ASSERT_EQ(run.size(), 117u);
    for (std::size_t i = 1; i < run.size(); ++i) {
        EXPECT_EQ(run[i].x() - run[i - 1].x(), 1);
        EXPECT_LE(std::abs(run[i].y() - run[i - 1].y()), 1);
    }
    EXPECT_LE(std::abs(run.back().y() - (-40)), 1);
}

TEST(LineStepping, StartingPartWayGivesThePixelsOfTheFullRun) {
    const auto full = stepped(-3, 11, 250, 97);
    const auto part = stepped(-3, 11, 250, 97, 100, 140);
    ASSERT_EQ(part.size(), 40u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin() + 100));
}

TEST(PatternTickEndTest, TurnsTheDirectionCounterClockwiseOnTheScreen) {
    // Along +x, 90 degrees points up the screen.
    EXPECT_EQ(PatternTickEnd(5, 90.0, QPoint(0, 0), QPoint(10, 0)), QPoint(10, -5));
    EXPECT_EQ(PatternTickEnd(5, -90.0, QPoint(0, 0), QPoint(10, 0)), QPoint(10, 5));
    EXPECT_EQ(PatternTickEnd(4, 0.0, QPoint(0, 0), QPoint(0, 10)), QPoint(0, 14));
    // 135 degrees back from a line running right: up and left, offsets rounded away from 0.
    EXPECT_EQ(PatternTickEnd(10, 135.0, QPoint(0, 0), QPoint(20, 0)), QPoint(13, -7));
}

QImage deviceImage(QSize size, int dpi) {
    QImage img(size, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    return img;
}

// One row per record of the file: a level segment and a slanted one, as a legend draws them.
QImage strips(const char* file, int dpi, double scale) {
    Scene s;
    const int n = files::ReadLineTypeFile(s.store, dorn::test::dataDir() / "linetypes" / file);
    const auto px = [scale](double v) { return static_cast<int>(std::lround(v * scale)); };
    QImage img = deviceImage(QSize(px(300), px(24 * n + 4)), dpi);
    QPainter dc(&img);
    for (int i = 0; i < n; ++i) {
        const int y = 14 + 24 * i;
        const LineTypeRecord& r = s.store.lineTypes[i];
        const IntRect clip{0, 0, 300, 24 * n + 4};
        s.drawer.DrawLineToDC(dc, clip, px(10), px(y), px(150), px(y), r.number, 1, 0x800000);
        s.drawer.DrawLineToDC(dc, clip, px(170), px(y + 8), px(290), px(y - 8), r.number, 2, 0x000080);
    }
    return img;
}

TEST(LineKinds, GoldenStripsAtTheScreensResolution) {
    EXPECT_EQ(goldenDiff(strips("each_kind.dat", 96, 1.0), "line_kinds_ratio1"), 0);
    EXPECT_EQ(goldenDiff(strips("variants.dat", 96, 1.0), "line_variants_ratio1"), 0);
}

TEST(LineKinds, GoldenStripsAtSixHundredDpi) {
    // 600 / 96 = 6.25: widths, lengths and marks grow by the truncated ratio 6.
    EXPECT_EQ(goldenDiff(strips("each_kind.dat", 600, 6.25), "line_kinds_ratio6"), 0);
}

// A level line of one line type across a 200-pixel image; returns the image.
QImage level(const std::string& record, int y = 20, int x1 = 10, int x2 = 190) {
    Scene s;
    EXPECT_EQ(files::ParseLineTypeData(s.store, record), 1);
    QImage img = deviceImage(QSize(200, 40), 96);
    QPainter dc(&img);
    s.drawer.DrawLineToDC(dc, IntRect{0, 0, 200, 40}, x1, y, x2, y, s.store.lineTypes[0].number, 1, 0);
    return img;
}

bool ink(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; }
int inkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += ink(img, x, y);
    return n;
}

TEST(LineKinds, TicksWithAndWithoutTheBaseLine) {
    // Interval 10 from x = 10: period points at steps 9, 19, ...: x = 19, 29, ...
    const QImage with = level("USERB,1,b,10,5,90,0,1");
    const QImage without = level("USERB,1,b,10,5,90,0,0");
    EXPECT_TRUE(ink(with, 24, 20));
    EXPECT_FALSE(ink(without, 24, 20));
    for (const QImage* img : {&with, &without}) {
        EXPECT_TRUE(ink(*img, 19, 16));   // tick up the screen (side 0)
        EXPECT_FALSE(ink(*img, 19, 24));  // not down
        EXPECT_TRUE(ink(*img, 29, 16));
        EXPECT_FALSE(ink(*img, 14, 16));  // the first tick lies one period on
    }
}

TEST(LineKinds, UserFDrawsNothingNotEvenTheLine) { EXPECT_EQ(inkCount(level("USERF,1,f,1,1,8")), 0); }

TEST(LineKinds, DashTicksOfUserCSitInTheMiddleOfTheFirstDash) {
    // Period 16 = dash 12 + gap 4. The first period point is the 16th pixel, x 25: the
    // pattern is laid over 10..25, its dash ends at 10 + 12 * 15 / 16 = 21, the middle at
    // 10 + 6 * 15 / 16 = 15.
    const QImage img = level("USERC,1,c,2,12,4,5,90,0");
    EXPECT_TRUE(ink(img, 15, 16));
    EXPECT_TRUE(ink(img, 31, 16));  // the second period: 25 + 6
    EXPECT_FALSE(ink(img, 12, 16));
    EXPECT_FALSE(ink(img, 24, 20));  // the gap
    EXPECT_TRUE(ink(img, 15, 20));
}

TEST(LineKinds, FilledTeethOnEverySecondPeriodOnly) {
    // Period 10 from x 10: period points at 19, 29, 39, 49: shapes between 10-19 and 29-39.
    const QImage img = level("USERH,1,h,2,1,2,10,10,0");
    EXPECT_TRUE(ink(img, 14, 17));
    EXPECT_FALSE(ink(img, 24, 17));
    EXPECT_TRUE(ink(img, 34, 17));
    EXPECT_TRUE(ink(img, 24, 20));  // the base line runs under them all
    EXPECT_FALSE(ink(img, 14, 23));
}

TEST(LineKinds, TeethAlternateSidesWithSideThree) {
    const QImage img = level("USERG,1,g,9,10,3");
    // Square teeth 5 high: the first up, the second down.
    EXPECT_TRUE(ink(img, 14, 15));
    EXPECT_FALSE(ink(img, 14, 25));
    EXPECT_TRUE(ink(img, 24, 25));
    EXPECT_FALSE(ink(img, 24, 15));
}

TEST(LineKinds, PatternRestartsAtEveryVertexAndTheRestIsSolid) {
    Scene s;
    files::ParseLineTypeData(s.store, "USERB,1,b,10,5,90,0,0");
    QImage img = deviceImage(QSize(200, 60), 96);
    QPainter dc(&img);
    dc.setPen(QPen(Qt::black, 0));
    const QPoint pts[3] = {{10, 30}, {35, 30}, {60, 30}};
    s.drawer.DrawPatternedPolyline(dc, IntRect{0, 0, 200, 60}, pts, 3, 0);
    dc.end();
    // Segment 1: ticks at x 19 and 29; segment 2 starts again: 44 and 54, not 39 and 49.
    for (int x : {19, 29, 44, 54}) EXPECT_TRUE(ink(img, x, 27)) << x;
    for (int x : {39, 49}) EXPECT_FALSE(ink(img, x, 27)) << x;
}

TEST(LineKinds, MarksOutsideTheClipAreLeftOut) {
    Scene s;
    files::ParseLineTypeData(s.store, "USERB,1,b,10,5,90,0,0");
    QImage img = deviceImage(QSize(200, 40), 96);
    QPainter dc(&img);
    dc.setPen(QPen(Qt::black, 0));
    // A segment far longer than the image: only the period points near the clip are
    // stepped, and they lie where a full run puts them.
    const QPoint pts[2] = {{-2000000001, 20}, {1999999999, 20}};
    s.drawer.DrawPatternedPolyline(dc, IntRect{100, 0, 200, 40}, pts, 2, 0);
    dc.end();
    EXPECT_TRUE(ink(img, 108, 17));  // steps 2000000108 + 1 = multiple of 10
    EXPECT_FALSE(ink(img, 98, 17));  // outside the clip
    EXPECT_FALSE(ink(img, 105, 17));
}

TEST(LineKinds, EndMarksPointOutwardsAtBothEnds) {
    const QImage img = level("USERE,1,e,5,10,3", 20, 40, 160);
    // Arrowheads: the strokes go back into the line from each end.
    EXPECT_TRUE(ink(img, 47, 13));
    EXPECT_TRUE(ink(img, 47, 27));
    EXPECT_TRUE(ink(img, 153, 13));
    EXPECT_TRUE(ink(img, 153, 27));
    EXPECT_FALSE(ink(img, 33, 13));
    EXPECT_FALSE(ink(img, 167, 13));
}

TEST(LineKinds, DrawingToADeviceLeavesTheStoresDeviceRatio) {
    Scene s;
    files::ParseLineTypeData(s.store, "USERB,1,b,10,5,90,0,1");
    s.store.view().dpiRatio = 1.0;
    QImage img = deviceImage(QSize(1300, 200), 600);
    QPainter dc(&img);
    s.drawer.DrawLineToDC(dc, IntRect{0, 0, 1300, 200}, 10, 100, 1200, 100, 1, 1, 0);
    dc.end();
    EXPECT_EQ(s.store.view().dpiRatio, 1.0);
    // Interval 10 x 6: the first tick at x 69, 30 pixels high, the pen 6 pixels wide.
    EXPECT_TRUE(ink(img, 69, 75));
    EXPECT_FALSE(ink(img, 40, 75));
    EXPECT_TRUE(ink(img, 40, 102));
}

TEST(LineKinds, LayerLinesDrawTheirLineTypesAndSubLayerMarksTakeTheirColour) {
    Scene s;
    files::ParseLineTypeData(s.store, "USERH,80,filled,2,1,2,10,10,0\nUSERE,20,arrow,5,10,3\n");
    s.layer("L", LTypeLine, 1);
    s.L("L").color = 0x0000FF;  // red
    s.L("L").lineSize = 1;
    s.L("L").lineType = 80;
    s.datum("L", {{10, -30}, {190, -30}});
    const int sub = s.datum("L", {{10, -80}, {190, -80}});
    s.store.SetSubLayer("L", "", 1, 1, 80, 1, 0xFF0000, 0);  // blue
    s.store.SetDatumSubLayer("L", 1, sub, 1);
    const int arrow = s.datum("L", {{40, -120}, {160, -120}});
    s.store.SetSubLayer("L", "", 2, 1, 20, 1, 0x00A000, 0);
    s.store.SetDatumSubLayer("L", 1, arrow, 2);
    const QImage img = s.draw();
    // Filled rectangles above the line on every second period, in the line's colour.
    EXPECT_EQ(img.pixel(14, 27) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(img.pixel(24, 27) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(14, 77) & 0xFFFFFF, 0x0000FFu);
    // The arrowheads of the sub-layer's line type at both ends.
    EXPECT_TRUE(ink(img, 47, 113));
    EXPECT_TRUE(ink(img, 153, 127));
}

TEST(LineKinds, UnknownNumberDrawsAPlainLine) {
    Scene s;
    files::ParseLineTypeData(s.store, "USERF,1,f,1,1,8");
    QImage img = deviceImage(QSize(200, 40), 96);
    QPainter dc(&img);
    s.drawer.DrawLineToDC(dc, IntRect{0, 0, 200, 40}, 10, 20, 190, 20, 5, 1, 0);
    dc.end();
    for (int x = 12; x < 188; x += 7) EXPECT_TRUE(ink(img, x, 20)) << x;
}

}  // namespace
}  // namespace dorn::mapcontrol::test
