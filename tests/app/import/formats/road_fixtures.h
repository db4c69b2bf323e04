#pragma once
// The road of one import: one small file of every reader format, with the point of each
// that is checked and the PROJ pipeline that gives its place in a JGD2000 zone 9 project.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "tests/app/import/formats/formats_fixture.h"
#include "tests/readers/elevation/mesh_files.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {

namespace fs = std::filesystem;

inline std::string right(long v, std::size_t width) {
    std::string s = std::to_string(v);
    return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}
inline std::string dmHeader(const char* element, const char* layer) {
    std::string s(56, ' ');
    s.replace(0, 2, element);
    s.replace(2, 4, layer);
    s[20] = '2';
    return s + "\r\n";
}
inline std::string dmBody(std::initializer_list<long> values) {
    std::string s;
    for (long v : values) s += right(v, 7);
    return s + "\r\n";
}
inline std::string meshRow(const std::string& code, int w, int count) {
    char num[16];
    std::snprintf(num, sizeof num, "%3d", w);
    std::string s = code + num;
    for (int j = 0; j < count; ++j) s += test::meshValue(100 + j);
    return s + "\n";
}

// The number the sqlite3 program prints for a query on a database file; -1 when it fails.
inline long sqliteCount(const fs::path& db, const std::string& sql) {
    const std::string out = firstLine("sqlite3 -readonly '" + db.string() + "' \"" + sql + "\" 2>/dev/null");
    return out.empty() ? -1 : std::stol(out);
}

struct RoadImport {
    std::string format, path;
    std::int16_t coordType = 9, datumIsWorld = 1;  // what the dialog sets for the file
    std::string code;                              // a layer it makes ("" for a new mesh code)
    std::int32_t id;                               // and the feature whose first point is checked
    std::string steps;                             // PROJ pipeline from (u, v) to zone 9 JGD2000
    double u, v;
    bool needsGrid = false;
};


// The layer an import made: the one the fixture names, or the first entry after before.
inline std::string ImportedLayerCode(const RoadImport& f, std::int32_t before) {
    if (!f.code.empty()) return f.code;
    if (modGlobal::Layers.UBound() <= before) return {};
    return modGlobal::Layers[static_cast<std::size_t>(before + 1)].Code;
}

// Writes a file under the fixtures' folder and gives its path.
using RoadWriter = std::function<fs::path(const std::string& name, const std::string& bytes)>;

// The fixtures in import order; without the grid, the Tokyo-datum ones are left out.
inline std::vector<RoadImport> RoadFixtures(const RoadWriter& write, const fs::path& in, bool grid) {
    const std::string toJgd = "+step " + kZone9Jgd;
    const std::string fromTokyoPlane = "+step +inv " + kZone9Tokyo + " +step " + tky2jgdShift() + " " + toJgd;
    const std::string fromTokyoLatLon = "+step " + tky2jgdShift() + " " + toJgd;
    const std::string none = "+step +proj=noop";
    std::vector<RoadImport> list;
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
    // A set of a folder's text-set name, its index and layer table beside that folder.
    write("ts/53ab4.txt", "TEXT SET\r\nset\r\n\r\n\r\n\r\n\r\n9,JGD2000\r\n\r\n\r\n\r\nwells.pnt\r\n");
    write("ts/layer.txt", cp932("wells,井戸,x,1,2,3,x,x,x,4,5,6\r\n"));
    write("ts/wells.pnt", "H,x,x,x,x,x,x,-22000,-32000\r\nXwells,1,x,5,6\r\n");
    fs::create_directories(in / "ts" / "53ab4");
    list.push_back({"SDF", (in / "ts" / "53ab4").string(), 2, 1, "", 1, none, -32000 + 6, -22000 + 5});
    list.push_back({"OrgMesh", write("values.csv", "#code,value\n533945,10\n").string(), 9, 1, "", 1, toJgd, 139.6875,
                    35 + 42.5 / 60});
    if (!grid) std::erase_if(list, [](const RoadImport& i) { return i.needsGrid; });
    return list;
}

}  // namespace dorn::testing
