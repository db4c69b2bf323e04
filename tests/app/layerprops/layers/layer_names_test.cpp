// The dotted names of the tree as tables of cases: part-wise "lies under", the group
// rewrite, the unique name, the move destinations and the keys of groups and rasters.

#include <gtest/gtest.h>

#include "app/layerprops/layers/layer_names.h"

using namespace dorn::layerNames;

namespace {

// A path lies under a group when it equals the group or goes on from it with a dot, so 道 is no
// group of 道路.国道.R1. Letter case counts: road does not hold Road.X.
TEST(LayerNames, LiesUnderComparesWholeParts) {
    struct Case {
        const char* path;
        const char* group;
        bool under;
    };
    const Case cases[] = {
        {"道路.国道.R1", "道路", true},   {"道路.国道.R1", "道路.国道", true}, {"道路.国道.R1", "道", false},
        {"道路網.X", "道路", false},      {"道路", "道路", true},              {"道路", "道路.国道", false},
        {"Road.X", "road", false},        {"ラスタ.a.b", "ラスタ.a", true},    {"ラスタ.ab", "ラスタ.a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LiesUnder(c.path, c.group), c.under) << c.path << " / " << c.group;
}

TEST(LayerNames, GroupRewriteAndParts) {
    EXPECT_EQ(RewriteGroup("道路.国道.R1", "道路.国道", "道路.幹線"), "道路.幹線.R1");
    EXPECT_EQ(RewriteGroup("道路.国道.北.R2", "道路.国道", "道路.幹線"), "道路.幹線.北.R2");
    EXPECT_EQ(RewriteGroup("道路網.X", "道路", "交通"), "道路網.X");
    EXPECT_EQ(RewriteGroup("道路.国道", "道路", "交通"), "交通.国道");
    // The prefix keeps its trailing dot, so prefix and leaf joined give back the full name: 道路.国道.
    // and R1. A name without a dot has an empty prefix and is its own leaf.
    EXPECT_EQ(GroupPrefixOf("道路.国道.R1"), "道路.国道.");
    EXPECT_EQ(GroupPrefixOf("R1"), "");
    EXPECT_EQ(LeafOf("道路.国道.R1"), "R1");
    EXPECT_EQ(LeafOf("R1"), "R1");
}

TEST(LayerNames, UniqueNameBumpsTheWholeNumberUntilFree) {
    struct Case {
        std::string candidate;
        std::vector<std::string> names;
        std::string result;
    };
    // Names are compared in full, so 国道 is free beside 道路.国道. Digits in brackets are read as one
    // number, X[99] giving X[100] and, that being taken too, X[101]. Brackets holding anything
    // else belong to the name and get a new [2] after them.
    const std::vector<Case> cases = {
        {"道路.県道", {"道路.国道"}, "道路.県道"},
        {"道路.区画", {"道路.区画"}, "道路.区画[2]"},
        {"道路.区画", {"道路.区画", "道路.区画[2]"}, "道路.区画[3]"},
        {"X", {"X[2]", "X"}, "X[3]"},  // listed before: found all the same
        {"X[19]", {"X[19]"}, "X[20]"},
        {"X[9]", {"X[9]"}, "X[10]"},
        {"X[99]", {"X[99]", "X[100]"}, "X[101]"},
        {"X[a]", {"X[a]"}, "X[a][2]"},
        {"X[]", {"X[]"}, "X[][2]"},
        {"国道", {"道路.国道"}, "国道"},
        {"Road", {"road"}, "Road"},
    };
    for (const auto& c : cases) EXPECT_EQ(UniqueName(c.candidate, c.names), c.result) << c.candidate;
    EXPECT_EQ(BumpName("X[19]"), "X[20]");
    EXPECT_EQ(BumpName("X"), "X[2]");
}

TEST(LayerNames, GroupListInFirstMentionOrderSkippingTopLevelLayers) {
    // Each layer adds its outer groups before the inner one, and a group already listed is not
    // repeated: the third name adds 道路.県道 alone, because 道路 came with the first.
    EXPECT_EQ(GroupList({"道路.国道.R1", "鉄道.R2", "道路.県道.R3"}),
              (std::vector<std::string>{"道路", "道路.国道", "鉄道", "道路.県道"}));
    // A layer without a group does not end the list.
    EXPECT_EQ(GroupList({"A.x", "top", ".y", "B.C.z", "A.w"}), (std::vector<std::string>{"A", "B", "B.C"}));
    EXPECT_TRUE(GroupList({}).empty());
}

TEST(LayerNames, NodeKeys) {
    EXPECT_EQ(RasterNameOfKey("Feature.ラスタ.航空写真"), "航空写真");
    // What follows the ラスタ part is taken whole, dots included, so a raster name may itself contain
    // dots.
    EXPECT_EQ(RasterNameOfKey("Feature.ラスタ.2020.春"), "2020.春");
    EXPECT_EQ(RasterNameOfKey("Feature.道路"), "");
    EXPECT_EQ(ParentPrefixOfKey("Feature.道路.国道"), "道路.");
    EXPECT_EQ(ParentPrefixOfKey("Feature.道路"), "");
}

}  // namespace
