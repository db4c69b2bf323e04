/*
 * Converts between positions and grid-square codes by splitting a code into its digits and scaling
 * each digit by the side of its square. Codes come in as text, checked digit by digit, or as
 * numbers, which IsSecondLevelCode turns back into text for the same check. Steps to a neighbour
 * work on the digits, with a carry from level to level in NeighbourMeshCodes but not in
 * SecondLevelStep.
 */
#include "common/geodesy/grid_square.h"

#include <cmath>
#include <cstdio>

namespace dorn::geodesy {

namespace {

// Digits 53, 39, 4, 6, 5, 4 give aabb 5339, cd 46, ef 54 and code 53394654.
GridSquareCell compose(int aa, int bb, int c, int d, int e, int f, double latF, double lonF) {
    GridSquareCell cell;
    cell.aabb = aa * 100 + bb;
    cell.cd = c * 10 + d;
    cell.ef = e * 10 + f;
    cell.code = (cell.aabb * 100 + cell.cd) * 100 + cell.ef;
    cell.latFraction = latF;
    cell.lonFraction = lonF;
    return cell;
}

}  // namespace

GridSquareFault ReadGridSquareCode(std::string_view text, int level, GridSquareCode& out) {
    const std::size_t digits = level <= 2 ? 6 : level == 3 ? 8 : level == 4 ? 9 : 10;
    // Text that is too short counts as NotADigit; characters after the needed digits are ignored.
    if (text.size() < digits) return GridSquareFault::NotADigit;
    int v[10] = {};
    for (std::size_t k = 0; k < digits; ++k) {
        if (text[k] < '0' || text[k] > '9') return GridSquareFault::NotADigit;
        v[k] = text[k] - '0';
    }
    if (v[4] > 7 || v[5] > 7) return GridSquareFault::SecondLevelDigit;
    for (std::size_t k = 8; k < digits; ++k)
        if (v[k] < 1 || v[k] > 4) return GridSquareFault::Division;
    // Digits beyond the level were not read and stay 0, so half 0 means that no half square was
    // given.
    out = {v[0] * 10 + v[1], v[2] * 10 + v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
    return GridSquareFault::None;
}

bool IsSecondLevelCode(long code) {
    if (code < 0 || code > 999999) return false;
    char text[8];
    // Padding restores leading zeros that the number lost, so the digits keep their places.
    std::snprintf(text, sizeof text, "%06ld", code);
    GridSquareCode digits;
    return ReadGridSquareCode(text, 2, digits) == GridSquareFault::None;
}

std::optional<long> SecondLevelStep(long code, long north, long east) {
    if (!IsSecondLevelCode(code)) return std::nullopt;
    const long c = code / 10 % 10 + north, d = code % 10 + east;
    // A step does not carry: one east of 533947 makes d 8 and gives nullopt.
    if (c < 0 || c > 7 || d < 0 || d > 7) return std::nullopt;
    return code / 100 * 100 + c * 10 + d;
}

std::optional<GridSquareCell> LatLonToMeshCode(double lat, double lon) {
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(std::fabs(lat) <= 90 && std::fabs(lon) <= 360)) return std::nullopt;
    // For 35.71, 139.81: lat * 1.5 = 53.565 gives aa 53, c 4, e 5; the longitude gives bb 39, d 6,
    // f 4. The fractions left are 0.2 and 0.8.
    int aa = static_cast<int>(lat * 1.5);
    int bb = static_cast<int>(lon - 100);
    int c = static_cast<int>((lat * 1.5 - aa) * 8);
    int d = static_cast<int>((lon - (bb + 100)) * 8);
    // The addend keeps a point on a square's edge out of the square below it.
    int e = static_cast<int>((lat * 12 - aa * 8 - c) * 10 + 1e-11);
    int f = static_cast<int>(((lon - (bb + 100)) * 8 - d) * 10 + 1e-11);
    // Rounding or the addend can lift a digit to 10, so it carries as in NeighbourMeshCodes: e
    // into c in base 10, c into aa in base 8.
    if (e == 10) {
        e = 0;
        if (++c == 8) {
            c = 0;
            ++aa;
        }
    }
    if (f == 10) {
        f = 0;
        if (++d == 8) {
            d = 0;
            ++bb;
        }
    }
    // Casts truncate toward zero, so longitude 99.5 gives bb 0 and d -4, which is refused here.
    if (c < 0 || c > 7 || d < 0 || d > 7 || e < 0 || e > 9 || f < 0 || f > 9) return std::nullopt;
    const double latF = lat * 120 - aa * 80 - c * 10 - e;
    const double lonF = (lon - (bb + 100)) * 80 - d * 10 - f;
    return compose(aa, bb, c, d, e, f, latF, lonF);
}

NeighbourCells NeighbourMeshCodes(const GridSquareCell& cell) {
    const int aa = cell.aabb / 100, bb = cell.aabb % 100;
    const int c = cell.cd / 10, d = cell.cd % 10;
    const int e = cell.ef / 10, f = cell.ef % 10;
    // East of 53394759, f passes 9, d passes 7 and bb rises, giving 53404050.
    int ebb = bb, ed = d, ef = f + 1;
    if (ef == 10) {
        ef = 0;
        if (++ed == 8) {
            ed = 0;
            ++ebb;
        }
    }
    int naa = aa, nc = c, ne = e + 1;
    if (ne == 10) {
        ne = 0;
        if (++nc == 8) {
            nc = 0;
            ++naa;
        }
    }
    const double latF = cell.latFraction, lonF = cell.lonFraction;
    return {compose(aa, ebb, c, ed, e, ef, latF, lonF), compose(naa, bb, nc, d, ne, f, latF, lonF),
            compose(naa, ebb, nc, ed, ne, ef, latF, lonF)};
}

// Code 533946 with x and y 5000 gives 35.333333 + 4.5 / 12 = 35.708333 and 139 + 6.5 / 8 =
// 139.8125.
LatLon MeshToLatLon(long code, double x, double y) {
    const long aa = code / 10000, bb = (code / 100) % 100, c = (code / 10) % 10, d = code % 10;
    return {aa * 0.6666666666666666 + (c + y * 0.0001) * 0.08333333333333333,
            100 + bb + (d + x * 0.0001) * 0.125};
}

}  // namespace dorn::geodesy
