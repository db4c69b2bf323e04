// The print module: layout numbers, deletion by table prefix, each layout's own layer and
// raster choice as stored and as pushed into the map control.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <tuple>

#include "app/print/layout/modPrint.h"
#include "app/startup/drawing_off.h"
#include "tests/app/print/layout/print_fixture.h"

namespace dorn::testing {
namespace {

// Checks how a print layout gets its number, how its rows are deleted, and how its layer and
// raster choices travel from the main map into storage and on to the map control. The tests
// prepare rows and global settings, call the module, then read back the tables, the recorded
// control calls or the message boxes. LoadPrintLayers fills the shared member whose lists go to
// the saving and applying functions, so a test loads before it saves or applies.
class ModPrint : public PrintFixture {
protected:
    // The last loaded choice, kept so that a test can change single Draw flags before passing the
    // lists on. Entries are read from index 1, and UBound is the last index.
    printobjects::LayoutVisibility shown;
    std::vector<std::int64_t> numbers(const std::string& table) {
        std::vector<std::int64_t> out;
        auto rs = db().OpenRecordset("SELECT [No] FROM " + dao::bracketName(table) + " ORDER BY [No]");
        for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Get(0).toInt());
        return out;
    }
    // (Code, Draw, Raster as -1/0/Null 2) of a layout's rows in stored order.
    std::vector<std::tuple<std::string, bool, int>> layerRows(std::int32_t no) {
        std::vector<std::tuple<std::string, bool, int>> out;
        // Sorting by rowid gives the order of insertion, which the saving test needs to tell that
        // layers were written before rasters.
        auto rs = db().OpenRecordset("SELECT [Code], [Draw], [Raster] FROM [T_印刷レイヤ] WHERE [No]=? ORDER BY rowid",
                                     dao::RecordsetType::Snapshot, {no});
        // Null becomes 2 so that a layer's row, stored without a Raster value, cannot be mistaken
        // for a row holding False.
        for (; !rs->Eof(); rs->MoveNext())
            out.emplace_back(rs->Get(0).toString(), rs->Get(1).toBool(),
                             rs->Get(2).IsNull() ? 2 : int(rs->Get(2).toBool()));
        return out;
    }
};

TEST_F(ModPrint, NewNumbersAreFreeSecondsFoundWithoutWaiting) {
    struct Case {
        const char* name;
        QTime now;
        std::vector<int> taken;
        std::int32_t expected;
    };
    // The number is the second of the day: 10:00:00 is 10 * 3600 = 36000. Half a second makes
    // 36000.5, which goes to the even 36000, not 36001. 23:59:59.600 is 86399.6 and rounds to
    // 86400; as that is taken, the search wraps round to 1. 0.2 rounds to 0, which is passed over
    // for 1.
    const Case cases[] = {
        {"the second itself", QTime(10, 0, 0), {}, 36000},
        {"taken seconds are stepped over", QTime(10, 0, 0), {36000, 36001}, 36002},
        {"half a second rounds to even", QTime(10, 0, 0, 500), {}, 36000},
        {"after the last second of the day", QTime(23, 59, 59, 600), {86400}, 1},
        {"midnight is never 0", QTime(0, 0, 0, 200), {}, 1},
    };
    for (const Case& c : cases) {
        // Rows of the previous case must go first: with 36000 and 36001 still taken, the half
        // second case would get 36002.
        db().Execute("DELETE * FROM [T_印刷]");
        for (int n : c.taken) db().Execute("INSERT INTO [T_印刷] ([No], [Name]) VALUES (?, 'x')", {n});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(modPrint::NewPrintNo(c.now), c.expected) << c.name;
        // Waiting for the clock to reach a free second would take about two seconds in the case
        // with two taken numbers, so half a second is enough to tell a search from a wait.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.name;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModPrint, NewNumberFailureIsZeroWithTheErrorBox) {
    // Without the table the lookup for taken numbers fails. The midnight case above expects 1
    // rather than 0, which leaves 0 free to mean failure.
    db().Execute("DROP TABLE [T_印刷]");
    EXPECT_EQ(modPrint::NewPrintNo(QTime(10, 0, 0)), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
}

TEST_F(ModPrint, DeletionGoesByTheTablePrefixAndLeavesOtherLayouts) {
    // One table extends the prefix T_印刷 and must be cleaned although the module cannot know it by
    // name; the other is one character shorter than the prefix and must keep both rows.
    db().Execute("CREATE TABLE [T_印刷X] ([No] INTEGER, [V] TEXT)");
    db().Execute("CREATE TABLE [T_印] ([No] INTEGER)");
    for (int no : {5, 6}) {
        db().Execute("INSERT INTO [T_印刷] ([No], [Name]) VALUES (?, 'p')", {no});
        db().Execute("INSERT INTO [T_印刷X] ([No]) VALUES (?)", {no});
        db().Execute("INSERT INTO [T_印] ([No]) VALUES (?)", {no});
        db().Execute("INSERT INTO [T_印刷レイヤ] ([No], [Code]) VALUES (?, 'A')", {no});
    }
    EXPECT_TRUE(modPrint::DeletePrintLayout(5));
    EXPECT_EQ(numbers("T_印刷"), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(numbers("T_印刷X"), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(numbers("T_印刷レイヤ"), (std::vector<std::int64_t>{6}));
    EXPECT_EQ(numbers("T_印"), (std::vector<std::int64_t>{5, 6}));
    // A number without rows is no failure: the result is still true and no box appears.
    EXPECT_TRUE(modPrint::DeletePrintLayout(99));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ModPrint, ANewLayoutCopiesTheMainMapAndSavesLayersThenRasters) {
    addLayer("A", 1);
    G::Layers.append(LayerEntry{});  // a slot without a layer
    entry(addLayer("B", 2)).Draw = false;
    G::RasterSettings[2].Show = 0;
    shown = modPrint::LoadPrintLayers(false, 0);
    // The empty slot keeps its place, so B stays at index 3 and positions match those of the
    // global layer list.
    ASSERT_EQ(shown.Layers.UBound(), 3);
    EXPECT_EQ(shown.Layers[1].Code, "A");
    EXPECT_TRUE(shown.Layers[1].Draw);
    EXPECT_EQ(shown.Layers[2].Code, "");
    EXPECT_FALSE(shown.Layers[3].Draw);
    ASSERT_EQ(shown.Rasters.UBound(), 3);
    EXPECT_EQ(shown.Rasters[2].Code, "地形図");
    EXPECT_FALSE(shown.Rasters[2].Draw);

    // Switching the main map afterwards does not reach the layout.
    entry(1).Draw = false;
    EXPECT_TRUE(shown.Layers[1].Draw);

    // Two layouts are saved from the same lists, and the rows of 7 must hold neither those of 8
    // nor be replaced by them.
    modPrint::SavePrintLayers(7, shown);
    modPrint::SavePrintLayers(7 + 1, shown);
    // Three slots and three rasters give five rows, as the empty slot writes none. The 2 marks a
    // layer's Null and the 1 a raster.
    const std::vector<std::tuple<std::string, bool, int>> expected{
        {"A", true, 2}, {"B", false, 2}, {"航空写真", true, 1}, {"地形図", false, 1}, {"旧版", true, 1}};
    EXPECT_EQ(layerRows(7), expected);

    // Read back, the layout's own choice returns.
    shown = modPrint::LoadPrintLayers(true, 7);
    // The main map's first layer is switched off by now, so true can only come from the stored
    // row.
    EXPECT_TRUE(shown.Layers[1].Draw);
    EXPECT_FALSE(shown.Layers[3].Draw);
    EXPECT_TRUE(shown.Rasters[3].Draw);
}

TEST_F(ModPrint, StoredRowsAreFoundByCodeAndKind) {
    addLayer("A", 1);
    addLayer("NEW", 1);  // imported after the layout was saved
    G::RasterSettings[1].Name = "A";        // a raster named like a layer code
    G::RasterSettings[2].Name = "O'Brien";  // a quote in the name
    // Two rows share the code A with opposite Draw values. A lookup by code alone would take the
    // first, the raster's, and wrongly show the layer.
    const std::tuple<const char*, bool, dao::Value> rows[] = {
        {"A", true, true},          // the raster's row comes first
        {"A", false, dao::Value()}, // the layer's
        {"o'brien", true, true},    // the column ignores case
        {"旧版", true, false},       // a row that is no raster row
    };
    for (const auto& [code, draw, raster] : rows)
        db().Execute("INSERT INTO [T_印刷レイヤ] ([No], [Code], [Draw], [Raster]) VALUES (9, ?, ?, ?)",
                     {code, draw, raster});
    shown = modPrint::LoadPrintLayers(true, 9);
    EXPECT_FALSE(shown.Layers[1].Draw);
    EXPECT_EQ(shown.Layers[2].Code, "NEW");
    // A layer with no stored row stays hidden instead of taking the main map's state.
    EXPECT_FALSE(shown.Layers[2].Draw);
    EXPECT_TRUE(shown.Rasters[1].Draw);
    EXPECT_TRUE(shown.Rasters[2].Draw);
    EXPECT_EQ(shown.Rasters[2].Code, "O'Brien");
    // The code matches and Draw is true, but Raster is False, so the row does not count for the
    // raster.
    EXPECT_FALSE(shown.Rasters[3].Draw);
}

TEST_F(ModPrint, LayersFollowTheLayoutTheirRangeAndTheLabelOnlyRule) {
    const std::int32_t p = addLayer("P", 1);
    entry(p).IsLabelOnly = true;
    entry(p).AtrLabNo = 3;
    const std::int32_t q = addLayer("Q", 1);
    entry(q).IsLabelOnly = true;  // no label field: drawn as any layer
    const std::int32_t r = addLayer("R", 1);
    entry(r).MinScale = 1000;
    entry(r).MaxScale = vb::Currency::fromDouble(5000);
    G::Layers.append(LayerEntry{});
    const std::int32_t off = addLayer("OFF", 1);
    shown = modPrint::LoadPrintLayers(false, 0);
    shown.Layers[static_cast<std::size_t>(off)].Draw = false;

    struct Case {
        std::int32_t zoom;
        std::map<std::string, bool> shown;
    };
    // R covers 1000 to 5000 with both ends included, hence the neighbours 999 and 5001. P hides
    // its own layer and keeps only the label, while Q, without a label field, shows both. A case
    // lists just the codes it checks.
    const Case cases[] = {
        {1000, {{"P", false}, {"P_LABEL", true}, {"Q", true}, {"Q_LABEL", true}, {"R", true}, {"R_LABEL", true},
                {"OFF", false}, {"OFF_LABEL", false}}},
        {5000, {{"R", true}, {"R_LABEL", true}}},
        {999, {{"R", false}, {"R_LABEL", false}, {"P_LABEL", true}}},
        {5001, {{"R", false}, {"R_LABEL", false}}},
    };
    for (const Case& c : cases) {
        rec.clear();
        modPrint::ApplyPrintLayers(rec, c.zoom, shown.Layers);
        std::map<std::string, bool> got;
        for (const auto& call : rec.callsOf("KvrSetLayDspMode")) got[call.text(0)] = call.integer(1) != 0;
        // P, Q, R and OFF each get one call for the layer and one for its label, 4 * 2 = 8. The
        // check also guards the next loop, where indexing the map with an absent code would add it
        // as false.
        EXPECT_EQ(got.size(), 8u) << "no call for a slot without a layer";
        for (const auto& [code, shown] : c.shown) EXPECT_EQ(got[code], shown) << code << " at " << c.zoom;
        EXPECT_TRUE(map.get_MapDraw());
        // The redraw comes last and once, after all the modes are set, so the map is not drawn
        // half switched.
        EXPECT_EQ(rec.members().back(), "KvrReDraw");
        EXPECT_EQ(rec.count("KvrReDraw"), 1);
    }
    // Inside a scope of the caller's, the redraw waits for the scope's end.
    rec.clear();
    {
        DrawingOff outer(rec, true);
        modPrint::ApplyPrintLayers(rec, 1000, shown.Layers);
        // The inner call must leave drawing off while the outer scope lives; the single redraw
        // comes when that scope is destroyed.
        EXPECT_EQ(rec.count("KvrReDraw"), 0);
        EXPECT_FALSE(map.get_MapDraw());
    }
    EXPECT_EQ(rec.count("KvrReDraw"), 1);
    EXPECT_TRUE(map.get_MapDraw());
}

TEST_F(ModPrint, RastersShowByTheLayoutAndTheirRangeBothEndsIncluded) {
    G::RasterSettings[3].MaxScale = vb::Currency::fromDouble(4000);
    rasterRow(1, "RST0001", "a.png", 0, 0, 10, 10);
    rasterRow(2, "RST0002", "b.png", 0, 0, 10, 10);
    rasterRow(3, "RST0003", "c.png", 0, 0, 10, 10);
    // A second picture of the first raster: one setting governs both rows, so 1 and 4 change
    // together.
    rasterRow(4, "RST0001", "d.png", 0, 0, 10, 10);
    shown = modPrint::LoadPrintLayers(false, 0);
    shown.Rasters[2].Draw = false;
    struct Case {
        std::int32_t zoom;
        std::map<std::int64_t, bool> shown;
    };
    // Raster 3 ends at 4000, so it shows there and is gone at 4001. Raster 2 stays hidden at both
    // because the layout switched it off.
    const Case cases[] = {{4000, {{1, true}, {2, false}, {3, true}, {4, true}}},
                          {4001, {{1, true}, {2, false}, {3, false}, {4, true}}}};
    for (const Case& c : cases) {
        rec.clear();
        modPrint::ApplyPrintRasters(rec, c.zoom, shown.Rasters);
        std::map<std::int64_t, bool> got;
        for (const auto& call : rec.callsOf("KvrRastSetDispMode")) got[call.integer(0)] = call.integer(1) != 0;
        EXPECT_EQ(got, c.shown) << c.zoom;
        EXPECT_EQ(rec.members().back(), "KvrReDraw");
    }
}

}  // namespace
}  // namespace dorn::testing
