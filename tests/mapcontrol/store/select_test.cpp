// Selection of map data on the geometry as last drawn: clicks through stacked data, the
// toggle, rectangles, the editing pick, the hover hint and the nearest vertex.

#include "mapcontrol/store/pixel_regions.h"
#include "common/rings/polygon_rings.h"
#include "mapcontrol/store/pixel_transform.h"
#include "tests/mapcontrol/render/render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace dorn::mapcontrol::test {
namespace {

// The window in pixels, 200 by 150. Clicks, picks and hints here are given it as their client
// rectangle.
const IntRect kClient{0, 0, 200, 150};
using Sel = std::set<std::pair<std::string, int>>;

// Gives the selection as a set of layer code and datum id, so tests don't depend on the order in
// which the store lists it. The group is left out, so equal ids in two groups of one layer would
// fall together.
Sel selected(const CMapDataStore& s) {
    std::vector<std::string> codes;
    std::vector<std::int32_t> grps, ids;
    s.GetActiveData(codes, grps, ids);
    Sel out;
    for (std::size_t i = 0; i < codes.size(); ++i) out.insert({codes[i], ids[i]});
    return out;
}

// A shown, selectable layer.
void layer(Scene& s, const std::string& code, int type, int index) {
    s.layer(code, type, index);
    s.store.SetLayerActive(code, 1);
    // The low byte is red in the store's colours: 0x0000FF here is what the painted check in
    // HitsFollowWhatWasDrawn reads as 0xFF0000 from the image.
    s.store.SetLayerColor(code, 0x0000FF);
    s.store.SetLayerColor2(code, 0x0000FF);
}

// Takes the sides in window pixels, y downwards. The map's y runs upwards, so it is negated, and
// at the scene's default view one map unit is one pixel. The first corner is repeated to close the
// ring.
int square(Scene& s, const std::string& code, double l, double t, double r, double b) {
    return s.datum(code, {{l, -t}, {r, -t}, {r, -b}, {l, -b}, {l, -t}});
}

// Passes the frame's own view origin, so a click uses the same placement as the last draw. A test
// that moves the view must set it in s.frame before drawing. The result is the number of hits, not
// of data selected.
int click(Scene& s, int x, int y, int cycle = 0, int toggle = 0) {
    return s.store.SelectDataAtPoint(x, y, kClient, 1, s.frame.viewOriginX, s.frame.viewOriginY, 0, 0, cycle, toggle);
}

TEST(ClickSelection, CyclesThroughStackedDataAndStartsAgainOnAPlainClick) {
    Scene s;
    layer(s, "B", LTypePolygon, 2);
    const int b1 = square(s, "B", 10, 10, 90, 90);
    const int b2 = square(s, "B", 30, 30, 110, 110);
    layer(s, "A", LTypePolygon, 1);  // drawn last, so on top
    const int a = square(s, "A", 40, 40, 60, 60);
    s.draw();
    EXPECT_EQ(click(s, 50, 50), 1);  // a plain click stops at the top group
    EXPECT_EQ(selected(s.store), (Sel{{"A", a}}));
    // The hits under the pixel run a, b2, b1: the top group first, and within a group the later
    // datum first. The cycle number modulo 3 picks from that list, so 1 gives b2, 2 gives b1, 3
    // gives a, and 4 wraps round to b2.
    const Sel order[] = {{{"B", b2}}, {{"B", b1}}, {{"A", a}}, {{"B", b2}}};
    for (int cycle = 1; cycle <= 4; ++cycle) {
        EXPECT_EQ(click(s, 50, 50, cycle), 3);
        EXPECT_EQ(selected(s.store), order[cycle - 1]) << cycle;
    }
    click(s, 50, 50);
    EXPECT_EQ(selected(s.store), (Sel{{"A", a}}));
    // Cycling leaves data elsewhere as they were; a plain click on nothing clears them all.
    click(s, 100, 100);
    // Pixel (100, 100) lies beyond b1, which ends at 90, and within b2, which ends at 110.
    EXPECT_EQ(selected(s.store), (Sel{{"B", b2}}));
    click(s, 50, 50, 1);
    EXPECT_EQ(selected(s.store), (Sel{{"B", b2}}));
    EXPECT_EQ(click(s, 190, 10), 0);
    EXPECT_TRUE(selected(s.store).empty());
}

// A toggle reaches through all groups under the pixel, where a plain click stops at the first, and
// it leaves the selection elsewhere alone. At (50, 50) it turns a off and b1 and b2 on, while the
// square at the right stays selected.
TEST(ClickSelection, ToggleFlipsEveryDatumUnderThePixel) {
    Scene s;
    layer(s, "B", LTypePolygon, 2);
    const int b1 = square(s, "B", 10, 10, 90, 90);
    const int b2 = square(s, "B", 30, 30, 110, 110);
    layer(s, "A", LTypePolygon, 1);
    const int a = square(s, "A", 40, 40, 60, 60);
    const int away = square(s, "A", 150, 10, 190, 30);
    s.draw();
    click(s, 50, 50);
    click(s, 170, 20, 0, 1);
    EXPECT_EQ(selected(s.store), (Sel{{"A", a}, {"A", away}}));
    EXPECT_EQ(click(s, 50, 50, 0, 1), 3);
    EXPECT_EQ(selected(s.store), (Sel{{"A", away}, {"B", b1}, {"B", b2}}));
    std::string code;
    int grp = 0;
    // With a switched off, the remaining selected datum of layer A is found before those of B.
    EXPECT_EQ(s.store.GetFirstActiveDatum(code, grp), away);
}

TEST(ClickSelection, InactiveLayersAreNeverSelectedButGiveHints) {
    Scene s;
    layer(s, "ON", LTypePolygon, 2);
    const int on = square(s, "ON", 10, 10, 90, 90);
    layer(s, "OFF", LTypePolygon, 1);
    const int off = square(s, "OFF", 20, 20, 80, 80);
    // OFF lies on top of ON and covers the clicked pixel, so a selection that merely took the
    // topmost datum would show up here.
    s.store.SetLayerActive("OFF", 0);
    s.store.SetLayerEditFlag("ON", 1);
    // Both layers are editable, so it is only for being inactive that OFF is left out of the edit
    // pick below.
    s.store.SetLayerEditFlag("OFF", 1);
    s.draw();
    EXPECT_EQ(click(s, 50, 50), 1);
    EXPECT_EQ(selected(s.store), (Sel{{"ON", on}}));
    EXPECT_EQ(click(s, 50, 50, 0, 1), 1);
    EXPECT_TRUE(selected(s.store).empty());
    s.store.SelectDataInRect(IntRect{0, 0, 200, 150}, 0, 0, 0, 0, 0);
    EXPECT_EQ(selected(s.store), (Sel{{"ON", on}}));
    EXPECT_EQ(s.store.PickDataForEdit(50, 50, kClient, 1, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(selected(s.store), (Sel{{"ON", on}}));
    std::string code;
    int grp = 0;
    // The hint doesn't ask whether a layer is active, so it names the top one, OFF, which the
    // clicks passed over.
    EXPECT_EQ(s.store.HintSearch(code, grp, 50, 50, kClient, 1, 0, 0, 0, 0), off);
    EXPECT_EQ(code, "OFF");
    EXPECT_EQ(grp, 1);
}

struct PointCase {
    const char* what;
    int pointType, lineSize, zoom;
    int dx;  // pixels right of the point
    bool hit;
};

// The square is half open: with a reach of 9 the offsets -9 to 8 hit and 9 misses. The reach
// shrinks to 2 at zoom 60,000, is 6 for size 9999, and is 36, four times 9, for symbol 12.
TEST(ClickSelection, PointsAreHitInTheSquareOfTheirDrawnSymbol) {
    const std::vector<PointCase> cases = {
        {"zoom 3,779: 9", 1, 1, 3779, 8, true},
        {"zoom 3,779: 9, edge", 1, 1, 3779, 9, false},
        {"zoom 3,779: 9, left edge", 1, 1, 3779, -9, true},
        {"zoom 60,000: 2", 1, 1, 60000, 2, false},
        {"zoom 60,000: 2, inside", 1, 1, 60000, 1, true},
        {"size 9999: 6", 1, 9999, 3779, 5, true},
        {"size 9999: 6, edge", 1, 9999, 3779, 6, false},
        {"symbol 12 draws four times larger", 12, 1, 3779, 35, true},
        {"symbol 12, edge", 12, 1, 3779, 36, false},
    };
    for (const PointCase& c : cases) {
        Scene s;
        // Zoom, pixelsPerMetre and pixelMetric change together, which keeps one pixel to one map
        // unit. The point therefore stays at pixel (100, 50) and only the size of its symbol
        // varies.
        s.store.view().Zoom = c.zoom;
        s.store.view().pixelsPerMetre = c.zoom;
        s.frame.pixelMetric = c.zoom;
        layer(s, "P", LTypePoint, 1);
        s.L("P").pointType = c.pointType;
        s.L("P").lineSize = c.lineSize;
        s.datum("P", {{100, -50}});
        s.draw();
        EXPECT_EQ(click(s, 100 + c.dx, 50), c.hit ? 1 : 0) << c.what;
    }
}

TEST(ClickSelection, SubLayersGiveTheSymbolOrHideTheDatum) {
    Scene s;
    layer(s, "P", LTypePoint, 1);
    s.store.SetSubLayerEx("P", "big", 3, 1, 0, 1, 0, 12, 0xFF, 0, 0);
    s.store.SetSubLayerEx("P", "hidden", 4, 0, 0, 1, 0, 1, 0xFF, 0, 0);
    const int big = s.datum("P", {{50, -50}});
    const int hidden = s.datum("P", {{150, -50}});
    s.store.SetDatumSubLayer("P", 1, big, 3);
    s.store.SetDatumSubLayer("P", 1, hidden, 4);
    s.draw();
    // Pixel 80 is 30 to the right of the point: beyond the 9 that the layer's own symbol would
    // reach, within the 36 of symbol 12 from the sub-layer.
    EXPECT_EQ(click(s, 80, 50), 1);
    EXPECT_EQ(selected(s.store), (Sel{{"P", big}}));
    EXPECT_EQ(click(s, 150, 50), 0);
    // Even where a drawing pass left it marked drawn, a hidden sub-layer hides the datum.
    s.store.findDatumMutable("P", 1, hidden)->drawn = 1;
    EXPECT_EQ(click(s, 150, 50), 0);
}

// At half scale the 20 by 10 picture reaches 5 pixels sideways and 2 up and down. Moved right and
// up from (100, 50) by as much, it covers x from 100 to 109 and y from 46 to 49; the cases test
// pixels on both sides of those bounds.
TEST(ClickSelection, PictureLayersAreHitInTheAnchoredPicture) {
    Scene s;
    layer(s, "P", LTypePoint, 1);
    LayerRecord& L = s.L("P");
    L.imgDisplay = 1;
    L.bmWidth = 20;
    L.bmHeight = 10;
    L.imgMinScale = 0.5;
    L.imgMaxScale = 0.5;  // k is 1: the picture shows at half size, 5 by 2 each side
    L.imgPos = 2;         // moved right and up
    s.datum("P", {{100, -50}});
    s.draw();
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c : {Case{100, 48, true}, Case{109, 46, true}, Case{110, 48, false}, Case{99, 48, false},
                         Case{104, 49, true}, Case{104, 50, false}}) {
        EXPECT_EQ(click(s, c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
    }
    // The hint takes points by the tolerance square even on picture layers.
    std::string code;
    int grp;
    // Pixel 92 is left of the picture, which starts at 100, but only 8 from the point itself and
    // so within the tolerance of 9.
    EXPECT_EQ(s.store.HintSearch(code, grp, 92, 50, kClient, 1, 0, 0, 0, 0), 1);
}

// The band is half open as well: around the line at y = 50 it takes rows 48 to 51. It ends with
// the segment, so (5, 50), on the same line but 5 pixels before its start, is no hit.
TEST(ClickSelection, LinesWithinTwoPixelsOfTheirSegments) {
    Scene s;
    layer(s, "L", LTypeLine, 1);
    s.datum("L", {{10, -50}, {150, -50}, {150, -140}});
    s.draw();
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c : {Case{80, 48, true}, Case{80, 47, false}, Case{80, 51, true}, Case{80, 52, false},
                         Case{148, 100, true}, Case{147, 100, false}, Case{5, 50, false}}) {
        EXPECT_EQ(click(s, c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
    }
}

// The curve decides, not its box. For the circle (64, 36) is 19.8 from the centre and hits, while
// (66, 34) is 22.6 away and misses. The ellipse has half axes 40 and 10 around (150, 50), so (112,
// 41) lies in its box but outside it.
TEST(ClickSelection, CirclesAndEllipses) {
    Scene s;
    layer(s, "C", LTypeCircle, 1);
    s.datum("C", {{50, -50}}, 20);  // radius 20
    layer(s, "E", LTypeEllipse, 2);
    s.datum("E", {{110, -40}, {190, -60}});
    s.draw();
    struct Case {
        int x, y;
        bool hit;
    };
    for (const Case c : {Case{69, 50, true}, Case{71, 50, false}, Case{50, 31, true}, Case{64, 36, true},
                         Case{66, 34, false}, Case{150, 50, true}, Case{111, 50, true}, Case{112, 41, false},
                         Case{150, 61, false}}) {
        EXPECT_EQ(click(s, c.x, c.y), c.hit ? 1 : 0) << c.x << "," << c.y;
    }
}

// A polygon with a hole: on screen and when it is more than 1,000 pixels across (tested in
// map units), the hole is no hit.
TEST(ClickSelection, HolesOfPolygonsSmallAndLarge) {
    for (double size : {60.0, 3000.0}) {
        Scene s;
        layer(s, "G", LTypePolygon, 1);
        // Outline sizes differ but the hole stays at 90 to 110 by 65 to 85, so the same three
        // pixels serve both: one in the hole, one left of it and one above it.
        const double l = 100 - size / 2, r = 100 + size / 2, t = 75 - size / 2, b = 75 + size / 2;
        s.datum("G", {{l, -t}, {r, -t}, {r, -b}, {l, -b}, {l, -t}, {90, -65}, {110, -65}, {110, -85}, {90, -85},
                      {90, -65}});
        s.draw();
        EXPECT_EQ(click(s, 100, 75), 0) << size;
        EXPECT_EQ(click(s, 80, 75), 1) << size;
        EXPECT_EQ(click(s, 95, 60), 1) << size;
    }
}

// Well away from the drawn edges, a pixel hits exactly when it was painted, whatever the
// rotation and the scale factors.
TEST(ClickSelection, HitsFollowWhatWasDrawn) {
    struct View {
        double rotate, scaleX, scaleY;
    };
    for (const View v : {View{0, 1, 1}, View{30, 1, 1}, View{-100, 2, 0.5}}) {
        for (double size : {60.0, 1400.0}) {
            Scene s;
            layer(s, "G", LTypePolygon, 1);
            const double c = 20, h = size / 2;
            // The hole is no thin sliver, so that the outline drawn along it covers no part
            // of it more than a pixel wide.
            s.datum("G", {{c - h, -(c - h)}, {c + h, -(c - h)}, {c + h, -(c + h)}, {c - h, -(c + h)}, {c - h, -(c - h)},
                          {c - 18, -(c - 18)}, {c + 18, -(c - 10)}, {c + 12, -(c + 18)}, {c - 18, -(c - 18)}});
            layer(s, "C", LTypeCircle, 2);
            s.datum("C", {{c + 25, -(c + 20)}}, 9);
            s.store.view().Rotate = v.rotate;
            s.store.view().ScaleX = v.scaleX;
            s.store.view().ScaleY = v.scaleY;
            // Projects the figure's centre with a view origin of zero, then sets the origin so
            // that this point falls on pixel (100, 75), the middle of the window, whatever the
            // rotation and scale.
            const ScreenPoint mid = DeviceTransform(s.store.view(), 0, 0, 0, 0).toScreen(c, -c, 0, 0);
            s.frame.viewOriginX = mid.x - 100;
            s.frame.viewOriginY = mid.y - 75;
            const QImage img = s.draw(QSize(200, 150));
            // Both layers are drawn in one red, so a red pixel means that at least one datum
            // covers it. The image is taken before the clicks, so what they select can't alter it.
            auto painted = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000; };
            int inside = 0, outside = 0;
            for (int y = 2; y < 148; y += 2)
                for (int x = 2; x < 198; x += 2) {
                    // Only pixels whose 5 by 5 surroundings are all painted or all unpainted are
                    // judged, which leaves out the edges, where outline width and rounding decide.
                    // One painted pixel disproves none, one unpainted pixel disproves all. The
                    // loops start at 2 and end before 198 and 148 to keep the surroundings in the
                    // image.
                    bool all = true, none = true;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) (painted(x + dx, y + dy) ? none : all) = false;
                    if (!all && !none) continue;
                    (all ? inside : outside) += 1;
                    // The toggle form is used for its count of hits; the selection it leaves
                    // behind is not looked at.
                    ASSERT_EQ(click(s, x, y, 0, 1) > 0, all)
                        << "rotate " << v.rotate << " size " << size << " at " << x << "," << y;
                }
            // Without these floors a view that showed nothing, or only fill, would pass with
            // hardly a pixel tested.
            EXPECT_GT(inside, 20) << v.rotate << " " << size;
            EXPECT_GT(outside, 20) << v.rotate << " " << size;
        }
    }
}

TEST(ClickSelection, OnlyWhatTheLastPassDrewCountsAndAtMost199Hits) {
    Scene s;
    layer(s, "P", LTypePoint, 1);
    // All the points share one pixel, so that the hit list runs full. CountActiveData then shows
    // that just the hits kept in the list were toggled.
    for (int i = 0; i < 250; ++i) s.datum("P", {{50, -50}});
    layer(s, "L", LTypeLine, 2);
    const int tagged = s.datum("L", {{10, -100}, {190, -100}});
    s.store.SetDatumInfoEx("L", 1, tagged, -1, 0);  // hidden while it is edited
    s.draw();
    EXPECT_EQ(click(s, 50, 50, 0, 1), CMapDataStore::kMaxHits);
    EXPECT_EQ(s.store.CountActiveData(), CMapDataStore::kMaxHits);
    EXPECT_EQ(click(s, 100, 100), 0);
    // Line tags above 0 hide data while LineTagMode is 1.
    s.store.SetDatumInfoEx("L", 1, tagged, 5, 0);
    s.store.lineTagMode = 1;
    // A changed tag or tag mode takes effect on clicks through the next draw, which sets what
    // counts as drawn; hence a draw after each change.
    s.draw();
    EXPECT_EQ(click(s, 100, 100), 0);
    s.store.lineTagMode = 0;
    s.draw();
    EXPECT_EQ(click(s, 100, 100), 1);
    // Nothing is redrawn after this, so the miss that follows comes from the drawn mark alone.
    s.store.findDatumMutable("L", 1, tagged)->drawn = 0;
    EXPECT_EQ(click(s, 100, 100), 0);
    s.store.FreeAll();
    EXPECT_EQ(click(s, 50, 50), 0);
}

// Lines and polygons far from the pixel are passed over without being projected; against
// projecting every point, no answer changes, whatever the view.
TEST(ClickSelection, PassingOverFarOutlinesChangesNoAnswer) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    int hits = 0;
    for (int round = 0; round < 40; ++round) {
        CMapDataStore s;
        s.Init();
        // Zoom varies while pixelsPerMetre stays fixed, so the scale changes from round to round.
        // Some rounds keep rotation at zero or both scale factors equal, to cover the plain views
        // beside the skewed ones.
        s.view().Zoom = 1000 + static_cast<int>(unit(rng) * 5000);
        s.view().pixelsPerMetre = 3779;
        s.view().Rotate = round % 4 == 0 ? 0.0 : unit(rng) * 360 - 180;
        s.view().ScaleX = 0.5 + unit(rng) * 2;
        s.view().ScaleY = round % 3 == 0 ? s.view().ScaleX : 0.5 + unit(rng) * 2;
        const double X0 = unit(rng) * 100 - 50, Y0 = unit(rng) * 100 - 50, offX = unit(rng) * 3, offY = -unit(rng) * 3;
        const DeviceTransform t(s.view(), X0, Y0, offX, offY);
        const int x = 100, y = 70;
        const Point2 at = t.toMap(x, y);
        const double ox = unit(rng) * 40 - 20, oy = unit(rng) * 40 - 20;
        for (int type : {LTypeLine, LTypePolygon}) {
            const std::string code = type == LTypeLine ? "L" : "G";
            s.MakeLayer(code, type);
            s.SetLayerDisplay(code, 1);
            s.SetLayerActive(code, 1);
            s.AllocGroup(code, 1, type, "", 1, ox, oy);
            for (int i = 0; i < 60; ++i) {
                // Outlines around the pixel's map point, some passing close by.
                s.AddDatum(code, 1, i + 1, 0);
                const int n = 2 + static_cast<int>(unit(rng) * 4);
                const double cx = at.x + (unit(rng) - 0.5) * 30, cy = at.y + (unit(rng) - 0.5) * 30;
                double first[2] = {0, 0};
                for (int k = 0; k < n; ++k) {
                    // Points are stored relative to their group, so its origin is taken off here;
                    // the reference below gives the same origin to toScreen, which puts it back.
                    const double px = cx + (unit(rng) - 0.5) * 25 - ox, py = cy + (unit(rng) - 0.5) * 25 - oy;
                    if (k == 0) first[0] = px, first[1] = py;
                    s.AddDatumPoint(code, 1, i + 1, px, py, 0);
                }
                if (type == LTypePolygon) s.AddDatumPoint(code, 1, i + 1, first[0], first[1], 0);
            }
            const int slot = s.FindGroupSlot(code, 1);
            GroupRecord& g = s.groupMutable(slot);
            // No drawing pass runs in this test, and undrawn data are never hit, so the marks that
            // a pass would leave are set by hand.
            g.inView = 1;
            for (DatumRecord& d : g.data) d.drawn = d.inView = 1;
            CMapDataStore::HitList list;
            s.HitDataInGroup(x, y, IntRect{0, 0, 200, 150}, 1, X0, Y0, offX, offY, slot, list);
            std::vector<bool> got(g.data.size(), false);
            // A hit is a pointer to the datum's active flag, so data are recognised by that
            // address. The pointers hold only while g.data is neither resized nor reordered.
            for (std::uint8_t* a : list)
                for (std::size_t i = 0; i < g.data.size(); ++i)
                    if (&g.data[i].active == a) got[i] = true;
            for (std::size_t i = 0; i < g.data.size(); ++i) {
                const DatumRecord& d = g.data[i];
                std::vector<ScreenPoint> px;
                for (const Point3& p : d.points) px.push_back(t.toScreen(p.x, p.y, ox, oy));
                bool want = false;
                if (type == LTypeLine) {
                    for (std::size_t k = 1; k < px.size(); ++k) want = want || regions::inBand(x, y, px[k - 1], px[k]);
                } else {
                    const double w = std::abs(static_cast<double>(d.rect.right) - d.rect.left) * s.view().ScaleX * t.k();
                    const double h = std::abs(static_cast<double>(d.rect.bottom) - d.rect.top) * s.view().ScaleY * t.k();
                    // Larger polygons are tested in map units and could differ from this
                    // reference, which works on projected pixels. The limit makes sure that both
                    // sides answer the same question.
                    ASSERT_LT(std::max(w, h), 1001);
                    std::vector<std::pair<int, int>> rings;
                    rings::PolygonRingsOfPoints(d.points, rings);
                    want = regions::inRings(x, y, px, rings);
                }
                EXPECT_EQ(got[i], want) << "round " << round << " " << code << " datum " << i;
                hits += want;
            }
        }
    }
    // Counts the data that ought to be hit, so that the comparison can't pass on misses alone.
    EXPECT_GT(hits, 100);
}

TEST(RectangleSelection, WholeBoxesInsideTheRectangle) {
    for (int zoom : {3779, 100}) {  // boxes from the data's rectangles, or near 1:1 from their points
        Scene s;
        s.store.view().Zoom = zoom;
        s.store.view().pixelsPerMetre = zoom;
        s.frame.pixelMetric = zoom;
        layer(s, "G", LTypePolygon, 1);
        const int inside = square(s, "G", 20, 20, 60, 60);
        const int across = square(s, "G", 50, 50, 120, 120);
        layer(s, "L", LTypeLine, 2);
        const int line = s.datum("L", {{10, -10}, {50, -50}});
        layer(s, "P", LTypePoint, 3);
        const int point = s.datum("P", {{100, -100}});
        layer(s, "T", LTypeText, 4);
        // The text at (30, 30) falls in some of the rectangles below but never appears in the
        // expected selections: rectangles don't take text.
        s.datum("T", {{30, -30}});
        s.draw();
        // Sorted, this is 5 to 100 both ways. The square and the line fit, the second square
        // reaches 120, and the point at (100, 100) lies on the excluded right and bottom bounds.
        s.store.SelectDataInRect(IntRect{100, 100, 5, 5}, 0, 0, 0, 0, 0);  // corners in any order
        EXPECT_EQ(selected(s.store), (Sel{{"G", inside}, {"L", line}})) << zoom;
        // The right and bottom bounds lie outside.
        s.store.SelectDataInRect(IntRect{5, 5, 50, 61}, 0, 0, 0, 0, 0);
        EXPECT_EQ(selected(s.store), (Sel{})) << zoom;
        s.store.SelectDataInRect(IntRect{5, 5, 61, 61}, 0, 0, 0, 0, 0);
        EXPECT_EQ(selected(s.store), (Sel{{"G", inside}, {"L", line}})) << zoom;
        // The last argument adds to the selection: this small rectangle holds only the point, yet
        // the square and the line stay selected.
        s.store.SelectDataInRect(IntRect{90, 90, 101, 101}, 0, 0, 0, 0, 1);
        EXPECT_EQ(selected(s.store), (Sel{{"G", inside}, {"L", line}, {"P", point}})) << zoom;
        s.store.SelectDataInRect(IntRect{0, 0, 130, 130}, 0, 0, 0, 0, 0);
        EXPECT_EQ(selected(s.store), (Sel{{"G", inside}, {"G", across}, {"L", line}, {"P", point}})) << zoom;
    }
}

TEST(EditPick, EditableLayersOnlyAndTheCycle) {
    Scene s;
    layer(s, "E", LTypePolygon, 2);
    const int e1 = square(s, "E", 10, 10, 90, 90);
    const int e2 = square(s, "E", 20, 20, 80, 80);
    layer(s, "F", LTypePolygon, 1);
    // This square lies over both E squares at the picked pixel but its layer isn't editable, so
    // the pick sees through it and counts 2 hits.
    square(s, "F", 30, 30, 70, 70);
    s.store.SetLayerEditFlag("E", 1);
    s.draw();
    auto pick = [&](int cycle) { return s.store.PickDataForEdit(50, 50, kClient, 1, 0, 0, 0, 0, cycle); };
    EXPECT_EQ(pick(0), 2);
    EXPECT_EQ(selected(s.store), (Sel{{"E", e2}}));
    EXPECT_EQ(pick(1), 2);  // a cycle adds to the selection
    EXPECT_EQ(selected(s.store), (Sel{{"E", e1}, {"E", e2}}));
    // Going back to cycle 0 clears what the cycling had gathered and starts again at the topmost
    // editable datum.
    EXPECT_EQ(pick(0), 2);
    EXPECT_EQ(selected(s.store), (Sel{{"E", e2}}));
}

// The circle is on top at (50, 50) but gives no hint, so the polygon layer below it answers.
// Within that group the first datum wins, g1, though the smaller square drawn later covers the
// same pixel; a click would take the later one.
TEST(HoverHint, FirstDatumOfTheTopGroupAndNoCircles) {
    Scene s;
    layer(s, "C", LTypeCircle, 1);
    s.datum("C", {{50, -50}}, 30);
    layer(s, "G", LTypePolygon, 2);
    const int g1 = square(s, "G", 10, 10, 90, 90);
    square(s, "G", 20, 20, 80, 80);
    layer(s, "L", LTypeLine, 3);
    const int line = s.datum("L", {{100, -120}, {190, -120}});
    s.draw();
    std::string code = "x";
    int grp = -1;
    EXPECT_EQ(s.store.HintSearch(code, grp, 50, 50, kClient, 1, 0, 0, 0, 0), g1);
    EXPECT_EQ(code, "G");
    EXPECT_EQ(s.store.HintSearch(code, grp, 150, 121, kClient, 1, 0, 0, 0, 0), line);
    EXPECT_EQ(code, "L");
    EXPECT_EQ(s.store.HintSearch(code, grp, 150, 10, kClient, 1, 0, 0, 0, 0), -1);
    EXPECT_TRUE(selected(s.store).empty());  // a hint selects nothing
}

TEST(NearestVertex, StoredPointsWithTheirGroupOriginWithin10000MapUnits) {
    Scene s;
    s.store.MakeLayer("L", LTypeLine);
    s.store.SetLayerDisplay("L", 1);
    s.store.AllocGroup("L", 7, LTypeLine, "", 1, 1000, -500);
    s.store.AddDatum("L", 7, 40, 0);
    s.store.AddDatumPoint("L", 7, 40, -990, 480, 0);  // map (10, -20)
    s.store.AddDatumPoint("L", 7, 40, -900, 400, 0);  // map (100, -100)
    s.frame.viewOriginX = -100;
    s.draw();
    int idx = -1, grp = -1;
    double vx = 0, vy = 0;
    // Pixel (150, 90) is map (50, -90) with the view's corner at map (-100, 0).
    EXPECT_EQ(s.store.FindNearestVertex(idx, grp, vx, vy, 150, 90, -100, 0), 40);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(grp, 7);
    EXPECT_EQ(vx, 100);
    EXPECT_EQ(vy, -100);
    // The corner is now 10,110 units left of the nearer vertex and nothing is found. In the next
    // call it is about 9,990 away, within the limit, while the other vertex is still beyond it.
    EXPECT_EQ(s.store.FindNearestVertex(idx, grp, vx, vy, 0, 0, -10100, 0), -1);
    EXPECT_EQ(s.store.FindNearestVertex(idx, grp, vx, vy, 0, 0, -9980, -20), 40);
    EXPECT_EQ(idx, 0);
    s.store.findDatumMutable("L", 7, 40)->drawn = 0;
    EXPECT_EQ(s.store.FindNearestVertex(idx, grp, vx, vy, 150, 90, -100, 0), -1);
}

// Polygons whose one list holds several rings and begins and ends on one point: a square
// whose last hole is drawn from its first vertex, two parts the second of which starts at
// the first's first vertex, and a square with six holes. What is drawn and what a click
// finds are the rings' even-odd fill: no fill inside a hole, no hole in the fill; so too
// where a figure is more than 1,000 pixels across and a click is tested in map units, and
// where a file wrote a ring's closing point twice.
TEST(ClickSelection, HolesOfOneListAreNeitherFilledNorClicked) {
    using Ring = std::vector<std::pair<double, double>>;  // in pixels at scale 1
    const Ring square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    struct Figure {
        std::vector<Ring> rings;
        double cx, cy;  // what the window shows at scale 12
    };
    const std::vector<Figure> figures = {
        {{square, {{50, 50}, {80, 50}, {80, 80}, {50, 50}}, {{0, 0}, {30, 10}, {10, 30}, {0, 0}}}, 55, 55},
        {{{{50, 50}, {90, 50}, {90, 90}, {50, 90}, {50, 50}}, {{50, 50}, {10, 50}, {10, 10}, {50, 10}, {50, 50}}}, 50, 50},
        {{square, {{50, 40}, {50, 50}, {40, 40}, {50, 40}}, {{50, 90}, {40, 90}, {40, 100}, {50, 100}, {50, 90}},
          {{10, 30}, {20, 30}, {20, 40}, {10, 30}}, {{40, 50}, {50, 50}, {50, 60}, {40, 50}},
          {{60, 70}, {70, 60}, {70, 70}, {60, 70}}, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}},
         45, 50},
        // As other programs' files hold them: closing points written twice, before a hole, in
        // a hole before the next, and at the list's end after the last hole from the first vertex.
        {{{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {0, 0}}, {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}}},
         40, 50},
        {{square, {{40, 40}, {60, 40}, {60, 60}, {40, 60}, {40, 40}, {40, 40}}, {{10, 10}, {30, 10}, {30, 30}, {10, 10}}},
         20, 20},
        {{square, {{50, 50}, {80, 50}, {80, 80}, {50, 50}}, {{0, 0}, {30, 10}, {10, 30}, {0, 0}, {0, 0}}}, 10, 10},
    };
    constexpr double kAt = 20;  // the figures' place in the window at scale 1
    // Even-odd test for one ring with a ray towards greater x. Counting an edge only when exactly
    // one end lies above y takes a shared vertex once and skips horizontal edges, so the division
    // never has a zero divisor.
    auto inside = [](const Ring& r, double x, double y) {
        bool in = false;
        for (std::size_t i = 1; i < r.size(); ++i) {
            const auto [ax, ay] = r[i - 1];
            const auto [bx, by] = r[i];
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
        }
        return in;
    };
    auto nearEdge = [](const Ring& r, double x, double y, double within) {
        for (std::size_t i = 1; i < r.size(); ++i) {
            const auto [ax, ay] = r[i - 1];
            const auto [bx, by] = r[i];
            const double dx = bx - ax, dy = by - ay;
            // The place along the edge nearest to the point, held to 0 to 1 so that beyond an end
            // the distance is measured to that end.
            const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            if (std::hypot(x - ax - t * dx, y - ay - t * dy) < within) return true;
        }
        return false;
    };
    // An empty scene serves as background: a pixel counts as drawn where it differs from this
    // image, so the check needs no knowledge of the colours used.
    const QImage blank = Scene().draw();
    for (double scale : {1.0, 12.0})
        for (std::size_t f = 0; f < figures.size(); ++f) {
            SCOPED_TRACE(testing::Message() << "figure " << f << " at scale " << scale);
            Scene s;
            layer(s, "A", LTypePolygon, 1);
            const int id = 1;
            s.store.AddDatum("A", 1, id, 0);
            for (const Ring& r : figures[f].rings)
                for (auto [x, y] : r) s.store.AddDatumPoint("A", 1, id, x * scale + kAt, -(y * scale + kAt), 0.0);
            if (scale > 1) {
                // At scale 12 the 100 unit square is 1,200 pixels wide, so the window shows a part
                // of it around (cx, cy). For cx = 55 the origin is 55 * 12 + 20 - 100 = 580, which
                // puts 55 at pixel 100.
                s.frame.viewOriginX = figures[f].cx * scale + kAt - 100;
                s.frame.viewOriginY = figures[f].cy * scale + kAt - 75;
            }
            const QImage img = s.draw();
            int wrong = 0, filled = 0, clickedWrong = 0, empty = 0;
            for (int py = 0; py < 150; ++py)
                for (int px = 0; px < 200; ++px) {
                    // Takes the pixel's centre back to the figure's units: pixel 100 with origin
                    // 580 gives (100.5 + 580 - 20) / 12, about 55.04.
                    const double x = (px + 0.5 + s.frame.viewOriginX - kAt) / scale;
                    const double y = (py + 0.5 + s.frame.viewOriginY - kAt) / scale;
                    bool in = false, edge = false;
                    for (const Ring& r : figures[f].rings)
                        in ^= inside(r, x, y), edge = edge || nearEdge(r, x, y, 2.5 / scale);
                    // Nor the window's outermost pixels, which a figure across it leaves unpainted.
                    if (edge || px == 0 || py == 0 || px == 199 || py == 149) continue;
                    const bool drawn = (img.pixel(px, py) & 0xFFFFFF) != (blank.pixel(px, py) & 0xFFFFFF);
                    wrong += drawn != in;
                    filled += drawn;
                    empty += !drawn;
                    // One pixel in nine is clicked, to spare time. A plain click clears what the
                    // one before selected, so the selection afterwards shows this pixel's answer
                    // alone.
                    if (px % 3 == 0 && py % 3 == 0) {
                        click(s, px, py);
                        clickedWrong += (selected(s.store) == Sel{{"A", id}}) != in;
                    }
                }
            // Makes sure that the window showed a good deal of both fill and background, since
            // zero wrong pixels would prove little in a view of only one.
            EXPECT_GT(filled, 1000);
            EXPECT_GT(empty, 1000);
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(clickedWrong, 0);
        }
}

}  // namespace
}  // namespace dorn::mapcontrol::test
