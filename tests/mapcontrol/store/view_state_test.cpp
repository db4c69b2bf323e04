// Numeric helpers and the view transforms.

#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/store/view_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace dorn::mapcontrol;

namespace {

TEST(StoreNumeric, RoundToLong) {
    // The results are those of adding 0.5 and cutting toward zero: -2.6 becomes -2.1 and then -2,
    // where rounding to the nearest would give -3. A value beyond the range, such as 1e20, stops
    // at the largest 32-bit integer.
    struct Case {
        double x;
        int expect;
    } cases[] = {{-2.5, -2}, {2.5, 3}, {-2.6, -2}, {2.4, 2}, {0.0, 0}, {-0.4, 0}, {1e20, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(CMapDataStore::RoundToLong(c.x), c.expect) << c.x;
    // Converting NaN to an integer is undefined in C++, and range checks do not catch it because
    // its comparisons are false. Here it has to give 0.
    EXPECT_EQ(CMapDataStore::RoundToLong(std::nan("")), 0);
}

TEST(StoreNumeric, MulDiv) {
    // The second argument is the divisor: 100 × 10000 / 3779 = 264.6, rounded to 265. The real
    // form keeps its fraction, and the inverse goes back with 250 × 4000 / 10000 = 100.
    EXPECT_EQ(CMapDataStore::MulDivRound(100, 3779, 10000), 265);  // pixels to whole map units
    EXPECT_DOUBLE_EQ(CMapDataStore::MulDivReal(100, 4000, 10000), 250.0);
    EXPECT_DOUBLE_EQ(CMapDataStore::MulDivRealInv(250, 4000, 10000), 100.0);
}

TEST(StoreNumeric, Hypot) {
    struct Case {
        double dx, dy, expect;
    } cases[] = {{3, 4, 5}, {0, 7, 7}, {-7, 0, 7}, {0, 0, 0}, {1, 1, std::sqrt(2.0)}, {-5, 12, 13}};
    for (const auto& c : cases) EXPECT_NEAR(CMapDataStore::Hypot(c.dx, c.dy), c.expect, 1e-9) << c.dx << "," << c.dy;
    // Leg ratios up to equal legs are held against std::hypot, with an allowed error of 1e-12 of
    // the longer leg.
    for (double a : {0.1, 0.5, 0.9, 1.0})
        EXPECT_NEAR(CMapDataStore::Hypot(1e6, a * 1e6), std::hypot(1e6, a * 1e6), 1e-12 * 1e6) << a;
}

TEST(StoreNumeric, PointSegmentDistance) {
    struct Case {
        double px, py, x1, y1, x2, y2, expect;
    } cases[] = {
        {5, 3, 0, 0, 10, 0, 3},    // beside the middle
        {-3, 4, 0, 0, 10, 0, 5},   // before the start: distance to it
        {13, 4, 0, 0, 10, 0, 5},   // beyond the end
        {3, 4, 0, 0, 0, 0, 5},     // zero-length segment
        {0, 0, 0, 0, 10, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CMapDataStore::PointSegmentDistance(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.expect, 1e-12);
}

TEST(StoreNumeric, Rotation) {
    double x = 1.2345678901234, y = -9.87654321;
    const double x0 = x, y0 = y;
    // A turn by 0 has to leave both coordinates bit for bit as they were, hence the comparison of
    // bytes.
    CMapDataStore::RotateByDegrees(&x, &y, 0.0);
    EXPECT_EQ(std::memcmp(&x, &x0, sizeof x), 0);
    EXPECT_EQ(std::memcmp(&y, &y0, sizeof y), 0);
    x = 1, y = 0;
    CMapDataStore::RotateByDegrees(&x, &y, 90);
    // A positive angle turns (1, 0) toward negative y. The expected values must use the method's
    // own factor, since at 90 degrees it is off from pi / 180 by about 1e-6 in the angle, too much
    // for the exact comparisons below.
    const double a = -90 * 0.01745328;
    EXPECT_DOUBLE_EQ(x, std::cos(a));
    EXPECT_DOUBLE_EQ(y, std::sin(a));
    EXPECT_NE(x, std::cos(-M_PI / 2));  // the factor is not pi/180
    EXPECT_NEAR(y, -1, 1e-6);
    double px = 20, py = 10;
    // This method takes radians. The point lies 10 beyond the centre in x and ends 10 before it in
    // y, the same sense of turning as above.
    CMapDataStore::RotateAboutPoint(M_PI / 2, 10, 10, &px, &py);
    EXPECT_NEAR(px, 10, 1e-12);
    EXPECT_NEAR(py, 0, 1e-12);
}

TEST(StoreNumeric, MeshOffsetXY) {
    // A code is read as six digits: two for y and two for x in steps of 80000, then one for y and
    // one for x in steps of 10000. The result is code minus base, so 533935 against 533946 gives
    // (5 - 6) and (3 - 4) steps, -10000 on each axis.
    struct Case {
        int base, code, x, y;
    } cases[] = {
        {0, 533946, 39 * 80000 + 6 * 10000, 53 * 80000 + 4 * 10000},
        {533946, 533946, 0, 0},
        {533946, 533935, -10000 - 10000 * 0, 0 - 10000},  // 53 39 3 5 against 53 39 4 6
        {523900, 533900, 0, 80000},
        {0, 7, 7 * 10000, 0},  // "000007"
    };
    for (const auto& c : cases) {
        std::int32_t x = -1, y = -1;
        EXPECT_TRUE(CMapDataStore::MeshOffsetXY(c.base, c.code, &x, &y));
        EXPECT_EQ(x, c.x) << c.code;
        EXPECT_EQ(y, c.y) << c.code;
    }
}

ViewFrame frame(int pixelMetric) {
    ViewFrame f;
    f.pixelMetric = pixelMetric;
    return f;
}

TEST(StoreView, ScreenAndMap) {
    ViewFrame f = frame(4000);
    f.viewOriginX = 100;
    f.viewOriginY = -500;  // map y 500 at the top edge
    // One pixel is 10000 / 4000 = 2.5 map units, so 40 pixels are 100. In x they add to the
    // origin, 100 + 100; in y the map runs against the screen, 500 - 100.
    EXPECT_DOUBLE_EQ(f.GetScreenPosX(0, 10000), 100);
    EXPECT_DOUBLE_EQ(f.GetScreenPosX(40, 10000), 200);
    EXPECT_DOUBLE_EQ(f.GetScreenPosY(0, 10000), 500);
    EXPECT_DOUBLE_EQ(f.GetScreenPosY(40, 10000), 400);
    // The Ex forms take the offset as an argument in place of the stored origin and do not turn y
    // round, so both axes give 7 + 100.
    EXPECT_DOUBLE_EQ(f.GetScreenPosXEx(40, 7, 10000), 107);
    EXPECT_DOUBLE_EQ(f.GetScreenPosYEx(0, 7, 10000), 7);
    EXPECT_DOUBLE_EQ(f.GetScreenPosYEx(40, 7, 10000), 107);
    EXPECT_EQ(f.MapToScreenX(200, 10000), 40);
    EXPECT_EQ(f.MapToScreenY(400, 10000), 40);
    // Before the display has been measured nothing divides by zero.
    ViewFrame z = frame(0);
    z.viewOriginY = 3;
    // The pixel part becomes 0 and only the origin remains, with its sign turned for y.
    EXPECT_DOUBLE_EQ(z.GetScreenPosX(50, 10000), 0);
    EXPECT_DOUBLE_EQ(z.GetScreenPosY(0, 10000), -3);
}

// The client area is 400 x 400 pixels: 1,000 map units at zoom 10,000 and metric 4,000.
TEST(StoreView, ScrollClamps) {
    // The origin may run from -10000 to the bound less the 1,000 visible units: 18000 + 5000 stops
    // at 19000. If one axis has a bound below 1,000, that axis goes to -10000; if both do, the
    // scroll is refused and the origin stays.
    struct Case {
        const char* name;
        double areaRight, areaBottom;
        double startX, startY, dx, dy;
        int result;
        double x, y;
        bool moved;
    } cases[] = {
        {"free move", 20000, 20000, 0, 0, 100, -200, 1, 100, -200, true},
        {"bottom edge clamps", 20000, 20000, 0, 18000, 0, 5000, 1, 0, 19000, true},
        {"top edge clamps", 20000, 20000, 0, 0, 0, -20000, 1, 0, -10000, true},
        {"left edge clamps", 20000, 20000, -9000, 0, -5000, 0, 1, -10000, 0, true},
        {"view taller than the bound sits at the top", 20000, 900, 0, 0, 0, 300, 1, 0, -10000, true},
        {"both axes too large: refused", 900, 900, 5, 5, 100, 100, 0, 5, 5, false},
        {"both clamped: no move", 20000, 20000, 19000, 19000, 50, 50, 1, 19000, 19000, false},
    };
    for (const auto& c : cases) {
        ViewFrame f = frame(4000);
        f.AreaRight = c.areaRight;
        f.AreaBottom = c.areaBottom;
        f.viewOriginX = c.startX;
        f.viewOriginY = c.startY;
        const auto r = f.ScrollBy(c.dx, c.dy, 400, 400, 10000);
        EXPECT_EQ(r.result, c.result) << c.name;
        EXPECT_DOUBLE_EQ(f.viewOriginX, c.x) << c.name;
        EXPECT_DOUBLE_EQ(f.viewOriginY, c.y) << c.name;
        // A result of 1 does not mean that the view moved: at 19000 on both axes a further 50 is
        // accepted but changes nothing.
        EXPECT_EQ(r.moved, c.moved) << c.name;
        EXPECT_EQ(r.oldX, c.startX);
    }
}

TEST(StoreView, ZoomKeepsTheCentre) {
    ViewFrame f = frame(4000);
    f.viewOriginX = 0;
    f.viewOriginY = 0;
    // 400 px at zoom 10,000 is 1,000 units; the centre is at 500.
    EXPECT_EQ(f.ZoomKeepingCentre(10000, 20000, 400, 400), 20000);
    // At zoom 20,000 a pixel is 5 units and half the window 1,000, so the origin has to go back to
    // -500 to keep 500 in the middle.
    EXPECT_DOUBLE_EQ(f.viewOriginX + f.pixelsToMap(200, 20000), 500);
    EXPECT_DOUBLE_EQ(f.viewOriginY + f.pixelsToMap(200, 20000), 500);
    // The zoom asked for is held between 1 and kMaxZoom, and the limited value is what comes back.
    EXPECT_EQ(f.ZoomKeepingCentre(20000, 0, 400, 400), 1);
    EXPECT_EQ(f.ZoomKeepingCentre(1, 2000000000, 400, 400), kMaxZoom);
}

}  // namespace
