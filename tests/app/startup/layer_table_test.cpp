/*
 * Checks that the in-memory layer array and the T_レイヤ table stay in step through SaveLayerTable
 * and LoadLayerTable, and that CheckAttributeTable finds attribute tables by layer code. Each test
 * works on a fresh copy of the template database, opened through modDB so that the project
 * transaction surrounds the work. Rows come in either directly by SQL through insertRow or from
 * entries built by sample, and results are read back from the table or from modGlobal::Layers. The
 * functions under test take the database and the array from modGlobal, so the fixture sets that
 * shared state before a test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using namespace dorn::modFunc;
using dorn::test::TempDir;

namespace {

// A project database copied from the shipped template, opened under the project
// transaction as the program opens it.
struct LayerTable : ::testing::Test {
    TempDir dir;
    // The fixture does not create this file. SaveLayerTable gets only its path, which must differ
    // from the dorn.ini path that it refuses.
    std::string projectFile = (dir / "計画.kvp").string();
    std::string dbFile = (dir / "計画.mdb").string();

    // The workspace has to exist before OpenDb, which begins the project transaction on it. If the
    // open fails, the ASSERT ends SetUp and the test body is skipped, but TearDown still runs.
    void SetUp() override {
        modGlobal::SetAppPath(dir.path());
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        std::filesystem::copy_file(test::binDir() / "dorn.mdb", dbFile);
        ASSERT_TRUE(modDB::OpenDb(dbFile, modGlobal::ProjDb, modDB::ConnectString()));
    }
    // The database goes first because CloseDb ends the transaction on the workspace. CloseDb
    // accepts an empty pointer, so a test may already have closed the database itself.
    void TearDown() override {
        modDB::CloseDb(modGlobal::ProjDb);
        modGlobal::DbWorkspace->Close();
        modGlobal::DbWorkspace.reset();
        modGlobal::Layers.reset();
        modGlobal::SetAppPath({});
    }
    dao::Database& db() { return *modGlobal::ProjDb; }

    // A row with every required column set; extra columns and values as given.
    void insertRow(int no, const std::string& code, const std::vector<std::pair<std::string, dao::Value>>& extra = {}) {
        std::vector<std::pair<std::string, dao::Value>> cols = {
            {"No", no},          {"Name", "層" + code}, {"Code", code},     {"Type", 2},      {"Draw", true},
            {"FileType", "SHP"}, {"ColorR", 1},         {"ColorG", 2},      {"ColorB", 3},    {"Style", 0},
            {"PgnStyle", 0},     {"Width", 1},          {"FillMode", true}, {"PgnMode", false}, {"FontUline", 0},
            {"FontStrike", 0},   {"IsActive", true},    {"IsEdit", false}};
        // An extra whose name is in the list replaces that default, and any other is added as a
        // new column. So {"ColorR", 255} overwrites the 1, while {"ZMax", nullptr} adds an
        // explicit Null.
        for (auto& [k, v] : extra) {
            bool replaced = false;
            for (auto& c : cols)
                if (c.first == k) c.second = v, replaced = true;
            if (!replaced) cols.emplace_back(k, v);
        }
        std::string names, marks;
        std::vector<dao::Value> values;
        // Names, marks and values grow in the same pass, so the n-th "?" belongs to the n-th
        // column. Binding the values lets Nulls and Japanese text through without quoting.
        for (auto& [k, v] : cols) {
            names += (names.empty() ? "[" : ", [") + k + "]";
            marks += marks.empty() ? "?" : ", ?";
            values.push_back(v);
        }
        db().Execute("INSERT INTO [T_レイヤ] (" + names + ") VALUES (" + marks + ")", values);
    }
    // Gives each row as "No:Code" in number order, such as "1:0001", so one comparison covers
    // numbering, order and content.
    std::vector<std::string> storedCodes() {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT [No], [Code] FROM [T_レイヤ] ORDER BY [No]", dao::RecordsetType::Snapshot);
        for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Get(0).toString() + ":" + rs->Get(1).toString());
        return out;
    }
};

// Builds an entry whose fields mostly differ from what a load fills in for Null, so a column lost
// on the way shows up. The seed varies some fields between entries: seed 1 gives Type 2, Draw
// false, an empty FontName and IsEdit true, while seed 2 gives Type 3, Draw true, a named font and
// IsEdit false.
LayerEntry sample(const std::string& code, int seed) {
    LayerEntry l;
    l.Code = code;
    l.FileType = "EDIT";
    l.Name = "手書き.層" + code;
    l.Type = static_cast<std::int16_t>(1 + seed % 5);
    l.Draw = seed % 2 == 0;
    // 33023 is 255 + 256 * 128, so seed 1 carries into the green component and gives 0, 129, 0.
    l.Color = 33023 + seed;
    l.Style = static_cast<std::int16_t>(seed % 7);
    l.PgnStyle = 2;
    l.PgnColor = 0x00FF8040;
    l.Width = 3;
    l.PgnMode = true;
    l.FillMode = false;
    l.FontName = seed % 2 ? "" : "ＭＳ Ｐゴシック";
    l.FontStyle = 4;
    l.FontSize = 11;
    l.FontPos = 8;
    l.FontUline = 1;
    l.FontStrike = 0;
    l.Index = 500 + seed;
    l.IsSubLayer = seed % 3 == 0;
    l.BMPPath = "bmp\\pin.bmp";
    l.BMPAPath = "";
    l.BMPUseScale = true;
    l.BMPMinScale = 0.5;
    l.BMPMaxScale = 2.25;
    l.BMPPos = 4;
    l.MinScale = 100;
    // Uses all four decimals that a Currency value holds, so a detour through a less exact type
    // would show.
    l.MaxScale = vb::Currency::fromDouble(250000.1234);
    l.IsActive = true;
    l.IsEdit = seed % 2 == 1;
    l.AtrLabNo = 2;
    l.FontColor = 0x000000FF;
    l.IsLabelOnly = true;
    l.Color2 = 0x00123456;
    l.ZMin = -5.5;
    l.ZMax = 1234.5;
    return l;
}

}  // namespace

TEST_F(LayerTable, SaveThenLoadGivesTheSameEntriesWithFreeSlotsGone) {
    // The attribute table is named after the layer's code, and only 0002 gets one. After the load
    // HasAttrTable must be true for that entry alone.
    db().Execute("CREATE TABLE [A_0002] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255))");
    auto& layers = modGlobal::Layers;
    layers.resize(5);
    // Slot 3 keeps its empty Code, which marks it as free. The save skips it and numbers the rest
    // without a gap, so slots 4 and 5 become rows 3 and 4.
    for (int i : {1, 2, 4, 5}) layers[i] = sample("000" + std::to_string(i), i);

    ASSERT_TRUE(SaveLayerTable(projectFile));
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:0001", "2:0002", "3:0004", "4:0005"}));
    // The stored form of the modes is their negation; colours are three components.
    auto rs = db().OpenRecordset("SELECT * FROM [T_レイヤ] WHERE [No]=1", dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get("FillMode").toBool(), true);
    EXPECT_EQ(rs->Get("PgnMode").toBool(), false);
    EXPECT_EQ(rs->Get("ColorR").toInt(), 0);  // 33024 = 0 + 129 * 256
    EXPECT_EQ(rs->Get("ColorG").toInt(), 129);
    EXPECT_EQ(rs->Get("ColorB").toInt(), 0);
    rs->Close();

    // A copy, because the load replaces the contents of the array that the reference points to.
    const auto saved = layers;
    ASSERT_TRUE(LoadLayerTable());
    ASSERT_EQ(layers.UBound(), 4);
    // Maps each slot after the load to its slot before the save: slot 3 now holds what was in slot
    // 4. Index 0 is only padding, as layers count from 1.
    const int from[] = {0, 1, 2, 4, 5};
    for (int i = 1; i <= 4; ++i) {
        LayerEntry expected = saved[from[i]];
        // The flag is not set by sample; the load works it out from the tables present, so the
        // expected value is set here.
        expected.HasAttrTable = expected.Code == "0002";
        EXPECT_EQ(layers[i], expected) << "slot " << i;
    }

    // An edit after the load survives the next save and load.
    layers[2].Name = "道路.国道";
    layers[2].Draw = !layers[2].Draw;
    // The smallest step of a Currency value, which must not be rounded to zero.
    layers[2].MaxScale = vb::Currency::fromDouble(0.0001);
    layers[3].Code.clear();  // a deleted layer
    const auto edited = layers;
    ASSERT_TRUE(SaveLayerTable(projectFile));
    ASSERT_TRUE(LoadLayerTable());
    ASSERT_EQ(layers.UBound(), 3);
    EXPECT_EQ(layers[1], edited[1]);
    EXPECT_EQ(layers[2], edited[2]);
    // With slot 3 cleared, the entry from slot 4 moves down into its place.
    EXPECT_EQ(layers[3], edited[4]);
}

TEST_F(LayerTable, EmptyArrayEmptiesTheTable) {
    insertRow(1, "X1");
    modGlobal::Layers.reset();
    EXPECT_TRUE(SaveLayerTable(projectFile));
    EXPECT_TRUE(storedCodes().empty());
    EXPECT_TRUE(LoadLayerTable());
    EXPECT_EQ(modGlobal::Layers.UBound(), 0);
}

TEST_F(LayerTable, LoadPutsRowsAtTheirNumbersAndFillsDefaults) {
    // These components give 255 + 256 * 128 + 65536 * 0 = 33023. The two modes are stored as the
    // opposite of what the entry holds.
    insertRow(1, "A", {{"ColorR", 255}, {"ColorG", 128}, {"ColorB", 0}, {"FillMode", true}, {"PgnMode", false}});
    insertRow(2, "B", {{"ColorR", 300}, {"ZMax", nullptr}, {"ZMin", nullptr}});
    // The range is kept even though the switch for it is Null, so each column gets its default
    // separately.
    insertRow(5, "C", {{"BMPUseScale", nullptr}, {"BMPMinScale", 500}, {"BMPMaxScale", 7000}});
    ui::MessageBoxRecorder rec;
    ASSERT_TRUE(LoadLayerTable());
    EXPECT_TRUE(rec.boxes().empty());
    const auto& layers = modGlobal::Layers;
    ASSERT_EQ(layers.UBound(), 5);
    EXPECT_TRUE(layers[3].Code.empty());
    EXPECT_TRUE(layers[4].Code.empty());

    const LayerEntry& a = layers[1];
    EXPECT_EQ(a.Color, 33023);
    EXPECT_FALSE(a.FillMode);  // outline drawn
    EXPECT_TRUE(a.PgnMode);    // copy fill
    // Null columns with defaults.
    EXPECT_EQ(a.PgnColor, 0);
    EXPECT_EQ(a.FontSize, 9);
    EXPECT_EQ(a.FontStyle, 4);
    EXPECT_EQ(a.Index, 100);
    EXPECT_EQ(a.MinScale, 1);
    EXPECT_EQ(a.MaxScale, vb::Currency::fromDouble(1000000));
    EXPECT_EQ(a.FontName, "");
    EXPECT_EQ(a.BMPPath, "");
    EXPECT_EQ(a.FontColor, 0);
    EXPECT_EQ(a.Color2, 0);
    // Optional columns present but Null.
    EXPECT_FALSE(a.BMPUseScale);
    EXPECT_EQ(a.BMPMinScale, 1);
    EXPECT_EQ(a.BMPMaxScale, 1);
    EXPECT_EQ(a.ZMax, 1);
    EXPECT_EQ(a.ZMin, 1);

    EXPECT_EQ(layers[2].Color, 255 + 256 * 2 + 65536 * 3);  // a component above 255 counts as 255
    EXPECT_FALSE(layers[5].BMPUseScale);
    EXPECT_EQ(layers[5].BMPMinScale, 500);
    EXPECT_EQ(layers[5].BMPMaxScale, 7000);
}

TEST_F(LayerTable, ARequiredNullEndsTheLoadWithTheErrorBox) {
    // The shipped table refuses a row without a number; an older one may hold it.
    std::string create;
    {
        // The inner scope releases the recordset before the table it describes is dropped.
        auto rs = db().OpenRecordset("SELECT [sql] FROM [sqlite_schema] WHERE [name]='T_レイヤ'",
                                     dao::RecordsetType::Snapshot);
        create = rs->Get(0).toString();
    }
    // Removes the first NOT NULL only, nine characters with the leading space. If the template had
    // none, erase would throw and end the test.
    create.erase(create.find(" NOT NULL"), 9);
    db().Execute("DROP TABLE [T_レイヤ]");
    db().Execute(create);

    for (const char* column : {"No", "Name", "Code", "Draw", "ColorR", "FontUline", "IsEdit"}) {
        SCOPED_TRACE(column);
        insertRow(1, "OK");
        // The bad row sits between two good ones, so the checks can tell rows read before the
        // failure from rows after it.
        insertRow(2, "BAD", {{column, nullptr}});
        insertRow(3, "LATER");
        ui::MessageBoxRecorder rec;
        EXPECT_FALSE(LoadLayerTable());
        ASSERT_EQ(rec.boxes().size(), 1u);
        EXPECT_EQ(rec.boxes()[0].title, "エラーメッセージ");
        EXPECT_NE(rec.boxes()[0].text.find("(94)"), std::string::npos) << rec.boxes()[0].text;
        // Rows read before the failing one stay; the failing row is not half kept and
        // the later rows are not read.
        const auto& layers = modGlobal::Layers;
        // Rows are read in number order and SQLite sorts Null first. With a Null in No the bad row
        // therefore comes before "OK" and no entry is filled; for the other columns slot 1 is
        // already loaded.
        for (std::int32_t i = 1; i <= layers.UBound(); ++i)
            EXPECT_EQ(layers[i].Code, i == 1 && std::string(column) != "No" ? "OK" : "") << i;
        // Clears the table so that the next column starts again with rows 1 to 3.
        db().Execute("DELETE * FROM [T_レイヤ]");
    }
}

TEST_F(LayerTable, TableWithoutTheOptionalColumns) {
    db().Execute("DROP TABLE [T_レイヤ]");
    // The columns of an older template: everything up to ColorB2.
    db().Execute(
        "CREATE TABLE [T_レイヤ] ([No] INTEGER, [Name] VARCHAR(255), [Code] VARCHAR(255), [Type] SMALLINT, "
        "[Draw] BOOLEAN, [FileType] VARCHAR(255), [ColorR] SMALLINT, [ColorG] SMALLINT, [ColorB] SMALLINT, "
        "[PgnColorR] SMALLINT, [PgnColorG] SMALLINT, [PgnColorB] SMALLINT, [Style] SMALLINT, [PgnStyle] SMALLINT, "
        "[Width] SMALLINT, [FillMode] BOOLEAN, [PgnMode] BOOLEAN, [FontName] VARCHAR(255), [FontSize] SMALLINT, "
        "[FontPos] SMALLINT, [FontStyle] INTEGER, [AtrLabNo] INTEGER, [FontUline] SMALLINT, [FontStrike] SMALLINT, "
        "[Index] INTEGER, [BMPPath] VARCHAR(255), [BMPAPath] VARCHAR(255), [MinScale] INTEGER, [MaxScale] CURRENCY, "
        "[IsActive] BOOLEAN, [IsEdit] BOOLEAN, [BMPPos] SMALLINT, [FontColorR] SMALLINT, [FontColorG] SMALLINT, "
        "[FontColorB] SMALLINT, [ColorR2] SMALLINT, [ColorG2] SMALLINT, [ColorB2] SMALLINT)");
    ui::MessageBoxRecorder rec;
    modGlobal::Layers.resize(1);
    // The sample has the bitmap scale, label-only and height fields set. The save must leave out
    // columns the table lacks instead of failing on them.
    modGlobal::Layers[1] = sample("0001", 1);
    ASSERT_TRUE(SaveLayerTable(projectFile));
    ASSERT_TRUE(LoadLayerTable());
    EXPECT_TRUE(rec.boxes().empty());
    const LayerEntry& l = modGlobal::Layers[1];
    EXPECT_EQ(l.Name, "手書き.層0001");
    EXPECT_EQ(l.MaxScale, vb::Currency::fromDouble(250000.1234));
    EXPECT_FALSE(l.BMPUseScale);
    EXPECT_EQ(l.BMPMinScale, 1);
    EXPECT_EQ(l.BMPMaxScale, 1);
    EXPECT_FALSE(l.IsLabelOnly);
    EXPECT_FALSE(l.IsSubLayer);
    // A missing height column gives 0, whereas a column that is present but Null gives 1.
    EXPECT_EQ(l.ZMin, 0);
    EXPECT_EQ(l.ZMax, 0);
}

TEST_F(LayerTable, TheTemplateSettingsFileSavesNothing) {
    insertRow(1, "KEEP");
    // With an empty array, a save that went ahead would delete the row, so KEEP surviving proves
    // that nothing was written.
    modGlobal::Layers.reset();
    EXPECT_FALSE(SaveLayerTable((dir.path() / "dorn.ini").string()));
    // The same file spelled with a detour. No "sub" folder is created here, so recognising the
    // path cannot depend on its existence.
    EXPECT_FALSE(SaveLayerTable((dir.path() / "sub" / ".." / "dorn.ini").string()));
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:KEEP"}));
}

TEST_F(LayerTable, ASaveThatFailsHalfWayLeavesTheTableAsItWas) {
    insertRow(1, "OLD1");
    insertRow(2, "OLD2");
    auto& layers = modGlobal::Layers;
    layers.resize(4);
    for (int i = 1; i <= 4; ++i) layers[i] = sample("N" + std::to_string(i), i);
    // Fails on the third insert, when new rows 1 and 2 are already written. The save has to undo
    // those and also bring back the old rows.
    db().Execute(
        "CREATE TRIGGER [fail] BEFORE INSERT ON [T_レイヤ] WHEN NEW.[No] = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    {
        ui::MessageBoxRecorder rec;
        EXPECT_FALSE(SaveLayerTable(projectFile));
        ASSERT_EQ(rec.boxes().size(), 1u);
        EXPECT_EQ(rec.boxes()[0].title, "エラーメッセージ");
    }
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:OLD1", "2:OLD2"}));

    // A value the column refuses fails the same way.
    db().Execute("DROP TRIGGER [fail]");
    // One character more than the 255 the column takes, again in the third entry so that two
    // inserts come first.
    layers[3].Name = std::string(256, 'x');
    {
        ui::MessageBoxRecorder rec;
        EXPECT_FALSE(SaveLayerTable(projectFile));
        EXPECT_EQ(rec.boxes().size(), 1u);
    }
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:OLD1", "2:OLD2"}));

    // The next save that can succeed writes the whole array; the project transaction
    // itself was never given up.
    layers[3].Name = "短い";
    EXPECT_TRUE(SaveLayerTable(projectFile));
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:N1", "2:N2", "3:N3", "4:N4"}));
    EXPECT_EQ(modGlobal::DbWorkspace->TransactionLevel(), 1);
}

TEST_F(LayerTable, AFailedLoadMakesTheNextSaveRefuse) {
    insertRow(1, "A");
    insertRow(2, "B", {{"Type", 70000}});  // does not fit a 16-bit field
    insertRow(3, "C");
    ui::MessageBoxRecorder rec;
    ASSERT_FALSE(LoadLayerTable());
    EXPECT_NE(rec.boxes().at(0).text.find("(6)"), std::string::npos);
    rec.clear();

    // Memory holds only the rows read before the failure. Writing that array would delete B and C
    // from the table, so the save must refuse and say so.
    EXPECT_FALSE(SaveLayerTable(projectFile));
    ASSERT_EQ(rec.boxes().size(), 1u);
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"1:A", "2:B", "3:C"}));

    // Once the table reads whole again, saving works.
    db().Execute("UPDATE [T_レイヤ] SET [Type]=2 WHERE [Code]='B'");
    // A complete load lifts the refusal; correcting the row in the table is not enough by itself.
    ASSERT_TRUE(LoadLayerTable());
    EXPECT_TRUE(SaveLayerTable(projectFile));

    // Another project's database is not held back by this one's failed load.
    db().Execute("UPDATE [T_レイヤ] SET [Type]=70000 WHERE [Code]='B'");
    ASSERT_FALSE(LoadLayerTable());
    modDB::CloseDb(modGlobal::ProjDb);
    const std::string other = (dir / "別.mdb").string();
    std::filesystem::copy_file(test::binDir() / "dorn.mdb", other);
    ASSERT_TRUE(modDB::OpenDb(other, modGlobal::ProjDb, modDB::ConnectString()));
    // The array is still the partial one from the failed load, but the refusal belongs to the
    // database that was read, not to the array.
    EXPECT_TRUE(SaveLayerTable(projectFile));
}

TEST_F(LayerTable, CheckAttributeTable) {
    EXPECT_FALSE(CheckAttributeTable("0001"));
    // The table is created on the open database, so a list of tables taken at open time would miss
    // it.
    db().Execute("CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER)");  // made after the open
    db().Execute("CREATE TABLE [A_road] ([Group] INTEGER, [DatID] INTEGER)");
    EXPECT_TRUE(CheckAttributeTable("0001"));
    EXPECT_TRUE(CheckAttributeTable("road"));
    // SQLite itself ignores letter case in table names, so the check must compare the stored name
    // and not just try to open the table.
    EXPECT_FALSE(CheckAttributeTable("ROAD"));  // letter case counts
    EXPECT_FALSE(CheckAttributeTable("roa"));
    modDB::CloseDb(modGlobal::ProjDb);
    EXPECT_FALSE(CheckAttributeTable("0001"));  // no database: false, no box
}
