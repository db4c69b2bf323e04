// The attribute field editor on a three-row A_0001: rename, delete and add in one apply,
// read back through the sqlite3 shell; the label field, a class condition and a link key
// following their fields; a failing apply leaving the table as it was; a new table.

#include <QLineEdit>
#include <QPushButton>

#include "app/layerprops/fields/frmLayerAtrProperty.h"
#include "common/ui/grid.h"
#include "tests/app/layerprops/pages/page_fixture.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Opens the editor on layer 0001, whose table has three rows and the fields 名称, 種別 and 番号. Renames
// and additions take their names from itemAnswers instead of a dialog. Three places outside the
// table refer to fields by position, and the helpers below fill them: the label number and the
// link keys count from 1, the conditions count from 0.
class FieldEditor : public PageFixture {
protected:
    std::int32_t index = 0;
    std::unique_ptr<frmLayerAtrProperty> form;
    std::vector<std::string> itemAnswers;  // what the item box gives, in order

    void SetUp() override {
        PageFixture::SetUp();
        index = addLayer("0001", 1);
        entry(index).HasAttrTable = true;
        attributeTable("0001", {"名称", "種別", "番号"},
                       {{1, 1, "東京", "駅", "1"}, {1, 2, "大阪", "駅", "2"}, {2, 7, "京都", "寺", "3"}});
    }
    void TearDown() override {
        form.reset();
        PageFixture::TearDown();
    }
    frmLayerAtrProperty& open(std::int32_t layer) {
        form = std::make_unique<frmLayerAtrProperty>(&host.main);
        // Stands in for the item box and must be set before the form is used. It hands out one
        // prepared answer per question and gives an empty text when none is left, which is also
        // what the real box holds after Cancel.
        form->AskItemName = [this](const std::string&, const std::string&) {
            if (itemAnswers.empty()) return std::string();
            auto a = itemAnswers.front();
            itemAnswers.erase(itemAnswers.begin());
            return a;
        };
        form->LayerIndex = layer;
        form->Form_Load();
        return *form;
    }
    // Reads the names from column 1; text() takes the column before the row, and data rows count
    // from 1.
    std::vector<std::string> gridNames() const {
        std::vector<std::string> out;
        for (int r = 1; r <= form->ssLay->maxRows(); ++r) out.push_back(form->ssLay->text(1, r).toStdString());
        return out;
    }
    // What the sqlite3 shell reads once the project is committed.
    std::string shell(const std::string& query) {
        // A second process sees only committed data, so the open transaction is ended first. A new
        // one is begun at once, so that the code under test still finds a transaction open.
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        const auto r = test::runCommand("sqlite3 -separator '|' '" + dir.filePath("p.mdb").toStdString() + "' \"" +
                                        query + "\" 2>&1");
        return r.out;
    }
    // Stores a sublayer of Type 0 with one condition on the given field. The position counts from
    // 0, so 番号 is 2 here while it is 3 as a label field.
    void addCondition(std::int16_t field) {
        db().Execute("INSERT INTO [T_サブレイヤ] ([Code],[Title],[Type]) VALUES ('0001','t',0)");
        db().Execute("INSERT INTO [T_サブレイヤ条件] ([Code],[No],[Index],[Condition],[Field],[Data]) VALUES "
                     "('0001',1,1,0,?,'1')",
                     {field});
    }
    // Adds a link for layer 0001. In atrKey the numbers outside quotes are field positions from 1
    // and quoted parts are plain text: 2"-"3 joins 種別 and 番号 with a hyphen.
    void addLink(const std::string& atrKey) {
        LinkDefinition link;
        link.Code = "0001";
        link.Name = "L";
        link.AtrKey.append(atrKey);
        link.LnkKey.append("1");
        G::LinkDefinitions.append(link);
    }
};

TEST_F(FieldEditor, RenameDeleteAndAddKeepTheValuesAndTheReferences) {
    entry(index).AtrLabNo = 3;  // 番号
    addCondition(2);            // 番号, counted from 0
    addLink("2\"-\"3");         // 種別 and 番号
    auto& f = open(index);
    ASSERT_EQ(gridNames(), (std::vector<std::string>{"名称", "種別", "番号"}));

    // The answer must be in place before the click, because the click asks for the name straight
    // away.
    itemAnswers = {"分類"};
    f.ssLay->setActiveCell(1, 2);
    f.cmdEdit_Click();
    f.ssLay->setActiveCell(1, 1);
    f.cmdDel_Click();
    // The deletion is only queued under the stored name; the table changes when the edits are
    // applied.
    EXPECT_EQ(f.DeletedFieldNames, (std::vector<std::string>{"名称"}));
    itemAnswers = {"備考"};
    f.cmdAdd_Click();
    ASSERT_EQ(gridNames(), (std::vector<std::string>{"分類", "番号", "備考"}));
    // Column 2 marks a row that has no field in the table yet. The mark is gone after the apply,
    // when the field exists.
    EXPECT_EQ(f.ssLay->text(2, 3), "ADD");

    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_TRUE(entry(index).HasAttrTable);
    EXPECT_TRUE(G::IsModified);
    EXPECT_TRUE(f.DeletedFieldNames.empty());
    EXPECT_EQ(f.ssLay->text(2, 3), "");  // a field of the table now
    EXPECT_EQ(boxTexts().back(), "属性テーブルが更新されました。");

    // With 名称 gone the later fields move up by one, so 番号 goes from 3 to 2.
    EXPECT_EQ(entry(index).AtrLabNo, 2);
    // Both numbers in the key drop by one and the quoted hyphen stays: 2"-"3 becomes 1"-"2.
    EXPECT_EQ(G::LinkDefinitions[1].AtrKey[1], "1\"-\"2");
    // The same field counted from 0: 番号 goes from 2 to 1.
    EXPECT_EQ(shell("SELECT Field FROM [T_サブレイヤ条件] WHERE Code='0001'"), "1\n");

    if (test::runCommand("command -v sqlite3").out.empty()) GTEST_SKIP() << "no sqlite3 shell";
    EXPECT_EQ(shell("SELECT name FROM pragma_table_info('A_0001')"), "Group\nDatID\n分類\n番号\n備考\n");
    // The values stay with their rows under the new names: 駅 is now read from 分類, and the added 備考
    // is NULL in every row.
    EXPECT_EQ(shell("SELECT [Group],DatID,分類,番号,IFNULL(備考,'NULL') FROM A_0001 ORDER BY [Group],DatID"),
              "1|1|駅|1|NULL\n1|2|駅|2|NULL\n2|7|寺|3|NULL\n");
    EXPECT_EQ(shell("SELECT type FROM pragma_table_info('A_0001') WHERE name='備考'"), "VARCHAR(255)\n");
}

// Each case lets one place use the first field, 名称, and then tries to delete it. The refusal comes
// at the click, so nothing is queued, the row stays, and the one box shown names the use.
TEST_F(FieldEditor, AFieldStillUsedIsNotDeletedAndTheUseIsNamed) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"label", [&] { entry(index).AtrLabNo = 1; }, "項目「名称」はラベルで使われているため削除できません。"},
        {"condition", [&] { addCondition(0); }, "項目「名称」はサブレイヤの条件で使われているため削除できません。"},
        {"link", [&] { addLink("1"); }, "項目「名称」は外部データのリンクキーで使われているため削除できません。"},
    };
    for (const auto& c : cases) {
        // The layer entry, the links and the database live through the whole loop, so what the
        // previous case set up is removed first. Otherwise its use would be named in the message
        // as well.
        entry(index).AtrLabNo = 0;
        G::LinkDefinitions.reset();
        db().Execute("DELETE FROM [T_サブレイヤ]");
        db().Execute("DELETE FROM [T_サブレイヤ条件]");
        c.arrange();
        boxes.clear();
        auto& f = open(index);
        f.ssLay->setActiveCell(1, 1);
        f.cmdDel_Click();
        EXPECT_TRUE(f.DeletedFieldNames.empty()) << c.what;
        EXPECT_EQ(f.ssLay->maxRows(), 3) << c.what;
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.message})) << c.what;
    }
    // Conditions of a class list that tests the linked table do not hold attribute fields.
    db().Execute("UPDATE [T_サブレイヤ] SET [Type]=1");
    G::LinkDefinitions.reset();
    auto& f = open(index);
    f.ssLay->setActiveCell(1, 1);
    f.cmdDel_Click();
    EXPECT_EQ(f.DeletedFieldNames, (std::vector<std::string>{"名称"}));
}

TEST_F(FieldEditor, AFailingApplyLeavesTheTableAsItWas) {
    entry(index).AtrLabNo = 3;
    auto& f = open(index);
    f.ssLay->setActiveCell(1, 1);
    f.cmdDel_Click();
    // "Name" and "name" pass the rules (case-sensitive) but the database refuses the pair
    // after the deletion and the first rename were made.
    itemAnswers = {"Name", "name"};
    // With 名称 removed the grid has moved up: row 1 is 種別 and row 2 is 番号.
    f.ssLay->setActiveCell(1, 1);
    f.cmdEdit_Click();
    f.ssLay->setActiveCell(1, 2);
    f.cmdEdit_Click();
    boxes.clear();
    EXPECT_FALSE(f.cmdApply_Click());
    ASSERT_EQ(boxes.boxes().size(), 2u);  // the question, then the error
    EXPECT_EQ(boxes.boxes()[1].title, "エラーメッセージ");
    // The grid and the queue of deletions keep what the user entered, so the edits are not lost
    // with the failed apply.
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"Name", "name"}));
    EXPECT_EQ(f.DeletedFieldNames, (std::vector<std::string>{"名称"}));
    // Still 3: the label number must move together with the table, and the table kept its three
    // fields.
    EXPECT_EQ(entry(index).AtrLabNo, 3);
    EXPECT_FALSE(G::IsModified);
    // The checks above need no shell; only the read-back of the table is skipped without it.
    if (test::runCommand("command -v sqlite3").out.empty()) GTEST_SKIP() << "no sqlite3 shell";
    EXPECT_EQ(shell("SELECT name FROM pragma_table_info('A_0001')"), "Group\nDatID\n名称\n種別\n番号\n");
    // 名称 had already been dropped when the error came, so finding its three values again shows
    // that the data was restored, not just the column.
    EXPECT_EQ(shell("SELECT COUNT(*) FROM A_0001 WHERE 名称 IS NOT NULL"), "3\n");
}

TEST_F(FieldEditor, NamesPassedAlongTheFieldsAreRenamedWhateverTheOrder) {
    auto& f = open(index);
    // Each field takes the name the next one holds now; the last one takes a freed name.
    f.ssLay->setText(1, 1, "種別");
    f.ssLay->setText(1, 2, "番号");
    f.ssLay->setText(1, 3, "名称");
    // Renaming row by row would fail at once, since 名称 cannot become 種別 while the old 種別 still has
    // that name.
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"種別", "番号", "名称"}));
    if (test::runCommand("command -v sqlite3").out.empty()) GTEST_SKIP() << "no sqlite3 shell";
    EXPECT_EQ(shell("SELECT name FROM pragma_table_info('A_0001')"), "Group\nDatID\n種別\n番号\n名称\n");
    // Only the names move. 東京 stays in the first column, which is now called 種別.
    EXPECT_EQ(shell("SELECT 種別,番号,名称 FROM A_0001 ORDER BY DatID"), "東京|駅|1\n大阪|駅|2\n京都|寺|3\n");
}

TEST_F(FieldEditor, TheFirstBrokenRuleIsShownOnItsRow) {
    auto& f = open(index);
    f.ssLay->setText(1, 2, "a.b");
    f.ssLay->setText(1, 3, "123");
    EXPECT_FALSE(f.cmdApply_Click());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"属性ﾌｨｰﾙﾄﾞ名に使用できない文字が含まれます。"}));
    // Row 3 breaks a rule too, since "123" is a number, but the check stops at row 2 and makes it
    // the active one.
    EXPECT_EQ(f.ssLay->activeRow(), 2);
}

TEST_F(FieldEditor, ALayerWithoutTableGetsOneAndAnEmptyGridDoesNothing) {
    const std::int32_t bare = addLayer("0002", 2);
    auto& f = open(bare);
    EXPECT_EQ(f.ssLay->maxRows(), 0);
    // False with no box shown: an empty grid on a layer without a table is neither a question nor
    // an error.
    EXPECT_FALSE(f.cmdApply_Click());
    EXPECT_TRUE(boxes.boxes().empty());
    itemAnswers = {"高さ", "幅"};
    f.cmdAdd_Click();
    f.cmdAdd_Click();
    ASSERT_TRUE(f.cmdApply_Click());
    EXPECT_TRUE(entry(bare).HasAttrTable);
    const auto def = db().GetTableDef("A_0002");
    // Group and DatID come first in the new table, so the two added fields stand at 2 and 3.
    ASSERT_EQ(def.Fields.size(), 4u);
    EXPECT_EQ(def.Fields[2].Name, "高さ");
    EXPECT_EQ(def.Fields[3].Name, "幅");
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"高さ", "幅"}));
}

TEST_F(FieldEditor, DeletingFollowsTheRows) {
    auto& f = open(index);
    // An added row that is deleted again queues nothing.
    itemAnswers = {"新"};
    f.cmdAdd_Click();
    // The added field is row 4, behind the three fields of the table.
    f.ssLay->setActiveCell(1, 4);
    f.cmdDel_Click();
    EXPECT_TRUE(f.DeletedFieldNames.empty());
    // A row renamed since the grid was filled is deleted by its stored name.
    itemAnswers = {"別名"};
    f.ssLay->setActiveCell(1, 2);
    f.cmdEdit_Click();
    f.cmdDel_Click();
    // The queue holds 種別 and not 別名, because the table does not know the new name before the
    // apply.
    EXPECT_EQ(f.DeletedFieldNames, (std::vector<std::string>{"種別"}));
    // Cancelling the question keeps the row.
    boxes.answer(ui::ResCancel);
    f.ssLay->setActiveCell(1, 1);
    f.cmdDel_Click();
    // The cancelled question leaves 名称 and 番号. The next click is not cancelled and takes 名称 away.
    EXPECT_EQ(f.ssLay->maxRows(), 2);
    f.cmdDel_Click();
    EXPECT_EQ(f.ssLay->maxRows(), 1);
    EXPECT_FALSE(f.cmdDel->isEnabled());
    boxes.clear();
    // The click is called directly because the button is disabled now; the method has to refuse by
    // itself.
    f.cmdDel_Click();  // the last field stays, unasked
    EXPECT_EQ(f.ssLay->maxRows(), 1);
    EXPECT_TRUE(boxes.boxes().empty());
    ASSERT_TRUE(f.cmdApply_Click());
    // A second apply in the same opening works from the new table.
    itemAnswers = {"追加"};
    f.cmdAdd_Click();
    ASSERT_TRUE(f.cmdApply_Click());
    // The first apply deleted two fields and left 番号. The second adds to that table without the
    // form being opened again.
    EXPECT_EQ(gridNames(), (std::vector<std::string>{"番号", "追加"}));
}

TEST_F(FieldEditor, TheItemBoxGivesWhatWasTyped) {
    frmLayerLinkAdd box(&host.main);
    box.ItemBoxMode = "EDIT";
    box.ItemName = "名称";
    box.Form_Load();
    EXPECT_EQ(box.windowTitle(), "属性項目の編集");
    EXPECT_EQ(box.txtName->text(), "名称");
    // Loading moves the name into the text box and empties ItemName, so a box closed without OK
    // gives back an empty text and not the old name.
    EXPECT_TRUE(box.ItemName.empty());
    box.txtName->setText(" 駅 ");
    box.cmdOk_Click();
    // The blanks are handed back as typed; trimming them here would hide them from the check of
    // the names.
    EXPECT_EQ(box.ItemName, " 駅 ");
    frmLayerLinkAdd add(&host.main);
    add.Form_Load();
    // With no ItemBoxMode set the box opens for adding.
    EXPECT_EQ(add.windowTitle(), "属性項目の追加");
    add.txtName->setText("x");
    add.cmdCancel_Click();
    EXPECT_TRUE(add.ItemName.empty());
}

}  // namespace
