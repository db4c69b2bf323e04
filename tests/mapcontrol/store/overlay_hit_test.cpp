// Hit tests of the overlay objects: what lies under a pixel, point markers, the nearest
// point and insertion positions.

#include "mapcontrol/store/pixel_transform.h"
#include "tests/mapcontrol/render/render_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dorn::mapcontrol::test {
namespace {

// A store at one map unit per pixel at the given zoom, the view's corner at map (0, 0): map
// (x, y) lands on pixel (x, -y).
void oneUnitPerPixel(CMapDataStore& s, int zoom) {
    s.view().Zoom = zoom;
    s.view().pixelsPerMetre = zoom;
}

int addObject(CMapDataStore& s, int type, std::vector<Point2> pts, COLORREF color = 0xFF, int line = 0) {
    const int id = s.AddOverlayObject(type, line, color, 1);
    for (const Point2& p : pts) s.AddOverlayPoint(id, p.x, p.y);
    return id;
}

struct HitCase {
    const char* what;
    int type;
    std::vector<Point2> pts;
    int zoom;
    int x, y;
    bool hit;
};

TEST(OverlayHits, ObjectUnderAPixelByType) {
    const std::vector<Point2> square = {{20, -20}, {80, -20}, {80, -80}, {20, -80}, {20, -20}};
    const std::vector<HitCase> cases = {
        // Zoom 25,000: pick size 4; the square's right and bottom columns lie outside.
        {"point, 3 right", LTypePoint, {{50, -50}}, 25000, 53, 50, true},
        {"point, 4 right", LTypePoint, {{50, -50}}, 25000, 54, 50, false},
        {"point, 5 right", LTypePoint, {{50, -50}}, 25000, 55, 50, false},
        {"point, 4 left", LTypePoint, {{50, -50}}, 25000, 46, 50, true},
        {"point at zoom 100,001: size 1", LTypePoint, {{50, -50}}, 100001, 51, 50, false},
        {"horizontal line, 1 above", LTypeLine, {{10, -50}, {90, -50}}, 3779, 50, 49, true},
        {"horizontal line, 2 above", LTypeLine, {{10, -50}, {90, -50}}, 3779, 50, 48, true},
        {"horizontal line, 3 above", LTypeLine, {{10, -50}, {90, -50}}, 3779, 50, 47, false},
        {"horizontal line, 2 below", LTypeLine, {{10, -50}, {90, -50}}, 3779, 50, 52, false},
        {"horizontal line, past its end", LTypeLine, {{10, -50}, {90, -50}}, 3779, 95, 50, false},
        {"vertical line, 1 left", LTypeLine, {{50, -10}, {50, -90}}, 3779, 49, 50, true},
        {"vertical line, 3 left", LTypeLine, {{50, -10}, {50, -90}}, 3779, 47, 50, false},
        {"diagonal line, on it", LTypeLine, {{10, -10}, {90, -90}}, 3779, 50, 50, true},
        {"diagonal line, 6 below", LTypeLine, {{10, -10}, {90, -90}}, 3779, 50, 56, false},
        {"second segment", LTypeLine, {{10, -10}, {10, -50}, {90, -50}}, 3779, 60, 50, true},
        {"line of one point", LTypeLine, {{50, -50}}, 3779, 50, 50, false},
        {"circle, 9 from the centre", LTypeCircle, {{50, -50}, {60, -50}}, 3779, 59, 50, true},
        {"circle, 11 from the centre", LTypeCircle, {{50, -50}, {60, -50}}, 3779, 61, 50, false},
        {"circle, 9 up", LTypeCircle, {{50, -50}, {60, -50}}, 3779, 50, 41, true},
        {"circle of one point", LTypeCircle, {{50, -50}}, 3779, 50, 50, false},
        {"ellipse, centre", LTypeEllipse, {{20, -40}, {80, -60}}, 3779, 50, 50, true},
        {"ellipse, near its left end", LTypeEllipse, {{20, -40}, {80, -60}}, 3779, 21, 50, true},
        {"ellipse, corner of its box", LTypeEllipse, {{20, -40}, {80, -60}}, 3779, 22, 41, false},
        {"polygon, inside", LTypePolygon, square, 3779, 50, 50, true},
        {"polygon, outside", LTypePolygon, square, 3779, 10, 50, false},
        {"polygon of one point", LTypePolygon, {{50, -50}}, 3779, 50, 50, false},
        {"other type", 6, square, 3779, 50, 50, false},
    };
    for (const HitCase& c : cases) {
        CMapDataStore s;
        s.Init();
        oneUnitPerPixel(s, c.zoom);
        const int id = addObject(s, c.type, c.pts);
        EXPECT_EQ(s.HitOverlayObject(c.x, c.y, 0, 0, 0, 0), c.hit ? id : -1) << c.what;
    }
    CMapDataStore empty;
    empty.Init();
    EXPECT_EQ(empty.HitOverlayObject(0, 0, 0, 0, 0, 0), -1);
}

TEST(OverlayHits, FirstObjectInListOrderWins) {
    CMapDataStore s;
    s.Init();
    oneUnitPerPixel(s, 3779);
    const int empty = s.AddOverlayObject(LTypePolygon, 0, 0, 1);  // no points: passed over
    const int below = addObject(s, LTypePolygon, {{10, -10}, {60, -10}, {60, -60}, {10, -60}, {10, -10}});
    const int above = addObject(s, LTypePolygon, {{40, -40}, {90, -40}, {90, -90}, {40, -90}, {40, -40}});
    EXPECT_NE(empty, below);
    EXPECT_EQ(s.HitOverlayObject(50, 50, 0, 0, 0, 0), below);  // drawn below, hit first
    EXPECT_EQ(s.HitOverlayObject(80, 80, 0, 0, 0, 0), above);
    s.DeleteOverlayObject(below);
    EXPECT_EQ(s.HitOverlayObject(50, 50, 0, 0, 0, 0), above);
}

// Every pixel well inside the drawn polygon hits it and every pixel well outside misses,
// whatever the rotation, the scale factors and the view origin.
TEST(OverlayHits, PolygonFollowsWhatWasDrawn) {
    struct View {
        double rotate, scaleX, scaleY;
    };
    for (const View v : {View{0, 1, 1}, View{90, 1, 1}, View{30, 2, 0.5}, View{-135, 1.5, 1.5}}) {
        Scene s;
        const int id = addObject(s.store, LTypePolygon, {{0, 0}, {40, 0}, {40, -30}, {20, -15}, {0, -30}, {0, 0}},
                                 0x0000FF);
        s.store.view().Rotate = v.rotate;
        s.store.view().ScaleX = v.scaleX;
        s.store.view().ScaleY = v.scaleY;
        // Put the polygon's middle at the window's middle.
        const ScreenPoint mid = DeviceTransform(s.store.view(), 0, 0, 0, 0).toScreen(20, -15, 0, 0);
        s.frame.viewOriginX = mid.x - 100;
        s.frame.viewOriginY = mid.y - 75;
        const QImage img = s.draw(QSize(200, 150));
        auto painted = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000; };
        int inside = 0, checked = 0;
        for (int y = 2; y < 148; ++y)
            for (int x = 2; x < 198; ++x) {
                bool all = true, none = true;
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) (painted(x + dx, y + dy) ? none : all) = false;
                if (!all && !none) continue;  // near an edge
                ++checked;
                inside += all;
                ASSERT_EQ(s.store.HitOverlayObject(x, y, s.frame.viewOriginX, s.frame.viewOriginY, 0, 0),
                          all ? id : -1)
                    << "rotate " << v.rotate << " at " << x << "," << y;
            }
        EXPECT_GT(inside, 100) << v.rotate;
        EXPECT_GT(checked, 20000) << v.rotate;
    }
}

TEST(OverlayHits, PendingScrollOffsetMovesTheShapes) {
    CMapDataStore s;
    s.Init();
    oneUnitPerPixel(s, 3779);
    s.view().ScaleX = 2;
    const int poly = addObject(s, LTypePolygon, {{10, -10}, {30, -10}, {30, -30}, {10, -30}, {10, -10}});
    const int line = addObject(s, LTypeLine, {{100, -50}, {140, -50}});
    for (auto [x, y, id] : {std::tuple{40, 20, poly}, std::tuple{230, 50, line}}) {
        EXPECT_EQ(s.HitOverlayObject(x, y, 0, 0, 0, 0), id);
        EXPECT_EQ(s.HitOverlayObject(x + 7, y - 5, 0, 0, 7, -5), id);
        EXPECT_EQ(s.HitOverlayObject(x, y, 0, 0, 70, 50), -1);
    }
}

TEST(OverlayHits, MarkersOfActiveObjects) {
    CMapDataStore s;
    s.Init();
    oneUnitPerPixel(s, 3779);
    const int passive = addObject(s, LTypeLine, {{10, -20}, {50, -20}});
    const int line = addObject(s, LTypeLine, {{10, -50}, {30, -50}, {50, -50}, {70, -50}, {90, -50}});
    s.SetOverlayActive(line, 1);
    const IntRect client{0, 0, 200, 150};
    int idx = -1;
    EXPECT_EQ(s.HitActiveOverlayPoint(10, 20, client, 0, 0, 0, 0, idx), -1);  // not active
    EXPECT_EQ(idx, 0);
    s.SetOverlayActive(passive, 1);
    EXPECT_EQ(s.HitActiveOverlayPoint(46, 20, client, 0, 0, 0, 0, idx), passive);
    EXPECT_EQ(idx, 1);
    s.SetOverlayActive(passive, 0);
    struct Case {
        int x, y, id, index;
    };
    for (const Case c : {Case{6, 50, line, 0},       // 4 left of the first point: radius 5
                         Case{86, 50, line, 4},      // 4 left of the last
                         Case{26, 50, -1, 0},        // 4 left of an inner point: radius 3
                         Case{28, 50, line, 1},      // 2 left of it
                         Case{50, 52, line, 2}}) {
        EXPECT_EQ(s.HitActiveOverlayPoint(c.x, c.y, client, 0, 0, 0, 0, idx), c.id) << c.x;
        EXPECT_EQ(idx, c.index) << c.x;
    }
    // Points outside the rectangle are passed over; its bounds count as inside.
    EXPECT_EQ(s.HitActiveOverlayPoint(86, 50, IntRect{0, 0, 89, 150}, 0, 0, 0, 0, idx), -1);
    EXPECT_EQ(s.HitActiveOverlayPoint(86, 50, IntRect{0, 0, 90, 50}, 0, 0, 0, 0, idx), line);
}

TEST(OverlayHits, NearestPoint) {
    CMapDataStore s;
    s.Init();
    oneUnitPerPixel(s, 3779);
    const int a = addObject(s, LTypeLine, {{0, 0}, {100, 0}, {100, -100}, {0, -100}});
    const int b = addObject(s, LTypeLine, {{300, -300}, {320, -300}});
    int i1 = -1, i2 = -1;
    double nx = -1, ny = -1;
    // Pixel (98, 10) is map (98, -10): nearest is point 1, whose next neighbour (2) is nearer
    // than the previous one (0).
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 98, 10, 0, 0), a);
    EXPECT_EQ(i1, 1);
    EXPECT_EQ(i2, 2);
    EXPECT_EQ(nx, 100);
    EXPECT_EQ(ny, 0);
    // The first point's previous neighbour is the last one.
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 2, 90, 0, 0), a);
    EXPECT_EQ(i1, 3);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 1, 10, 0, 0), a);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 3);
    // Only active objects when asked.
    EXPECT_EQ(s.FindNearestOverlayPoint(1, i1, i2, nx, ny, 98, 10, 0, 0), -1);
    s.SetOverlayActive(b, 1);
    EXPECT_EQ(s.FindNearestOverlayPoint(1, i1, i2, nx, ny, 98, 10, 0, 0), b);
    // A point being moved does not snap to itself.
    s.MoveOnOrgPnt(a, 1);
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 98, 10, 0, 0), a);
    EXPECT_EQ(i1, 2);
    s.MoveOffOrgPnt();
    // The view origin moves the pixel's map point; nothing within 10,000 map units is none.
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 98, 10, 200, 290), b);
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 0, 0, 10400, 0), -1);
    EXPECT_EQ(i1, 0);
    EXPECT_EQ(i2, 0);
    EXPECT_EQ(nx, 0);
    EXPECT_EQ(s.FindNearestOverlayPoint(0, i1, i2, nx, ny, 0, 0, 9900, 0), b);
}

struct InsertCase {
    const char* what;
    int type;
    std::vector<Point2> pts;
    Point2 q;
    int result, other;
    Point2 a, b;
};

TEST(OverlayHits, InsertionPosition) {
    const std::vector<Point2> ring = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const std::vector<Point2> line = {{0, 0}, {100, 0}, {200, 0}, {300, 0}};
    const std::vector<InsertCase> cases = {
        // Next to the first corner, nearer the side towards the fourth: between the fourth
        // corner and the closing point.
        {"ring seam", LTypePolygon, ring, {2, 10}, 4, 3, {0, 0}, {0, 100}},
        {"ring seam, other side", LTypePolygon, ring, {10, 2}, 1, 0, {0, 0}, {100, 0}},
        {"ring side", LTypePolygon, ring, {98, 60}, 2, 1, {100, 100}, {100, 0}},
        {"beyond the last point", LTypeLine, line, {350, 5}, 4, 3, {300, 0}, {300, 0}},
        {"before the first point", LTypeLine, line, {-50, 5}, 0, 0, {0, 0}, {0, 0}},
        {"middle of a line", LTypeLine, line, {140, 3}, 2, 1, {100, 0}, {200, 0}},
        {"middle, nearer before", LTypeLine, line, {190, 3}, 2, 1, {200, 0}, {100, 0}},
    };
    for (const InsertCase& c : cases) {
        CMapDataStore s;
        s.Init();
        const int id = addObject(s, c.type, c.pts);
        double ax = -1, ay = -1, bx = -1, by = -1;
        int other = -1;
        EXPECT_EQ(s.FindOverlayInsertPosition(id, c.q.x, c.q.y, ax, ay, bx, by, other, 0), c.result) << c.what;
        EXPECT_EQ(other, c.other) << c.what;
        EXPECT_EQ((Point2{ax, ay}), c.a) << c.what;
        EXPECT_EQ((Point2{bx, by}), c.b) << c.what;
    }
}

TEST(OverlayHits, InsertionPositionReuseAndFailures) {
    CMapDataStore s;
    s.Init();
    const int line = addObject(s, LTypeLine, {{0, 0}, {100, 0}, {200, 0}});
    const int one = addObject(s, LTypeLine, {{0, 0}});
    double ax, ay, bx, by;
    int other = -1;
    EXPECT_EQ(s.FindOverlayInsertPosition(line, 140, 3, ax, ay, bx, by, other, 0), 2);
    // Reuse takes the remembered points whatever the new map point is; the nearest index is
    // now the one the last call returned.
    EXPECT_EQ(s.FindOverlayInsertPosition(line, -500, 0, ax, ay, bx, by, other, 1), 2);
    EXPECT_EQ(s.overlayInsert.n, 2);
    EXPECT_EQ(ax, 100);
    EXPECT_EQ(bx, 200);
    EXPECT_EQ(s.FindOverlayInsertPosition(one, 0, 0, ax, ay, bx, by, other, 0), -1);
    EXPECT_EQ(s.FindOverlayInsertPosition(99, 0, 0, ax, ay, bx, by, other, 0), -1);
    // Points that close no ring and a two-point circle stay inside their lists.
    const int open = addObject(s, LTypePolygon, {{0, 0}, {100, 0}, {100, 100}});
    EXPECT_EQ(s.FindOverlayInsertPosition(open, -5, -5, ax, ay, bx, by, other, 0), 1);
    EXPECT_EQ(s.FindOverlayInsertPosition(open, 105, 120, ax, ay, bx, by, other, 0), 2);
    const int circle = addObject(s, LTypeCircle, {{0, 0}, {10, 0}});
    EXPECT_EQ(s.FindOverlayInsertPosition(circle, 12, 0, ax, ay, bx, by, other, 0), 1);
    s.FreeAll();
    EXPECT_EQ(s.FindOverlayInsertPosition(line, 140, 3, ax, ay, bx, by, other, 0), -1);
}

}  // namespace
}  // namespace dorn::mapcontrol::test
