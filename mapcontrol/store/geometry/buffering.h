#pragma once
// Intersection of two polygon point lists (one or more closed rings each, read even-odd);
// the union is a static member of CMapDataStore. Only x and y take part; result points have
// z 0. A result holds each polygon's outer ring counter-clockwise and its holes clockwise,
// written by the ring rule's writer (AppendRing), so that it reads back as those rings.

#include "common/rings/polygon_rings.h"
#include "mapcontrol/store/store_types.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

struct GEOSGeom_t;

namespace dorn::mapcontrol {

// PointInEdges of a fixed edge list, answered from an index by y: the same result with work
// near the number of edges the ray can meet. The list must outlive the locator.
class EdgeLocator {
public:
    explicit EdgeLocator(const std::vector<EdgeRecord>& edges);
    int inside(const Point3& p) const;

private:
    struct RingSpan {
        int s, e;
    };
    int bucketOf(double y) const;
    const std::vector<EdgeRecord>& e_;
    double f_ = 0;
    std::vector<RingSpan> rings_;
    std::vector<int> ring_;  // edge -> ring, -1 when the walk never reaches it
    std::vector<int> next_;  // edge -> next non-horizontal edge of its ring, wrapping
    double y0_ = 0, y1_ = 0, dy_ = 1;
    int buckets_ = 0;
    std::vector<int> bucketStart_;  // bucket b holds bucketEdges_[bucketStart_[b] .. bucketStart_[b + 1])
    std::vector<int> bucketEdges_;
};

// A closed ring whose edges meet other than neighbours at their common vertex: it crosses
// or touches itself, or turns straight back, and the overlays read its area by its faces.
// Repeated points count once.
bool RingCrossesItself(PointSpan ring);
// Two edges of the closed ring cross at a point inside both; rings that only touch
// themselves, at a vertex or along an edge, do not.
bool RingEdgesCross(PointSpan ring);
// A ring of the polygon's point list (PolygonRingsOf) has edges that cross; an open one does not count.
bool FigureCrossesItself(PointSpan points);

// The area one closed ring fills even-odd, as the overlays read a ring: the ring itself when
// it is simple; else the faces its edges bound that it goes round an odd number of times, so
// that an antenna, an edge drawn twice or walked back along itself, and a hole drawn from a
// vertex of its outer ring stay as even-odd reads them. Null when it has no area; the caller
// owns the result and may free it in any GEOS context.
GEOSGeom_t* RingRegion(PointSpan ring);

// Areas (polygonal, or null for none) taken together even-odd, as the rings of a figure are:
// pairwise symmetric differences, each made again on the store's 1e-6 grid where GEOS finds
// no consistent noding and from the faces of both outlines where that fails too, keeping
// the polygonal parts. Takes the areas; the result, null when nothing is left, is as
// RingRegion's.
GEOSGeom_t* EvenOddJoin(std::vector<GEOSGeom_t*> areas);

// The region a polygon's point list covers even-odd, as the overlays read it (RingRegion of
// each ring, EvenOddJoin), in the form of a result; the number of points, 0 when it covers
// nothing.
int EvenOddFigure(PointSpan points, std::vector<Point3>& out);

// Returns the number of result points (0: empty intersection, or one GEOS could not make).
int BufferPolygon(PointSpan a, PointSpan b, std::vector<Point3>& out);

// Thrown by CMapDataStore::BufferPolygons when it is asked for each pair's crossings and
// GEOS gave up, on every road, on a pair's area or overlay: nothing is stored, and the first
// such pair is named by its data ids. Without crossings asked, such a pair gives no result.
class OverlayUnread : public std::runtime_error {
public:
    OverlayUnread(std::int32_t a, std::int32_t b, std::size_t n);
    std::int32_t idA, idB;
    std::size_t pairs;
};

}  // namespace dorn::mapcontrol
