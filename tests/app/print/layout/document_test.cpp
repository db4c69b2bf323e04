// The layout list offscreen: the proposed names, every stored row in exactly one list, the
// number lists kept parallel through deletions, the three arrangements, Enter under a
// save-as name, and the main map given back when no editor takes it.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include "app/print/layout/frmPrintDocument.h"
#include "app/print/layout/frmPrintMain.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/project_events.h"
#include "common/ui/textbox.h"
#include "tests/app/print/layout/print_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::testing {
namespace {

// Sets up an editor and a list dialog bound to it. Most tests insert rows, call Form_Load to read
// them, and then drive the dialog through its handlers.
class LayoutList : public PrintFixture {
protected:
    // The list is built on a reference to the editor, so it must be destroyed before it.
    std::unique_ptr<frmPrintDocument> list;

    void SetUp() override {
        PrintFixture::SetUp();
        addLayer("A", 1);
        mainWindow.resize(300, 200);
        editor = std::make_unique<frmPrintMain>();
        list = std::make_unique<frmPrintDocument>(*editor);
        // Done last, so that a modified mark seen by a test comes from the test's own steps and
        // not from this setup.
        SetModified(false);
    }
    void TearDown() override {
        // The reverse of the construction: the list goes before the editor it refers to, and both
        // go before the base clears up what they use.
        list.reset();
        editor.reset();
        PrintFixture::TearDown();
    }
    // The coordinates are database values rather than numbers so that a test can store Null.
    // Passing -1 for both stores a template; the defaults make an ordinary layout.
    void page(std::int32_t no, const std::string& name, dao::Value x = 10, dao::Value y = 20) {
        db().Execute("INSERT INTO [T_印刷] ([No], [Name], [X], [Y], [Zoom], [MLeft], [MRight], [MTop], [MBottom], "
                     "[MarginType], [MarginShow]) VALUES (?, ?, ?, ?, 1000, 1, 2, 3, 4, 0, 0)",
                     {no, name, x, y});
    }
    // The text gets index 1 within its layout, which is why the tests find it as Objects[1] after
    // opening.
    void text(std::int32_t no, const std::string& body) {
        db().Execute("INSERT INTO [T_印刷テキスト] ([No], [Index], [Left], [Top], [Width], [Height], [ShowTitle], "
                     "[ShowBorder], [Text]) VALUES (?, 1, 1, 2, 3, 4, 0, 0, ?)",
                     {no, body});
    }
    static std::vector<std::string> rows(const QListWidget* l) {
        std::vector<std::string> out;
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text().toStdString());
        return out;
    }
    // The list's choice taken by the editor, as its openers do.
    void adopt(frmPrintDocument& from) {
        // The choice is moved out of the dialog and into the editor, so an opener must have
        // succeeded first. Until this step the editor keeps its old layout.
        auto choice = from.TakeChoice();
        ASSERT_TRUE(choice);
        editor->AdoptChoice(std::move(*choice));
    }
    std::int64_t count(std::int32_t no) {
        return db().OpenRecordset("SELECT COUNT(*) FROM [T_印刷] WHERE [No]=?", dao::RecordsetType::Snapshot, {no})
            ->Get(0)
            .toInt();
    }
};

TEST_F(LayoutList, TheProposedName) {
    struct Case {
        std::vector<std::pair<std::string, bool>> stored;  // name, as a template
        std::string proposal;
    };
    // Templates and layouts share the numbering, and the order of the rows does not matter: 3 and
    // 1 give 4 either way. A name with another beginning, or without a number after it, does not
    // count.
    const Case cases[] = {
        {{}, "印刷設定1"},
        {{{"印刷設定3", false}, {"印刷設定1", true}}, "印刷設定4"},
        {{{"印刷設定1", true}, {"印刷設定3", false}}, "印刷設定4"},
        {{{"印刷設定9", false}}, "印刷設定10"},
        {{{"印刷設定10", false}}, "印刷設定1"},
        {{{"印刷設定x", false}, {"設定5", false}}, "印刷設定1"},
    };
    for (const Case& c : cases) {
        // The cases share one database and one dialog, so old rows must go before each case;
        // Form_Load then works out the proposal afresh.
        db().Execute("DELETE FROM [T_印刷]");
        std::int32_t no = 1;
        for (const auto& [name, isTemplate] : c.stored)
            isTemplate ? page(no++, name, -1, -1) : page(no++, name);
        list->Form_Load();
        EXPECT_EQ(list->txtTitle->text().toStdString(), c.proposal) << c.stored.size();
    }
}

TEST_F(LayoutList, EveryRowInExactlyOneListAndAnEmptyProject) {
    list->Form_Load();
    EXPECT_EQ(list->lstFiles->count(), 0);
    EXPECT_FALSE(list->cmdOk->isEnabled());
    EXPECT_FALSE(list->cmdDel->isEnabled());
    EXPECT_FALSE(list->cmdTemplate->isEnabled());
    EXPECT_FALSE(list->cmdDelTemplate->isEnabled());
    EXPECT_FALSE(list->txtTitle2->isEnabled());
    EXPECT_TRUE(list->txtTitle2->text().isEmpty());

    // Inserted out of order on purpose: the lists must come out by number, so 2 stands before 5.
    page(5, "普通");
    page(3, "雛形", -1, -1);
    page(4, "片側", -1, 7);
    // In SQL a comparison with Null is neither true nor false, so two opposite conditions would
    // both miss this row. It has to turn up among the templates, as does the row above with only X
    // at -1.
    page(6, "座標なし", dao::Value(), 7);
    page(2, "二番");
    list->Form_Load();
    list->show();
    list->grab().save(QString::fromStdString((test::outputDir() / "print_layout_list_0.png").string()));
    list->hide();
    EXPECT_EQ(rows(list->lstFiles), (std::vector<std::string>{"二番", "普通"}));
    EXPECT_EQ(rows(list->lstTemplateFiles), (std::vector<std::string>{"雛形", "片側", "座標なし"}));
    // The number lists count from 1 and the widget rows from 0: row 0 of the layouts belongs to
    // entry 1, which is number 2, and row 2 of the templates to entry 3, number 6.
    EXPECT_EQ(list->PrnNoList().UBound(), 2);
    EXPECT_EQ(list->PrnNoList()[1], 2);
    EXPECT_EQ(list->TemplateNoList()[3], 6);
    EXPECT_EQ(list->lstFiles->currentRow(), 0);
    EXPECT_EQ(list->txtTitle2->text(), "雛形") << "the first template's name";
    // Choosing another template must replace the proposed name with that template's own.
    list->lstTemplateFiles->setCurrentRow(2);
    EXPECT_EQ(list->txtTitle2->text(), "座標なし");
}

TEST_F(LayoutList, DeletingKeepsTheNumbersBesideTheirRows) {
    page(1, "一");
    page(2, "二");
    page(3, "三");
    text(2, "二の文");
    text(3, "三の文");
    list->Form_Load();
    list->lstFiles->setCurrentRow(0);
    // The answer has to be given before the handler is called, since the question is asked and
    // answered inside that call.
    boxes.answer(ui::ResOk);
    list->cmdDel_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "印刷情報を削除します。よろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Information);
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(count(1), 0);
    EXPECT_EQ(rows(list->lstFiles), (std::vector<std::string>{"二", "三"}));

    // The row after the deleted one opens and deletes its own layout.
    list->lstFiles->setCurrentRow(1);
    list->cmdOk_Click();
    EXPECT_TRUE(list->m_isOk);
    adopt(*list);
    EXPECT_EQ(editor->m_Layout.Number, 3);
    EXPECT_EQ(dynamic_cast<printobjects::clsText&>(*editor->m_Layout.Objects[1]).Text, "三の文");
    // Opening removed nothing, so after the reload row 1 is again layout 3. The counts below show
    // that this one went and its neighbour stayed.
    list->Form_Load();
    list->lstFiles->setCurrentRow(1);
    boxes.answer(ui::ResOk);
    list->cmdDel_Click();
    EXPECT_EQ(count(3), 0);
    EXPECT_EQ(count(2), 1);

    // Cancel deletes nothing; nothing selected asks, marks the project and deletes nothing.
    SetModified(false);
    // The mark was cleared just before, so it would show up if a refused question still marked the
    // project.
    boxes.answer(ui::ResCancel);
    list->cmdDel_Click();
    EXPECT_EQ(count(2), 1);
    EXPECT_FALSE(G::IsModified);
    // In Qt, clearing the selection does not clear the current row. The handler must therefore go
    // by what is selected, or it would delete the current layout here.
    list->lstFiles->clearSelection();
    boxes.answer(ui::ResOk);
    list->cmdDel_Click();
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(count(2), 1);

    page(9, "雛形", -1, -1);
    list->Form_Load();
    // Drops the earlier messages so that index 0 below is the one about the template.
    boxes.clear();
    boxes.answer(ui::ResOk);
    list->cmdDelTemplate_Click();
    EXPECT_EQ(boxes.boxes()[0].text, "ﾃﾝﾌﾟﾚｰﾄを削除します。よろしいですか？");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkCancel | ui::Information);
    EXPECT_EQ(count(9), 0);
    EXPECT_EQ(list->lstTemplateFiles->count(), 0);
}

TEST_F(LayoutList, OpenNewAndFromATemplate) {
    page(1, "既存");
    text(1, "既存の文");
    page(2, "雛形", -1, -1);
    text(2, "雛形の文");
    // A centre and scale set on the main map beforehand let the new layouts below be recognised by
    // their zoom of 5000.
    map.KvrMapJumpToXY(50, 25);
    map.put_Zoom(5000);
    // Nothing selected: the message, and the list stays.
    list->Form_Load();
    // The load selects the first row by itself, so the selection must be removed to reach the
    // message.
    list->lstFiles->clearSelection();
    list->cmdOk_Click();
    EXPECT_FALSE(list->m_isOk);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "印刷設定が選択されていません。");
    // A double click opens like 決定.
    list->Form_Load();
    // An invented number that no stored layout carries: it must survive the double click and
    // disappear only when the editor adopts the choice.
    editor->m_Layout.TemplateNo = 77;
    QListWidgetItem* first = list->lstFiles->item(0);
    emit list->lstFiles->itemDoubleClicked(first);
    EXPECT_TRUE(list->m_isOk);
    EXPECT_EQ(editor->m_Layout.TemplateNo.value_or(0), 77) << "the list hands the layout back and leaves the editor's alone";
    adopt(*list);
    EXPECT_EQ(editor->m_Layout.Name, "既存");
    EXPECT_FALSE(editor->m_Layout.TemplateNo.has_value());
    EXPECT_EQ(services->drawMapViewToDCCalls, 1) << "the main map was taken";
    EXPECT_FALSE(mainWindow.isEnabled());
    // Opening took the main map and disabled the main window. The map is given back before the
    // next opener takes it again.
    modPrint::ReturnMainMap(*services);

    // 作成 with an empty name: a new empty layout at the main map's centre and scale.
    list->Form_Load();
    list->txtTitle->setText(QString());
    // A value set on the editor before adopting, to show that a new layout replaces the contents
    // but not the output resolution.
    editor->m_Layout.OutputDpi = 150;
    list->cmdNew_Click();
    EXPECT_TRUE(list->m_isOk);
    adopt(*list);
    EXPECT_EQ(editor->m_Layout.OutputDpi, 150) << "how the layout is put out is not the list's to change";
    EXPECT_EQ(editor->m_Layout.Name, "");
    // These lists count from 1, so an upper bound of 0 means that there are no objects.
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
    EXPECT_EQ(editor->m_Layout.Zoom.str(), "5000");
    EXPECT_NE(editor->m_Layout.Number, 0);
    EXPECT_TRUE(editor->m_Layout.MarginShow && editor->m_Layout.MarginType);
    EXPECT_EQ(editor->m_Layout.MTop, 15);
    modPrint::ReturnMainMap(*services);

    // From the template: the typed name, a new number, the template's objects.
    list->Form_Load();
    list->txtTitle2->setText(QStringLiteral("雛形から"));
    list->cmdTemplate_Click();
    EXPECT_TRUE(list->m_isOk);
    adopt(*list);
    EXPECT_EQ(editor->m_Layout.Name, "雛形から");
    EXPECT_EQ(editor->m_Layout.TemplateNo.value_or(0), 2);
    // The layout remembers its template as 2 but must get a number of its own; with the template's
    // number, saving it would hit the template's rows.
    EXPECT_NE(editor->m_Layout.Number, 2);
    EXPECT_EQ(editor->m_Layout.Zoom.str(), "5000");
    EXPECT_EQ(dynamic_cast<printobjects::clsText&>(*editor->m_Layout.Objects[1]).Text, "雛形の文");
    modPrint::ReturnMainMap(*services);
}

TEST_F(LayoutList, ClosedWithoutAnEditorTheMainMapComesBack) {
    page(1, "壊れた");
    // The column Left is not among those filled, so it is Null and reading this layout fails
    // partway.
    db().Execute("INSERT INTO [T_印刷縮尺] ([No], [Index], [Top], [Width], [Height], [Show], [ShowBorder]) "
                 "VALUES (1, 1, 2, 3, 4, 0, 0)");
    mainWindow.show();
    list->Form_Load();
    list->cmdOk_Click();
    EXPECT_FALSE(list->m_isOk);
    // The map is taken before the layout is read, so after the failed load the main window is
    // still disabled while the list stays open for another choice.
    EXPECT_FALSE(mainWindow.isEnabled()) << "taken for the editor";
    // The load's own reason, alone.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Null の列があります: T_印刷縮尺 の列 Left(94)");
    // Leaving without a choice means that no editor will return the map, so the dialog has to do
    // it: window enabled, drawing on, map widget shown and canvas cleared once.
    list->cmdExit_Click();
    EXPECT_FALSE(list->m_isOk);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_FALSE(map.widget()->isHidden());
    EXPECT_EQ(services->clearMapCanvasCalls, 1);
    mainWindow.hide();
}

TEST_F(LayoutList, TheThreeArrangementsAndEnterUnderASaveAsName) {
    struct Case {
        frmPrintDocument::Arrangement a;
        const char* caption;
        bool newShown, openShown, saveShown;
        int height, exitTop;
    };
    using A = frmPrintDocument::Arrangement;
    const Case cases[] = {
        {A::New, "新規印刷設定名を入力してください。", true, false, false, 2370, 1530},
        {A::Open, "既存印刷設定を選択してください。", false, true, false, 3585, 2745},
        {A::SaveAs, "保存する設定名を入力してください。", true, false, true, 2370, 1530},
    };
    // A fresh dialog for each case, because an arrangement moves and hides controls and must not
    // build on an earlier one. Arrange comes before Form_Load, the order the calls further down
    // keep as well.
    for (const Case& c : cases) {
        frmPrintDocument d(*editor);
        d.Arrange(c.a);
        d.Form_Load();
        // Qt reports a child as visible only while its window is shown, so the checks below need
        // this.
        d.show();
        EXPECT_EQ(d.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(d.fraNew->isVisible(), c.newShown) << c.caption;
        EXPECT_EQ(d.fraOpen->isVisible(), c.openShown) << c.caption;
        // A child lying beyond the window's lower edge still counts as visible in Qt, so its
        // position has to be compared as well.
        EXPECT_FALSE(d.Frame1->isVisible() && d.Frame1->y() < d.height()) << "the templates lie below";
        EXPECT_EQ(d.cmdSave->isVisible(), c.saveShown);
        EXPECT_EQ(d.cmdNew->isVisible(), c.newShown && !c.saveShown);
        EXPECT_EQ(d.cmdExit->text(), "キャンセル(&C)");
        // The table's measures are fifteen to the pixel: 2370 becomes 158 and 3585 becomes 239.
        EXPECT_EQ(d.height(), c.height / 15);
        EXPECT_EQ(d.cmdExit->y(), c.exitTop / 15);
        const QGroupBox* kept = c.openShown ? d.fraOpen : d.fraNew;
        EXPECT_EQ(kept->y(), 135 / 15);
        if (c.a == A::SaveAs) {
            EXPECT_EQ(d.fraNew->title(), "名前を付けて保存");
        }
        // The arrangement's number is part of the file name, so the three pictures do not
        // overwrite one another.
        d.grab().save(QString::fromStdString(
            (test::outputDir() / ("print_layout_list_" + std::to_string(int(c.a)) + ".png")).string()));
        d.hide();
    }

    // Enter under a save-as name saves under a new number and keeps the objects.
    editor->m_Layout.Objects.append(std::make_unique<printobjects::clsText>());
    // One object and the number 12 tell the two possible actions apart: saving under a new name
    // keeps the object and changes the number, while a new layout would drop the object.
    editor->m_Layout.Number = 12;
    frmPrintDocument d(*editor);
    d.Arrange(A::SaveAs);
    d.Form_Load();
    d.show();
    d.txtTitle->setText(QStringLiteral("別名"));
    d.txtTitle->setFocus();
    QTest::keyClick(d.txtTitle, Qt::Key_Return);
    EXPECT_TRUE(d.m_isOk);
    adopt(d);
    EXPECT_EQ(editor->m_Layout.Name, "別名");
    EXPECT_NE(editor->m_Layout.Number, 12);
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 1) << "作成 would have emptied the layout";
    // Saving under another name stays with the layout already in the editor, so the main map must
    // not have been taken.
    EXPECT_EQ(services->drawMapViewToDCCalls, 0);
    // In the other arrangements Enter runs 作成.
    frmPrintDocument n(*editor);
    n.Arrange(A::New);
    n.Form_Load();
    n.show();
    n.txtTitle->setFocus();
    // The same key in the same text box, but with the other button shown: the object kept by the
    // save above must now be gone.
    QTest::keyClick(n.txtTitle, Qt::Key_Return);
    EXPECT_TRUE(n.m_isOk);
    adopt(n);
    EXPECT_EQ(editor->m_Layout.Objects.UBound(), 0);
    modPrint::ReturnMainMap(*services);
}

}  // namespace
}  // namespace dorn::testing
