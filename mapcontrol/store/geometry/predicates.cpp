// Spatial relations and the selection by them.

#include "mapcontrol/store/geometry/predicates.h"

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <cmath>

namespace dorn::mapcontrol {

namespace {

// Compares x and y exactly and ignores z, so points from mid() and map(), which carry z 0, compare
// like the others. There is no tolerance: two coordinates that differ in the last bit are
// different points.
bool same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y; }

// Counts a point only when the computed distance is exactly 0.0. A computed point on a slanted
// segment can miss this by a rounding error, so such points need another test first, as midOn has.
bool onSegment(const Point3& p, const Point3& a, const Point3& b) {
    return CMapDataStore::PointSegmentDistance(p.x, p.y, a.x, a.y, b.x, b.y) == 0.0;
}

// IntersectSegments gives 1 when the meeting point lies within both segments, ends included, 0 for
// parallel ones and -1 when it lies outside. So a touch at an end counts here and a collinear
// overlap does not. cp is also written for -1, so read it only after true.
bool crossing(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2, Point3* cp) {
    return CMapDataStore::IntersectSegments(a1, a2, b1, b2, cp, false) == 1;
}

// The comparisons include equality, so boxes that share just a side or a corner pass. With <
// instead, segments that meet at an end point would be skipped by anyPair.
bool segBoxesMeet(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2) {
    return std::min(a1.x, a2.x) <= std::max(b1.x, b2.x) && std::min(b1.x, b2.x) <= std::max(a1.x, a2.x) &&
           std::min(a1.y, a2.y) <= std::max(b1.y, b2.y) && std::min(b1.y, b2.y) <= std::max(a1.y, a2.y);
}

Point3 mid(const Point3& a, const Point3& b) { return Point3{(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; }

// The size becomes an int before 1 is taken off, so an empty list gives -1 and then 0 instead of a
// huge unsigned number. A single point has no segment; a closed triangle of four points has three.
int segCount(const Shape& s) { return std::max(0, static_cast<int>(s.pts.size()) - 1); }

// Every pair of segments whose boxes meet; segments far apart can have neither a crossing,
// nor contact, nor a collinear overlap, so skipping them leaves every result as it was.
template <class F>
bool anyPair(const Shape& a, const Shape& b, F&& f) {
    if (!a.boxMeets(b)) return false;
    for (int i = 0; i < segCount(a); ++i)
        for (int j = 0; j < segCount(b); ++j) {
            const Point3 &a1 = a.pts[i], &a2 = a.pts[i + 1], &b1 = b.pts[j], &b2 = b.pts[j + 1];
            if (!segBoxesMeet(a1, a2, b1, b2)) continue;
            // A true from f ends the search. A callback that gathers facts over several pairs must
            // return false until it has them all, as the one in LineCrossesPolygon does.
            if (f(i, j)) return true;
        }
    return false;
}

// Misses segments that lie along each other, as crossing() answers false for parallel ones;
// RelDisjoint therefore asks anyContact as well for lines.
bool anyX(const Shape& a, const Shape& b) {
    return anyPair(a, b, [&](int i, int j) { return crossing(a.pts[i], a.pts[i + 1], b.pts[j], b.pts[j + 1], nullptr); });
}

// Sees an end of one segment on the other, but not two segments that cross in their middles:
// (0,0)-(2,2) and (0,2)-(2,0) meet at (1,1) with no end there, so SegmentContact gives 0. anyX
// finds those.
bool anyContact(const Shape& a, const Shape& b) {
    return anyPair(a, b,
                   [&](int i, int j) { return SegmentContact(a.pts[i], a.pts[i + 1], b.pts[j], b.pts[j + 1]) > 0; });
}

bool on(const Point3& p, const Shape& s) { return PointOnPolyline(p, s.pts); }

// The parity test may put a boundary point on either side, so on() is needed for the boundary to
// count reliably.
bool inOrOn(const Point3& p, const Shape& s) { return s.contains(p) || on(p, s); }

// The midpoint of segment (a, b) on s. A segment that s has too lies on it by construction,
// although its computed midpoint is seldom exactly on a slanted segment.
bool midOn(const Point3& a, const Point3& b, const Shape& s) {
    for (std::size_t i = 0; i + 1 < s.pts.size(); ++i) {
        const Point3 &p = s.pts[i], &q = s.pts[i + 1];
        if ((same(a, p) && same(b, q)) || (same(a, q) && same(b, p))) return true;
    }
    return on(mid(a, b), s);
}

// True when the two have some contact and no pair crosses at a point off all four segment ends. A
// crossing at a vertex does not rule a touch out here, so RelTouches also excludes containment
// through RelContains.
bool BoundariesTouch(const Shape& a, const Shape& b) {
    const bool properCrossing = anyPair(a, b, [&](int i, int j) {
        Point3 cp;
        if (!crossing(a.pts[i], a.pts[i + 1], b.pts[j], b.pts[j + 1], &cp)) return false;
        return !same(cp, a.pts[i]) && !same(cp, a.pts[i + 1]) && !same(cp, b.pts[j]) && !same(cp, b.pts[j + 1]);
    });
    return !properCrossing && anyContact(a, b);
}

// Tells how the chosen end of a (0 the first, otherwise the last) meets b: 0 when it is off b, 1
// when it lies on b, -1 when the end segment also shares a stretch with b. The line a must have at
// least one point.
int LineEndOnLine(const Shape& a, const Shape& b, int end) {
    const int n = static_cast<int>(a.pts.size());
    const Point3& p = end == 0 ? a.pts[0] : a.pts[n - 1];
    // A single point serves as its own neighbour, so pts[1] and pts[n - 2] are read only when they
    // exist.
    const Point3& q = n < 2 ? p : end == 0 ? a.pts[1] : a.pts[n - 2];
    if (!on(p, b)) return 0;
    for (int j = 0; j < segCount(b); ++j)
        if (ParallelOverlap(p, q, b.pts[j], b.pts[j + 1])) return -1;
    return 1;
}

int LinesTouch(const Shape& a, const Shape& b, bool swapped) {
    // A closed line has no ends to touch with, so the roles change over. The swapped flag stops
    // the recursion after one exchange, and two closed lines give 0.
    if (a.closed()) return swapped ? 0 : LinesTouch(b, a, true);
    const int e0 = LineEndOnLine(a, b, 0), e1 = LineEndOnLine(a, b, 1);
    if (e0 == -1 || e1 == -1) return 0;
    if (e0 == 1 || e1 == 1) {
        const int n = static_cast<int>(a.pts.size());
        // Tests the inner segments of a only; the first and last are left out because they hold
        // the ends that may touch. With five points the segments are 0 to 3 and i takes 1 and 2.
        for (int i = 1; i + 2 < n; ++i)
            for (int j = 0; j < segCount(b); ++j)
                if (crossing(a.pts[i], a.pts[i + 1], b.pts[j], b.pts[j + 1], nullptr)) return 0;
        return 1;
    }
    return swapped ? 0 : LinesTouch(b, a, true);
}

// Gives 1 at the first crossing away from the line's own vertices. Where the line meets the
// boundary just at its vertices, it needs one segment along the boundary and another through the
// inside. For two polygons RelOverlaps passes the first one's ring as the line.
int LineCrossesPolygon(const Shape& l, const Shape& g) {
    bool insideSeen = false, boundarySeen = false;
    const bool hit = anyPair(l, g, [&](int i, int j) {
        Point3 cp;
        if (!crossing(l.pts[i], l.pts[i + 1], g.pts[j], g.pts[j + 1], &cp)) return false;
        if (!same(cp, l.pts[i]) && !same(cp, l.pts[i + 1])) return true;
        // The parity test may call a boundary point inside, so the boundary is asked first.
        const Point3 m = mid(l.pts[i], l.pts[i + 1]);
        if (midOn(l.pts[i], l.pts[i + 1], g))
            boundarySeen = true;
        else if (g.contains(m))
            insideSeen = true;
        // The flags build up over all pairs. For the square 0..4 and the line (0,0),(4,0),(2,2),
        // the first segment lies on the boundary and the second has its midpoint (3,1) inside, so
        // both are set and the answer is 1.
        return insideSeen && boundarySeen;
    });
    return hit ? 1 : 0;
}

bool endsAt(const Shape& s, const Point3& p) { return same(p, s.pts.front()) || same(p, s.pts.back()); }

}  // namespace

// ---------------------------------------------------------------------------------------

Shape::Shape(PointSpan points, int k) : pts(points), kind(k) {
    minX = minY = 0, maxX = maxY = 0;
    if (!pts.empty()) {
        minX = maxX = pts[0].x;
        minY = maxY = pts[0].y;
        for (const Point3& p : pts) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
    }
}

// Without the size test a single point would equal itself and count as closed.
bool Shape::closed() const { return pts.size() >= 2 && same(pts.front(), pts.back()); }

bool Shape::boxMeets(const Shape& o) const {
    // The margin grows with the largest coordinate of either box: at 1000 it is 1e-6 * 1001, about
    // 0.001. It only lets more pairs through to the exact tests, so it cannot change a result by
    // itself.
    const double m = 1e-6 * (1.0 + std::max({std::abs(minX), std::abs(maxX), std::abs(minY), std::abs(maxY),
                                             std::abs(o.minX), std::abs(o.maxX), std::abs(o.minY),
                                             std::abs(o.maxY)}));
    return minX <= o.maxX + m && o.minX <= maxX + m && minY <= o.maxY + m && o.minY <= maxY + m;
}

int Shape::contains(const Point3& p) const {
    // The optional tells "not built" from "built but empty", so a shape that bounds nothing is not
    // processed again at each call. The points must stay as they are after the first call, and
    // since the cache is filled without a lock, one Shape belongs to one thread at a time.
    if (!edges_) {
        std::vector<Point3> cleaned;
        CMapDataStore::CleanPointList(pts, cleaned);
        std::vector<EdgeRecord> e;
        CMapDataStore::BuildEdgeList(cleaned, e);
        edges_ = std::move(e);
    }
    if (edges_->empty()) return 0;
    return CMapDataStore::PointInEdges(p, *edges_);
}

// Considers just the segments between listed points, so a ring needs its closing point in the
// list, and a list of one point or none gives false.
bool PointOnPolyline(const Point3& p, PointSpan line) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (onSegment(p, line[i], line[i + 1])) return true;
    return false;
}

bool SegmentsParallel(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2) {
    // Vertical and horizontal segments are settled before the slopes, which would divide by zero
    // for a vertical one. A segment of length zero counts as vertical here.
    const bool va = a1.x == a2.x, vb = b1.x == b2.x;
    if (va || vb) return va && vb;
    const bool ha = a1.y == a2.y, hb = b1.y == b2.y;
    if (ha || hb) return ha && hb;
    return (a2.y - a1.y) / (a2.x - a1.x) == (b2.y - b1.y) / (b2.x - b1.x);
}

// Gives 2 for parallel segments where an end of one lies on the other, 1 for the same with
// segments at an angle, and 0 otherwise. (0,0)-(4,0) and (1,0)-(2,0) give 2.
int SegmentContact(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2) {
    // Parallel: either one's end on the other, so that a segment lying on a longer one counts.
    if (SegmentsParallel(a1, a2, b1, b2))
        return onSegment(b1, a1, a2) || onSegment(b2, a1, a2) || onSegment(a1, b1, b2) || onSegment(a2, b1, b2) ? 2 : 0;
    return onSegment(b1, a1, a2) || onSegment(b2, a1, a2) || onSegment(a1, b1, b2) || onSegment(a2, b1, b2) ? 1 : 0;
}

bool ParallelOverlap(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2) {
    if (!SegmentsParallel(a1, a2, b1, b2)) return false;
    // Parallel segments on different lines share nothing.
    const double cross = (b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x);
    const bool zeroLength = b1.x == b2.x && b1.y == b2.y;
    if (!zeroLength && cross != 0.0) return false;
    // A stretch in common: the open ranges overlap (equal segments included).
    auto overlap = [](double p1, double p2, double q1, double q2) {
        // The strict < leaves out segments that just meet end to end: ranges 0..2 and 2..4 give 2
        // < 2, false, while 0..3 and 2..4 give 2 < 3, true.
        return std::max(std::min(p1, p2), std::min(q1, q2)) < std::min(std::max(p1, p2), std::max(q1, q2));
    };
    // One axis is enough, because a vertical segment has an empty x range and a horizontal one an
    // empty y range.
    return overlap(a1.x, a2.x, b1.x, b2.x) || overlap(a1.y, a2.y, b1.y, b2.y);
}

int RelContains(const Shape& x, const Shape& y) {
    if (x.pts.empty() || y.pts.empty()) return 0;
    switch (x.kind) {
        case 1:
            return y.kind == 1 && same(x.pts[0], y.pts[0]) ? 1 : 0;
        case 2:
            if (y.kind == 1) return on(y.pts[0], x) ? 1 : 0;
            if (y.kind == 2) {
                for (const Point3& v : y.pts)
                    if (!on(v, x)) return 0;
                // Vertices alone do not prove that y follows x: for x (0,0),(4,0),(4,4) both ends
                // of (0,0)-(4,4) lie on x, but the midpoint (2,2) does not.
                for (int j = 0; j < segCount(y); ++j)
                    if (!midOn(y.pts[j], y.pts[j + 1], x)) return 0;
                return 1;
            }
            return 0;
        case 3:
            break;
        default:
            return 0;
    }
    if (y.kind == 1) return x.contains(y.pts[0]);
    bool allOnBoundary = true;
    for (const Point3& v : y.pts) {
        const bool b = on(v, x);
        if (!b && !x.contains(v)) return 0;
        if (!b) allOnBoundary = false;
    }
    if (y.kind == 2 && allOnBoundary) {
        // A line with every vertex on the boundary is inside only when it runs through the
        // inside somewhere (a chord), not when it follows the boundary.
        bool throughInside = false;
        for (int j = 0; j < segCount(y); ++j) {
            const Point3 m = mid(y.pts[j], y.pts[j + 1]);
            if (!midOn(y.pts[j], y.pts[j + 1], x)) {
                if (!x.contains(m)) return 0;
                throughInside = true;
            }
        }
        if (!throughInside) return 0;
    }
    // Having every vertex inside is not enough when x is concave: a segment between the two arms
    // of a U has both ends inside and still leaves it. A crossing away from all four ends shows
    // that.
    for (int i = 0; i < segCount(x); ++i) {
        for (int j = 0; j < segCount(y); ++j) {
            Point3 cp;
            if (!crossing(x.pts[i], x.pts[i + 1], y.pts[j], y.pts[j + 1], &cp)) continue;
            if (!same(cp, x.pts[i]) && !same(cp, x.pts[i + 1]) && !same(cp, y.pts[j]) && !same(cp, y.pts[j + 1]))
                return 0;
            if (midOn(y.pts[j], y.pts[j + 1], x)) break;
            if (x.contains(mid(y.pts[j], y.pts[j + 1]))) continue;
            return 0;
        }
    }
    return 1;
}

int RelEquals(const Shape& q, const Shape& d) {
    if (q.kind != d.kind || q.pts.empty() || d.pts.empty()) return 0;
    if (q.kind == 1) return same(q.pts[0], d.pts[0]) ? 1 : 0;
    // Each vertex lying on the other shape is the real test, so a ring may start elsewhere or
    // carry extra points along an edge. An open line must also have the same two ends, in either
    // direction.
    if (q.kind == 2 && !q.closed()) {
        const bool forward = same(q.pts.front(), d.pts.front()) && same(q.pts.back(), d.pts.back());
        const bool reverse = same(q.pts.front(), d.pts.back()) && same(q.pts.back(), d.pts.front());
        if (!forward && !reverse) return 0;
    }
    for (const Point3& v : d.pts)
        if (!on(v, q)) return 0;
    for (const Point3& v : q.pts)
        if (!on(v, d)) return 0;
    return 1;
}

int RelDisjoint(const Shape& q, const Shape& d) {
    if (q.pts.empty() || d.pts.empty()) return 0;
    const Point3 &qp = q.pts[0], &dp = d.pts[0];
    // The kinds form a two-digit key with the query first: a line against a polygon gives 2 * 10 +
    // 3 = 23.
    switch (q.kind * 10 + d.kind) {
        case 11: return same(qp, dp) ? 0 : 1;
        case 12: return on(qp, d) ? 0 : 1;
        case 13: return inOrOn(qp, d) ? 0 : 1;
        case 21: return on(dp, q) ? 0 : 1;
        case 22: return !anyContact(q, d) && !anyX(q, d) ? 1 : 0;
        case 23: return !anyX(q, d) && !d.contains(qp) ? 1 : 0;
        case 31: return q.contains(dp) ? 0 : 1;
        case 32: return !anyContact(q, d) && !anyX(q, d) && !q.contains(dp) ? 1 : 0;
        // When no edges cross, the polygons are either apart or one lies within the other, so the
        // first point of each is tested against the other.
        case 33: return !anyX(q, d) && !d.contains(qp) && !q.contains(dp) ? 1 : 0;
    }
    return 0;
}

// The plain complement of RelDisjoint, so an input it answers with 0 for lack of points or a known
// kind gives 1 here. testBy skips empty data and layer types outside 1 to 3 before asking.
int RelIntersects(const Shape& q, const Shape& d) { return RelDisjoint(q, d) ? 0 : 1; }

int RelTouches(const Shape& q, const Shape& d) {
    if (q.pts.empty() || d.pts.empty()) return 0;
    const Point3 &qp = q.pts[0], &dp = d.pts[0];
    switch (q.kind * 10 + d.kind) {
        case 11: return 0;
        case 12: return !d.closed() && endsAt(d, qp) ? 1 : 0;
        case 13: return on(qp, d) ? 1 : 0;
        case 21: return !q.closed() && endsAt(q, dp) ? 1 : 0;
        case 22: return LinesTouch(q, d, false);
        case 23: return BoundariesTouch(q, d) && !RelContains(d, q) ? 1 : 0;
        case 31: return on(dp, q) ? 1 : 0;
        case 32: return BoundariesTouch(q, d) && !RelContains(q, d) ? 1 : 0;
        case 33: return BoundariesTouch(q, d) && !RelContains(q, d) && !RelContains(d, q) ? 1 : 0;
    }
    return 0;
}

int RelOverlaps(const Shape& q, const Shape& d) {
    if (q.pts.empty() || d.pts.empty() || q.kind == 1 || d.kind == 1) return 0;
    switch (q.kind * 10 + d.kind) {
        // Lines overlap when they share a stretch and neither contains the other: (0,0)-(4,0) and
        // (2,0)-(6,0) share 2..4.
        case 22: {
            const bool po = anyPair(q, d, [&](int i, int j) {
                return ParallelOverlap(q.pts[i], q.pts[i + 1], d.pts[j], d.pts[j + 1]);
            });
            return po && !RelContains(q, d) && !RelContains(d, q) ? 1 : 0;
        }
        case 23: return LineCrossesPolygon(q, d);
        case 32: return LineCrossesPolygon(d, q);
        case 33: return LineCrossesPolygon(q, d);
    }
    return 0;
}

int RelCrosses(const Shape& q, const Shape& d) {
    if (q.pts.empty() || d.pts.empty() || q.kind == 1) return 0;
    const Point3& dp = d.pts[0];
    switch (q.kind * 10 + d.kind) {
        case 21: return on(dp, q) && !endsAt(q, dp) ? 1 : 0;
        case 22: {
            const bool qClosed = q.closed(), dClosed = d.closed();
            const bool x = anyPair(q, d, [&](int i, int j) {
                Point3 cp;
                if (!crossing(q.pts[i], q.pts[i + 1], d.pts[j], d.pts[j + 1], &cp)) return false;
                // Meeting at the end of an open line is a touch, not a crossing. A closed line has
                // no ends, so its start point is not excepted.
                if (!qClosed && endsAt(q, cp)) return false;
                if (!dClosed && endsAt(d, cp)) return false;
                return true;
            });
            return x && !RelTouches(q, d) ? 1 : 0;
        }
        case 23: return LineCrossesPolygon(q, d);
        case 31: return q.contains(dp);
        case 32: return RelOverlaps(q, d) || RelContains(q, d) ? 1 : 0;
        // Equal polygons contain each other, so without the first test they would count as
        // crossing.
        case 33: return !RelEquals(q, d) && (RelOverlaps(q, d) || RelContains(q, d)) ? 1 : 0;
    }
    return 0;
}

int RelWithin(const Shape& q, const Shape& d) { return RelContains(d, q); }

int EvaluateRelation(int op, const Shape& q, const Shape& d) {
    switch (op) {
        case KvrEquals: return RelEquals(q, d);
        case KvrDisjoint: return RelDisjoint(q, d);
        case KvrIntersects: return RelIntersects(q, d);
        case KvrTouches: return RelTouches(q, d);
        case KvrCrosses: return RelCrosses(q, d);
        case KvrWithin: return RelWithin(q, d);
        case KvrContains: return RelContains(q, d);
        case KvrOverlaps: return RelOverlaps(q, d);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Selection

namespace {
struct DeviceFrame {
    double k, rotate, scaleX, scaleY, x0, y0, offX, offY;
    Point3 map(double x, double y) const {
        // The order is fixed: y is negated, then rotation, scale, view origin, k and scroll offset
        // follow. With no rotation, scales 1, origin (100,-300), k 2 and offsets 10, the point
        // (110,290) becomes (110,-290) and then (30,30).
        double X = x, Y = -y;
        if (rotate != 0.0) CMapDataStore::RotateByDegrees(&X, &Y, rotate);
        return Point3{(X * scaleX - x0) * k + offX, (Y * scaleY - y0) * k + offY, 0.0};
    }
};
}  // namespace

int CMapDataStore::testBy(std::span<const Point2> query, int queryKind, int op, const ViewFrame& frame,
                          bool keepSelection) {
    if (dataLoaded_ != 1) return 1;
    // The loop below sets active to 1 and never clears it, so keepSelection adds to the earlier
    // selection and its absence replaces it.
    if (!keepSelection) ResetAllActive();
    // Before the first paint there is no pixel metric; relations do not depend on the scale.
    const double k = view_.pixelsPerMetre > 0 && view_.Zoom > 0
                         ? static_cast<double>(view_.pixelsPerMetre) / view_.Zoom
                         : 1.0;
    const DeviceFrame df{k, view_.Rotate, view_.ScaleX, view_.ScaleY, frame.viewOriginX, frame.viewOriginY,
                         frame.scrollOffsetX, frame.scrollOffsetY};
    std::vector<Point3> q(query.size());
    for (std::size_t i = 0; i < query.size(); ++i) q[i] = df.map(query[i].x, query[i].y);
    // Built once, outside the loops, so that the query's edge list is made once and serves every
    // datum.
    const Shape qs(q, queryKind);
    std::vector<Point3> dpts;
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        const LayerRecord& l = layers_[p.layer];
        GroupRecord& g = groups_[p.group];
        if (!l.display || !l.active || !g.inView) continue;
        if (l.type < 1 || l.type > 3 || op < 0 || op > 7) continue;
        for (int a = g.dataCount() - 1; a >= 0; --a) {
            DatumRecord& d = g.data[a];
            if (!d.drawn || !d.inView || d.points.empty()) continue;
            // The buffer is shared by all data, so its memory is reused. The Shape made from it
            // lives just for the one evaluation, before the next datum overwrites the points.
            dpts.resize(d.points.size());
            for (std::size_t j = 0; j < d.points.size(); ++j)
                dpts[j] = df.map(d.points[j].x + g.originX, d.points[j].y + g.originY);
            if (EvaluateRelation(op, qs, Shape(dpts, l.type))) d.active = 1;
        }
    }
    return 1;
}

int CMapDataStore::TestArea(std::span<const Point2> query, int op, const ViewFrame& frame, bool keepSelection) {
    // Too few points return 0 before testBy runs, so the existing selection stays even without
    // keepSelection. The first point should be repeated at the end, as the segment tests see just
    // the listed segments.
    if (query.size() < 3) return 0;
    return testBy(query, LTypePolygon, op, frame, keepSelection);
}

int CMapDataStore::TestLine(std::span<const Point2> query, int op, const ViewFrame& frame, bool keepSelection) {
    if (query.size() < 2) return 0;
    return testBy(query, LTypeLine, op, frame, keepSelection);
}

int CMapDataStore::TestPoint(double x, double y, int op, const ViewFrame& frame, bool keepSelection) {
    const Point2 p{x, y};
    return testBy(std::span<const Point2>(&p, 1), LTypePoint, op, frame, keepSelection);
}

}  // namespace dorn::mapcontrol
