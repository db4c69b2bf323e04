#pragma once
// Intersection of two polygon point lists (one or more closed rings each, read even-odd);
// the union is a static member of CMapDataStore. Only x and y take part; result points have
// z 0. A result holds each polygon's outer ring counter-clockwise and its holes clockwise.

#include "mapcontrol/store/store_types.h"

#include <span>
#include <vector>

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
// or touches itself, or turns straight back. Repeated points count once.
bool RingCrossesItself(PointSpan ring);
// A ring of the point list, split as the drawing fills it, crosses itself.
bool FigureCrossesItself(PointSpan points);

// Returns the number of result points (0: empty intersection).
int BufferPolygon(PointSpan a, PointSpan b, std::vector<Point3>& out);

}  // namespace dorn::mapcontrol
