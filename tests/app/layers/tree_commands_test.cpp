// The layer panel's delete and move-up commands on a fixture project: what the tables, the
// layer table, the map and the tree hold afterwards.

#include <QTreeWidgetItem>

#include <fstream>
#include <sstream>

#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/support/layers_changed.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Reads in binary mode so that a comparison sees the exact bytes. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the panel on a recording host, on top of the map and database of BridgeFixture. The menu
// handlers are called directly, so a test builds its layers, calls SetNodeList, selects a key,
// queues the answer to any message box and only then runs the command.
class TreeCommands : public BridgeFixture {
protected:
    RecordingHost host;
    std::unique_ptr<frmLayer> panel;
    // The panel's tree follows the layer set, as the program wires it.
    LayersChangedRecorder follow{[this] {
        // The panel is made last in SetUp and dropped first in TearDown. The check keeps a layer
        // change announced outside that span from reaching a null pointer.
        if (panel) panel->SetNodeList();
    }};
    ui::MessageBoxRecorder boxes;
    std::string dbFile;

    void SetUp() override {
        BridgeFixture::SetUp();
        dbFile = dir.filePath("p.mdb").toStdString();
        host.control = &map;
        G::ProjName = "計画";
        G::MainTitle = "Dorn";
        G::ProjFilePath = dir.filePath("p.kvp").toStdString();
        G::RasterSettings.reset();
        G::RasterDrawMode = true;
        // The modified flag is global and would otherwise carry over from an earlier test; the
        // cancel test needs it to start out false.
        dorn::SetModified(false);
        panel = std::make_unique<frmLayer>(host);
    }
    void TearDown() override {
        // The panel goes before the base fixture tears down, while the map that its host points to
        // is still there.
        panel.reset();
        G::RasterSettings.reset();
        G::RasterDrawMode = false;
        BridgeFixture::TearDown();
    }

    // Adds a layer with one line feature in the map, an entry in the layer table and one row in
    // each of the three tables below, so that a delete has something to remove everywhere. With
    // attrTable it also gets an attribute table, which the tests look up as "A_" plus the code.
    // Returns the index for entry(); the first layer has index 1.
    std::int32_t layerNamed(const std::string& code, const std::string& name, bool attrTable) {
        addFeature(code, 1, 1, LTypeLine, {0, 1}, {0, 1});
        const auto i = addLayer(code, LTypeLine);
        entry(i).Name = name;
        entry(i).HasAttrTable = attrTable;
        if (attrTable) attributeTable(code, {"名称"}, {{1, 1, "x"}});
        for (const char* t : {"T_サブレイヤ", "T_サブレイヤ条件", "T_サブレイヤ設定"})
            db().Execute("INSERT INTO [" + std::string(t) + "] ([Code]) VALUES (?)", {code});
        return i;
    }
    std::int64_t count(const std::string& sql) { return db().OpenRecordset(sql)->Get(0).toInt(); }
    // Sets the key in the tree data and in the widget alike, as there is no mouse click to keep
    // the two in step.
    void select(const std::string& key) {
        panel->tree().selected = key;
        panel->xTreeView->selectNode(QString::fromStdString(key));
    }
    std::vector<std::string> codesInOrder() {
        std::vector<std::string> out;
        // An entry whose code was cleared is listed as "-" plus its name, for example "-消去済", so
        // its place can still be checked.
        for (const auto& e : G::Layers) out.push_back(e.Code.empty() ? "-" + e.Name : e.Code);
        return out;
    }
    std::vector<std::string> storedCodes() {
        std::vector<std::string> out;
        auto rs = db().OpenRecordset("SELECT [No], [Code] FROM [T_レイヤ] ORDER BY [No]");
        // Besides collecting the codes, this checks that [No] runs 1, 2, 3 without gaps: stored
        // numbers 1, 2, 4 would fail at the third row.
        for (std::int64_t no = 1; !rs->Eof(); rs->MoveNext(), ++no) {
            EXPECT_EQ(rs->Get(0).toInt(), no);
            out.push_back(rs->Get(1).toString());
        }
        return out;
    }
};

// The group "A" holds the names that begin with "A.", so "A.B" and "A.B.C" go while "AB.C" stays,
// though it starts with the same letter.
TEST_F(TreeCommands, DeletingAGroupDropsItsTablesAndRowsOnly) {
    const auto ab = layerNamed("L1", "A.B", true);
    const auto abc = layerNamed("L2", "A.B.C", false);
    const auto other = layerNamed("L3", "AB.C", true);
    const auto gone = addLayer("L4", LTypeLine);
    entry(gone).Name = "A.D";
    entry(gone).Code.clear();  // deleted before, table not reloaded
    LinkDefinition link;
    link.Code = "L1";
    G::LinkDefinitions.append(link);
    G::SelectionFilterOn = true;
    panel->SetNodeList();
    select("Feature.A");
    // The box is raised inside the command, so its answer has to be waiting beforehand.
    boxes.answer(ui::ResOk);
    panel->mnuLayerDel_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "この階層グループのレイヤを全て削除します。\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, 49);
    EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
    EXPECT_FALSE(db().TableExists("A_L1"));
    EXPECT_TRUE(db().TableExists("A_L3"));
    // layerNamed gave each code one row per table: L1 and L2 must now count 0 and L3 still 1.
    for (const char* t : {"T_サブレイヤ", "T_サブレイヤ条件", "T_サブレイヤ設定"}) {
        EXPECT_EQ(count("SELECT COUNT(*) FROM [" + std::string(t) + "] WHERE [Code] IN ('L1', 'L2')"), 0) << t;
        EXPECT_EQ(count("SELECT COUNT(*) FROM [" + std::string(t) + "] WHERE [Code] = 'L3'"), 1) << t;
    }
    EXPECT_TRUE(entry(ab).Code.empty());
    EXPECT_TRUE(entry(abc).Code.empty());
    EXPECT_EQ(entry(other).Code, "L3");
    EXPECT_EQ(entry(ab).Name, "A.B");  // the entry keeps its place and fields
    // Like the layer entry, the link definition stays at its index and only loses its code.
    EXPECT_TRUE(G::LinkDefinitions[1].Code.empty());
    EXPECT_EQ(datum("L1", 1, 1), nullptr);
    EXPECT_EQ(datum("L2", 1, 1), nullptr);
    EXPECT_NE(datum("L3", 1, 1), nullptr);
    EXPECT_FALSE(G::SelectionFilterOn);
    EXPECT_TRUE(G::IsModified);
    // The test does not call SetNodeList again, so the node can only be missing because the tree
    // was rebuilt in the course of the command.
    EXPECT_EQ(panel->tree().Find("Feature.A"), nullptr);
    EXPECT_NE(panel->tree().Find("Feature.AB.C"), nullptr);
    EXPECT_TRUE(boxes.boxes().size() == 1u);
}

TEST_F(TreeCommands, CancelChangesNothing) {
    layerNamed("L1", "A.B", true);
    RasterSettingEntry r;
    r.Name = "写真";
    G::RasterSettings.append(r);
    db().Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName]) VALUES (1, 'RST0001', 'a.tif')");
    panel->SetNodeList();
    // A layer, a group and a raster in turn, all on one project: a change made in one round would
    // still show in the later ones.
    for (const char* key : {"Feature.A.B", "Feature.A", "Feature.ラスタ.写真"}) {
        boxes.answer(ui::ResCancel);
        select(key);
        panel->mnuLayerDel_Click();
        EXPECT_EQ(entry(1).Code, "L1") << key;
        EXPECT_TRUE(db().TableExists("A_L1")) << key;
        EXPECT_EQ(G::RasterSettings.UBound(), 1) << key;
        EXPECT_EQ(count("SELECT COUNT(*) FROM [T_ラスタ]"), 1) << key;
        EXPECT_NE(panel->tree().Find(key), nullptr) << key;
        EXPECT_FALSE(G::IsModified) << key;
    }
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[0].text, "このレイヤを削除します。\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[2].text, "このラスタを削除します。\nよろしいですか？");
}

TEST_F(TreeCommands, DeletingTheSecondOfThreeRasterLayers) {
    for (const char* name : {"一", "二", "三"}) {
        RasterSettingEntry r;
        r.Name = name;
        G::RasterSettings.append(r);
    }
    int no = 1;
    // The second raster has two rows, No 2 and No 4, and both must go. RST0003 then becomes
    // RST0002, since the code follows the raster's position, while the row keeps its file name
    // RST0003.tif.
    for (const char* code : {"RST0001", "RST0002", "RST0003", "RST0002"})
        db().Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName]) VALUES (?, ?, ?)",
                     {no++, code, std::string(code) + ".tif"});
    panel->SetNodeList();
    select("Feature.ラスタ.二");
    boxes.answer(ui::ResOk);
    panel->mnuLayerDel_Click();
    std::vector<std::string> codes;
    auto rs = db().OpenRecordset("SELECT [RstCode], [FileName] FROM [T_ラスタ] ORDER BY [No]");
    for (; !rs->Eof(); rs->MoveNext()) codes.push_back(rs->Get(0).toString() + "=" + rs->Get(1).toString());
    EXPECT_EQ(codes, (std::vector<std::string>{"RST0001=RST0001.tif", "RST0002=RST0003.tif"}));
    ASSERT_EQ(G::RasterSettings.UBound(), 2);
    EXPECT_EQ(G::RasterSettings[2].Name, "三");
    EXPECT_EQ(panel->tree().Find("Feature.ラスタ.二"), nullptr);
    EXPECT_NE(panel->tree().Find("Feature.ラスタ.三"), nullptr);
    EXPECT_EQ(host.reloads, 1);  // load-by-view: the view's images again
    EXPECT_TRUE(G::IsModified);
}

// The table starts as R1, K1, the entry without code, R2, B1, while the tree shows R1 and R2
// together under 道路. A move puts the layers in tree order, so it also gathers scattered groups;
// the entry without a code ends up last and is not stored.
TEST_F(TreeCommands, MovingUpRewritesTheLayerTable) {
    layerNamed("R1", "道路.国道", false);
    layerNamed("K1", "河川.一級", false);
    const auto gone = addLayer("X", LTypeLine);
    entry(gone).Code.clear();
    entry(gone).Name = "消去済";
    layerNamed("R2", "道路.県道", false);  // scattered from its group in the table
    layerNamed("B1", "建物", false);
    ASSERT_TRUE(modFunc::SaveLayerTable(G::ProjFilePath));
    panel->SetNodeList();
    // 河川 moves above 道路: its whole subtree in one block.
    select("Feature.河川");
    panel->mnuTreeMoveUp_Click();
    EXPECT_EQ(codesInOrder(), (std::vector<std::string>{"K1", "R1", "R2", "B1", "-消去済"}));
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"K1", "R1", "R2", "B1"}));
    // Root and All come first, at 0 and 1, so 2 is the topmost group.
    EXPECT_EQ(panel->xTreeView->keys().indexOf("Feature.河川"), 2);
    // A first child: nothing happens.
    select("Feature.河川");
    panel->mnuTreeMoveUp_Click();
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"K1", "R1", "R2", "B1"}));
    // A layer among its siblings.
    select("Feature.道路.県道");
    panel->mnuTreeMoveUp_Click();
    EXPECT_EQ(storedCodes(), (std::vector<std::string>{"K1", "R2", "R1", "B1"}));
    EXPECT_TRUE(boxes.boxes().empty());
}

// 基盤.川 is a layer itself and also the prefix of 基盤.川.支流. Moving it takes both past A as one block:
// A, B, C becomes B, C, A and not B, A, C.
TEST_F(TreeCommands, ALayerMovesWithTheLayersNamedBelowIt) {
    layerNamed("A", "基盤.道", false);
    layerNamed("B", "基盤.川", false);
    layerNamed("C", "基盤.川.支流", false);
    panel->SetNodeList();
    select("Feature.基盤.川");
    panel->mnuTreeMoveUp_Click();
    EXPECT_EQ(codesInOrder(), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(TreeCommands, ClosingWithoutSavingLeavesTheFileAsItWas) {
    layerNamed("L1", "A.B", true);
    layerNamed("L2", "C", true);
    ASSERT_TRUE(modFunc::SaveLayerTable(G::ProjFilePath));
    // Committing and closing first puts the layers on disk, so that the bytes taken next are those
    // of a saved project. The second CloseDb comes without a commit, and the edits must vanish
    // with it.
    G::DbWorkspace->CommitTrans();
    modDB::CloseDb(G::ProjDb);
    const std::string before = bytesOf(dbFile);
    ASSERT_TRUE(modDB::OpenDb(dbFile, G::ProjDb, modDB::ConnectString()));
    panel->SetNodeList();
    select("Feature.C");
    panel->mnuTreeMoveUp_Click();
    select("Feature.A");
    boxes.answer(ui::ResOk);
    panel->mnuLayerDel_Click();
    // Shows that the delete did take place in the open database; without this, equal bytes at the
    // end would prove nothing.
    ASSERT_FALSE(db().TableExists("A_L1"));
    modDB::CloseDb(G::ProjDb);
    EXPECT_EQ(bytesOf(dbFile), before);
}

TEST_F(TreeCommands, MenuEnablesTheLayerCommands) {
    layerNamed("L1", "A.B", false);
    layerNamed("L2", "A.C", false);
    panel->SetNodeList();
    panel->show();
    panel->xTreeView->expandAll();
    // The node needs a real rectangle to be pressed on, which is why the panel is shown and the
    // tree expanded before: a row inside a collapsed group has no valid one.
    const auto at = panel->xTreeView->visualItemRect(panel->xTreeView->nodeItem("Feature.A.C")).center();
    ASSERT_TRUE(panel->xTreeView_RightPress(at, false));
    EXPECT_TRUE(panel->menuItems[12]->isEnabled());
    // Move up is enabled because A.C is the second child of its group; a first child would have it
    // disabled.
    EXPECT_TRUE(panel->menuItems[16]->isEnabled());
    // The layer dialogs open on a layer without attribute table, all but the ones that need it.
    for (int i : {4, 5, 6, 11, 13, 14, 15}) EXPECT_TRUE(panel->menuItems[i]->isEnabled()) << i;
    for (int i : {7, 8, 9}) EXPECT_FALSE(panel->menuItems[i]->isEnabled()) << i;
}

}  // namespace
