// Polygons drawn straight from their points, and polygons under a pixel drawn as one mark:
// each against what the general drawing shows. Map (x, -y) lands on pixel (x, y) at
// Zoom 3779; at Zoom 37790 ten map units make a pixel.

#include "render_fixture.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorn::mapcontrol::test {
namespace {

using Pts = std::vector<std::pair<double, double>>;

constexpr QRgb kWhite = 0xFFFFFF;

QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

int datumOf(Scene& s, const std::string& code, const Pts& pts) {
    static int next = 1000;
    const int id = next++;
    s.store.AddDatum(code, 1, id, 0);
    for (auto [x, y] : pts) s.store.AddDatumPoint(code, 1, id, x, y, 0.0);
    return id;
}

// A polygon sub-layer: fill colour, outline colour (or none), outline width, copy or mask.
void subLayer(Scene& s, int subNo, COLORREF fill, int outline, COLORREF line, int width, bool mask = false) {
    s.store.SetSubLayerEx("A", "s", subNo, 1, 0, width, 0, 0, fill, outline, mask ? 0 : 1);
    s.store.SetSubLayerColor2("A", subNo, line);
}

// Colours of the pixels that differ from the window drawn without data.
std::vector<QRgb> changed(const QImage& img, const QImage& blank) {
    std::vector<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (at(img, x, y) != at(blank, x, y)) out.push_back(at(img, x, y));
    return out;
}

// ---------------------------------------------------------------------------------------
// A one-ring polygon looks as the same ring drawn as a closed odd-even path.

struct RingCase {
    const char* name;
    Pts pts;
};

struct PenCase {
    const char* name;
    int lineType, lineSize, outlineMode;
};

class OneRing : public ::testing::TestWithParam<std::tuple<RingCase, PenCase>> {};

TEST_P(OneRing, MatchesTheRingDrawnAsAPath) {
    const auto& [ring, pen] = GetParam();
    Scene s;
    s.layer("A", LTypePolygon, 1);
    s.L("A").color = 0x00C000;
    s.L("A").color2 = 0x800000;
    s.L("A").lineType = pen.lineType;
    s.L("A").lineSize = pen.lineSize;
    s.L("A").outlineMode = static_cast<std::uint8_t>(pen.outlineMode);
    s.L("A").fillMode = 1;
    datumOf(s, "A", ring.pts);
    const QImage got = s.draw();

    QImage want = Scene().draw();  // the window as drawn with no data
    QPainter p(&want);
    p.setPen(pen.outlineMode == 0 ? s.drawer.CreateLinePen(pen.lineType, pen.lineSize, 0x800000, nullptr, nullptr)
                                  : QPen(Qt::NoPen));
    p.setBrush(QColor(0, 192, 0));
    QPolygonF poly;
    for (auto [x, y] : ring.pts) poly << QPointF(x, -y);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(poly);
    path.closeSubpath();
    p.drawPath(path);
    p.end();

    int diff = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) diff += at(got, x, y) != at(want, x, y);
    EXPECT_EQ(diff, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OneRing,
    ::testing::Combine(
        ::testing::Values(RingCase{"open_square", {{20, -20}, {120, -20}, {120, -100}, {20, -100}}},
                          RingCase{"closed_square", {{20, -20}, {120, -20}, {120, -100}, {20, -100}, {20, -20}}},
                          RingCase{"concave", {{10, -10}, {150, -10}, {150, -120}, {100, -120}, {100, -50}, {10, -50}}},
                          // odd-even leaves the middle of the star open
                          RingCase{"star", {{100, -10}, {130, -130}, {30, -50}, {170, -50}, {70, -130}, {100, -10}}},
                          RingCase{"repeated_points", {{30, -30}, {30, -30}, {160, -40}, {160, -40}, {90, -130}}}),
        ::testing::Values(PenCase{"thin", 0, 0, 0}, PenCase{"dashed", 1, 0, 0}, PenCase{"wide", 0, 5, 0},
                          PenCase{"wide_dotted", 2, 3, 0}, PenCase{"no_outline", 0, 0, 1})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------------------------------
// Sub-pixel polygons

// A 6 x 6 square at map (100..106, 50..56): 0.6 pixel at Zoom 37790, around pixel (10, 5).
const Pts kSmall{{100, -50}, {106, -50}, {106, -56}, {100, -56}};

class GreyUnder : public RasterPainter {
public:
    void drawRasters(QPainter& dc, double, double, const IntRect&, const IntRect&, const IntRect&, double,
                     double) override {
        dc.fillRect(QRect(0, 0, 200, 150), QColor(128, 128, 128));
    }
};

struct MarkCase {
    const char* name;
    int polygonType, outlineMode, lineSize;
    bool mask, active, grey;
    std::vector<QRgb> want;  // the colours left, one per marked pixel
};

class SubPixel : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SubPixel, LeavesTheColourThatWouldCoverIt) {
    const MarkCase& c = GetParam();
    GreyUnder grey;
    auto under = [&](Scene& s) {
        if (!c.grey) return;
        s.buffers.setRasterPainter(&grey);
        s.buffers.display.rasterOverMap = 0;
    };
    Scene blank;
    under(blank);
    const QImage empty = blank.draw();
    Scene s;
    under(s);
    s.layer("A", LTypePolygon, 1);
    s.L("A").color = 0x0000FF;    // fill red
    s.L("A").color2 = 0xFF0000;   // outline blue
    s.L("A").polygonType = c.polygonType;
    s.L("A").outlineMode = static_cast<std::uint8_t>(c.outlineMode);
    s.L("A").lineSize = c.lineSize;
    s.L("A").fillMode = c.mask ? 0 : 1;
    const int id = datumOf(s, "A", kSmall);
    s.store.activeColor = 0x00FF00;
    if (c.active) s.store.SetActiveDatum("A", 1, id);
    s.store.view().Zoom = 37790;
    const QImage img = s.draw();
    const std::vector<QRgb> left = changed(img, empty);
    if (c.lineSize >= 3) {
        // A wide outline is stroked as it is: a blot of the pen's width.
        EXPECT_GT(left.size(), 4u);
        for (QRgb v : left) EXPECT_EQ(v, 0x0000FFu);
        return;
    }
    EXPECT_EQ(left, c.want);
    if (!c.want.empty()) {
        EXPECT_EQ(at(img, 10, 5), c.want[0]);
    }
    const auto& g = s.store.group(s.store.FindGroupSlot("A", 1));
    EXPECT_EQ(g.data[0].drawn, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SubPixel,
    ::testing::Values(MarkCase{"fill_only", 0, 1, 0, false, false, false, {0xFF0000}},
                      MarkCase{"outlined", 0, 0, 0, false, false, false, {0x0000FF}},
                      MarkCase{"hatched", 1, 1, 0, false, false, false, {0xFF0000}},
                      MarkCase{"outline_without_fill", 7, 0, 0, false, false, false, {0x0000FF}},
                      MarkCase{"neither", 7, 1, 0, false, false, false, {}},
                      MarkCase{"active_fill", 0, 1, 0, false, true, false, {0x00FF00}},
                      MarkCase{"active_outlined", 0, 0, 0, false, true, false, {0x0000FF}},
                      MarkCase{"mask_over_grey", 0, 1, 0, true, false, true, {0x800000}},
                      MarkCase{"copy_over_grey", 0, 1, 0, false, false, true, {0xFF0000}},
                      MarkCase{"wide_outline", 0, 0, 3, false, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubPixel, MarksKeepTheOrderOfTheData) {
    Scene s;
    s.layer("A", LTypePolygon, 1);
    s.L("A").outlineMode = 1;
    s.L("A").fillMode = 1;
    subLayer(s, 1, 0xFF0000, 1, 0, 0);  // blue
    subLayer(s, 2, 0x0000FF, 1, 0, 0);  // red
    subLayer(s, 3, 0x00FF00, 1, 0, 0);  // green
    auto add = [&](const Pts& pts, int sub) { s.store.SetDatumSubLayer("A", 1, datumOf(s, "A", pts), sub); };
    auto square = [](double x, double y, double w) { return Pts{{x, -y}, {x + w, -y}, {x + w, -(y + w)}, {x, -(y + w)}}; };
    add(square(0, 0, 500), 1);      // pixels 0..49
    add(square(100, 50, 6), 2);     // mark at (10, 5), over the blue
    add(square(200, 200, 6), 2);    // mark at (20, 20), then covered by the green
    add(square(150, 150, 200), 3);  // pixels 15..34
    add(square(250, 250, 6), 2);    // mark at (25, 25), over the green
    add(square(400, 50, 6), 3);     // green mark at (40, 5) among red ones
    add(square(420, 50, 6), 2);
    s.store.view().Zoom = 37790;
    const QImage img = s.draw();
    EXPECT_EQ(at(img, 10, 5), 0xFF0000u);
    EXPECT_EQ(at(img, 20, 20), 0x00FF00u);
    EXPECT_EQ(at(img, 25, 25), 0xFF0000u);
    EXPECT_EQ(at(img, 40, 5), 0x00FF00u);
    EXPECT_EQ(at(img, 42, 5), 0xFF0000u);
    EXPECT_EQ(at(img, 11, 5), 0x0000FFu);
    EXPECT_EQ(at(img, 30, 30), 0x00FF00u);
}

// ---------------------------------------------------------------------------------------
// One datum's style, ring list or selection stays with it.

TEST(AreaStyles, StayWithTheirDatum) {
    Scene s;
    s.layer("A", LTypePolygon, 1);
    s.L("A").color = 0x00FF00;  // green, no outline
    s.L("A").outlineMode = 1;
    s.L("A").fillMode = 1;
    subLayer(s, 1, 0xFF0000, 0, 0x0000FF, 5);  // blue, wide red outline
    auto square = [](double x, double y) { return Pts{{x, -y}, {x + 30, -y}, {x + 30, -(y + 30)}, {x, -(y + 30)}, {x, -y}}; };
    const int outlined = datumOf(s, "A", square(10, 10));
    s.store.SetDatumSubLayer("A", 1, outlined, 1);
    datumOf(s, "A", square(60, 10));
    const int holed = datumOf(s, "A", {{110, -10}, {170, -10}, {170, -70}, {110, -70}, {110, -10},
                                       {125, -25}, {155, -25}, {155, -55}, {125, -55}, {125, -25}});
    const int active = datumOf(s, "A", square(10, 90));
    datumOf(s, "A", square(60, 90));
    s.store.activeColor = 0xFF00FF;
    s.store.SetActiveDatum("A", 1, active);
    const QImage img = s.draw();
    EXPECT_EQ(at(img, 25, 25), 0x0000FFu);  // sub-layer fill
    EXPECT_EQ(at(img, 10, 25), 0xFF0000u);  // its outline
    EXPECT_EQ(at(img, 75, 25), 0x00FF00u);  // the next datum is the layer's again
    EXPECT_EQ(at(img, 60, 25), 0x00FF00u);  // without the outline
    EXPECT_EQ(at(img, 58, 25), kWhite);
    EXPECT_EQ(at(img, 115, 40), 0x00FF00u);  // the ring list of the holed datum
    EXPECT_EQ(at(img, 140, 40), kWhite);     // its hole
    EXPECT_EQ(at(img, 25, 105), 0xFF00FFu);  // selected
    EXPECT_EQ(at(img, 75, 105), 0x00FF00u);  // the next is not
    (void)holed;
}

}  // namespace
}  // namespace dorn::mapcontrol::test
