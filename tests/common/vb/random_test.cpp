#include <gtest/gtest.h>

#include <set>
#include <type_traits>
#include <vector>

#include "common/vb/numbers.h"
#include "common/vb/random.h"

using namespace dorn::vb;

TEST(Rnd, SeedRepeatsTheSequenceAndValuesStayBelowOne) {
    Randomize(42);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) first.push_back(Rnd());
    Randomize(42);
    std::set<double> distinct;
    double low = 1, high = 0;
    for (int i = 0; i < 1000; ++i) {
        const double r = Rnd();
        EXPECT_EQ(r, first[static_cast<std::size_t>(i)]);
        distinct.insert(r);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_GE(low, 0.0);
    EXPECT_LT(high, 1.0);
    EXPECT_GT(distinct.size(), 990u);
    // Spread over the whole interval, not a corner of it.
    EXPECT_LT(low, 0.05);
    EXPECT_GT(high, 0.95);
    Randomize(43);
    EXPECT_NE(Rnd(), first[0]);
}

// Rnd is a Single: its text has a Single's seven digits.
TEST(Rnd, IsASingle) {
    static_assert(std::is_same_v<decltype(Rnd()), float> && std::is_same_v<decltype(RndOf(-1)), float>);
    EXPECT_EQ(CStrSingle(RndOf(-1)), "0.224007");
    EXPECT_EQ(CStrSingle(RndOf(0)), "0.224007");  // 0 repeats the last value
}
