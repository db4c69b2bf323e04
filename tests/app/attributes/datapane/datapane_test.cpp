/*
 * These tests drive the attribute data pane against a real map control and a project database,
 * with a recording host standing in for the main window. Each test gets four layers and a pane
 * already showing the first of them, then sets a combo box item, an active cell or a block and
 * calls the pane's handlers directly. The results are read back from the grids, the map's active
 * features, the host's recorded calls or the written CSV. The layer, selection and link lists live
 * in globals under G, so a change to them reaches the pane when SetCmbBox runs again.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>

#include <cmath>
#include <fstream>

#include "app/attributes/datapane/frmData.h"
#include "app/attributes/modAttribute.h"
#include "app/mainwindow/modFigures.h"
#include "app/startup/modFunc.h"
#include "common/ui/dialogs.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/attributes/datapane/pane_host.h"
#include "tests/app/layers/bridge_fixture.h"

namespace dorn::testing {
namespace {

// Binary mode keeps CR LF pairs as they are, so two files compare byte for byte. A file that
// cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Layers on the map and in the project: 0001 lines 道路 (five features), 0002 polygons 建物,
// 0003 points 道路 (the same name as 0001), 0004 without an attribute table.
class DataPane : public BridgeFixture {
protected:
    // Declared before the pane, which is constructed with it, so the host is the later of the two
    // to be destroyed.
    RecordingPaneHost host;
    std::unique_ptr<frmData> pane;

    // The base class runs first because the map and the database used below come from it. The pane
    // is made last, when the layers, features and tables it lists are all in place.
    void SetUp() override {
        BridgeFixture::SetUp();
        host.control = &map;
        // These globals outlive a single test, so leftovers from an earlier one would change which
        // layers, rows and links the pane lists.
        G::SelectionFilterOn = false;
        G::SelectionLayerList.reset();
        G::SelectionLinkList.reset();
        G::LinkNames.reset();
        G::LinkTables.reset();
        layerEntry("0001", 2, "道路");
        layerEntry("0002", 3, "建物");
        layerEntry("0003", 1, "道路");
        layerEntry("0004", 2, "注記")->HasAttrTable = false;
        std::vector<std::vector<dao::Value>> lines;
        for (int id = 1; id <= 5; ++id) {
            // Extents grow with the id: feature 1 spans x 1100..1160 and y 2000..2010, feature 3
            // spans x 1300..1360 and y 2000..2030. The zoom and jump tests have numbers worked out
            // from this formula.
            const double x = 1000 + 100 * id;
            addFeature("0001", 0, id, 2, {x, x + 60}, {2000, 2000.0 + 10 * id});
            // A row is group, feature id, then the fields. The second field runs against the id (9
            // for feature 1, 5 for feature 5), so sorting by it ascending reverses the rows and
            // cannot pass by accident.
            lines.push_back({0, id, "線" + std::to_string(id), std::to_string(10 - id)});
        }
        attributeTable("0001", {"名称", "幅員"}, lines);
        addFeature("0002", 0, 1, 3, {0, 10, 10}, {0, 0, 10});
        attributeTable("0002", {"用途"}, {{0, 1, "住宅"}});
        addFeature("0003", 0, 1, 1, {500}, {500});
        addFeature("0003", 0, 2, 1, {600}, {600});
        attributeTable("0003", {"種別"}, {{0, 1, "a"}, {0, 2, "b"}});
        pane = std::make_unique<frmData>(host);
        // Closing the pane goes through the host, and this callback brings the answer back to the
        // widget. Without it the host would record the call but the pane would stay visible.
        host.onVisible = [this](bool on) { pane->setVisible(on); };
        pane->show();
    }
    // 0001 linked to L_台帳 by its 幅員 (field 2) and the table's column 2, one row a 幅員.
    LinkDefinition linkTable(std::initializer_list<const char*> widths, bool withNames = false) {
        // Each width becomes a primary key with K in front, so "55" gives the row K55 and the
        // widths passed in must differ. A width that no feature has makes a link row without a
        // feature.
        db().Execute("CREATE TABLE [L_台帳] ([番号] TEXT PRIMARY KEY, [幅員] TEXT)");
        for (const char* r : widths) db().Execute("INSERT INTO [L_台帳] VALUES (?, ?)", {std::string("K") + r, r});
        LinkDefinition d;
        d.Code = "0001";
        d.Name = "台帳";
        d.Table = "L_台帳";
        if (withNames) {
            d.CategoryName.append("番号");
            d.CategoryName.append("幅員");
        }
        // Both keys are column numbers counted from 1, written as text: the second field of the
        // layer and the second column of the linked table.
        d.AtrKey.append("2");
        d.LnkKey.append("2");
        // The definition, the name and the table go into three parallel lists, so they must be
        // appended together to keep one index for one link.
        G::LinkDefinitions.append(d);
        G::LinkNames.append("台帳");
        G::LinkTables.append("L_台帳");
        return d;
    }
    // The pane is unloaded and destroyed while the map and database still exist; the base class
    // takes those down last.
    void TearDown() override {
        pane->Unload();
        pane.reset();
        G::SelectionFilterOn = false;
        G::SelectionLayerList.reset();
        G::SelectionLinkList.reset();
        BridgeFixture::TearDown();
    }
    // A layer counts as having an attribute table unless the caller clears the flag afterwards, as
    // SetUp does for 0004.
    LayerEntry* layerEntry(const std::string& code, std::int16_t type, const std::string& name) {
        LayerEntry& e = entry(addLayer(code, type));
        e.Name = name;
        e.HasAttrTable = true;
        return &e;
    }
    // The item is a position in the combo box, counted from 0, and not a layer index; with the
    // filter on the two drift apart. The handler is called explicitly after the index is set.
    void chooseLayer(int item) {
        pane->cmbAtr->setCurrentIndex(item);
        pane->cmbAtr_Click();
    }
    // Gives "code/id" strings and leaves the group out. They are sorted so that tests do not
    // depend on the order the map reports; the sort is by text, which would put 0001/10 before
    // 0001/2.
    std::vector<std::string> active() {
        const auto n = map.KvrGetActDatCnt();
        // A negative count would turn into a huge size in the conversion, so it is raised to 0
        // first.
        std::vector<std::string> codes(std::size_t(std::max(n, 0)));
        std::vector<std::int32_t> groups(codes.size()), ids(codes.size());
        if (n > 0) map.KvrGetActDat(codes, groups, ids);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < codes.size(); ++i) out.push_back(codes[i] + "/" + std::to_string(ids[i]));
        std::sort(out.begin(), out.end());
        return out;
    }
    // The first column of every row of a query, straight through SQLite.
    std::vector<std::string> query(const std::string& sql) {
        // The first column must not be NULL, since a string is built straight from the returned
        // pointer. If the statement does not prepare, the expectation fails, the loop is skipped
        // and finalizing a null statement does nothing.
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db().handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    std::vector<std::string> boxItems(QComboBox* box) {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
        return out;
    }
    // Map extent of the view: left, right, top, bottom.
    std::array<double, 4> view() {
        // Converts the window's corner pixels to map coordinates. Callers take absolute
        // differences, so they do not depend on which way an axis runs.
        return {map.KvrGetScreenPosX(0), map.KvrGetScreenPosX(host.mapSize.width()), map.KvrGetScreenPosY(0),
                map.KvrGetScreenPosY(host.mapSize.height())};
    }
};

TEST_F(DataPane, ListsFollowTheLayersTheFilterAndTheChoice) {
    EXPECT_EQ(boxItems(pane->cmbAtr), (std::vector<std::string>{"道路", "建物", "道路"}));
    // The index list is used from 1, so combo box item i belongs to entry i + 1. The entries are
    // what tell the two layers named 道路 apart.
    ASSERT_EQ(G::AttrLayerIndexes.UBound(), 3);
    EXPECT_EQ(G::AttrLayerIndexes[1], "1");
    EXPECT_EQ(G::AttrLayerIndexes[2], "2");
    EXPECT_EQ(G::AttrLayerIndexes[3], "3");
    // The first layer is chosen and shown: three hidden identity columns, two fields.
    EXPECT_EQ(pane->cmbAtr->currentIndex(), 0);
    EXPECT_EQ(pane->SpDat->maxRows(), 5);
    EXPECT_EQ(pane->SpDat->maxCols(), 5);

    chooseLayer(1);
    pane->SetCmbBox();
    EXPECT_EQ(pane->cmbAtr->currentIndex(), 1) << "the chosen layer survives a rebuild";
    // Grid calls take the column first, then the row, both from 1. Columns 1 to 3 are the hidden
    // identity, so column 4 is the first attribute field.
    EXPECT_EQ(pane->SpDat->text(4, 1), "住宅");

    // With the filter on only layers with selected features are listed, and the indexes follow.
    G::SelectionFilterOn = true;
    // An entry is layer code, group and feature id. It narrows the layer list to 0003 and also the
    // grid to the row of feature 2, whose value is "b".
    G::SelectionLayerList.append({"0003", 0, 2});
    pane->SetCmbBox();
    EXPECT_EQ(boxItems(pane->cmbAtr), (std::vector<std::string>{"道路"}));
    ASSERT_EQ(G::AttrLayerIndexes.UBound(), 1);
    EXPECT_EQ(G::AttrLayerIndexes[1], "3");
    // The layer chosen before, 0002, is no longer listed, so the choice falls to the first item
    // left.
    EXPECT_EQ(pane->cmbAtr->currentIndex(), 0);
    ASSERT_EQ(pane->SpDat->maxRows(), 1);
    EXPECT_EQ(pane->SpDat->text(4, 1), "b");

    // Nothing selected anywhere: both grids are emptied.
    G::SelectionLayerList.reset();
    pane->SetCmbBox();
    EXPECT_EQ(pane->cmbAtr->count(), 0);
    EXPECT_EQ(pane->SpDat->maxRows(), 0);
    EXPECT_EQ(pane->SpDat->maxCols(), 0);
    EXPECT_EQ(pane->SpLnk->maxCols(), 0);
}

// Layer 0002 has a single row, so the five rows still in the grid after choosing it show that it
// was not refilled.
TEST_F(DataPane, HiddenPaneRebuildsItsListsButNotItsGrid) {
    host.shown = false;
    chooseLayer(1);
    EXPECT_EQ(pane->SpDat->maxRows(), 5) << "the grid keeps the last layer shown";
    // The close box hides the pane through the main window; the pane keeps its state.
    pane->close();
    EXPECT_EQ(host.visibleCalls, std::vector<bool>{false});
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(pane->cmbAtr->currentIndex(), 1);
}

TEST_F(DataPane, InfoLabelsTellPositionAndSelection) {
    std::vector<std::vector<dao::Value>> rows;
    // Enough rows for a three-digit total, and in group 1 where the other fixtures use group 0.
    for (int id = 1; id <= 340; ++id) rows.push_back({1, id, std::to_string(id)});
    db().Execute("DELETE * FROM [A_0002]");
    db().Execute("DROP TABLE [A_0002]");
    attributeTable("0002", {"用途"}, rows);
    chooseLayer(1);
    ASSERT_EQ(pane->SpDat->maxRows(), 340);
    struct Case {
        // Equal rows stand for a lone current row without a block. Otherwise both ends count: rows
        // 12 to 16 are 16 - 12 + 1 = 5 selected.
        int row1, row2;
        const char* text;
    } cases[] = {{12, 12, "12 / 340件 "}, {12, 16, "12 / 340件 ( 5件選択中 ) "}};
    for (const auto& c : cases) {
        pane->SpDat->setActiveCell(4, c.row1);
        if (c.row2 != c.row1) pane->SpDat->setSelBlock(1, c.row1, 4, c.row2);
        else pane->SpDat->clearSelection();
        pane->lblInfo_Disp(*pane->SpDat);
        EXPECT_EQ(pane->lblInfo[0]->text().toStdString(), c.text);
        EXPECT_EQ(pane->lblInfo[1]->text().toStdString(), c.text) << "both labels carry the text";
    }
}

TEST_F(DataPane, SelectMakesExactlyTheBlockActive) {
    // The map counts active features of the groups in view.
    map.put_Zoom(20000);
    // Brings all five lines into view; together they span x 1100..1560 and y 2000..2050.
    map.KvrMapJumpToXY(1300, 2020);
    map.KvrReDraw();
    // Feature 1 lies outside the block selected below, so its absence afterwards proves that the
    // old active set is replaced and not added to.
    map.KvrSetActDat("0001", 0, 1);
    ASSERT_EQ(active(), (std::vector<std::string>{"0001/1"}));
    pane->SpDat->setActiveCell(4, 2);
    // The arguments are first column, first row, last column, last row: here rows 2 to 4 over the
    // full width.
    pane->SpDat->setSelBlock(1, 2, 5, 4);
    EXPECT_TRUE(pane->SpDat->isBlockSelected()) << pane->SpDat->activeRow();
    pane->mnuDataActive_Click();
    EXPECT_EQ(active(), (std::vector<std::string>{"0001/2", "0001/3", "0001/4"}));
    // A lone current row is no block: nothing changes.
    pane->SpDat->clearSelection();
    pane->SpDat->setActiveCell(4, 5);
    pane->mnuDataActive_Click();
    EXPECT_EQ(active(), (std::vector<std::string>{"0001/2", "0001/3", "0001/4"}));
    // A click makes the clicked row's feature the only active one.
    pane->SpDat_Click(4, 5);
    EXPECT_EQ(active(), (std::vector<std::string>{"0001/5"}));
}

TEST_F(DataPane, ZoomToTwoLinesFillsTwoThirdsOfTheView) {
    map.put_Zoom(20000);
    // Starts well away from the features, so that the centre checked below can only come from the
    // jump.
    map.KvrMapJumpToXY(0, 0);
    pane->chkIsResize[1]->click();
    ASSERT_TRUE(pane->chkIsResize[0]->isChecked()) << "the two boxes carry one value";
    // Features 1 and 2: x 1100..1260, y 2000..2020.
    pane->SpDat->setActiveCell(4, 1);
    pane->SpDat->setSelBlock(1, 1, 5, 2);
    pane->mnuDataActive_Click();
    const auto v = view();
    const double viewW = std::fabs(v[1] - v[0]), viewH = std::fabs(v[3] - v[2]);
    // The tighter direction decides the zoom, hence the larger of the two ratios. The extent is
    // 1260 - 1100 = 160 wide and 2020 - 2000 = 20 high.
    const double fill = std::max(160.0 / viewW, 20.0 / viewH);
    EXPECT_NEAR(fill, 2.0 / 3.0, 1e-3);
    // The tolerance is the map width of one pixel, the finest step at which the view can be
    // compared.
    EXPECT_NEAR((v[0] + v[1]) / 2, 1180, viewW / host.mapSize.width());
    EXPECT_NEAR((v[2] + v[3]) / 2, 2010, viewH / host.mapSize.height());
}

TEST_F(DataPane, PointsNeitherWidenTheExtentNorMoveTheMap) {
    map.put_Zoom(20000);
    map.KvrMapJumpToXY(700, 700);
    pane->chkIsResize[0]->click();
    chooseLayer(2);  // the point layer 0003
    pane->SpDat->setActiveCell(4, 1);
    pane->SpDat->setSelBlock(1, 1, 4, 2);
    const auto before = view();
    pane->mnuDataActive_Click();
    EXPECT_EQ(active(), (std::vector<std::string>{"0003/1", "0003/2"}));
    // The doubles are compared exactly, which holds because the view must not be touched at all,
    // not even set again to a nearly equal value.
    EXPECT_EQ(view(), before) << "an extent nothing widened keeps zoom and centre";

    // A point first, then a line: the extent is the line's, not pulled to (0, 0).
    modDataPane::Extent e;
    // A point leaves the extent unset, so the line that follows defines all four sides by itself.
    modDataPane::ExtendExtentByFeature(map, {"0003", 0, 1}, e);
    EXPECT_FALSE(e.set);
    modDataPane::ExtendExtentByFeature(map, {"0001", 0, 1}, e);
    EXPECT_TRUE(e.set);
    EXPECT_EQ(e.minX, 1100);
    EXPECT_EQ(e.minY, 2000);
    EXPECT_EQ(e.maxX, 1160);
    EXPECT_EQ(e.maxY, 2010);
    // A flat extent or an unset one leaves the zoom to the caller.
    EXPECT_EQ(modDataPane::ZoomForExtent(map, modDataPane::Extent{}, host.mapSize), std::nullopt);
    modDataPane::Extent flat;
    // These two points give a width of 8 and a height of 0. With one side zero there is no zoom to
    // derive, and the result is empty.
    flat.add(1, 5);
    flat.add(9, 5);
    EXPECT_EQ(modDataPane::ZoomForExtent(map, flat, host.mapSize), std::nullopt);
}

TEST_F(DataPane, JumpCentresOnTheRowFeature) {
    map.put_Zoom(20000);
    pane->SpDat->setActiveCell(4, 3);
    pane->mnuDataJump_Click();
    EXPECT_EQ(active(), (std::vector<std::string>{"0001/3"}));
    const auto v = view();
    // Feature 3 runs from x 1300 to 1360, so its middle is 1330.
    EXPECT_NEAR((v[0] + v[1]) / 2, 1330, 1);
    EXPECT_EQ(map.get_Zoom(), 20000) << "no zoom without the check box";
    EXPECT_EQ(host.setMaps, 1);
}

TEST_F(DataPane, SortKeysRunFromTheFirstToTheLastSelectedColumn) {
    // Columns 5, 6 and 7 are 数値 (numbers), 区分 and 名称.
    std::vector<std::vector<dao::Value>> rows = {
        {0, 1, "x", "10", "b", "q"}, {0, 2, "x", "9", "b", "p"}, {0, 3, "x", "10", "a", "z"},
        {0, 4, "x", "9", "b", "a"},  {0, 5, "x", "100", "a", "a"}, {0, 6, "x", "10", "a", "a"},
    };
    db().Execute("DROP TABLE [A_0002]");
    // Ascending gives ids 4, 2, 6, 3, 1, 5: the 9s first, then the 10s by 区分 and 名称, then 100. A
    // text sort would put 100 before 9. No two rows agree in all three keys, so descending is the
    // exact reverse.
    attributeTable("0002", {"種", "数値", "区分", "名称"}, rows);
    chooseLayer(1);
    // The descending pass starts from rows the ascending pass has already reordered, so it also
    // covers sorting a sorted grid.
    for (bool ascending : {true, false}) {
        pane->SpDat->setActiveCell(5, 2);
        pane->SpDat->setSelBlock(5, 2, 7, 2);
        if (ascending) pane->mnuDataSortA_Click();
        else pane->mnuDataSortZ_Click();
        std::vector<std::string> shown;
        // The third hidden column holds the feature id, which identifies a row wherever the sort
        // puts it.
        for (int r = 1; r <= pane->SpDat->maxRows(); ++r) shown.push_back(pane->SpDat->text(3, r).toStdString());
        const std::string dir = ascending ? "" : " DESC";
        // The number column sorts as numbers, the text columns as text; ties keep the order
        // the rows had ([Group], [DatID] after the first sort, the sorted order after it).
        const auto expected = query("SELECT DatID FROM A_0002 ORDER BY CAST(数値 AS REAL)" + dir + ", 区分" + dir +
                                    ", 名称" + dir + ", DatID");
        EXPECT_EQ(shown, expected) << (ascending ? "ascending" : "descending");
    }
}

TEST_F(DataPane, SortedRowsStayTheRowsShownForTheSaveAndTheTallies) {
    chooseLayer(0);  // 道路: 幅員 is 9, 8, ... 5 for ids 1 ... 5
    pane->SpDat->setActiveCell(5, 1);
    pane->mnuDataSortA_Click();
    ASSERT_EQ(pane->SpDat->text(3, 1), "5");
    const auto rows = pane->CurrentRows(0);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), pane->SpDat->maxRows());
    for (int r = 1; r <= rows->rowCount(); ++r) {
        // The row set counts rows and fields from 0 and the grid from 1. With three identity
        // columns in front, field 1 is grid column 5.
        EXPECT_EQ(std::to_string(rows->key(r - 1).datId), pane->SpDat->text(3, r).toStdString()) << r;
        EXPECT_EQ(rows->cell(r - 1, 1), pane->SpDat->text(5, r).toStdString()) << r;
    }
    EXPECT_EQ(pane->SpDat->maxCols(), 5) << "the sort leaves the columns as they were";
    for (int c = 1; c <= 3; ++c) EXPECT_TRUE(pane->SpDat->isColHidden(c)) << c;
    // The widths were stored as text, yet the column still has the integer kind after the sort.
    EXPECT_EQ(pane->SpDat->cellKind(5, 1), ui::CellKind::Integer);

    // The block of grid rows 2-3 is what the tallies get.
    pane->SpDat->setActiveCell(4, 2);
    // After the sort the grid shows ids 5, 4, 3, 2, 1. Rows 2 and 3 therefore become the
    // zero-based choices 1 and 2, which are features 4 and 3.
    pane->SpDat->setSelBlock(1, 2, 5, 3);
    const ChosenRows chosen = pane->ChosenAttributeRows();
    ASSERT_EQ(chosen.chosen, (std::vector<int>{1, 2}));
    EXPECT_EQ(chosen.rows->key(chosen.chosen[0]).datId, 4);
    EXPECT_EQ(chosen.rows->key(chosen.chosen[1]).datId, 3);
    pane->SpDat->clearSelection();
    pane->SpDat->setActiveCell(4, 5);
    // Without a block the current row alone is taken: grid row 5 becomes index 4.
    EXPECT_EQ(pane->ChosenAttributeRows().chosen, std::vector<int>{4});

    // The save writes the rows in the order shown.
    const std::string out = dir.filePath("sorted.csv").toStdString();
    const std::string ref = dir.filePath("grid.csv").toStdString();
    ui::DialogRecorder dialogs;
    ui::MessageBoxRecorder boxes;
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(out)));
    pane->mnuDataSave_Click();
    // The reference file is written from the grid itself, so equal bytes mean that the save
    // followed the displayed order and not the table's.
    modAttribute::WriteGridCsv(ref, *pane->SpDat, "道路");
    EXPECT_EQ(readAll(out), readAll(ref));

    // An emptied list leaves nothing to take.
    G::Layers[1].HasAttrTable = G::Layers[2].HasAttrTable = G::Layers[3].HasAttrTable = false;
    // The flags alone change nothing in the pane; the rebuild drops the rows it was holding.
    pane->SetCmbBox();
    EXPECT_FALSE(pane->CurrentRows(0));
    EXPECT_TRUE(pane->ChosenAttributeRows().chosen.empty());
}

TEST_F(DataPane, ExportWritesTheGridAsTheCsvWriterDoes) {
    const std::string out = dir.filePath("出力.csv").toStdString();
    const std::string ref = dir.filePath("ref.csv").toStdString();
    {
        // The recorders live in their own block, so the second pair further down starts with no
        // boxes or requests from these saves.
        ui::DialogRecorder dialogs;
        ui::MessageBoxRecorder boxes;
        // No answer has been queued yet, so the dialog counts as cancelled: no file is written and
        // no message appears.
        pane->mnuDataSave_Click();  // cancelled
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_FALSE(std::filesystem::exists(out));
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(out)));
        pane->mnuDataSave_Click();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "出力が完了しました。");
        EXPECT_EQ(boxes.boxes()[0].style, ui::OkOnly | ui::Information);
        // Request 0 is the cancelled dialog, which is recorded too; request 1 is the one that was
        // answered.
        EXPECT_TRUE(dialogs.requests()[1].file.overwritePrompt);
    }
    modAttribute::WriteGridCsv(ref, *pane->SpDat, "道路");
    EXPECT_EQ(readAll(out), readAll(ref));
    // Two characters of two bytes each plus CR LF make the six bytes compared.
    EXPECT_EQ(readAll(out).substr(0, 6), "\x93\xb9\x98\x48\r\n") << "the layer's name in CP932 first";

    // A file that cannot be written shows the error box and no completion message.
    ui::DialogRecorder dialogs;
    ui::MessageBoxRecorder boxes;
    // The folder in this path was never created, so the file cannot be opened for writing.
    dialogs.answer(ui::DialogAnswer::withPath(dir.filePath("無い/x.csv")));
    pane->mnuDataSave_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
}

TEST_F(DataPane, OpenAndClearGoToTheMainWindow) {
    pane->SpDat->setActiveCell(4, 4);
    pane->mnuDataOpen_Click();
    ASSERT_EQ(host.sheets.size(), 1u);
    EXPECT_EQ(host.sheets[0].code, "0001");
    // The grid is unsorted here, so row 4 is feature 4.
    EXPECT_EQ(host.sheets[0].datId, 4);
    EXPECT_EQ(host.sheets[0].x, 0);
    pane->mnuDataAll_Click();
    EXPECT_EQ(host.checkedCalls, std::vector<bool>{false});
    EXPECT_EQ(host.clears, 1);
    pane->mnuDataClose_Click();
    EXPECT_EQ(host.visibleCalls, std::vector<bool>{false});
}

TEST_F(DataPane, AnalysisCommandsNeedTheirWindowsAndAPolygonLayer) {
    // The menu items are enabled or disabled while the right click is handled, so each change of
    // callback or layer needs a new click before it can be checked. The menu is hidden again so
    // that it does not stay open over the next step.
    const auto rightClick = [&] { pane->SpDat_MouseUp(2, 0, 0, 0); pane->mnuData->hide(); };
    rightClick();
    EXPECT_FALSE(pane->mnuBuffCalc->isEnabled());
    EXPECT_FALSE(pane->mnuFieldCalc->isEnabled());
    std::vector<std::string> calcs;
    pane->OpenBuffCalc = [](QWidget*) {};
    // Records the layer code it is handed, which shows below that the command follows the layer
    // chosen at that moment.
    pane->OpenFieldCalc = [&](QWidget*, const std::string& code) { calcs.push_back(code); };
    rightClick();
    EXPECT_FALSE(pane->mnuBuffCalc->isEnabled()) << "lines have no buffer tally";
    EXPECT_TRUE(pane->mnuFieldCalc->isEnabled());
    chooseLayer(1);
    rightClick();
    EXPECT_TRUE(pane->mnuBuffCalc->isEnabled());
    pane->SpDat->setActiveCell(4, 1);
    pane->mnuFieldCalc_Click();
    EXPECT_EQ(calcs, std::vector<std::string>{"0002"});
}

// The link tab: 0001 linked to L_台帳 by its 幅員 (field 2) and the table's column 2.
TEST_F(DataPane, LinkRowsSelectTheirFeatures) {
    linkTable({"9", "55", "7"}, true);
    // The pane was built before the link existed, so its lists must be rebuilt before the link can
    // appear.
    pane->SetCmbBox();
    EXPECT_EQ(boxItems(pane->cmbLnk), std::vector<std::string>{"台帳"});
    pane->SpDat->setActiveCell(4, 2);
    pane->lblInfo_Disp(*pane->SpDat);
    pane->tabAtr->setCurrentTab(1);
    ASSERT_EQ(pane->SpLnk->maxRows(), 3);
    EXPECT_EQ(pane->lblInfo[1]->text().toStdString(), "2 / 5件 ") << "the link tab keeps the labels";
    // Row 2 (幅員 55) has no feature: rows 1 and 3 give features 1 (幅員 9) and 3 (幅員 7).
    pane->chkIsResize[0]->click();
    pane->SpLnk->setActiveCell(1, 1);
    pane->SpLnk->setSelBlock(1, 1, 2, 3);
    pane->mnuDataActive_Click();
    EXPECT_EQ(active(), (std::vector<std::string>{"0001/1", "0001/3"}));
    const auto v = view();
    EXPECT_NEAR(std::max(260.0 / std::fabs(v[1] - v[0]), 30.0 / std::fabs(v[3] - v[2])), 2.0 / 3.0, 1e-3)
        << "the extent of features 1 and 3, x 1100..1360 y 2000..2030 (wider: 260 x 30)";
    // Opening a link row hands the row's values to the sheet.
    std::vector<std::pair<std::string, std::vector<std::string>>> linkSheets;
    // Replaces the sheet window with a recorder, so the test can look at the values without
    // opening anything.
    pane->ShowLinkRowSheet = [&](const std::string& name, const std::vector<std::string>& values) {
        linkSheets.emplace_back(name, values);
        return true;
    };
    pane->SpLnk->setActiveCell(1, 2);
    pane->mnuDataOpen_Click();
    ASSERT_EQ(linkSheets.size(), 1u);
    EXPECT_EQ(linkSheets[0].first, "台帳");
    // Element 0 is empty, so the value of column n sits at index n.
    EXPECT_EQ(linkSheets[0].second, (std::vector<std::string>{"", "K55", "55"}));
    // Back on the attribute tab the grid is refilled and the labels follow it.
    pane->tabAtr->setCurrentTab(0);
    EXPECT_EQ(pane->SpDat->maxRows(), 5);
    // Only the part from the slash on is compared, which leaves the current row after the refill
    // open.
    EXPECT_EQ(pane->lblInfo[0]->text().toStdString().substr(pane->lblInfo[0]->text().toStdString().find('/')), "/ 5件 ");
}

// A deletion that took a linked row refills the link grid and shows its new count.
TEST_F(DataPane, ARefilledLinkGridShowsItsCount) {
    LinkDefinition d = linkTable({"9", "8", "7"});
    pane->SetCmbBox();
    pane->tabAtr->setCurrentTab(1);
    pane->cmbLnk_Click();
    pane->SpLnk->setActiveCell(1, 1);
    pane->lblInfo_Disp(*pane->SpLnk);
    ASSERT_EQ(pane->lblInfo[1]->text().toStdString(), "1 / 3件 ");
    // Feature 2 (幅員 8) deleted with its linked row, as the main window deletes figures; the
    // table it names is the one the pane is told to refill.
    d.IsEdit = "1";
    // linkTable appended this definition last, so the upper bound is its place. The link's edit
    // flag is set here and the layer's own flag on the next line, both before the deletion runs.
    G::LinkDefinitions[G::LinkDefinitions.UBound()] = d;
    entry(modFunc::FindLayerIndexByCode("0001")).IsEdit = true;
    const std::vector<modFigures::Figure> figure = {{"0001", 0, 2}};
    const auto r = modFigures::DeleteFigures(map, db(), figure, {[] { return true; }, {}, {}});
    ASSERT_TRUE(r.deleted);
    ASSERT_EQ(r.lastLinkTable, "L_台帳");
    // Counts in the database first, to show that the linked row is gone before the grid is asked
    // to reflect it.
    EXPECT_EQ(db().OpenRecordset("SELECT COUNT(*) FROM [L_台帳]", dao::RecordsetType::ForwardOnly)->Get(0).toInt(), 2);
    pane->RefillLink(r.lastLinkTable);
    EXPECT_EQ(pane->SpLnk->maxRows(), 2);
    // The current row stays at 1 while the total drops from 3 to 2.
    EXPECT_EQ(pane->lblInfo[1]->text().toStdString(), "1 / 2件 ");
}

}  // namespace
}  // namespace dorn::testing

namespace dorn::testing {
namespace {

// Shows the pane for a look under a display: DORN_SHOW_SECONDS=n runs it.
TEST_F(DataPane, DISABLED_ShowForALook) {
    // The DISABLED_ prefix keeps the test out of normal runs; even when disabled tests are
    // requested, it is skipped without the variable.
    const char* seconds = std::getenv("DORN_SHOW_SECONDS");
    if (!seconds) GTEST_SKIP();
    pane->move(20, 20);
    pane->resize(640, 260);
    pane->SpDat->setActiveCell(4, 2);
    pane->SpDat->setSelBlock(1, 2, 5, 4);
    pane->lblInfo_Disp(*pane->SpDat);
    pane->chkIsResize[0]->setChecked(true);
    // Setting the check from code does not emit the clicked signal, so the handler is called by
    // hand.
    pane->chkIsResize_Click(0);
    QElapsedTimer t;
    // The loop below keeps handling events until the time is up, so the pane stays usable. Text
    // that is not a number counts as 0 seconds and ends it at once.
    t.start();
    while (t.elapsed() < std::atoi(seconds) * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace
}  // namespace dorn::testing
