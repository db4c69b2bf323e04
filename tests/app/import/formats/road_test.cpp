// The road of one import, as a new user takes it: a new JGD2000 zone 9 project, one file of
// every reader format imported through the dispatcher with the real readers and map
// control (Tokyo-datum files shifted by the real grid), save, close and reopen; then the
// stored layer table and attribute tables, read by the sqlite3 program, against the
// control's layers and features, and one point of every file against PROJ.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "app/import/formats/format_imports.h"
#include "app/import/modImport.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modProjectCommands.h"
#include "tests/app/import/formats/road_fixtures.h"
#include "tests/app/startup/project_fixture.h"
#include "tests/support/com_registry.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

// Drives the same fixtures as the window test, but calls the import and project functions directly
// on the host's map. Folders, recorded boxes and program state come from ProjectFixture; the
// import settings in G are globals, so the tests set the ones they depend on themselves.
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

    // Features of every layer of the control over every group, by code.
    std::map<std::string, std::int32_t> featureCounts() {
        // Index 0 is left out and entries without a code are passed over. Taken once before the
        // save and once after the reopening, the two maps must be equal.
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
    // The first call gives the number of points m, which sizes the arrays for the second. A
    // missing feature or one without points gives NAN, and the later EXPECT_NEAR fails on it.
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
    // The reader libraries are registered in the test and not in the fixture, so the other tests
    // here register just the one they need.
    for (const char* lib : {"libKelvraGmap.so", "libKelvraGXml.so", "libKelvraDm.so", "libKelvraSimaDm.so", "libOmbrel.so",
                            "libSerrat.so"})
        ASSERT_EQ(registry.regsvr(lib), 0) << lib;
    // The grid goes into the program folder before any import. Without it RoadFixtures drops DM
    // and S250m, which leaves 11 of 13 files.
    const fs::path par = test::sharedDataDir() / "TKY2JGD.par";
    const bool grid = fs::exists(par);
    if (grid)
        fs::copy_file(par, app / "TKY2JGD.par");
    else
        std::printf("TKY2JGD.par is not in the shared data: the Tokyo-datum files are left out\n");
    // ImportByFormat picks its procedure by the format's name, so the procedures are registered
    // before the first call.
    I::RegisterFormatProcedures();
    G::ImportAttributes = true;
    G::ImportAbortRequested = false;
    G::ImportLayerCounters = {};
    // The transformer and the grid flag are globals too. Clearing them keeps this test from
    // working with what an earlier one in the same process had loaded.
    G::CoordTransformerObj.reset();
    G::ShiftGridLoaded = false;

    const fs::path kvp = work / "道.kvp", mdb = work / "道.mdb";
    ASSERT_TRUE(modProject::CreateProject("道", kvp.string(), 9, 1));
    // No window does these steps here: the view is read back from the new file and applied to the
    // map, and the project path is set by hand.
    if (const auto view = modFunc::LoadProjectFile(kvp.string())) modFunc::ApplyView(host.map(), *view);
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
    for (const RoadImport& f : RoadFixtures([this](const std::string& n, const std::string& b) { return write(n, b); },
                                                             in.path(), grid)) {
        SCOPED_TRACE(f.format);
        // Cleared for each format, so that a box found after the import belongs to it. A direct
        // import is expected to show none, unlike the dialog with its completion message.
        boxes.clear();
        const std::int32_t before = G::Layers.UBound();
        // These two globals stand in for the dialog's combo boxes and must be set anew for each
        // file: SDF takes coordinate type 2 where the rest take 9, and DM and S250m have datum 0.
        G::ImportCoordType = f.coordType;
        G::ImportDatumIsWorld = f.datumIsWorld;
        ASSERT_TRUE(I::ImportByFormat(host.map(), f.path, f.format, 0, 0))
            << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        // The streamed text is evaluated only when the check fails, and then there is a front box
        // to read.
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        const std::string code = ImportedLayerCode(f, before);
        ASSERT_GE(modFunc::FindLayerIndexByCode(code), 1) << code;
        // The expected place comes from PROJ and not from the program. For HTF the first point,
        // 500000 500000, is the middle of mesh 533945: longitude 139.625 + 0.0625 = 139.6875 and
        // latitude 35 + 40/60 + 2.5/60, then projected to zone 9.
        const auto ref = cct(f.steps, f.u, f.v);
        ASSERT_TRUE(ref);
        checks.push_back({f.format, code, G::ProjMaxGroupNo, f.id, *ref});
    }
    ASSERT_EQ(checks.size(), grid ? 13u : 11u);

    // Counted before the save, as the yardstick for the reopened map and for the rows on disk.
    const auto counts = featureCounts();
    std::int32_t layers = 0;
    for (const LayerEntry& e : G::Layers) layers += e.Code.empty() ? 0 : 1;
    dorn::SetModified(true);
    ASSERT_TRUE(modProject::SaveProject(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    // The document is closed before it is opened again, so what is compared below has to come from
    // the files and not from what the imports left in memory.
    modProject::CloseDocument();
    ASSERT_TRUE(modProject::OpenExistingProject("道", kvp.string()))
        << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);

    // What is on disk, by the sqlite3 program, against the reopened control.
    EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [T_レイヤ]"), layers);
    EXPECT_EQ(featureCounts(), counts);
    int tables = 0;
    for (const auto& [code, n] : counts) {
        // Only some layers have an attribute table, named A_ and the code. Where there is one, it
        // must hold one row for each feature of the layer.
        const long exists = sqliteCount(mdb, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='A_" + code + "'");
        if (exists != 1) continue;
        ++tables;
        EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [A_" + code + "]"), n) << code;
    }
    EXPECT_GE(tables, 4);  // DNK, DNS, MIF, G-XML (and the editable templates)
    for (const Check& c : checks) {
        SCOPED_TRACE(c.format + " " + c.code);
        EXPECT_GT(counts.at(c.code), 0);
        // Read from the reopened map, with the group and id noted at the import, so it also shows
        // that the save kept the numbering.
        const auto p = firstPoint(c.code, c.group, c.id);
        EXPECT_NEAR(p.first, c.ref.first, 1e-3);
        EXPECT_NEAR(p.second, c.ref.second, 1e-3);
    }
}

// Nothing is compared with PROJ or the sqlite3 program here, so the test needs neither and has no
// skip.
TEST_F(Road, AFailedFirstImportLeavesAProjectThatSavesAndOpens) {
    ASSERT_EQ(registry.regsvr("libKelvraSimaDm.so"), 0);
    I::RegisterFormatProcedures();
    G::ImportAttributes = true;
    G::ImportLayerCounters = {};
    const fs::path kvp = work / "失敗.kvp";
    ASSERT_TRUE(modProject::CreateProject("失敗", kvp.string(), 9, 1));
    if (const auto view = modFunc::LoadProjectFile(kvp.string())) modFunc::ApplyView(host.map(), *view);
    G::ProjFilePath = kvp.string();
    // The codes are kept in table order, blanks included, so the later comparison notices a layer
    // left over, lost or moved. The map's own layer count is kept beside it, as the two could
    // drift apart.
    std::vector<std::string> before;
    for (const LayerEntry& e : G::Layers) before.push_back(e.Code);
    const std::int32_t mapLayers = host.map().KvrGetLayCount();

    // Two layers, stopped by the user after the first feature: the import fails.
    const fs::path file = write("two.dm", dmHeader("E2", "0001") + dmBody({-21000, -31000, -21010, -31010}) +
                                              dmHeader("E2", "0002") + dmBody({-22000, -32000, -22010, -32010}));
    // The observer raises the abort flag once a feature is reported. By then the import has begun
    // its work, so this checks that a started import is undone and not just refused.
    modImport::FeatureObserver = [](std::int64_t) { G::ImportAbortRequested = true; };
    EXPECT_FALSE(I::ImportByFormat(host.map(), file.string(), "SIMADM", 0, 0));
    // Observer and flag are globals; left set, they would stop the imports of later tests.
    modImport::FeatureObserver = nullptr;
    G::ImportAbortRequested = false;
    EXPECT_EQ(host.map().KvrGetLayCount(), mapLayers) << "the map's layers are as they were";

    dorn::SetModified(true);
    ASSERT_TRUE(modProject::SaveProject(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    modProject::CloseDocument();
    ASSERT_TRUE(modProject::OpenExistingProject("失敗", kvp.string()))
        << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    std::vector<std::string> after;
    for (const LayerEntry& e : G::Layers) after.push_back(e.Code);
    // Neither SIMADM0001 nor SIMADM0002 may have reached the stored table.
    EXPECT_EQ(after, before);
    EXPECT_EQ(host.map().KvrGetLayCount(), mapLayers);
}

// A drawing's texts stand as CAD anchors and turns them through the registration, the save
// and the reopening, until a position chosen for the layer anchors them all.
TEST_F(Road, ADrawingsTextsKeepTheirAnchorsAndAnglesThroughSaveAndReopen) {
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    I::RegisterFormatProcedures();
    G::ImportAttributes = true;
    G::ImportAbortRequested = false;
    G::ImportLayerCounters = {};
    G::ImportCoordType = 9;
    G::ImportDatumIsWorld = 1;
    std::string dxf;
    // Group codes and values alternate, one to a line. Code 72 sets the horizontal justification,
    // with 11 and 21 as the point it refers to; code 50 is the rotation in degrees. The third text
    // has no 72 and so keeps the default, left.
    for (const char* line :
         {"0", "SECTION", "2", "ENTITIES",
          "0", "TEXT", "8", "T", "10", "10", "20", "20", "40", "2", "1", "centre", "72", "1", "11", "15", "21", "20",
          "0", "TEXT", "8", "T", "10", "0", "20", "0", "40", "2", "1", "right", "72", "2", "11", "6", "21", "0",
          "0", "TEXT", "8", "T", "10", "5", "20", "6", "40", "2", "1", "turned", "50", "30",
          "0", "ENDSEC", "0", "EOF"})
        dxf.append(line).append("\n");
    const fs::path file = write("plan.dxf", dxf);
    const fs::path kvp = work / "図.kvp";
    ASSERT_TRUE(modProject::CreateProject("図", kvp.string(), 9, 1));
    if (const auto view = modFunc::LoadProjectFile(kvp.string())) modFunc::ApplyView(host.map(), *view);
    G::ProjFilePath = kvp.string();
    ASSERT_TRUE(I::ImportByFormat(host.map(), file.string(), "DXF", 0, 0))
        << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);

    // Centre bottom, right bottom, and bottom left turned by 30 degrees.
    using Label = mapcontrol::CDatumTextLabel;
    struct Text {
        const char* text;
        std::int32_t pos;
        double angle;
    };
    // In the order of the file, since the text with id n is checked against want[n - 1]. The
    // justification 1 gives position 5, 2 gives 8, and the default gives 2.
    const Text want[] = {{"centre", 5, 0}, {"right", 8, 0}, {"turned", 2, 30}};
    // Both are captured by reference in the lambdas below and get their values only after the
    // import has been looked up, so expectTexts must not be called before that.
    std::string code;
    std::int32_t group = 0;
    // Finds the first DXF layer of text type, or -1 when there is none, which the assertion on the
    // index catches.
    auto textLayer = [&] {
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i)
            if (const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
                e.FileType == "DXF" && e.Type == mapcontrol::LTypeText)
                return i;
        return std::int32_t{-1};
    };
    // A failed ASSERT in here leaves only the lambda, and the test goes on with its next step. The
    // count is checked first, so that ids 1 to 3 can be expected to exist.
    auto expectTexts = [&](const char* step, const std::function<void(const Text&, const Label&)>& check) {
        SCOPED_TRACE(step);
        ASSERT_EQ(host.map().KvrGetLayDatCnt(code, group), 3);
        for (std::int32_t id = 1; id <= 3; ++id) {
            const mapcontrol::DatumRecord* d = host.ctrl->store().findDatum(code, group, id);
            ASSERT_TRUE(d && d->label());
            SCOPED_TRACE(d->label()->text);
            check(want[id - 1], *d->label());
        }
    };
    auto own = [](const Text& w, const Label& l) {
        EXPECT_EQ(l.text, w.text);
        EXPECT_EQ(l.pos, w.pos);
        EXPECT_NEAR(l.angle, w.angle, 1e-9);
    };
    const std::int32_t i = textLayer();
    ASSERT_GE(i, 1);
    code = G::Layers[static_cast<std::size_t>(i)].Code;
    group = G::ProjMaxGroupNo;
    // This value in the layer's FontPos means that the texts keep their own positions; a plain
    // position such as 5 overrides them all.
    EXPECT_EQ(G::Layers[static_cast<std::size_t>(i)].FontPos, kOwnTextAnchor);
    expectTexts("registered", own);

    auto saveAndReopen = [&] {
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        modProject::CloseDocument();
        // The map must be empty between closing and reopening, otherwise the later checks could
        // pass on texts that were never read back.
        ASSERT_EQ(host.map().KvrGetLayDatCnt(code, group), 0);
        modRasterView::RasterView view;
        modProjectCommands::FileOpenNew(host, view, kvp.string());
        ASSERT_EQ(G::ProjFilePath, kvp.string());
        // The layer must come back at the same index, because the test goes on using i to reach
        // it.
        ASSERT_EQ(textLayer(), i);
    };
    saveAndReopen();
    EXPECT_EQ(G::Layers[static_cast<std::size_t>(i)].FontPos, kOwnTextAnchor);
    expectTexts("reopened", own);

    // A position chosen for the layer: every text on it, unturned, and so it is stored.
    G::Layers[static_cast<std::size_t>(i)].FontPos = 5;
    // Carries the changed table entry to the texts in the map: "right" goes from position 8 to 5,
    // and "turned" from 2 to 5 with its angle from 30 to 0.
    modBridge::ApplyLayerSettings(host.map(), i, true);
    auto chosen = [](const Text&, const Label& l) {
        EXPECT_EQ(l.pos, 5);
        EXPECT_EQ(l.angle, 0);
    };
    expectTexts("position chosen", chosen);
    // A second round shows that the chosen position is what was stored: the anchors and the angle
    // from the drawing must not come back.
    saveAndReopen();
    EXPECT_EQ(G::Layers[static_cast<std::size_t>(i)].FontPos, 5);
    expectTexts("chosen and reopened", chosen);
}
