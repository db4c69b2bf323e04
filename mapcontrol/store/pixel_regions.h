#pragma once
// Whole-pixel region tests as the platform's regions answer them: a pixel belongs to a
// region when its centre lies inside, so the pixels on a region's right and bottom edges lie
// outside. Coordinates are taken as doubles, so that no product overflows.

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <span>
#include <utility>

namespace dorn::mapcontrol::regions {

struct PixelD {
    double x = 0.0, y = 0.0;
};

// Crossing parity of the pixel's centre over the closed ring pts (alternate filling).
template <class P>
bool parity(int x, int y, std::span<const P> pts) {
    const double sx = x + 0.5, sy = y + 0.5;
    bool in = false;
    const std::size_t n = pts.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ay = pts[i].y, by = pts[j].y;
        if ((ay > sy) == (by > sy)) continue;
        const double ax = pts[i].x, bx = pts[j].x;
        const double xi = ax + (sy - ay) * (bx - ax) / (by - ay);
        if (sx < xi) in = !in;
    }
    return in;
}

inline bool inPolygon(int x, int y, std::span<const ScreenPoint> pts) {
    return pts.size() >= 3 && parity<ScreenPoint>(x, y, pts);
}

// All rings together, alternate filling.
inline bool inRings(int x, int y, std::span<const ScreenPoint> pts, const std::vector<std::pair<int, int>>& rings) {
    bool in = false;
    for (auto [b, e] : rings)
        if (e - b >= 3 && parity<ScreenPoint>(x, y, pts.subspan(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b))))
            in = !in;
    return in;
}

// The square (c - h, c + h) as a region: its right and bottom columns lie outside.
inline bool inSquare(int x, int y, ScreenPoint c, std::int64_t hw, std::int64_t hh) {
    return x >= c.x - hw && x < c.x + hw && y >= c.y - hh && y < c.y + hh;
}

// The ellipse inscribed in the rectangle (any corner order).
inline bool inEllipse(int x, int y, double l, double t, double r, double b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (r - l <= 0 || b - t <= 0) return false;
    const double ax = (r - l) / 2, ay = (b - t) / 2;
    const double dx = (x + 0.5 - (l + ax)) / ax, dy = (y + 0.5 - (t + ay)) / ay;
    return dx * dx + dy * dy < 1.0;
}

// The four-cornered band (p - o, q - o, q + o, p + o) around a segment: o = (2, 0) for a
// vertical segment, (0, 2) for a horizontal one, (-2, 2) when x and y both grow or both
// shrink from p to q, else (2, 2).
inline bool inBand(int x, int y, ScreenPoint p, ScreenPoint q) {
    double ox = 2, oy = 2;
    if (p.x == q.x) {
        oy = 0;
    } else if (p.y == q.y) {
        ox = 0;
    } else if ((q.x > p.x) == (q.y > p.y)) {
        ox = -2;
    }
    const double px = p.x, py = p.y, qx = q.x, qy = q.y;
    // Cheap rejection: the band lies within the segment's box grown by 2.
    if (x + 1.0 < std::min(px, qx) - 2 || x > std::max(px, qx) + 2 || y + 1.0 < std::min(py, qy) - 2 ||
        y > std::max(py, qy) + 2)
        return false;
    const PixelD band[4] = {{px - ox, py - oy}, {qx - ox, qy - oy}, {qx + ox, qy + oy}, {px + ox, py + oy}};
    return parity<PixelD>(x, y, band);
}

}  // namespace dorn::mapcontrol::regions
