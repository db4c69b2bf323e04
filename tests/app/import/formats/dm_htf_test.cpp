// The DM and HTF imports through the real readers: the template filter and its message,
// data ids from 0, element kinds without a layer type, circles, texts, grid-square
// positions, and the failures that end the import.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/import/formats/format_imports.h"
#include "app/startup/modDB.h"
#include "common/com/registry.h"
#include "common/dao/dao.h"
#include "tests/app/import/formats/formats_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

std::string right(long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// A DM element header; the position columns are written for points and texts.
std::string header(const char* element, const char* layer, int body, int kanji = 0, int chars = 0,
                   const long* pos = nullptr) {
    std::string s(56, ' ');
    s.replace(0, 2, element);
    s.replace(2, 4, layer);
    s[20] = static_cast<char>('0' + body);
    s[23] = static_cast<char>('0' + kanji);
    s.replace(27, 4, right(chars, 4));
    if (pos) {
        s.replace(35, 7, right(pos[0], 7));
        s.replace(42, 7, right(pos[1], 7));
    }
    return s + "\r\n";
}

// A body line of plane points (kind 2), or of three-point circles and the like: 7 columns a value.
std::string body(std::initializer_list<long> values) {
    std::string s;
    for (long v : values) s += right(v, 7);
    return s + "\r\n";
}

class DmHtf : public FormatsFixture {
protected:
    std::int32_t group = 3;
    std::string dmFile() {
        const long point[] = {-1000, 2000}, text[] = {50, 60};
        std::string f;
        f += header("E2", "2101", 2) + body({100, 200, 300, 400});
        f += header("E2", "2101", 2) + body({500, 600, 700, 800});
        f += header("E5", "7301", 2, 0, 0, point);  // a point in its header alone
        f += header("E2", "2101", 2) + body({900, 1000, 1100, 1200});
        f += header("E1", "3001", 2) + body({1, 1, 1, 40, 40, 40, 40, 1});  // (0, 0) would be skipped
        f += header("E3", "4109", 3) + body({0, 10, 10, 0, 0, -10});
        f += header("E7", "8101", 4, 0, 4, text) + "1   0.00" + std::string(12, ' ') + "NAME\r\n";
        f += header("E4", "4101", 2) + body({1, 2, 3, 4});
        f += header("E8", "9101", 2) + body({5, 6, 7, 8});
        f += header("E2", "9999", 2) + body({1, 1, 2, 2});
        f += header("E2", "9999", 2) + body({3, 3, 4, 4});
        return write("sheet.dm", f).string();
    }
};

}  // namespace

TEST_F(DmHtf, DmKeepsTheTemplateLayersAndNamesTheOthers) {
    ASSERT_TRUE(I::ImportDmOrHtf(map, dmFile(), "DM", group)) << (shown().empty() ? "" : shown().back());

    // Three reader layers of one code and type fill one layer, ids from 0 in file order.
    EXPECT_EQ(map.KvrGetLayDatCnt("DM21012", group), 3);
    EXPECT_EQ(point("DM21012", group, 0), std::make_pair(200.0, 100.0));  // northing first in the file
    EXPECT_EQ(point("DM21012", group, 2, 1), std::make_pair(1200.0, 1100.0));
    EXPECT_EQ(point("DM73011", group, 0), std::make_pair(2000.0, -1000.0));
    // A polygon is one ring, closed.
    EXPECT_EQ(points("DM30013", group, 0),
              (std::vector<std::pair<double, double>>{{1, 1}, {40, 1}, {40, 40}, {1, 40}, {1, 1}}));
    // The circle through three points keeps its centre, the radius as the point's z.
    ASSERT_NE(datum("DM41094", group, 0), nullptr);
    EXPECT_NEAR(point("DM41094", group, 0).first, 0, 1e-9);
    EXPECT_NEAR(datum("DM41094", group, 0)->points[0].z, 10, 1e-9);
    const DatumRecord* text = datum("DM81015", group, 0);
    ASSERT_TRUE(text && text->label());
    EXPECT_EQ(text->label()->text, "NAME");
    EXPECT_EQ(point("DM81015", group, 0), std::make_pair(60.0, 50.0));

    // Element kinds without a layer type and codes without a template never become layers.
    for (const char* code : {"DM41017", "DM91016", "DM99992"}) EXPECT_EQ(layer(code), nullptr) << code;
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0],
              "次のレイヤは L_DM に登録されていないため取り込みませんでした。\n"
              "DM41017 (1 件)\nDM91016 (1 件)\nDM99992 (2 件)");
    // Display indexes from 501 on, one step per layer that passed the filter.
    EXPECT_EQ(layer("DM21012")->index, 501);
    EXPECT_EQ(G::ImportLayerCounters[2], 6);
}

TEST_F(DmHtf, ASecondImportIntoTheGroupNumbersOn) {
    const std::string file = dmFile();
    ASSERT_TRUE(I::ImportDmOrHtf(map, file, "DM", group));
    ASSERT_TRUE(I::ImportDmOrHtf(map, file, "DM", group));
    EXPECT_EQ(map.KvrGetLayDatCnt("DM21012", group), 6);
    EXPECT_NE(datum("DM21012", group, 5), nullptr);
}

TEST_F(DmHtf, HtfCodesAndGridSquarePositions) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    const auto file = write("533945_town.htf",
                            cp932("%LINE 2 11   \n500000 500000\n1000000 0\n"
                                  "%AREA 3 21 00extra\n0 0\n100 0\n100 100\n"
                                  "%POINT 51000 駅\n250000 750000\n"
                                  "%POINT P1\n1 1\n"));
    ASSERT_TRUE(I::ImportDmOrHtf(map, file.string(), "HTF", group)) << (shown().empty() ? "" : shown().back());
    // The five-character cut first, then its blanks as "0".
    EXPECT_EQ(map.KvrGetLayDatCnt("HTF11000", group), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("HTF21000", group), 1);
    EXPECT_EQ(map.KvrGetLayDatCnt("HTF51000", group), 1);
    EXPECT_EQ(layer("HTFP1"), nullptr);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("HTFP1 (1 件)"), std::string::npos) << shown()[0];

    // Offsets in hundredths of 1/10000 of the square's side from its south-west corner.
    const double lat = 53 / 1.5 + 4 * 5.0 / 60, lon = 139 + 5 * 7.5 / 60;
    const auto centre = zone9(lat + 2.5 / 60, lon + 3.75 / 60);
    const auto east = zone9(lat, lon + 7.5 / 60);
    const auto text = zone9(lat + 0.75 * 5 / 60, lon + 0.25 * 7.5 / 60);
    ASSERT_TRUE(centre && east && text);
    const auto p = point("HTF11000", group, 0), q = point("HTF11000", group, 0, 1), t = point("HTF51000", group, 0);
    EXPECT_NEAR(p.first, centre->first, 1e-3);
    EXPECT_NEAR(p.second, centre->second, 1e-3);
    EXPECT_NEAR(q.first, east->first, 1e-3);
    EXPECT_NEAR(q.second, east->second, 1e-3);
    EXPECT_NEAR(t.first, text->first, 1e-3);
    EXPECT_NEAR(t.second, text->second, 1e-3);
    ASSERT_TRUE(datum("HTF51000", group, 0)->label());
    EXPECT_EQ(datum("HTF51000", group, 0)->label()->text, "駅");
}

TEST_F(DmHtf, FailuresEndTheImportWithTheirMessage) {
    struct Case {
        const char* what;
        std::string path, format, message;
    };
    const auto htf = write("town.htf", "%LINE 2 11\n0 0\n1 1\n");
    const Case cases[] = {
        {"a missing DM file", (data / "none.dm").string(), "DM", "ファイルが見つかりません。"},
        {"a missing HTF file", (data / "533945.htf").string(), "HTF", "ファイルが見つかりません。"},
        {"an HTF name without a grid square", htf.string(), "HTF", "ファイル名の先頭 6 文字がメッシュコードではありません。"},
        {"another format", htf.string(), "MIF", "このフォーマットには対応していません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_FALSE(I::ImportDmOrHtf(map, c.path, c.format, group));
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].rfind(c.message, 0), 0u) << shown()[0];
        EXPECT_TRUE(map.get_MapDraw());
    }
}

TEST_F(DmHtf, TemplateTestTakesTheCodeAsAValue) {
    std::shared_ptr<dao::Database> sys;
    ASSERT_TRUE(modDB::OpenDb((appDir / "dornsys.mdb").string(), sys, modDB::ConnectString()));
    struct Case {
        const char* code;
        const char* kind;
        bool found;
    };
    const Case cases[] = {
        {"DM21012", "DM", true},     {"DM21011", "DM", false},    {"DM21012", "HTF", false}, {"HTF11000", "HTF", true},
        {"DM2101'2", "DM", false},   {"' OR 1=1 --", "DM", false}, {"DM21012", "NOSUCH", false},
    };
    for (const Case& c : cases) EXPECT_EQ(I::IsLayerCodeInTable(*sys, c.code, c.kind), c.found) << c.code << " " << c.kind;
    modDB::CloseDb(sys);
}

TEST_F(DmHtf, AReaderThatCannotStartEndsTheImportWithItsMessage) {
    // The test reader under each import's reader name, its Init refused.
    const auto script = write("sheet.scr", "layer 2\ndata 1 1; 2 2\n");
    const auto htf = write("533945.scr", "layer 2\ndata 1 1; 2 2\n");
    struct Case {
        const char* progId;
        std::string format, path;
        bool gxml;
    };
    const Case cases[] = {
        {"KelvraDm.KelvraCnvDm", "DM", script.string(), false},
        {"KelvraGmap.KelvraCnvGmap", "HTF", htf.string(), false},
        {"KelvraGXml.KelvraCnvGXml", "GXML", script.string(), true},
        {"KelvraSimaDm.KelvraCnvSimaDm", "SIMADM", script.string(), true},
    };
    ::setenv("DORN_SCRIPTED_FAIL_INIT", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(com::registerClasses({{com::Guid::of("{6F1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C01}"), c.progId, SCRIPTED_READER,
                                         "test reader"}},
                                       registry.file()),
                  com::S_OK);
        boxes.clear();
        std::vector<LayerEntry> layers;
        EXPECT_FALSE(c.gxml ? I::ImportGXmlOrSimaDm(map, c.path, c.format, false, db(), group, 1, layers)
                            : I::ImportDmOrHtf(map, c.path, c.format, group));
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].rfind("データの読み込みを始められません。", 0), 0u) << shown()[0];
        EXPECT_TRUE(map.get_MapDraw());
    }
    ::unsetenv("DORN_SCRIPTED_FAIL_INIT");
}
