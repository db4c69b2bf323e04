#include "common/rings/even_odd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Calls met(e, f) with every two edges whose boxes, widened by tol, overlap, until it
// returns false; false then. Edges are swept by their boxes along x.
template <class Met>
bool eachNear(std::vector<Edge>& edges, double tol, Met met) {
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.x0 < b.x0; });
    thread_local std::vector<const Edge*> openOf;
    std::vector<const Edge*>& open = openOf;
    open.clear();
    for (const Edge& f : edges) {
        std::size_t kept = 0;
        for (const Edge* e : open) {
            if (e->x1 < f.x0 - tol) continue;
            open[kept++] = e;
            if (e->y1 < f.y0 - tol || f.y1 < e->y0 - tol) continue;
            if (!met(*e, f)) return false;
        }
        open.resize(kept);
        open.push_back(&f);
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
    // edges are in the order of their left ends now
    open.clear();
    std::size_t next = 0;
    double area = 0;
    for (std::size_t s = 0; s + 1 < at.size(); ++s) {
        const double xa = at[s], xb = at[s + 1], xm = (xa + xb) / 2;
        for (; next < edges.size() && edges[next].x0 <= xa; ++next) open.push_back(&edges[next]);
        std::erase_if(open, [xa](const Edge* e) { return e->x1 <= xa; });
        heights.clear();
        for (const Edge* e : open) heights.push_back(e->ay + (xm - e->ax) * (e->by - e->ay) / (e->bx - e->ax));
        std::sort(heights.begin(), heights.end());
        double held = 0;
        for (std::size_t i = 0; i + 1 < heights.size(); i += 2) held += heights[i + 1] - heights[i];
        area += held * (xb - xa);
    }
    return area;
}

bool LoopsMeet(std::span<const double> x, std::span<const double> y, std::span<const int> starts, double tol) {
    if (std::min(x.size(), y.size()) == 0 || starts.empty()) return false;
    thread_local std::vector<Edge> edgesOfLoops;
    std::vector<Edge>& edges = edgesOfLoops;
    edgesOf(x, y, starts, x[0], y[0], true, edges);
    return !eachNear(edges, tol, [tol](const Edge& e, const Edge& f) {
        if (e.to == f.from || f.to == e.from) return true;  // neighbours of one loop
        return !(nearEdge(e, f.ax, f.ay, tol) || nearEdge(e, f.bx, f.by, tol) || nearEdge(f, e.ax, e.ay, tol) ||
                 nearEdge(f, e.bx, e.by, tol) || !std::isnan(crossingAt(e, f, tol)));
    });
}

double EvenOddArea(std::span<const double> x, std::span<const double> y) {
    const int start = 0;
    return EvenOddArea(x, y, std::span<const int>(&start, 1), nullptr);
}

}  // namespace dorn::rings
