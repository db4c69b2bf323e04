#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_templates.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using namespace dorn::modFunc;
using dorn::test::TempDir;

namespace {

// A program folder with the shipped system database and an open project database.
struct LayerTemplates : ::testing::Test {
    TempDir dir;

    void SetUp() override {
        modGlobal::SetAppPath(dir.path());
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        std::filesystem::copy_file(test::binDir() / "dornsys.mdb", dir / "dornsys.mdb");
        std::filesystem::copy_file(test::binDir() / "dorn.mdb", dir / "p.mdb");
        ASSERT_TRUE(modDB::OpenDb((dir / "p.mdb").string(), modGlobal::ProjDb, modDB::ConnectString()));
    }
    void TearDown() override {
        modDB::CloseDb(modGlobal::ProjDb);
        modGlobal::DbWorkspace->Close();
        modGlobal::DbWorkspace.reset();
        modGlobal::Layers.reset();
        modGlobal::SetAppPath({});
    }
    // Runs SQL on the system database outside the program's handles.
    void onSystemDb(const std::vector<std::string>& statements) {
        auto db = modGlobal::DbWorkspace->OpenDatabase(dir / "dornsys.mdb", {false, false});
        for (const auto& s : statements) db->Execute(s);
        db->Close();
    }
    std::int32_t rowsOf(const std::string& table) {
        auto db = modGlobal::DbWorkspace->OpenDatabase(dir / "dornsys.mdb", {false, false});
        auto rs = db->OpenRecordset("SELECT Count(*) AS n FROM [" + table + "]", dao::RecordsetType::ForwardOnly);
        const auto n = static_cast<std::int32_t>(rs->Get("n").toInt());
        rs.reset();
        db->Close();
        return n;
    }
    std::vector<std::string> codes() {
        std::vector<std::string> out;
        for (const auto& l : modGlobal::Layers) out.push_back(l.Code);
        return out;
    }
};

LayerEntry existing(const std::string& code, const std::string& fileType) {
    LayerEntry l;
    l.Code = code;
    l.FileType = fileType;
    return l;
}

}  // namespace

TEST_F(LayerTemplates, EditTemplatesAreAppendedOncePerProject) {
    // Rows stored out of order come in No order.
    onSystemDb({"UPDATE [L_EDIT] SET [No]=10 WHERE [Code]='EDIT0001'"});
    modGlobal::Layers.append(existing("SHP0001", "SHP"));
    ui::MessageBoxRecorder rec;
    ASSERT_TRUE(LoadLayerTemplates("EDIT", ""));
    EXPECT_EQ(codes(), (std::vector<std::string>{"SHP0001", "EDIT0002", "EDIT0003", "EDIT0004", "EDIT0005", "EDIT0001"}));
    const LayerEntry& point = modGlobal::Layers[6];
    EXPECT_EQ(point.Name, "手書き.ポイント");
    EXPECT_EQ(point.FileType, "EDIT");
    EXPECT_EQ(point.Color, 255);  // R 255
    EXPECT_FALSE(point.FillMode);  // stored True: outline drawn
    EXPECT_TRUE(point.IsEdit);
    EXPECT_FALSE(point.HasAttrTable);

    // Once the kind is there nothing more is appended, but the flags are refreshed.
    modGlobal::ProjDb->Execute("CREATE TABLE [A_EDIT0003] ([Group] INTEGER, [DatID] INTEGER)");
    EXPECT_FALSE(LoadLayerTemplates("EDIT", ""));
    EXPECT_EQ(modGlobal::Layers.UBound(), 6);
    EXPECT_TRUE(modGlobal::Layers[3].HasAttrTable);
    EXPECT_TRUE(rec.boxes().empty());
}

TEST_F(LayerTemplates, ACodeOnlyChecksThatTheTemplateExists) {
    struct Case {
        const char* kind;
        const char* code;
        bool appended;
    } cases[] = {
        {"DM", "DM99999", false},  // not a template code, though the table has rows
        {"DM", "a'b", false},      // a quote cannot change the query
        {"DM", "DM21012", true},   // all rows come, not only that one
        {"SHP", "", false},        // no template table
        {"dm", "", false},         // kinds compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.code);
        modGlobal::Layers.reset();
        ui::MessageBoxRecorder rec;
        EXPECT_EQ(LoadLayerTemplates(c.kind, c.code), c.appended);
        EXPECT_EQ(modGlobal::Layers.UBound(), c.appended ? rowsOf("L_DM") : 0);
        EXPECT_TRUE(rec.boxes().empty());
    }
}

TEST_F(LayerTemplates, NullsAndTheColumnsOfOlderSystemDatabases) {
    onSystemDb({"UPDATE [L_HTF] SET [FontName]=NULL, [BMPPath]=NULL, [BMPAPath]=NULL, [FontStyle]=NULL, "
                "[ColorR2]=10, [ColorG2]=20, [ColorB2]=NULL, [ZMax]=NULL",
                "ALTER TABLE [L_HTF] DROP COLUMN [BMPUseScale]", "ALTER TABLE [L_HTF] DROP COLUMN [BMPMinScale]",
                "ALTER TABLE [L_HTF] DROP COLUMN [IsSubLayer]", "ALTER TABLE [L_HTF] DROP COLUMN [ZMin]",
                "UPDATE [L_HTF] SET [MinScale]=250, [MaxScale]=50000.5"});
    ui::MessageBoxRecorder rec;
    ASSERT_TRUE(LoadLayerTemplates("HTF", ""));
    EXPECT_TRUE(rec.boxes().empty());
    ASSERT_EQ(modGlobal::Layers.UBound(), 4);
    for (const auto& l : modGlobal::Layers) {
        EXPECT_EQ(l.FontName, "");
        EXPECT_EQ(l.BMPPath, "");
        EXPECT_EQ(l.BMPAPath, "");
        EXPECT_EQ(l.FontStyle, 0);
        // The second colour serves the labels and the ramp.
        EXPECT_EQ(l.FontColor, 10 + 256 * 20);
        EXPECT_EQ(l.Color2, l.FontColor);
        // Without BMPUseScale the bitmaps take the layer's own range, unless a range
        // column is there.
        EXPECT_FALSE(l.BMPUseScale);
        EXPECT_EQ(l.BMPMinScale, 250);
        EXPECT_EQ(l.BMPMaxScale, 1);  // that column is still there and holds 1
        EXPECT_FALSE(l.IsSubLayer);
        EXPECT_EQ(l.ZMax, 1);
        EXPECT_EQ(l.ZMin, 0);
    }
}

TEST_F(LayerTemplates, ANullInARequiredColumnStopsWithTheErrorBox) {
    onSystemDb({"UPDATE [L_DM] SET [Type]=NULL WHERE [No]=3"});
    ui::MessageBoxRecorder rec;
    EXPECT_FALSE(LoadLayerTemplates("DM", ""));
    ASSERT_EQ(rec.boxes().size(), 1u);
    EXPECT_EQ(rec.boxes()[0].title, "エラーメッセージ");
    // The two rows before stay, the failing one keeps what was read of it.
    ASSERT_EQ(modGlobal::Layers.UBound(), 3);
    EXPECT_EQ(modGlobal::Layers[3].Name, "DM.境界.郡市・東京都の区界");
    EXPECT_EQ(modGlobal::Layers[3].Code, "DM11032");
}

TEST_F(LayerTemplates, TemplateExists) {
    for (const char* kind : {"DM", "河川基盤", "数値地図2500", "数値地図25000", "HTF", "EDIT", "JPGIS"}) {
        EXPECT_TRUE(LayerTemplateExists(kind, "")) << kind;
    }
    EXPECT_FALSE(LayerTemplateExists("SHP", ""));
    EXPECT_TRUE(LayerTemplateExists("JPGIS", "BldA"));
    EXPECT_FALSE(LayerTemplateExists("JPGIS", "FG-GML"));
}

TEST_F(LayerTemplates, MissingSystemDatabase) {
    std::filesystem::remove(dir / "dornsys.mdb");
    ui::MessageBoxRecorder rec;
    EXPECT_FALSE(LoadLayerTemplates("EDIT", ""));
    EXPECT_FALSE(LayerTemplateExists("EDIT", ""));
    EXPECT_EQ(modGlobal::Layers.UBound(), 0);
    ASSERT_FALSE(rec.boxes().empty());
    EXPECT_NE(rec.boxes()[0].text.find("ＤＢが見つかりません"), std::string::npos);
}
