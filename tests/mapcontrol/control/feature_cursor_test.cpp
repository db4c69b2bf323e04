// The walk over a layer's features: every group of the range in order, empty and missing
// groups passed over, each feature's id and its info as the control keeps them.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "mapcontrol/view/control/feature_cursor.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::mapcontrol {
namespace {

using testing::makeControl;

class Cursor : public ::testing::Test {
protected:
    com::ComPtr<CKelvra4Ctrl> ctrl = makeControl();
    IKelvra4& map = *ctrl;

    void SetUp() override { map.KvrInit(); }
    void point(const std::string& code, std::int32_t group, std::int32_t id, double x) {
        if (map.KvrGetLayDatCnt(code, group) <= 0) map.KvrAddLayer(code, group, LTypePoint, 1);
        const std::vector<double> xs{x}, zero{0.0};
        map.KvrAddDatEx(code, group, id, 0, xs, zero, zero);
    }
    // (group, index, id) of every feature the cursor visits.
    std::vector<std::tuple<int, int, int>> walk(const std::string& code, int first, int last) {
        std::vector<std::tuple<int, int, int>> seen;
        for (FeatureCursor f(map, code, first, last); f.next();) seen.emplace_back(f.group(), f.index(), f.id());
        return seen;
    }
};

TEST_F(Cursor, VisitsEveryGroupOfTheRangeInOrder) {
    point("P", 1, 5, 1);
    point("P", 1, 7, 2);
    point("P", 3, 2, 3);  // group 2 has none of them
    point("Q", 2, 9, 4);  // another layer's group
    using V = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(walk("P", 0, 3), (V{{1, 0, 5}, {1, 1, 7}, {3, 0, 2}}));
    EXPECT_EQ(walk("P", 2, 3), (V{{3, 0, 2}}));
    EXPECT_EQ(walk("P", 1, 1), (V{{1, 0, 5}, {1, 1, 7}}));
    EXPECT_TRUE(walk("P", 4, 9).empty());
    EXPECT_TRUE(walk("P", 3, 2).empty());  // an empty range
    EXPECT_TRUE(walk("無い", 0, 3).empty());
    EXPECT_EQ(walk("Q", 0, 3), (V{{2, 0, 9}}));
}

TEST_F(Cursor, ReadsTheInfoOfTheFeatureAtHand) {
    map.KvrAddLayer("L", 1, LTypeLine, 1);
    const std::vector<double> x{0.0, 1.0, 2.0}, y{0.0, 1.0, 0.0}, z(3, 0.0);
    map.KvrAddDatEx("L", 1, 4, 6, x, y, z);
    FeatureCursor f(map, "L", 1, 1);
    ASSERT_TRUE(f.next());
    EXPECT_EQ(f.groupSize(), 1);
    ASSERT_TRUE(f.readInfo());
    EXPECT_EQ(f.type(), LTypeLine);
    EXPECT_EQ(f.tag(), 6);
    EXPECT_EQ(f.count(), 3);
    EXPECT_FALSE(f.next());
    EXPECT_FALSE(f.next());  // stays at the end
}

// An id that names several figures, not side by side: each is reached by its place, for
// reading, editing, selecting and deleting, where the reads by id find only the first.
TEST_F(Cursor, FiguresOfOneIdAreReachedByTheirPlaces) {
    map.KvrAddLayer("L", 1, LTypeLine, 1);
    const std::vector<double> z2(2, 0.0), z3(3, 0.0);
    map.KvrAddDatEx("L", 1, 5, 0, std::vector<double>{0, 1}, std::vector<double>{0, 0}, z2);
    map.KvrAddDatEx("L", 1, 7, 0, std::vector<double>{8, 9}, std::vector<double>{8, 8}, z2);
    map.KvrAddDatEx("L", 1, 5, 0, std::vector<double>{4, 5, 6}, std::vector<double>{4, 4, 4}, z3);
    std::vector<std::int32_t> places;
    EXPECT_EQ(map.KvrGetDatPlaces("L", 1, 5, places), 2);
    EXPECT_EQ(places, (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(map.KvrGetDatPlaces("L", 1, 6, places), 0);
    EXPECT_EQ(map.KvrGetDatPlaces("L", 2, 5, places), 0);

    std::vector<std::pair<int, int>> counts;  // (id, points) of each figure, as the walk reads it
    std::vector<double> x, y;
    for (FeatureCursor f(map, "L", 1, 1); f.next();) {
        ASSERT_TRUE(f.readFigure());
        ASSERT_TRUE(f.readPoints(x, y));
        counts.emplace_back(f.id(), static_cast<int>(x.size()));
    }
    EXPECT_EQ(counts, (std::vector<std::pair<int, int>>{{5, 2}, {7, 2}, {5, 3}}));
    EXPECT_EQ(x, (std::vector<double>{4, 5, 6}));

    ASSERT_TRUE(map.KvrEditDatPntAt("L", 1, 2, 1, 50, 40, 0));
    std::vector<double> px(3), py(3), pz(3);
    ASSERT_TRUE(map.KvrGetDatPntAt("L", 1, 2, px, py, pz));
    EXPECT_EQ(px, (std::vector<double>{4, 50, 6}));
    ASSERT_TRUE(map.KvrGetDatPnt("L", 1, 5, px, py));
    EXPECT_EQ(px[1], 1) << "the first figure of the id is untouched";
    EXPECT_FALSE(map.KvrGetDatPntAt("L", 1, 2, std::span(px).first(2), py, {})) << "too small for the points";
    EXPECT_FALSE(map.KvrEditDatPntAt("L", 1, 3, 0, 1, 1, 0)) << "no figure at the place";

    map.put_Zoom(100000);
    map.KvrMapJumpToXY(5, 4);
    ctrl->paintOffscreen();
    ASSERT_TRUE(map.KvrSetActDatAt("L", 1, 2, true));
    std::vector<std::string> codes(1);
    std::vector<std::int32_t> groups(1), ids(1), at(1);
    ASSERT_TRUE(map.KvrGetActDatAt(codes, groups, ids, at));
    EXPECT_EQ(std::make_tuple(codes[0], groups[0], ids[0], at[0]), std::make_tuple(std::string("L"), 1, 5, 2));

    ASSERT_TRUE(map.KvrDelDatAt("L", 1, 0));
    EXPECT_FALSE(map.KvrDelDatAt("L", 1, 2));
    EXPECT_EQ(map.KvrGetDatPlaces("L", 1, 5, places), 1);
    EXPECT_EQ(places, std::vector<std::int32_t>{1});
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    ASSERT_TRUE(map.KvrGetDatInfoEx("L", 1, 5, type, tag, count, active));
    EXPECT_EQ(std::make_pair(count, active), std::make_pair(3, 1)) << "the selected figure is the id's only one now";
}

}  // namespace
}  // namespace dorn::mapcontrol
