// The layered text-set import through the real reader: layer records, colours and drawing
// order, the set's zone, features whose layer is missing, empty records and sets, and a
// list of sets.

#include <gtest/gtest.h>

#include "app/import/formats/format_imports.h"
#include "common/vb/random.h"
#include "tests/app/import/formats/formats_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

std::int32_t rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

class Sdf : public FormatsFixture {
protected:
    std::int32_t group = 3;
    std::vector<LayerEntry> records;

    // A set "<folder>/<name>": its index (zone on line 7, members from line 11), layer table
    // and member files, CP932 as the sets are.
    std::string set(const std::string& folder, const std::string& name, const std::vector<std::string>& members,
                    const std::string& layerTable, const std::vector<std::pair<std::string, std::string>>& files) {
        std::string index = "TEXT SET\r\n" + name + "\r\n\r\n\r\n\r\n\r\n9,JGD2000\r\n\r\n\r\n\r\n";
        for (const std::string& m : members) index += m + "\r\n";
        write(folder + "/" + name + ".txt", cp932(index));
        write(folder + "/layer.txt", cp932(layerTable));
        for (const auto& [file, text] : files) write(folder + "/" + file, cp932(text));
        return (data / folder / name).string();
    }
    const LayerEntry* record(const std::string& code) const {
        for (const LayerEntry& e : records)
            if (e.Code == code) return &e;
        return nullptr;
    }
};

}  // namespace

TEST_F(Sdf, LayerRecordsDrawingOrderAndTheSetsZone) {
    vb::Randomize(7);
    const std::string path = set("ts", "a", {"area.pgn", "p.pnt", "n.str", "r.arc"},
                                 "area,普通建物,x,1,2,3,x,x,x,4,5,6\r\n"
                                 "p,井戸,x,10,20,30,x,x,x,40,50,60\r\n"
                                 "n,注記,x,9,9,9,x,x,x,9,9,9\r\n"
                                 "r,道,x,0,0,0,x,x,x,0,0,0\r\n",
                                 {{"area.arc", "H,x,x,x,x,x,x,0,0\r\nXa,1,6\r\n0,0\r\n0,10\r\n10,10\r\n0,0\r\n"},
                                  {"area.pgn", "H,x,x,x,x,x,x,0,0\r\nXarea,1\r\n1\r\n"},
                                  {"p.pnt", "H,x,x,x,x,x,x,10,20\r\nXp,1,x,5,6\r\nZq,2,x,7,8\r\n"},
                                  {"n.str", "H,x,x,x,x,x,x,0,0\r\nXn,1,x,x,x,x,x,x,30,40,駅前\r\n"},
                                  {"r.arc", "H,x,x,x,x,x,x,0,0\r\nXr,1,6\r\nXr,2,6\r\n1,1\r\n2,2\r\n"}});
    G::ImportCoordType = 2;  // what the dialog showed; the set says zone 9
    ASSERT_TRUE(I::ImportSdf(map, path, group, records)) << (shown().empty() ? "" : shown().back());
    ASSERT_EQ(records.size(), 4u);
    const char* const codes[] = {"SDF_003_3_area", "SDF_003_1_p", "SDF_003_5_n", "SDF_003_2_r"};
    const std::int32_t order[] = {4, 2, 1, 3};  // texts first, polygons last
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(records[k].Code, codes[k]);
        EXPECT_EQ(records[k].Index, order[k]) << codes[k];
        EXPECT_NE(layer(codes[k]), nullptr);
    }
    const LayerEntry &area = records[0], &p = records[1], &n = records[2], &r = records[3];
    EXPECT_EQ(area.Color, rgb(255, 255, 128));
    EXPECT_FALSE(p.Draw);
    EXPECT_EQ(p.Style, 1);
    EXPECT_EQ(p.Color, rgb(10, 20, 30));
    EXPECT_EQ(n.Color, 0);
    EXPECT_EQ(n.FontName, "ＭＳ Ｐゴシック");
    EXPECT_EQ(n.FontSize, 10);
    EXPECT_EQ(n.MaxScale, vb::Currency::fromDouble(7500));
    EXPECT_EQ(n.Name, "注記");
    // A line layer without a colour gets a random one, each component 0 to 128.
    for (int shift : {0, 8, 16}) EXPECT_LE((r.Color >> shift) & 255, 128);

    // The set's zone 9 into the zone 9 project: the file's values plus the origin, northing first.
    EXPECT_EQ(G::ImportCoordType, 9);
    EXPECT_EQ(point("SDF_003_1_p", group, 1), std::make_pair(26.0, 15.0));
    EXPECT_EQ(datum("SDF_003_5_n", group, 1)->label()->text, "駅前");
    EXPECT_EQ(points("SDF_003_3_area", group, 1).size(), 4u);
    // The line header without points adds nothing; the one with points does.
    EXPECT_EQ(map.KvrGetLayDatCnt("SDF_003_2_r", group), 1);
    EXPECT_NE(datum("SDF_003_2_r", group, 2), nullptr);
    // A record whose layer the set does not have is named, not dropped in silence.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("SDF_003_1_q (1 件)"), std::string::npos) << shown()[0];
}

TEST_F(Sdf, ColoursByLayerName) {
    const std::string path = set("tc", "c", {"kabe.cir", "mukabe.cir", "kenro.arc", "road.arc"},
                                 "kabe,堅ろう無壁舎,x,1,1,1,x,x,x,1,1,1\r\n"
                                 "mukabe,無壁舎,x,1,1,1,x,x,x,1,1,1\r\n"
                                 "kenro,堅ろう建物,x,1,1,1,x,x,x,1,1,1\r\n"
                                 "road,真幅道路,x,1,1,1,x,x,x,1,1,1\r\n",
                                 {{"kabe.cir", "H,x,x,x,x,x,x,0,0\r\nXkabe,1,x,1,1,2\r\n"},
                                  {"mukabe.cir", "H,x,x,x,x,x,x,0,0\r\n"},
                                  {"kenro.arc", "H,x,x,x,x,x,x,0,0\r\n"},
                                  {"road.arc", "H,x,x,x,x,x,x,0,0\r\n"}});
    ASSERT_TRUE(I::ImportSdf(map, path, group, records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Color, rgb(255, 128, 128));
    EXPECT_EQ(records[1].Color, rgb(255, 192, 192));
    EXPECT_EQ(records[2].Color, 0);
    EXPECT_EQ(records[3].Color, rgb(64, 64, 64));
    // A circle's radius travels as its third coordinate.
    ASSERT_NE(datum("SDF_003_4_kabe", group, 1), nullptr);
    EXPECT_EQ(datum("SDF_003_4_kabe", group, 1)->points[0].z, 2);
}

TEST_F(Sdf, AListOfSetsFillsOneGroup) {
    const std::string a = set("s1", "a", {"p.pnt"}, "p,井戸,x,1,1,1,x,x,x,1,1,1\r\n",
                              {{"p.pnt", "H,x,x,x,x,x,x,0,0\r\nXp,1,x,5,6\r\n"}});
    const std::string b = set("s2", "b", {"p.pnt", "q.pnt"}, "p,井戸,x,1,1,1,x,x,x,1,1,1\r\nq,杭,x,1,1,1,x,x,x,1,1,1\r\n",
                              {{"p.pnt", "H,x,x,x,x,x,x,0,0\r\nXp,2,x,7,8\r\n"}, {"q.pnt", "H,x,x,x,x,x,x,0,0\r\nXq,1,x,1,1\r\n"}});
    ASSERT_TRUE(I::ImportSdf(map, a + "," + b, group, records)) << (shown().empty() ? "" : shown().back());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Code, "SDF_003_1_p");
    EXPECT_EQ(records[1].Code, "SDF_003_1_q");
    EXPECT_EQ(map.KvrGetLayDatCnt("SDF_003_1_p", group), 2);
    EXPECT_TRUE(shown().empty());
}

TEST_F(Sdf, SetsThatGiveNothing) {
    const std::string empty = set("e", "none", {}, "p,井戸,x,1,1,1,x,x,x,1,1,1\r\n", {});
    const std::string good = set("g", "a", {"p.pnt"}, "p,井戸,x,1,1,1,x,x,x,1,1,1\r\n",
                                 {{"p.pnt", "H,x,x,x,x,x,x,0,0\r\nXp,1,x,5,6\r\n"}});
    struct Case {
        const char* what;
        std::string path;
        bool result;
        std::size_t records;
        const char* message;
    };
    const Case cases[] = {
        {"a set without layers", empty, false, 1, "次のテキストデータにはレイヤがないため何も取り込みませんでした。"},
        {"one of two without layers", empty + "," + good, true, 1, "次のテキストデータにはレイヤがないため何も取り込みませんでした。"},
        {"a set that cannot be opened", (data / "none" / "x").string(), false, 1, "テキストデータを開けません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        map.KvrDelGrpDat(group);
        EXPECT_EQ(I::ImportSdf(map, c.path, group, records), c.result);
        EXPECT_EQ(records.size(), c.records);
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].rfind(c.message, 0), 0u) << shown()[0];
        EXPECT_TRUE(map.get_MapDraw());
    }
}

// Member files the index names and the set lacks, and a point line cut before its
// coordinates: the rest is imported and the user told what was not read.
TEST_F(Sdf, WhatASetNamesAndLacksIsTold) {
    const std::string path = set("u", "a", {"p.pnt", "q.pnt", "r.pgn"},
                                 "p,井戸,x,1,1,1,x,x,x,1,1,1\r\nq,池,x,1,1,1,x,x,x,1,1,1\r\nr,畑,x,1,1,1,x,x,x,1,1,1\r\n",
                                 {{"p.pnt", "H,x,x,x,x,x,x,0,0\r\nXp,1,x,5,6\r\nXp,2,x\r\n"},
                                  {"r.pgn", "H,x,x,x,x,x,x,0,0\r\nXr,1,x\r\n1\r\n"}});
    ASSERT_TRUE(I::ImportSdf(map, path, group, records)) << ::testing::PrintToString(shown());
    EXPECT_EQ(map.KvrGetLayDatCnt(records[0].Code, group), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"次のテキストデータには読み込めなかったものがあります。\n" + path +
                                                "\n読めなかったのは ファイル q.pnt、r.arc、座標のない行 1 行 です。"
                                                "読み込めたのは データ 1 件です。"});
}
