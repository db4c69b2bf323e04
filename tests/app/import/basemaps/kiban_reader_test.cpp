// The river base map reader made by ProgID and called by name, as the import calls it.

#include <gtest/gtest.h>

#include "common/com/client.h"
#include "tests/app/import/basemaps/ring_sheet.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using com::Variant;

namespace {

using dorn::testing::ring_sheet::vnr;

struct Point {
    double x, y;
    bool operator==(const Point&) const = default;
};

class KibanReader : public ::testing::Test {
protected:
    test::ScopedRegistry registry;
    test::TempDir dir;
    com::DispatchDriver r;

    void SetUp() override {
        ASSERT_EQ(registry.regsvr(KIBAN_READER), 0);
        ASSERT_TRUE(com::SUCCEEDED(r.create("KelvraKiban.KelvraCnvKiban")));
    }
    std::string put(const std::string& name, const std::string& bytes) {
        test::writeFile(dir / name, bytes);
        return (dir / name).string();
    }
    bool read(const std::string& path) {
        EXPECT_TRUE(r.callAs<bool>("Init").value_or(false));
        EXPECT_TRUE(r.callAs<bool>("OpenFile", {Variant(path)}).value_or(false));
        const bool ok = r.callAs<bool>("ReadFile").value_or(false);
        r.call("CloseFile");
        return ok;
    }
    // Id, line type and points of record j of layer 0.
    std::tuple<std::int32_t, std::int32_t, std::vector<Point>> record(std::int32_t j) {
        r.put("SetCurLayerIndex", Variant(0));
        r.put("SetCurDataIndex", Variant(j));
        std::vector<Point> pts;
        const std::int32_t n = r.callAs<std::int32_t>("GetDataXyCount").value_or(-1);
        for (std::int32_t m = 0; m < n; ++m)
            pts.push_back({r.callAs<double>("GetDataX", {Variant(m)}).value_or(-1),
                           r.callAs<double>("GetDataY", {Variant(m)}).value_or(-1)});
        return {r.callAs<std::int32_t>("GetDataId").value_or(-1), r.callAs<std::int32_t>("GetDataLineType").value_or(-1),
                pts};
    }
};

}  // namespace

TEST_F(KibanReader, PointsAndLinesKeepTheirIdsTagsAndSheetPositions) {
    ASSERT_TRUE(read(put("k-kirogu.pnt", vnr(533945, 3, 2, "KPOST,7,0,0\r\nKPOST,9,10000,2500.5\r\n"))));
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerCount"), 1);
    EXPECT_EQ(r.callAs<std::string>("GetLayerCode", {Variant(0)}), "KPOST");
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerType", {Variant(0)}), 1);
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerDataCount", {Variant(0)}), 2);
    EXPECT_EQ(record(0), std::make_tuple(7, 0, std::vector<Point>{{0, 0}}));
    EXPECT_EQ(record(1), std::make_tuple(9, 0, std::vector<Point>{{10000, 2500.5}}));

    ASSERT_TRUE(read(put("k-kasen.ARC", vnr(533945, 6, 2, "RVCL,3,12,2\r\n0,5000\r\n10000,5000\r\nRVCL,0,13,1\r\n5,5\r\n"))));
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerType", {Variant(0)}), 2);
    EXPECT_EQ(record(0), std::make_tuple(12, 3, std::vector<Point>{{0, 5000}, {10000, 5000}}));
    EXPECT_EQ(record(1), std::make_tuple(13, 0, std::vector<Point>{{5, 5}}));
    // Init empties what was read.
    EXPECT_TRUE(r.callAs<bool>("Init").value_or(false));
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerCount"), 0);
}

// Arcs A->B (12) and A->C->B (13): 12 forward without its end, 13 backwards without its
// start, then the closing point.
TEST_F(KibanReader, PolygonsAreAssembledFromTheArcsOfTheNamedArcFile) {
    const std::string arcs = put("k-suiiki.arc", vnr(533945, 8, 2, "WARC,0,12,2\r\n0,0\r\n100,0\r\nWARC,0,13,3\r\n0,0\r\n50,80\r\n100,0\r\n"));
    const std::string pgn = put("k-suiiki.pgn", vnr(533945, 6, 2, "WATER,1,2,\r\n12\r\n-13\r\nWATER,2,1,\r\n99\r\n"));
    r.call("SetArcFile", {Variant(arcs)});
    ASSERT_TRUE(read(pgn));
    EXPECT_EQ(r.callAs<std::int32_t>("GetLayerType", {Variant(0)}), 3);
    EXPECT_EQ(record(0), std::make_tuple(1, 0, std::vector<Point>{{0, 0}, {100, 0}, {50, 80}, {0, 0}}));
    EXPECT_EQ(record(1), std::make_tuple(2, 0, std::vector<Point>{})) << "a reference to no arc adds nothing";

    // Arcs of another sheet are not this sheet's.
    const std::string other = put("o.arc", vnr(533946, 4, 1, "WARC,0,12,2\r\n0,0\r\n100,0\r\n"));
    r.call("SetArcFile", {Variant(other)});
    ASSERT_TRUE(read(pgn));
    EXPECT_EQ(std::get<2>(record(0)), std::vector<Point>{});

    // Term forgets the arc file.
    r.call("Term");
    ASSERT_TRUE(read(pgn));
    EXPECT_EQ(std::get<2>(record(0)), std::vector<Point>{});
}

// Where an arc ends and the next does not start, one ring closes and the next opens; the
// list served reads back by the ring rule as the rings the arcs bound.
TEST_F(KibanReader, PolygonsOfSeveralRingsReadBackAsTheRingsTheirArcsBound) {
    namespace rs = dorn::testing::ring_sheet;
    r.call("SetArcFile", {Variant(put("k-suiiki.arc", rs::arcFile(533945)))});
    ASSERT_TRUE(read(put("k-suiiki.pgn", rs::polygonFile(533945))));
    ASSERT_EQ(r.callAs<std::int32_t>("GetLayerDataCount", {Variant(0)}), static_cast<int>(rs::kPolygons.size()));
    for (std::size_t j = 0; j < rs::kPolygons.size(); ++j) {
        const rs::Polygon& g = rs::kPolygons[j];
        const auto [id, tag, points] = record(static_cast<std::int32_t>(j));
        EXPECT_EQ(id, g.id);
        std::vector<rs::Pt> list;
        for (const Point& p : points) list.push_back({p.x, p.y});
        EXPECT_EQ(rs::canonical(rs::ringsOf(list)), rs::canonical(g.rings)) << g.what;
    }
}

TEST_F(KibanReader, AttributeFilesAndBrokenFilesAreRefused) {
    const std::pair<const char*, std::string> cases[] = {
        {"k-kirogu.atr", "KPOST,1,0.0k,0.0,2001\r\n"},
        {"more.arc", vnr(1, 3, 1, "L,0,1,2\r\n0,0\r\n1,1\r\n")},  // more points than the header allows
        {"four.arc", vnr(1, 3, 1, "L,0,1,1\r\n1,2,3,4\r\n")},      // a coordinate line of four fields
        {"cut.arc", vnr(1, 5, 1, "L,0,1,3\r\n0,0\r\n1,1\r\n")},   // the data end inside the record
        {"nofh.pnt", "XX,1\r\nP,1,0,0\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(read(put(name, bytes))) << name;
        EXPECT_EQ(r.callAs<std::int32_t>("GetLayerCount"), 0) << name;
    }
    // A polygon whose arc file is broken is refused too.
    r.call("SetArcFile", {Variant(put("bad.arc", vnr(1, 3, 1, "L,0,1,2\r\n0,0\r\n1,1\r\n")))});
    EXPECT_FALSE(read(put("p.pgn", vnr(1, 3, 1, "W,1,1,\r\n1\r\n"))));
}
