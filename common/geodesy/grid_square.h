#pragma once
// Standard grid squares (JIS X 0410): first level 40' x 1 deg (code AABB), second level
// 5' x 7'30" (digits c, d), third level 30" x 45" (digits e, f).

#include <optional>

#include "common/geodesy/ellipsoid.h"

namespace dorn::geodesy {

struct GridSquareCell {
    int aabb = 0;    // first-level code
    int cd = 0;      // second-level digits, c latitude, d longitude
    int ef = 0;      // third-level digits, e latitude, f longitude
    int code = 0;    // eight-digit code AABBcdef
    double latFraction = 0;  // position inside the third-level square from its
    double lonFraction = 0;  // south-west corner, 0 to 1
};

// The third-level square that holds the point; nullopt when a digit falls outside its range.
std::optional<GridSquareCell> LatLonToMeshCode(double latDeg, double lonDeg);

struct NeighbourCells {
    GridSquareCell east, north, northEast;
};

// The squares east, north and north-east of a third-level square, with its fractions.
NeighbourCells NeighbourMeshCodes(const GridSquareCell& cell);

// The point (x, y) inside the second-level square AABBcd, x east and y north from its
// south-west corner in 1/10000 of the side.
LatLon MeshToLatLon(long code, double x, double y);

}  // namespace dorn::geodesy
