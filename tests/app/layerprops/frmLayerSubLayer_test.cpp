/*
 * Drives the sub-layer dialog with simulated clicks and typing, then checks its grids, its class
 * and condition lists in memory and the project tables. Stored classes and conditions go in first,
 * open() loads the form from them, and edits change the lists until the apply button writes the
 * tables and gives the map's figures their class numbers. Both lists count from 1, so UBound() is
 * also the number of entries, while the class and condition grids carry one more, blank, row.
 * Point, line and registration tests adjust the layer or its attribute table before opening. One
 * test copies bitmaps without a form.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "common/ui/numberbox.h"
#include "common/ui/tabcontrol.h"
#include "common/vb/random.h"
#include "tests/app/layers/bridge_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace D = dorn::modSubLayerData;
namespace drv = dorn::ui::driver;

namespace {

class SubLayerEditor : public BridgeFixture {
protected:
    // Records the message boxes in the order shown and replies with what answer() was given
    // beforehand, so a test sets the reply before the click that raises the question.
    ui::MessageBoxRecorder boxes;
    // Counted up by the callback that open() hands to the form.
    int treeRefreshes = 0;
    std::int32_t layerIndex = 0;
    // Works on the base fixture's map, so TearDown destroys it before the base fixture goes.
    std::unique_ptr<frmLayerSubLayer> form;

    void SetUp() override {
        BridgeFixture::SetUp();
        G::MainTitle = "Dorn";
        dorn::SetModified(false);
        // A fixed seed makes values drawn from this generator repeat from run to run.
        vb::Randomize(7);
        // Four polygons: 東京 200, 東京 50, 大阪 300, and 京都 with an empty area.
        const std::vector<std::vector<dao::Value>> rows = {
            {1, 1, "東京", "200"}, {1, 2, "東京", "50"}, {1, 3, "大阪", "300"}, {1, 4, "京都", ""}};
        // The second value of a row is the figure's id, which ties row to figure within group 1.
        // The shape is a closed triangle whose last point repeats the first; the tests look at the
        // attributes, not at the geometry.
        for (const auto& r : rows)
            addFeature("P", 1, static_cast<std::int32_t>(r[1].toInt()), LTypePolygon, {0, 1, 1, 0}, {0, 0, 1, 0});
        layerIndex = addLayer("P", LTypePolygon);
        entry(layerIndex).HasAttrTable = true;
        entry(layerIndex).IsSubLayer = true;  // the editing area enabled
        // Creates the table A_P. Conditions name its fields by position from 0: 名称 is field 0 and
        // 面積 is field 1. Areas are stored as text, so whether a field is numeric shows in its
        // values.
        attributeTable("P", {"名称", "面積"}, rows);
    }
    void TearDown() override {
        form.reset();
        BridgeFixture::TearDown();
    }

    void storedClass(int index, const std::string& name, int pgnStyle = 0) {
        // Writes past the form, straight into the table that open() will load. Only the index,
        // name and polygon style vary; the fixed values give style 1, a red line colour and bitmap
        // position 4.
        db().Execute(
            "INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name], [Style], [PgnStyle], [FillMode], [PgnMode], "
            "[ColorR], [ColorG], [ColorB], [PgnColorR], [PgnColorG], [PgnColorB], [BMPUseScale], [BMPPos]) "
            "VALUES ('P', ?, ?, 1, ?, 0, 0, 255, 0, 0, 0, 0, 0, 0, 4)",
            {index, name, pgnStyle});
    }
    void storedCondition(int index, int no, int op, int field, const std::string& data) {
        // The number counts from 1 within its class and the field from 0. Of the operators, 0 is
        // displayed as ＝ and 4 as ≧.
        db().Execute("INSERT INTO [T_サブレイヤ条件] ([Code], [Index], [No], [Condition], [Field], [Data]) "
                     "VALUES ('P', ?, ?, ?, ?, ?)",
                     {index, no, op, field, data});
    }
    void storedHeading(const std::string& title, int type) {
        // No column names are given, so the values must follow the table's own order: code, title,
        // type.
        db().Execute("INSERT INTO [T_サブレイヤ] VALUES ('P', ?, ?)", {title, type});
    }
    // Three stored classes: 東京 (two conditions), 大阪, 京都.
    void threeClasses() {
        storedHeading("名称", 0);
        // The polygon styles 1, 2 and 3 differ so that a test can tell which class's settings
        // ended up in which place.
        storedClass(1, "東京大", 1);
        storedClass(2, "大阪", 2);
        storedClass(3, "京都", 3);
        storedCondition(1, 1, 0, 0, "東京");
        storedCondition(1, 2, 4, 1, "100");
        storedCondition(2, 1, 0, 0, "大阪");
        storedCondition(3, 1, 0, 0, "京都");
    }
    frmLayerSubLayer& open() {
        // LayerIndex has to be set before Load, which reads the classes of that layer. The
        // returned reference holds until the next open() or TearDown, since either destroys the
        // form.
        form = std::make_unique<frmLayerSubLayer>(map, [this] { ++treeRefreshes; });
        form->LayerIndex = layerIndex;
        form->Load();
        form->show();
        return *form;
    }
    std::int64_t count(const std::string& sql) {
        // Takes the first column of the first row, so the query must yield a row, as COUNT(*) does
        // even when nothing matches.
        return db().OpenRecordset(sql, dao::RecordsetType::Snapshot)->Get(0).toInt();
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes()) out.push_back(b.text);
        return out;
    }
};

TEST_F(SubLayerEditor, OpensOnAClassAndListsConditions) {
    threeClasses();
    auto& f = open();
    EXPECT_EQ(f.windowTitle(), "ｻﾌﾞﾚｲﾔ設定");
    EXPECT_EQ(f.tabSL->currentTab(), 0);
    // Three classes and the blank row on which a new one is entered.
    EXPECT_EQ(f.ssList->maxRows(), 4);
    // Grid cells are addressed by column, then row. Column 3 joins the conditions of a class, and
    // each condition is followed by a space, the last one included.
    EXPECT_EQ(f.ssList->text(3, 1), "名称＝東京 面積≧100 ");
    EXPECT_EQ(f.ssList->text(3, 2), "名称＝大阪 ");
    EXPECT_EQ(f.txtTitle->text(), "名称");
    EXPECT_EQ(f.txtcName->text(), "東京大");
    EXPECT_EQ(f.sscFind->maxRows(), 3);  // two conditions and the blank row
    EXPECT_EQ(f.sscFind->comboItems(2, 2).size(), 5);  // 面積 holds numbers and an empty text
    EXPECT_EQ(f.sscFind->comboItems(2, 1).size(), 1);  // 名称 holds texts: ＝ alone

    // Brings the class page forward and selects the class's row in one call.
    f.ShowClass(3);
    EXPECT_EQ(f.tabSL->currentTab(), 1);
    EXPECT_EQ(f.ssList->activeRow(), 3);
    EXPECT_EQ(f.txtcName->text(), "京都");
    EXPECT_EQ(f.cmbFillStyle->currentIndex(), 3);
    EXPECT_EQ(f.cmbFillStyle->count(), 5);
    EXPECT_EQ(f.cmbcStyle->count(), 7);
    // The streamed text is evaluated only when the check fails, so indexing the list is no problem
    // while it is empty.
    EXPECT_TRUE(boxes.boxes().empty()) << boxTexts()[0];
}

TEST_F(SubLayerEditor, OpeningOnTheCatchAllShowsTheFirstClass) {
    threeClasses();
    auto& f = open();
    // 9999 is the number a figure carries when no class matches it. It is not a row of the list,
    // so the form falls back to row 1.
    f.ShowClass(9999);
    EXPECT_EQ(f.tabSL->currentTab(), 1);
    EXPECT_EQ(f.txtcName->text(), "東京大");
}

TEST_F(SubLayerEditor, AClassWithAGapShowsTheConditionsBeforeIt) {
    storedClass(1, "a");
    storedCondition(1, 1, 0, 0, "東京");
    storedCondition(1, 2, 0, 0, "大阪");
    // Number 3 is missing: reading a class's conditions ends at the first gap, so 京都 under number
    // 4 is not shown.
    storedCondition(1, 4, 0, 0, "京都");
    auto& f = open();
    EXPECT_EQ(f.ssList->text(3, 1), "名称＝東京 名称＝大阪 ");
    // Conditions 1 and 2 plus the blank row, whose value cell is empty.
    EXPECT_EQ(f.sscFind->maxRows(), 3);
    EXPECT_EQ(f.sscFind->text(3, 3), "");
}

TEST_F(SubLayerEditor, DeletingTheMiddleClassRenumbersTheRest) {
    threeClasses();
    auto& f = open();
    f.tabSL->setCurrentTab(1);
    ASSERT_TRUE(drv::clickCell(*f.ssList, 1, 2));
    // This reply serves the first click; the second click below gets its own. That makes two
    // recorded boxes.
    boxes.answer(ui::ResCancel);
    drv::click(*f.cmdcDelRow);
    EXPECT_EQ(f.ClassList().UBound(), 3);  // Cancel keeps every class
    boxes.answer(ui::ResOk);
    drv::click(*f.cmdcDelRow);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "削除します。\nよろしいですか？");
    ASSERT_EQ(f.ClassList().UBound(), 2);
    EXPECT_EQ(f.ClassList()[2].Name, "京都");
    // 京都 was class 3 and moves up to 2, taking its polygon style 3 along.
    EXPECT_EQ(f.ClassList()[2].Index, 2);
    EXPECT_EQ(f.ClassList()[2].PgnStyle, 3);
    // Four conditions less the one of 大阪. The conditions must be renumbered together with the
    // classes: the one for 京都 goes from class 3 to 2, or it would point at a class that is gone.
    ASSERT_EQ(f.ConditionList().UBound(), 3);
    EXPECT_EQ(f.ConditionList()[3].Index, 2);
    EXPECT_EQ(f.ConditionList()[3].Data, "京都");
    EXPECT_EQ(f.txtcName->text(), "京都");  // row 2 shows the class that followed
    EXPECT_EQ(f.ssList->maxRows(), 3);

    // Deleting the last class leaves the blank row and the defaults.
    ASSERT_TRUE(drv::clickCell(*f.ssList, 1, 2));
    boxes.answer(ui::ResOk);
    drv::click(*f.cmdcDelRow);
    EXPECT_EQ(f.ClassList().UBound(), 1);
    EXPECT_EQ(f.txtcName->text(), "");
    // The selection now rests on the blank row, where there is no class to delete.
    EXPECT_FALSE(f.cmdcDelRow->isEnabled());
}

TEST_F(SubLayerEditor, EditingStoresAndAnIncompleteRowStoresNothing) {
    threeClasses();
    auto& f = open();
    f.tabSL->setCurrentTab(1);
    ASSERT_TRUE(drv::clickCell(*f.ssList, 1, 2));
    drv::replaceText(*f.txtcName, "大阪府");
    // A typed name reaches the list and the grid at once, without the apply button.
    EXPECT_EQ(f.ClassList()[2].Name, "大阪府");
    EXPECT_EQ(f.ssList->text(1, 2), "大阪府");

    // A field picked on the blank row, without an operator: nothing is stored and the
    // operator cell becomes active.
    const auto before = f.ConditionList();
    // Class 2 has one condition, so row 2 is the blank one; item 1 of the field column is 面積.
    ASSERT_TRUE(drv::pickListItem(*f.sscFind, 1, 2, 1));
    EXPECT_EQ(f.sscFind->maxRows(), 3);  // the next blank row
    EXPECT_EQ(f.sscFind->comboItems(2, 2).size(), 5);
    EXPECT_EQ(f.ConditionList().UBound(), before.UBound());
    // While row 2 lacks its operator the class is not stored at all, so this name stays in the
    // text box and the list keeps 大阪府. The active cell moves to column 2 of row 2, where the
    // missing entry belongs.
    drv::replaceText(*f.txtcName, "大阪市");
    EXPECT_EQ(f.ClassList()[2].Name, "大阪府");
    EXPECT_EQ(f.sscFind->activeCol(), 2);
    EXPECT_EQ(f.sscFind->activeRow(), 2);
    // Completing the row stores it as condition 2 of class 2.
    ASSERT_TRUE(drv::pickListItem(*f.sscFind, 2, 2, 4));
    ASSERT_TRUE(drv::typeIntoCell(*f.sscFind, 3, 2, "250"));
    EXPECT_EQ(f.ssList->text(3, 2), "名称＝大阪 面積≧250 ");

    // A new class on the blank row.
    ASSERT_TRUE(drv::clickCell(*f.ssList, 1, 4));
    EXPECT_EQ(f.txtcName->text(), "");
    // Typing on the blank row creates the class with the next index, 4, and puts a new blank row 5
    // below it.
    drv::replaceText(*f.txtcName, "新");
    ASSERT_EQ(f.ClassList().UBound(), 4);
    EXPECT_EQ(f.ClassList()[4].Index, 4);
    EXPECT_EQ(f.ssList->maxRows(), 5);
}

class Registration : public SubLayerEditor {
protected:
    // A field with n distinct values.
    void manyValues(int n) {
        // The base SetUp has already made A_P, so it is dropped before the table is built again.
        // With n at 0 the result is an empty table for a test to fill.
        db().Execute("DROP TABLE [A_P]");
        std::vector<std::vector<dao::Value>> rows;
        for (int i = 1; i <= n; ++i) {
            std::string name = std::to_string(i);
            // The leading letter makes 名称 a text field, while 面積 stays numeric.
            name.insert(name.begin(), 'v');
            rows.push_back({1, i, name, std::to_string(i)});
        }
        attributeTable("P", {"名称", "面積"}, rows);
    }
};

TEST_F(Registration, FiftySelectedRowsAskNothingAndFiftyOneAsk) {
    manyValues(51);
    auto& f = open();
    // Picking a field lists its distinct values and selects them, so the button is ready without
    // further clicks.
    ASSERT_TRUE(drv::pickItem(*f.cmbAtr, 0));
    EXPECT_EQ(f.ssAtr->maxRows(), 51);
    EXPECT_EQ(f.ssAtr->selectedRowCount(), 51);
    EXPECT_TRUE(f.cmdRegist->isEnabled());
    boxes.answer(ui::ResCancel);
    drv::click(*f.cmdRegist);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "50以上の条件が存在します。\n続行しますか？");
    EXPECT_EQ(f.ClassList().UBound(), 0);

    boxes.clear();
    // One row fewer leaves 50 selected. That many are registered without a question, and the
    // single box reports the result.
    f.ssAtr->setRowSelected(51, false);
    drv::click(*f.cmdRegist);
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"作成しました。"});
    EXPECT_EQ(f.ClassList().UBound(), 50);
    // Each selected value became a class of its own with one condition, so class 50 owns condition
    // 50 as its number 1.
    EXPECT_EQ(f.ConditionList()[50].Index, 50);
    EXPECT_EQ(f.ConditionList()[50].No, 1);
    EXPECT_EQ(f.ssList->maxRows(), 51);

    boxes.clear();
    // The reply waits through the clicks on cmdNone and cmdAll, which show no box, and is used by
    // the question about overwriting.
    boxes.answer(ui::ResCancel);
    drv::click(*f.cmdNone);
    EXPECT_FALSE(f.cmdRegist->isEnabled());
    drv::click(*f.cmdAll);
    f.ssAtr->setRowSelected(51, false);
    drv::click(*f.cmdRegist);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"作成済みのデータがあります。\n上書きしますか？"});
}

TEST_F(Registration, RangesGetBothBoundsAndTheTitleWaitsForApply) {
    manyValues(0);
    for (int v : {0, 25, 100}) db().Execute("INSERT INTO [A_P] VALUES (1, ?, 'x', ?)", {v + 1, std::to_string(v)});
    // An empty value does not stop the field from being numeric and does not count towards its
    // smallest or largest value.
    db().Execute("INSERT INTO [A_P] VALUES (1, 99, 'x', '')");
    // Type 1 differs from what registration selects, so a heading written too early would show
    // below.
    storedHeading("旧", 1);
    auto& f = open();
    ASSERT_TRUE(drv::pickItem(*f.cmbAtr, 1));
    EXPECT_TRUE(f.optType[1]->isEnabled());
    EXPECT_EQ(f.imRange->value(), 5.0);
    drv::click(*f.optType[1]);
    // The values run from 0 to 100 and five ranges are asked for, so each spans (100 - 0) / 5 =
    // 20.
    ASSERT_EQ(f.ssAtr->maxRows(), 5);
    EXPECT_EQ(f.ssAtr->text(2, 1), "0 ～ 20");
    EXPECT_EQ(f.ssAtr->text(2, 5), "80 ～ 100");
    // Without 0 ～ 20 four ranges remain, and the class numbers start from 1 at 20 ～ 40. Two bounds
    // for each make eight conditions.
    f.ssAtr->setRowSelected(1, false);
    drv::click(*f.cmdRegist);
    ASSERT_EQ(f.ClassList().UBound(), 4);
    EXPECT_EQ(f.ClassList()[1].Name, "20 ～ 40");
    ASSERT_EQ(f.ConditionList().UBound(), 8);
    // The members are class, number, value, operator and field. So 20 ～ 40 becomes operator 4 with
    // 20 and operator 1 with 40, both on field 1, 面積.
    const D::SubLayerCondition first[] = {{1, 1, "20", 4, 1}, {1, 2, "40", 1, 1}};
    EXPECT_EQ(f.ConditionList()[1], first[0]);
    EXPECT_EQ(f.ConditionList()[2], first[1]);
    // The upper bound of the last range takes operator 3, where the inner range above took 1.
    EXPECT_EQ(f.ConditionList()[8], (D::SubLayerCondition{4, 2, "100", 3, 1}));
    EXPECT_EQ(f.txtTitle->text(), "面積");
    EXPECT_TRUE(f.optTable[0]->isChecked());
    // Nothing reached the heading before the apply.
    EXPECT_EQ(D::ReadHeading(db(), "P")->Title, "旧");
    EXPECT_EQ(D::ReadHeading(db(), "P")->Type, 1);
    f.close();
    EXPECT_EQ(D::ReadHeading(db(), "P")->Type, 1);
}

TEST_F(Registration, EqualExtremesGiveOneRange) {
    // Smallest and largest value are equal, so there is no span to divide: the five ranges asked
    // for shrink to one, without a message.
    db().Execute("UPDATE [A_P] SET [面積] = '7'");
    auto& f = open();
    ASSERT_TRUE(drv::pickItem(*f.cmbAtr, 1));
    drv::click(*f.optType[1]);
    ASSERT_EQ(f.ssAtr->maxRows(), 1);
    EXPECT_EQ(f.ssAtr->text(2, 1), "7 ～ 7");
    EXPECT_TRUE(boxes.boxes().empty());
    // A text field offers no ranges.
    ASSERT_TRUE(drv::pickItem(*f.cmbAtr, 0));
    EXPECT_FALSE(f.optType[1]->isEnabled());
    // Back to distinct values: the four rows hold three names, as 東京 occurs twice.
    EXPECT_EQ(f.ssAtr->maxRows(), 3);
}

TEST_F(SubLayerEditor, TheTableSwitchAsksBeforeErasing) {
    threeClasses();
    auto& f = open();
    f.tabSL->setCurrentTab(1);
    boxes.answer(ui::ResCancel);
    drv::click(*f.optTable[1]);
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"この操作を行うと設定条件データが消去されます。\n続行しますか？"});
    // The click had already moved the choice; Cancel has to put it back, or the option would no
    // longer fit the conditions that were kept.
    EXPECT_TRUE(f.optTable[0]->isChecked());
    EXPECT_EQ(f.ClassList().UBound(), 3);

    boxes.clear();
    boxes.answer(ui::ResOk);
    drv::click(*f.optTable[1]);
    EXPECT_TRUE(f.optTable[1]->isChecked());
    EXPECT_EQ(f.ClassList().UBound(), 0);
    EXPECT_EQ(f.ssList->maxRows(), 1);
    EXPECT_EQ(f.sscFind->maxRows(), 1);
    // Back to the stored table: reset again without a question.
    boxes.clear();
    drv::click(*f.optTable[0]);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(f.optTable[0]->isChecked());
}

TEST_F(SubLayerEditor, WithoutHeadingOrClassesTheSwitchOnlyChangesTheFieldList) {
    auto& f = open();
    EXPECT_EQ(f.txtTitle->text(), "");
    EXPECT_TRUE(f.optTable[0]->isChecked());
    LinkDefinition link;
    link.Code = "P";
    link.CategoryName.append("ID");
    // One element can hold several names separated by a quote, a comma and a quote. This one
    // yields 人口 and 面積, so two elements give three fields.
    link.CategoryName.append("人口\",\"面積");
    // Added after the form was loaded, so the switch itself must read the definitions.
    G::LinkDefinitions.append(link);
    f.tabSL->setCurrentTab(1);
    drv::click(*f.optTable[1]);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(f.sscFind->comboItems(1, 1), (QStringList{"ID", "人口", "面積"}));
}

TEST_F(SubLayerEditor, ApplyWritesTheTablesAndClassesTheMap) {
    threeClasses();
    auto& f = open();
    ASSERT_TRUE(f.chkSubLayer->isChecked());
    EXPECT_TRUE(f.tabSL->isEnabled());
    drv::click(*f.cmdApply);
    EXPECT_TRUE(boxes.boxes().empty()) << boxTexts()[0];
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(treeRefreshes, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ] WHERE [Code] = 'P'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ設定] WHERE [Code] = 'P'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ条件] WHERE [Code] = 'P'"), 4);
    EXPECT_TRUE(entry(layerIndex).IsSubLayer);
    // By hand: 東京 200 is class 1, 東京 50 misses 面積≧100, 大阪 is 2, 京都 is 3.
    EXPECT_EQ(datum("P", 1, 1)->subNo, 1);
    EXPECT_EQ(datum("P", 1, 2)->subNo, 9999);
    EXPECT_EQ(datum("P", 1, 3)->subNo, 2);
    EXPECT_EQ(datum("P", 1, 4)->subNo, 3);

    // A second apply replaces the layer's rows instead of adding to them, so the counts stay the
    // same.
    drv::click(*f.cmdApply);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ] WHERE [Code] = 'P'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ設定] WHERE [Code] = 'P'"), 3);

    // With the box clear the classes are saved and taken off the map.
    f.tabSL->setCurrentTab(1);
    f.chkSubLayer->click();  // a click on the box itself
    EXPECT_FALSE(f.tabSL->isEnabled());
    EXPECT_EQ(f.tabSL->currentTab(), 0);
    drv::click(*f.cmdApply);
    EXPECT_FALSE(entry(layerIndex).IsSubLayer);
    // 0 marks a figure of a layer shown without classes, unlike 9999, which says that no class
    // matched.
    EXPECT_EQ(datum("P", 1, 1)->subNo, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM [T_サブレイヤ設定] WHERE [Code] = 'P'"), 3);
}

TEST_F(SubLayerEditor, AFirstApplyAddsTheHeading) {
    auto& f = open();
    // No heading row is stored yet, so apply has to insert one; its type 0 is that of the table
    // option the form opens with.
    drv::replaceText(*f.txtTitle, "題名");
    drv::click(*f.cmdApply);
    const auto heading = D::ReadHeading(db(), "P");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->Title, "題名");
    EXPECT_EQ(heading->Type, 0);
}

TEST(BitmapFolder, CopiesWithoutLosingAFile) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const auto folder = root / "bmp";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next call. An existing file is overwritten.
    auto write = [](const std::filesystem::path& p, const std::string& bytes) { std::ofstream(p) << bytes; };
    auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    write(folder / "a.bmp", "inside");
    int asked = 0;
    // The folder's own file: never copied onto itself, never asked about.
    EXPECT_EQ(CopyBitmapIntoFolder(folder / "a.bmp", folder, [&] { return ++asked, true; }), BitmapCopy::SameFile);
    EXPECT_EQ(read(folder / "a.bmp"), "inside");
    EXPECT_EQ(asked, 0);
    // Another file of that name: replaced only when the user agrees.
    write(root / "a.bmp", "outside");
    EXPECT_EQ(CopyBitmapIntoFolder(root / "a.bmp", folder, [&] { return ++asked, false; }), BitmapCopy::Declined);
    EXPECT_EQ(read(folder / "a.bmp"), "inside");
    EXPECT_EQ(CopyBitmapIntoFolder(root / "a.bmp", folder, [&] { return ++asked, true; }), BitmapCopy::Copied);
    EXPECT_EQ(read(folder / "a.bmp"), "outside");
    // One question was declined and one agreed to; the folder's own file added none.
    EXPECT_EQ(asked, 2);
    write(root / "b.bmp", "new");
    EXPECT_EQ(CopyBitmapIntoFolder(root / "b.bmp", folder, [&] { return ++asked, true; }), BitmapCopy::Copied);
    EXPECT_EQ(asked, 2);
    // A source that does not exist is reported as a result, not thrown.
    EXPECT_EQ(CopyBitmapIntoFolder(root / "missing.bmp", folder, [] { return true; }), BitmapCopy::Failed);
}

}  // namespace

namespace {

class PointClasses : public SubLayerEditor {
protected:
    void SetUp() override {
        SubLayerEditor::SetUp();
        // The base adds a polygon layer. The type is changed before open(), because the form picks
        // its controls by type while loading.
        entry(layerIndex).Type = LTypePoint;
    }
};

TEST_F(PointClasses, SymbolCodesAndTheImageSymbol) {
    storedClass(1, "a");
    auto& f = open();
    EXPECT_EQ(f.cmbcStyle->count(), 8);
    EXPECT_FALSE(f.frabmp->isHidden());
    EXPECT_TRUE(f.cmbFillStyle->isHidden());
    f.tabSL->setCurrentTab(1);
    // For points the stored style is a code, not the place in the list: place 6 stores 10, and
    // place 7, the image symbol, stores 99.
    ASSERT_TRUE(drv::pickItem(*f.cmbcStyle, 6));
    EXPECT_EQ(f.ClassList()[1].Style, 10);
    EXPECT_FALSE(f.txtbmp->isEnabled());
    ASSERT_TRUE(drv::pickItem(*f.cmbcStyle, 7));
    EXPECT_TRUE(f.txtbmp->isEnabled());
    drv::replaceText(*f.txtbmp, "sym.bmp");
    // Scaling switched on with both factors at 0 starts them at 1.
    f.chkBmp->click();
    EXPECT_EQ(f.imBMPShowMin->value(), 1.0);
    EXPECT_EQ(f.imBMPShowMax->value(), 1.0);
    f.xOption3[8]->click();
    const auto& k = f.ClassList()[1];
    EXPECT_EQ(k.Style, 99);
    EXPECT_EQ(k.BMPPath, "sym.bmp");
    EXPECT_TRUE(k.BMPUseScale);
    EXPECT_EQ(k.BMPMinScale, 1.0);
    EXPECT_EQ(k.BMPPos, 8);
    // Shown again from the list: position 7 with its image fields.
    f.FillClrData(1);
    EXPECT_EQ(f.cmbcStyle->currentIndex(), 7);
    EXPECT_EQ(f.txtbmp->text(), "sym.bmp");
    EXPECT_TRUE(f.xOption3[8]->isChecked());
}

TEST_F(SubLayerEditor, RegistrationKeepsFiveOutlineStyles) {
    auto& f = open();
    ASSERT_TRUE(drv::pickItem(*f.cmbAtr, 0));
    drv::click(*f.cmdRegist);
    // 名称 has three distinct values, so there are three classes with one ＝ condition each.
    EXPECT_EQ(f.ClassList().UBound(), 3);
    EXPECT_EQ(f.cmbFillStyle->count(), 5);
    EXPECT_EQ(f.txtcName->text().isEmpty(), false);
    EXPECT_EQ(f.ConditionList().UBound(), 3);
    EXPECT_EQ(f.ConditionList()[1].No, 1);
    EXPECT_EQ(f.ConditionList()[1].Condition, 0);
}

}  // namespace

namespace {

class LineClasses : public SubLayerEditor {};

TEST_F(LineClasses, OneLineTypeItemPerTypeAndStylesAsPositions) {
    entry(layerIndex).Type = LTypeLine;
    G::LineTypeCodes = {1, 11, 21, 0};  // three line types, the last element holds none
    storedClass(1, "a");
    auto& f = open();
    EXPECT_EQ(f.cmbImg->itemCount(), 3);
    // selectedItem() counts from 1 while the stored style counts from 0, so style 1 is item 2.
    // pickItem below counts from 0 as well, and picking 2 stores style 2.
    EXPECT_EQ(f.cmbImg->selectedItem(), 2);  // stored position 1
    EXPECT_TRUE(f.cmbcStyle->isHidden());
    f.tabSL->setCurrentTab(1);
    ASSERT_TRUE(drv::pickItem(*f.cmbImg, 2));
    EXPECT_EQ(f.ClassList()[1].Style, 2);
}

}  // namespace
