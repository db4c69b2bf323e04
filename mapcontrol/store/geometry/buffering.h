#pragma once
// Intersection of two polygon point lists (one or more closed rings each); the union and the
// steps both share are static members of CMapDataStore. Only x and y take part; result
// points have z 0.

#include "mapcontrol/store/store_types.h"

#include <span>
#include <vector>

namespace dorn::mapcontrol {

// Returns the number of result points (0: empty intersection).
int BufferPolygon(std::span<const Point3> a, std::span<const Point3> b, std::vector<Point3>& out);

}  // namespace dorn::mapcontrol
