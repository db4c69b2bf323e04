#pragma once
// Tokyo datum to JGD2000 by bilinear interpolation in the parameter grid "TKY2JGD.par":
// for the south-west corner of every third-level grid square a shift dB in latitude and dL
// in longitude, seconds of arc.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <vector>

#include "common/geodesy/ellipsoid.h"
#include "common/geodesy/grid_square.h"

namespace dorn::geodesy {

struct ShiftSeconds {
    double dB;  // latitude, seconds of arc
    double dL;  // longitude, seconds of arc
};

double Bilinear(double sw, double se, double nw, double ne, double fx, double fy);

class ShiftGrid {
public:
    // 0 when the grid was loaded by this call; 1 when it was loaded already, when no file
    // exists under path (the name's case is not significant) or it cannot be read, and when
    // it holds no entry.
    int LoadShiftGrid(const std::filesystem::path& path);
    // The same from an open stream: two header lines, then "code dB dL" per line.
    int loadFrom(std::istream& in);

    bool loaded() const { return !entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    // (dB, dL) at the point, or nullopt outside 20..46 N, 120..154 E, where a corner square
    // is not in the grid, or where a corner holds the no-value mark -9999.
    std::optional<ShiftSeconds> InterpolateShift(double latDeg, double lonDeg) const;

    // The point moved onto JGD2000; nullopt where the grid gives no value.
    std::optional<LatLon> ShiftTokyoToJgd(double latDeg, double lonDeg) const;
    // The inverse, by fixed-point iteration of the forward shift. Served wherever the
    // Tokyo point it finds lies in a square the forward shift serves.
    std::optional<LatLon> ShiftJgdToTokyo(double latDeg, double lonDeg) const;

private:
    struct Entry {
        std::int32_t code;
        double dB, dL;
    };
    // Sorted by code, first of duplicates kept: a look-up is a binary search.
    std::vector<Entry> entries_;
    std::size_t find(std::int32_t code, std::size_t from) const;
    // The south-west, south-east, north-west and north-east corner entries of a square;
    // false when one is missing or holds the no-value mark.
    bool corners(const GridSquareCell& cell, const Entry* (&c)[4]) const;
    std::optional<LatLon> inverseInSquare(const GridSquareCell& cell, double lat, double lon) const;
};

}  // namespace dorn::geodesy
