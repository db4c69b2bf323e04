// What the control writes as a map data file set it reads back, through its own members:
// a map without features included, which a host saves after a failed first import.

#include <gtest/gtest.h>

#include <functional>

#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::mapcontrol {
namespace {

using testing::makeControl;

struct Shape {
    int layers = 0, groups = 0, data = 0;
    bool operator==(const Shape&) const = default;
};

Shape shapeOf(const CKelvra4Ctrl& c) {
    Shape s;
    const CMapDataStore& st = c.store();
    s.layers = st.layerCount();
    for (int g = 0; g < st.groupCount(); ++g) {
        if (!st.group(g).inUse()) continue;
        ++s.groups;
        s.data += st.group(g).dataCount();
    }
    return s;
}

TEST(FileSetRoundTrip, WhatTheControlWritesItReadsBack) {
    const struct {
        const char* what;
        std::function<void(CKelvra4Ctrl&)> build;
        Shape expected;
    } cases[] = {
        {"an empty map", [](CKelvra4Ctrl&) {}, {0, 0, 0}},
        {"a layer without features",
         [](CKelvra4Ctrl& c) { ASSERT_TRUE(c.KvrMakeLayer("road", LTypeLine)); }, {1, 0, 0}},
        {"a layer whose group lost its features",
         [](CKelvra4Ctrl& c) {
             ASSERT_TRUE(c.KvrAddLayer("road", 3, LTypeLine, 200));
             ASSERT_TRUE(c.KvrAddDat("road", 3, 1, 0));
             ASSERT_TRUE(c.KvrDelDat("road", 3, 1));
         },
         {1, 0, 0}},
        {"a label layer alone",
         [](CKelvra4Ctrl& c) {
             ASSERT_TRUE(c.KvrAddLayer("road_LABEL", 0, LTypeText, 200));
             const double x[1] = {10}, y[1] = {20}, z[1] = {0};
             ASSERT_TRUE(c.KvrAddDatEx("road_LABEL", 0, 7, 0, x, y, z));
             ASSERT_TRUE(c.KvrSetDatString("road_LABEL", 0, 7, 10, 20, " 国道1号"));
         },
         {1, 1, 1}},
        {"a layer with a feature beside an empty one",
         [](CKelvra4Ctrl& c) {
             ASSERT_TRUE(c.KvrMakeLayer("empty", LTypePoint));
             const double x[2] = {1, 2}, y[2] = {3, 4}, z[2] = {0, 0};
             ASSERT_TRUE(c.KvrAddLayer("road", 1, LTypeLine, 200));
             ASSERT_TRUE(c.KvrAddDatEx("road", 1, 1, 0, x, y, z));
         },
         {2, 1, 1}},
    };
    for (const auto& c : cases) {
        for (const char* ext : {".Kvb", ".Kvt"}) {
            SCOPED_TRACE(std::string(c.what) + " as " + ext);
            dorn::test::TempDir dir;
            const std::string name = (dir / (std::string("map") + ext)).string();
            auto writer = makeControl();
            writer->KvrInit();
            writer->paintOffscreen();
            c.build(*writer);
            // An empty group is no record of the set: only the layers and features return.
            ASSERT_EQ(shapeOf(*writer).layers, c.expected.layers);
            ASSERT_EQ(shapeOf(*writer).data, c.expected.data);
            ASSERT_TRUE(writer->KvrPutGFileB(name, ""));
            auto reader = makeControl();
            reader->KvrInit();
            ASSERT_TRUE(reader->KvrGetGFileB(name));
            EXPECT_EQ(shapeOf(*reader), c.expected);
            // And once more: the set read is the set written again.
            const std::string again = (dir / (std::string("again") + ext)).string();
            ASSERT_TRUE(reader->KvrPutGFileB(again, ""));
            EXPECT_EQ(dorn::test::readFile(again), dorn::test::readFile(name));
        }
    }
}

TEST(FileSetRoundTrip, LayersAddedAfterAMarkGoWithTheirGroups) {
    auto c = makeControl();
    c->KvrInit();
    c->paintOffscreen();
    const double x[1] = {1}, y[1] = {2}, z[1] = {0};
    ASSERT_TRUE(c->KvrAddLayer("kept", 1, LTypePoint, 10));
    ASSERT_TRUE(c->KvrAddDatEx("kept", 1, 1, 0, x, y, z));
    const std::int32_t mark = c->KvrGetLayCount();
    EXPECT_EQ(mark, 1);
    // What a failed import leaves: new layers, a group of its own, a group in an old layer.
    ASSERT_TRUE(c->KvrAddLayer("new1", 2, LTypeLine, 200));
    ASSERT_TRUE(c->KvrAddDatEx("new1", 2, 1, 0, x, y, z));
    ASSERT_TRUE(c->KvrMakeLayer("new2", LTypePolygon));
    EXPECT_EQ(c->KvrDelLayFrom(mark), 2);
    EXPECT_EQ(c->KvrGetLayCount(), 1);
    EXPECT_EQ(c->store().FindLayer("new1"), -1);
    EXPECT_EQ(c->store().FindLayer("new2"), -1);
    EXPECT_EQ(c->store().FindIndexEntry("new1", 2), -1);
    EXPECT_EQ(c->KvrGetLayDatCnt("kept", 1), 1);
    EXPECT_EQ(c->KvrDelLayFrom(mark), 0) << "nothing more to drop";
    // The table takes new layers again in the freed slots, and draws them.
    ASSERT_TRUE(c->KvrAddLayer("new3", 4, LTypePoint, 5));
    ASSERT_TRUE(c->KvrAddDatEx("new3", 4, 1, 0, x, y, z));
    EXPECT_EQ(c->store().FindLayer("new3"), 1);
    c->KvrSortLayer();
    EXPECT_EQ(c->store().GetIndexCount(), 2);
}

}  // namespace
}  // namespace dorn::mapcontrol
