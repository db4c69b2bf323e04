#include "common/rings/even_odd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace dorn::rings {

namespace {

struct Edge {
    double ax, ay, bx, by;
    double x0, x1, y0, y1;  // its box
    std::size_t from, to;   // its ends' places in the list
};

// The loops' edges, less those of no length, each taken about (ox, oy): at plane-rectangular
// coordinates the products of raw coordinates round by more than the tolerance.
void edgesOf(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double ox, double oy,
             bool vertical, std::vector<Edge>& out) {
    out.clear();
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const auto b = static_cast<std::size_t>(starts[k]);
        const std::size_t e = k + 1 < starts.size() ? static_cast<std::size_t>(starts[k + 1]) : n;
        for (std::size_t i = b; i < e; ++i) {
            const std::size_t j = i + 1 < e ? i + 1 : b;
            if (x[i] == x[j] && (!vertical || y[i] == y[j])) continue;
            const double ax = x[i] - ox, ay = y[i] - oy, bx = x[j] - ox, by = y[j] - oy;
            // A closing point is the opening one.
            const std::size_t to = j + 1 == e && x[j] == x[b] && y[j] == y[b] ? b : j;
            out.push_back(
                {ax, ay, bx, by, std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), i, to});
        }
    }
}

// Where e's line is met by f when f's ends lie clearly on either side of it (beyond tol):
// the fraction along f, else a value outside (0, 1).
double clearCrossing(const Edge& e, const Edge& f, double tol) {
    const double ux = e.bx - e.ax, uy = e.by - e.ay;
    const double reach = tol * std::hypot(ux, uy);
    const double ca = ux * (f.ay - e.ay) - uy * (f.ax - e.ax), cb = ux * (f.by - e.ay) - uy * (f.bx - e.ax);
    if (!((ca > reach && cb < -reach) || (ca < -reach && cb > reach))) return -1;
    return ca / (ca - cb);
}

// Calls met(e, f) once with every two edges that come within tol of each other, and perhaps
// others whose boxes, widened by tol, overlap, until it returns false; false then. The edges
// are entered in the cells of a grid of about as many cells as edges that their lines,
// widened, pass; two are tried when they share a cell, once. On a star or a comb a line
// across the box meets about every edge, which a sweep along x would pair with each other.
template <class E, class Met>
bool eachNear(const std::vector<E>& edges, double tol, Met met) {
    const std::size_t n = edges.size();
    auto boxesMeet = [tol](const E& e, const E& f) {
        return !(std::max(e.ax, e.bx) < std::min(f.ax, f.bx) - tol || std::max(f.ax, f.bx) < std::min(e.ax, e.bx) - tol ||
                 std::max(e.ay, e.by) < std::min(f.ay, f.by) - tol || std::max(f.ay, f.by) < std::min(e.ay, e.by) - tol);
    };
    if (n <= 32) {
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j)
                if (boxesMeet(edges[i], edges[j]) && !met(edges[i], edges[j])) return false;
        return true;
    }
    double x0 = edges[0].ax, x1 = x0, y0 = edges[0].ay, y1 = y0;
    for (const E& e : edges) {
        x0 = std::min({x0, e.ax, e.bx}), x1 = std::max({x1, e.ax, e.bx});
        y0 = std::min({y0, e.ay, e.by}), y1 = std::max({y1, e.ay, e.by});
    }
    // A cell's reach beyond an edge: tol, and the rounding of where the edge crosses a column.
    const double pad = 2 * tol;
    x0 -= pad, y0 -= pad, x1 += pad, y1 += pad;
    const double w = x1 - x0, h = y1 - y0;
    // About as many cells as edges, or up to sixteen times as many where the edges are short
    // beside the box, as along a ring of many points, which passes few of n cells over it.
    double along = 0, across = 0;
    for (const E& e : edges) along += std::fabs(e.bx - e.ax), across += std::fabs(e.by - e.ay);
    const double reach = 2 * (along + across) / static_cast<double>(n);
    const double cells = std::clamp(w * h / (reach * reach), static_cast<double>(n), 16.0 * static_cast<double>(n));
    // Cells drawn out as the edges run, so that the teeth of a comb fall each in cells of their own.
    const double aspect = std::clamp((along + tol) / (across + tol), 1.0 / 256, 256.0);
    double cols = w > 0 && h > 0 ? std::sqrt(cells * w / h / aspect) : w > 0 ? cells : 1;
    cols = std::clamp(std::round(cols), 1.0, cells);
    const double rows = std::clamp(std::round(cells / cols), 1.0, cells);
    const auto nx = static_cast<std::size_t>(cols), ny = static_cast<std::size_t>(rows);
    const double sx = w > 0 ? cols / w : 0, sy = h > 0 ? rows / h : 0;
    auto col = [&](double v) { return static_cast<std::size_t>(std::clamp((v - x0) * sx, 0.0, cols - 1)); };
    auto row = [&](double v) { return static_cast<std::size_t>(std::clamp((v - y0) * sy, 0.0, rows - 1)); };
    // The cells within pad of e's line, column by column: in each, the rows of the part of the
    // line over the column's width and pad either side.
    auto eachCell = [&](const E& e, auto&& at) {
        const double ex0 = std::min(e.ax, e.bx), ex1 = std::max(e.ax, e.bx);
        const double ey0 = std::min(e.ay, e.by), ey1 = std::max(e.ay, e.by);
        const std::size_t c0 = col(ex0 - pad), c1 = col(ex1 + pad);
        const std::size_t r0 = row(ey0 - pad), r1 = row(ey1 + pad);
        // An upright edge has no slope to follow: its box is the cells its line passes.
        if (c0 == c1 || r0 == r1 || e.ax == e.bx || (c1 - c0 + 1) * (r1 - r0 + 1) <= 4) {
            for (std::size_t c = c0; c <= c1; ++c)
                for (std::size_t r = r0; r <= r1; ++r) at(c * ny + r);
            return;
        }
        const double slope = (e.by - e.ay) / (e.bx - e.ax);
        for (std::size_t c = c0; c <= c1; ++c) {
            const double u0 = std::max(ex0, x0 + static_cast<double>(c) / sx - pad);
            const double u1 = std::min(ex1, x0 + static_cast<double>(c + 1) / sx + pad);
            const double v0 = e.ay + (u0 - e.ax) * slope, v1 = e.ay + (u1 - e.ax) * slope;
            const std::size_t a = row(std::max(std::min(v0, v1), ey0) - pad);
            const std::size_t b = row(std::min(std::max(v0, v1), ey1) + pad);
            for (std::size_t r = a; r <= b; ++r) at(c * ny + r);
        }
    };
    thread_local std::vector<std::uint32_t> firstOf, heldOf, seenOf;
    std::vector<std::uint32_t>& first = firstOf;  // cell k's edges: held[first[k]] to held[first[k + 1]]
    std::vector<std::uint32_t>& held = heldOf;
    std::vector<std::uint32_t>& seen = seenOf;  // the edge that last tried each
    first.assign(nx * ny + 1, 0);
    for (const E& e : edges) eachCell(e, [&](std::size_t k) { ++first[k + 1]; });
    for (std::size_t k = 0; k < nx * ny; ++k) first[k + 1] += first[k];
    held.resize(first.back());
    for (std::size_t i = 0; i < n; ++i)
        eachCell(edges[i], [&](std::size_t k) { held[first[k]++] = static_cast<std::uint32_t>(i); });
    for (std::size_t k = nx * ny; k > 0; --k) first[k] = first[k - 1];
    first[0] = 0;
    seen.assign(n, static_cast<std::uint32_t>(n));
    for (std::uint32_t i = 0; i < n; ++i) {
        const E& e = edges[i];
        bool go = true;
        eachCell(e, [&](std::size_t k) {
            for (std::size_t h = first[k]; go && h < first[k + 1]; ++h) {
                const std::uint32_t j = held[h];
                if (j <= i || seen[j] == i) continue;
                seen[j] = i;
                if (boxesMeet(e, edges[j]) && !met(e, edges[j])) go = false;
            }
        });
        if (!go) return false;
    }
    return true;
}

// The place along x where two edges cross clearly, or NaN.
double crossingAt(const Edge& e, const Edge& f, double tol) {
    const double t = clearCrossing(e, f, tol);
    if (t <= 0 || t >= 1 || clearCrossing(f, e, tol) < 0) return std::numeric_limits<double>::quiet_NaN();
    return std::clamp(f.ax + t * (f.bx - f.ax), std::max(e.x0, f.x0), std::min(e.x1, f.x1));
}

bool nearEdge(const Edge& e, double px, double py, double tol) { return NearEdge(e.ax, e.ay, e.bx, e.by, px, py, tol); }

}  // namespace

double PlaceTolerance(std::span<const double> x, std::span<const double> y) {
    double m = 0;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) m = std::max({m, std::fabs(x[i]), std::fabs(y[i])});
    return 64 * std::numeric_limits<double>::epsilon() * m;
}

// Between two neighbouring x's where a vertex lies or edges cross, the edges that span the
// strip keep their order, so the length the region holds of an upright line is linear in x
// there: its value halfway across times the strip's width is the strip's area.
double EvenOddArea(std::span<const double> x, std::span<const double> y, std::span<const int> starts, bool* crossed) {
    if (crossed) *crossed = false;
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 3 || starts.empty()) return 0;
    const double tol = PlaceTolerance(x, y);
    thread_local std::vector<Edge> edgesOfLoops;
    thread_local std::vector<double> atOf, heightsOf;
    thread_local std::vector<const Edge*> openOf;
    std::vector<Edge>& edges = edgesOfLoops;
    std::vector<double>& at = atOf;
    std::vector<double>& heights = heightsOf;
    std::vector<const Edge*>& open = openOf;
    edgesOf(x, y, starts, x[0], y[0], false, edges);
    at.clear();
    for (const Edge& e : edges) at.push_back(e.ax);
    eachNear(edges, tol, [&](const Edge& e, const Edge& f) {
        if (const double cx = crossingAt(e, f, tol); !std::isnan(cx)) {
            at.push_back(cx);
            if (crossed) *crossed = true;
        }
        return true;
    });
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.x0 < b.x0; });
    open.clear();
    std::size_t next = 0;
    double area = 0;
    for (std::size_t s = 0; s + 1 < at.size(); ++s) {
        const double xa = at[s], xb = at[s + 1], xm = (xa + xb) / 2;
        for (; next < edges.size() && edges[next].x0 <= xa; ++next) open.push_back(&edges[next]);
        std::erase_if(open, [xa](const Edge* e) { return e->x1 <= xa; });
        heights.clear();
        for (const Edge* e : open) heights.push_back(e->ay + (xm - e->ax) * (e->by - e->ay) / (e->bx - e->ax));
        // The open edges kept the order of the last strip but where they crossed or began: put
        // in order by insertion, moving the edges with their heights, so that few move.
        for (std::size_t i = 1; i < heights.size(); ++i) {
            const double h = heights[i];
            const Edge* e = open[i];
            std::size_t j = i;
            for (; j > 0 && heights[j - 1] > h; --j) heights[j] = heights[j - 1], open[j] = open[j - 1];
            heights[j] = h, open[j] = e;
        }
        double held = 0;
        for (std::size_t i = 0; i + 1 < heights.size(); i += 2) held += heights[i + 1] - heights[i];
        area += held * (xb - xa);
    }
    return area;
}

bool LoopsMeet(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol,
               bool* crossing) {
    if (crossing) *crossing = false;
    if (std::min(x.size(), y.size()) == 0 || starts.empty()) return false;
    thread_local std::vector<Edge> edgesOfLoops;
    std::vector<Edge>& edges = edgesOfLoops;
    edgesOf(x, y, starts, x[0], y[0], true, edges);
    bool met = false;
    eachNear(edges, tol, [&](const Edge& e, const Edge& f) {
        if (e.to == f.from || f.to == e.from) return true;  // neighbours of one loop
        if (!std::isnan(crossingAt(e, f, tol))) {
            if (crossing) *crossing = true;
            met = true;
            return false;
        }
        if (nearEdge(e, f.ax, f.ay, tol) || nearEdge(e, f.bx, f.by, tol) || nearEdge(f, e.ax, e.ay, tol) ||
            nearEdge(f, e.bx, e.by, tol))
            met = true;
        return !met || crossing;
    });
    return met;
}

void NearEdgePairs(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol,
                   std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    pairs.clear();
    if (std::min(x.size(), y.size()) == 0 || starts.empty()) return;
    std::vector<Edge> edges;
    edgesOf(x, y, starts, x[0], y[0], true, edges);
    eachNear(edges, tol, [&](const Edge& e, const Edge& f) {
        pairs.emplace_back(std::min(e.from, f.from), std::max(e.from, f.from));
        return true;
    });
}

double EvenOddArea(std::span<const double> x, std::span<const double> y) {
    const int start = 0;
    return EvenOddArea(x, y, std::span<const int>(&start, 1), nullptr);
}

}  // namespace dorn::rings
