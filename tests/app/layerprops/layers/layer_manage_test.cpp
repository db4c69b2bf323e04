// Adding, copying, renaming and moving layers on a real map control and project database;
// the raster properties; the options of dropped files.

#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/layerprops/layers/frmLayerAdd.h"
#include "app/layerprops/layers/frmLayerRename.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layerprops/layers/frmRasterProperty.h"
#include "app/layerprops/layers/modLayerManage.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_table.h"
#include "common/ui/numberbox.h"
#include "tests/app/layerprops/pages/page_fixture.h"
#include "tests/support/com_registry.h"
#include "tests/support/ring_readback.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace M = dorn::modLayerManage;

namespace {

// Layer names are paths separated by dots, with the groups first and the layer's own name last.
// The layer list and the raster settings are globals that count from 1 and outlive a test, so the
// raster settings are cleared before and after it.
class LayerManage : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        G::RasterSettings.reset();
        G::ProjFilePath.clear();
    }
    void TearDown() override {
        G::RasterSettings.reset();
        PageFixture::TearDown();
    }
    // Adds a layer under its full path and returns its index. The file type SHP sets it apart from
    // layers made by the dialogs, which carry ADD; that matters when the next free code is worked
    // out.
    std::int32_t named(const std::string& code, const std::string& name, std::int16_t type = 2) {
        const auto i = addLayer(code, type);
        entry(i).Name = name;
        entry(i).FileType = "SHP";
        return i;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : G::Layers) out.push_back(e.Name);
        return out;
    }
    std::string shell(const std::string& query) {
        // The shell is a separate process and sees only committed data. The transaction is
        // therefore committed and a new one begun at once, so the workspace still has one open
        // afterwards. The query stands in double quotes on the command line and must not contain
        // any itself. Error text is merged into the result, which makes a comparison fail visibly.
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        return test::runCommand("sqlite3 -separator '|' '" + dir.filePath("p.mdb").toStdString() + "' \"" + query +
                                "\" 2>&1")
            .out;
    }
    // Prints the path of the program if there is one, so empty output means that it is not
    // installed.
    bool haveShell() { return !test::runCommand("command -v sqlite3").out.empty(); }
    std::int64_t storedRows(const std::string& code) {
        auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [T_レイヤ] WHERE [Code]=?", dao::RecordsetType::Snapshot, {code});
        return rs->Get(0).toInt();
    }
};

TEST_F(LayerManage, AddMakesAnEmptyLayerInTheGroupOfTheNode) {
    named("0001", "道路.国道.R1");
    // A layer's node and its group's node lead to the same place: a layer's own name is cut off, a
    // path ending in a dot is kept whole.
    for (const std::string node : {"道路.国道.R1", "道路.国道."}) {
        frmLayerAdd add(host, &host.main);
        add.NodePath = node;
        add.Form_Load();
        EXPECT_EQ(add.txtLName->text(), "道路.国道.");
        EXPECT_EQ(add.cmbLayType->count(), 4);
        // Position 1 of the type list stands for layer type 2, as checked below.
        add.cmbLayType->setCurrentIndex(1);
        add.txtNewName->setText("県道");
        ASSERT_TRUE(add.cmdOk_Click());
    }
    ASSERT_EQ(G::Layers.UBound(), 3);
    // Entry 1 is the layer from the start of the test; the two added ones follow as 2 and 3.
    const LayerEntry& a = entry(2);
    EXPECT_EQ(a.Code, "ADD0001");
    EXPECT_EQ(a.Name, "道路.国道.県道");
    EXPECT_EQ(a.Type, 2);
    EXPECT_TRUE(a.Draw && a.IsActive && a.IsEdit);
    EXPECT_EQ(a.MinScale, 1);
    EXPECT_EQ(a.MaxScale.toDouble(), 500000);
    EXPECT_EQ(a.Index, 200);
    EXPECT_EQ(a.FileType, "ADD");
    EXPECT_FALSE(a.HasAttrTable);
    // The second one counts on and is made unique.
    EXPECT_EQ(entry(3).Code, "ADD0002");
    EXPECT_EQ(entry(3).Name, "道路.国道.県道[2]");
    // The fixture starts at 2 and each new layer takes one number, so the second layer owns group
    // 4 in the map's store.
    EXPECT_EQ(G::ProjMaxGroupNo, 4);
    EXPECT_NE(layer("ADD0001"), nullptr);
    EXPECT_GE(ctrl->store().FindGroupSlot("ADD0002", 4), 0);
    // The layer table is written as part of OK, not left for a later save of the project.
    EXPECT_EQ(storedRows("ADD0002"), 1);
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(host.treeRebuilds, 2);
}

TEST_F(LayerManage, AddRefusesATakenCodeBeforeTouchingAnything) {
    named("ADD0001", "他.ADD0001");  // a code of that shape under another file type
    frmLayerAdd add(host, &host.main);
    add.NodePath = "道路.";
    add.Form_Load();
    // The proposed number counts layers of file type ADD, so the SHP layer holding this code is
    // not noticed until OK compares codes over the whole list.
    ASSERT_EQ(add.txtLCode->text(), "ADD0001");
    add.txtNewName->setText("新");
    EXPECT_FALSE(add.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{M::CodeInUseMessage("ADD0001")}));
    // The comparison comes before any change: no entry, no group number, no map layer and no
    // rebuild of the tree.
    EXPECT_EQ(G::Layers.UBound(), 1);
    EXPECT_EQ(G::ProjMaxGroupNo, 2);
    EXPECT_EQ(layer("ADD0001"), nullptr);
    EXPECT_FALSE(G::IsModified);
    EXPECT_EQ(host.treeRebuilds, 0);
}

// The last group number handed out, a new layer takes none: told, nothing made.
TEST_F(LayerManage, AddTakesNoGroupNumberPastTheLast) {
    G::ProjMaxGroupNo = G::kMaxGroupNo;
    const auto layers = G::Layers.UBound();
    frmLayerAdd add(host, &host.main);
    add.NodePath = "道路.";
    add.Form_Load();
    add.txtNewName->setText("新");
    EXPECT_FALSE(add.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{G::kGroupNumbersUsedUp}));
    // The counter stays at its limit instead of running past it, and the check comes before the
    // layer is made on the map.
    EXPECT_EQ(G::ProjMaxGroupNo, G::kMaxGroupNo);
    EXPECT_EQ(G::Layers.UBound(), layers);
    EXPECT_EQ(layer("ADD0001"), nullptr);
    EXPECT_FALSE(G::IsModified);
}

TEST_F(LayerManage, AddRefusesAnEmptyNameAndAddsRasterLayers) {
    frmLayerAdd add(host, &host.main);
    add.NodePath = "道路.";
    add.Form_Load();
    EXPECT_FALSE(add.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"レイヤ名を入力してください。"}));
    EXPECT_EQ(G::Layers.UBound(), 0);

    for (const char* n : {"a", "b", "c"}) G::RasterSettings.append(RasterSettingEntry{-1, n, 1, {}});
    frmLayerAdd raster(host, &host.main);
    // This node switches the dialog to rasters: one layer type, codes starting with RST, and an
    // entry in the raster settings instead of the layer list. Three settings exist, so the next
    // code is RST0004.
    raster.NodePath = "ラスタ.";
    raster.Form_Load();
    EXPECT_EQ(raster.cmbLayType->count(), 1);
    EXPECT_EQ(raster.cmbLayType->itemText(0), "ラスタ");
    EXPECT_EQ(raster.txtLCode->text(), "RST0004");
    raster.txtNewName->setText("写真");
    ASSERT_TRUE(raster.cmdOk_Click());
    ASSERT_EQ(G::RasterSettings.UBound(), 4);
    const auto& r = G::RasterSettings[4];
    // The name is stored without the ラスタ. prefix of its node.
    EXPECT_EQ(r.Name, "写真");
    EXPECT_EQ(r.MinScale, 1);
    EXPECT_EQ(r.MaxScale.toDouble(), 200000);
    EXPECT_NE(r.Show, 0);
    EXPECT_TRUE(G::IsModified);
}

class LayerCopy : public LayerManage {
protected:
    std::int32_t source = 0;
    void SetUp() override {
        LayerManage::SetUp();
        // The figures below use groups 3 and 7, so the highest group number handed out has to be
        // at least 7.
        G::ProjMaxGroupNo = 7;
        // The points depend on the id, so a copy that mixed up two figures would be noticed; id 5
        // gets the x values 5, 10 and 3.5.
        for (int id : {5, 9}) addFeature("0001", 3, id, LTypeLine, {1.0 * id, 2.0 * id, 3.5}, {4, 5, 6.25});
        addFeature("0001", 7, 2, LTypeLine, {10, 20}, {30, 40});
        source = named("0001", "道路.国道");
        // The class flag, the label number and the label-only flag are set so that a test can see
        // the copy drop them, while font size and colour must carry over.
        entry(source).IsSubLayer = true;
        entry(source).HasAttrTable = true;
        entry(source).AtrLabNo = 1;
        entry(source).IsLabelOnly = true;
        entry(source).FontSize = 14;
        entry(source).Color = 0x123456;
        // Rows are tied to figures by group and id, the first two values.
        attributeTable("0001", {"名称", "幅員"}, {{3, 5, "東京", "12"}, {3, 9, "大阪", "8"}, {7, 2, "京都", ""}});
    }
    frmLayerCopy& open() {
        // Replaces the form of an earlier call, whose reference is then no longer valid. The name
        // and index must be set before Form_Load, which derives the proposed name and code from
        // them.
        form = std::make_unique<frmLayerCopy>(host, &host.main);
        form->LayerFullName = "道路.国道";
        form->LayerIndex = source;
        form->Form_Load();
        return *form;
    }
    std::unique_ptr<frmLayerCopy> form;
    std::vector<double> points(const std::string& code, int group, int id) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        // Returns the x values followed by the y values, or nothing if the figure does not exist.
        // The point count is asked for first, because the buffers must have their size before the
        // points are read into them.
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, count, active)) return {};
        std::vector<double> x(static_cast<std::size_t>(count)), y(x.size()), z(x.size());
        map.KvrGetDatPntEx(code, group, id, x, y, z);
        x.insert(x.end(), y.begin(), y.end());
        return x;
    }
};

TEST_F(LayerCopy, TheCopyKeepsFeaturesRowsAndSettings) {
    // With 国道 and 国道[2] both taken in this group, the dialog has to propose 国道[3].
    named("0002", "道路.国道[2]");
    auto& f = open();
    EXPECT_EQ(f.txtLayType->text(), "線");
    EXPECT_EQ(f.txtLName->text(), "道路.");
    EXPECT_EQ(f.txtLCode->text(), "ADD0001");
    EXPECT_EQ(f.txtNewName->text(), "国道[3]");
    ASSERT_TRUE(f.cmdOk_Click());

    // The copy is appended, so it is the last entry.
    const std::int32_t copy = G::Layers.UBound();
    const LayerEntry& c = entry(copy);
    EXPECT_EQ(c.Code, "ADD0001");
    EXPECT_EQ(c.Name, "道路.国道[3]");
    EXPECT_EQ(c.FileType, "ADD");
    EXPECT_EQ(c.Color, 0x123456);
    EXPECT_EQ(c.FontSize, 14);
    EXPECT_TRUE(c.HasAttrTable);
    // Neither the classes nor the labels were copied: the copy draws its own figures.
    EXPECT_FALSE(c.IsSubLayer);
    EXPECT_EQ(c.AtrLabNo, 0);
    EXPECT_TRUE(modBridge::LayerShown(c, 1000));
    for (auto [g, id] : std::vector<std::pair<int, int>>{{3, 5}, {3, 9}, {7, 2}})
        EXPECT_EQ(points("ADD0001", g, id), points("0001", g, id)) << g << "/" << id;
    // Figures missing on both sides would compare equal above; the count shows that the copies in
    // group 3 exist.
    EXPECT_EQ(map.KvrGetLayDatCnt("ADD0001", 3), 2);
    EXPECT_LT(ctrl->store().FindGroupSlot("ADD0001", 0), 0);  // no group without figures
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(host.treeRebuilds, 1);

    // Skipping ends the test, so the checks that need no shell come first.
    if (!haveShell()) GTEST_SKIP() << "no sqlite3 shell";
    // EXCEPT in both directions gives nothing when both tables hold the same set of rows. It
    // ignores repeated rows, so the number of rows is checked as well.
    EXPECT_EQ(shell("SELECT COUNT(*) FROM (SELECT * FROM A_0001 EXCEPT SELECT * FROM A_ADD0001)"), "0\n");
    EXPECT_EQ(shell("SELECT COUNT(*) FROM (SELECT * FROM A_ADD0001 EXCEPT SELECT * FROM A_0001)"), "0\n");
    EXPECT_EQ(shell("SELECT COUNT(*) FROM A_ADD0001"), "3\n");
    EXPECT_EQ(shell("SELECT Name, FileType FROM [T_レイヤ] WHERE Code='ADD0001'"), "道路.国道[3]|ADD\n");
}

// The parts of one multi-part feature are figures of one id: the copy takes each of them.
TEST_F(LayerCopy, EveryFigureOfAnIdIsCopied) {
    addFeature("0001", 3, 5, LTypeLine, {7, 8}, {9, 10});  // a second part of feature 5, after 9
    ASSERT_TRUE(open().cmdOk_Click());
    const LayerEntry& c = entry(G::Layers.UBound());
    // Walks the store's group in its own order and so sees every figure, also those that share an
    // id. Points are listed as x, y pairs here, unlike in points().
    const auto figures = [&](const std::string& code) {
        std::vector<std::pair<std::int32_t, std::vector<double>>> out;
        const auto& g = ctrl->store().group(ctrl->store().FindGroupSlot(code, 3));
        for (const auto& d : g.data) {
            std::vector<double> xy;
            for (const auto& p : d.points) xy.insert(xy.end(), {p.x, p.y});
            out.emplace_back(d.datID, xy);
        }
        return out;
    };
    ASSERT_EQ(figures(c.Code).size(), 3u);
    EXPECT_EQ(figures(c.Code), figures("0001"));
    // The second part of feature 5 was added after feature 9 and must keep that third place in the
    // copy.
    EXPECT_EQ(figures(c.Code)[2].second, (std::vector<double>{7, 9, 8, 10}));
}

// A polygon's copy is its rings written again: rings in (as the source's list holds them),
// the copy's list, the rings it reads back as and their fill, which is the source's.
TEST_F(LayerCopy, PolygonsReadBackAsTheRingsOfTheSource) {
    using XY = std::vector<std::pair<double, double>>;
    const XY square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const XY hole = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    // This hole starts at the square's own first vertex, so its first point equals the closing
    // point written just before it.
    const XY corner = {{0, 0}, {10, 20}, {20, 10}};
    struct Case {
        const char* what;
        XY in;
        std::vector<RingXY> out;  // empty: copied as it stands
    };
    // The points of a polygon form one list, and rings are told apart by their closing points. The
    // keyhole is a single outline that enters the hole along (0,50) to (40,50) and leaves the same
    // way. It must read back as two rings, with (0,50) staying on the outer one and (40,50) on the
    // hole.
    const Case cases[] = {
        {"a square and a hole", Cat({Closed(square), Closed(hole)}), {square, hole}},
        {"closing points written twice", Cat({Closed(square, 2), Closed(hole, 2)}), {square, hole}},
        {"a hole from the first vertex, its closing point twice", Cat({Closed(square), Closed(corner, 2)}),
         {square, corner}},
        {"a keyhole", Closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}, {40, 50}, {40, 40}, {60, 40},
                              {60, 60}, {40, 60}, {40, 50}, {0, 50}}),
         {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}}, {{40, 50}, {40, 40}, {60, 40}, {60, 60}, {40, 60}}}},
        {"an outline left open", {{0, 0}, {100, 0}, {100, 100}}, {}},
    };
    // Group 1 is the one group this test puts polygons in.
    G::ProjMaxGroupNo = 1;
    const std::int32_t polygons = named("0003", "区域.街区", LTypePolygon);
    int id = 0;
    for (const Case& c : cases) {
        std::vector<double> x, y, z;
        // The z value encodes the point's own x and y: (100, 0) gets 101 and (0, 100) gets 100001.
        // A z that ended up at another point is therefore recognised.
        for (const auto& [px, py] : c.in) x.push_back(px), y.push_back(py), z.push_back(1 + px + 1000 * py);
        map.KvrAddLayer("0003", 1, LTypePolygon, 10);
        ASSERT_TRUE(map.KvrAddDatEx("0003", 1, ++id, 0, x, y, z));
    }
    ASSERT_TRUE(M::CopyLayer(map, db(), polygons, "CP03", "区域.", "街区の写し"));
    // Ids start again from 1, so each case meets the figure it created above.
    id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& source = datum("0003", 1, ++id)->points;
        const auto& copy = datum("CP03", 1, id)->points;
        for (const auto& p : copy) EXPECT_EQ(p.z, 1 + p.x + 1000 * p.y);  // each point keeps its z
        // An outline without a closing point has no ring to write again, so its points must come
        // through unchanged.
        if (c.out.empty()) {
            EXPECT_EQ(copy.toVector(), source.toVector());
            continue;
        }
        const auto back = RingsReadBack(copy);
        EXPECT_EQ(Loops(back), Loops(c.out));
        // The window reaches 10 units beyond the square on each side, so fill spilling outside it
        // would count too. The comparison is with the source as it is read, not with the expected
        // rings.
        EXPECT_EQ(FillDifferences(back, RingsAsRead(source), -10, -10, 110, 110), 0);
    }
}

TEST_F(LayerCopy, AnyTableIsCopiedAndTheFlagFollowsIt) {
    // One attribute field.
    db().Execute("DROP TABLE [A_0001]");
    attributeTable("0001", {"名称"}, {{3, 5, "東京"}});
    auto& f = open();
    ASSERT_TRUE(f.cmdOk_Click());
    EXPECT_TRUE(entry(G::Layers.UBound()).HasAttrTable);
    EXPECT_TRUE(db().TableExists("A_ADD0001"));
    // No table at all.
    db().Execute("DROP TABLE [A_0001]");
    auto& g = open();
    g.txtNewName->setText("無");
    ASSERT_TRUE(g.cmdOk_Click());
    EXPECT_FALSE(entry(G::Layers.UBound()).HasAttrTable);
    EXPECT_EQ(entry(G::Layers.UBound()).AtrLabNo, 0);
    EXPECT_EQ(entry(G::Layers.UBound()).Name, "道路.無");
    // A typed name that is taken is made unique again on OK.
    auto& h = open();
    // 道路.国道 is the source and the first copy above took 国道[2], so the typed name becomes 国道[3].
    h.txtNewName->setText("国道");
    ASSERT_TRUE(h.cmdOk_Click());
    EXPECT_EQ(entry(G::Layers.UBound()).Name, "道路.国道[3]");
}

TEST_F(LayerCopy, AClashOrAFailedTableCopyChangesNothing) {
    named("ADD0001", "他");
    auto& f = open();
    EXPECT_FALSE(f.cmdOk_Click());
    // The code is compared before figures or table are touched, so neither exists under it
    // afterwards.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{M::CodeInUseMessage("ADD0001")}));
    EXPECT_EQ(G::Layers.UBound(), 2);
    EXPECT_EQ(map.KvrGetLayDatCnt("ADD0001", 3), 0);
    EXPECT_FALSE(db().TableExists("A_ADD0001"));

    // A table left under the new code: the copy stops before anything is made.
    G::Layers[2].Code = "XXX";
    attributeTable("ADD0001", {"x"}, {});
    boxes.clear();
    auto& g = open();
    EXPECT_FALSE(g.cmdOk_Click());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(G::Layers.UBound(), 2);
    // No figures were made, which shows that the attribute table is copied before the map is
    // changed.
    EXPECT_EQ(map.KvrGetLayDatCnt("ADD0001", 3), 0);
    EXPECT_FALSE(G::IsModified);
}

TEST_F(LayerManage, RenamesAndMovesByTheirCases) {
    // An empty refusal means that the call accepted the change. The first argument of the layer
    // calls is the index in the list, so 1 means the first name in before.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::function<std::string()> act;
        std::string refusal;
        std::vector<std::string> after;
    };
    // Group calls take the tree's key with its Feature. prefix, which layer names lack. Groups
    // match by whole parts of the path: renaming 道路 leaves 道路網.X alone. A dot in a typed name
    // opens a further group, so 旧.国道 gives 道路.旧.国道. A move keeps just the last part, turning
    // 道路.国道.R1 into 鉄道.R1.
    const std::vector<Case> cases = {
        {"layer to a sibling's name", {"道路.国道", "道路.県道"}, [] { return M::RenameLayer(1, "県道"); },
         "変更するレイヤ名と同一のレイヤ名が存在します。", {"道路.国道", "道路.県道"}},
        {"layer, other group has it", {"道路.国道", "鉄道.県道"}, [] { return M::RenameLayer(1, "県道"); }, "",
         {"道路.県道", "鉄道.県道"}},
        {"layer to its own name", {"道路.国道"}, [] { return M::RenameLayer(1, "国道"); }, "", {"道路.国道"}},
        {"layer into a new group", {"道路.国道"}, [] { return M::RenameLayer(1, "旧.国道"); }, "", {"道路.旧.国道"}},
        {"top group", {"道路.国道", "道路網.X"}, [] { return M::RenameGroup("Feature.道路", "交通"); }, "",
         {"交通.国道", "道路網.X"}},
        {"inner group", {"道路.国道.R1", "道路.国道.北.R2", "道路.県道.R3"},
         [] { return M::RenameGroup("Feature.道路.国道", "幹線"); }, "",
         {"道路.幹線.R1", "道路.幹線.北.R2", "道路.県道.R3"}},
        {"group to a sibling group", {"道路.国道.R1", "道路.県道.R3"},
         [] { return M::RenameGroup("Feature.道路.国道", "県道"); }, "変更する階層名と同一の階層名が存在します。",
         {"道路.国道.R1", "道路.県道.R3"}},
        {"group to its own name", {"道路.国道.R1"}, [] { return M::RenameGroup("Feature.道路.国道", "国道"); },
         "変更する階層名と同一の階層名が存在します。", {"道路.国道.R1"}},
        {"move to a listed group", {"道路.国道.R1"}, [] { return M::MoveLayer(1, "鉄道"); }, "", {"鉄道.R1"}},
        {"move with a new sub-group", {"道路.国道.R1"}, [] { return M::MoveLayer(1, "鉄道.地下"); }, "",
         {"鉄道.地下.R1"}},
        {"move where the name is taken", {"道路.国道.R1", "鉄道.R1"}, [] { return M::MoveLayer(1, "鉄道"); },
         "変更する階層内に同一のレイヤ名が存在します。", {"道路.国道.R1", "鉄道.R1"}},
        {"move into its own group", {"道路.国道.R1"}, [] { return M::MoveLayer(1, "道路.国道"); }, "",
         {"道路.国道.R1"}},
    };
    for (const auto& c : cases) {
        // Empties the list so that the indexes of each case begin at 1 again.
        G::Layers.reset();
        int n = 0;
        for (const auto& name : c.before) named(std::string("C").append(std::to_string(++n)), name);
        // Cleared after the layers are set up, so that the flag checked below comes from the call
        // alone.
        dorn::SetModified(false);
        EXPECT_EQ(c.act(), c.refusal) << c.what;
        std::vector<std::string> after = names();
        EXPECT_EQ(after, c.after) << c.what;
        // Only a change marks the project.
        EXPECT_EQ(G::IsModified, after != c.before) << c.what;
    }
}

TEST_F(LayerManage, NamesLongerThanTheColumnAreRefusedWhereTyped) {
    const std::string tooLong(300, 'n');
    struct Case {
        const char* what;
        std::function<std::string()> act;
        std::string refusal;
    };
    // The limit is on the full path and counts characters: 3 for 道路. and 252 typed make 255, which
    // passes. Counted in UTF-8 bytes the prefix alone would be 7.
    const std::vector<Case> cases = {
        {"layer", [&] { return M::RenameLayer(1, tooLong); }, "レイヤ名が長すぎます。"},
        {"layer to the column's size (\"道路.\" is 3 characters)",
         [&] { return M::RenameLayer(1, std::string(252, 'n')); }, ""},
        {"group", [&] { return M::RenameGroup("Feature.道路", tooLong); }, "階層名が長すぎます。"},
        {"move", [&] { return M::MoveLayer(1, tooLong); }, "階層名が長すぎます。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        G::Layers.reset();
        named("C1", "道路.国道");
        dorn::SetModified(false);
        EXPECT_EQ(c.act(), c.refusal);
        // Here an accepted call does change the name, so the flag is the exact opposite of a
        // refusal.
        EXPECT_EQ(G::IsModified, c.refusal.empty());
        if (!c.refusal.empty()) {
            EXPECT_EQ(names(), std::vector<std::string>{"道路.国道"});
        }
        // Whatever the table holds now, it saves.
        EXPECT_TRUE(modFunc::SaveLayerTable(""));
    }

    // The dialogs show the refusal and stay open; the add and copy dialogs as well.
    G::Layers.reset();
    const auto i = named("0001", "道路.国道");
    frmLayerRename rename(host, &host.main);
    rename.LayerIndex = i;
    rename.Form_Load();
    rename.txtNewName->setText(QString::fromStdString(tooLong));
    EXPECT_FALSE(rename.cmdOk_Click());
    frmLayerAdd add(host, &host.main);
    add.NodePath = "道路.";
    add.Form_Load();
    add.txtNewName->setText(QString::fromStdString(tooLong));
    EXPECT_FALSE(add.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"レイヤ名が長すぎます。", "レイヤ名が長すぎます。"}));
    EXPECT_EQ(G::Layers.UBound(), 1);
    EXPECT_EQ(entry(i).Name, "道路.国道");
    EXPECT_FALSE(G::IsModified);
    boxes.clear();
    // CopyLayer shows its refusal itself and returns false, whereas the rename and move calls
    // return the text for the dialog to show.
    EXPECT_FALSE(M::CopyLayer(map, db(), i, "CP01", "道路.", tooLong));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"レイヤ名が長すぎます。"}));
    EXPECT_EQ(G::Layers.UBound(), 1);
}

TEST_F(LayerManage, ARenameTheTableCannotSaveIsPutBack) {
    named("C1", "道路.国道");
    named("C2", "道路.県道");
    db().Execute("DROP TABLE [T_レイヤ]");  // every save of the layer table fails now
    dorn::SetModified(false);
    // One call of each kind. They change the names in memory and then save; as the save fails, the
    // names must return to what the table last held.
    const std::vector<std::function<std::string()>> acts = {
        [] { return M::RenameLayer(1, "幹線"); },
        [] { return M::RenameGroup("Feature.道路", "交通"); },
        [] { return M::MoveLayer(2, "鉄道"); },
    };
    for (const auto& act : acts) {
        boxes.clear();
        // The returned text tells that the change was undone, while the reason comes in a box
        // shown by the save itself.
        EXPECT_EQ(act(), "レイヤ情報を保存できなかったため、変更を元に戻しました。");
        EXPECT_EQ(names(), (std::vector<std::string>{"道路.国道", "道路.県道"}));
        EXPECT_EQ(boxes.boxes().size(), 1u) << "the save says why it failed";
    }
    EXPECT_TRUE(G::IsModified);
}

TEST_F(LayerManage, RasterRenameTakesTheWholeName) {
    for (const char* n : {"2020.春", "航空写真"}) G::RasterSettings.append(RasterSettingEntry{-1, n, 1, {}});
    frmLayerRasterRename dialog(host, &host.main);
    // A raster name may contain dots. What follows Feature.ラスタ. is the name as a whole, so the
    // dialog must show 2020.春 and not just 春.
    dialog.NodeKey = "Feature.ラスタ.2020.春";
    dialog.Form_Load();
    EXPECT_EQ(dialog.txtNewName->text(), "2020.春");
    dialog.txtNewName->setText("航空写真");
    EXPECT_FALSE(dialog.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"変更するラスタ名と同一の階層名が存在します。"}));
    dialog.txtNewName->setText("2021.夏");
    EXPECT_TRUE(dialog.cmdOk_Click());
    EXPECT_EQ(G::RasterSettings[1].Name, "2021.夏");
    // The other entry keeps its name; the refused attempt has not touched the list either.
    EXPECT_EQ(G::RasterSettings[2].Name, "航空写真");
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(host.treeRebuilds, 1);
}

TEST_F(LayerManage, RenameAndMoveDialogs) {
    const auto i = named("0001", "道路.国道.R1");
    frmLayerRename rename(host, &host.main);
    rename.LayerIndex = i;
    rename.Form_Load();
    EXPECT_EQ(rename.txtLCode->text(), "0001");
    EXPECT_EQ(rename.txtNewName->text(), "R1");
    rename.txtNewName->clear();
    EXPECT_TRUE(rename.cmdOk_Click());  // an empty name closes without change
    EXPECT_FALSE(G::IsModified);

    frmLayerGrpRename group(host, &host.main);
    group.NodeKey = "Feature.道路.国道";
    group.Form_Load();
    EXPECT_EQ(group.txtLName->text(), "Feature.道路.国道");
    EXPECT_EQ(group.txtNewName->text(), "国道");
    // Differs from a layer, whose own name is accepted as no change.
    EXPECT_FALSE(group.cmdOk_Click());  // its own name is refused
    group.txtNewName->setText("幹線");
    EXPECT_TRUE(group.cmdOk_Click());
    EXPECT_EQ(entry(i).Name, "道路.幹線.R1");
    EXPECT_EQ(host.treeRebuilds, 1);
    // Set back by hand, past the dialogs, so that the move starts from the original path; the
    // recorded boxes and the modified flag are cleared for the same reason.
    entry(i).Name = "道路.国道.R1";
    boxes.clear();

    dorn::SetModified(false);
    named("0002", "top");
    named("0003", "鉄道.R2");
    // Brings the table in line with the names just set in memory before the move dialog loads.
    ASSERT_TRUE(modFunc::SaveLayerTable(""));
    frmLayerGrpMove move(host, &host.main);
    move.LayerFullName = "道路.国道.R1";
    move.LayerIndex = i;
    move.Form_Load();
    QStringList listed;
    for (int k = 0; k < move.cmbLayType->count(); ++k) listed << move.cmbLayType->itemText(k);
    // The list holds the groups at each level, so 道路.国道.R1 gives both 道路 and 道路.国道. The layer
    // named top lies in no group and adds nothing.
    EXPECT_EQ(listed, (QStringList{"（最上位層に新しいグループを作成して移動）", "道路", "道路.国道", "鉄道"}));
    EXPECT_EQ(move.txtLName->text(), "道路.国道.");
    EXPECT_TRUE(move.Frame1->isHidden());
    // The first item is selected and stands for a new group at the top, so OK is refused until a
    // group name can be typed.
    EXPECT_FALSE(move.cmdOk_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"最上位層に移動する場合は階層作成指定をおこなってください。"}));
    // Shows the frame for the new group and turns its own caption into the one for cancelling.
    move.cmdGrpAdd_Click();
    EXPECT_FALSE(move.Frame1->isHidden());
    EXPECT_EQ(move.cmdGrpAdd->text(), ">> 階層作成を取り消し");
    // A dot creates nested groups: the layer ends up as R1 in group B inside A.
    move.txtAddGrp->setText("A.B");
    EXPECT_TRUE(move.cmdOk_Click());
    EXPECT_EQ(entry(i).Name, "A.B.R1");
    EXPECT_TRUE(G::IsModified);
}

TEST(RasterChild, MeasuresAnImageWithoutShowingIt) {
    QTemporaryDir dir;
    const std::string tif = dir.filePath("a.tif").toStdString();
    // Width and height differ, so swapping them would be noticed. The pixels are left unset, since
    // only the size is read.
    QImage(13, 7, QImage::Format_RGB32).save(QString::fromStdString(tif));
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(MeasureImage(tif, w, h));
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    EXPECT_FALSE(MeasureImage(dir.filePath("none.tif").toStdString(), w, h));
    // A failed call also clears the size from the previous image, so no old value is taken for the
    // result.
    EXPECT_EQ(w, 0);
}

TEST(LoadOptions, ListsAndCodesByKindAndProject) {
    // Here selected is a position in the list and code the number stored for the project; the two
    // differ where a list does not begin with the geographic system.
    struct Case {
        const char* kind;
        std::int16_t coord, datum, importWorld;
        std::size_t entries;
        int selected;
        bool coordHidden, datumHidden;
        std::int16_t code;  // of the selection
    };
    // The 19-entry lists begin with plane system 1, so position 8 is code 9. Longer lists have an
    // entry for code 0 in front, so there position and code agree, as with SHP and 22. The GXML
    // list of 20 entries ends before 22 and falls back to position 8. For DM the project's code 0
    // is not in the list, which gives -1, no selection.
    const Case cases[] = {
        {"DXF", 9, 1, 1, 19, 8, false, false, 9},
        {"SHP", 22, 1, 1, 26, 22, false, false, 22},
        {"GXML", 22, 1, 1, 20, 8, false, false, 8},
        {"S1Km", 9, 1, 1, 20, 0, true, false, 0},
        {"SIMA", 9, 0, 0, 19, 8, false, true, 9},
        {"DM", 0, 1, 1, 19, -1, false, false, 0},  // nothing chosen for the user
        {"SHP", 0, 0, 0, 26, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        const auto l = MakeLoadOptionLists(c.kind, c.coord, c.datum, c.importWorld);
        EXPECT_EQ(l.coords.size(), c.entries) << c.kind;
        EXPECT_EQ(l.coordSelected, c.selected) << c.kind;
        EXPECT_EQ(l.coordHidden, c.coordHidden) << c.kind;
        EXPECT_EQ(l.datumHidden, c.datumHidden) << c.kind;
        EXPECT_EQ(l.datums.size(), c.datum == 1 ? 2u : 1u) << c.kind;
        // A position of -1 has no code to look up.
        if (c.selected >= 0) {
            EXPECT_EQ(CoordCodeOfPosition(l, c.selected), c.code) << c.kind;
        }
    }
    const auto shp = MakeLoadOptionLists("SHP", 1, 1, 0);
    EXPECT_EQ(shp.coords.front(), "緯度経度座標系");
    // Position 0 is the geographic system, so plane system 9 stands at position 9. After 1 + 19
    // entries the last six are the UTM zones, ending with 56.
    EXPECT_EQ(shp.coords[9], "平面直角座標系 第9系");
    EXPECT_EQ(shp.coords.back(), "UTM座標系 第56系");
}

TEST_F(LayerManage, LoadOptionDialogsWaitForAChoice) {
    G::ProjCoordType = 0;
    G::ProjDatum = 1;
    G::ImportDatumIsWorld = 1;
    // Differs from the value chosen later, so an apply without a choice would show if it overwrote
    // this one.
    G::ImportCoordType = 5;
    frmLoadOption option(&host.main);
    option.DataKind = "DM";
    option.Form_Load();
    EXPECT_EQ(option.cmbCood->currentIndex(), -1);
    EXPECT_FALSE(option.cmdApply->isEnabled());
    // The handler is called directly, past the disabled button, and must itself do nothing while
    // no system is chosen.
    option.cmdApply_Click();
    EXPECT_FALSE(option.IsApplied);
    EXPECT_EQ(G::ImportCoordType, 5);
    // The DM list starts at system 1, so position 2 stores code 3.
    option.cmbCood->setCurrentIndex(2);
    EXPECT_TRUE(option.cmdApply->isEnabled());
    option.cmdApply_Click();
    EXPECT_TRUE(option.IsApplied);
    EXPECT_EQ(G::ImportCoordType, 3);
    EXPECT_EQ(G::ImportDatumIsWorld, 1);

    for (const char* n : {"a", "b", "c"}) G::RasterSettings.append(RasterSettingEntry{-1, n, 1, {}});
    frmLoadRaster raster(&host.main);
    raster.Form_Load();
    // The result is text, and -1 stands for no choice until apply is used.
    EXPECT_EQ(raster.SelectedIndex, "-1");
    ASSERT_EQ(raster.cmbRst->count(), 3);
    EXPECT_EQ(raster.cmbRst->itemText(2), "c");
    raster.cmbRst->setCurrentIndex(1);
    raster.cmdApply_Click();
    // This is the position in the list box, counted from 0. Position 1 is b, which is entry 2 of
    // the raster settings, as they count from 1.
    EXPECT_EQ(raster.SelectedIndex, "1");
}

}  // namespace
