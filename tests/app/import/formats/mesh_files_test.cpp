// The elevation-mesh and mesh CSV imports through the real readers: layer names and
// numbers, one layer for a folder with each file's own use flags, refused files, the
// datum shift against PROJ, and the mesh CSV's flags and value range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/import/formats/format_imports.h"
#include "app/import/modImport.h"
#include "tests/app/import/formats/formats_fixture.h"
#include "tests/readers/elevation/mesh_files.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

// A ".tem" of second-level squares of 533900: 80 rows of 80 values, one row left out.
std::string temText(int missingRow) {
    std::string presence(80, '1');
    presence[static_cast<std::size_t>(missingRow - 1)] = '0';
    std::string s = test::presenceHeader("533900", presence) + "\n";
    for (int line = 1, w = 1; line <= 79; ++line, ++w) {
        if (w == missingRow) ++w;
        char num[16];
        std::snprintf(num, sizeof num, "%3d", w);
        s += std::string("533900") + num;
        for (int j = 0; j < 80; ++j) s += test::meshValue(100 + j);
        s += "\n";
    }
    return s;
}

std::string semText() {
    std::string s = test::presenceHeader("533900", std::string(320, '1')) + "\n";
    for (int w = 1; w <= 320; ++w) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d", w);
        s += std::string("533900") + num;
        for (int j = 0; j < 320; ++j) s += test::meshValue(j);
        s += "\n";
    }
    return s;
}

class MeshImports : public FormatsFixture {
protected:
    std::int32_t group = 3;
    const LayerEntry& last() const { return G::Layers[static_cast<std::size_t>(G::Layers.UBound())]; }
    std::vector<const DatumRecord*> meshes(const std::string& code) const {
        std::vector<const DatumRecord*> out;
        const int slot = ctrl->store().FindGroupSlot(code, group);
        if (slot < 0) return out;
        for (const DatumRecord& d : ctrl->store().group(slot).data) out.push_back(&d);
        return out;
    }
};

}  // namespace

TEST_F(MeshImports, NamesNumberOnAcrossImports) {
    const auto file = write("m/5339.mem", test::memText(200, [](int, int j) { return j; }));
    std::vector<std::string> names, codes;
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(I::ImportMeshFiles(map, file.string(), "S50M", group, 0)) << (shown().empty() ? "" : shown().back());
        names.push_back(last().Name);
        codes.push_back(last().Code);
    }
    EXPECT_EQ(names[0], "Mesh.5339");
    EXPECT_EQ(names[1], "Mesh.5339[2]");
    EXPECT_EQ(names[2], "Mesh.5339[3]");
    EXPECT_EQ(names[9], "Mesh.5339[10]");  // the whole number counts
    EXPECT_EQ(codes[0], "S50M0001");
    EXPECT_EQ(codes[9], "S50M0010");

    // A folder has no name of its own.
    ASSERT_TRUE(I::ImportMeshFiles(map, (data / "m").string() + "/", "S50M", group, 0));
    EXPECT_EQ(last().Name, "Mesh.");
    ASSERT_TRUE(I::ImportMeshFiles(map, (data / "m").string() + "/", "S50M", group, 0));
    EXPECT_EQ(last().Name, "Mesh.[2]");

    const LayerEntry& e = G::Layers[1];
    EXPECT_EQ(e.FileType, "S50M");
    EXPECT_EQ(e.Type, 10);
    EXPECT_TRUE(e.Draw);
    EXPECT_EQ(e.Color, 0xFFFFFF);
    EXPECT_EQ(e.Color2, 0x008000);
    EXPECT_EQ(e.ZMin, 1);
    EXPECT_EQ(e.ZMax, 1888);
    EXPECT_EQ(e.MaxScale, vb::Currency::fromDouble(50'000'000));
    const auto m = meshes("S50M0001");
    ASSERT_EQ(m.size(), 1u);
    ASSERT_TRUE(m[0]->mesh());
    EXPECT_EQ(m[0]->mesh()->hcnt, 200);
    EXPECT_EQ(m[0]->mesh()->vcnt, 200);
    EXPECT_EQ(m[0]->datID, 1);
}

TEST_F(MeshImports, AFolderOfTemFilesIsOneLayerWithEachFilesFlags) {
    for (int k = 1; k <= 3; ++k) write("t/" + std::to_string(k) + ".tem", temText(10 * k));
    ASSERT_TRUE(I::ImportMeshFiles(map, (data / "t").string() + "/", "S1Km", group, 0));
    EXPECT_EQ(G::Layers.UBound(), 1);
    const auto m = meshes("S1Km0001");
    ASSERT_EQ(m.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const DatumRecord& d = *m[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(d.datID, 1);
        ASSERT_TRUE(d.mesh());
        ASSERT_EQ(d.mesh()->useFlags.size(), 6400u);
        for (int row = 1; row <= 80; ++row)
            EXPECT_EQ(d.mesh()->useFlags[static_cast<std::size_t>((row - 1) * 80)] != 0, row != 10 * k) << row;
    }
}

// A file that holds fewer rows than its square leaves the cells past its end unused and
// without a place: they count in no extent.
TEST_F(MeshImports, UnusedCellsCountInNoExtent) {
    const auto file = write("short/5339.mem", test::memText(150, [](int, int j) { return j; }));
    ASSERT_TRUE(I::ImportMeshFiles(map, file.string(), "S50M", group, 0)) << (shown().empty() ? "" : shown().back());
    const auto m = meshes(last().Code);
    ASSERT_EQ(m.size(), 1u);
    const DatumRecord& d = *m[0];
    ASSERT_TRUE(d.mesh());
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    std::size_t unused = 0;
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        if (d.mesh()->useFlags[i] == 0) {
            ++unused;
            continue;
        }
        minX = std::min(minX, d.points[i].x);
        maxX = std::max(maxX, d.points[i].x);
        minY = std::min(minY, d.points[i].y);
        maxY = std::max(maxY, d.points[i].y);
    }
    EXPECT_EQ(unused, 50u * 200u);
    // The square lies off the frame's origin, where unplaced cells would stand.
    ASSERT_TRUE(maxX < 0 || minX > 0 || maxY < 0 || minY > 0) << minX << " " << maxX << " " << minY << " " << maxY;
    EXPECT_GE(d.rect.left, std::floor(minX) - 1);
    EXPECT_LE(d.rect.right, std::ceil(maxX) + 1);
    EXPECT_GE(d.rect.top, std::floor(minY) - 1);
    EXPECT_LE(d.rect.bottom, std::ceil(maxY) + 1);
    // A file of no used cell is no mesh: it is named among the files not read.
    write("none/5339.mem", test::memText(0, [](int, int j) { return j; }));
    EXPECT_FALSE(I::ImportMeshFiles(map, (data / "none" / "5339.mem").string(), "S50M", group, 0));
}

TEST_F(MeshImports, RefusedFilesAreSkippedAndNamed) {
    // A ".lem" reads only with its header file beside it.
    std::string header;
    for (int i = 1; i <= 14; ++i) {
        const char* v = i == 7 ? "354000.000" : i == 13 ? "354015.000" : i == 12 ? "1393740.000" : i == 14 ? "1393720.000" : "x";
        header += "item" + std::to_string(i) + "," + v + ",rest\r\n";
    }
    std::string rows;
    for (int r = 1; r <= 300; ++r) {
        char num[16];
        std::snprintf(num, sizeof num, "%10d", r);
        rows += num;
        for (int j = 0; j < 400; ++j) rows += test::meshValue(j);
        rows += "\n";
    }
    write("l/a.lem", rows);
    write("l/a.csv", header);
    const auto lonely = write("l/b.lem", rows);
    ASSERT_TRUE(I::ImportMeshFiles(map, (data / "l").string() + "/", "S5M", group, 0));
    EXPECT_EQ(meshes("S5M0001").size(), 1u);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find(lonely.string()), std::string::npos) << shown()[0];

    // Nothing read: no layer, and no empty mesh at the origin.
    boxes.clear();
    G::Layers.reset();
    EXPECT_FALSE(I::ImportMeshFiles(map, lonely.string(), "S10m", group, 0));
    EXPECT_EQ(G::Layers.UBound(), 0);
    EXPECT_EQ(layer("S10m0001"), nullptr);
    EXPECT_EQ(shown().size(), 1u);
    // So the dispatcher says so too.
    I::RegisterFormatProcedures();
    EXPECT_FALSE(I::ImportByFormat(map, (data / "none.mem").string(), "S50M", 0, 0));
    I::RegisterImportProcedure("ImportMeshFiles", nullptr);
    EXPECT_EQ(G::Layers.UBound(), 0);
}

TEST_F(MeshImports, TokyoDataIsShiftedOnlyIntoAJgd2000Project) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    const auto file = write("s/5339.sem", semText());
    // The centre of the north-west cell: second-level square 533970, offsets 125 east, 9875 north.
    const double lat = 53 / 1.5 + 7 * 5.0 / 60 + 0.9875 * 5 / 60, lon = 139 + 0.0125 * 7.5 / 60;
    struct Case {
        const char* what;
        std::int16_t dataWorld;
        bool grid;
        bool read;
        std::string steps;
    };
    const Case cases[] = {
        {"JGD2000 data", 1, false, true, "+step " + kZone9Jgd},
        {"Tokyo data without the grid", 0, false, false, ""},
        {"Tokyo data with the grid", 0, true, true, "+step " + tky2jgdShift() + " +step " + kZone9Jgd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.grid && !gridInProgramFolder()) GTEST_SKIP() << "TKY2JGD.par is not in the shared data";
        boxes.clear();
        G::Layers.reset();
        map.KvrDelGrpDat(group);
        G::ImportDatumIsWorld = c.dataWorld;
        EXPECT_EQ(I::ImportMeshFiles(map, file.string(), "S250m", group, 0), c.read);
        if (!c.read) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_NE(shown()[0].find("5339.sem"), std::string::npos);
            continue;
        }
        const auto ref = cct(c.steps, lon, lat);
        ASSERT_TRUE(ref);
        const auto p = point("S250m0001", group, 1);
        EXPECT_NEAR(p.first, ref->first, 1e-3);
        EXPECT_NEAR(p.second, ref->second, 1e-3);
    }
}

TEST_F(MeshImports, CellsPerSideByFormatCode) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"S1Km", 80}, {"S250m", 320}, {"S50M", 200}, {"S10m", 400}, {"S5M", 400}, {"s50m", 0}, {"OrgMesh", 0}, {"", 0}};
    for (const auto& [code, n] : cases) EXPECT_EQ(I::MeshCellsPerSide(code), n) << code;
}

TEST_F(MeshImports, MeshCsvFlagsAndTheLastFilesRange) {
    write("c/a.csv", "533945,5\n533946,-999999\n");
    write("c/b.csv", "533945,-999998\n533946,-999999\n533955,7\n");
    ASSERT_TRUE(I::ImportMeshCsv(map, (data / "c").string() + "/", "OrgMesh", group, 0));
    const LayerEntry& e = last();
    EXPECT_EQ(e.Code, "OrgMesh0001");
    EXPECT_EQ(e.Name, "Mesh.");
    EXPECT_EQ(e.Color2, 200);  // RGB(200, 0, 0)
    EXPECT_EQ(e.ZMin, -999999);
    EXPECT_EQ(e.ZMax, 7);
    const auto m = meshes("OrgMesh0001");
    ASSERT_EQ(m.size(), 2u);
    ASSERT_TRUE(m[1]->mesh());
    EXPECT_EQ(m[1]->mesh()->hcnt, 2);
    EXPECT_EQ(m[1]->mesh()->vcnt, 2);
    // -999999 is a cell without value; -999998 is a value.
    const std::vector<bool> used = {true, false, true, false};  // 533945, 533946, 533955, unnamed
    for (std::size_t i = 0; i < used.size(); ++i) EXPECT_EQ(m[1]->mesh()->useFlags[i] != 0, used[i]) << i;

    // The extension goes from the name as the mesh extensions do.
    ASSERT_TRUE(I::ImportMeshCsv(map, (data / "c" / "a.csv").string(), "OrgMesh", group, 0));
    EXPECT_EQ(last().Name, "Mesh.a");
    EXPECT_EQ(last().ZMax, 5);
}

// Of a folder of mesh CSV files, those that give a cell a value on more than one line are
// named in one box once the import ends, each with its cells and lines.
TEST_F(MeshImports, MeshCsvFilesThatRepeatACellAreNamedInOneBox) {
    const auto a = write("r/a.csv", "533945,1\n533945,2\n");
    write("r/b.csv", "533945,1\n533946,2\n");
    const auto c = write("r/c.csv", "53394511,1\n533946,2\n53394511,3\n");  // not read: the second code is too short
    const auto d = write("r/d.csv", "53394511,1\n533945111,2\n533945112,3\n53394512,4\n");
    ASSERT_TRUE(I::ImportMeshCsv(map, (data / "r").string() + "/", "OrgMesh", group, 0));
    EXPECT_EQ(meshes("OrgMesh0001").size(), 3u);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_EQ(shown()[0].rfind("メッシュコードが短すぎます。533946 (2 行目)", 0), 0u) << shown()[0];
    EXPECT_EQ(shown()[1], "次のメッシュファイルは読み込めなかったため取り込みませんでした。\n" + c.string());
    EXPECT_EQ(shown()[2], "次のメッシュファイルには同じメッシュの値が複数の行にあるため、最後の行の値を取り込みました。\n" +
                              a.string() + "\n533945 (1 行目、2 行目)\n" + d.string() + "\n53394511 (1 行目、2 行目、3 行目)");
}
