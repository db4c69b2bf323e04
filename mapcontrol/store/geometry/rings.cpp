// Rings, edge lists, segment intersection and point in polygon.

#include "mapcontrol/store/map_data_store.h"
#include "common/rings/polygon_rings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dorn::mapcontrol {

namespace {
bool sameXY(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y; }
}  // namespace

double CMapDataStore::RoundSixDecimals(double v) {
    // Printed with six decimals and read back, independent of the locale. Below a million
    // v * 10^6 is off the exact product by less than 10^-4, so away from a half it rounds
    // to the same integer m, and m / 10^6 (both exact) is the double that reading the
    // printed m gives back: the same result without the text, for a polygon's 10^5 points.
    if (std::abs(v) < 1e6) {
        const double scaled = v * 1e6;
        const double m = std::nearbyint(scaled);
        if (std::abs(std::abs(scaled - m) - 0.5) > 1e-3) return m / 1e6;
    }
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return v;
    double out = v;
    std::from_chars(buf, r.ptr, out);
    return out;
}

int CMapDataStore::CleanPointList(PointSpan in, std::vector<Point3>& out) {
    // Each ring rounded and written again, as rounding can make two of its points one.
    auto round = [](const PointSpan& ring, std::vector<Point3>& into) {
        for (const Point3& p : ring) {
            const Point3 r{RoundSixDecimals(p.x), RoundSixDecimals(p.y), p.z};
            if (into.empty() || !sameXY(r, into.back())) into.push_back(r);
        }
    };
    // A list in the writer's form that rounding leaves so, each ring closing where the list's
    // does, is its rings rounded, told in the pass that rounds it.
    out.clear();
    out.reserve(in.size());
    for (const Point3& p : in) out.push_back({RoundSixDecimals(p.x), RoundSixDecimals(p.y), p.z});
    if (rings::ring_writing::InWrittenForm(
            out.size(), [&out](std::size_t i) { return out[i].x; }, [&out](std::size_t i) { return out[i].y; },
            [&in](std::size_t from, std::size_t end) { return sameXY(in[from], in[end]); }))
        return static_cast<int>(out.size());
    // One that bounds nothing stays as it stands, as the overlays must still see it.
    if (rings::ChangeRings(in, out, round) && out.empty()) round(in, out);
    return static_cast<int>(out.size());
}

int CMapDataStore::BuildEdgeList(PointSpan points, std::vector<EdgeRecord>& edges) {
    edges.clear();
    thread_local std::vector<std::pair<int, int>> rings;
    rings::PolygonRingsOfPoints(points, rings);
    std::size_t total = 0;
    for (auto [b, e] : rings) total += static_cast<std::size_t>(e - b);
    edges.reserve(total);
    auto add = [&](const Point3& a, const Point3& b) {
        EdgeRecord r;
        r.sx = a.x, r.sy = a.y;
        r.ex = b.x, r.ey = b.y;
        edges.push_back(r);
    };
    for (auto [b, e] : rings) {
        const bool open = !sameXY(points[b], points[e - 1]);
        // An open ring is closed, as the fill closes it; two points bound nothing.
        if (open && e - b < 3) continue;
        for (int k = b; k + 1 < e; ++k) add(points[k], points[k + 1]);
        if (open) add(points[e - 1], points[b]);
    }
    return static_cast<int>(edges.size());
}

int CMapDataStore::IntersectSegments(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2,
                                     Point3* out, bool sixDecimals) {
    enum Kind { Vertical, Horizontal, General };
    auto kindOf = [](const Point3& p, const Point3& q) {
        if (p.x == q.x) return Vertical;
        if (p.y == q.y) return Horizontal;
        return General;
    };
    const Kind ka = kindOf(a1, a2), kb = kindOf(b1, b2);
    if (ka == kb && ka != General) return 0;
    const double ma = ka == General ? (a2.y - a1.y) / (a2.x - a1.x) : 0.0;
    const double mb = kb == General ? (b2.y - b1.y) / (b2.x - b1.x) : 0.0;
    double px = 0, py = 0;
    // Segments that share an end point meet exactly there; the line formulas would put the
    // point a rounding error away from it.
    const bool a1Shared = sameXY(a1, b1) || sameXY(a1, b2), a2Shared = sameXY(a2, b1) || sameXY(a2, b2);
    if ((a1Shared || a2Shared) && !(ka == General && kb == General && ma - mb == 0.0)) {
        const Point3& s = a1Shared ? a1 : a2;
        if (out) out->x = s.x, out->y = s.y;
        return 1;
    }
    if (ka == General && kb == General) {
        if (ma - mb == 0.0) return 0;
        px = (ma * a1.x - mb * b1.x + b1.y - a1.y) / (ma - mb);
        py = (ma * mb * (a1.x - b1.x) + ma * b1.y - mb * a1.y) / (ma - mb);
    } else if (ka == General && kb == Vertical) {
        px = b1.x, py = (b1.x - a1.x) * ma + a1.y;
    } else if (ka == General && kb == Horizontal) {
        px = (b1.y - a1.y) / ma + a1.x, py = b1.y;
    } else if (ka == Vertical && kb == General) {
        px = a1.x, py = (a1.x - b1.x) * mb + b1.y;
    } else if (ka == Vertical && kb == Horizontal) {
        px = a1.x, py = b1.y;
    } else if (ka == Horizontal && kb == General) {
        px = (a1.y - b1.y) / mb + b1.x, py = a1.y;
    } else {  // a horizontal, b vertical
        px = b1.x, py = a1.y;
    }
    if (out) {
        out->x = sixDecimals ? RoundSixDecimals(px) : px;
        out->y = sixDecimals ? RoundSixDecimals(py) : py;
    }
    auto within = [&](const Point3& p, const Point3& q) {
        return std::min(p.x, q.x) <= px && px <= std::max(p.x, q.x) && std::min(p.y, q.y) <= py &&
               py <= std::max(p.y, q.y);
    };
    return within(a1, a2) && within(b1, b2) ? 1 : -1;
}

int CMapDataStore::PointInEdges(const Point3& p, std::span<const EdgeRecord> edges) {
    const int n = static_cast<int>(edges.size());
    if (n == 0) return 0;
    // The far end lies right of every edge. (Raising it only past values that exceed it
    // could leave it on a vertex whose x equals it, and the ray would then run backwards.)
    double f = edges[0].sx + 1.0;
    for (const EdgeRecord& e : edges) {
        if (e.sx >= f) f = e.sx + 1.0;
        if (e.ex >= f) f = e.ex + 1.0;
    }
    const Point3 far{f, p.y, 0.0};
    auto horizontal = [](const EdgeRecord& e) { return e.sy == e.ey; };
    long long crossings = 0;
    int s = 0;
    while (s < n) {
        int e = -1;
        for (int j = s + 1; j < n; ++j)
            if (edges[j].ex == edges[s].sx && edges[j].ey == edges[s].sy) {
                e = j;
                break;
            }
        if (e < 0) break;
        int i = s;
        while (i <= e) {
            const EdgeRecord& E = edges[i];
            if (horizontal(E) || p.y < std::min(E.sy, E.ey) || p.y > std::max(E.sy, E.ey)) {
                ++i;
                continue;
            }
            Point3 x;
            if (IntersectSegments(p, far, Point3{E.sx, E.sy, 0}, Point3{E.ex, E.ey, 0}, &x, false) != 1) {
                ++i;
                continue;
            }
            if (!(x.x == E.ex && x.y == E.ey)) {
                ++crossings;
                ++i;
                continue;
            }
            // Through the edge's end vertex: a vertex where the boundary turns back counts
            // twice, one it passes through once.
            int k = i;
            for (int j = i + 1, steps = 0; steps < e - s + 1; ++j, ++steps) {
                if (j > e) j = s;
                if (j == i) break;
                if (!horizontal(edges[j])) {
                    k = j;
                    break;
                }
            }
            const int before = E.sy <= E.ey ? -1 : 1;
            const int after = edges[k].ey >= E.ey ? -1 : 1;
            if (k > i) {
                crossings += 1 + (before != after ? 1 : 0);
                i = k + 1;
            } else {
                if (before != after) crossings += 1;
                break;
            }
        }
        s = e + 1;
    }
    return crossings % 2 == 1 ? 1 : 0;
}

namespace {

double xAt(const PointSpan& s, int i) { return s.x(static_cast<std::size_t>(i)); }
double yAt(const PointSpan& s, int i) { return s.y(static_cast<std::size_t>(i)); }
double xAt(std::span<const Point2> s, int i) { return s[static_cast<std::size_t>(i)].x; }
double yAt(std::span<const Point2> s, int i) { return s[static_cast<std::size_t>(i)].y; }

// The crossing parity of a ray from p to the right over the rings as the ring rule reads
// them, each closed, read where the points lie. An edge is crossed when its ends lie on
// either side of the ray's line, an end on the line counting as below, at or right of p: so
// a vertex the boundary passes through counts once, one where it turns back twice or not at
// all, and the loops a ring is cut into count as the ring does.
template <class Points>
int pointInRings(const Point3& p, const Points& pts) {
    thread_local std::vector<std::pair<int, int>> rings;
    rings::PolygonRingsOfPoints(pts, rings);
    bool in = false;
    for (auto [b, e] : rings) {
        if (e - b < 3) continue;  // bounds nothing
        for (int i = b, j = e - 1; i < e; j = i++) {
            const double ay = yAt(pts, i), by = yAt(pts, j);
            if ((ay > p.y) == (by > p.y)) continue;
            const double ax = xAt(pts, i), bx = xAt(pts, j);
            if (p.x <= ax + (p.y - ay) * (bx - ax) / (by - ay)) in = !in;
        }
    }
    return in ? 1 : 0;
}

}  // namespace

int CMapDataStore::PointInPolygon(const Point3& p, PointSpan polygon) { return pointInRings(p, polygon); }

int CMapDataStore::PointInPolygon(const Point3& p, std::span<const Point2> polygon) {
    return pointInRings(p, polygon);
}

}  // namespace dorn::mapcontrol
