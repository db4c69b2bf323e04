#pragma once
// Intersection of two polygon point lists (one or more closed rings each, read even-odd);
// the union is a static member of CMapDataStore. Only x and y take part; result points have
// z 0. A result holds each polygon's outer ring counter-clockwise and its holes clockwise.

#include "mapcontrol/store/polygon_rings.h"
#include "mapcontrol/store/store_types.h"

#include <span>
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

// The loops of one closed ring, cut at each vertex it passes again, each closed and without
// repeated points; fewer than three vertices make no loop. Their even-odd fills taken
// together even-odd are the ring's, and an edge the ring draws twice (a hole drawn from a
// vertex of its outer ring) stays two edges: GEOS's repair of the whole ring would merge
// them into one boundary and lose the hole.
void RingLoops(PointSpan ring, std::vector<std::vector<Point3>>& loops);

// A closed ring whose edges meet other than neighbours at their common vertex: it crosses
// or touches itself, or turns straight back, and GEOS must repair it before an overlay.
// Repeated points count once.
bool RingCrossesItself(PointSpan ring);
// Two edges of the closed ring cross at a point inside both; rings that only touch
// themselves, at a vertex or along an edge, do not.
bool RingEdgesCross(PointSpan ring);
// A ring of the polygon's point list (PolygonRingsOf) has edges that cross; an open one does not count.
bool FigureCrossesItself(PointSpan points);

// The area one closed ring fills even-odd, as the overlays read a ring: the ring itself when
// it is simple; else its loops (RingLoops) taken together even-odd, so that an edge drawn
// twice, a hole drawn from a vertex of its outer ring or an antenna, stays as even-odd reads
// it; a loop that crosses itself is GEOS's repair of it. Null when it has no area; the caller
// owns the result and may free it in any GEOS context.
GEOSGeom_t* RingRegion(PointSpan ring);

// Returns the number of result points (0: empty intersection).
int BufferPolygon(PointSpan a, PointSpan b, std::vector<Point3>& out);

}  // namespace dorn::mapcontrol
