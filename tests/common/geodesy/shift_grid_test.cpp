#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/geodesy/shift_grid.h"
#include "tests/common/geodesy/fixture_table.h"

using namespace dorn::geodesy;

namespace {

// small_grid.par: a 3 x 3 block of nodes from 53392600 (35.5 N, 139.75 E), one line out of
// order and one that is no entry, and a second block around a -9999 node at 53392605.
ShiftGrid smallGrid() {
    ShiftGrid g;
    EXPECT_EQ(g.LoadShiftGrid(dorn::test::dataDir() / "geodesy" / "small_grid.par"), 0);
    return g;
}

constexpr double kLat0 = 35.5, kLon0 = 139.75;
constexpr double kDLat = 1.0 / 120, kDLon = 1.0 / 80;  // 30" and 45"

}  // namespace

TEST(ShiftGrid, NodesGiveTheirOwnValues) {
    const ShiftGrid g = smallGrid();
    EXPECT_EQ(g.size(), 15u);
    struct Node {
        int e, f;
        double dB, dL;
    } nodes[] = {{0, 0, 10, -10}, {0, 1, 11, -10.5}, {1, 0, 12, -12}, {1, 1, 14, -12}};
    for (const Node& n : nodes) {
        const auto s = g.InterpolateShift(kLat0 + n.e * kDLat, kLon0 + n.f * kDLon);
        ASSERT_TRUE(s) << n.e << n.f;
        EXPECT_NEAR(s->dB, n.dB, 1e-9);
        EXPECT_NEAR(s->dL, n.dL, 1e-9);
    }
}

TEST(ShiftGrid, InsideACellItInterpolatesBilinearly) {
    const ShiftGrid g = smallGrid();
    // The centre of the cell at 53392611 is the mean of 11, 12, 21 and 22.
    const auto mid = g.InterpolateShift(kLat0 + 1.5 * kDLat, kLon0 + 1.5 * kDLon);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->dB, (14 + 15 + 16 + 18) / 4.0, 1e-9);
    EXPECT_NEAR(mid->dL, (-12 - 13 - 14 - 14.5) / 4.0, 1e-9);
    // A quarter east and three quarters north of 53392600.
    const auto q = g.InterpolateShift(kLat0 + 0.75 * kDLat, kLon0 + 0.25 * kDLon);
    ASSERT_TRUE(q);
    EXPECT_NEAR(q->dB, Bilinear(10, 11, 12, 14, 0.25, 0.75), 1e-9);
    EXPECT_NEAR(q->dB, 10 + 0.25 * 1 + 0.75 * 2 + 0.25 * 0.75 * 1, 1e-9);
    const auto t = g.ShiftTokyoToJgd(kLat0 + 0.75 * kDLat, kLon0 + 0.25 * kDLon);
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->lat, kLat0 + 0.75 * kDLat + q->dB / 3600, 1e-12);
    EXPECT_NEAR(t->lon, kLon0 + 0.25 * kDLon + q->dL / 3600, 1e-12);
}

TEST(ShiftGrid, NoValueWithoutAllFourCorners) {
    const ShiftGrid g = smallGrid();
    const struct {
        double lat, lon;
        const char* why;
    } cases[] = {
        {kLat0 + 0.5 * kDLat, kLon0 + 4.5 * kDLon, "south-east corner 05 is -9999"},
        {kLat0 + 0.5 * kDLat, kLon0 + 5.5 * kDLon, "south-west corner 05 is -9999"},
        {kLat0 + 2.5 * kDLat, kLon0 + 0.5 * kDLon, "north corners 30, 31 are missing"},
        {kLat0 + 0.5 * kDLat, kLon0 + 2.5 * kDLon, "east corners 03, 13 are missing"},
        {35.0, 135.0, "not in the grid"},
        {19.99, 139.75, "south of 20 N"},
        {46.01, 139.75, "north of 46 N"},
        {35.5, 119.9, "west of 120 E"},
        {35.5, 154.1, "east of 154 E"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(g.InterpolateShift(c.lat, c.lon)) << c.why;
        EXPECT_FALSE(g.ShiftTokyoToJgd(c.lat, c.lon)) << c.why;
    }
}

TEST(ShiftGrid, LoadsOnceAndRefusesMissingOrEmptyFiles) {
    ShiftGrid g = smallGrid();
    EXPECT_EQ(g.LoadShiftGrid(dorn::test::dataDir() / "geodesy" / "small_grid.par"), 1);
    EXPECT_EQ(g.size(), 15u);

    ShiftGrid missing;
    EXPECT_EQ(missing.LoadShiftGrid(dorn::test::dataDir() / "geodesy" / "absent.par"), 1);
    EXPECT_FALSE(missing.loaded());
    EXPECT_FALSE(missing.InterpolateShift(kLat0, kLon0));

    ShiftGrid empty;
    std::istringstream headerOnly("title\nMeshCode dB dL\n\n");
    EXPECT_EQ(empty.loadFrom(headerOnly), 1);
    EXPECT_FALSE(empty.loaded());

    // Callers name the file in either case.
    ShiftGrid anyCase;
    EXPECT_EQ(anyCase.LoadShiftGrid(dorn::test::dataDir() / "geodesy" / "SMALL_GRID.PAR"), 0);
}

TEST(ShiftGrid, InverseUndoesTheForwardShift) {
    const ShiftGrid g = smallGrid();
    // Fractions of the square 53392600 (north, east); the shift moves a point about half a
    // square north and a quarter west, so points near its north-west edge land in squares
    // the grid does not hold.
    const struct {
        double fy, fx;
        bool landsOutside;
    } cases[] = {
        {0.6, 0.3, false}, {0.9, 0.1, true}, {0.95, 0.02, true}, {1.0, 0.0, true}, {1.5, 1.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fy << ", " << c.fx);
        const double lat = kLat0 + c.fy * kDLat, lon = kLon0 + c.fx * kDLon;
        const auto j = g.ShiftTokyoToJgd(lat, lon);
        ASSERT_TRUE(j);
        EXPECT_EQ(!g.InterpolateShift(j->lat, j->lon), c.landsOutside);
        const auto t = g.ShiftJgdToTokyo(j->lat, j->lon);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->lat, lat, 1e-11);
        EXPECT_NEAR(t->lon, lon, 1e-11);
    }
    // Points whose Tokyo position would lie in no served square are refused.
    EXPECT_FALSE(g.ShiftJgdToTokyo(kLat0 - 0.5 * kDLat, kLon0 + 0.5 * kDLon));
    EXPECT_FALSE(g.ShiftJgdToTokyo(kLat0 + 2.9 * kDLat, kLon0 + 1.5 * kDLon));
    EXPECT_FALSE(g.ShiftJgdToTokyo(35.0, 135.0));
}

// The published grid, kept outside the project.
class RealShiftGrid : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const auto path = dorn::test::sharedDataDir() / "TKY2JGD.par";
        if (!std::filesystem::exists(path)) return;
        grid_ = new ShiftGrid;
        grid_->LoadShiftGrid(path);
    }
    static void TearDownTestSuite() {
        delete grid_;
        grid_ = nullptr;
    }
    void SetUp() override {
        if (!grid_) GTEST_SKIP() << "TKY2JGD.par not found in " << dorn::test::sharedDataDir();
    }
    static ShiftGrid* grid_;
};
ShiftGrid* RealShiftGrid::grid_ = nullptr;

TEST_F(RealShiftGrid, HoldsEveryEntryOfTheFile) {
    EXPECT_EQ(grid_->size(), 392323u);
}

TEST_F(RealShiftGrid, PublishedExample) {
    const auto j = grid_->ShiftTokyoToJgd(38.546789, 140.026224);
    ASSERT_TRUE(j);
    EXPECT_NEAR(j->lat, 38.5497034780, 1e-8);
    EXPECT_NEAR(j->lon, 140.0228535294, 1e-8);
}

// Reference: PROJ applying TKY2JGD.tif (make_fixtures.sh).
TEST_F(RealShiftGrid, AgreesWithProjOverJapan) {
    const auto rows = dorn::test::readTable("tky2jgd.txt");
    ASSERT_GE(rows.size(), 16u);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r[0] << ", " << r[1]);
        const auto j = grid_->ShiftTokyoToJgd(r[0], r[1]);
        ASSERT_TRUE(j);
        const double m = 111320.0;
        EXPECT_NEAR(j->lat * m, r[2] * m, 1e-3);
        EXPECT_NEAR(j->lon * m * std::cos(r[0] / 57.3), r[3] * m * std::cos(r[0] / 57.3), 1e-3);
        // The shift in Japan is a few hundred metres, northward.
        EXPECT_GT(j->lat, r[0]);
        const double moved = std::hypot((j->lat - r[0]) * m, (j->lon - r[1]) * m * std::cos(r[0] / 57.3));
        EXPECT_GT(moved, 250);
        EXPECT_LT(moved, 800);
        const auto t = grid_->ShiftJgdToTokyo(j->lat, j->lon);
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->lat * m, r[0] * m, 1e-4);
        EXPECT_NEAR(t->lon * m, r[1] * m, 1e-4);
    }
}
