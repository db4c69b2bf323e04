// Intersection and union of polygon outlines, stored as new data. The overlay itself is
// GEOS's, snapped to the store's six-decimal grid: a hand-made chaining of edge pieces went
// wrong where a result passes one point twice or where vertices lie a rounding error apart.

#include "mapcontrol/store/geometry/buffering.h"

#include "common/rings/polygon_rings.h"
#include "common/rings/ring_area.h"
#include "mapcontrol/store/map_data_store.h"

#include <geos_c.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace dorn::mapcontrol {

namespace {

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};

// Numbers (edges) by point, ascending within a point, in one sorted array. A point with a
// NaN coordinate equals no point, so it is never found.
class PointIndex {
    struct Item {
        XY p;
        int i;
    };
    static bool before(const XY& a, const XY& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

public:
    class Range {
    public:
        struct It {
            const Item* at;
            int operator*() const { return at->i; }
            It& operator++() {
                ++at;
                return *this;
            }
            bool operator!=(const It& o) const { return at != o.at; }
        };
        Range(const Item* b, const Item* e) : b_(b), e_(e) {}
        It begin() const { return {b_}; }
        It end() const { return {e_}; }

    private:
        const Item* b_;
        const Item* e_;
    };

    void reserve(std::size_t n) { items_.reserve(n); }
    void add(const XY& p, int i) {
        if (p.x == p.x && p.y == p.y) items_.push_back({p, i});
    }
    void build() {
        std::sort(items_.begin(), items_.end(),
                  [](const Item& a, const Item& b) { return before(a.p, b.p) || (a.p == b.p && a.i < b.i); });
    }
    Range at(const XY& p) const {
        if (!(p.x == p.x && p.y == p.y)) return {nullptr, nullptr};
        const auto [b, e] = std::equal_range(items_.begin(), items_.end(), Item{p, 0},
                                             [](const Item& a, const Item& b) { return before(a.p, b.p); });
        return {items_.data() + (b - items_.begin()), items_.data() + (e - items_.begin())};
    }
    // The first number above i at p, or -1.
    int firstAbove(const XY& p, int i) const {
        const auto it = std::lower_bound(items_.begin(), items_.end(), Item{p, i + 1}, [](const Item& a, const Item& b) {
            return before(a.p, b.p) || (a.p == b.p && a.i < b.i);
        });
        return it != items_.end() && it->p == p ? it->i : -1;
    }

private:
    std::vector<Item> items_;
};


XY startOf(const EdgeRecord& e) { return {e.sx, e.sy}; }
XY endOf(const EdgeRecord& e) { return {e.ex, e.ey}; }

}  // namespace

namespace {
struct Ring {
    int start, len;
};
// The rings of a list; a list that closes nowhere is no polygon and has none.
std::vector<Ring> polygonRings(PointSpan p) {
    thread_local std::vector<std::pair<int, int>> spans;
    const int n = static_cast<int>(p.size());
    const auto same = [&](int i, int j) { return p[i].x == p[j].x && p[i].y == p[j].y; };
    rings::PolygonRingsOf(n, same, spans);
    std::vector<Ring> rings;
    if (rings::ReadsOpen(n, spans, same)) return rings;
    for (auto [b, e] : spans) rings.push_back({b, e - b});
    return rings;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// The point-in-polygon classification by an index of edges

EdgeLocator::EdgeLocator(const std::vector<EdgeRecord>& edges) : e_(edges) {
    const int n = static_cast<int>(edges.size());
    if (n == 0) return;
    f_ = edges[0].sx + 1.0;
    for (const EdgeRecord& e : edges) {
        if (e.sx >= f_) f_ = e.sx + 1.0;
        if (e.ex >= f_) f_ = e.ex + 1.0;
    }
    // Rings as the plain test finds them: up to the first edge after s that ends at edge s's
    // start; the walk stops at a ring that does not close.
    PointIndex byEnd;
    byEnd.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) byEnd.add(endOf(edges[i]), i);
    byEnd.build();
    ring_.assign(static_cast<std::size_t>(n), -1);
    next_.assign(static_cast<std::size_t>(n), -1);
    std::vector<int> nh;
    int s = 0;
    while (s < n) {
        const int e = byEnd.firstAbove(startOf(edges[s]), s);
        if (e < 0) break;
        const int r = static_cast<int>(rings_.size());
        rings_.push_back({s, e});
        // Next non-horizontal edge of each edge in its ring, wrapping; itself when none.
        nh.clear();
        for (int i = s; i <= e; ++i)
            if (edges[i].sy != edges[i].ey) nh.push_back(i);
        for (int i = s; i <= e; ++i) {
            ring_[i] = r;
            auto it = std::upper_bound(nh.begin(), nh.end(), i);
            if (it != nh.end())
                next_[i] = *it;
            else if (!nh.empty() && nh.front() < i)
                next_[i] = nh.front();
            else
                next_[i] = i;
        }
        s = e + 1;
    }
    // Buckets of non-horizontal ring edges by y, each in list order.
    double lo = 0, hi = -1;
    for (int i = 0; i < n; ++i) {
        if (ring_[i] < 0 || edges[i].sy == edges[i].ey) continue;
        const double a = std::min(edges[i].sy, edges[i].ey), b = std::max(edges[i].sy, edges[i].ey);
        if (lo > hi) lo = a, hi = b;
        lo = std::min(lo, a), hi = std::max(hi, b);
    }
    if (lo > hi) return;
    y0_ = lo;
    y1_ = hi;
    buckets_ = std::max(1, n / 4);
    dy_ = (hi - lo) / static_cast<double>(buckets_);
    if (!(dy_ > 0)) dy_ = 1.0;
    // Counted first, then filled in list order: one array for all buckets.
    bucketStart_.assign(static_cast<std::size_t>(buckets_) + 1, 0);
    auto eachBucket = [&](auto&& f) {
        for (int i = 0; i < n; ++i) {
            if (ring_[i] < 0 || edges[i].sy == edges[i].ey) continue;
            const int b0 = bucketOf(std::min(edges[i].sy, edges[i].ey));
            const int b1 = bucketOf(std::max(edges[i].sy, edges[i].ey));
            for (int b = b0; b <= b1; ++b) f(b, i);
        }
    };
    eachBucket([&](int b, int) { ++bucketStart_[b + 1]; });
    for (int b = 0; b < buckets_; ++b) bucketStart_[b + 1] += bucketStart_[b];
    bucketEdges_.resize(static_cast<std::size_t>(bucketStart_.back()));
    std::vector<int> fill(bucketStart_.begin(), bucketStart_.end() - 1);
    eachBucket([&](int b, int i) { bucketEdges_[fill[b]++] = i; });
}

int EdgeLocator::bucketOf(double y) const {
    const double v = (y - y0_) / dy_;
    if (!(v >= 0)) return 0;
    return std::min(buckets_ - 1, static_cast<int>(v));
}

// The crossing parity of PointInEdges, visiting only the edges that the ray can meet.
int EdgeLocator::inside(const Point3& p) const {
    if (buckets_ == 0) return 0;
    if (p.y < y0_ || p.y > y1_) return 0;
    const Point3 far{f_, p.y, 0.0};
    long long crossings = 0;
    int doneRing = -1, skip = -1;
    const int b = bucketOf(p.y);
    for (int at = bucketStart_[b]; at < bucketStart_[b + 1]; ++at) {
        const int i = bucketEdges_[at];
        const EdgeRecord& E = e_[i];
        if (ring_[i] == doneRing || i == skip) continue;
        if (p.y < std::min(E.sy, E.ey) || p.y > std::max(E.sy, E.ey)) continue;
        if (std::max(E.sx, E.ex) < p.x) continue;  // left of the ray's start: no crossing
        Point3 x;
        if (CMapDataStore::IntersectSegments(p, far, Point3{E.sx, E.sy, 0}, Point3{E.ex, E.ey, 0}, &x, false) != 1)
            continue;
        if (!(x.x == E.ex && x.y == E.ey)) {
            ++crossings;
            continue;
        }
        const int k = next_[i];
        const int before = E.sy <= E.ey ? -1 : 1;
        const int after = e_[k].ey >= E.ey ? -1 : 1;
        if (k > i) {
            crossings += 1 + (before != after ? 1 : 0);
            skip = k;
        } else {
            if (before != after) crossings += 1;
            doneRing = ring_[i];
        }
    }
    return crossings % 2 == 1 ? 1 : 0;
}


// ---------------------------------------------------------------------------------------
// Simple rings

namespace {

double orient(const Point3& a, const Point3& b, const Point3& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// p lies in the box of a and b (and so on the segment when it lies on its line).
bool inBox(const Point3& a, const Point3& b, const Point3& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// The closed segments ab and cd share a point.
bool segmentsMeet(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
    return (o1 == 0 && inBox(a, b, c)) || (o2 == 0 && inBox(a, b, d)) || (o3 == 0 && inBox(c, d, a)) ||
           (o4 == 0 && inBox(c, d, b));
}

struct Box {
    double minX = 0, minY = 0, maxX = -1, maxY = -1;
    bool empty() const { return maxX < minX; }
    void add(double x, double y) {
        if (empty()) {
            minX = maxX = x, minY = maxY = y;
            return;
        }
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    bool meets(const Box& o) const {
        return !empty() && !o.empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool holds(const Box& o) const { return minX <= o.minX && o.maxX <= maxX && minY <= o.minY && o.maxY <= maxY; }
};

Box boxOf(PointSpan p) {
    Box b;
    for (const Point3& q : p) b.add(q.x, q.y);
    return b;
}

// The same, and whether every coordinate is a finite number.
Box boxOf(PointSpan p, bool& finite) {
    Box b;
    finite = true;
    for (const Point3& q : p) b.add(q.x, q.y), finite = finite && std::isfinite(q.x) && std::isfinite(q.y);
    return b;
}

// Items with boxes in a uniform grid: the boxes that meet a query box, near the number met.
class BoxGrid {
public:
    explicit BoxGrid(const std::vector<Box>& boxes) : boxes_(boxes) {
        for (const Box& b : boxes) {
            if (b.empty()) continue;
            if (all_.empty()) all_ = b;
            all_.add(b.minX, b.minY), all_.add(b.maxX, b.maxY);
        }
        if (all_.empty()) return;
        side_ = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(boxes.size()))), 1, 2048);
        cw_ = (all_.maxX - all_.minX) / side_;
        ch_ = (all_.maxY - all_.minY) / side_;
        if (!(cw_ > 0)) cw_ = 1;
        if (!(ch_ > 0)) ch_ = 1;
        // Counted first, then filled in item order: one array for all cells.
        const std::size_t cells = static_cast<std::size_t>(side_) * side_;
        start_.assign(cells + 1, 0);
        eachCell([&](std::size_t c, int) { ++start_[c + 1]; });
        for (std::size_t c = 0; c < cells; ++c) start_[c + 1] += start_[c];
        items_.resize(static_cast<std::size_t>(start_.back()));
        std::vector<int> fill(start_.begin(), start_.end() - 1);
        eachCell([&](std::size_t c, int i) { items_[fill[c]++] = i; });
        stamp_.assign(boxes.size(), -1);
    }
    // The items whose boxes meet q, ascending.
    void query(const Box& q, std::vector<int>& out) {
        out.clear();
        if (all_.empty() || !q.meets(all_)) return;
        ++round_;
        for (int gx = cellX(q.minX); gx <= cellX(q.maxX); ++gx)
            for (int gy = cellY(q.minY); gy <= cellY(q.maxY); ++gy) {
                const std::size_t c = static_cast<std::size_t>(gx) * side_ + gy;
                for (int at = start_[c]; at < start_[c + 1]; ++at) {
                    const int i = items_[at];
                    if (stamp_[i] == round_) continue;
                    stamp_[i] = round_;
                    if (boxes_[i].meets(q)) out.push_back(i);
                }
            }
        std::sort(out.begin(), out.end());
    }

private:
    int cellX(double x) const { return std::clamp(static_cast<int>((x - all_.minX) / cw_), 0, side_ - 1); }
    int cellY(double y) const { return std::clamp(static_cast<int>((y - all_.minY) / ch_), 0, side_ - 1); }
    template <class F>
    void eachCell(F&& f) {
        for (int i = 0; i < static_cast<int>(boxes_.size()); ++i) {
            const Box& b = boxes_[i];
            if (b.empty()) continue;
            for (int gx = cellX(b.minX); gx <= cellX(b.maxX); ++gx)
                for (int gy = cellY(b.minY); gy <= cellY(b.maxY); ++gy) f(static_cast<std::size_t>(gx) * side_ + gy, i);
        }
    }
    const std::vector<Box>& boxes_;
    Box all_;
    int side_ = 1;
    double cw_ = 1, ch_ = 1;
    std::vector<int> start_, items_, stamp_;
    int round_ = 0;
};

// The ring's distinct points in turn, without the closing copy.
void ringVertices(PointSpan ring, std::vector<Point3>& v) {
    v.clear();
    for (const Point3& p : ring)
        if (v.empty() || v.back().x != p.x || v.back().y != p.y) v.push_back(p);
    while (v.size() > 1 && v.back().x == v.front().x && v.back().y == v.front().y) v.pop_back();
}

// The closed segments ab and cd cross at one point inside both: each has the other's ends
// strictly on either side.
bool segmentsCross(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

// Whether two edges of the closed ring that are not neighbours meet by `meets`; with
// spikes, an edge that turns straight back along the one before counts too. Repeated
// points count once.
template <class Meets>
bool ringEdgesMeet(PointSpan ring, bool spikes, Meets&& meets) {
    thread_local std::vector<Point3> scratch;
    scratch.clear();
    for (const Point3& p : ring)
        if (scratch.empty() || scratch.back().x != p.x || scratch.back().y != p.y) scratch.push_back(p);
    int m = static_cast<int>(scratch.size());
    const Point3* v = scratch.data();
    while (m > 1 && v[m - 1].x == v[0].x && v[m - 1].y == v[0].y) --m;
    if (m < 3) return false;
    auto at = [&](int i) -> const Point3& { return v[i % m]; };
    // Neighbouring edges share their common vertex only: one that turns straight back runs
    // along the other.
    if (spikes)
        for (int i = 0; i < m; ++i) {
            const Point3 &a = at(i), &b = at(i + 1), &c = at(i + 2);
            if (orient(a, b, c) == 0 && (a.x - b.x) * (c.x - b.x) + (a.y - b.y) * (c.y - b.y) > 0) return true;
        }
    if (m == 3) return false;
    auto apart = [&](int i, int j) { return j != i + 1 && !(i == 0 && j == m - 1); };
    if (m <= 32) {
        for (int i = 0; i < m; ++i)
            for (int j = i + 2; j < m; ++j)
                if (apart(i, j) && meets(at(i), at(i + 1), at(j), at(j + 1))) return true;
        return false;
    }
    std::vector<Box> boxes(static_cast<std::size_t>(m));
    for (int i = 0; i < m; ++i) boxes[i].add(at(i).x, at(i).y), boxes[i].add(at(i + 1).x, at(i + 1).y);
    BoxGrid grid(boxes);
    std::vector<int> near;
    for (int i = 0; i < m; ++i) {
        grid.query(boxes[i], near);
        for (int j : near)
            if (j > i && apart(i, j) && meets(at(i), at(i + 1), at(j), at(j + 1))) return true;
    }
    return false;
}

}  // namespace

bool FigureCrossesItself(PointSpan points) {
    for (const Ring& r : polygonRings(points))
        if (RingEdgesCross(points.subspan(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.len))))
            return true;
    return false;
}

bool RingCrossesItself(PointSpan ring) { return ringEdgesMeet(ring, true, segmentsMeet); }

bool RingEdgesCross(PointSpan ring) { return ringEdgesMeet(ring, false, segmentsCross); }

// ---------------------------------------------------------------------------------------
// GEOS

namespace {

GEOSContextHandle_t geos() {
    thread_local struct Handle {
        GEOSContextHandle_t h = GEOS_init_r();
        ~Handle() { GEOS_finish_r(h); }
    } handle;
    if (!handle.h) throw std::bad_alloc();
    return handle.h;
}

struct GeomDeleter {
    void operator()(GEOSGeometry* g) const {
        if (g) GEOSGeom_destroy_r(geos(), g);
    }
};
using Geom = std::unique_ptr<GEOSGeometry, GeomDeleter>;

// The store's grid: cleaned points lie on it, and GEOS nodes on it where the rings meet to
// within a rounding error of its coordinates.
constexpr double kGrid = 1e-6;

// Set when GEOS gave up on every road to an area or an overlay (it threw), so that a pair
// that could not be overlaid is told from one that does not overlap.
thread_local bool geosGaveUp = false;
Geom gaveUp() {
    geosGaveUp = true;
    return {};
}

// The polygons of a result that may also hold lines and points; null when there are none.
Geom polygonal(Geom g) {
    GEOSContextHandle_t h = geos();
    if (!g || GEOSisEmpty_r(h, g.get()) == 1) return {};
    const int type = GEOSGeomTypeId_r(h, g.get());
    if (type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON) return g;
    if (type != GEOS_GEOMETRYCOLLECTION) return {};
    std::vector<GEOSGeometry*> parts;
    auto walk = [&](auto& self, const GEOSGeometry* part) -> void {
        const int t = GEOSGeomTypeId_r(h, part);
        if (t == GEOS_POLYGON) {
            if (GEOSisEmpty_r(h, part) != 1) parts.push_back(GEOSGeom_clone_r(h, part));
        } else if (t == GEOS_MULTIPOLYGON || t == GEOS_GEOMETRYCOLLECTION) {
            for (int i = 0; i < GEOSGetNumGeometries_r(h, part); ++i) self(self, GEOSGetGeometryN_r(h, part, i));
        }
    };
    walk(walk, g.get());
    std::erase(parts, nullptr);
    if (parts.empty()) return {};
    if (parts.size() == 1) return Geom(parts[0]);
    return Geom(GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())));
}

// A closed ring of distinct points as a GEOS coordinate sequence, closed; null when GEOS
// refuses it.
GEOSCoordSequence* closedSequence(const std::vector<Point3>& v) {
    GEOSContextHandle_t h = geos();
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.size() + 1), 2);
    if (!seq) return nullptr;
    for (std::size_t i = 0; i <= v.size(); ++i) {
        const Point3& p = v[i % v.size()];
        GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p.x, p.y);
    }
    return seq;
}

// The area closed rings fill together even-odd, told face by face: their edges noded into
// one linework, the faces it bounds, and of those the faces whose interior point the rings
// go round an odd number of times, joined. The rings themselves decide, edge by edge, so an
// edge drawn twice bounds nothing: a notch whose mouth a back-tracked edge draws twice stays
// open, where GEOS's repair of the ring would close it.
Geom facesEvenOdd(std::span<const PointSpan> rings) {
    GEOSContextHandle_t h = geos();
    std::vector<std::vector<Point3>> vs;
    std::vector<GEOSGeometry*> lines;
    for (PointSpan r : rings) {
        std::vector<Point3> v;
        ringVertices(r, v);
        if (v.size() < 3) continue;
        GEOSCoordSequence* seq = closedSequence(v);
        GEOSGeometry* line = seq ? GEOSGeom_createLineString_r(h, seq) : nullptr;
        if (!line) {
            for (GEOSGeometry* l : lines) GEOSGeom_destroy_r(h, l);
            return gaveUp();
        }
        lines.push_back(line);
        vs.push_back(std::move(v));
    }
    if (lines.empty()) return {};
    const Geom all(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())));
    if (!all) return gaveUp();
    // Noded on the grid: edges that run together to a rounding error (an edge walked back
    // on turned data) meet there, where floating noding leaves them a hair apart and the
    // faces between them were lost whole.
    Geom noded(GEOSUnaryUnionPrec_r(h, all.get(), kGrid));
    if (!noded) noded.reset(GEOSUnaryUnion_r(h, all.get()));
    if (!noded) return gaveUp();
    const GEOSGeometry* linework = noded.get();
    const Geom faces(GEOSPolygonize_r(h, &linework, 1));
    if (!faces) return gaveUp();
    const int n = GEOSGetNumGeometries_r(h, faces.get());
    struct Probe {
        double x, y;
        int face;
        bool odd;
    };
    std::vector<Probe> probes;
    for (int i = 0; i < n; ++i) {
        const Geom pt(GEOSPointOnSurface_r(h, GEOSGetGeometryN_r(h, faces.get(), i)));
        if (!pt) return gaveUp();
        double x = 0, y = 0;
        if (GEOSisEmpty_r(h, pt.get()) == 0 && GEOSGeomGetX_r(h, pt.get(), &x) && GEOSGeomGetY_r(h, pt.get(), &y))
            probes.push_back({x, y, i, false});
    }
    // Crossing parity of every probe at once: each edge meets the probes of its span in y.
    std::sort(probes.begin(), probes.end(), [](const Probe& a, const Probe& b) { return a.y < b.y; });
    auto below = [&](double y) {
        return std::lower_bound(probes.begin(), probes.end(), y, [](const Probe& p, double v) { return p.y < v; });
    };
    for (const std::vector<Point3>& v : vs)
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Point3 &a = v[i], &b = v[(i + 1) % v.size()];
            if (a.y == b.y) continue;
            const auto end = below(std::max(a.y, b.y));
            for (auto it = below(std::min(a.y, b.y)); it != end; ++it)
                if (it->x < a.x + (it->y - a.y) * (b.x - a.x) / (b.y - a.y)) it->odd = !it->odd;
        }
    std::vector<GEOSGeometry*> kept;
    for (const Probe& p : probes)
        if (p.odd)
            if (GEOSGeometry* c = GEOSGeom_clone_r(h, GEOSGetGeometryN_r(h, faces.get(), p.face))) kept.push_back(c);
    if (kept.empty()) return {};
    if (kept.size() == 1) return polygonal(Geom(kept.front()));
    const Geom parts(GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, kept.data(), static_cast<unsigned>(kept.size())));
    if (!parts) return gaveUp();
    // The faces share their edges exactly: a coverage, joined without an overlay.
    Geom joined(GEOSCoverageUnion_r(h, parts.get()));
    if (!joined) joined.reset(GEOSUnaryUnion_r(h, parts.get()));
    if (!joined) return gaveUp();
    return polygonal(std::move(joined));
}

// The rings of a polygonal area: each polygon's outer ring and holes.
void ringsOf(const GEOSGeometry* g, std::vector<std::vector<Point3>>& out) {
    GEOSContextHandle_t h = geos();
    auto ring = [&](const GEOSGeometry* r) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, r);
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n)) return;
        std::vector<Point3>& v = out.emplace_back(n);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, seq, i, &v[i].x, &v[i].y);
    };
    const int type = GEOSGeomTypeId_r(h, g);
    if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) ringsOf(GEOSGetGeometryN_r(h, g, i), out);
        return;
    }
    if (type != GEOS_POLYGON || GEOSisEmpty_r(h, g) == 1) return;
    ring(GEOSGetExteriorRing_r(h, g));
    for (int k = 0; k < GEOSGetNumInteriorRings_r(h, g); ++k) ring(GEOSGetInteriorRingN_r(h, g, k));
}

// Two areas even-odd: their symmetric difference, made again on the store's grid when GEOS
// finds no consistent noding, and failing that the faces of both outlines. A hole whose edge
// runs along its outer ring's to a rounding error (a slanted edge far from the origin)
// leaves a sliver a hair wide between them, as the rings' points have it.
Geom symDifference(const GEOSGeometry* a, const GEOSGeometry* b) {
    GEOSContextHandle_t h = geos();
    Geom d(GEOSSymDifference_r(h, a, b));
    if (!d) d.reset(GEOSSymDifferencePrec_r(h, a, b, kGrid));
    if (d) return polygonal(std::move(d));
    std::vector<std::vector<Point3>> rings;
    ringsOf(a, rings);
    ringsOf(b, rings);
    const std::vector<PointSpan> spans(rings.begin(), rings.end());
    return facesEvenOdd(spans);
}

Geom evenOdd(std::vector<Geom> areas) {
    std::erase_if(areas, [](const Geom& g) { return !g; });
    // Pairwise, so that each area takes part in log n overlays, not n.
    while (areas.size() > 1) {
        std::vector<Geom> next;
        next.reserve((areas.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < areas.size(); i += 2)
            if (Geom d = symDifference(areas[i].get(), areas[i + 1].get())) next.push_back(std::move(d));
        if (areas.size() % 2) next.push_back(std::move(areas.back()));
        areas = std::move(next);
    }
    return areas.empty() ? Geom() : std::move(areas.front());
}

// The area that one closed ring fills even-odd: the ring itself when it is simple, else its
// faces (facesEvenOdd).
Geom ringArea(PointSpan ring) {
    if (RingCrossesItself(ring)) return facesEvenOdd(std::span<const PointSpan>(&ring, 1));
    GEOSContextHandle_t h = geos();
    thread_local std::vector<Point3> v;
    ringVertices(ring, v);
    if (v.size() < 3) return {};
    GEOSCoordSequence* seq = closedSequence(v);
    if (!seq) return gaveUp();
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h, seq);
    if (!shell) return gaveUp();
    Geom poly(GEOSGeom_createPolygon_r(h, shell, nullptr, 0));
    if (!poly) return gaveUp();
    double a = 0;
    if (GEOSArea_r(h, poly.get(), &a) && a > 0) return poly;
    return {};
}

// The area a cleaned point list covers: its rings (PolygonRingsOf), each filled even-odd,
// and the rings together even-odd.
Geom regionOf(PointSpan p) {
    std::vector<Geom> areas;
    for (const Ring& r : polygonRings(p))
        if (Geom g = ringArea(p.subspan(static_cast<std::size_t>(r.start), static_cast<std::size_t>(r.len))))
            areas.push_back(std::move(g));
    return evenOdd(std::move(areas));
}

}  // namespace

GEOSGeom_t* RingRegion(PointSpan ring) { return ringArea(ring).release(); }

GEOSGeom_t* EvenOddJoin(std::vector<GEOSGeom_t*> areas) {
    std::vector<Geom> owned;
    owned.reserve(areas.size());
    for (GEOSGeom_t* g : areas) owned.emplace_back(g);
    return evenOdd(std::move(owned)).release();
}

namespace {

// One ring of a result, turned as asked, from its lowest vertex, added to rings (its points
// after those of the rings before it, ends[k] the end of ring k); false when it bounds
// nothing. Crossings keep the coordinates GEOS computes: rounding them would move the
// outline by up to a micrometre.
bool addTurnedRing(PointSpan v, bool counterClockwise, std::vector<Point3>& rings, std::vector<std::size_t>& ends) {
    const std::size_t from = rings.size();
    for (const Point3& p : v)
        if (rings.size() == from || rings.back().x != p.x || rings.back().y != p.y) rings.push_back({p.x, p.y, 0});
    while (rings.size() > from + 1 && rings.back().x == rings[from].x && rings.back().y == rings[from].y) rings.pop_back();
    const double a = rings.size() - from < 3 ? 0 : rings::RingAreaOfPoints(PointSpan(rings).subspan(from));
    if (a == 0) {
        rings.resize(from);
        return false;
    }
    const auto r = rings.begin() + static_cast<std::ptrdiff_t>(from);
    if ((a > 0) != counterClockwise) std::reverse(r, rings.end());
    auto m = r;
    for (auto i = r + 1; i != rings.end(); ++i)
        if (i->x < m->x || (i->x == m->x && i->y < m->y)) m = i;
    std::rotate(r, m, rings.end());
    ends.push_back(rings.size());
    return true;
}

// The control's form of an area: each polygon's outer ring counter-clockwise and its holes
// clockwise, all rings from their lowest vertices and in the order of those, written by the
// ring rule's writer.
int figureOf(const GEOSGeometry* g, std::vector<Point3>& out) {
    out.clear();
    if (!g) return 0;
    GEOSContextHandle_t h = geos();
    thread_local std::vector<Point3> v, rings;
    thread_local std::vector<std::size_t> ends, order;
    rings.clear();
    ends.clear();
    auto readRing = [&](const GEOSGeometry* ring) {
        v.clear();
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, ring);
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(h, seq, &n)) return;
        v.resize(n);
        for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, seq, i, &v[i].x, &v[i].y);
    };
    auto walk = [&](auto& self, const GEOSGeometry* part) -> void {
        const int type = GEOSGeomTypeId_r(h, part);
        if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
            for (int i = 0; i < GEOSGetNumGeometries_r(h, part); ++i) self(self, GEOSGetGeometryN_r(h, part, i));
            return;
        }
        if (type != GEOS_POLYGON || GEOSisEmpty_r(h, part) == 1) return;
        readRing(GEOSGetExteriorRing_r(h, part));
        if (!addTurnedRing(v, true, rings, ends)) return;
        for (int k = 0; k < GEOSGetNumInteriorRings_r(h, part); ++k) {
            readRing(GEOSGetInteriorRingN_r(h, part, k));
            addTurnedRing(v, false, rings, ends);
        }
    };
    walk(walk, g);
    order.resize(ends.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto first = [&](std::size_t k) -> const Point3& { return rings[k == 0 ? 0 : ends[k - 1]]; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Point3 &pa = first(a), &pb = first(b);
        return pa.x < pb.x || (pa.x == pb.x && pa.y < pb.y);
    });
    for (std::size_t k : order) {
        const std::size_t from = k == 0 ? 0 : ends[k - 1];
        rings::AppendRing(out, std::span<const Point3>(rings).subspan(from, ends[k] - from));
    }
    return static_cast<int>(out.size());
}

// The first operand of many overlays, read once: its area for GEOS (made when first asked),
// and its edges for telling quickly that it covers a target whole.
class Operand {
public:
    explicit Operand(PointSpan clean) : clean_(clean.begin(), clean.end()) {
        // The edges of the rings that regionOf reads, so that both see the same area.
        for (const Ring& r : polygonRings(clean_))
            for (int k = r.start; k + 1 < r.start + r.len; ++k) {
                EdgeRecord e;
                e.sx = clean_[k].x, e.sy = clean_[k].y;
                e.ex = clean_[k + 1].x, e.ey = clean_[k + 1].y;
                edges_.push_back(e);
            }
        box_ = boxOf(clean_, finite_);
        edgeBoxes_.reserve(edges_.size());
        for (const EdgeRecord& e : edges_) {
            Box b;
            b.add(e.sx, e.sy), b.add(e.ex, e.ey);
            edgeBoxes_.push_back(b);
        }
    }
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    PointSpan points() const { return clean_; }
    const GEOSGeometry* region() {
        if (!made_) {
            const bool before = std::exchange(geosGaveUp, false);
            made_ = true, region_ = regionOf(clean_), holed_ = hasHoles(region_.get());
            unread_ = geosGaveUp;
            geosGaveUp = before || unread_;
        }
        return region_.get();
    }
    // GEOS gave up on its area, or a coordinate is not a finite number: no overlay with it
    // can be made.
    bool unread() const { return unread_ || !finite_; }
    // Its area has holes: GEOS's rectangle clipping loses the area around a hole that
    // touches the outer ring outside the rectangle.
    bool holed() {
        region();
        return holed_;
    }
    // Its even-odd fill holds all of box b, boundary included, decided without GEOS: no edge
    // meets the box, and a corner of the box lies inside. False when that cannot be told.
    bool coversBox(const Box& b) {
        if (edges_.empty() || !box_.holds(b)) return false;
        if (!locator_) locator_.emplace(edges_), grid_.emplace(edgeBoxes_);
        grid_->query(b, near_);
        for (int i : near_)
            if (segmentMeetsBox(edges_[static_cast<std::size_t>(i)], b)) return false;
        return locator_->inside(Point3{b.minX, b.minY, 0}) == 1;
    }

private:
    static bool segmentMeetsBox(const EdgeRecord& e, const Box& b) {
        // Clipped to the box's slab in x, then in y (closed on every side).
        double t0 = 0, t1 = 1;
        const double dx = e.ex - e.sx, dy = e.ey - e.sy;
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        return clip(-dx, e.sx - b.minX) && clip(dx, b.maxX - e.sx) && clip(-dy, e.sy - b.minY) &&
               clip(dy, b.maxY - e.sy) && t0 <= t1;
    }

    std::vector<Point3> clean_;
    std::vector<EdgeRecord> edges_;
    std::vector<Box> edgeBoxes_;
    Box box_;
    std::optional<EdgeLocator> locator_;
    std::optional<BoxGrid> grid_;
    std::vector<int> near_;
    static bool hasHoles(const GEOSGeometry* g) {
        if (!g) return false;
        GEOSContextHandle_t h = geos();
        if (GEOSGeomTypeId_r(h, g) == GEOS_POLYGON) return GEOSGetNumInteriorRings_r(h, g) > 0;
        for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i)
            if (GEOSGetNumInteriorRings_r(h, GEOSGetGeometryN_r(h, g, i)) > 0) return true;
        return false;
    }

    Geom region_;
    bool made_ = false, holed_ = false, unread_ = false, finite_ = true;
};

// The second operand of an overlay, and whether it is one ring that neither crosses nor
// touches itself, told when first asked.
class Second {
public:
    explicit Second(PointSpan b) : b_(b) {}
    PointSpan points() const { return b_; }
    // One ring: it closes on its last point and returns to its opening point nowhere before.
    bool simple() {
        if (simple_ < 0) {
            bool one = b_.size() >= 4 && b_.front().x == b_.back().x && b_.front().y == b_.back().y;
            for (std::size_t i = 3; one && i + 1 < b_.size(); ++i) one = !(b_[i].x == b_[0].x && b_[i].y == b_[0].y);
            simple_ = one && !RingCrossesItself(b_);
        }
        return simple_ == 1;
    }
    // FigureCrossesItself, which a simple ring never does.
    bool crossesItself() { return !simple() && FigureCrossesItself(b_); }

private:
    PointSpan b_;
    int simple_ = -1;
};

// The area b covers, in the control's form, when it is one simple ring: the ring turned and
// started as a result of GEOS would be; otherwise its repaired region.
int coverOf(Second& second, std::vector<Point3>& out) {
    out.clear();
    const PointSpan b = second.points();
    if (second.simple()) {
        thread_local std::vector<Point3> ring;
        thread_local std::vector<std::size_t> ends;
        ring.clear();
        ends.clear();
        if (addTurnedRing(b, true, ring, ends)) rings::AppendRing(out, std::span<const Point3>(ring));
        return static_cast<int>(out.size());
    }
    const Geom g = regionOf(b);
    return figureOf(g.get(), out);
}

// The box of a point list that is one ring along it: four corners joined by edges along
// the axes.
std::optional<Box> rectangleOf(PointSpan p) {
    if (p.size() != 5 || p[0].x != p[4].x || p[0].y != p[4].y) return std::nullopt;
    for (int i = 0; i < 4; ++i) {
        const Point3 &a = p[static_cast<std::size_t>(i)], &b = p[static_cast<std::size_t>(i + 1)];
        const Point3& c = p[static_cast<std::size_t>((i + 2) % 4)];
        if ((a.x == b.x) == (a.y == b.y)) return std::nullopt;  // along one axis, and not a repeat
        if ((b.x == c.x) == (a.x == b.x)) return std::nullopt;  // the next edge along the other
    }
    Box b = boxOf(p);
    if (!(b.maxX > b.minX && b.maxY > b.minY)) return std::nullopt;
    return b;
}

Geom combine(const GEOSGeometry* a, const GEOSGeometry* b, bool unionMode) {
    GEOSContextHandle_t h = geos();
    Geom r(unionMode ? GEOSUnion_r(h, a, b) : GEOSIntersection_r(h, a, b));
    // Snapped to the grid when the plain overlay finds no consistent noding.
    if (!r) r.reset(unionMode ? GEOSUnionPrec_r(h, a, b, kGrid) : GEOSIntersectionPrec_r(h, a, b, kGrid));
    if (!r) return gaveUp();
    return polygonal(std::move(r));
}

int overlayOf(Operand& a, Second& second, std::vector<Point3>& out, bool unionMode) {
    const PointSpan b = second.points();
    if (a.points().size() < 3 || b.size() < 3) return 0;
    bool finite = true;
    const Box bb = boxOf(b, finite);
    if (!finite || a.unread()) {
        gaveUp();
        return 0;
    }
    if (!unionMode && a.coversBox(bb)) return coverOf(second, out);
    const GEOSGeometry* ga = a.region();
    // A rectangle (a parcel of a grid, a map sheet) cuts the other figure by GEOS's rectangle
    // clipping, which is several times quicker than the general overlay; where the clipping
    // gives up (it throws on a sliver it cuts down to a ring of three points) the general
    // overlay makes the piece.
    if (!unionMode && ga && !a.holed())
        if (const auto r = rectangleOf(b))
            if (Geom clipped{GEOSClipByRect_r(geos(), ga, r->minX, r->minY, r->maxX, r->maxY)})
                return figureOf(polygonal(std::move(clipped)).get(), out);
    const Geom gb = regionOf(b);
    if (!ga || !gb) {
        if (!unionMode) return 0;
        return figureOf(ga ? ga : gb.get(), out);
    }
    const Geom r = combine(ga, gb.get(), unionMode);
    return figureOf(r.get(), out);
}

// The overlay's points, or -1 when GEOS gave up on an operand's area or on the overlay
// itself: then nothing is known of the overlap, which is not that there is none.
int overlay(Operand& a, Second& second, std::vector<Point3>& out, bool unionMode) {
    out.clear();
    geosGaveUp = false;
    const int n = overlayOf(a, second, out, unionMode);
    if (!geosGaveUp && !a.unread()) return n;
    out.clear();
    return -1;
}

}  // namespace

int EvenOddFigure(PointSpan points, std::vector<Point3>& out) {
    const Geom g = regionOf(points);
    return figureOf(g.get(), out);
}

int BufferPolygon(PointSpan a, PointSpan b, std::vector<Point3>& out) {
    Operand first(a);
    Second second(b);
    return std::max(0, overlay(first, second, out, false));
}

int CMapDataStore::BufferPolygonUnion(PointSpan a, PointSpan b, std::vector<Point3>& out) {
    Operand first(a);
    Second second(b);
    return std::max(0, overlay(first, second, out, true));
}

void CMapDataStore::SnapPoints(PointSpan p, PointSpan q, std::vector<Point3>& out) {
    // Cells twice the snap distance wide: a point within 0.0001 lies in a neighbouring cell.
    constexpr double kSnap = 0.0001, kCell = 0.0002;
    std::unordered_map<long long, std::vector<int>> grid;
    auto cell = [&](double v) { return static_cast<long long>(std::floor(v / kCell)); };
    auto key = [](long long cx, long long cy) { return cx * 73856093LL ^ cy * 19349663LL; };
    for (int i = 0; i < static_cast<int>(p.size()); ++i) grid[key(cell(p[i].x), cell(p[i].y))].push_back(i);
    out.assign(q.begin(), q.end());
    for (Point3& pt : out) {
        int best = -1;
        const long long cx = cell(pt.x), cy = cell(pt.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                auto it = grid.find(key(cx + dx, cy + dy));
                if (it == grid.end()) continue;
                for (int i : it->second)
                    if ((best < 0 || i < best) && Hypot(p[i].x - pt.x, p[i].y - pt.y) <= kSnap) best = i;
            }
        if (best >= 0) pt.x = p[best].x, pt.y = p[best].y;
    }
}

// ---------------------------------------------------------------------------------------
// Stored data

namespace {
// The datum's points in map coordinates (its group's origin added).
void absoluteInto(const DatumRecord& d, const GroupRecord& g, std::vector<Point3>& p) {
    p.resize(d.points.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = Point3{d.points[i].x + g.originX, d.points[i].y + g.originY, 0};
}
std::vector<Point3> absolute(const DatumRecord& d, const GroupRecord& g) {
    std::vector<Point3> p;
    absoluteInto(d, g, p);
    return p;
}
}  // namespace

namespace {
// A large block about to be filled front to back, backed by huge pages where the kernel
// gives them: a fault per 2 MB instead of one per 4 KB page. A million records are a fresh
// mapping on every run, whose faults cost more than the moves into it.
void adviseHugePages(const void* begin, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (bytes < 4 * kHuge) return;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t b = (at + kHuge - 1) & ~(kHuge - 1), e = (at + bytes) & ~(kHuge - 1);
    if (b < e) ::madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
}

// The least side v of a rectangle relative to an origin o whose place, TruncToInt(v + o),
// is at least bound; one past the int32 range when none is. The place never falls as v
// grows, so a bisection finds it.
std::int64_t leastPlacedAtLeast(std::int64_t bound, double o) {
    std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    std::int64_t hi = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (CMapDataStore::TruncToInt(static_cast<double>(static_cast<std::int32_t>(mid)) + o) >= bound) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}
}  // namespace

bool CMapDataStore::ExtentsOverlap(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

int CMapDataStore::storePolygon(std::string_view code, int grpNo, PointSpan absolutePoints) {
    const int id = GetFreeDatumId(code, grpNo, 0);
    return id < 1 ? -1 : storePolygonAs(FindGroupSlot(code, grpNo), id, absolutePoints);
}

int CMapDataStore::storePolygonAs(int slot, int id, PointSpan absolutePoints) {
    GroupRecord& g = groups_[static_cast<std::size_t>(slot)];
    DatumRecord d;
    d.datID = id;
    if (!appendDatum(g, std::move(d))) return -1;
    placePolygon(g.data.back(), g, g.data.size() == 1, g.originX, g.originY, absolutePoints);
    return id;
}

void CMapDataStore::placePolygon(DatumRecord& r, GroupRecord& extent, bool first, double ox, double oy,
                                 PointSpan absolutePoints) {
    try {
        r.points.reserve(absolutePoints.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (const Point3& p : absolutePoints) {
        r.points.push_back(Point3{p.x - ox, p.y - oy, 0});
        if (r.points.size() == 1)
            putFirstPoint(r, extent, first, false, r.points.back());
        else
            putLaterPoint(r, extent, r.points.back());
    }
}

int CMapDataStore::BufferPolygons(int mode, std::string_view codeA, int grpNoA, std::string_view codeB, int grpNoB,
                                  std::string_view codeC, int grpNoC, std::vector<std::int32_t>& idsA,
                                  std::vector<std::int32_t>& idsB, std::vector<std::int32_t>& idsC,
                                  std::vector<std::int32_t>* crossed) {
    if (mode != 0) return 0;
    const int ga = FindGroupSlot(codeA, grpNoA), gb = FindGroupSlot(codeB, grpNoB), gc = FindGroupSlot(codeC, grpNoC);
    if (ga < 0 || gb < 0 || gc < 0) return 0;
    if (groupLayerType(ga) != LTypePolygon || groupLayerType(gb) != LTypePolygon || groupLayerType(gc) != LTypePolygon)
        return 0;
    // Results go into C, which may be A or B: they are stored once all pairs are done, so the
    // operands stay as they were without copying them.
    const GroupRecord& A = groups_[ga];
    const GroupRecord& B = groups_[gb];
    // Rectangles are relative to their groups' origins; compare them where they lie.
    auto shifted = [](const IntRect& r, const GroupRecord& g) {
        return IntRect{TruncToInt(r.left + g.originX), TruncToInt(r.top + g.originY), TruncToInt(r.right + g.originX),
                       TruncToInt(r.bottom + g.originY)};
    };
    // Many first operands find their partners among B's rectangles placed once, through a
    // grid of them when B has many; a single one takes its own rectangle into B's frame.
    const bool manyA = A.data.size() > 1;
    std::vector<IntRect> rectsB;
    if (manyA) {
        rectsB.resize(B.data.size());
        for (std::size_t j = 0; j < B.data.size(); ++j) rectsB[j] = shifted(B.data[j].rect, B);
    }
    std::vector<Box> boxesB;
    std::optional<BoxGrid> gridB;
    if (manyA && B.data.size() > 16) {
        boxesB.resize(B.data.size());
        for (std::size_t j = 0; j < B.data.size(); ++j)
            if (B.data[j].pointCount() >= 3) {
                const IntRect& r = rectsB[j];
                boxesB[j].add(r.left, r.top), boxesB[j].add(r.right, r.bottom);
            }
        gridB.emplace(boxesB);
    }
    // The pairs whose rectangles meet, in order: A's data in turn, each with B's in turn.
    struct Pair {
        std::uint32_t a, b;  // places in their groups, which an int counts
    };
    std::vector<Pair> pairs;
    // A single first operand meets each of B's data at most once.
    if (!manyA) pairs.reserve(B.data.size());
    std::vector<int> near;
    for (std::size_t i = 0; i < A.data.size(); ++i) {
        const DatumRecord& a = A.data[i];
        if (a.pointCount() < 3) continue;
        const IntRect ra = shifted(a.rect, A);
        if (gridB) {
            Box q;
            q.add(ra.left, ra.top), q.add(ra.right, ra.bottom);
            gridB->query(q, near);
            for (const int j : near)
                if (ExtentsOverlap(ra, rectsB[static_cast<std::size_t>(j)]) && B.data[static_cast<std::size_t>(j)].pointCount() >= 3)
                    pairs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
        } else if (manyA) {
            for (std::size_t j = 0; j < B.data.size(); ++j)
                if (ExtentsOverlap(ra, rectsB[j]) && B.data[j].pointCount() >= 3)
                    pairs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
        } else {
            // Placing a side (its origin added, then truncated) keeps the order of sides, so
            // ra is taken into B's frame once instead of placing every rectangle of B.
            const std::int64_t minRight = leastPlacedAtLeast(ra.left, B.originX);
            const std::int64_t maxLeft = leastPlacedAtLeast(std::int64_t{ra.right} + 1, B.originX) - 1;
            const std::int64_t minBottom = leastPlacedAtLeast(ra.top, B.originY);
            const std::int64_t maxTop = leastPlacedAtLeast(std::int64_t{ra.bottom} + 1, B.originY) - 1;
            for (std::size_t j = 0; j < B.data.size(); ++j) {
                const IntRect& rb = B.data[j].rect;
                if (rb.right >= minRight && rb.left <= maxLeft && rb.bottom >= minBottom && rb.top <= maxTop &&
                    B.data[j].pointCount() >= 3)
                    pairs.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            }
        }
    }
    // Each pair's overlay is its own: long runs are shared among threads in consecutive
    // stretches, each with its own reading of A's datum, and joined in order. Each result is
    // made a datum of C in its thread, with the extent of the stretch's results.
    GroupRecord& C = groups_[gc];
    struct Found {
        std::int32_t a, b;
        std::int32_t crossed;
    };
    struct Stretch {
        std::size_t begin = 0, end = 0;
        std::vector<Found> found;
        std::vector<Found> unread;  // pairs GEOS could not overlay
        std::vector<DatumRecord> data;
        GroupRecord extent;
        bool extentSet = false;
        std::exception_ptr error;
    };
    // A thread's reading of A's datum, kept from one stretch to the next it takes, and the
    // room of a large share of results' points: a million results, each a block of its own
    // from the allocator, would fill fresh pages one at a time and each be freed on its own.
    // A small share is quicker in the allocator's reused blocks than in a fresh mapping.
    struct Reader {
        explicit Reader(std::size_t bytes) {
            if (bytes >= std::size_t{2} << 20) arena.emplace(bytes);
        }
        std::optional<Operand> first;
        std::size_t firstOf = SIZE_MAX;
        bool firstCrosses = false;
        std::vector<Point3> raw, ca, cb, res;
        std::optional<PointArena> arena;
    };
    // As placePolygon puts them, the block taken from the arena.
    static_assert(sizeof(Point3) == 3 * sizeof(double), "assignXYZ reads the points as they lie");
    auto place = [&](DatumRecord& d, Stretch& st, Reader& r) {
        for (Point3& p : r.res) p = Point3{p.x - C.originX, p.y - C.originY, 0};
        try {
            d.points.assignXYZ(reinterpret_cast<const char*>(r.res.data()), r.res.size(),
                               r.arena ? &*r.arena : nullptr);
        } catch (const std::bad_alloc&) {
            return;
        }
        for (std::size_t k = 0; k < r.res.size(); ++k) {
            if (k == 0) putFirstPoint(d, st.extent, !st.extentSet, false, r.res[k]);
            else putLaterPoint(d, st.extent, r.res[k]);
        }
    };
    auto work = [&](Stretch& st, Reader& r) {
        try {
            // Most pairs of a stretch leave a result.
            st.found.reserve(st.end - st.begin);
            st.data.reserve(st.end - st.begin);
            for (std::size_t k = st.begin; k < st.end; ++k) {
                const Pair& pr = pairs[k];
                if (pr.a != r.firstOf) {
                    r.first.reset();
                    absoluteInto(A.data[pr.a], A, r.raw), CleanPointList(r.raw, r.ca), r.first.emplace(r.ca);
                    r.firstOf = pr.a;
                    r.firstCrosses = crossed && FigureCrossesItself(r.ca);
                }
                absoluteInto(B.data[pr.b], B, r.raw), CleanPointList(r.raw, r.cb);
                Second second(r.cb);
                const int n = overlay(*r.first, second, r.res, false);
                if (n < 0 && crossed) st.unread.push_back({A.data[pr.a].datID, B.data[pr.b].datID, 0});
                if (n <= 2) continue;
                const std::int32_t c = (r.firstCrosses ? 1 : 0) | (crossed && second.crossesItself() ? 2 : 0);
                st.found.push_back({A.data[pr.a].datID, B.data[pr.b].datID, c});
                DatumRecord& d = st.data.emplace_back();
                place(d, st, r);
                st.extentSet = st.extentSet || !d.points.empty();
            }
        } catch (...) {
            st.error = std::current_exception();
        }
    };
    // Short stretches, each taken by the next thread free: a thread the machine holds back
    // leaves its share to the others.
    const unsigned hw = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    const std::size_t threads = pairs.size() >= 512 ? hw : 1;
    const std::size_t length = std::max<std::size_t>(64, pairs.size() / (threads * 16));
    std::vector<Stretch> stretches((pairs.size() + length - 1) / length);
    for (std::size_t t = 0; t < stretches.size(); ++t) {
        stretches[t].begin = t * length;
        stretches[t].end = std::min(pairs.size(), (t + 1) * length);
    }
    // A thread's results take about its share of the pairs, each as many points as its target
    // (a sample of them): the arena's first mapping holds them, and is large enough to be
    // kept for the next run once they have gone.
    std::size_t sampled = 0, points = 0;
    for (std::size_t k = 0; k < pairs.size(); k += std::max<std::size_t>(1, pairs.size() / 64), ++sampled)
        points += B.data[pairs[k].b].points.size();
    const std::size_t share = sampled ? pairs.size() / threads * (16 + 16 * points / sampled) : 0;
    {
        std::atomic<std::size_t> next{0};
        auto take = [&] {
            Reader r(share);
            for (std::size_t t; (t = next++) < stretches.size();) work(stretches[t], r);
        };
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(take);
        take();
        for (std::thread& th : pool) th.join();
    }
    for (const Stretch& st : stretches)
        if (st.error) std::rethrow_exception(st.error);
    // Told before anything is stored, so that C stays as it was.
    if (crossed) {
        std::size_t unread = 0;
        const Found* first = nullptr;
        for (const Stretch& st : stretches) {
            unread += st.unread.size();
            if (!first && !st.unread.empty()) first = &st.unread.front();
        }
        if (first) throw OverlayUnread(first->a, first->b, unread);
    }
    int stored = 0;
    std::size_t results = 0;
    for (const Stretch& st : stretches) results += st.found.size();
    try {
        C.data.reserve(C.data.size() + results);
        adviseHugePages(C.data.data() + C.data.size(), (C.data.capacity() - C.data.size()) * sizeof(DatumRecord));
        idsA.reserve(idsA.size() + results);
        idsB.reserve(idsB.size() + results);
        idsC.reserve(idsC.size() + results);
        if (crossed) crossed->reserve(crossed->size() + results);
    } catch (const std::bad_alloc&) {
    }
    // Each new datum takes the next free id, as GetFreeDatumId would find it after the last;
    // the group's extent widens by the stretch's, or is it when the group was empty.
    int nextId = results ? GetFreeDatumId(codeC, grpNoC, 0) : 0;
    bool extentSet = !C.data.empty();
    for (Stretch& st : stretches) {
        const std::size_t before = C.data.size();
        for (std::size_t k = 0; k < st.found.size(); ++k) {
            const Found& f = st.found[k];
            st.data[k].datID = nextId;
            if (!appendDatum(C, std::move(st.data[k]))) continue;
            idsA.push_back(f.a);
            idsB.push_back(f.b);
            idsC.push_back(nextId++);
            if (crossed) crossed->push_back(f.crossed);
            ++stored;
        }
        if (!st.extentSet || C.data.size() == before) continue;
        const GroupRecord& e = st.extent;
        if (!extentSet) {
            C.minX = e.minX, C.minY = e.minY, C.maxX = e.maxX, C.maxY = e.maxY;
            extentSet = true;
            continue;
        }
        if (e.minX < C.minX) C.minX = e.minX;
        if (e.minY < C.minY) C.minY = e.minY;
        if (e.maxX > C.maxX) C.maxX = e.maxX;
        if (e.maxY > C.maxY) C.maxY = e.maxY;
    }
    return stored;
}

OverlayUnread::OverlayUnread(std::int32_t a, std::int32_t b, std::size_t n)
    : std::runtime_error("GEOS could not overlay " + std::to_string(n) + " pair(s) of polygons, the first " +
                         std::to_string(a) + " and " + std::to_string(b)),
      idA(a), idB(b), pairs(n) {}

int CMapDataStore::BufferActivePolygons(int mode, std::string_view code, int grpNo, std::vector<std::int32_t>& idsC) {
    if (mode != 0 && mode != 1) return 0;
    const int target = FindGroupSlot(code, grpNo);
    if (target < 0 || groupLayerType(target) != LTypePolygon) return 0;
    int operands = 0;
    bool empty = false;
    std::vector<Point3> acc, q, snapped, ca, cq, res;
    for (int i = 0; i < indexCount_ && !empty; ++i) {
        const IndexPair& p = pairs_[i];
        const LayerRecord& l = layers_[p.layer];
        const GroupRecord& g = groups_[p.group];
        if (l.type != LTypePolygon || !l.display || !l.active || !g.inView) continue;
        for (const DatumRecord& d : g.data) {
            if (!d.active) continue;
            if (d.pointCount() < 3) return 0;
            q = absolute(d, g);
            ++operands;
            if (operands == 1) {
                acc = q;
                continue;
            }
            SnapPoints(acc, q, snapped);
            CleanPointList(acc, ca);
            CleanPointList(snapped, cq);
            if (mode == 1)
                BufferPolygonUnion(ca, cq, res);
            else
                BufferPolygon(ca, cq, res);
            acc = res;
            if (acc.empty()) {
                empty = true;
                break;
            }
        }
    }
    if (operands < 2 || acc.size() <= 2) return 0;
    const int id = storePolygon(code, grpNo, acc);
    if (id < 0) return 0;
    idsC.assign(1, id);
    return 1;
}

}  // namespace dorn::mapcontrol
