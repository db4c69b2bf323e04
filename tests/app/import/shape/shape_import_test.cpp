// The shapefile import against a real map control and project database, the reader made
// by class id from its registered library; shapefiles written with shapelib by the tests.

#include <gtest/gtest.h>
#include <shapefil.h>

#include <cstring>
#include <limits>
#include <map>
#include <sstream>

#include "app/import/modImport.h"
#include "app/import/shape/modImportShape.h"
#include "common/text/cp932.h"
#include "tests/app/import/import_fixture.h"
#include "tests/app/import/shapefile_writer.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

using Part = ShapePart;
using Record = ShapeRecord;

// A record as the file stores it, whatever shapelib's writer would make of it.
struct RawRecord {
    std::vector<std::int32_t> parts;
    std::vector<double> xy;
    std::string value;
    std::int32_t type = 0;  // the record's own shape type; 0: the file's
};

void putBE(std::string& s, std::int32_t v) {
    for (int k = 3; k >= 0; --k) s += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
}
template <class T>
void putLE(std::string& s, T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    s.append(b, sizeof(T));
}

// The text with each "{}" in it replaced by the path.
std::string naming(std::string text, const std::filesystem::path& path) {
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + path.string().size()))
        text.replace(at, 2, path.string());
    return text;
}

class ShapeImport : public ImportFixture {
protected:
    std::vector<LayerEntry> layers;

    void SetUp() override {
        ImportFixture::SetUp();
        ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    }

    std::filesystem::path shp(const std::string& name, int type, const std::vector<std::string>& fields,
                              const std::vector<Record>& records) {
        return writeShapefile(data / name, type, fields, records);
    }
    // A point (type 1) or line (type 3) shapefile written byte by byte, with a one-field
    // table through shapelib.
    std::filesystem::path raw(const std::string& name, int type, const std::vector<RawRecord>& records) {
        std::string body, index;
        std::int32_t offset = 50;  // in 16-bit words, after the header
        for (std::size_t i = 0; i < records.size(); ++i) {
            const RawRecord& r = records[i];
            std::string c;
            const std::int32_t own = r.type ? r.type : type;
            putLE<std::int32_t>(c, own);
            if (own == SHPT_POINT) {
                putLE(c, r.xy[0]);
                putLE(c, r.xy[1]);
            } else {
                for (int k = 0; k < 4; ++k) putLE(c, 0.0);
                putLE<std::int32_t>(c, static_cast<std::int32_t>(r.parts.size()));
                putLE<std::int32_t>(c, static_cast<std::int32_t>(r.xy.size() / 2));
                for (std::int32_t p : r.parts) putLE(c, p);
                for (double v : r.xy) putLE(c, v);
            }
            putBE(body, static_cast<std::int32_t>(i + 1));
            putBE(body, static_cast<std::int32_t>(c.size() / 2));
            body += c;
            putBE(index, offset);
            putBE(index, static_cast<std::int32_t>(c.size() / 2));
            offset += static_cast<std::int32_t>(4 + c.size() / 2);
        }
        auto header = [&](std::size_t bytes) {
            std::string h;
            putBE(h, 9994);
            for (int k = 0; k < 5; ++k) putBE(h, 0);
            putBE(h, static_cast<std::int32_t>((100 + bytes) / 2));
            putLE<std::int32_t>(h, 1000);
            putLE<std::int32_t>(h, type);
            for (double v : {0.0, 0.0, 100.0, 100.0, 0.0, 0.0, 0.0, 0.0}) putLE(h, v);
            return h;
        };
        const auto p = data / name;
        write(name, header(body.size()) + body);
        auto shx = p;
        write(shx.replace_extension(".shx").filename().string(), header(index.size()) + index);
        DBFHandle d = DBFCreateEx(p.c_str(), "CP932");
        DBFAddField(d, "name", FTString, 20, 0);
        for (std::size_t i = 0; i < records.size(); ++i)
            DBFWriteStringAttribute(d, static_cast<int>(i), 0, records[i].value.c_str());
        DBFClose(d);
        return p;
    }
    // The geometries ogrinfo reads from the file, empty ones left out, and those with a
    // coordinate that is not finite, which GDAL keeps as it stands.
    static std::vector<std::string> ogrGeometries(const std::filesystem::path& p) {
        const auto r = dorn::test::runCommand("ogrinfo -al -q '" + p.string() + "' 2>/dev/null");
        std::vector<std::string> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find_first_not_of(' ');
            if (at == std::string::npos) continue;
            line = line.substr(at);
            if ((line.starts_with("POINT") || line.starts_with("LINESTRING") || line.starts_with("MULTILINESTRING")) &&
                line.find("EMPTY") == std::string::npos && line.find("nan") == std::string::npos &&
                line.find("inf") == std::string::npos)
                out.push_back(line);
        }
        return out;
    }
    // Each feature ogrinfo reads with a geometry, as name@x: its name and its first x.
    static std::vector<std::string> ogrNamed(const std::filesystem::path& p) {
        const auto r = dorn::test::runCommand("ogrinfo -al -q '" + p.string() + "' 2>/dev/null");
        std::vector<std::string> out;
        std::istringstream in(r.out);
        std::string name;
        for (std::string line; std::getline(in, line);) {
            if (const auto at = line.find("name (String) = "); at != std::string::npos) name = line.substr(at + 16);
            const auto open = line.find(" (");
            if ((line.find("  POINT (") == 0 || line.find("  POLYGON ((") == 0) && open != std::string::npos)
                out.push_back(name + "@" + std::to_string(std::stoi(line.substr(line.find_first_of("0123456789-", open)))));
        }
        return out;
    }
    // Each figure of the group's one layer as id:name@x, its row's name and its least x, in
    // the map's order.
    std::string namedFigures(int group) {
        const std::string code = layers[0].Code;
        std::map<int, std::string> names;
        std::istringstream rows(
            sql("SELECT group_concat(DatID || ':' || ifnull(name, ''), ',') FROM (SELECT * FROM A_" + code + " ORDER BY DatID)"));
        for (std::string row; std::getline(rows, row, ',');)
            names[std::stoi(row)] = row.substr(row.find(':') + 1);
        std::string out;
        for (const auto& [id, p] : figures(code, group)) {
            double least = p[0];
            for (std::size_t k = 0; k < p.size(); k += 2) least = std::min(least, p[k]);
            out += (out.empty() ? "" : ",") + std::to_string(id) + ":" + names[id] + "@" + std::to_string(int(least));
        }
        return out;
    }
    // What namedFigures gives when record i of those the letters stand for is the figure of
    // x = origin + step * i named by its letter: a letter for a figure with its row, '.' for one whose
    // row is empty, '-' for a record that makes none.
    static std::string lettered(const std::string& records, int step, int origin = 0) {
        std::string out;
        int id = 0;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i] != '-')
                out += (out.empty() ? "" : ",") + std::to_string(++id) + ":" + (records[i] == '.' ? "" : std::string(1, records[i])) +
                       "@" + std::to_string(origin + step * int(i));
        return out;
    }
    // GDAL reads so many features, and each but the one named is one of ours, with the same row.
    void expectOursHoldGdals(const std::filesystem::path& p, const std::string& ours, std::size_t count,
                             const std::string& gdalsOwn = "") {
        const auto gdal = ogrNamed(p);
        EXPECT_EQ(gdal.size(), count) << ::testing::PrintToString(gdal);
        for (const std::string& g : gdal) {
            if (g == gdalsOwn) continue;
            EXPECT_NE(("," + ours + ",").find(":" + g + ","), std::string::npos) << g << " in " << ours;
        }
        if (!gdalsOwn.empty()) {
            EXPECT_NE(std::find(gdal.begin(), gdal.end(), gdalsOwn), gdal.end());
        }
    }
    // The .dbf beside the .shp made again with a "name" field of these rows.
    static void writeRows(const std::filesystem::path& shp, const std::vector<std::string>& names) {
        DBFHandle d = DBFCreateEx(shp.c_str(), "CP932");
        DBFAddField(d, "name", FTString, 20, 0);
        for (std::size_t i = 0; i < names.size(); ++i) DBFWriteStringAttribute(d, int(i), 0, names[i].c_str());
        DBFClose(d);
    }
    // n records named a, b, ...: points at (i, i + 10), or squares of side 5 at (10 i, 0), both
    // moved by (x0, y0).
    static std::vector<Record> letteredRecords(std::size_t n, bool squares = false, double x0 = 0, double y0 = 0) {
        std::vector<Record> r;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = x0 + (squares ? 10.0 * double(i) : double(i));
            r.push_back({{squares ? Part{{x, y0, x, y0 + 5, x + 5, y0 + 5, x + 5, y0, x, y0}} : Part{{x, y0 + x - x0 + 10}}},
                         {std::string(1, char('a' + i))}});
        }
        return r;
    }
    // Where the lettered records of the tests of damaged sets lie: UTM metres, the fraction
    // left out of the figures' names.
    static constexpr double kEasting = 3876543.25, kNorthing = 5412345.75;
    static std::vector<Record> points(int n, const std::string& prefix) {
        std::vector<Record> r;
        for (int i = 0; i < n; ++i) r.push_back({{{{100.0 + i, 200.0 + i}}}, {prefix + std::to_string(i)}});
        return r;
    }
    bool import(const std::filesystem::path& path, std::int32_t group, std::int32_t number, bool attributes = true) {
        return I::ImportShapefile(map, path.string(), attributes, db(), group, number, layers);
    }
    // Every figure of the layer in the map's order: its id and points.
    std::vector<std::pair<int, std::vector<double>>> figures(const std::string& code, int group) {
        std::vector<std::pair<int, std::vector<double>>> out;
        const int slot = ctrl->store().FindGroupSlot(code, group);
        if (slot < 0) return out;
        for (const auto& d : ctrl->store().group(slot).data) {
            std::vector<double> p;
            for (const auto& q : d.points) p.insert(p.end(), {q.x, q.y});
            out.emplace_back(d.datID, std::move(p));
        }
        return out;
    }
    // The group's figures are the first `count` points of the intact file, as ogrinfo printed
    // them, and their rows the names 1a, 2b, ... the file gave them.
    void expectFirstPointsOf(const std::vector<std::string>& intact, int group, std::size_t count) {
        const std::string code = layers[0].Code;
        const auto got = figures(code, group);
        ASSERT_EQ(got.size(), count);
        std::string rows;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto& p = got[i].second;
            EXPECT_EQ(intact[i], "POINT (" + std::to_string(int(p[0])) + " " + std::to_string(int(p[1])) + ")");
            rows += (i ? "," : "") + std::to_string(i + 1) + char('a' + i);
        }
        EXPECT_EQ(sql("SELECT group_concat(DatID || name) FROM A_" + code), rows);
    }
    std::string folder(const std::string& name) { return (data / name).string() + "/"; }
    std::vector<double> xy(const std::string& code, int group, int id) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, count, active)) return {};
        std::vector<double> x(static_cast<std::size_t>(count)), y(x.size());
        map.KvrGetDatPnt(code, group, id, x, y);
        std::vector<double> out;
        for (std::size_t k = 0; k < x.size(); ++k) out.insert(out.end(), {x[k], y[k]});
        return out;
    }
    std::string sql(const std::string& query) {
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        return firstLine("sqlite3 '" + dir.filePath("p.mdb").toStdString() + "' \"" + query + "\" 2>&1");
    }
    std::vector<std::pair<std::string, std::int16_t>> made() const {
        std::vector<std::pair<std::string, std::int16_t>> m;
        for (const auto& e : layers) m.emplace_back(e.Code, e.Type);
        return m;
    }
};

TEST_F(ShapeImport, KindsTakeTheirOwnCodesInTheOrderMet) {
    shp("f/a.shp", SHPT_POINT, {"名称"}, points(2, "p"));
    shp("f/b.shp", SHPT_POLYGON, {"名称"}, {{{{{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}}, {"面"}}});
    ASSERT_TRUE(import(folder("f"), 1, 1)) << ::testing::PrintToString(shown());
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"SHP0001", 1}, {"SHP0003", 3}}));
    EXPECT_EQ(layers[0].Index, 200);
    EXPECT_EQ(layers[1].Index, 201);
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 1), 2);
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0003", 1), 1);
    EXPECT_TRUE(shown().empty());

    // The display indexes go on counting in the next call.
    shp("g/c.shp", SHPT_POINT, {"名称"}, points(1, "q"));
    ASSERT_TRUE(import(folder("g"), 2, 4));
    EXPECT_EQ(layers[0].Index, 202);
}

TEST_F(ShapeImport, FilesOfAKindShareALayerAndRunTheirIdsOn) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    shp("f/a.shp", SHPT_POINT, {"名称"}, points(3, "一"));
    auto second = points(4, "二");
    second.insert(second.begin() + 1, Record{{}, {"空"}});  // a null shape: no feature, no row
    shp("f/b.shp", SHPT_POINT, {"名称"}, second);
    ASSERT_TRUE(import(folder("f"), 1, 1)) << ::testing::PrintToString(shown());
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 1), 7);
    EXPECT_EQ(xy("SHP0001", 1, 7), (std::vector<double>{103, 203}));
    EXPECT_EQ(sql("SELECT count(*) || ' ' || min(DatID) || '-' || max(DatID) FROM A_SHP0001"), "7 1-7");
    EXPECT_EQ(sql("SELECT [名称] FROM A_SHP0001 WHERE DatID = 4"), "二0");
    EXPECT_EQ(sql("SELECT count(*) FROM A_SHP0001 WHERE [名称] = '空'"), "0");
}

TEST_F(ShapeImport, PartsOfALineShareTheRecordsIdAndRowAndRingsOfAPolygonStayOne) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    shp("l.shp", SHPT_ARC, {"名称"},
        {{{{{0, 0, 10, 0}}, {{20, 20, 30, 30, 40, 20}}}, {"二本"}}, {{{{5, 5, 6, 6}}}, {"一本"}}});
    ASSERT_TRUE(import(data / "l.shp", 1, 1));
    EXPECT_EQ(made(), (std::vector<std::pair<std::string, std::int16_t>>{{"SHP0002", 2}}));
    // No segment joins the parts: each is a figure of its own under the record's id.
    EXPECT_EQ(figures("SHP0002", 1), (std::vector<std::pair<int, std::vector<double>>>{
                                         {1, {0, 0, 10, 0}}, {1, {20, 20, 30, 30, 40, 20}}, {3, {5, 5, 6, 6}}}));
    EXPECT_EQ(sql("SELECT group_concat(DatID || [名称]) FROM A_SHP0002"), "1二本,3一本");
    // GDAL reads the same records: a feature a record, its parts in the same order.
    const auto gdal = ogrGeometries(data / "l.shp");
    EXPECT_EQ(gdal, (std::vector<std::string>{"MULTILINESTRING ((0 0,10 0),(20 20,30 30,40 20))", "LINESTRING (5 5,6 6)"}));
    EXPECT_EQ(sql("SELECT count(*) FROM A_SHP0002"), std::to_string(gdal.size()));

    // An outer ring and a hole; the hole as written, left open, is closed.
    shp("p.shp", SHPT_POLYGON, {"名称"},
        {{{{{0, 0, 0, 100, 100, 100, 100, 0, 0, 0}}, {{10, 10, 20, 10, 20, 20, 10, 20}}}, {"穴"}}});
    ASSERT_TRUE(import(data / "p.shp", 2, 4));
    EXPECT_EQ(xy("SHP0006", 2, 1),
              (std::vector<double>{0, 0, 0, 100, 100, 100, 100, 0, 0, 0, 10, 10, 20, 10, 20, 20, 10, 20, 10, 10}));
}

// A line record without parts holds no line, whatever points it counts; a coordinate
// that is no finite number makes no place on the map. Neither is a feature, and the user
// is told how many of each were left out.
TEST_F(ShapeImport, RecordsWithoutPartsOrFiniteCoordinatesAreNoFeaturesAndAreCounted) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        int type;
        std::vector<RawRecord> records;
        std::vector<std::pair<int, std::vector<double>>> figures;
        const char* rows;
        const char* counted;
    } cases[] = {
        {"lines", SHPT_ARC,
         {{{0}, {0, 0, 10, 0}, "a"}, {{}, {5, 5, 6, 6}, "no parts"}, {{0, 2}, {0, 0, 1, 1, 5, 5, 6, 6}, "b"},
          {{0}, {1, nan, 2, 2}, "nan"}},
         {{1, {0, 0, 10, 0}}, {2, {0, 0, 1, 1}}, {2, {5, 5, 6, 6}}},
         "1a,2b", "点のないレコード 1 件、座標が有限の数でないレコード 1 件"},
        {"points", SHPT_POINT,
         {{{}, {1, 2}, "a"}, {{}, {nan, nan}, "nan"}, {{}, {inf, 4}, "inf"}, {{}, {3, 4}, "b"}},
         {{1, {1, 2}}, {2, {3, 4}}},
         "1a,2b", "座標が有限の数でないレコード 2 件"},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = raw(std::string(c.what) + ".shp", c.type, c.records);
        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string code = layers[0].Code;
        EXPECT_EQ(figures(code, group), c.figures);
        EXPECT_EQ(sql("SELECT group_concat(DatID || name) FROM A_" + code), c.rows);
        // GDAL reads a geometry from the same records and leaves the others empty.
        EXPECT_EQ(sql("SELECT count(*) FROM A_" + code), std::to_string(ogrGeometries(path).size()));
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_NE(shown()[0].find(path.string() + "\n" + c.counted), std::string::npos) << shown()[0];
        ++group;
    }
}

// The index gives each record's place in the .shp; the record's own header there gives its
// length. A place that leads to no record is not read, and the user is told with what was
// read; a length in the index other than the record's own (writers count the header in, or
// put less) is read by the record's, and counted.
TEST_F(ShapeImport, RecordsAreReadByTheirOwnLengthAndOneTheIndexDoesNotLeadToIsCounted) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    using Figures = std::vector<std::pair<int, std::vector<double>>>;
    const Figures all{{1, {1, 2}}, {2, {5, 6}}, {3, {3, 4}}};
    const struct {
        const char* what;
        std::vector<std::size_t> at;  // of the length or place entries in the .shx patched
        std::int32_t by;
        Figures figures;
        const char* rows;
        std::string told;
        std::size_t gdal;  // geometries GDAL reads
    } cases[] = {
        {"place", {108}, 2, {{1, {1, 2}}, {2, {3, 4}}}, "1a,2b",
         "次のシェープファイルには取り込めなかったレコードがあります。\n{}\n読めないレコード 1 件。読み込めたのは 2 件です。", 2},
        {"place past the end", {108}, 1000000, {{1, {1, 2}}, {2, {3, 4}}}, "1a,2b",
         "次のシェープファイルには取り込めなかったレコードがあります。\n{}\n読めないレコード 1 件。読み込めたのは 2 件です。", 2},
        // GDAL refuses the set for a place or a length past 2 GB.
        {"place negative", {108}, -1000000, {{1, {1, 2}}, {2, {3, 4}}}, "1a,2b",
         "次のシェープファイルには取り込めなかったレコードがあります。\n{}\n読めないレコード 1 件。読み込めたのは 2 件です。", 0},
        {"length negative", {112}, -1000000, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "1 件は、.shp のレコードの長さで読みました。",
         0},
        {"length", {112}, 5, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "1 件は、.shp のレコードの長さで読みました。",
         3},
        // GDAL refuses a record its index gives too short a length.
        // Lengths past 1 GB but positive numbers: shapelib and GDAL refuse the set for them.
        {"length past 1 GB", {112}, 0x3FFFFFFF - 10, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "1 件は、.shp のレコードの長さで読みました。",
         0},
        {"length just under 2 GB", {112}, 0x7FFFFFFF - 10, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "1 件は、.shp のレコードの長さで読みました。",
         0},
        {"length short", {112}, -3, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "1 件は、.shp のレコードの長さで読みました。",
         2},
        {"the header counted in", {104, 112, 120}, 4, all, "1a,2x,3b",
         "次のシェープファイルは、次のとおり読みました。\n{}\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード "
         "3 件は、.shp のレコードの長さで読みました。",
         3},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = raw(std::string(c.what) + ".shp", SHPT_POINT, {{{}, {1, 2}, "a"}, {{}, {5, 6}, "x"}, {{}, {3, 4}, "b"}});
        auto shx = path;
        shx.replace_extension(".shx");
        std::string index = dorn::test::readFile(shx);
        for (std::size_t at : c.at) {
            std::int32_t v = 0;
            for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(index[at + k]);
            std::string patched;
            putBE(patched, v + c.by);
            index.replace(at, 4, patched);
        }
        dorn::test::writeFile(shx, index);

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string code = layers[0].Code;
        EXPECT_EQ(figures(code, group), c.figures);
        EXPECT_EQ(sql("SELECT group_concat(DatID || name) FROM A_" + code), c.rows);
        const auto gdal = ogrGeometries(path);
        EXPECT_EQ(gdal.size(), c.gdal);
        if (gdal.size() == c.figures.size())
            for (std::size_t i = 0; i < gdal.size(); ++i) {
                const auto& p = c.figures[i].second;
                EXPECT_EQ(gdal[i], "POINT (" + std::to_string(int(p[0])) + " " + std::to_string(int(p[1])) + ")");
            }
        std::string told = c.told;
        told.replace(told.find("{}"), 2, path.string());
        EXPECT_EQ(shown(), std::vector<std::string>{told});
        ++group;
    }
}

// An index whose header states fewer entries than it holds loses none of them; one cut
// short keeps its entries and is followed on in the .shp. Each is told, and each reads what
// GDAL reads of the set before it was damaged (GDAL itself reads 8 and refuses the cut one).
TEST_F(ShapeImport, AnIndexThatSaysFewerOrIsCutShortLosesNoRecordTheShpHolds) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const struct {
        const char* what;
        std::int32_t statedEntries;  // written into the header, -1: as it is
        std::size_t shxEntries;      // bytes kept after the header, in entries (x 8)
        std::size_t shpRecords;      // records kept in the .shp, 10: all
        std::size_t read;
        std::string told;
        std::size_t gdal;
    } cases[] = {
        {"header says 8", 8, 80, 10, 10,
         "索引ファイル（.shx）の見出しの件数は 8 件ですが、索引は 10 件あり、そのすべてを読みました。", 8},
        {"cut after 7", -1, 56, 10, 10, "索引ファイル（.shx）は 10 件のうち 7 件で終わっています。残る 3 件は .shp から読みました。", 0},
        {"cut inside the eighth", -1, 60, 10, 10,
         "索引ファイル（.shx）は 10 件のうち 7 件で終わっています。残る 3 件は .shp から読みました。", 0},
        {"cut after 7, the .shp after 9", -1, 56, 9, 9,
         "索引ファイル（.shx）は 10 件のうち 7 件で終わっています。残る 3 件のうち .shp から読めたのは 2 件です。\n{}\n"
         "属性ファイル（.dbf）の行は 10 行で、.shp のレコード 9 件より多くあります。図形のない属性 1 行は取り込みませんでした。",
         0},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::vector<RawRecord> records;
        for (int i = 0; i < 10; ++i) records.push_back({{}, {double(i), double(i + 10)}, std::string(1, char('a' + i))});
        const auto path = raw(std::string(c.what) + ".shp", SHPT_POINT, records);
        const auto intact = ogrGeometries(path);
        ASSERT_EQ(intact.size(), 10u);
        auto shx = path;
        shx.replace_extension(".shx");
        std::string index = dorn::test::readFile(shx).substr(0, 100 + c.shxEntries);
        if (c.statedEntries >= 0) {
            std::string words;
            putBE(words, 50 + 4 * c.statedEntries);
            index.replace(24, 4, words);
        }
        dorn::test::writeFile(shx, index);
        std::string body = dorn::test::readFile(path);
        dorn::test::writeFile(path, body.substr(0, 100 + 28 * c.shpRecords));  // a point record is 28 bytes

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        expectFirstPointsOf(intact, group, c.read);
        EXPECT_EQ(ogrGeometries(path).size(), c.gdal);
        EXPECT_EQ(shown(), std::vector<std::string>{naming("次のシェープファイルは、次のとおり読みました。\n{}\n" + c.told, path)});
        ++group;
    }
}

// An index that ends before the .shp does, its header agreeing with what it holds: the .shp's
// own header says how far its records go, and the records past the index are followed on in
// it. Sets written by shapelib, their .shx cut to so many entries, the header made to agree.
TEST_F(ShapeImport, RecordsPastTheEndOfAnIndexWhoseHeaderAgreesAreReadAndTold) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const struct {
        const char* what;
        std::size_t records;         // written
        std::size_t shxEntries;      // kept in the .shx
        std::int32_t statedEntries;  // the .shx header's count
        std::size_t shpStates;       // records the .shp header's file length covers
        std::string appended;        // bytes after the .shp's records
        std::size_t read;
        std::string told;  // "" for no box
        std::size_t gdal;  // geometries GDAL reads of the cut set
    } cases[] = {
        {"7 of 10", 10, 7, 7, 10, "", 10,
         "索引ファイル（.shx）にあるのは 7 件ですが、.shp には索引にないレコードが 3 件あり、.shp から読みました。", 7},
        {"none of 4", 4, 0, 0, 4, "", 4,
         "索引ファイル（.shx）にあるのは 0 件ですが、.shp には索引にないレコードが 4 件あり、.shp から読みました。", 0},
        // The index says 9: past them the .shp holds one more.
        {"7 of a stated 9 in 10", 10, 7, 9, 10, "", 10,
         "索引ファイル（.shx）は 9 件のうち 7 件で終わっています。残る 2 件は .shp から読みました。"
         ".shp にはその後にもレコードが 1 件あり、それも読みました。",
         0},
        // What lies past the file length the .shp states is no record of it.
        {"7 of 10, the .shp stating 8", 10, 7, 7, 8, "", 8,
         "索引ファイル（.shx）にあるのは 7 件ですが、.shp には索引にないレコードが 1 件あり、.shp から読みました。\n{}\n"
         "属性ファイル（.dbf）の行は 10 行で、.shp のレコード 8 件より多くあります。図形のない属性 2 行は取り込みませんでした。",
         7},
        {"a sound set, the bytes of a record after its end", 10, 10, 10, 10,
         std::string("\0\0\0\x0B\0\0\0\x0A\x01\0\0\0", 12) + std::string(16, '\0'), 10, "", 10},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = shp(std::string(c.what) + ".shp", SHPT_POINT, {"name"}, letteredRecords(c.records));
        const auto intact = ogrGeometries(path);
        ASSERT_EQ(intact.size(), c.records);
        auto shx = path;
        shx.replace_extension(".shx");
        std::string index = dorn::test::readFile(shx).substr(0, 100 + 8 * c.shxEntries);
        std::string words;
        putBE(words, 50 + 4 * c.statedEntries);
        index.replace(24, 4, words);
        dorn::test::writeFile(shx, index);
        std::string body = dorn::test::readFile(path);
        words.clear();
        putBE(words, static_cast<std::int32_t>(50 + 14 * c.shpStates));  // a point record is 28 bytes
        body.replace(24, 4, words);
        dorn::test::writeFile(path, body + c.appended);

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        expectFirstPointsOf(intact, group, c.read);
        EXPECT_EQ(ogrGeometries(path).size(), c.gdal);
        if (c.told.empty()) EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        else EXPECT_EQ(shown(), std::vector<std::string>{naming("次のシェープファイルは、次のとおり読みました。\n{}\n" + c.told, path)});
        ++group;
    }
}

// A .dbf of fewer rows than the .shp has records leaves the figures past its last row without
// attributes; one of more rows has rows no figure reads. Either is told; the rows pair with
// the records in order, as GDAL pairs them (which reads no more features than there are rows).
TEST_F(ShapeImport, ADbfOfAnotherRowCountThanTheShpIsTold) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const struct {
        const char* what;
        std::vector<Record> records;
        std::size_t rows;
        const char* stored;
        std::vector<std::string> told;
    } cases[] = {
        {"3 records, 1 row", points(3, "p"), 1, "1:r0,2:,3:",
         {"次のシェープファイルは、次のとおり読みました。\n{}\n属性ファイル（.dbf）の行は 1 行で、.shp のレコード 3 "
          "件に足りません。属性の行がない図形 2 件は、属性を空にして取り込みました。"}},
        {"3 records, 21 rows", points(3, "p"), 21, "1:r0,2:r1,3:r2",
         {"次のシェープファイルは、次のとおり読みました。\n{}\n属性ファイル（.dbf）の行は 21 行で、.shp のレコード 3 "
          "件より多くあります。図形のない属性 18 行は取り込みませんでした。"}},
        // The record without a row makes no figure: nothing goes without its attributes.
        {"the record without a row a null shape", {{{{{1, 2}}}, {"p"}}, {{{{3, 4}}}, {"q"}}, {{}, {"r"}}}, 2, "1:r0,2:r1",
         {"次のシェープファイルには取り込めなかったレコードがあります。\n{}\n点のないレコード 1 件。読み込めたのは 2 件です。",
          "次のシェープファイルは、次のとおり読みました。\n{}\n属性ファイル（.dbf）の行は 2 行で、.shp のレコード 3 "
          "件に足りません。"}},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = shp(std::string(c.what) + ".shp", SHPT_POINT, {"name"}, c.records);
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < c.rows; ++i) rows.push_back("r" + std::to_string(i));
        writeRows(path, rows);

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string code = layers[0].Code;
        EXPECT_EQ(sql("SELECT group_concat(DatID || ':' || ifnull(name, ''), ',') FROM A_" + code), c.stored);
        std::vector<std::string> told;
        for (const std::string& t : c.told) told.push_back(naming(t, path));
        EXPECT_EQ(shown(), told);
        // GDAL's features: a record with its row, as far as both go.
        const auto r = dorn::test::runCommand("ogrinfo -al -q '" + path.string() + "' 2>/dev/null");
        std::string gdal;
        std::istringstream in(r.out);
        int feature = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("OGRFeature(")) ++feature;
            const auto at = line.find("name (String) = ");
            if (at != std::string::npos) gdal += (gdal.empty() ? "" : ",") + std::to_string(feature) + ":" + line.substr(at + 16);
        }
        const std::string stored = c.stored;
        std::string paired;
        for (std::size_t at = 0, k = 0; at < stored.size() && k < std::min(c.rows, c.records.size()); ++k) {
            const std::size_t end = std::min(stored.find(',', at), stored.size());
            paired += (k ? "," : "") + stored.substr(at, end - at);
            at = end + 1;
        }
        EXPECT_EQ(gdal, paired);
        ++group;
    }
}

// An index entry that leads to no record of its own (past the end of the .shp, into its
// header, into its record's bytes, or to the record before) loses nothing: the walk past the
// index begins after the last record read and finds the record there, whose number names the
// entry; it is read once, with that entry's row and never the one after. Ten squares written
// by shapelib, the tenth entry of the .shx patched; with an 11th row, that row is no figure's.
TEST_F(ShapeImport, ARecordItsIndexEntryMissesIsFoundOnceAndKeepsItsOwnRow) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const std::string found =
        "索引ファイル（.shx）の 10 件目が指す位置にはそのレコードがないため、.shp の中で同じ番号のレコードを見つけて読みました。";
    const struct {
        const char* what;
        std::int32_t (*tenth)(std::int32_t ninth, std::int32_t tenth, std::int32_t shpWords);  // its offset in words
        std::size_t shpRecords;  // kept in the .shp
        std::string read;        // as lettered
        std::string told;
        std::size_t gdal;
        const char* gdalsOwn = "";  // a feature GDAL reads that is none of ours
    } cases[] = {
        {"past the end", [](std::int32_t, std::int32_t, std::int32_t end) { return end + 100; }, 10, "abcdefghij", found, 9},
        {"into the header", [](std::int32_t, std::int32_t, std::int32_t) { return 18; }, 10, "abcdefghij", found, 9},
        {"into its own record", [](std::int32_t, std::int32_t tenth, std::int32_t) { return tenth + 4; }, 10, "abcdefghij",
         found, 9},
        // GDAL reads the ninth square twice, the second time with the tenth row.
        {"the ninth entry again", [](std::int32_t ninth, std::int32_t, std::int32_t) { return ninth; }, 10, "abcdefghij", found, 10,
         "j@80"},
        // Nothing to find: the loss is told.
        {"past the end of a .shp ending with the ninth", [](std::int32_t, std::int32_t, std::int32_t end) { return end + 100; },
         9, "abcdefghi", "", 9},
    };
    int group = 1;
    for (const auto& c : cases)
        for (const std::size_t rows : {10, 11}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(rows) + " rows");
            boxes.clear();
            const auto path = shp(std::string(c.what) + std::to_string(rows) + ".shp", SHPT_POLYGON, {"name"}, letteredRecords(10, true));
            writeRows(path, [&] {
                std::vector<std::string> names;
                for (std::size_t i = 0; i < rows; ++i) names.emplace_back(1, char('a' + i));
                return names;
            }());
            auto shx = path;
            shx.replace_extension(".shx");
            std::string index = dorn::test::readFile(shx), body = dorn::test::readFile(path);
            const auto offset = [&](std::size_t entry) {  // in words
                std::int32_t v = 0;
                for (int b = 0; b < 4; ++b) v = (v << 8) | static_cast<unsigned char>(index[100 + 8 * entry + b]);
                return v;
            };
            if (c.shpRecords < 10) body.resize(std::size_t(2 * offset(c.shpRecords)));
            std::string words;
            putBE(words, c.tenth(offset(8), offset(9), static_cast<std::int32_t>(body.size() / 2)));
            index.replace(100 + 8 * 9, 4, words);
            dorn::test::writeFile(shx, index);
            dorn::test::writeFile(path, body);

            ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
            const std::string ours = namedFigures(group);
            EXPECT_EQ(ours, lettered(c.read, 10));
            std::vector<std::string> told;
            if (!c.told.empty()) told.push_back(c.told);
            if (rows == 11)
                told.push_back("属性ファイル（.dbf）の行は 11 行で、.shp のレコード 10 件より多くあります。図形のない属性 1 行は取り込みませんでした。");
            std::string box;
            for (const std::string& t : told) box += "\n{}\n" + t;
            std::vector<std::string> expected;
            if (c.shpRecords < 10)
                expected.push_back(naming("次のシェープファイルには取り込めなかったレコードがあります。\n{}\n読めないレコード 1 件。読み込めたのは 9 件です。", path));
            if (!box.empty()) expected.push_back(naming("次のシェープファイルは、次のとおり読みました。" + box, path));
            EXPECT_EQ(shown(), expected);
            expectOursHoldGdals(path, ours, c.gdal, c.gdalsOwn);
            ++group;
        }
}

// A record's number says which entry it is only where the .shp numbers its records 1, 2, ...
// as the format asks. Sets written by shapelib, their records renumbered as other writers
// number them (from 0, 1 throughout, backwards, one number skipped) and one .shx entry
// damaged: each record is read once, with its own row, in the .shp's order, and the one note
// told agrees with what was read. The same damage over records numbered 1, 2, ... is read by
// their numbers.
TEST_F(ShapeImport, RecordNumbersPlaceRecordsOnlyWhereTheShpNumbersThemOneToN) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const auto followed = [](const std::string& entries) {
        return "索引ファイル（.shx）の " + entries +
               "が指す位置にはそのレコードがなく、.shp のレコードの番号も 1 からの連番ではないため、"
               ".shp でその前のレコードに続くレコードを順に読みました。";
    };
    using Offsets = std::vector<std::int32_t>;  // of the entries, in words
    const auto pastTheEnd = [](const Offsets&, std::int32_t shpWords) { return shpWords + 100; };
    const auto fromZero = [](std::uint32_t i, std::uint32_t) { return i; };
    const struct {
        const char* what;
        std::size_t records;
        std::uint32_t (*number)(std::uint32_t i, std::uint32_t n);  // of record i, from 0
        std::size_t entry;                                         // the damaged one, from 0
        std::int32_t (*offset)(const Offsets&, std::int32_t shpWords);
        std::size_t deletedRow;  // from 1; 0: none
        std::string read;        // as lettered
        std::string told;        // "" for no box
        std::size_t gdal;
        std::string gdalsOwn = "";
    } cases[] = {
        {"numbered from 0, the tenth entry past the end", 10, fromZero, 9, pastTheEnd, 0, "abcdefghij", followed("10 件目"), 9},
        {"numbered 1 throughout, the tenth entry past the end", 10, [](std::uint32_t, std::uint32_t) { return 1u; }, 9,
         pastTheEnd, 0, "abcdefghij", followed("10 件目"), 9},
        {"numbered backwards, the tenth entry into the header", 10, [](std::uint32_t i, std::uint32_t n) { return n - i; }, 9,
         [](const Offsets&, std::int32_t) { return 18; }, 0, "abcdefghij", followed("10 件目"), 9},
        // GDAL reads the ninth square twice, the second time with the tenth row.
        {"5 skipped, the tenth entry at the ninth record", 10, [](std::uint32_t i, std::uint32_t) { return i < 4 ? i + 1 : i + 2; },
         9, [](const Offsets& o, std::int32_t) { return o[8]; }, 0, "abcdefghij", followed("10 件目"), 10,
         "j@" + std::to_string(int(kEasting) + 80)},
        // The sixteenth entry leads to the seventeenth record, whose neighbours meet the
        // seventeenth entry; the sixteenth record is lost, its row flagged deleted.
        {"numbered from 0, the sixteenth entry at the seventeenth record, row 16 deleted", 22, fromZero, 15,
         [](const Offsets& o, std::int32_t) { return o[16]; }, 16, "abcdefghijklmno-qrstuv",
         "属性ファイル（.dbf）で削除の印（*）が付いた 1 行（16 行目）は、その図形とともに取り込みませんでした。", 21},
        {"numbered 1 to 22, the same", 22, [](std::uint32_t i, std::uint32_t) { return i + 1; }, 15,
         [](const Offsets& o, std::int32_t) { return o[16]; }, 16, "abcdefghijklmno-qrstuv",
         "属性ファイル（.dbf）で削除の印（*）が付いた 1 行（16 行目）は、その図形とともに取り込みませんでした。", 21},
        {"numbered from 0, a sound index", 10, fromZero, 9, [](const Offsets& o, std::int32_t) { return o[9]; }, 0, "abcdefghij",
         "", 10},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const bool squares = c.records == 10;
        const auto path = shp(std::string(c.what) + ".shp", squares ? SHPT_POLYGON : SHPT_POINT, {"name"},
                              letteredRecords(c.records, squares, kEasting, kNorthing));
        auto shx = path, dbf = path;
        shx.replace_extension(".shx");
        dbf.replace_extension(".dbf");
        std::string index = dorn::test::readFile(shx), body = dorn::test::readFile(path);
        Offsets offsets;
        for (std::size_t e = 0; e < c.records; ++e) {
            std::int32_t v = 0;
            for (int b = 0; b < 4; ++b) v = (v << 8) | static_cast<unsigned char>(index[100 + 8 * e + std::size_t(b)]);
            offsets.push_back(v);
            std::string number;
            putBE(number, static_cast<std::int32_t>(c.number(std::uint32_t(e), std::uint32_t(c.records))));
            body.replace(std::size_t(2 * v), 4, number);
        }
        std::string words;
        putBE(words, c.offset(offsets, static_cast<std::int32_t>(body.size() / 2)));
        index.replace(100 + 8 * c.entry, 4, words);
        dorn::test::writeFile(shx, index);
        dorn::test::writeFile(path, body);
        if (c.deletedRow) {
            std::string rows = dorn::test::readFile(dbf);
            const auto le16 = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(rows[at])) | std::size_t(static_cast<unsigned char>(rows[at + 1])) << 8; };
            rows[le16(8) + (c.deletedRow - 1) * le16(10)] = '*';
            dorn::test::writeFile(dbf, rows);
        }

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string ours = namedFigures(group);
        EXPECT_EQ(ours, lettered(c.read, squares ? 10 : 1, int(kEasting)));
        if (c.told.empty()) EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        else EXPECT_EQ(shown(), std::vector<std::string>{naming("次のシェープファイルは、次のとおり読みました。\n{}\n" + c.told, path)});
        expectOursHoldGdals(path, ours, c.gdal, c.gdalsOwn);
        ++group;
    }
}

// The .dbf's rows are those its bytes hold, counted from its length as well as its header;
// a row flagged deleted is left out with its figure. Ten points written by shapelib, their
// .dbf cut inside a row or at one's end, its header's count made another, or rows flagged:
// the rows held are read, figures past them kept with empty rows, and where the header
// disagrees with the file, or rows are flagged, the user is told. GDAL stops at a cut row,
// reads a header that counts more by the file's length and one that counts fewer by itself,
// and leaves the flagged features out.
TEST_F(ShapeImport, ADbfIsReadAsItsBytesHoldItsRowsAndDeletedRowsAreLeftOut) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const auto header = [](std::uint32_t rows) {
        return [rows](std::string d, std::size_t, std::size_t) {
            for (int k = 0; k < 4; ++k) d[std::size_t(4 + k)] = static_cast<char>((rows >> (8 * k)) & 0xFF);
            return d;
        };
    };
    const auto fewer = [](std::size_t rows, std::size_t more) {
        return [rows, more](const std::string& d, std::size_t head, std::size_t row) { return d.substr(0, head + rows * row + more); };
    };
    const std::string short6 = "属性ファイル（.dbf）の行は 4 行で、.shp のレコード 10 件に足りません。属性の行がない図形 6 件は、属性を空にして取り込みました。";
    const struct {
        const char* what;
        std::function<std::string(const std::string&, std::size_t head, std::size_t row)> patch;
        std::string read;  // as lettered
        std::vector<std::string> told;
        std::size_t gdal;
    } cases[] = {
        {"cut 10 bytes into row 5", fewer(4, 10), "abcd......",
         {"属性ファイル（.dbf）の見出しの行数は 10 行ですが、ファイルにあるのは 4 行で、5 行目は途中で切れています。", short6}, 4},
        {"cut inside row 1", fewer(0, 10), "..........",
         {"属性ファイル（.dbf）の見出しの行数は 10 行ですが、ファイルにあるのは 0 行で、1 行目は途中で切れています。",
          "属性ファイル（.dbf）の行は 0 行で、.shp のレコード 10 件に足りません。属性の行がない図形 10 件は、属性を空にして取り込みました。"},
         0},
        {"cut at the end of row 4", fewer(4, 0), "abcd......",
         {"属性ファイル（.dbf）の見出しの行数は 10 行ですが、ファイルにあるのは 4 行です。", short6}, 4},
        {"cut after row 9, the end mark kept",
         [](const std::string& d, std::size_t head, std::size_t row) { return d.substr(0, head + 9 * row) + "\x1A"; },
         "abcdefghi.",
         {"属性ファイル（.dbf）の見出しの行数は 10 行ですが、ファイルにあるのは 9 行です。",
          "属性ファイル（.dbf）の行は 9 行で、.shp のレコード 10 件に足りません。属性の行がない図形 1 件は、属性を空にして取り込みました。"},
         9},
        {"a header of 12", header(12), "abcdefghij", {"属性ファイル（.dbf）の見出しの行数は 12 行ですが、ファイルにあるのは 10 行です。"}, 10},
        {"a header of 0xFFFFFFFF", header(0xFFFFFFFF), "abcdefghij",
         {"属性ファイル（.dbf）の見出しの行数は 4294967295 行ですが、ファイルにあるのは 10 行です。"}, 10},
        {"a header of 8", header(8), "abcdefghij",
         {"属性ファイル（.dbf）の見出しの行数は 8 行ですが、ファイルには 10 行あり、そのすべてを読みました。"}, 8},
        // Past the header's count and the end mark, a row's length of bytes is no row.
        {"a header of 8 over 8 rows, the end mark and other bytes",
         [](const std::string& d, std::size_t head, std::size_t row) {
             std::string cut = d.substr(0, head + 8 * row) + "\x1A" + std::string(row - 1, 'x');
             cut[4] = 8;
             return cut;
         },
         "abcdefgh..",
         {"属性ファイル（.dbf）の行は 8 行で、.shp のレコード 10 件に足りません。属性の行がない図形 2 件は、属性を空にして取り込みました。"},
         8},
        {"rows 2 and 5 flagged deleted",
         [](std::string d, std::size_t head, std::size_t row) {
             d[head + row] = d[head + 4 * row] = '*';
             return d;
         },
         "a-cd-fghij", {"属性ファイル（.dbf）で削除の印（*）が付いた 2 行（2、5 行目）は、その図形とともに取り込みませんでした。"}, 8},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const auto path = shp(std::string(c.what) + ".shp", SHPT_POINT, {"name"}, letteredRecords(10));
        auto dbf = path;
        dbf.replace_extension(".dbf");
        const std::string bytes = dorn::test::readFile(dbf);
        const auto le16 = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(bytes[at])) | std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8; };
        dorn::test::writeFile(dbf, c.patch(bytes, le16(8), le16(10)));

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string ours = namedFigures(group);
        EXPECT_EQ(ours, lettered(c.read, 1));
        std::string box = "次のシェープファイルは、次のとおり読みました。";
        for (const std::string& t : c.told) box += "\n{}\n" + t;
        EXPECT_EQ(shown(), std::vector<std::string>{naming(box, path)});
        expectOursHoldGdals(path, ours, c.gdal);

        // Without attributes, the same figures.
        ASSERT_TRUE(import(path, group + 100, group * 10 + 5, false));
        EXPECT_EQ(figures(layers[0].Code, group + 100).size(), std::size_t(std::count_if(c.read.begin(), c.read.end(), [](char r) { return r != '-'; })));
        ++group;
    }
}

// A .dbf of ten rows in two fields (a 97-byte header) made by shapelib and then damaged in its
// header: where rows fit the file only from the end of its field descriptors (the byte after
// their 0x0D), they are read from there and the disagreement is told; where nothing says
// where a row starts or how long it is, the file is not read, and the user is told which file
// and why, the figures brought in as without a .dbf. GDAL reads every row shifted where the
// header length misses, and drops the attributes of the others without a word: its peer is
// the set before the damage.
TEST_F(ShapeImport, ADbfHeaderThatMissesItsRowsIsToldAndNeverReadShifted) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    using Patch = std::function<std::string(std::string dbf, std::size_t head, std::size_t row)>;
    const auto headerLength = [](std::int64_t by, std::size_t cutRows = 0) -> Patch {
        return [by, cutRows](std::string d, std::size_t head, std::size_t row) {
            const auto h = static_cast<std::uint32_t>(std::min<std::int64_t>(0xFFFF, std::int64_t(head) + by));
            d[8] = static_cast<char>(h & 0xFF);
            d[9] = static_cast<char>(h >> 8);
            return cutRows ? d.substr(0, head + cutRows * row + 7) : d;
        };
    };
    const auto moved = [](int stated) {
        return "属性ファイル（.dbf）の見出しの長さは " + std::to_string(stated) +
               " バイトですが、フィールドの定義は 97 バイトで終わっています。行はその直後から読みました。";
    };
    const std::string unreadable = "次の属性ファイルは読めないため、図形だけを取り込みました。\n";
    const struct {
        const char* what;
        Patch patch;
        bool rows;  // read with their own rows; else no attribute at all
        std::string told;
        std::size_t gdal;  // the figures GDAL reads of the damaged set
    } cases[] = {
        {"a header length one byte past the end of the fields", headerLength(1), true, moved(98), 10},
        {"a header length 25 bytes past", headerLength(25), true, moved(122), 9},
        {"a header length inside the last descriptor", headerLength(-32), true, moved(65), 10},
        {"a header length past the file", headerLength(0xFFFF), true, moved(65535), 10},
        // Layouts writers make, the header counting bytes after the descriptors.
        {"zeros after the descriptors, counted in the header",
         [](std::string d, std::size_t head, std::size_t) {
             d.insert(head, 3, '\0');
             d[8] = static_cast<char>(head + 3);
             return d;
         },
         true, "", 10},
        {"a FoxPro table with 263 bytes after the descriptors",
         [](std::string d, std::size_t head, std::size_t) {
             std::string link(263, '\0');
             link.replace(0, 9, "..\\db.dbc");
             d.insert(head, link);
             d[0] = 0x30;
             d[8] = static_cast<char>((head + 263) & 0xFF);
             d[9] = static_cast<char>((head + 263) >> 8);
             return d;
         },
         true, "", 10},
        // Rows from the fields' end would leave a byte over that is no end mark.
        {"a space after the descriptors, counted in the header, no end mark",
         [](std::string d, std::size_t head, std::size_t) {
             d.insert(head, 1, ' ');
             d[8] = static_cast<char>(head + 1);
             d.pop_back();
             return d;
         },
         true, "", 10},
        {"cut inside the header", [](const std::string& d, std::size_t, std::size_t) { return d.substr(0, 40); }, false,
         unreadable + "{}\n見出しは 97 バイトですが、ファイルは 40 バイトで切れています。", 10},
        {"cut inside the first 32 bytes", [](const std::string& d, std::size_t, std::size_t) { return d.substr(0, 20); }, false,
         unreadable + "{}\nファイルは 20 バイトで、見出しの途中で切れています。", 10},
        {"a row length of 0",
         [](std::string d, std::size_t, std::size_t) {
             d[10] = d[11] = 0;
             return d;
         },
         false, unreadable + "{}\n見出しの行の長さが 0 バイトで、行を読めません。", 10},
        {"a row length short of the fields",
         [](std::string d, std::size_t, std::size_t) {
             d[10] = 50;
             d[11] = 0;
             return d;
         },
         false, unreadable + "{}\nフィールドの幅の合計 80 バイトが行の長さ 50 バイトに収まりません。", 10},
        // Rows fit from neither place: the file is cut inside a row as well.
        {"a header length past a file cut inside a row", headerLength(0xFFFF, 4), false,
         unreadable + "{}\n見出しの長さは 65535 バイト、フィールドの定義は 97 バイトで終わっていて、"
                      "どちらから読んでも行がファイルの長さ 428 バイトに合いません。", 10},
        {"a header length 25 bytes past in a file cut inside a row", headerLength(25, 4), false,
         unreadable + "{}\n見出しの長さは 122 バイト、フィールドの定義は 97 バイトで終わっていて、"
                      "どちらから読んでも行がファイルの長さ 428 バイトに合いません。", 3},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        std::vector<Record> records = letteredRecords(10, false, kEasting, kNorthing);
        for (std::size_t i = 0; i < records.size(); ++i) records[i].values.push_back(std::to_string(i + 1));
        const auto path = shp(std::string(c.what) + ".shp", SHPT_POINT, {"name", "no"}, records);
        const auto intact = ogrNamed(path);
        auto dbf = path;
        dbf.replace_extension(".dbf");
        const std::string bytes = dorn::test::readFile(dbf);
        const auto le16 = [&](std::size_t at) { return std::size_t(static_cast<unsigned char>(bytes[at])) | std::size_t(static_cast<unsigned char>(bytes[at + 1])) << 8; };
        ASSERT_EQ(le16(8), 97u);
        dorn::test::writeFile(dbf, c.patch(bytes, le16(8), le16(10)));

        ASSERT_TRUE(import(path, group, group * 10)) << ::testing::PrintToString(shown());
        const std::string code = layers[0].Code;
        const bool columns = sql("SELECT count(*) FROM pragma_table_info('A_" + code + "') WHERE name IN ('name', 'no')") == "2";
        EXPECT_EQ(columns, c.rows);
        if (c.rows && columns) {
            const std::string ours = namedFigures(group);
            EXPECT_EQ(ours, lettered("abcdefghij", 1, int(kEasting)));
            EXPECT_EQ(sql("SELECT group_concat(no) FROM A_" + code), "1,2,3,4,5,6,7,8,9,10");
            for (const std::string& g : intact) EXPECT_NE(("," + ours + ",").find(":" + g + ","), std::string::npos) << g;
        } else if (!c.rows) {
            EXPECT_EQ(figures(code, group).size(), 10u);
        }
        if (c.told.empty()) EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        else if (c.rows) EXPECT_EQ(shown(), std::vector<std::string>{naming("次のシェープファイルは、次のとおり読みました。\n{}\n" + c.told, path)});
        else EXPECT_EQ(shown(), std::vector<std::string>{naming(c.told, dbf)});
        EXPECT_EQ(ogrGeometries(path).size(), c.gdal);

        // Without attributes, the same figures and nothing to tell.
        boxes.clear();
        ASSERT_TRUE(import(path, group + 100, group * 10 + 5, false));
        EXPECT_EQ(figures(layers[0].Code, group + 100).size(), 10u);
        EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        ++group;
    }
}

// A record of a shape type other than the file's (a point in a line file) makes no figure
// of the file's layer, and is told as what it is, not as a record without points.
TEST_F(ShapeImport, RecordsOfAnotherShapeTypeAreCountedAsSuch) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const auto path = raw("mixed.shp", SHPT_ARC,
                          {{{0}, {0, 0, 10, 0}, "a"}, {{}, {5, 5}, "pt", SHPT_POINT}, {{0}, {1, 1, 2, 2}, "b"},
                           {{}, {}, "no parts"}});
    ASSERT_TRUE(import(path, 1, 1)) << ::testing::PrintToString(shown());
    const std::string code = layers[0].Code;
    EXPECT_EQ(figures(code, 1), (std::vector<std::pair<int, std::vector<double>>>{{1, {0, 0, 10, 0}}, {2, {1, 1, 2, 2}}}));
    EXPECT_EQ(sql("SELECT group_concat(DatID || name) FROM A_" + code), "1a,2b");
    // GDAL reads the point as a point.
    EXPECT_EQ(ogrGeometries(path), (std::vector<std::string>{"LINESTRING (0 0,10 0)", "POINT (5 5)", "LINESTRING (1 1,2 2)"}));
    EXPECT_EQ(shown(), std::vector<std::string>{"次のシェープファイルには取り込めなかったレコードがあります。\n" + path.string() +
                                                "\n点のないレコード 1 件、ラインのファイルにあるポイントのレコード 1 件。読み込めたのは 2 件です。"});
}

// A code page no converter reads is said, and the texts are read as CP932.
TEST_F(ShapeImport, ACodePageThatCannotBeReadIsSaid) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const auto a = shp("a.shp", SHPT_POINT, {"名称"}, points(1, "駅"));
    auto cpg = a;
    dorn::test::writeFile(cpg.replace_extension(".cpg"), "ANSI 99999");
    ASSERT_TRUE(import(a, 1, 1));
    EXPECT_EQ(sql("SELECT [名称] FROM A_SHP0001"), "駅0");
    EXPECT_EQ(shown(), std::vector<std::string>{"次のシェープファイルは、次のとおり読みました。\n" + a.string() +
                                                "\n属性ファイルのコードページ「ANSI 99999」は読めないため、属性を CP932 として読みました。"});
}

TEST_F(ShapeImport, RefusalsAreNamedAndEmptyFoldersAreNoFailure) {
    struct {
        const char* name;
        std::function<std::filesystem::path()> make;
        bool ok;
        const char* message;  // part of the one box shown; "" for none
    } cases[] = {
        {"multipoint", [&] { return shp("m.shp", SHPT_MULTIPOINT, {"a"}, {{{{{1, 2, 3, 4}}}, {"x"}}}); }, false,
         "MultiPoint"},
        {"missing file", [&] { return data / "none.shp"; }, false, "ファイルが見つかりません"},
        {"missing index",
         [&] {
             const auto p = shp("n.shp", SHPT_POINT, {"a"}, points(1, "x"));
             auto shx = p;
             std::filesystem::remove(shx.replace_extension(".shx"));
             return p;
         },
         false, "シェープファイルを開けません。"},
        {"a file of a folder without its index is named with it",
         [&] {
             shp("i/a.shp", SHPT_POINT, {"a"}, points(1, "x"));
             shp("i/b.shp", SHPT_POINT, {"a"}, points(1, "y"));
             std::filesystem::remove(data / "i/b.shx");
             return data / "i/";
         },
         true, "b.shp（索引ファイル b.shx がありません）"},
        {"empty folder", [&] { std::filesystem::create_directories(data / "empty"); return data / "empty/"; }, true, ""},
        {"a broken file of a folder is skipped and named",
         [&] {
             shp("h/a.shp", SHPT_POINT, {"a"}, points(1, "x"));
             write("h/b.shp", "not a shapefile");
             return data / "h/";
         },
         true, "b.shp"},
    };
    int group = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const auto path = c.make();
        EXPECT_EQ(I::ImportShapefile(map, path.string(), true, db(), group, group * 10, layers), c.ok);
        if (*c.message) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_NE(shown()[0].find(c.message), std::string::npos) << shown()[0];
            if (std::string(c.name) == "missing index") {
                EXPECT_NE(shown()[0].find("次の索引ファイルがありません。\n" + (data / "n.shx").string()), std::string::npos)
                    << shown()[0];
            }
        } else {
            EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
            EXPECT_EQ(layers.size(), 1u);
            EXPECT_TRUE(layers[0].Code.empty());
        }
        ++group;
    }
}

TEST_F(ShapeImport, AShapefileWithoutItsAttributeFileSaysSoAndKeepsItsFigures) {
    const auto a = shp("a.shp", SHPT_POINT, {"名称"}, points(3, "p"));
    auto dbf = a;
    std::filesystem::remove(dbf.replace_extension(".dbf"));
    ASSERT_TRUE(import(a, 1, 1));
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 1), 3);
    EXPECT_EQ(shown(), std::vector<std::string>{"次の属性ファイルがないため、図形だけを取り込みました。\n" + dbf.string()});

    // Nothing is missed where no attribute is asked for.
    boxes.clear();
    ASSERT_TRUE(import(a, 2, 4, false));
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0004", 2), 3);
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
}

TEST_F(ShapeImport, WithoutAttributesNoTableAndTheSameFeatures) {
    shp("a.shp", SHPT_POINT, {"名称"}, points(3, "p"));
    ASSERT_TRUE(import(data / "a.shp", 1, 1, false));
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 1), 3);
    EXPECT_FALSE(db().TableExists("A_SHP0001"));
}

TEST_F(ShapeImport, TheDispatcherRunsItOnceRegistered) {
    shp("a.shp", SHPT_POINT, {"名称"}, points(2, "p"));
    I::RegisterShapefileImport();
    G::ProjMaxGroupNo = 4;
    ASSERT_TRUE(I::ImportByFormat(map, (data / "a.shp").string(), "SHP", 0, 0)) << ::testing::PrintToString(shown());
    EXPECT_EQ(map.KvrGetLayDatCnt(G::Layers[static_cast<std::size_t>(G::Layers.UBound())].Code, 5), 2);
    I::RegisterImportProcedure("ImportShapefile", {});
}

}  // namespace
