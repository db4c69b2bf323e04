#include "common/rings/polygon_loops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/rings/even_odd.h"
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
    simple_.clear();
    crossed_ = -1;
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

// 1 when (px, py) lies inside loop j, 0 when outside, -1 when within tol of one of its
// edges: a point that lies on an edge only to within the rounding of its coordinates is on it.
int PolygonLoops::inside(int j, double px, double py, double tol) const {
    const auto x = X(j), y = Y(j);
    bool in = false;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
        if ((ay > py) != (by > py)) {
            // The edge spans the point's height: it lies right of the point when the point is
            // left of it going up, or right of it going down. Beyond tol times the edge's
            // length in x and y together, the plain product cannot round to the other side.
            const double ux = bx - ax, uy = by - ay;
            const double d = ux * (py - ay) - uy * (px - ax), reach = tol * (std::fabs(ux) + std::fabs(uy));
            if (d > reach || d < -reach) {
                if ((d > 0) == (by > ay)) in = !in;
                continue;
            }
            if (NearEdge(ax, ay, bx, by, px, py, tol)) return -1;
            if ((side(ax, ay, bx, by, px, py) > 0) == (by > ay)) in = !in;
        } else if ((std::fabs(ay - py) <= tol || std::fabs(by - py) <= tol) && px + tol >= std::min(ax, bx) &&
                   px - tol <= std::max(ax, bx) && NearEdge(ax, ay, bx, by, px, py, tol)) {
            return -1;
        }
    }
    return in ? 1 : 0;
}

// Whether loop k lies inside loop j when no edge of j comes within tol of k's box, which
// leaves the two apart: 1 or 0, told at k's first vertex; -1 when an edge comes that near.
int PolygonLoops::apartInside(int k, int j) const {
    const Box& b = boxes_[static_cast<std::size_t>(k)];
    const double x0 = b.x0 - tol_, x1 = b.x1 + tol_, y0 = b.y0 - tol_, y1 = b.y1 + tol_;
    const double px = xs_[begin(k)], py = ys_[begin(k)];
    const auto x = X(j), y = Y(j);
    bool in = false;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double ax = x[i], ay = y[i], bx = x[i + 1], by = y[i + 1];
        if (!((ay < y0 && by < y0) || (ay > y1 && by > y1) || (ax < x0 && bx < x0) || (ax > x1 && bx > x1)))
            return -1;
        if ((ay > py) != (by > py) && (side(ax, ay, bx, by, px, py) > 0) == (by > ay)) in = !in;
    }
    return in ? 1 : 0;
}

// Loop k surely does not cross itself: a triangle; a quadrilateral that turns the same way
// at three of its corners or all four, as every one but a bow tie does; a convex loop.
bool PolygonLoops::simple(int k) {
    signed char& c = simple_[static_cast<std::size_t>(k)];
    if (c < 0) {
        const auto x = X(k), y = Y(k);
        const std::size_t n = x.size() - 1;
        c = n == 3;
        if (n == 4) {
            int left = 0, straight = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                const std::size_t p = (i + 3) % 4, q = (i + 1) % 4;
                const double t = (x[i] - x[p]) * (y[q] - y[i]) - (y[i] - y[p]) * (x[q] - x[i]);
                left += t > 0;
                straight += t == 0;
            }
            c = straight == 0 && left != 2;
        }
        if (c == 0) c = ConvexLoop(x.data(), y.data(), n);
    }
    return c != 0;
}

// Whether loop k lies inside loop j, read at a point of k clearly off j: its vertices first,
// then the middles of its edges, then points a third and two thirds along them, for a loop
// whose every vertex lies on j. A loop all of whose points lie on j runs along it: the later
// of the two is read inside the earlier, so that a ring drawn twice bounds nothing, as
// even-odd reads it.
bool PolygonLoops::insideOf(int k, int j, double tol) const {
    const auto x = X(k), y = Y(k);
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
        if (const int r = inside(j, x[i], y[i], tol); r >= 0) return r > 0;
    for (const double t : {0.5, 1.0 / 3, 2.0 / 3})
        for (std::size_t i = 0; i + 1 < x.size(); ++i) {
            const int r = inside(j, x[i] + t * (x[i + 1] - x[i]), y[i] + t * (y[i + 1] - y[i]), tol);
            if (r >= 0) return r > 0;
        }
    return k > j;
}

// Loops that do not cross lie each wholly inside or outside another, which any point of one
// clearly off the other tells, pair by pair: a loop lies inside another only within its box.
// A loop whose box no edge of the other comes near meets it nowhere, nor do loops whose boxes
// lie apart. When every pair is so told, the loops cross nowhere unless one crosses itself.
void PolygonLoops::Nest() {
    const int count = Count();
    holes_.assign(static_cast<std::size_t>(count), 0);
    simple_.assign(static_cast<std::size_t>(count), -1);
    crossed_ = -1;
    plain_ = true;
    if (count < 2) return;
    boxes_.clear();
    double most = 0;
    for (int k = 0; k < count; ++k) {
        const auto x = X(k), y = Y(k);
        const auto [x0, x1] = std::minmax_element(x.begin(), x.end());
        const auto [y0, y1] = std::minmax_element(y.begin(), y.end());
        boxes_.push_back({*x0, *y0, *x1, *y1});
        most = std::max({most, std::fabs(*x0), std::fabs(*x1), std::fabs(*y0), std::fabs(*y1)});
    }
    // PlaceTolerance, from the boxes.
    const double m[] = {most};
    tol_ = PlaceTolerance(m, m);
    for (int k = 0; k < count; ++k) {
        const Box& b = boxes_[static_cast<std::size_t>(k)];
        int parity = 0;
        for (int j = 0; j < count; ++j) {
            const Box& o = boxes_[static_cast<std::size_t>(j)];
            if (j == k) continue;
            if (b.x0 < o.x0 - tol_ || b.x1 > o.x1 + tol_ || b.y0 < o.y0 - tol_ || b.y1 > o.y1 + tol_) {
                // Not inside j; unless j lies inside k, overlapping boxes may hold a crossing.
                if (plain_ && !(b.x1 < o.x0 - tol_ || o.x1 < b.x0 - tol_ || b.y1 < o.y0 - tol_ || o.y1 < b.y0 - tol_) &&
                    (o.x0 < b.x0 - tol_ || o.x1 > b.x1 + tol_ || o.y0 < b.y0 - tol_ || o.y1 > b.y1 + tol_))
                    plain_ = false;
                continue;
            }
            if (const int r = apartInside(k, j); r >= 0) {
                parity ^= r;
                continue;
            }
            plain_ = false;
            parity ^= static_cast<int>(insideOf(k, j, tol_));
        }
        holes_[static_cast<std::size_t>(k)] = static_cast<unsigned char>(parity);
    }
}

// Loops that cross, at a point inside two edges or at a vertex that lies on another loop,
// fill a region other than their nesting tells: its area is not the outer loops' less the
// holes'. Loops that each surely do not cross themselves and that Nest told apart cross
// nowhere, nor do loops that do not meet.
bool PolygonLoops::Crossed() {
    if (crossed_ >= 0) return crossed_ != 0;
    crossed_ = 0;
    const int count = Count();
    if (count == 0) return false;
    if (simple_.size() != static_cast<std::size_t>(count)) simple_.assign(static_cast<std::size_t>(count), -1);
    bool allSimple = true;
    for (int k = 0; k < count && allSimple; ++k) allSimple = simple(k);
    if (allSimple && (count == 1 || plain_)) return false;
    const double tol = count < 2 ? PlaceTolerance(xs_, ys_) : tol_;
    bool cross = false;
    if (!LoopsMeet(xs_, ys_, starts_, tol, &cross)) return false;
    if (cross) return (crossed_ = 1) != 0;
    // Loops that only touch may still meet at a vertex of one lying on the other as they
    // cross there, which the region they fill tells.
    const double evenOdd = rings::EvenOddArea(xs_, ys_, starts_, &cross);
    double size = 0, around = 0;
    for (int k = 0; k < count; ++k) {
        size += std::fabs(Area(k));
        around += Length(k);
    }
    // Loops that touch to within rounding leave slivers of about that width between them.
    const double slack = 1e-9 * size + 4 * tol * around;
    crossed_ = cross || std::fabs(NestedArea() - evenOdd) > slack;
    return crossed_ != 0;
}

double PolygonLoops::NestedArea() const {
    double nested = 0;
    for (int k = 0; k < Count(); ++k) nested += Hole(k) ? -std::fabs(Area(k)) : std::fabs(Area(k));
    return std::fabs(nested);
}

double PolygonLoops::EvenOddArea() const { return rings::EvenOddArea(xs_, ys_, starts_); }

double PolygonArea(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    // One convex ring, as most polygons are, is told in a pass and measured where it lies.
    if (n >= 4 && x[n - 1] == x[0] && y[n - 1] == y[0] && ConvexLoop(x.data(), y.data(), n - 1))
        return std::fabs(RingArea(x.first(n - 1), y.first(n - 1)));
    // Any other by its nesting, unless its loops cross: then by the region they fill even-odd,
    // as the drawing fills it.
    thread_local PolygonLoops loopsOf;
    PolygonLoops& loops = loopsOf;
    if (!loops.Read(x.first(n), y.first(n))) return 0;
    return loops.Crossed() ? loops.EvenOddArea() : loops.NestedArea();
}

}  // namespace dorn::rings
