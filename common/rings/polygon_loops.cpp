#include "common/rings/polygon_loops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/rings/polygon_rings.h"
#include "common/rings/ring_area.h"

namespace dorn::rings {

void PolygonLoops::Clear() {
    xs_.clear();
    ys_.clear();
    area_.clear();
    starts_.clear();
    boxes_.clear();
    holes_.clear();
}

bool PolygonLoops::Read(std::span<const double> x, std::span<const double> y) {
    Clear();
    const bool closed = Add(x, y);
    Nest();
    return closed;
}

bool PolygonLoops::Add(std::span<const double> x, std::span<const double> y) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    auto same = [&](int i, int j) {
        const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(j);
        return x[a] == x[b] && y[a] == y[b];
    };
    PolygonRingsOf(n, same, rings_);
    for (auto [b, e] : rings_) {
        const auto from = static_cast<std::size_t>(b), count = static_cast<std::size_t>(e - b);
        addRing(x.subspan(from, count), y.subspan(from, count));
    }
    return !ReadsOpen(n, rings_, same);
}

void PolygonLoops::addRing(std::span<const double> x, std::span<const double> y) {
    const std::size_t m = x.size();
    if (xs_.capacity() < xs_.size() + m + 1) {  // by half again at least: a polygon of many rings asks for each
        xs_.reserve(std::max(xs_.size() + m + 1, xs_.capacity() * 3 / 2));
        ys_.reserve(xs_.capacity());
    }
    ring_writing::LoopsOf(
        static_cast<int>(m), [&](int i) { return x[static_cast<std::size_t>(i)]; },
        [&](int i) { return y[static_cast<std::size_t>(i)]; }, order_, loopEnds_);
    std::size_t from = 0;
    for (const int end : loopEnds_) {
        const std::size_t at = xs_.size();
        for (std::size_t k = from; k < static_cast<std::size_t>(end); ++k) {
            xs_.push_back(x[static_cast<std::size_t>(order_[k])]);
            ys_.push_back(y[static_cast<std::size_t>(order_[k])]);
        }
        xs_.push_back(xs_[at]);
        ys_.push_back(ys_[at]);
        closeLoop(at);
        from = static_cast<std::size_t>(end);
    }
}

void PolygonLoops::closeLoop(std::size_t first) {
    const double* x = xs_.data() + first;
    const double* y = ys_.data() + first;
    const std::size_t n = xs_.size() - first - 1;  // point n is point 0 again
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box b{inf, inf, -inf, -inf};
    for (std::size_t i = 0; i < n; ++i)
        b = {std::min(b.x0, x[i]), std::min(b.y0, y[i]), std::max(b.x1, x[i]), std::max(b.y1, y[i])};
    starts_.push_back(static_cast<int>(first));
    area_.push_back(RingArea(n, [x](std::size_t i) { return x[i]; }, [y](std::size_t i) { return y[i]; }));
    boxes_.push_back(b);
}

double PolygonLoops::Length(int k) const {
    const auto x = X(k), y = Y(k);
    double total = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) total += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
    return total;
}

void PolygonLoops::Turn(int k) {
    const auto b = static_cast<std::ptrdiff_t>(begin(k) + 1), e = static_cast<std::ptrdiff_t>(end(k) - 1);
    std::reverse(xs_.begin() + b, xs_.begin() + e);
    std::reverse(ys_.begin() + b, ys_.begin() + e);
    area_[static_cast<std::size_t>(k)] = -area_[static_cast<std::size_t>(k)];
}

// 1 when (px, py) lies inside loop j, 0 when outside, -1 when on one of its edges or too
// near one to tell.
int PolygonLoops::inside(int j, double px, double py) const {
    const auto x = X(j), y = Y(j);
    bool in = false;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
        if ((ay > py) != (by > py)) {
            // The edge spans the point's height: it lies right of the point when the point is
            // left of it going up, or right of it going down.
            const double l = (bx - ax) * (py - ay), r = (by - ay) * (px - ax);
            if (l == r) return -1;
            if ((l > r) == (by > ay)) in = !in;
        } else if (ay == py || by == py) {
            if (ay == by ? std::min(ax, bx) <= px && px <= std::max(ax, bx)
                         : (ay == py && ax == px) || (by == py && bx == px))
                return -1;
        }
    }
    return in ? 1 : 0;
}

void PolygonLoops::Nest() {
    const int count = Count();
    holes_.assign(static_cast<std::size_t>(count), 0);
    if (count < 2) return;
    for (int k = 0; k < count; ++k) {
        const auto x = X(k), y = Y(k);
        for (std::size_t i = 0; i + 1 < x.size(); ++i) {
            const double mx = (x[i] + x[i + 1]) / 2, my = (y[i] + y[i + 1]) / 2;
            int parity = 0;
            bool clear = true;
            for (int j = 0; j < count && clear; ++j) {
                // A point outside a loop's box is on none of its edges and inside it nowhere.
                if (j == k || !boxes_[static_cast<std::size_t>(j)].holds(mx, my)) continue;
                const int r = inside(j, mx, my);
                if (r < 0) clear = false;
                else parity ^= r;
            }
            if (!clear) continue;
            holes_[static_cast<std::size_t>(k)] = static_cast<unsigned char>(parity);
            break;
        }
    }
}

}  // namespace dorn::rings
