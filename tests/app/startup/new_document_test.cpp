// The new-document dialog: the recent list, the checks of a new project, the preview.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "app/startup/modFunc.h"
#include "common/text/cp932.h"
#include "app/startup/project/frmNewDocument.h"
#include "app/startup/project/modNewDocument.h"
#include "tests/app/startup/project_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

// Adds to the project fixture the three things the recent list depends on: the settings file,
// project files to point at, and the stored paths.
class NewDocument : public ProjectFixture {
protected:
    // The File section of this settings file holds both the numbered paths and the selected row.
    std::string ini() { return (app / "dornsys.ini").string(); }
    // The smallest project that can be previewed and opened, with a name and the two coordinate
    // keys. It is written in CP932, the encoding of project files, so the name must have a form in
    // it.
    std::string project(const std::string& name) {
        const fs::path p = work / (name + ".kvp");
        test::writeFile(p, *text::utf8ToCp932("[Project]\r\nName=" + name + "\r\nDatum=1\r\nCoodType=9\r\n"));
        return p.string();
    }
    // Keys count from FilePath1, while the vector counts from 0. Keys beyond the given paths are
    // left alone.
    void list(const std::vector<std::string>& paths) {
        for (std::size_t i = 0; i < paths.size(); ++i)
            modFunc::WriteIniValue(ini(), "File", "FilePath" + std::to_string(i + 1), paths[i]);
    }
};

}  // namespace

TEST_F(NewDocument, RecentListSkipsMissingAndUnnamedAndCountsShownRows) {
    const std::string a = project("a"), b = project("b");
    const std::string unnamed = (app / "新規プロジェクト.tmp").string();
    test::writeFile(unnamed, "[Project]\r\nName=x\r\n");
    // Of four stored paths, the second does not exist and the third is the template for unnamed
    // projects, which leaves two rows.
    list({a, (work / "gone.kvp").string(), unnamed, b});
    const auto rows = modNewDocument::LoadRecentList();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].path, b);
    // keyNo stays the number of the key in the settings file, not of the shown row: b is the
    // second row but is stored as FilePath4.
    EXPECT_EQ(rows[1].keyNo, 4);
    // The argument is the number of rows shown. A stored selection counts only from 1 to that
    // number; 3 of 2 rows, 0 and text all mean no selection.
    for (const auto& [stored, selected] : std::vector<std::pair<std::string, int>>{
             {"2", 2}, {"3", 0}, {"0", 0}, {"x", 0}}) {
        modFunc::WriteIniValue(ini(), "File", "Selected", stored);
        EXPECT_EQ(modNewDocument::SelectedRow(2), selected) << stored;
    }
}

TEST_F(NewDocument, DeletingAnEntryRemovesEveryOccurrenceAndRenumbers) {
    list({"p1", "p2", "p1", "p3"});
    modFunc::WriteIniValue(ini(), "File", "Selected", "2");
    modNewDocument::DeleteRecentFile("p1");
    EXPECT_EQ(modNewDocument::RecentPaths(), (std::vector<std::string>{"p2", "p3"}));
    // Deleting renumbers the entries, so the old row number would point at another project and is
    // cleared.
    EXPECT_EQ(modFunc::ReadIniValue(ini(), "File", "Selected"), "");
    // p3 is listed already and must not appear twice; p4 is new and goes to the end.
    modNewDocument::AddRecentFile("p3");
    modNewDocument::AddRecentFile("p4");
    EXPECT_EQ(modNewDocument::RecentPaths(), (std::vector<std::string>{"p2", "p3", "p4"}));
}

TEST_F(NewDocument, ANewProjectIsCheckedBeforeAnythingIsMade) {
    const std::string folder = work.path().string();
    struct Case {
        std::string folder, name;
        bool makeFolder;
        std::string refused;  // start of the message; empty: accepted
    };
    fs::create_directories(work / "有");
    test::writeFile(work / "db.mdb", "");
    // The name is used twice in the path, for the folder and for the file. With a folder of 21
    // bytes, room is 117 - 22 - 1 - 4 = 90: a name of 45 fills the path to exactly 117 and is
    // accepted, and one of 46 makes 119 and is refused. Half of room keeps the case right for a
    // temporary folder of whatever length the machine gives.
    const std::size_t room = 117 - (folder.size() + 1) - 1 - 4;  // folder\name\name.kvp
    const Case cases[] = {
        {"", "x", true, "保存先ﾌｫﾙﾀﾞが不正です。"},
        {folder + "/none", "x", true, "保存先ﾌｫﾙﾀﾞが不正です。"},
        {folder, "", true, "ﾌﾟﾛｼﾞｪｸﾄ名が空白です。"},
        {folder, "有", true, folder + "\\有\\ は既に存在する"},
        {folder, "db", false, (work / "db.mdb").string() + " は既に存在する"},
        {folder, std::string(room / 2, 'n'), true, ""},
        {folder, std::string(room / 2 + 1, 'n'), true, "プロジェクト名もしくは、パスが長すぎます。"},
        {folder, "a/b", false, ""},
        // Names no save of the project file could write.
        {folder, "地図\xF0\x9F\x97\xBA", false, "「\xF0\x9F\x97\xBA」はプロジェクトファイルに書けない文字のため"},
        {folder, "서울", false, "「서」はプロジェクトファイルに書けない文字のため"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = modNewDocument::CheckNewProject(c.folder, c.name, c.makeFolder);
        if (c.refused.empty()) {
            EXPECT_EQ(r.message, "");
            EXPECT_TRUE(r.path.ends_with(r.name + ".kvp"));
            // The name that comes back is the cleaned one, and the path is built from it, so a
            // caller must use r.name and not the text that was typed.
            EXPECT_EQ(r.name.find('/'), std::string::npos);
        } else {
            EXPECT_TRUE(r.message.starts_with(c.refused)) << r.message;
            // A refusal leaves the path empty, so message and path are never both filled.
            EXPECT_EQ(r.path, "");
        }
    }
}

TEST_F(NewDocument, PreviewSizeAndDatumLines) {
    // A tiny file still shows 0.1 and not 0.0. Small sizes carry one decimal, larger ones none:
    // 2048000 gives 2.0 and ten times that gives 20.
    EXPECT_EQ(modNewDocument::SizeText(50000), "0.1");
    EXPECT_EQ(modNewDocument::SizeText(20480000), "20");
    EXPECT_EQ(modNewDocument::SizeText(2048000), "2.0");
    const std::string p = project("見");
    auto preview = modNewDocument::ShowProjectPreview(p);
    // This project names no database, so the labels stand without figures.
    EXPECT_EQ(preview.sizeLine, "Size：   MB  Update：");
    // Composed from the two coordinate keys of the file, Datum=1 and CoodType=9.
    EXPECT_EQ(preview.datumLine, "[新] 平面直角座標系 第9系");
    EXPECT_EQ(modNewDocument::ShowProjectPreview((work / "no.kvp").string()).sizeLine, "ファイルがありません。");
}

TEST_F(NewDocument, DialogWithAnEmptyListAndItsOk) {
    // Set up front so that the check after the first OK can show that the mark was cleared.
    dorn::SetModified(true);
    frmNewDocument dlg;
    dlg.show();
    EXPECT_TRUE(dlg.optProj[0]->isChecked());
    // With an empty list there is nothing to delete.
    EXPECT_FALSE(dlg.xDelete->isEnabled());
    // The longest caption is shown whole, in whatever font the machine has.
    EXPECT_GE(dlg.chkMkDir->width(), dlg.chkMkDir->sizeHint().width());
    // OK without a name: refused, and the unsaved mark is gone all the same.
    dlg.txtDir->setText(QString::fromStdString(work.path().string()));
    dlg.cmdOk->click();
    EXPECT_EQ(boxes.boxes().back().text, "ﾌﾟﾛｼﾞｪｸﾄ名が空白です。");
    EXPECT_FALSE(G::IsModified);
    // A refused OK keeps the dialog open, so the name can be corrected and OK pressed again on the
    // same instance.
    EXPECT_TRUE(dlg.isVisible());
    dlg.txtName->setText(QStringLiteral("新町"));
    dlg.cmdOk->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_IsNew);
    // The project gets a folder of its own, with the name used for both folder and file.
    EXPECT_EQ(dlg.m_Path, (work / "新町" / "新町.kvp").string());
    EXPECT_TRUE(fs::is_directory(work / "新町"));
    EXPECT_EQ(dlg.m_Datum, 1);
    // Accepting a new project also puts it on the recent list.
    EXPECT_EQ(modNewDocument::RecentPaths(), (std::vector<std::string>{dlg.m_Path}));
}

TEST_F(NewDocument, DialogOpensAListedProject) {
    const std::string a = project("甲");
    list({a});
    modFunc::WriteIniValue(ini(), "File", "Selected", "1");
    frmNewDocument dlg;
    // The dialog starts in its new-project state, so the button, the source and the enabled
    // controls are all switched to the list before it is shown.
    dlg.optProj[1]->setChecked(true);
    dlg.SetOpenFrom(1);
    dlg.SetCtrlEnable(1);
    dlg.show();
    EXPECT_TRUE(dlg.xDelete->isEnabled());
    EXPECT_FALSE(dlg.txtIni->isEnabled());
    // The selection comes from the settings file alone; no row is clicked in this test.
    dlg.cmdOk->click();
    EXPECT_FALSE(dlg.m_IsNew);
    // The name is read from the project file that was opened, not typed into the dialog.
    EXPECT_EQ(dlg.m_Name, "甲");
    EXPECT_EQ(dlg.m_Path, a);
    EXPECT_EQ(modFunc::ReadIniValue(ini(), "File", "Selected"), "1");
}

// Shows the dialog for a look under a display: DORN_SHOW_SECONDS=n runs it.
TEST_F(NewDocument, DISABLED_ShowForALook) {
    // The DISABLED_ prefix keeps the test out of normal runs, so gtest must also be told to run
    // disabled tests. Without the variable it skips itself, so such a run does not stop here.
    const char* seconds = std::getenv("DORN_SHOW_SECONDS");
    if (!seconds) GTEST_SKIP();
    list({project("甲"), project("乙")});
    modFunc::WriteIniValue(ini(), "File", "Selected", "2");
    G::NewDocumentTitle = "プロジェクトの作成・選択";
    frmNewDocument dlg;
    dlg.optProj[1]->setChecked(true);
    dlg.SetOpenFrom(1);
    dlg.SetCtrlEnable(1);
    dlg.show();
    dlg.xListView_Click();
    QElapsedTimer t;
    // Events are pumped by hand until the time is up, so the dialog paints and reacts without a
    // modal loop that would need someone to close it. A text that is not a number counts as 0
    // seconds.
    t.start();
    while (t.elapsed() < std::atoi(seconds) * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}
