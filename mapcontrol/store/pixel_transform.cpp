// The drawing transform and the symbol size bands.

#include "mapcontrol/store/pixel_transform.h"

#include <algorithm>
#include <cmath>

namespace dorn::mapcontrol {

DeviceTransform::DeviceTransform(const StoreViewState& v, double X0, double Y0, double offX, double offY)
    : sx_(v.ScaleX), sy_(v.ScaleY), X0_(X0), Y0_(Y0), offX_(offX), offY_(offY) {
    // A zoom of zero or less leaves k_ at 0, which toMap and mapBoxAround test before dividing by
    // it. Otherwise 4000 pixels per metre at zoom 10000 gives 0.4.
    k_ = v.Zoom > 0 ? static_cast<double>(v.pixelsPerMetre) / v.Zoom : 0.0;
    // The ratio loses its fraction and is held to at least 1, so 1.5 gives 1 and 0.5 also gives 1.
    u_ = std::max(1, static_cast<int>(v.dpiRatio));
    if (v.Rotate != 0.0) {
        rotate_ = true;
        const double a = -v.Rotate * 0.01745328;  // the factor every rotation by Rotate uses
        cos_ = std::cos(a);
        sin_ = std::sin(a);
    }
}

void DeviceTransform::boxToDevice(double l, double t, double r, double b, double& minX, double& minY, double& maxX,
                                  double& maxY) const {
    // Unturned, two corners give the same box.
    const int corners = rotate_ ? 4 : 2;
    // The first two entries are opposite corners, (l, t) and (r, b), so the unturned case can stop
    // after them. Reordering the arrays would break that shortcut.
    const double xs[4] = {l, r, l, r}, ys[4] = {t, b, b, t};
    for (int i = 0; i < corners; ++i) {
        double X = xs[i], Y = ys[i];
        internal(X, Y);
        X = X * k_ + offX_;
        Y = Y * k_ + offY_;
        if (i == 0 || X < minX) minX = X;
        if (i == 0 || X > maxX) maxX = X;
        if (i == 0 || Y < minY) minY = Y;
        if (i == 0 || Y > maxY) maxY = Y;
    }
}

IntRect DeviceTransform::boxToPixels(double l, double t, double r, double b) const {
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    boxToDevice(l, t, r, b, minX, minY, maxX, maxY);
    return IntRect{CMapDataStore::TruncToInt(minX), CMapDataStore::TruncToInt(minY), CMapDataStore::TruncToInt(maxX),
                   CMapDataStore::TruncToInt(maxY)};
}

// Undoes the drawing steps from the device end: offset, k_, origin, scale, then rotation. A zero
// factor cannot be inverted and yields a default Point2.
Point2 DeviceTransform::toMap(double px, double py) const {
    if (k_ == 0.0 || sx_ == 0.0 || sy_ == 0.0) return Point2{};
    double X = ((px - offX_) / k_ + X0_) / sx_;
    double Y = ((py - offY_) / k_ + Y0_) / sy_;
    if (rotate_) {
        // The transposed matrix turns back by the same angle. Both results need the old X and Y,
        // hence the temporaries.
        const double nx = cos_ * X + sin_ * Y;
        const double ny = -sin_ * X + cos_ * Y;
        X = nx;
        Y = ny;
    }
    return Point2{X, -Y};
}

// On a zero factor the outputs stay unwritten; on a non-finite result they have already been
// overwritten.
bool DeviceTransform::mapBoxAround(double px, double py, double r, double& minX, double& minY, double& maxX,
                                   double& maxY) const {
    if (k_ == 0.0 || sx_ == 0.0 || sy_ == 0.0) return false;
    const double xs[4] = {px - r, px + r, px + r, px - r}, ys[4] = {py - r, py - r, py + r, py + r};
    for (int i = 0; i < 4; ++i) {
        const Point2 m = toMap(xs[i], ys[i]);
        if (i == 0 || m.x < minX) minX = m.x;
        if (i == 0 || m.x > maxX) maxX = m.x;
        if (i == 0 || m.y < minY) minY = m.y;
        if (i == 0 || m.y > maxY) maxY = m.y;
    }
    return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

// Bounds are exclusive: zoom 10000 with u = 2 falls through to the 7000 test and gives 12, while
// 10001 gives 10.
int SymbolHalfSize(std::int32_t zoom, int u) {
    if (zoom > 50000) return 2 * u;
    if (zoom > 30000) return 3 * u;
    if (zoom > 20000) return 4 * u;
    if (zoom > 10000) return 5 * u;
    if (zoom > 7000) return 6 * u;
    if (zoom > 5000) return 7 * u;
    if (zoom > 3000) return 9 * u;
    return 10 * u;
}

int MarkerHalfSize(std::int32_t zoom, int u) {
    if (zoom > 100000) return u;
    return SymbolHalfSize(zoom, u);
}

}  // namespace dorn::mapcontrol
