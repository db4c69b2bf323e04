// Vertex thinning: the marking of one figure's vertices, the run over a layer of the map
// control and the dialog's inputs and report.

#include <QLineEdit>

#include <cmath>
#include <numbers>

#include "app/layerprops/pages/frmLayerDataCmp.h"
#include "app/layerprops/pages/modLayerDataCmp.h"
#include "tests/app/layerprops/pages/page_fixture.h"
#include "tests/support/ring_readback.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace T = dorn::modLayerDataCmp;

namespace {

TEST(DirectionAngle, AgreesWithTheTwoArgumentArcTangent) {
    const double cases[][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {3, -4}, {-1e-9, -1}};
    for (const auto& c : cases)
        EXPECT_NEAR(T::DirectionAngle(c[0], c[1]), std::atan2(c[0], c[1]) * 180 / std::numbers::pi, 1e-9)
            << c[0] << "," << c[1];
    EXPECT_EQ(T::DirectionAngle(0, 0), 0.0);
    EXPECT_EQ(T::DirectionAngle(0, -5), 180.0);  // the upper end of (-180, 180]
}

struct MarkCase {
    const char* what;
    std::vector<double> x, y;
    double angle, tolerance;
    bool closed;
    std::vector<int> dropped;  // positions
};

std::vector<int> droppedOf(const MarkCase& c) {
    const auto flags = T::MarkVertices(c.x, c.y, {c.angle, c.tolerance}, c.closed);
    std::vector<int> out;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i]) out.push_back(static_cast<int>(i));
    return out;
}

TEST(MarkVertices, Cases) {
    const std::vector<double> line5x = {0, 1, 2, 3, 4}, zero5 = {0, 0, 0, 0, 0};
    // Directions from (0,0): 0 degrees, then the turn the case names.
    auto turn = [](double degrees) {
        const double r = degrees * std::numbers::pi / 180;
        return std::pair<double, double>{10 + 10 * std::cos(r), 10 * std::sin(r)};
    };
    const auto [t2x, t2y] = turn(2);
    const auto [t3x, t3y] = turn(3);
    const MarkCase cases[] = {
        {"angle 0 skips the angle pass", line5x, zero5, 0, 0, false, {}},
        {"angle 0.09 skips it too", line5x, zero5, 0.09, 0, false, {}},
        {"five collinear keep their ends", line5x, zero5, 3, 0, false, {1, 2, 3}},
        {"a turn of 2 degrees drops the middle", {0, 10, t2x}, {0, 0, t2y}, 3, 0, false, {1}},
        {"a turn of 2 degrees inside a line", {0, 10, t2x, 30}, {0, 0, t2y, 20}, 3, 0, false, {1}},
        {"a turn of 3 degrees keeps it", {0, 10, t3x, 30}, {0, 0, t3y, 20}, 3, 0, false, {}},
        {"+179 then -179 is a turn of 358", {0, -10, -20, -30}, {0, 0.1745, 0, 5}, 3, 0, false, {}},
        {"a point", {5}, {5}, 3, 50, false, {}},
        {"a 2-vertex line", {0, 1}, {0, 0}, 3, 50, false, {}},
        {"the scale pass drops a vertex in the previous cell",
         {0, 10, 10.2, 10.4, 30}, {0, 5, 5.1, 5.3, 40}, 0, 1, false, {2, 3}},
        {"the last vertex is never dropped", {0, 10, 10.2}, {0, 5, 5.1}, 0, 1, false, {}},
        // The repeated first vertex closes the ring and is passed over; the next vertex
        // starts a second ring.
        {"two rings", {0, 5, 10, 10, 0, 0, 20, 25, 30, 30, 20}, {0, 0, 0, 10, 10, 0, 0, 0, 0, 10, 10}, 3, 0, false,
         {1, 7}},
        // Starting at the origin: the first vertex is the ring's start, not a closure.
        {"a ring through (0, 0)", {0, 5, 10, 10, 0, 0}, {0, 0, 0, 10, 10, 0}, 3, 0, false, {1}},
        {"a ring after a ring starts at (0, 0)", {-10, -5, -5, -10, 0, 5, 10, 10, 0, 0},
         {-10, -10, -5, -10, 0, 0, 0, 10, 10, 0}, 3, 0, false, {5}},
        // A 4-vertex ring (a triangle closed): thinning would leave two vertices.
        {"a 4-vertex ring keeps its three", {0, 5, 10, 0}, {0, 0, 0.001, 0}, 3, 0, false, {}},
        {"a square in one cell keeps three", {0, 10, 10, 0, 0}, {0, 0, 10, 10, 0}, 0, 100, false, {3}},
        {"an open polygon outline keeps three", {0, 5, 10}, {0, 0, 0}, 3, 0, true, {}},
        {"an open line may keep two", {0, 5, 10}, {0, 0, 0}, 3, 0, false, {1}},
        // Cells far beyond the 32-bit range still compare.
        {"cells beyond 32 bits", {0, 3e9, 3e9 + 0.2, 3e9 + 5}, {0, 0, 0, 0}, 0, 1, false, {2}},
        {"cells on both sides of the 32-bit range", {0, 2147483647.0, -2147483649.0, 5}, {0, 0, 0, 0}, 0, 1, false, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(droppedOf(c), c.dropped) << c.what;
}

TEST(PixelTolerance, OnePixelAtTheTargetScale) {
    EXPECT_DOUBLE_EQ(*T::PixelTolerance(0, 200, 200, 1000, 50000), 50.0);
    EXPECT_DOUBLE_EQ(*T::PixelTolerance(100, -100, 200, 2000, 2000), 1.0);
    EXPECT_FALSE(T::PixelTolerance(0, 200, 0, 1000, 50000));    // no width
    EXPECT_FALSE(T::PixelTolerance(0, 200, 200, 0, 50000));     // no zoom
    EXPECT_FALSE(T::PixelTolerance(0, 200, 200, 1000, 0));      // no scale pass
    EXPECT_FALSE(T::PixelTolerance(5, 5, 200, 1000, 50000));    // a view of no extent
}

class Thinning : public PageFixture {
protected:
    std::vector<double> xs(const std::string& code, int group, int id) const {
        std::vector<double> out;
        for (const auto& p : datum(code, group, id)->points) out.push_back(p.x);
        return out;
    }
};

TEST_F(Thinning, LayerRunCountsEveryVertexOfEveryGroup) {
    G::ProjMaxGroupNo = 2;
    addFeature("L", 0, 1, LTypeLine, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0});
    addFeature("L", 2, 7, LTypeLine, {0, 1}, {0, 1});
    addFeature("L", 2, 8, LTypeLine, {5}, {5});
    addFeature("L", 3, 9, LTypeLine, {0, 1, 2}, {0, 0, 0});  // beyond ProjMaxGroupNo
    const auto totals = T::ThinLayer(map, "L", G::ProjMaxGroupNo, {3.0, 0.0});
    EXPECT_EQ(totals.before, 8);
    EXPECT_EQ(totals.after, 5);
    EXPECT_EQ(T::ReportText(totals), "元データ：8点 -> 最適化後：5点");
    EXPECT_EQ(xs("L", 0, 1), (std::vector<double>{0, 4}));
    EXPECT_EQ(xs("L", 2, 7), (std::vector<double>{0, 1}));
    EXPECT_EQ(xs("L", 3, 9), (std::vector<double>{0, 1, 2}));
}

// The parts of one multi-part feature are figures of one id: each is thinned by itself.
TEST_F(Thinning, EachFigureOfAnIdIsThinned) {
    G::ProjMaxGroupNo = 1;
    addFeature("L", 1, 1, LTypeLine, {0, 1}, {0, 1});
    addFeature("L", 1, 1, LTypeLine, {0, 1, 2, 3, 4}, {5, 5, 5, 5, 5});
    const auto totals = T::ThinLayer(map, "L", 1, {3.0, 0.0});
    EXPECT_EQ(totals.before, 7);
    EXPECT_EQ(totals.after, 4);
    const auto& g = ctrl->store().group(ctrl->store().FindGroupSlot("L", 1));
    ASSERT_EQ(g.data.size(), 2u);
    EXPECT_EQ(g.data[0].pointCount(), 2);
    EXPECT_EQ(g.data[1].pointCount(), 2);
    EXPECT_EQ(g.data[1].points[1].x, 4);
}

TEST_F(Thinning, PolygonRingsKeepThreeVertices) {
    G::ProjMaxGroupNo = 1;
    addFeature("P", 1, 1, LTypePolygon, {0, 5, 10, 0}, {0, 0, 0, 0});
    addFeature("P", 1, 2, LTypePolygon, {0, 5, 10}, {0, 0, 0});  // an outline left open
    const auto totals = T::ThinLayer(map, "P", 1, {3.0, 0.0});
    EXPECT_EQ(totals.before, totals.after);
    EXPECT_EQ(datum("P", 1, 1)->pointCount(), 4);
    EXPECT_EQ(datum("P", 1, 2)->pointCount(), 3);
}

// A polygon is thinned ring by ring, as the ring rule reads its rings, and written again
// ring by ring: rings in, the list the run leaves, the rings that list reads back as.
TEST_F(Thinning, PolygonRingsReadBackAsTheRingsThinned) {
    using XY = std::vector<std::pair<double, double>>;
    const XY square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const XY hole = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    struct Case {
        const char* what;
        XY in;
        T::ThinningOptions options;
        std::vector<RingXY> out;
    };
    const Case cases[] = {
        // The second point lies within the old closing distance of the first, and the outer
        // ring's closing point runs straight on to the hole's first.
        {"a second point 0.5 mm from the first, then a hole",
         Cat({Closed({{0, 0}, {0.0005, 0}, {100, 0}, {100, 100}, {0, 100}, {-10, -10}}), Closed(hole)}),
         {3.0, 0.0},
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {-10, -10}}, hole}},
        {"a closing point written twice, then a hole",
         Cat({{{0, 0}, {50, 0}}, XY(square.begin() + 1, square.end()), {{0, 0}, {0, 0}}, Closed(hole)}),
         {3.0, 0.0},
         {square, hole}},
        // A hole in one cell whose second point is written twice keeps that point twice:
        // two moves, no ring, and the hole after it stays a ring.
        {"a hole thinned to two moves goes",
         Cat({Closed(square), Closed({{10, 10}, {10.2, 10}, {10.2, 10}, {10.1, 10.2}}), Closed(hole)}),
         {0.0, 1.0},
         {square, hole}},
        {"a keyhole is written as its loops",
         Closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {40, 50}, {40, 40}, {60, 40}, {60, 60}, {40, 60},
                 {40, 50}, {0, 50}}),
         {3.0, 0.0},
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}}, {{40, 50}, {40, 40}, {60, 40}, {60, 60}, {40, 60}}}},
        {"rings with nothing to thin stay as they are", Cat({Closed(square), Closed(hole)}), {3.0, 0.0}, {square, hole}},
    };
    G::ProjMaxGroupNo = 1;
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        std::vector<double> x, y, z;
        for (const auto& [px, py] : c.in) {
            x.push_back(px);
            y.push_back(py);
            z.push_back(1 + px + 1000 * py);  // one z for one place
        }
        map.KvrAddLayer("P", 1, LTypePolygon, 10);
        ASSERT_TRUE(map.KvrAddDatEx("P", 1, id, 0, x, y, z));
        const auto totals = T::ThinLayer(map, "P", 1, c.options);
        const auto& pts = datum("P", 1, id)->points;
        EXPECT_EQ(RingsReadBack(pts), c.out) << c.what;
        EXPECT_EQ(totals.after - totals.before, static_cast<std::int64_t>(pts.size()) - static_cast<std::int64_t>(x.size()))
            << c.what;
        for (const auto& p : pts) EXPECT_EQ(p.z, 1 + p.x + 1000 * p.y) << c.what;  // each point keeps its z
        map.KvrDelLayDat("P");
    }
}

TEST_F(Thinning, SecondRunThinsTheResultOfTheFirst) {
    G::ProjMaxGroupNo = 1;
    // A zigzag whose turns round to 2 degrees, one after the other.
    std::vector<double> x{0}, y{0};
    double dir = 0;
    for (int k = 1; k <= 6; ++k) {
        dir += 2.0 * std::numbers::pi / 180;
        x.push_back(x.back() + 10 * std::cos(dir));
        y.push_back(y.back() + 10 * std::sin(dir));
    }
    addFeature("L", 1, 1, LTypeLine, x, y);
    const auto first = T::ThinLayer(map, "L", 1, {3.0, 0.0});
    const auto second = T::ThinLayer(map, "L", 1, {3.0, 0.0});
    EXPECT_EQ(first.before, 7);
    EXPECT_LT(first.after, first.before);
    EXPECT_EQ(second.before, first.after);
    EXPECT_LE(second.after, second.before);
}

TEST_F(Thinning, DialogRefusesInputsThatAreNoNumbers) {
    const auto i = addLayer("L", LTypeLine);
    addFeature("L", 1, 1, LTypeLine, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0});
    struct Case {
        const char* angle;
        const char* scale;
        const char* message;
    };
    const Case cases[] = {
        {"abc", "50000", "角度は数値で入力してください｡"},
        {"", "50000", "角度は数値で入力してください｡"},
        {"3", "x", "縮尺は数値で入力してください｡"},
        {"3", "1e12", "縮尺は数値で入力してください｡"},
    };
    for (const auto& c : cases) {
        frmLayerDataCmp dialog(map);
        dialog.LayerIndex = i;
        dialog.txtKakudo->setText(c.angle);
        dialog.txtZoom->setText(c.scale);
        boxes.clear();
        EXPECT_FALSE(dialog.Command1_Click()) << c.angle << " " << c.scale;
        ASSERT_EQ(boxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
        EXPECT_EQ(datum("L", 1, 1)->pointCount(), 5);
    }
}

TEST_F(Thinning, DialogReportsRealCounts) {
    G::ProjMaxGroupNo = 1;
    const auto i = addLayer("L", LTypeLine);
    addFeature("L", 1, 1, LTypeLine, {0, 1, 2, 3, 4}, {0, 0, 0, 0, 0});
    map.put_Zoom(1000);
    frmLayerDataCmp dialog(map);
    EXPECT_EQ(dialog.txtKakudo->text(), "3.0");
    EXPECT_EQ(dialog.txtZoom->text(), "50000");
    dialog.LayerIndex = i;
    dorn::SetModified(false);
    ASSERT_TRUE(dialog.Command1_Click());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"元データ：5点 -> 最適化後：2点"});
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkOnly);
    EXPECT_FALSE(G::IsModified);
}

}  // namespace
