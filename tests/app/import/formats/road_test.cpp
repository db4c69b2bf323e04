// The road of one import, as a new user takes it: a new JGD2000 zone 9 project, one file of
// every reader format imported through the dispatcher with the real readers and map
// control (Tokyo-datum files shifted by the real grid), save, close and reopen; then the
// stored layer table and attribute tables, read by the sqlite3 program, against the
// control's layers and features, and one point of every file against PROJ.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "app/import/formats/format_imports.h"
#include "app/import/modImport.h"
#include "app/startup/modFunc.h"
#include "app/startup/project/modProject.h"
#include "tests/app/import/formats/formats_fixture.h"
#include "tests/app/startup/project_fixture.h"
#include "tests/readers/elevation/mesh_files.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

std::string right(long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
std::string dmHeader(const char* element, const char* layer) {
    std::string s(56, ' ');
    s.replace(0, 2, element);
    s.replace(2, 4, layer);
    s[20] = '2';
    return s + "\r\n";
}
std::string dmBody(std::initializer_list<long> values) {
    std::string s;
    for (long v : values) s += right(v, 7);
    return s + "\r\n";
}
std::string meshRow(const std::string& code, int w, int count) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", w);
    std::string s = code + num;
    for (int j = 0; j < count; ++j) s += test::meshValue(100 + j);
    return s + "\n";
}

// The number the sqlite3 program prints for a query on a database file; -1 when it fails.
long sqliteCount(const fs::path& db, const std::string& sql) {
    const std::string out = firstLine("sqlite3 -readonly '" + db.string() + "' \"" + sql + "\" 2>/dev/null");
    return out.empty() ? -1 : std::stol(out);
}

struct Import {
    std::string format, path;
    std::int16_t coordType = 9, datumIsWorld = 1;  // what the dialog sets for the file
    std::string code;                              // a layer it makes ("" for a new mesh code)
    std::int32_t id;                               // and the feature whose first point is checked
    std::string steps;                             // PROJ pipeline from (u, v) to zone 9 JGD2000
    double u, v;
    bool needsGrid = false;
};

class Road : public ProjectFixture {
protected:
    FakeHost host;
    test::ScopedRegistry registry;
    test::TempDir in;

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = in / name;
        fs::create_directories(p.parent_path());
        test::writeFile(p, bytes);
        return p;
    }

    std::vector<Import> fixtures(bool grid) {
        const std::string toJgd = "+step " + kZone9Jgd;
        const std::string fromTokyoPlane = "+step +inv " + kZone9Tokyo + " +step " + tky2jgdShift() + " " + toJgd;
        const std::string fromTokyoLatLon = "+step " + tky2jgdShift() + " " + toJgd;
        const std::string none = "+step +proj=noop";
        std::vector<Import> list;
        // DM of the Tokyo datum, northing first.
        list.push_back({"DM", write("sheet.dm", dmHeader("E2", "2101") + dmBody({-20000, -30000, -20010, -30010})).string(),
                        9, 0, "DM21012", 0, fromTokyoPlane, -30000, -20000, true});
        list.push_back({"SIMADM", write("plan.dm", dmHeader("E2", "0001") + dmBody({-21000, -31000, -21010, -31010})).string(),
                        9, 1, "SIMADM0001", 1, none, -31000, -21000});
        list.push_back({"HTF", write("533945_town.htf", "%LINE 2 11   \n500000 500000\n600000 600000\n").string(), 9, 1,
                        "HTF11000", 0, toJgd, 139.6875, 35 + 42.5 / 60});
        list.push_back({"DNK", write("points.txt", "Z02,1,9,\nA01,K1,x,35.6,139.7,,,,3,y,\n").string(), 9, 1, "", 1, toJgd,
                        139.7, 35.6});
        list.push_back({"DNS", write("dns/points.txt", "S01,S1,x,35.61,139.71,,,9,x,y,\n").string(), 9, 1, "", 1, toJgd,
                        139.71, 35.61});
        list.push_back({"MIF", write("a.mif", "Version 300\nDelimiter \",\"\nColumns 1\n  NAME Char(20)\nData\n\n"
                                              "Point -12500.5 34750.25\n")
                                   .string(),
                        9, 1, "", 1, none, -12500.5, 34750.25});
        write("a.mid", "\"here\"\n");
        list.push_back({"GXML", write("a.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<GXML version="2.0"><MetricGeospace spatialreferencesystem="4326">
<GeometricFeature category="道路"><Property propertytypename="名称">本町通</Property>
<Geometry><LineString category="中心線"><Coordinates>139.75,35.5 139.76,35.51</Coordinates></LineString></Geometry>
</GeometricFeature></MetricGeospace></GXML>
)").string(),
                        9, 1, "", 1, toJgd, 139.75, 35.5});
        std::string tem = test::presenceHeader("533900", std::string(80, '1')) + "\n";
        for (int w = 1; w <= 80; ++w) tem += meshRow("533900", w, 80);
        list.push_back({"S1Km", write("5339.tem", tem).string(), 9, 1, "", 1, toJgd, 139 + 0.05 * 7.5 / 60,
                        53 / 1.5 + 7 * 5.0 / 60 + 0.95 * 5 / 60});
        std::string sem = test::presenceHeader("533900", std::string(320, '1')) + "\n";
        for (int w = 1; w <= 320; ++w) sem += meshRow("533900", w, 320);
        list.push_back({"S250m", write("5339.sem", sem).string(), 9, 0, "", 1, fromTokyoLatLon, 139 + 0.0125 * 7.5 / 60,
                        53 / 1.5 + 7 * 5.0 / 60 + 0.9875 * 5 / 60, true});
        list.push_back({"S50M", write("533945.mem", test::memText(200, [](int, int j) { return j; })).string(), 9, 1, "", 1,
                        toJgd, 139.625 + 0.5 * (7.5 / 60) / 200, 35.75 - 0.5 * (5.0 / 60) / 200});
        std::string header;
        for (int i = 1; i <= 14; ++i) {
            const char* v = i == 7 ? "354000.000" : i == 13 ? "354015.000" : i == 12 ? "1393740.000" : i == 14 ? "1393720.000" : "x";
            header += "item" + std::to_string(i) + "," + v + ",rest\r\n";
        }
        write("5m.csv", header);
        std::string lem;
        for (int r = 1; r <= 300; ++r) {
            char num[16];
            std::snprintf(num, sizeof num, "%10d", r);
            lem += num;
            for (int j = 0; j < 400; ++j) lem += test::meshValue(j);
            lem += "\n";
        }
        list.push_back({"S5M", write("5m.lem", lem).string(), 9, 1, "", 1, toJgd,
                        139 + 37.0 / 60 + 20.0 / 3600 + 0.5 * 20.0 / 3600 / 400, 35 + 40.0 / 60 + 15.0 / 3600 - 0.5 * 15.0 / 3600 / 300});
        write("ts/set.txt", "TEXT SET\r\nset\r\n\r\n\r\n\r\n\r\n9,JGD2000\r\n\r\n\r\n\r\nwells.pnt\r\n");
        write("ts/layer.txt", cp932("wells,井戸,x,1,2,3,x,x,x,4,5,6\r\n"));
        write("ts/wells.pnt", "H,x,x,x,x,x,x,-22000,-32000\r\nXwells,1,x,5,6\r\n");
        list.push_back({"SDF", (in / "ts" / "set").string(), 2, 1, "", 1, none, -32000 + 6, -22000 + 5});
        list.push_back({"OrgMesh", write("values.csv", "#code,value\n533945,10\n").string(), 9, 1, "", 1, toJgd, 139.6875,
                        35 + 42.5 / 60});
        if (!grid) std::erase_if(list, [](const Import& i) { return i.needsGrid; });
        return list;
    }

    // Features of every layer of the control over every group, by code.
    std::map<std::string, std::int32_t> featureCounts() {
        std::map<std::string, std::int32_t> out;
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
            const std::string code = G::Layers[static_cast<std::size_t>(i)].Code;
            if (code.empty()) continue;
            std::int32_t n = 0;
            for (std::int32_t g = 1; g <= G::ProjMaxGroupNo; ++g) n += host.map().KvrGetLayDatCnt(code, g);
            out[code] = n;
        }
        return out;
    }
    std::pair<double, double> firstPoint(const std::string& code, std::int32_t group, std::int32_t id) {
        mapcontrol::IKelvra4& map = host.map();
        std::int32_t type = 0, tag = 0, m = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, m, active) || m < 1) return {NAN, NAN};
        std::vector<double> x(static_cast<std::size_t>(m)), y(x.size()), z(x.size());
        if (!map.KvrGetDatPntEx(code, group, id, x, y, z)) return {NAN, NAN};
        return {x[0], y[0]};
    }
};

}  // namespace

TEST_F(Road, EveryFormatIntoANewProjectSurvivesSaveAndReopen) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 program is not installed";
    for (const char* lib : {"libKelvraGmap.so", "libKelvraGXml.so", "libKelvraDm.so", "libKelvraSimaDm.so", "libOmbrel.so",
                            "libSerrat.so"})
        ASSERT_EQ(registry.regsvr(lib), 0) << lib;
    const fs::path par = test::sharedDataDir() / "TKY2JGD.par";
    const bool grid = fs::exists(par);
    if (grid)
        fs::copy_file(par, app / "TKY2JGD.par");
    else
        std::printf("TKY2JGD.par is not in the shared data: the Tokyo-datum files are left out\n");
    I::RegisterFormatProcedures();
    G::ImportAttributes = true;
    G::ImportAbortRequested = false;
    G::ImportLayerCounters = {};
    G::CoordTransformerObj.reset();
    G::ShiftGridLoaded = false;

    const fs::path kvp = work / "道.kvp", mdb = work / "道.mdb";
    ASSERT_TRUE(modProject::CreateProject("道", kvp.string(), 9, 1));
    modFunc::LoadProjectFile(kvp.string(), host);
    G::ProjFilePath = kvp.string();
    ASSERT_EQ(G::ProjCoordType, 9);
    ASSERT_EQ(G::ProjDatum, 1);

    // Every import, and the layer and feature each one is checked by.
    struct Check {
        std::string format, code;
        std::int32_t group, id;
        std::pair<double, double> ref;
    };
    std::vector<Check> checks;
    for (const Import& f : fixtures(grid)) {
        SCOPED_TRACE(f.format);
        boxes.clear();
        const std::int32_t before = G::Layers.UBound();
        G::ImportCoordType = f.coordType;
        G::ImportDatumIsWorld = f.datumIsWorld;
        ASSERT_TRUE(I::ImportByFormat(host.map(), f.path, f.format, 0, 0))
            << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        // The layer the import made: the one named, or the first new entry of the table.
        std::string code = f.code;
        if (code.empty()) {
            ASSERT_GT(G::Layers.UBound(), before);
            code = G::Layers[static_cast<std::size_t>(before + 1)].Code;
        }
        ASSERT_GE(modFunc::FindLayerIndexByCode(code), 1) << code;
        const auto ref = cct(f.steps, f.u, f.v);
        ASSERT_TRUE(ref);
        checks.push_back({f.format, code, G::ProjMaxGroupNo, f.id, *ref});
    }
    ASSERT_EQ(checks.size(), grid ? 13u : 11u);

    const auto counts = featureCounts();
    std::int32_t layers = 0;
    for (const LayerEntry& e : G::Layers) layers += e.Code.empty() ? 0 : 1;
    G::IsModified = true;
    ASSERT_TRUE(modProject::SaveProject(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    modProject::CloseDocument(host);
    host.InitMapControl();
    ASSERT_TRUE(modProject::OpenExistingProject(host, "道", kvp.string()))
        << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);

    // What is on disk, by the sqlite3 program, against the reopened control.
    EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [T_レイヤ]"), layers);
    EXPECT_EQ(featureCounts(), counts);
    int tables = 0;
    for (const auto& [code, n] : counts) {
        const long exists = sqliteCount(mdb, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='A_" + code + "'");
        if (exists != 1) continue;
        ++tables;
        EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [A_" + code + "]"), n) << code;
    }
    EXPECT_GE(tables, 4);  // DNK, DNS, MIF, G-XML (and the editable templates)
    for (const Check& c : checks) {
        SCOPED_TRACE(c.format + " " + c.code);
        EXPECT_GT(counts.at(c.code), 0);
        const auto p = firstPoint(c.code, c.group, c.id);
        EXPECT_NEAR(p.first, c.ref.first, 1e-3);
        EXPECT_NEAR(p.second, c.ref.second, 1e-3);
    }
}
