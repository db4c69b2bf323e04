#pragma once
// The drawing transform from stored map points to device pixels. The drawers and the hit
// tests both use this one, so that a click finds exactly what was drawn.
//
// A stored point (x, y) of a group with origin (ox, oy): X = x + ox, Y = -(y + oy); turned
// by Rotate; X * ScaleX - X0, Y * ScaleY - Y0; times k = pixelsPerMetre / Zoom; plus the pixel
// offset; rounded.

#include "mapcontrol/store/map_data_store.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace dorn::mapcontrol {

class DeviceTransform {
public:
    DeviceTransform(const StoreViewState& v, double X0, double Y0, double offX, double offY);
    double k() const { return k_; }  // pixels per map unit
    int u() const { return u_; }     // device unit
    // A stored point of a group with origin (ox, oy).
    ScreenPoint toScreen(double x, double y, double ox, double oy) const {
        double X, Y;
        toDevice(x, y, ox, oy, X, Y);
        return ScreenPoint{pixelOf(X), pixelOf(Y)};
    }
    // The same before rounding; pixelOf rounds as toScreen does.
    void toDevice(double x, double y, double ox, double oy, double& X, double& Y) const {
        X = x + ox;
        Y = -(y + oy);
        internal(X, Y);
        X = X * k_ + offX_;
        Y = Y * k_ + offY_;
    }
    static std::int32_t pixelOf(double v) { return round(v); }
    // Box of map units (already in the internal frame: x, -y), corners truncated.
    IntRect boxToPixels(double l, double t, double r, double b) const;
    // The same box before truncation.
    void boxToDevice(double l, double t, double r, double b, double& minX, double& minY, double& maxX,
                     double& maxY) const;
    // Rotation and scale, then minus the origin.
    void internal(double& X, double& Y) const {
        if (rotate_) {
            const double nx = cos_ * X - sin_ * Y;
            const double ny = sin_ * X + cos_ * Y;
            X = nx;
            Y = ny;
        }
        X = X * sx_ - X0_;
        Y = Y * sy_ - Y0_;
    }
    // The map point (no group origin) that lands on pixel (px, py): offset, scale, origin
    // and rotation undone.
    Point2 toMap(double px, double py) const;
    // The box of map points (no group origin) that can land within r pixels of pixel
    // (px, py), in either axis. False when the transform has no inverse.
    bool mapBoxAround(double px, double py, double r, double& minX, double& minY, double& maxX,
                      double& maxY) const;

private:
    // Rounded down rather than toward zero, so that a shape keeps its pixels when a scroll
    // carries it across the left or top edge and the strips meet the shifted image.
    // Inline, as every drawn and every hit-tested point goes through it; the same values as
    // CMapDataStore::TruncToInt(std::floor(v + 0.5)).
    static std::int32_t round(double v) {
        const double w = v + 0.5;
        if (!(w > -2147483648.0)) return std::isnan(w) ? 0 : std::numeric_limits<std::int32_t>::min();
        if (w >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
        const auto i = static_cast<std::int64_t>(w);
        return static_cast<std::int32_t>(static_cast<double>(i) > w ? i - 1 : i);
    }

    double k_ = 0.0;
    int u_ = 1;
    bool rotate_ = false;
    double cos_ = 1.0, sin_ = 0.0;
    double sx_ = 1.0, sy_ = 1.0, X0_ = 0.0, Y0_ = 0.0, offX_ = 0.0, offY_ = 0.0;
};

// Half-size in pixels of a point symbol at a zoom, and of an overlay point marker (one step
// more, u, above 100,000).
int SymbolHalfSize(std::int32_t zoom, int u);
int MarkerHalfSize(std::int32_t zoom, int u);

}  // namespace dorn::mapcontrol
