#include "common/rings/polygon_loops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/rings/polygon_rings.h"
#include "common/rings/ring_area.h"

namespace dorn::rings {

namespace {

// a + b as s + e exactly.
void twoSum(double a, double b, double& s, double& e) {
    s = a + b;
    const double bv = s - a, av = s - bv;
    e = (a - av) + (b - bv);
}

// The sign of the sum of the terms, exactly: they are added into a sum of parts that do not
// overlap, the largest last, whose sign is that of its largest part.
int exactSign(const double* terms, int n) {
    double parts[64];
    int m = 0;
    for (int t = 0; t < n; ++t) {
        double q = terms[t];
        int kept = 0;
        for (int i = 0; i < m; ++i) {
            double s, e;
            twoSum(q, parts[i], s, e);
            if (e != 0) parts[kept++] = e;
            q = s;
        }
        parts[kept++] = q;
        m = kept;
    }
    for (int i = m; i-- > 0;)
        if (parts[i] != 0) return parts[i] > 0 ? 1 : -1;
    return 0;
}

// The side of (px, py) from the line through a towards b, exactly: 1 left, -1 right, 0 on
// it. Points read off stored coordinates lie on a slanted edge or off it by less than the
// rounding of a plain product, so it is told exactly where the plain one cannot tell.
int side(double ax, double ay, double bx, double by, double px, double py) {
    const double l = (bx - ax) * (py - ay), r = (by - ay) * (px - ax);
    const double d = l - r;
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    if (std::fabs(d) > (3 + 16 * eps) * eps * (std::fabs(l) + std::fabs(r))) return d > 0 ? 1 : -1;
    // Each difference as a sum of two, each product of those as sums of two: sixteen terms.
    double u[2], v[2], w[2], z[2];
    twoSum(bx, -ax, u[0], u[1]);
    twoSum(py, -ay, v[0], v[1]);
    twoSum(by, -ay, w[0], w[1]);
    twoSum(px, -ax, z[0], z[1]);
    double terms[16];
    int n = 0;
    for (double f : u)
        for (double g : v) {
            const double p = f * g;
            terms[n++] = p;
            terms[n++] = std::fma(f, g, -p);
        }
    for (double f : w)
        for (double g : z) {
            const double p = f * g;
            terms[n++] = -p;
            terms[n++] = -std::fma(f, g, -p);
        }
    return exactSign(terms, n);
}

}  // namespace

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
    if (addWritten(x.first(static_cast<std::size_t>(n)), y.first(static_cast<std::size_t>(n)))) return true;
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

// A list in the writer's form (ring_writing::InWrittenForm), as every list the writer made
// is, holds its loops as they stand: told in one pass and copied whole. False, adding nothing,
// for a list of any other form.
bool PolygonLoops::addWritten(std::span<const double> x, std::span<const double> y) {
    const std::size_t base = xs_.size(), loops = starts_.size();
    auto fx = [x](std::size_t i) { return x[i]; };
    auto fy = [y](std::size_t i) { return y[i]; };
    if (ring_writing::InWrittenForm(x.size(), fx, fy, [&](std::size_t from, std::size_t end) {
            starts_.push_back(static_cast<int>(base + from));
            area_.push_back(RingArea(
                end - from, [&](std::size_t k) { return x[from + k]; }, [&](std::size_t k) { return y[from + k]; }));
            return true;
        })) {
        xs_.insert(xs_.end(), x.begin(), x.end());
        ys_.insert(ys_.end(), y.begin(), y.end());
        return true;
    }
    starts_.resize(loops);
    area_.resize(loops);
    return false;
}

void PolygonLoops::addRing(std::span<const double> x, std::span<const double> y) {
    const std::size_t m = x.size();
    if (xs_.capacity() < xs_.size() + m + 1) {  // by half again at least: a polygon of many rings asks for each
        xs_.reserve(std::max(xs_.size() + m + 1, xs_.capacity() * 3 / 2));
        ys_.reserve(xs_.capacity());
    }
    // A ring in the writer's form is its one loop.
    const std::size_t at = xs_.size();
    if (const int n = ring_writing::SimpleLoop(
            static_cast<int>(m), [x](int i) { return x[static_cast<std::size_t>(i)]; },
            [y](int i) { return y[static_cast<std::size_t>(i)]; })) {
        xs_.insert(xs_.end(), x.begin(), x.begin() + n);
        ys_.insert(ys_.end(), y.begin(), y.begin() + n);
        xs_.push_back(x[0]);
        ys_.push_back(y[0]);
        closeLoop(at);
        return;
    }
    ring_writing::LoopsOf(
        static_cast<int>(m), [&](int i) { return x[static_cast<std::size_t>(i)]; },
        [&](int i) { return y[static_cast<std::size_t>(i)]; }, order_, loopEnds_);
    std::size_t from = 0;
    for (const int end : loopEnds_) {
        const std::size_t first = xs_.size();
        for (std::size_t k = from; k < static_cast<std::size_t>(end); ++k) {
            xs_.push_back(x[static_cast<std::size_t>(order_[k])]);
            ys_.push_back(y[static_cast<std::size_t>(order_[k])]);
        }
        xs_.push_back(xs_[first]);
        ys_.push_back(ys_[first]);
        closeLoop(first);
        from = static_cast<std::size_t>(end);
    }
}

void PolygonLoops::closeLoop(std::size_t first) {
    const double* x = xs_.data() + first;
    const double* y = ys_.data() + first;
    const std::size_t n = xs_.size() - first - 1;  // point n is point 0 again
    starts_.push_back(static_cast<int>(first));
    area_.push_back(RingArea(n, [x](std::size_t i) { return x[i]; }, [y](std::size_t i) { return y[i]; }));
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

// 1 when (px, py) lies inside loop j, 0 when outside, -1 when on one of its edges.
int PolygonLoops::inside(int j, double px, double py) const {
    const auto x = X(j), y = Y(j);
    bool in = false;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
        if ((ay > py) != (by > py)) {
            // The edge spans the point's height: it lies right of the point when the point is
            // left of it going up, or right of it going down.
            const int s = side(ax, ay, bx, by, px, py);
            if (s == 0) return -1;
            if ((s > 0) == (by > ay)) in = !in;
        } else if (ay == py || by == py) {
            if (ay == by ? std::min(ax, bx) <= px && px <= std::max(ax, bx)
                         : (ay == py && ax == px) || (by == py && bx == px))
                return -1;
        }
    }
    return in ? 1 : 0;
}

// The parity of the loops other than k that hold (px, py), or -1 when the point lies on one.
int PolygonLoops::parityAt(int k, double px, double py) const {
    int parity = 0;
    for (int j = 0; j < Count(); ++j) {
        // A point outside a loop's box is on none of its edges and inside it nowhere.
        if (j == k || !boxes_[static_cast<std::size_t>(j)].holds(px, py)) continue;
        const int r = inside(j, px, py);
        if (r < 0) return -1;
        parity ^= r;
    }
    return parity;
}

// Loops do not cross, so a point of loop k that no other loop passes through lies inside
// the same of them as the whole loop. A vertex is such a point unless another loop passes
// it, which is told exactly. The middle of an edge is rounded, and off a slanted edge that
// another loop shares it falls on either side: it is read only when every vertex of the loop
// is on another, and only on an edge that no other loop shares.
void PolygonLoops::Nest() {
    const int count = Count();
    holes_.resize(static_cast<std::size_t>(count));
    if (count < 2) {
        if (count == 1) holes_[0] = 0;
        return;
    }
    std::fill(holes_.begin(), holes_.end(), 0);
    boxes_.clear();
    for (int k = 0; k < count; ++k) {
        const auto x = X(k), y = Y(k);
        const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
        const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
        boxes_.push_back({*x0, *y0, *x1, *y1});
    }
    vertices_.clear();
    for (int k = 0; k < count; ++k) {
        const auto x = X(k), y = Y(k);
        int parity = parityAt(k, x[0], y[0]);
        if (parity < 0) {
            // Every loop's vertices, looked up by place, once some loop needs them.
            if (vertices_.empty()) {
                for (int j = 0; j < count; ++j)
                    for (std::size_t i = begin(j); i + 1 < end(j); ++i) vertices_.push_back({xs_[i], ys_[i], j, i});
                std::sort(vertices_.begin(), vertices_.end());
            }
            auto others = [&](double px, double py) {
                const auto [from, to] = std::equal_range(vertices_.begin(), vertices_.end(), Vertex{px, py, 0, 0});
                return std::span<const Vertex>(from, to);
            };
            auto passedByAnother = [&](double px, double py) {
                for (const Vertex& v : others(px, py))
                    if (v.loop != k) return true;
                return false;
            };
            // The edge to the next vertex is one of another loop's, walked either way.
            auto shared = [&](std::size_t i) {
                for (const Vertex& v : others(x[i], y[i])) {
                    if (v.loop == k) continue;
                    const std::size_t b = begin(v.loop), last = end(v.loop) - 2;  // the loop's vertices [b, last]
                    const std::size_t next = v.at == last ? b : v.at + 1, prev = v.at == b ? last : v.at - 1;
                    for (const std::size_t n : {next, prev})
                        if (xs_[n] == x[i + 1] && ys_[n] == y[i + 1]) return true;
                }
                return false;
            };
            for (std::size_t i = 1; i + 1 < x.size() && parity < 0; ++i)
                if (!passedByAnother(x[i], y[i])) parity = parityAt(k, x[i], y[i]);
            for (std::size_t i = 0; i + 1 < x.size() && parity < 0; ++i)
                if (!shared(i)) parity = parityAt(k, (x[i] + x[i + 1]) / 2, (y[i] + y[i + 1]) / 2);
        }
        holes_[static_cast<std::size_t>(k)] = static_cast<unsigned char>(parity > 0);
    }
}

double PolygonArea(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    // One ring in the writer's form, as most polygons are, is told in a pass and measured
    // where it lies: its one loop, no hole.
    if (n >= 4 && x[n - 1] == x[0] && y[n - 1] == y[0] &&
        ring_writing::SimpleLoop(
            static_cast<int>(n), [x](int k) { return x[static_cast<std::size_t>(k)]; },
            [y](int k) { return y[static_cast<std::size_t>(k)]; }) == static_cast<int>(n - 1))
        return std::fabs(RingArea(x.first(n - 1), y.first(n - 1)));
    thread_local PolygonLoops loops;
    if (!loops.Read(x, y)) return 0;
    double total = 0;
    for (int k = 0; k < loops.Count(); ++k)
        total += loops.Hole(k) ? -std::fabs(loops.Area(k)) : std::fabs(loops.Area(k));
    return std::fabs(total);
}

}  // namespace dorn::rings
