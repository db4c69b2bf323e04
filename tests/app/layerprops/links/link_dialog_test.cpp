// The link dialog driven as a user drives it: sources, captions, key pairs, apply,
// release, and the project saved and opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <functional>

#include "app/attributes/frmLinkEdit.h"
#include "app/layerprops/links/frmLayerLink.h"
#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/layerprops/links/link_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace driver = dorn::ui::driver;

namespace {

// Rows count from 1, row 0 being the heading. On the key grid the empty entry row is included,
// which is why expected lists there end in an empty string.
QStringList column(const ui::Grid& g, int col) {
    QStringList out;
    for (int r = 1; r <= g.maxRows(); ++r) out << g.text(col, r);
    return out;
}

// Drives a real frmLayerLink against the fixture's project. A test opens the dialog, edits cells
// or picks keys, clicks a button, then compares the grids, the recorded message boxes and the
// stored link definition.
class LinkDialog : public LinkFixture {
public:
    std::unique_ptr<frmLayerLink> form;
    // What the key picker listed the last time it opened.
    QStringList pickerFields;

    void open() {
        // Each call builds a fresh dialog and destroys the former one, so edits that were not
        // applied are lost. LayerIndex has to be set before Form_Load, which fills the controls
        // from that layer.
        form = std::make_unique<frmLayerLink>(links);
        form->LayerIndex = layer;
        form->Form_Load();
        form->show();
    }
    // Opens the picker on a key cell and confirms `text` in it (nothing: cancels it).
    void pick(int col, int row, const std::string& text) {
        // The answer is queued before the double click because the picker holds up the call until
        // it closes. The ASSERT below leaves this helper only, not the test that called it.
        answerPicker(text);
        ASSERT_TRUE(driver::doubleClickCell(*form->spDef, col, row));
    }
    // The picker, once it opens, confirms `text` (nothing: cancels it).
    void answerPicker(const std::string& text) {
        // A zero timer fires when events are next processed, which is inside the picker's own
        // loop. The text is captured by value, since the parameter may be gone by then.
        QTimer::singleShot(0, [this, text] {
            frmLinkEdit& editor = forms::frmLinkEdit.get();
            if (!text.empty()) {
                editor.txtRaw->setText(QString::fromStdString(text));
                // Read before the click that closes the picker. A cancelled pick skips this and
                // leaves pickerFields with the list of the last confirmed one.
                if (editor.spDat->maxCols() >= 1) pickerFields = editor.spDat->comboItems(1, 1);
                editor.cmdSet->click();
            } else {
                editor.cmdClose->click();
            }
        });
    }
    // A CSV file retrieved through the source frame.
    std::string retrieveCsv(const fs::path& file, bool header) {
        // The path goes in first, because the retrieve button is disabled while the path is empty.
        form->txtPath->setText(QString::fromStdString(file.string()));
        form->chkHeader->setChecked(header);
        driver::click(*form->cmdRetr);
        const auto n = modFunc::FindLinkDefinition("TEST");
        // Definitions count from 1 and 0 means none was found, in which case the empty string
        // tells the caller that nothing was linked.
        return n > 0 ? G::LinkDefinitions[std::size_t(n)].Table : "";
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes()) out.push_back(b.text);
        return out;
    }
};

TEST_F(LinkDialog, ALayerWithoutALinkShowsOnlyItsFields) {
    open();
    EXPECT_EQ(form->windowTitle(), "属性と外部データ設定");
    EXPECT_EQ(column(*form->ssLay, 1), (QStringList{"名称", "番号", "備考"}));
    EXPECT_TRUE(form->txtPath->text().isEmpty());
    EXPECT_FALSE(form->cmdRetr->isEnabled());
    EXPECT_FALSE(form->cmbTable->isEnabled());
    EXPECT_TRUE(form->chkHeader->isEnabled());
    EXPECT_EQ(form->ssLnk->maxRows(), 0);
    // The one row is the empty entry row, present even without any key pair; it is where a new
    // pair is begun.
    EXPECT_EQ(form->spDef->maxRows(), 1);
    EXPECT_EQ(form->spDef->text(1, 0), "属性ｷｰ");
    EXPECT_EQ(form->spDef->text(2, 0), "外部ﾃﾞｰﾀﾘﾝｸｷｰ");
    EXPECT_EQ(form->spDef->cellKind(1, 1), ui::CellKind::StaticText);
    EXPECT_FALSE(form->cmdDel->isEnabled());
    EXPECT_FALSE(form->chkDBEdit->isChecked());
    // Apply renames only; no link is made.
    driver::typeIntoCell(*form->ssLay, 1, 3, "摘要");
    driver::click(*form->cmdApply);
    // The streamed text is evaluated only when the check fails, so front() is reached only with at
    // least one box recorded.
    EXPECT_TRUE(boxes.boxes().empty()) << boxTexts().front();
    EXPECT_EQ(modLayerLink::AttributeFieldNames(*G::ProjDb, "A_TEST"), (std::vector<std::string>{"名称", "番号", "摘要"}));
    // An upper bound of 0 means no definition, as the first one has index 1.
    EXPECT_EQ(G::LinkDefinitions.UBound(), 0);
    EXPECT_TRUE(G::IsModified);
}

// The layer menu's opener: the dialog, loaded for the layer, only when it has attributes.
TEST_F(LinkDialog, TheOpenerShowsTheDialogForLayersWithAttributes) {
    struct Case {
        std::int32_t index;
        bool attributes;
        bool opens;
    } cases[] = {{layer, true, true}, {layer, false, false}, {0, true, false}, {layer + 1, true, false}};
    // In the last two cases the real layer does have attributes, so it is the index alone that
    // keeps the dialog from opening.
    for (const auto& c : cases) {
        G::Layers[std::size_t(layer)].HasAttrTable = c.attributes;
        QString title;
        QStringList fields;
        // Queued before the call below, which blocks while the dialog is open. The title stays
        // empty unless a dialog of the right type was found, and that is how the check tells
        // whether it opened.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<frmLayerLink*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            fields = column(*dialog->ssLay, 1);
            dialog->cmdCancel->click();
        });
        ShowLayerLink(links, nullptr, c.index);
        // When no dialog opened, the timer is still pending. It must fire here, while the title
        // and field list it refers to still exist.
        QApplication::processEvents();
        EXPECT_EQ(!title.isEmpty(), c.opens) << c.index << " " << c.attributes;
        if (c.opens) {
            EXPECT_EQ(title, "属性と外部データ設定");
            EXPECT_EQ(fields, (QStringList{"名称", "番号", "備考"}));
        }
    }
}

TEST_F(LinkDialog, AStoredLinkFillsEveryControl) {
    existingLink();
    struct Case {
        const char* isEdit;
        bool ticked;
    } cases[] = {{"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"1", false}, {"", false}};
    // The word True ticks the box in any letter case; other texts, "1" and the empty one among
    // them, do not. The dialog is opened anew each time because the box is filled on loading.
    for (const auto& c : cases) {
        linkOf("TEST").IsEdit = c.isEdit;
        open();
        EXPECT_EQ(form->chkDBEdit->isChecked(), c.ticked) << c.isEdit;
    }
    // These checks look at the dialog from the last round of the loop, whose link still points to
    // the CSV file.
    EXPECT_EQ(form->txtPath->text().toStdString(), (work / "旧.csv").string());
    EXPECT_TRUE(form->cmdRetr->isEnabled());
    EXPECT_FALSE(form->cmbTable->isEnabled());
    // Lnk_旧1 has two fields; the captions "No" and "旧項目".
    EXPECT_EQ(column(*form->ssLnk, 1), (QStringList{"No", "旧項目"}));
    EXPECT_EQ(column(*form->spDef, 1), (QStringList{"1", ""}));
    EXPECT_EQ(column(*form->spDef, 2), (QStringList{"2", ""}));
    EXPECT_TRUE(form->cmdDel->isEnabled());

    // An Access source: its tables listed (no MSys ones), the link's own chosen.
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [甲] ([a] INTEGER)", "CREATE TABLE [乙] ([b] INTEGER)",
                                               "CREATE TABLE [MSysObjects] ([c] INTEGER)"});
    // For an Access source the link's Name is the table to select, so it is changed along with
    // File before loading.
    linkOf("TEST").Name = "甲";
    linkOf("TEST").File = other.string();
    open();
    EXPECT_TRUE(form->cmbTable->isEnabled());
    EXPECT_FALSE(form->chkHeader->isEnabled());
    ASSERT_EQ(form->cmbTable->count(), 2);
    EXPECT_EQ(form->cmbTable->findText("MSysObjects"), -1);
    // 甲 was created first, yet 乙 heads the list, so the order is not that of creation; by code
    // point 乙 (U+4E59) precedes 甲 (U+7532). The selected 甲 is therefore not merely the first item.
    EXPECT_EQ(form->cmbTable->itemText(0), "乙");
    EXPECT_EQ(form->cmbTable->currentText(), "甲");
}

TEST_F(LinkDialog, KeysArePickedThroughThePickerAndRowsDeleted) {
    const auto file = csv("名簿.csv", "コード,氏名\r\nK1,山田\r\n");
    open();
    ASSERT_FALSE(retrieveCsv(file, true).empty());
    // The import puts a No field before the file's columns, which shifts the key numbers: 2 means
    // コード and 3 means 氏名.
    EXPECT_EQ(column(*form->ssLnk, 1), (QStringList{"No", "コード", "氏名"}));

    pick(1, 1, "1\"-\"2");
    // Column 1 of the key grid offers the layer's fields, column 2 those of the linked table.
    EXPECT_EQ(pickerFields, (QStringList{"名称", "番号", "備考"}));
    EXPECT_EQ(form->spDef->text(1, 1), "1\"-\"2");
    EXPECT_EQ(form->spDef->maxRows(), 2);  // a new entry row
    EXPECT_EQ(form->spDef->cellKind(1, 2), ui::CellKind::StaticText);
    EXPECT_TRUE(form->cmdDel->isEnabled());
    pick(2, 1, "2");
    EXPECT_EQ(pickerFields, (QStringList{"No", "コード", "氏名"}));
    EXPECT_EQ(form->spDef->maxRows(), 2);  // an existing row: replaced, nothing appended
    // Cancelled, the picker gives back the text it was given; an empty cell stays empty.
    pick(1, 1, "");
    EXPECT_EQ(form->spDef->text(1, 1), "1\"-\"2");
    pick(1, 2, "");
    EXPECT_EQ(form->spDef->text(1, 2), "");
    EXPECT_EQ(form->spDef->maxRows(), 2);

    // The first pick fills the entry row and thereby appends another; the second completes the
    // same pair. Row 2 now holds 3 and 1, and row 3 is the entry row.
    pick(1, 2, "3");
    pick(2, 2, "1");
    ASSERT_EQ(form->spDef->maxRows(), 3);
    // Moving to the entry row turns the delete button off, to a key row on again.
    ASSERT_TRUE(driver::clickCell(*form->spDef, 1, 3));
    EXPECT_FALSE(form->cmdDel->isEnabled());
    ASSERT_TRUE(driver::clickCell(*form->spDef, 2, 1));
    EXPECT_TRUE(form->cmdDel->isEnabled());
    // The edit button opens the picker on the current cell, with that side's fields.
    answerPicker("3");
    // The click before left column 2 of row 1 current, so the linked table's fields are offered
    // and that cell is replaced.
    driver::click(*form->cmdEdit);
    EXPECT_EQ(pickerFields, (QStringList{"No", "コード", "氏名"}));
    EXPECT_EQ(form->spDef->text(2, 1), "3");
    EXPECT_EQ(form->spDef->maxRows(), 3);
    // The delete button asks, then takes the current row; on the entry row it does nothing.
    boxes.clear();
    form->spDef->setActiveCell(1, 3);
    // Enabled by hand so that the click gets through: the handler itself must refuse the entry
    // row, not just rely on the button being off.
    form->cmdDel->setEnabled(true);
    driver::click(*form->cmdDel);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(form->spDef->maxRows(), 3);
    // Cancels the first deletion only. The second has no queued answer and goes ahead, so two
    // boxes are recorded and the pair is removed once.
    boxes.answer(ui::ResCancel);
    form->spDef->setActiveCell(1, 1);
    driver::click(*form->cmdDel);
    EXPECT_EQ(form->spDef->maxRows(), 3);
    form->spDef->setActiveCell(1, 1);
    driver::click(*form->cmdDel);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "外部リンク設定を削除します。\r\nよろしいですか？");
    EXPECT_EQ(boxes.boxes()[1].style, ui::OkCancel | ui::Information);
    // The pair 3 and 1 has moved up from row 2 into row 1, with the entry row still last.
    EXPECT_EQ(column(*form->spDef, 1), (QStringList{"3", ""}));
    EXPECT_EQ(column(*form->spDef, 2), (QStringList{"1", ""}));
    // Deleting the last key leaves the entry row alone, and the button off.
    form->spDef->setActiveCell(1, 1);
    driver::click(*form->cmdDel);
    EXPECT_EQ(form->spDef->maxRows(), 1);
    EXPECT_FALSE(form->cmdDel->isEnabled());
    boxes.clear();
    driver::click(*form->cmdDel);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(LinkDialog, BlankCellsStopApplyBeforeAnythingIsStored) {
    existingLink();
    struct Case {
        std::function<void(frmLayerLink&)> edit;
        const char* message;
        // The tab that must come to the front with the message, or -1 where the case does not
        // check it.
        int tab;
    } cases[] = {
        {[](frmLayerLink& f) { driver::typeIntoCell(*f.ssLay, 1, 2, "   "); }, "属性ﾌｨｰﾙﾄﾞ名設定に空白のデータがあります。", 0},
        {[](frmLayerLink& f) { f.ssLnk->setText(1, 2, " "); }, "ﾘﾝｸﾌｧｲﾙﾌｨｰﾙﾄﾞ名設定に空白のデータがあります。", 1},
        {[](frmLayerLink& f) {
             f.spDef->setText(1, 2, "3");
             f.spDef->appendRows();
         },
         "リンク定義設定に空白のデータがあります。", -1},
    };
    // Spaces alone count as blank. In the third case row 2 has an attribute key but no link key,
    // and the appended row makes it an ordinary pair instead of the entry row, so the half-filled
    // pair is refused.
    for (const auto& c : cases) {
        open();
        boxes.clear();
        // Two valid edits go along with the blank cell. Had apply stored anything before finding
        // the blank, the field name or IsEdit would show it below.
        form->ssLay->setText(1, 1, "新名称");
        form->chkDBEdit->setChecked(false);
        c.edit(*form);
        driver::click(*form->cmdApply);
        ASSERT_EQ(boxTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes.boxes()[0].style, ui::Critical);
        EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
        if (c.tab >= 0) {
            EXPECT_EQ(form->ssTab->currentTab(), c.tab);
        }
        EXPECT_EQ(modLayerLink::AttributeFieldNames(*G::ProjDb, "A_TEST")[0], "名称");
        EXPECT_EQ(linkOf("TEST").IsEdit, "True");
        EXPECT_FALSE(G::IsModified);
    }
}

TEST_F(LinkDialog, FieldNamesFollowTheFieldRules) {
    existingLink();
    open();
    // A valid key change rides along, so that AtrKey still being 1 afterwards proves that the
    // refused apply stored no keys.
    form->spDef->setText(1, 1, "2");
    // A number is no field name: refused by the field editor's rule, the cell made current.
    driver::typeIntoCell(*form->ssLay, 1, 2, "123");
    driver::click(*form->cmdApply);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].style, ui::Critical);
    EXPECT_EQ(form->ssLay->activeRow(), 2);
    EXPECT_EQ(linkOf("TEST").AtrKey[1], "1");
    // A name the database refuses: reported, nothing renamed and nothing stored.
    boxes.clear();
    // Row 1 gets an acceptable name and row 2 the refused one: the good rename must not survive
    // when another in the same apply fails.
    form->ssLay->setText(1, 1, "新名称");
    form->ssLay->setText(1, 2, "datid");
    driver::click(*form->cmdApply);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(modLayerLink::AttributeFieldNames(*G::ProjDb, "A_TEST"), (std::vector<std::string>{"名称", "番号", "備考"}));
    EXPECT_EQ(linkOf("TEST").AtrKey[1], "1");
    EXPECT_FALSE(G::IsModified);
    // A caption the stored list could not keep apart.
    boxes.clear();
    // The attribute field gets its old name back, so that the linked caption is what stops this
    // apply.
    form->ssLay->setText(1, 2, "番号");
    // Captions are stored as a quoted list separated by commas. With this text the list would read
    // "No","a","b", three captions instead of two.
    form->ssLnk->setText(1, 2, "a\",\"b");
    driver::click(*form->cmdApply);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(form->ssTab->currentTab(), 1);
    EXPECT_EQ(linkOf("TEST").CategoryName[2], "旧項目");
}

TEST_F(LinkDialog, ApplyStoresCaptionsKeysAndRefreshesThePane) {
    existingLink();
    // The pane is set to show this very layer and link, so the apply has something to refresh; the
    // counters checked below record it.
    links.paneShown = true;
    links.paneLayer = std::to_string(layer);
    links.paneLink = "旧";
    // Lnk_旧1 gains a field the captions do not reach: shown blank, stored nowhere.
    G::ProjDb->Execute("ALTER TABLE [Lnk_旧1] ADD COLUMN [項目002] TEXT");
    open();
    // The table now has three fields but the link only two captions, so the third row appears with
    // an empty one.
    ASSERT_EQ(form->ssLnk->maxRows(), 3);
    EXPECT_EQ(form->ssLnk->text(1, 3), "");
    // Spaces around a caption are cut off before it is stored, and the same holds for the field
    // name below.
    form->ssLnk->setText(1, 2, "  名前 ");
    form->ssLnk->setText(1, 3, "余り");
    form->ssLay->setText(1, 1, " 駅名 ");
    form->chkDBEdit->setChecked(false);
    pick(1, 2, "1+3");
    pick(2, 2, "3");
    driver::click(*form->cmdApply);
    EXPECT_TRUE(boxes.boxes().empty()) << boxTexts().front();
    const LinkDefinition& d = linkOf("TEST");
    // The text typed for the third field is dropped, because the stored list keeps its two
    // entries. Iteration starts at element 1, so no empty element 0 appears in the copy.
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              (std::vector<std::string>{"No", "名前"}));
    EXPECT_EQ(d.IsEdit, "False");
    EXPECT_EQ(std::vector<std::string>(d.AtrKey.begin(), d.AtrKey.end()), (std::vector<std::string>{"1", "1+3"}));
    EXPECT_EQ(std::vector<std::string>(d.LnkKey.begin(), d.LnkKey.end()), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(modLayerLink::AttributeFieldNames(*G::ProjDb, "A_TEST")[0], "駅名");
    EXPECT_EQ(links.attributeRefills, 1);
    EXPECT_EQ(links.linkData, std::vector<std::string>{"旧"});
    EXPECT_TRUE(G::IsModified);
    // Reloaded from what was stored; the dialog stays open.
    EXPECT_EQ(column(*form->ssLay, 1)[0], "駅名");
    // The trailing empty string is the new entry row, a sign that the grid was loaded again after
    // the apply.
    EXPECT_EQ(column(*form->spDef, 1), (QStringList{"1", "1+3", ""}));
    EXPECT_TRUE(form->isVisible());
}

TEST_F(LinkDialog, CsvLinkKeysApplySaveAndReopen) {
    // The quoted comma belongs to the field, giving two columns rather than three. The space in
    // the file name is there to test the names made from it, where it becomes an underscore.
    const auto file = csv("町 台帳.csv", "番号,\"名前,かな\"\r\n10,\"駅,えき\"\r\n");
    open();
    pick(1, 1, "2");  // picked before the import: kept and stored by the apply after it
    const std::string t = retrieveCsv(file, true);
    ASSERT_TRUE(std::regex_match(t, std::regex("Lnk_町_台帳[0-9]+"))) << t;
    // The import stores no keys; the one picked earlier lives in the grid alone until apply.
    EXPECT_EQ(linkOf("TEST").LnkKey.UBound(), 0);
    EXPECT_EQ(form->spDef->text(1, 1), "2");
    // Completes the pair begun before the import. Field 2 of the linked table is 番号, as No comes
    // first.
    pick(2, 1, "2");
    form->chkDBEdit->setChecked(true);
    driver::click(*form->cmdApply);
    // A single box over both steps means that apply itself raised no message.
    ASSERT_TRUE(boxes.boxes().size() == 1u) << boxes.boxes().size();  // the import's question
    EXPECT_EQ(boxes.boxes()[0].text, "このﾌｧｲﾙを取り込みます。よろしいですか？");
    ASSERT_TRUE(modProject::SaveProject(host));

    // The project file is written in CP932, so it is converted before its lines are searched for
    // the Japanese text.
    const std::string ini = run("iconv -f CP932 -t UTF-8 " + quoted(kvp));
    for (const std::string& line : {std::string("[TEST]"), std::string("Name=町_台帳"), "File=" + file.string(),
                                    "Table=" + t, std::string("IsEdit=True"),
                                    std::string("CategoryName=\"No\",\"番号\",\"名前,かな\""), std::string("AtrKey1=2"),
                                    std::string("LnkKey1=2")})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    const fs::path mdb = work / "町.mdb";
    // The table has numbered field names; the headings of the CSV file are kept as captions in the
    // project file instead.
    EXPECT_EQ(run("sqlite3 " + quoted(mdb) + " \"SELECT name FROM pragma_table_info('" + t + "')\""),
              "No\n項目001\n項目002\n");
    // The leading 1 is the No value added by the import. The heading line is not among the rows,
    // since the header box was ticked.
    EXPECT_EQ(run("sqlite3 " + quoted(mdb) + " \"SELECT * FROM \\\"" + t + "\\\"\""), "1|10|駅,えき\n");

    // A copy, not a reference: the project is closed and loaded again before the comparison.
    const LinkDefinition saved = linkOf("TEST");
    form.reset();
    modProject::CloseDocument();
    host.InitMapControl();
    ASSERT_TRUE(modProject::OpenExistingProject("町", kvp.string()));
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(d.Name, saved.Name);
    EXPECT_EQ(d.File, saved.File);
    EXPECT_EQ(d.Table, saved.Table);
    EXPECT_EQ(d.IsEdit, saved.IsEdit);
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              std::vector<std::string>(saved.CategoryName.begin(), saved.CategoryName.end()));
    EXPECT_EQ(d.AtrKey[1], "2");
    EXPECT_EQ(d.LnkKey[1], "2");
    // Looked up again by the layer's code, since the index belongs to the project as it was loaded
    // before.
    layer = modFunc::FindLayerIndexByCode("TEST");
    open();
    EXPECT_EQ(column(*form->ssLnk, 1), (QStringList{"No", "番号", "名前,かな"}));
    EXPECT_EQ(column(*form->spDef, 2), (QStringList{"2", ""}));
    EXPECT_TRUE(form->chkDBEdit->isChecked());
    // A picture of the reopened dialog, for a look by eye.
    if (const char* shot = std::getenv("DORN_LINK_SHOT")) {
        form->ssTab->setCurrentTab(1);
        QApplication::processEvents();
        EXPECT_TRUE(form->grab().save(QString::fromUtf8(shot)));
    }
}

TEST_F(LinkDialog, AnAttachedSqliteFileOutlivesReopeningAndIsUntouchedByRelease) {
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY, [名前] TEXT)",
                                               "INSERT INTO [台帳] VALUES (7, '駅')"});
    // Taken before the file is linked, to be compared after linking, saving, reopening and
    // release.
    const std::string hash = sha256(other);
    open();
    ui::DialogRecorder dialogs;
    dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString(other.string())));
    driver::click(*form->cmdLinkPath);
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].file.filter, "外部ﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ(*.csv;*.mdb;*.mer)|*.csv;;*.mdb;*.mer");
    // With no path entered yet, the file dialog starts in the application's folder.
    EXPECT_EQ(dialogs.requests()[0].file.initialDir.toStdString(), G::AppPath().string());
    EXPECT_EQ(form->txtPath->text().toStdString(), other.string());
    EXPECT_TRUE(form->cmbTable->isEnabled());
    EXPECT_EQ(form->cmbTable->currentText(), "台帳");
    driver::click(*form->cmdRetr);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"このテーブルをリンクします。よろしいですか？"});
    // An attached table shows its own field names and gets no No field, unlike an imported CSV
    // file. Key 2 is therefore 名前.
    EXPECT_EQ(column(*form->ssLnk, 1), (QStringList{"id", "名前"}));
    pick(1, 1, "1");
    pick(2, 1, "2");
    driver::click(*form->cmdApply);
    ASSERT_TRUE(modProject::SaveProject(host));
    form.reset();
    modProject::CloseDocument();
    host.InitMapControl();
    ASSERT_TRUE(modProject::OpenExistingProject("町", kvp.string()));
    EXPECT_EQ(linkOf("TEST").Table, "台帳");
    // The row is read through the project's database, which shows that reopening made the outside
    // table reachable again.
    EXPECT_EQ(rows("SELECT * FROM [台帳]"), std::vector<std::string>{"7|駅"});

    layer = modFunc::FindLayerIndexByCode("TEST");
    open();
    // Drops what earlier steps recorded, so that the release question is the single box counted.
    boxes.clear();
    driver::click(*form->cmdRelease);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "リンク登録を削除します。\r\nよろしいですか？\r\n(サブレイヤ設定が外部データの設定の場合、サブレイヤ設定も消去されます)");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Exclamation);
    // Release takes the table out of the project's view only; the hash below shows that the file
    // itself keeps its bytes, even after the save.
    EXPECT_FALSE(hasTable("台帳"));
    EXPECT_EQ(form->ssLnk->maxRows(), 0);
    EXPECT_EQ(form->spDef->maxRows(), 1);
    EXPECT_TRUE(form->txtPath->text().isEmpty());
    ASSERT_TRUE(modProject::SaveProject(host));
    EXPECT_EQ(sha256(other), hash);
    EXPECT_EQ(run("iconv -f CP932 -t UTF-8 " + quoted(kvp)).find("[TEST]"), std::string::npos);
}

TEST_F(LinkDialog, SourceFrameRefusalsChangeNothing) {
    existingLink();
    open();
    struct Case {
        std::string path;
        std::vector<int> answers;
        std::vector<std::string> texts;
    } cases[] = {
        {(work / "無い.csv").string(), {}, {"CSVﾌｧｲﾙがありません。"}},
        {(work / "無い.MDB").string(), {}, {"MDBﾌｧｲﾙがありません。"}},
        {(work / "空.mdb").string(), {}, {"テーブルを指定してください。"}},
        {csv("名簿.csv", "a\r\n").string(), {ui::ResNo}, {"このﾌｧｲﾙを取り込みます。よろしいですか？"}},
        {csv("名簿.mer", "a\r\n").string(), {ui::ResNo}, {"このﾌｧｲﾙを取り込みます。よろしいですか？"}},
        {csv("ab", "a\r\n").string(), {ui::ResYes}, {"このﾌｧｲﾙを取り込みます。よろしいですか？"}},
    };
    // The table of cases holds just the path of this file, so creating it here, before the loop,
    // is early enough. It has no tables to choose from, hence the request to name one.
    sqliteFile("空.mdb", {});
    // The extension is matched in either letter case, as .MDB gets the MDB message. The file named
    // ab has no extension at all: it is asked about like a CSV file, yet even a yes leaves the old
    // link in place.
    for (const auto& c : cases) {
        boxes.clear();
        for (int a : c.answers) boxes.answer(a);
        form->txtPath->setText(QString::fromStdString(c.path));
        // Emptied so that no table name from an earlier round can be taken as the choice.
        form->cmbTable->clear();
        driver::click(*form->cmdRetr);
        EXPECT_EQ(boxTexts(), c.texts) << c.path;
        EXPECT_EQ(linkOf("TEST").Table, "Lnk_旧1") << c.path;
        EXPECT_FALSE(G::IsModified);
    }
    // Cancelling the file dialog leaves the path as it was.
    ui::DialogRecorder dialogs;
    form->txtPath->setText("/x/y.csv");
    driver::click(*form->cmdLinkPath);
    // The path already entered is handed over whole as the starting place, file name included. No
    // answer was queued, which counts as cancelling.
    EXPECT_EQ(dialogs.requests()[0].file.initialDir, "/x/y.csv");
    EXPECT_EQ(form->txtPath->text(), "/x/y.csv");
    form->txtPath->clear();
    EXPECT_FALSE(form->cmdRetr->isEnabled());
}

TEST_F(LinkDialog, ReleaseCancelledKeepsTheLink) {
    existingLink();
    open();
    boxes.answer(ui::ResCancel);
    driver::click(*form->cmdRelease);
    // The result is the definition's index, 1 for the single link; after the confirmed release
    // below it is 0.
    EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 1);
    EXPECT_TRUE(hasTable("Lnk_旧1"));
    EXPECT_FALSE(G::IsModified);
    // Confirmed: the imported table goes, the dialog shows no link.
    driver::click(*form->cmdRelease);
    EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
    // An imported table belongs to the project, so release drops it together with the definition.
    EXPECT_FALSE(hasTable("Lnk_旧1"));
    EXPECT_EQ(form->ssLnk->maxRows(), 0);
    EXPECT_FALSE(form->cmdDel->isEnabled());
    EXPECT_TRUE(G::IsModified);
}

}  // namespace
