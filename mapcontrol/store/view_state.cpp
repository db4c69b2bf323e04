// Numeric helpers of the store and the view transforms.

#include "mapcontrol/store/view_state.h"

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace dorn::mapcontrol {

// Supplies the store's saturating, rounding, distance, rotation and mesh arithmetic, and converts
// between client pixels and map coordinates. NaN becomes 0 and out-of-range values stop at the
// 32-bit limits, so no cast to an integer is undefined; the rounding helpers and the map-to-pixel
// conversions end here. Pixel lengths become map lengths through pixelsToMap, which the
// pixel-to-map conversions and ScrollBy share. ScrollBy and ZoomKeepingCentre change the view
// origin that the conversions read, while the zoom stays with the caller.
std::int32_t CMapDataStore::TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Truncation is towards zero after the half is added: 2.5 gives 3, but -2.7 gives -2.
std::int32_t CMapDataStore::RoundToLong(double x) { return TruncToInt(x + 0.5); }

// Computes a * c / b in double, so the product cannot overflow: (10, 4, 3) gives 7.5, then 8.
std::int32_t CMapDataStore::MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
    return RoundToLong(static_cast<double>(a) * (static_cast<double>(c) / static_cast<double>(b)));
}

double CMapDataStore::MulDivReal(double x, std::int32_t b, std::int32_t c) {
    return static_cast<double>(c) * x / static_cast<double>(b);
}

double CMapDataStore::MulDivRealInv(double x, std::int32_t b, std::int32_t c) {
    return static_cast<double>(b) * x / static_cast<double>(c);
}

// Iterates without squaring the full lengths, so large inputs do not overflow midway. For (3, 4),
// p goes from 4 to about 4.986, then to about 5, while q shrinks towards 0.
double CMapDataStore::Hypot(double dx, double dy) {
    double p = std::max(std::abs(dx), std::abs(dy));
    double q = std::min(std::abs(dx), std::abs(dy));
    // Also catches two zero inputs, which would otherwise divide 0 by 0 in the loop.
    if (q == 0.0) return p;
    if (p == 0.0) return q;
    for (int i = 0; i < 3; ++i) {
        const double r = (q / p) * (q / p);
        const double s = r / (4.0 + r);
        p = p + 2.0 * p * s;
        q = q * s;
    }
    return p;
}

double CMapDataStore::PointSegmentDistance(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    // d . (A - P) >= 0: P lies before A.
    if (dx * (x1 - px) + dy * (y1 - py) >= 0.0) return std::sqrt((px - x1) * (px - x1) + (py - y1) * (py - y1));
    if (dx * (x2 - px) + dy * (y2 - py) <= 0.0) return std::sqrt((px - x2) * (px - x2) + (py - y2) * (py - y2));
    // Twice the triangle's area over the base length. A zero-length segment never gets here,
    // because its first test is 0 >= 0.
    return std::abs(dy * (px - x1) - dx * (py - y1)) / std::sqrt(dx * dx + dy * dy);
}

void CMapDataStore::RotateByDegrees(double* x, double* y, double angle) {
    if (angle == 0.0) return;
    // The factor is 0.01745328, not pi/180: every rotation by Rotate uses it.
    const double a = -angle * 0.01745328;
    const double c = std::cos(a), s = std::sin(a);
    // Both results need the old x and y, so neither is written until both are known. An angle of
    // 90 takes (1, 0) to about (0, -1).
    const double nx = c * *x - s * *y;
    const double ny = s * *x + c * *y;
    *x = nx;
    *y = ny;
}

void CMapDataStore::RotateAboutPoint(double angleRadians, std::int32_t cx, std::int32_t cy, double* x, double* y) {
    const double a = -angleRadians;
    const double c = std::cos(a), s = std::sin(a);
    const double dx = *x - cx, dy = *y - cy;
    *x = cx + c * dx - s * dy;
    *y = cy + s * dx + c * dy;
}

// The first and fifth digits give y, the third and sixth x, each group with its neighbours as
// sliced below: from 523400 to 533412, y is 80000 + 10000 = 90000 and x is 20000.
bool CMapDataStore::MeshOffsetXY(std::int32_t base, std::int32_t code, std::int32_t* x, std::int32_t* y) {
    // Digit groups of the "%06ld" text: PP QQ R S. Longer texts shift the groups, as the
    // text form does.
    auto digits = [](std::int32_t v, char* out) {
        std::snprintf(out, 16, "%06ld", static_cast<long>(v));
    };
    auto num = [](const char* s, int from, int len) {
        long v = 0;
        bool neg = false;
        for (int i = from; i < from + len && s[i]; ++i) {
            // A minus sign takes up a character of its group and negates only that group.
            if (s[i] == '-')
                neg = true;
            else if (s[i] >= '0' && s[i] <= '9')
                v = v * 10 + (s[i] - '0');
        }
        return neg ? -v : v;
    };
    char b[16], c[16];
    digits(base, b);
    digits(code, c);
    const long dy = (num(c, 0, 2) - num(b, 0, 2)) * 80000 + (num(c, 4, 1) - num(b, 4, 1)) * 10000;
    const long dx = (num(c, 2, 2) - num(b, 2, 2)) * 80000 + (num(c, 5, 1) - num(b, 5, 1)) * 10000;
    *x = static_cast<std::int32_t>(dx);
    *y = static_cast<std::int32_t>(dy);
    return true;
}

// ---------------------------------------------------------------------------------------
// View frame

double ViewFrame::pixelsToMap(double n, std::int32_t zoom) const {
    if (pixelMetric <= 0) return 0.0;
    return CMapDataStore::MulDivReal(n, pixelMetric, zoom);
}

double ViewFrame::GetScreenPosX(double px, std::int32_t zoom) const { return viewOriginX + pixelsToMap(px, zoom); }

double ViewFrame::GetScreenPosY(double py, std::int32_t zoom) const {
    // The origin holds negated map y, so the sum is negated back.
    return -(viewOriginY + pixelsToMap(py, zoom));
}

double ViewFrame::GetScreenPosXEx(double px, double geoX, std::int32_t zoom) const {
    return geoX + pixelsToMap(px, zoom);
}

double ViewFrame::GetScreenPosYEx(double py, double geoY, std::int32_t zoom) const {
    return geoY + pixelsToMap(py, zoom);
}

std::int32_t ViewFrame::MapToScreenX(double x, std::int32_t zoom) const {
    if (zoom == 0) return 0;
    return CMapDataStore::TruncToInt((x - viewOriginX) * pixelMetric / zoom + 0.5);
}

std::int32_t ViewFrame::MapToScreenY(double y, std::int32_t zoom) const {
    if (zoom == 0) return 0;
    return CMapDataStore::TruncToInt((-y - viewOriginY) * pixelMetric / zoom + 0.5);
}

ViewFrame::ScrollResult ViewFrame::ScrollBy(double dx, double dy, int clientWidth, int clientHeight,
                                            std::int32_t zoom) {
    ScrollResult r;
    r.oldX = viewOriginX;
    r.oldY = viewOriginY;
    const double w = pixelsToMap(clientWidth, zoom);
    const double h = pixelsToMap(clientHeight, zoom);
    if (h > AreaBottom && w > AreaRight) return r;
    const double nx = viewOriginX + dx, ny = viewOriginY + dy;
    // One axis: a view at least as large as the bound sits at the near bound; otherwise the
    // proposed origin is clamped so that the view stays between the two bounds.
    auto clampAxis = [](double proposed, double size, double nearBound, double farBound) {
        if (farBound <= size) return nearBound;
        if (proposed <= nearBound) return nearBound;
        // With a far bound of 20000 and a view of 5000, a proposed 17000 becomes 15000.
        if (proposed + size >= farBound) return farBound - size;
        return proposed;
    };
    viewOriginY = clampAxis(ny, h, AreaTop, AreaBottom);
    viewOriginX = clampAxis(nx, w, AreaLeft, AreaRight);
    r.result = 1;
    r.moved = viewOriginX != r.oldX || viewOriginY != r.oldY;
    return r;
}

std::int32_t ViewFrame::ZoomKeepingCentre(std::int32_t oldZoom, std::int32_t newZoom, int clientWidth,
                                          int clientHeight) {
    const std::int32_t z1 = std::clamp(newZoom, kMinZoom, kMaxZoom);
    if (pixelMetric <= 0 || oldZoom <= 0) return z1;
    const double z0 = oldZoom;
    const double wOld = clientWidth * z0 / pixelMetric;
    const double hOld = clientHeight * z0 / pixelMetric;
    // Shifts by half the change in view width. At 800 pixels, metric 4000 and zoom 10000 to 20000,
    // the width grows from 2000 to 4000, so the origin moves back 1000. The area bounds are not
    // applied here.
    viewOriginX -= (z1 * wOld / 2.0 / z0 - wOld / 2.0);
    viewOriginY -= (z1 * hOld / 2.0 / z0 - hOld / 2.0);
    return z1;
}

}  // namespace dorn::mapcontrol
