#pragma once
// Spatial relations between a query geometry and a datum, decided exactly on device-frame
// doubles. Kinds: 1 point, 2 line, 3 polygon (a polygon is its point list, closing point
// included). A "segment" is any pair of consecutive points of a list.

#include "mapcontrol/store/store_types.h"

#include <optional>
#include <span>
#include <vector>

namespace dorn::mapcontrol {

// T_ChkOperater
enum ChkOperater : int {
    KvrEquals = 0,
    KvrDisjoint = 1,
    KvrIntersects = 2,
    KvrTouches = 3,
    KvrCrosses = 4,
    KvrWithin = 5,    // the query within the datum
    KvrContains = 6,  // the query contains the datum
    KvrOverlaps = 7,
};

// A geometry with its bounding box and, built on first use, the edge list of its cleaned
// copy for point-in-polygon tests.
class Shape {
public:
    Shape(PointSpan points, int kind);
    PointSpan pts;
    int kind;
    double minX, minY, maxX, maxY;
    bool closed() const;
    bool boxMeets(const Shape& o) const;  // with a margin that covers the six-decimal rounding
    int contains(const Point3& p) const;  // PointInPolygon against this shape

private:
    mutable std::optional<std::vector<EdgeRecord>> edges_;
};

int RelEquals(const Shape& q, const Shape& d);
int RelDisjoint(const Shape& q, const Shape& d);
int RelIntersects(const Shape& q, const Shape& d);
int RelTouches(const Shape& q, const Shape& d);
int RelCrosses(const Shape& q, const Shape& d);
int RelWithin(const Shape& q, const Shape& d);
int RelContains(const Shape& x, const Shape& y);
int RelOverlaps(const Shape& q, const Shape& d);
// The relation of the operator; 0 for operators outside 0..7.
int EvaluateRelation(int op, const Shape& q, const Shape& d);

// Building blocks, exposed for tests.
bool PointOnPolyline(const Point3& p, PointSpan line);
bool SegmentsParallel(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2);
int SegmentContact(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2);
bool ParallelOverlap(const Point3& a1, const Point3& a2, const Point3& b1, const Point3& b2);

}  // namespace dorn::mapcontrol
