#pragma once
// What a writer of polygon lists is checked by: the rings its list reads back as by the ring
// rule, each a closed loop given without its closing point, and their even-odd fill.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "common/rings/polygon_rings.h"

namespace dorn::testing {

using RingXY = std::vector<std::pair<double, double>>;

// A ring given without its closing point, closed by writing its first point again `times`
// times; and rings put one after another into one list.
inline RingXY Closed(RingXY r, int times = 1) {
    for (int k = 0; k < times; ++k) r.push_back(r.front());
    return r;
}
inline RingXY Cat(std::initializer_list<RingXY> parts) {
    RingXY out;
    for (const RingXY& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The rings the ring rule reads in the list, each without its closing point.
template <class Points>
std::vector<RingXY> RingsAsRead(const Points& pts) {
    std::vector<std::pair<int, int>> read;
    rings::PolygonRingsOfPoints(pts, read);
    std::vector<RingXY> out;
    for (auto [b, e] : read) {
        const bool closed = pts[b].x == pts[e - 1].x && pts[b].y == pts[e - 1].y;
        RingXY r;
        for (int i = b; i < e - (closed ? 1 : 0); ++i) r.emplace_back(pts[i].x, pts[i].y);
        out.push_back(std::move(r));
    }
    return out;
}

// The same of a list a writer made, or nothing when a ring is left open or points follow
// the last ring: such a list ends on its last ring's closing point.
template <class Points>
std::vector<RingXY> RingsReadBack(const Points& pts) {
    std::vector<std::pair<int, int>> read;
    rings::PolygonRingsOfPoints(pts, read);
    const int n = static_cast<int>(std::size(pts));
    if (n == 0 || read.back().second != n) return {};
    for (auto [b, e] : read)
        if (!(pts[b].x == pts[e - 1].x && pts[b].y == pts[e - 1].y)) return {};
    return RingsAsRead(pts);
}

// The loops of the rings whatever point each opens on and in whatever order they follow:
// each turned to open on its least point, the loops sorted.
inline std::vector<RingXY> Loops(std::vector<RingXY> rings) {
    for (RingXY& r : rings)
        if (!r.empty()) std::rotate(r.begin(), std::min_element(r.begin(), r.end()), r.end());
    std::sort(rings.begin(), rings.end());
    return rings;
}

inline bool EvenOddFill(double x, double y, const std::vector<RingXY>& rings) {
    bool in = false;
    for (const RingXY& r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const auto [ax, ay] = r[i];
            const auto [bx, by] = r[j];
            if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
        }
    return in;
}

// The points of a grid over [x0, x1] x [y0, y1], placed off every whole number, where the
// two sets of rings fill differently.
inline int FillDifferences(const std::vector<RingXY>& a, const std::vector<RingXY>& b, double x0, double y0,
                           double x1, double y1) {
    int differing = 0;
    const double dx = (x1 - x0) / 97.3, dy = (y1 - y0) / 89.1;
    for (double y = y0 + dy / 3; y < y1; y += dy)
        for (double x = x0 + dx / 7; x < x1; x += dx) differing += EvenOddFill(x, y, a) != EvenOddFill(x, y, b);
    return differing;
}

}  // namespace dorn::testing
