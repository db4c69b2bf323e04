// The walk over a layer's features: every group of the range in order, empty and missing
// groups passed over, each feature's id and its info as the control keeps them.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dorn::mapcontrol
