/*
 * Tests the arithmetic between latitude and longitude and the digits of grid square codes.
 * LatLonToMeshCode yields a cell with its code and the point's fractions inside the square, and
 * NeighbourMeshCodes starts from such a cell to find the squares east, north and north-east.
 * ReadGridSquareCode parses a code from text to a requested level, while MeshToLatLon turns a
 * second-level code and an offset back into a position. Expected codes are written out by hand so
 * that carries between digits can be followed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/geodesy/grid_square.h"

using namespace dorn::geodesy;

TEST(GridSquare, CodeDigitsAndFractions) {
    struct Case {
        double lat, lon;
        int aabb, cd, ef;
        // Tokyo station traced: 35.681236 times 1.5 is 53.52, so aa is 53. The remaining 20.874
        // minutes hold four 5-minute steps, so c is 4, and the last 0.874 minutes hold one
        // half-minute step, so e is 1 with 0.748 left as the fraction.
        double latF, lonF;
    } cases[] = {
        {35.5, 139.75, 5339, 26, 0, 0, 0},
        // A point on the north edge of a square belongs to the square above it.
        {35.5 + 1.0 / 120, 139.75, 5339, 26, 10, 0, 0},
        {35.5 + 0.25 / 120, 139.75 + 0.5 / 80, 5339, 26, 0, 0.25, 0.5},
        // Tokyo station, a commonly quoted third-level code.
        {35.681236, 139.767125, 5339, 46, 11, 0.74832, 0.37},
        {24.0, 123.0, 3623, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        const auto cell = LatLonToMeshCode(c.lat, c.lon);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->aabb, c.aabb);
        EXPECT_EQ(cell->cd, c.cd);
        EXPECT_EQ(cell->ef, c.ef);
        EXPECT_EQ(cell->code, (c.aabb * 100 + c.cd) * 100 + c.ef);
        EXPECT_NEAR(cell->latFraction, c.latF, 1e-3);
        EXPECT_NEAR(cell->lonFraction, c.lonF, 1e-3);
    }
}

TEST(GridSquare, DigitsOutOfRangeFail) {
    // Both would need a negative digit pair: the latitude is below zero, and the longitude pair
    // counts degrees from 100.
    EXPECT_FALSE(LatLonToMeshCode(-1.0, 139.0));
    EXPECT_FALSE(LatLonToMeshCode(35.0, 99.5));
}

TEST(GridSquare, CodesAreReadByTheirLevelsDigits) {
    using F = GridSquareFault;
    // Levels 2, 3, 4 and 5 need 6, 8, 9 and 10 digits. The third and fourth digits after the
    // first-level pairs... run 0 to 7 for c and d, so 8 is refused, and the half and quarter
    // digits accept 1 and 4 but not 0 or 5.
    const struct {
        const char* text;
        int level;
        F fault;
        GridSquareCode digits;
    } cases[] = {
        {"533945", 2, F::None, {53, 39, 4, 5}},
        {"53394599", 3, F::None, {53, 39, 4, 5, 9, 9}},
        {"5339459914", 5, F::None, {53, 39, 4, 5, 9, 9, 1, 4}},
        {"533945123", 2, F::None, {53, 39, 4, 5}},  // a finer square read at the level asked
        {"533988", 2, F::SecondLevelDigit, {}},
        {"53398011", 3, F::SecondLevelDigit, {}},
        {"533908", 2, F::SecondLevelDigit, {}},
        {"53394", 2, F::NotADigit, {}},
        {"5339a5", 2, F::NotADigit, {}},
        {"533945115", 4, F::Division, {}},
        {"5339451100", 5, F::Division, {}},
    };
    for (const auto& c : cases) {
        GridSquareCode g;
        EXPECT_EQ(ReadGridSquareCode(c.text, c.level, g), c.fault) << c.text;
        if (c.fault == F::None) {
            // All eight fields are compared, so reading 533945123 at level 2 also proves that the
            // finer digits 1, 2 and 3 are not stored.
            EXPECT_EQ(std::vector<int>({g.aa, g.bb, g.c, g.d, g.e, g.f, g.half, g.quarter}),
                      std::vector<int>({c.digits.aa, c.digits.bb, c.digits.c, c.digits.d, c.digits.e, c.digits.f,
                                        c.digits.half, c.digits.quarter}))
                << c.text;
        }
    }
    EXPECT_TRUE(IsSecondLevelCode(533945));
    EXPECT_TRUE(IsSecondLevelCode(3000));  // 003000, written with its leading zeros
    EXPECT_FALSE(IsSecondLevelCode(533988));
    EXPECT_FALSE(IsSecondLevelCode(-1));
    EXPECT_FALSE(IsSecondLevelCode(1000000));
}

TEST(GridSquare, NeighboursCarryIntoTheNextSquares) {
    const auto base = *LatLonToMeshCode(35.5, 139.75);
    const auto n = NeighbourMeshCodes(base);
    EXPECT_EQ(n.east.code, 53392601);
    EXPECT_EQ(n.north.code, 53392610);
    EXPECT_EQ(n.northEast.code, 53392611);
    EXPECT_EQ(n.east.latFraction, base.latFraction);

    // f = 9, d = 7: the east neighbour lies in the next first-level square.
    const auto edge = *LatLonToMeshCode(35.5 + 0.5 / 120, 139.0 + 7.0 / 8 + 9.5 / 80);
    EXPECT_EQ(edge.code, 53392709);
    const auto e = NeighbourMeshCodes(edge);
    EXPECT_EQ(e.east.code, 53402000);
    EXPECT_EQ(e.north.code, 53392719);
    EXPECT_EQ(e.northEast.code, 53402010);

    // e = 9, c = 7: the north neighbour lies in the next first-level row.
    const auto top = *LatLonToMeshCode(53 / 1.5 + 7.0 / 12 + 9.5 / 120, 139.3);
    EXPECT_EQ(top.code / 100 % 100, 72);
    const auto t = NeighbourMeshCodes(top);
    EXPECT_EQ(t.north.aabb, 5439);
    EXPECT_EQ(t.north.cd, 2);
    // Only e is checked, because longitude 139.3 falls exactly between f = 3 and f = 4 and
    // rounding may settle on either.
    EXPECT_EQ(t.north.ef / 10, 0);
}

TEST(GridSquare, MeshToLatLonCorners) {
    const LatLon sw = MeshToLatLon(533945, 0, 0);
    EXPECT_NEAR(sw.lat, 35.0 + 40.0 / 60, 1e-12);
    EXPECT_NEAR(sw.lon, 139.0 + 37.5 / 60, 1e-12);
    const LatLon ne = MeshToLatLon(533945, 10000, 10000);
    EXPECT_NEAR(ne.lat, 35.75, 1e-12);
    EXPECT_NEAR(ne.lon, 139.75, 1e-12);
    // The centre maps back into the same second-level square.
    const LatLon mid = MeshToLatLon(533945, 5000, 5000);
    const auto cell = LatLonToMeshCode(mid.lat, mid.lon);
    EXPECT_EQ(cell->code / 100, 533945);
    // The centre is also the corner where four third-level squares meet. It belongs to the one
    // above and to the east, hence 55 and not 44.
    EXPECT_EQ(cell->ef, 55);
}
