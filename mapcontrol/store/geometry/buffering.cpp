// Intersection and union of polygon outlines, stored as new data.

#include "mapcontrol/store/geometry/buffering.h"

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace dorn::mapcontrol {

namespace {

struct XY {
    double x, y;
    bool operator==(const XY&) const = default;
};
struct XYHash {
    std::size_t operator()(const XY& p) const {
        const std::size_t a = std::hash<double>{}(p.x), b = std::hash<double>{}(p.y);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

XY startOf(const EdgeRecord& e) { return {e.sx, e.sy}; }
XY endOf(const EdgeRecord& e) { return {e.ex, e.ey}; }
bool sameEnds(const EdgeRecord& a, const EdgeRecord& b) {
    return (startOf(a) == startOf(b) && endOf(a) == endOf(b)) || (startOf(a) == endOf(b) && endOf(a) == startOf(b));
}

// Numbers (edges) by point, ascending within a point, in one sorted array: the overlay runs
// for every candidate pair, and a hash map of lists costs more than the small overlay itself.
// A point with a NaN coordinate equals no point, so it is never found.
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

// Free edges by end point, in list order, for the chaining steps.
class EndIndex {
public:
    explicit EndIndex(const std::vector<EdgeRecord>& e) {
        at_.reserve(2 * e.size());
        for (int i = 0; i < static_cast<int>(e.size()); ++i) {
            if (e[i].used) continue;
            at_.add(startOf(e[i]), i);
            if (!(endOf(e[i]) == startOf(e[i]))) at_.add(endOf(e[i]), i);
        }
        at_.build();
    }
    PointIndex::Range at(const XY& p) const { return at_.at(p); }

private:
    PointIndex at_;
};

// An other free edge f meets point p of e without being a copy of e.
bool meetsWithoutCopy(const EdgeRecord& f, const XY& p, const XY& other) {
    return (startOf(f) == p && !(endOf(f) == other)) || (endOf(f) == p && !(startOf(f) == other));
}

}  // namespace

void CMapDataStore::SplitEdgeAt(const Point3& p, std::vector<EdgeRecord>& edges, int k) {
    EdgeRecord& e = edges[k];
    const XY q{p.x, p.y};
    if (q == startOf(e) || q == endOf(e)) return;
    for (const EdgeRecord& o : edges)
        if (endOf(o) == q) return;
    EdgeRecord second = e;
    second.sx = p.x, second.sy = p.y;
    second.split = 1;
    e.ex = p.x, e.ey = p.y;
    e.split = 1;
    edges.insert(edges.begin() + k + 1, second);
}

void CMapDataStore::SetEdgeMidpoints(std::vector<EdgeRecord>& edges) {
    for (EdgeRecord& e : edges) {
        e.mx = (e.sx + e.ex) / 2;
        e.my = (e.sy + e.ey) / 2;
    }
}

void CMapDataStore::PruneOpenEdges(std::vector<EdgeRecord>& edges) {
    // Removing an edge only takes neighbours away, so the edges that survive do not depend
    // on the order of removal: a work list gives the same result as rescanning from the
    // first edge after every removal.
    const EndIndex index(edges);
    auto keeps = [&](int i) {
        const EdgeRecord& e = edges[i];
        auto side = [&](const XY& p, const XY& other) {
            for (int j : index.at(p))
                if (j != i && !edges[j].used && meetsWithoutCopy(edges[j], p, other)) return true;
            return false;
        };
        return side(startOf(e), endOf(e)) && side(endOf(e), startOf(e));
    };
    std::vector<int> work;
    for (int i = 0; i < static_cast<int>(edges.size()); ++i)
        if (!edges[i].used) work.push_back(i);
    std::reverse(work.begin(), work.end());
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        if (edges[i].used || keeps(i)) continue;
        edges[i].used = 1;
        for (const XY& p : {startOf(edges[i]), endOf(edges[i])})
            for (int j : index.at(p))
                if (!edges[j].used) work.push_back(j);
    }
}

void CMapDataStore::ResolveSharedEdges(std::vector<EdgeRecord>& edges) {
    const EndIndex index(edges);
    const int n = static_cast<int>(edges.size());
    for (int i = 0; i < n; ++i) {
        if (edges[i].used) continue;
        for (int j : index.at(startOf(edges[i]))) {
            if (j == i || edges[j].used || !sameEnds(edges[i], edges[j])) continue;
            const EdgeRecord& e = edges[i];
            // Distinct far ends of the other free edges at each end of e, at most two.
            struct Far {
                XY p;
                int seen;
            };
            auto farEnds = [&](const XY& p) {
                std::vector<Far> list;
                for (int k : index.at(p)) {
                    if (k == i || k == j || edges[k].used) continue;
                    const XY far = startOf(edges[k]) == p ? endOf(edges[k]) : startOf(edges[k]);
                    auto it = std::find_if(list.begin(), list.end(), [&](const Far& f) { return f.p == far; });
                    if (it != list.end()) {
                        ++it->seen;
                    } else {
                        list.push_back({far, 1});
                        if (list.size() == 2) break;
                    }
                }
                return list;
            };
            const auto s = farEnds(startOf(e)), t = farEnds(endOf(e));
            if (s.size() == 2 || t.size() == 2) {
                edges[i].used = 1;
                edges[j].used = 1;
                break;
            }
            if ((s.size() == 1 && s[0].seen == 1) || (t.size() == 1 && t[0].seen == 1)) {
                edges[i].used = 1;
                break;
            }
        }
    }
}

namespace {
int followChain(std::vector<Point3>& out, std::vector<EdgeRecord>& edges, const EndIndex& index, int e0, int k) {
    XY c = endOf(edges[e0]), p = startOf(edges[e0]);
    const XY start = startOf(edges[e0]);
    bool taken = false;
    while (!(c == start)) {
        int pick = -1;
        bool forward = true;
        for (int j : index.at(c)) {
            if (edges[j].used) continue;
            const bool fw = startOf(edges[j]) == c && !(endOf(edges[j]) == p);
            const bool bw = endOf(edges[j]) == c && !(startOf(edges[j]) == p);
            if (fw || bw) {
                if (pick < 0 || j < pick) pick = j, forward = fw;
            }
        }
        if (pick < 0) break;
        out.resize(static_cast<std::size_t>(k) + 1);
        out[k++] = Point3{c.x, c.y, 0};
        edges[pick].used = 1;
        taken = true;
        p = c;
        c = forward ? endOf(edges[pick]) : startOf(edges[pick]);
    }
    if (!taken) return k - 1;  // the start point goes too
    out.resize(static_cast<std::size_t>(k) + 1);
    out[k++] = Point3{c.x, c.y, 0};
    if (c == start) return k;
    return -1;  // not closed: the caller drops the chain
}
}  // namespace

int CMapDataStore::FollowChain(std::vector<Point3>& out, std::vector<EdgeRecord>& edges, int e0, int k) {
    const EndIndex index(edges);
    return followChain(out, edges, index, e0, k);
}

int CMapDataStore::ChainEdges(std::vector<Point3>& out, std::vector<EdgeRecord>& edges, bool unionMode) {
    PruneOpenEdges(edges);
    if (unionMode) {
        ResolveSharedEdges(edges);
        PruneOpenEdges(edges);
    }
    out.clear();
    const EndIndex index(edges);
    int k = 0;
    for (int i = 0; i < static_cast<int>(edges.size()); ++i) {
        if (edges[i].used) continue;
        const int begin = k;
        out.resize(static_cast<std::size_t>(k) + 1);
        out[k++] = Point3{edges[i].sx, edges[i].sy, 0};
        edges[i].used = 1;
        const int r = followChain(out, edges, index, i, k);
        k = r < 0 ? begin : r;
        out.resize(static_cast<std::size_t>(k));
    }
    return k;
}

double CMapDataStore::SignedArea(std::span<const Point3> r) {
    const int m = static_cast<int>(r.size());
    double s = 0;
    for (int i = 0; i < m; ++i) {
        const Point3& prev = r[i == 0 ? m - 1 : i - 1];
        const Point3& next = r[i == m - 1 ? 0 : i + 1];
        s += (prev.x - next.x) * r[i].y;
    }
    return s / 2;
}

namespace {
struct Ring {
    int start, len;
};
std::vector<Ring> ringsOf(std::span<const Point3> p) {
    std::vector<int> lengths;
    CMapDataStore::SplitRings(p, lengths, true);
    std::vector<Ring> rings;
    int at = 0;
    for (int len : lengths) {
        rings.push_back({at, len});
        at += len;
    }
    return rings;
}
}  // namespace

void CMapDataStore::NormalizeRings(std::vector<Point3>& p) {
    const auto rings = ringsOf(p);
    if (rings.size() < 2) return;
    struct Keyed {
        Ring r;
        int m;
    };
    std::vector<Keyed> ks;
    for (const Ring& r : rings) {
        int m = 0;
        for (int i = 1; i < r.len; ++i) {
            const Point3 &a = p[r.start + i], &b = p[r.start + m];
            if (a.x < b.x || (a.x == b.x && a.y < b.y)) m = i;
        }
        ks.push_back({r, m});
    }
    std::stable_sort(ks.begin(), ks.end(), [&](const Keyed& a, const Keyed& b) {
        const Point3 &pa = p[a.r.start + a.m], &pb = p[b.r.start + b.m];
        return pa.x < pb.x || (pa.x == pb.x && pa.y < pb.y);
    });
    std::vector<Point3> out;
    out.reserve(p.size());
    for (const Keyed& k : ks) {
        const int s = k.r.start, L = k.r.len;
        if (k.m == 0) {
            out.insert(out.end(), p.begin() + s, p.begin() + s + L);
        } else {
            for (int i = k.m; i < L; ++i) out.push_back(p[s + i]);
            for (int i = 1; i <= k.m; ++i) out.push_back(p[s + i]);
        }
    }
    // Points after the last ring stay where they were.
    const int used = rings.back().start + rings.back().len;
    out.insert(out.end(), p.begin() + used, p.end());
    p = std::move(out);
}

void CMapDataStore::RemoveDuplicateRings(std::vector<Point3>& p) {
    const auto rings = ringsOf(p);
    if (rings.size() < 2) return;
    std::vector<char> removed(rings.size(), 0), paired(rings.size(), 0);
    auto matches = [&](const Ring& a, const Ring& b) {
        if (a.len != b.len) return false;
        std::vector<char> taken(static_cast<std::size_t>(a.len), 0);
        for (int i = 0; i + 1 < b.len; ++i) {
            bool found = false;
            for (int j = 0; j + 1 < a.len; ++j)
                if (!taken[j] && p[a.start + j].x == p[b.start + i].x && p[a.start + j].y == p[b.start + i].y) {
                    taken[j] = 1;
                    found = true;
                    break;
                }
            if (!found) return false;
        }
        return true;
    };
    // Only rings of the same length and the same point sum can match.
    std::map<std::tuple<int, double, double>, std::vector<std::size_t>> groups;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        double sx = 0, sy = 0;
        for (int i = 0; i + 1 < rings[r].len; ++i) sx += p[rings[r].start + i].x, sy += p[rings[r].start + i].y;
        groups[{rings[r].len, sx, sy}].push_back(r);
    }
    std::vector<Point3> whole(p);
    for (std::size_t a = 0; a < rings.size(); ++a) {
        if (paired[a]) continue;
        double sx = 0, sy = 0;
        for (int i = 0; i + 1 < rings[a].len; ++i) sx += p[rings[a].start + i].x, sy += p[rings[a].start + i].y;
        for (std::size_t b : groups[{rings[a].len, sx, sy}]) {
            if (b <= a || paired[b] || !matches(rings[a], rings[b])) continue;
            paired[a] = paired[b] = 1;
            removed[b] = 1;
            if (PointInPolygon(p[rings[a].start], whole)) removed[a] = 1;
            break;
        }
    }
    std::vector<Point3> out;
    int at = 0;
    for (std::size_t r = 0; r < rings.size(); ++r) {
        if (!removed[r]) out.insert(out.end(), p.begin() + rings[r].start, p.begin() + rings[r].start + rings[r].len);
        at = rings[r].start + rings[r].len;
    }
    out.insert(out.end(), p.begin() + at, p.end());
    p = std::move(out);
}

void CMapDataStore::OrientRings(std::vector<Point3>& p) {
    // A ring is a hole when its first point lies inside an odd number of the other rings.
    // Testing it against the whole list, its own ring included, would depend on where the
    // ring starts: the point is always on its own ring's boundary.
    const auto rings = ringsOf(p);
    if (rings.size() == 1) {
        // No other ring to lie in: an outer ring, turned to run counter-clockwise.
        if (SignedArea(std::span<const Point3>(p).first(rings[0].len)) < 0)
            std::reverse(p.begin() + 1, p.begin() + rings[0].len - 1);
        return;
    }
    std::vector<std::vector<EdgeRecord>> edges(rings.size());
    for (std::size_t r = 0; r < rings.size(); ++r) {
        std::vector<Point3> cleaned;
        CleanPointList(std::span<const Point3>(p).subspan(rings[r].start, rings[r].len), cleaned);
        BuildEdgeList(cleaned, edges[r]);
    }
    // A ray to the right from a point above, below or right of a ring meets none of its edges.
    struct Box {
        double minY, maxY, maxX;
    };
    std::vector<Box> boxes(rings.size(), Box{0, -1, 0});
    for (std::size_t r = 0; r < rings.size(); ++r)
        for (const EdgeRecord& e : edges[r]) {
            if (boxes[r].minY > boxes[r].maxY) boxes[r] = Box{e.sy, e.sy, e.sx};
            boxes[r].minY = std::min({boxes[r].minY, e.sy, e.ey});
            boxes[r].maxY = std::max({boxes[r].maxY, e.sy, e.ey});
            boxes[r].maxX = std::max({boxes[r].maxX, e.sx, e.ex});
        }
    // Rings by y, so that each point meets only the rings at its height.
    double lo = 0, hi = -1;
    for (const Box& b : boxes)
        if (b.minY <= b.maxY) {
            if (lo > hi) lo = b.minY, hi = b.maxY;
            lo = std::min(lo, b.minY), hi = std::max(hi, b.maxY);
        }
    const std::size_t nb = std::max<std::size_t>(1, rings.size());
    const double dy = hi > lo ? (hi - lo) / static_cast<double>(nb) : 1.0;
    auto bucket = [&](double y) {
        const double v = (y - lo) / dy;
        if (!(v >= 0)) return std::size_t{0};
        return std::min(nb - 1, static_cast<std::size_t>(v));
    };
    std::vector<std::vector<std::size_t>> byY(nb);
    for (std::size_t o = 0; o < rings.size(); ++o)
        if (boxes[o].minY <= boxes[o].maxY)
            for (std::size_t b = bucket(boxes[o].minY); b <= bucket(boxes[o].maxY); ++b) byY[b].push_back(o);
    std::vector<char> reverse(rings.size(), 0);
    for (std::size_t r = 0; r < rings.size(); ++r) {
        int around = 0;
        const Point3& q = p[rings[r].start];
        if (q.y >= lo && q.y <= hi)
            for (std::size_t o : byY[bucket(q.y)]) {
                if (o == r || edges[o].empty() || q.y < boxes[o].minY || q.y > boxes[o].maxY || q.x > boxes[o].maxX)
                    continue;
                around += PointInEdges(q, edges[o]);
            }
        const bool inside = around % 2 == 1;
        const double area = SignedArea(std::span<const Point3>(p).subspan(rings[r].start, rings[r].len));
        reverse[r] = (!inside && area < 0) || (inside && area > 0);
    }
    for (std::size_t r = 0; r < rings.size(); ++r)
        if (reverse[r]) std::reverse(p.begin() + rings[r].start + 1, p.begin() + rings[r].start + rings[r].len - 1);
}

// ---------------------------------------------------------------------------------------
// Fast forms of the crossing split and the point-in-polygon classification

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

namespace {

// p lies on edge e's line, strictly between its ends. The line test allows for the rounding
// of coordinates of the edge's size.
bool insideOnLine(const EdgeRecord& e, const XY& p) {
    if (p == startOf(e) || p == endOf(e)) return false;
    const double dx = e.ex - e.sx, dy = e.ey - e.sy;
    const double len2 = dx * dx + dy * dy;
    if (!(len2 > 0)) return false;
    const double along = (p.x - e.sx) * dx + (p.y - e.sy) * dy;
    if (!(along > 0 && along < len2)) return false;
    const double scale = std::max({1.0, std::abs(e.sx), std::abs(e.sy), std::abs(e.ex), std::abs(e.ey)});
    const double cross = dx * (p.y - e.sy) - dy * (p.x - e.sx);
    return std::abs(cross) <= 1e-12 * scale * std::sqrt(len2);
}

// Where two edges that meet cross. It is measured along p from its own start: the slope
// formulas lose most digits when the edges run nearly together, and would put the point well
// off both. A crossing a rounding error away from an end of either edge (a vertex lying on
// the other edge) is that end: both lists must be cut at the very vertex, or their pieces
// no longer meet.
void placeCrossing(const EdgeRecord& p, const EdgeRecord& q, Point3& x) {
    const double dx = p.ex - p.sx, dy = p.ey - p.sy, qx = q.ex - q.sx, qy = q.ey - q.sy;
    const double den = dx * qy - dy * qx;
    if (den != 0) {
        const double t = std::clamp(((q.sx - p.sx) * qy - (q.sy - p.sy) * qx) / den, 0.0, 1.0);
        x.x = p.sx + t * dx, x.y = p.sy + t * dy;
    }
    const double scale = std::max({1.0, std::abs(x.x), std::abs(x.y)});
    double best = 1e-9 * scale;
    for (const XY& end : {startOf(p), endOf(p), startOf(q), endOf(q)}) {
        const double d = std::hypot(end.x - x.x, end.y - x.y);
        if (d <= best) best = d, x.x = end.x, x.y = end.y;
    }
}

// Every crossing of an edge of one list with an edge of the other cuts both edges there.
// Crossings are computed on the original edges and found through a grid, so the work is
// near the number of edges plus crossings.
void splitAtCrossings(std::vector<EdgeRecord>& ea, std::vector<EdgeRecord>& eb) {
    if (ea.empty() || eb.empty()) return;
    double minX = ea[0].sx, maxX = ea[0].sx, minY = ea[0].sy, maxY = ea[0].sy;
    for (const auto* list : {&ea, &eb})
        for (const EdgeRecord& e : *list) {
            minX = std::min({minX, e.sx, e.ex}), maxX = std::max({maxX, e.sx, e.ex});
            minY = std::min({minY, e.sy, e.ey}), maxY = std::max({maxY, e.sy, e.ey});
        }
    const int side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(ea.size() + eb.size()))));
    const double cw = (maxX - minX) / side > 0 ? (maxX - minX) / side : 1.0;
    const double ch = (maxY - minY) / side > 0 ? (maxY - minY) / side : 1.0;
    auto cellX = [&](double x) { return std::clamp(static_cast<int>((x - minX) / cw), 0, side - 1); };
    auto cellY = [&](double y) { return std::clamp(static_cast<int>((y - minY) / ch), 0, side - 1); };
    // Cell c holds eb's edges cellEdges[cellStart[c] .. cellStart[c + 1]), in list order.
    const std::size_t cells = static_cast<std::size_t>(side) * side;
    auto eachCell = [&](auto&& f) {
        for (int j = 0; j < static_cast<int>(eb.size()); ++j) {
            const EdgeRecord& q = eb[j];
            for (int gx = cellX(std::min(q.sx, q.ex)); gx <= cellX(std::max(q.sx, q.ex)); ++gx)
                for (int gy = cellY(std::min(q.sy, q.ey)); gy <= cellY(std::max(q.sy, q.ey)); ++gy)
                    f(static_cast<std::size_t>(gx) * side + gy, j);
        }
    };
    std::vector<int> cellStart(cells + 1, 0);
    eachCell([&](std::size_t c, int) { ++cellStart[c + 1]; });
    for (std::size_t c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
    std::vector<int> cellEdges(static_cast<std::size_t>(cellStart.back()));
    {
        std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
        eachCell([&](std::size_t c, int j) { cellEdges[fill[c]++] = j; });
    }
    std::vector<std::vector<Point3>> cutsA(ea.size()), cutsB(eb.size());
    std::vector<int> stamp(eb.size(), -1);
    bool anyCut = false;
    for (int i = 0; i < static_cast<int>(ea.size()); ++i) {
        const EdgeRecord& p = ea[i];
        for (int gx = cellX(std::min(p.sx, p.ex)); gx <= cellX(std::max(p.sx, p.ex)); ++gx)
            for (int gy = cellY(std::min(p.sy, p.ey)); gy <= cellY(std::max(p.sy, p.ey)); ++gy) {
                const std::size_t c = static_cast<std::size_t>(gx) * side + gy;
                for (int at = cellStart[c]; at < cellStart[c + 1]; ++at) {
                    const int j = cellEdges[at];
                    if (stamp[j] == i) continue;
                    stamp[j] = i;
                    const EdgeRecord& q = eb[j];
                    if (std::max(p.sx, p.ex) < std::min(q.sx, q.ex) || std::max(q.sx, q.ex) < std::min(p.sx, p.ex) ||
                        std::max(p.sy, p.ey) < std::min(q.sy, q.ey) || std::max(q.sy, q.ey) < std::min(p.sy, p.ey))
                        continue;
                    Point3 x;
                    const int met = CMapDataStore::IntersectSegments({p.sx, p.sy, 0}, {p.ex, p.ey, 0},
                                                                     {q.sx, q.sy, 0}, {q.ex, q.ey, 0}, &x, false);
                    if (met == 0) {
                        // Edges along one line meet in a stretch, not a point: each is cut
                        // where the other ends, so the stretch becomes an edge of both.
                        for (const XY& end : {startOf(q), endOf(q)})
                            if (insideOnLine(p, end)) cutsA[i].push_back({end.x, end.y, 0}), anyCut = true;
                        for (const XY& end : {startOf(p), endOf(p)})
                            if (insideOnLine(q, end)) cutsB[j].push_back({end.x, end.y, 0}), anyCut = true;
                        continue;
                    }
                    if (met != 1) continue;
                    placeCrossing(p, q, x);
                    cutsA[i].push_back(x);
                    cutsB[j].push_back(x);
                    anyCut = true;
                }
            }
    }
    if (!anyCut) return;  // nothing would change
    // No cut at an edge's own end, nor where an edge of the list already ends.
    auto apply = [](std::vector<EdgeRecord>& list, std::vector<std::vector<Point3>>& cuts) {
        std::unordered_set<XY, XYHash> ends;
        for (const EdgeRecord& e : list) ends.insert(endOf(e));
        std::vector<EdgeRecord> out;
        out.reserve(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const EdgeRecord& e = list[i];
            std::vector<Point3>& c = cuts[i];
            const double dx = e.ex - e.sx, dy = e.ey - e.sy;
            std::sort(c.begin(), c.end(), [&](const Point3& a, const Point3& b) {
                return (a.x - e.sx) * dx + (a.y - e.sy) * dy < (b.x - e.sx) * dx + (b.y - e.sy) * dy;
            });
            EdgeRecord cut = e;
            for (const Point3& x : c) {
                const XY q{x.x, x.y};
                if (q == startOf(cut) || q == endOf(e) || ends.count(q)) continue;
                ends.insert(q);
                EdgeRecord first = cut;
                first.ex = x.x, first.ey = x.y;
                first.split = 1;
                out.push_back(first);
                cut.sx = x.x, cut.sy = x.y;
                cut.split = 1;
            }
            out.push_back(cut);
        }
        list = std::move(out);
    };
    apply(ea, cutsA);
    apply(eb, cutsB);
}

}  // namespace

namespace {
// Pixel rows of a polygon's even-odd fill with vertices rounded to whole numbers.
bool sameRegion(std::span<const Point3> a, std::span<const Point3> b) {
    // Rings are taken from the given points; rounding may make a ring's points repeat its
    // opening point early.
    std::vector<Point3> ra, rb;
    auto roundedEdges = [](std::span<const Point3> p, std::vector<Point3>& r) {
        r.resize(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) r[i] = Point3{std::trunc(p[i].x + 0.5), std::trunc(p[i].y + 0.5), 0};
        std::vector<int> lengths;
        CMapDataStore::SplitRings(p, lengths, true);
        std::vector<EdgeRecord> e;
        std::size_t at = 0;
        for (int len : lengths) {
            for (int k = 0; k + 1 < len; ++k) {
                EdgeRecord x;
                x.sx = r[at + k].x, x.sy = r[at + k].y, x.ex = r[at + k + 1].x, x.ey = r[at + k + 1].y;
                e.push_back(x);
            }
            at += static_cast<std::size_t>(len);
        }
        return e;
    };
    const std::vector<EdgeRecord> ea = roundedEdges(a, ra), eb = roundedEdges(b, rb);
    auto spans = [](const std::vector<EdgeRecord>& e, double yc) {
        std::vector<double> xs;
        for (const EdgeRecord& r : e) {
            const double y0 = std::min(r.sy, r.ey), y1 = std::max(r.sy, r.ey);
            if (yc < y0 || yc >= y1) continue;
            xs.push_back(r.sx + (yc - r.sy) * (r.ex - r.sx) / (r.ey - r.sy));
        }
        std::sort(xs.begin(), xs.end());
        std::vector<std::pair<long long, long long>> px;  // covered pixel columns [from, to)
        for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
            const long long from = static_cast<long long>(std::ceil(xs[i] - 0.5));
            const long long to = static_cast<long long>(std::ceil(xs[i + 1] - 0.5));
            if (from >= to) continue;
            if (!px.empty() && px.back().second >= from)
                px.back().second = std::max(px.back().second, to);
            else
                px.emplace_back(from, to);
        }
        return px;
    };
    double lo = 1e300, hi = -1e300;
    for (const auto* r : {&ra, &rb})
        for (const Point3& q : *r) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
    if (ra.empty() || rb.empty()) return ra.empty() && rb.empty();
    if (hi - lo > 1e6) return false;  // too large to compare row by row
    // Two regions that cover no pixel at all are not taken as equal: that would turn two
    // small disjoint polygons into a copy of the first.
    bool covered = false;
    for (double y = std::floor(lo); y <= hi; y += 1.0) {
        const auto sa = spans(ea, y + 0.5);
        if (sa != spans(eb, y + 0.5)) return false;
        covered = covered || !sa.empty();
    }
    return covered;
}

// The first operand of many overlays: its edges and their locator, made once. Only pairs
// that cut none of its edges use them as they are.
class FirstOperand {
public:
    explicit FirstOperand(std::span<const Point3> a) {
        CMapDataStore::BuildEdgeList(a, edges);
        locator.emplace(edges);
    }
    FirstOperand(const FirstOperand&) = delete;
    FirstOperand& operator=(const FirstOperand&) = delete;

    std::vector<EdgeRecord> edges;
    std::optional<EdgeLocator> locator;  // over edges
};

int overlay(const FirstOperand* prepared, std::span<const Point3> a, std::span<const Point3> b,
            std::vector<Point3>& out, bool unionMode) {
    out.clear();
    if (a.size() < 3 || b.size() < 3) return 0;
    std::vector<EdgeRecord> ea, eb;
    if (prepared)
        ea = prepared->edges;
    else
        CMapDataStore::BuildEdgeList(a, ea);
    CMapDataStore::BuildEdgeList(b, eb);
    const std::size_t unsplit = ea.size();
    splitAtCrossings(ea, eb);
    // A cut adds an edge, so an unchanged count is the unchanged list.
    const bool asPrepared = prepared && ea.size() == unsplit;
    CMapDataStore::SetEdgeMidpoints(ea);
    CMapDataStore::SetEdgeMidpoints(eb);
    std::vector<EdgeRecord> result;
    result.reserve(2 * (ea.size() + eb.size()));
    // Shared edges.
    PointIndex ebAt;
    ebAt.reserve(eb.size());
    for (int j = 0; j < static_cast<int>(eb.size()); ++j) ebAt.add(startOf(eb[j]), j);
    ebAt.build();
    std::optional<EdgeLocator> ownA;
    const EdgeLocator& inA = asPrepared ? *prepared->locator : ownA.emplace(ea);
    const EdgeLocator inB(eb);
    // A common edge bounds the intersection only where both polygons lie on the same side of
    // it; between neighbours that merely touch there it bounds nothing.
    auto boundsBoth = [&](const EdgeRecord& e) {
        const double dx = e.ex - e.sx, dy = e.ey - e.sy;
        const double len = std::hypot(dx, dy);
        if (!(len > 0)) return false;
        const double k = 1e-6 / len * std::max(len, 1e-3);
        auto inBoth = [&](double sign) {
            const Point3 q{e.mx - sign * dy * k, e.my + sign * dx * k, 0};
            return inA.inside(q) == 1 && inB.inside(q) == 1;
        };
        return inBoth(1) != inBoth(-1);
    };
    for (EdgeRecord& e : ea) {
        if (e.used) continue;
        int match = -1;
        for (const XY& p : {startOf(e), endOf(e)})
            for (int j : ebAt.at(p))
                if (!eb[j].used && sameEnds(e, eb[j]) && (match < 0 || j < match)) match = j;
        if (match < 0) continue;
        EdgeRecord& f = eb[match];
        if (unionMode) {
            result.push_back(e);
            result.push_back(f);
            e.used = f.used = 1;
        } else {
            e.used = f.used = 1;
            e.shared = f.shared = 1;
            if (boundsBoth(e)) result.push_back(e);
        }
    }
    for (EdgeRecord& e : ea)
        if (!e.used && (inB.inside({e.mx, e.my, 0}) == 1) != unionMode) result.push_back(e);
    for (EdgeRecord& e : eb)
        if (!e.used && (inA.inside({e.mx, e.my, 0}) == 1) != unionMode) result.push_back(e);
    for (EdgeRecord& e : result) e.used = 0;
    if (result.empty()) {
        if (!sameRegion(a, b)) return 0;
        out.assign(a.begin(), a.end());
        CMapDataStore::OrientRings(out);
        return static_cast<int>(out.size());
    }
    CMapDataStore::ChainEdges(out, result, unionMode);
    CMapDataStore::NormalizeRings(out);
    CMapDataStore::RemoveDuplicateRings(out);
    CMapDataStore::OrientRings(out);
    return static_cast<int>(out.size());
}

}  // namespace

int BufferPolygon(std::span<const Point3> a, std::span<const Point3> b, std::vector<Point3>& out) {
    return overlay(nullptr, a, b, out, false);
}

int CMapDataStore::BufferPolygonUnion(std::span<const Point3> a, std::span<const Point3> b, std::vector<Point3>& out) {
    return overlay(nullptr, a, b, out, true);
}

void CMapDataStore::SnapPoints(std::span<const Point3> p, std::span<const Point3> q, std::vector<Point3>& out) {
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

bool CMapDataStore::ExtentsOverlap(const IntRect& a, const IntRect& b) {
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}

int CMapDataStore::storePolygon(std::string_view code, int grpNo, const std::vector<Point3>& absolutePoints) {
    const int slot = FindGroupSlot(code, grpNo);
    const GroupRecord& g = groups_[slot];
    const double ox = g.originX, oy = g.originY;
    const int id = GetFreeDatumId(code, grpNo, 0);
    if (!AddDatum(code, grpNo, id, 0)) return -1;
    for (const Point3& p : absolutePoints) AddDatumPoint(code, grpNo, id, p.x - ox, p.y - oy, 0);
    return id;
}

int CMapDataStore::BufferPolygons(int mode, std::string_view codeA, int grpNoA, std::string_view codeB, int grpNoB,
                                  std::string_view codeC, int grpNoC, std::vector<std::int32_t>& idsA,
                                  std::vector<std::int32_t>& idsB, std::vector<std::int32_t>& idsC) {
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
    // B's cleaned points are kept for the next datum of A, when there is one.
    const bool reuseB = A.data.size() > 1;
    std::vector<std::vector<Point3>> cleanB(reuseB ? B.data.size() : 0);
    std::vector<char> haveB(cleanB.size(), 0);
    struct Found {
        std::int32_t a, b;
        std::size_t from, to;
    };
    std::vector<Found> found;
    std::vector<Point3> points, ca, cb, work, res;
    for (const DatumRecord& a : A.data) {
        if (a.pointCount() < 3) continue;
        std::optional<FirstOperand> first;
        const IntRect ra = shifted(a.rect, A);
        for (std::size_t j = 0; j < B.data.size(); ++j) {
            const DatumRecord& b = B.data[j];
            if (!ExtentsOverlap(ra, shifted(b.rect, B)) || b.pointCount() < 3) continue;
            if (!first) absoluteInto(a, A, work), CleanPointList(work, ca), first.emplace(ca);
            const std::vector<Point3>* clean = &cb;
            if (!reuseB) {
                absoluteInto(b, B, work), CleanPointList(work, cb);
            } else {
                if (!haveB[j]) absoluteInto(b, B, work), CleanPointList(work, cleanB[j]), haveB[j] = 1;
                clean = &cleanB[j];
            }
            if (overlay(&*first, ca, *clean, res, false) <= 2) continue;
            found.push_back({a.datID, b.datID, points.size(), points.size() + res.size()});
            points.insert(points.end(), res.begin(), res.end());
        }
    }
    int stored = 0;
    for (const Found& f : found) {
        res.assign(points.begin() + static_cast<std::ptrdiff_t>(f.from), points.begin() + static_cast<std::ptrdiff_t>(f.to));
        const int id = storePolygon(codeC, grpNoC, res);
        if (id < 0) continue;
        idsA.push_back(f.a);
        idsB.push_back(f.b);
        idsC.push_back(id);
        ++stored;
    }
    return stored;
}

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
