#pragma once
// Standard grid squares (JIS X 0410): first level 40' x 1 deg (code AABB), second level
// 5' x 7'30" (digits c, d), third level 30" x 45" (digits e, f).

#include <optional>
#include <string_view>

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

// The digits of a code as written: AABB, then c, d, e, f, then the numbers 1-4 of the half
// and the quarter square of a third-level one.
struct GridSquareCode {
    int aa = 0, bb = 0, c = 0, d = 0, e = 0, f = 0, half = 0, quarter = 0;
};
enum class GridSquareFault { None, NotADigit, SecondLevelDigit, Division };
// Reads the first digits of text as a code of the level: 2 AABBcd, 3 AABBcdef, 4 and 5 a
// half and then a quarter number after those. The second-level digits run 0-7 (8 and 9
// would name a square of the next first-level one), the third-level 0-9, the numbers 1-4.
GridSquareFault ReadGridSquareCode(std::string_view text, int level, GridSquareCode& out);
// A six-digit second-level code AABBcd held as a number names a square.
bool IsSecondLevelCode(long code);
// The square north and east squares from the second-level square code, within its
// first-level square; nullopt when code names no square or the steps leave that square.
std::optional<long> SecondLevelStep(long code, long north, long east);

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
