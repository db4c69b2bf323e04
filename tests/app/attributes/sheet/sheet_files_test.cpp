// Pictures and applications registered per feature, the picture list, what the sheet opens
// (applications, web links, photos) and the click program of the shown feature.

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "common/ui/dialogs.h"
#include "common/ui/formdriver.h"
#include "picturelist/ifilmo2.h"
#include "tests/app/attributes/sheet/sheet_fixture.h"
#include "tests/support/com_registry.h"

namespace dorn::test {
namespace {

using Lines = std::vector<std::string>;
namespace driver = ui::driver;

// Adds recorders for message boxes and file dialogs, plus helpers that put files on disk and rows
// in the database. The recorders keep what they saw for the whole test, so boxes are checked by
// position: a step that should stay silent is proved by an unchanged count.
struct SheetFiles : SheetFixture {
    ui::MessageBoxRecorder boxes;
    ui::DialogRecorder dialogs;
    // The name may hold subfolders, which are created first. The full path is returned, so it can
    // be registered or compared as it is.
    std::string file(const std::string& name, const std::string& bytes = "x") {
        const auto p = dir / name;
        std::filesystem::create_directories(p.parent_path());
        writeFile(p, bytes);
        return p.string();
    }
    // Writes a real picture, its format chosen by QImage from the file suffix. The save is checked
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::string image(const std::string& name, Qt::GlobalColor colour) {
        const auto p = (dir / name).string();
        std::filesystem::create_directories((dir / name).parent_path());
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        EXPECT_TRUE(img.save(QString::fromStdString(p)));
        return p;
    }
    // Writes a row for feature P1/0/1 straight into the table, past the registration windows, so a
    // test can set up indexes and keys of its own. A null title or key becomes Null, while ""
    // stays an empty string. The values go in by position, so they must follow the column order of
    // the table.
    void registered(std::string_view table, std::int32_t index, const char* title, const std::string& fileName,
                    const char* key = nullptr) {
        db().Execute("INSERT INTO " + dao::bracketName(table) + " VALUES ('P1', 0, 1, ?, ?, ?, ?)",
                     {index, title ? dao::Value(title) : dao::Value(), fileName, key ? dao::Value(key) : dao::Value()});
    }
    // Reads the menu as it stands now, a separator shown as "-", so one comparison covers
    // captions, order and separator.
    QStringList menuCaptions() const {
        QStringList out;
        for (QAction* a : forms::frmSheet->mnuApp->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

// Follows picture rows from entry to store: three are entered, the middle one is deleted, and the
// rest are saved as 1 and 2 while the foreign row keeps index 9.
TEST_F(SheetFiles, PicturesAreRenumberedWithoutGaps) {
    // A row another tool wrote under its own key: neither shown nor replaced.
    registered(modSheet::kPictureTable, 9, "外部", "/x.jpg", "EXT");
    open("P1", 1);
    sheet().mnuPicAdd->trigger();
    ASSERT_TRUE(forms::frmPicAdd.isLoaded());
    frmPicAdd& f = *forms::frmPicAdd;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("画像登録"));
    // Just the blank entry row: the row with key EXT is not listed.
    EXPECT_EQ(f.ssFile->maxRows(), 1);
    EXPECT_FALSE(f.cmdDel->isEnabled());
    EXPECT_FALSE(f.cmdSave->isEnabled());

    // Three pictures chosen with the row buttons, titles typed.
    const char* titles[] = {"正面", "側面", "背面"};
    for (int i = 0; i < 3; ++i) {
        // The answer is queued before the click, because the click on the button in column 3 is
        // what opens the dialog.
        dialogs.answer(ui::DialogAnswer::withPath(QString::fromStdString("/写真/" + std::to_string(i + 1) + ".jpg")));
        ASSERT_TRUE(driver::clickCell(*f.ssFile, 3, i + 1));
        ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 1, i + 1, QString::fromUtf8(titles[i])));
    }
    // Three filled rows and a new blank entry row.
    EXPECT_EQ(f.ssFile->maxRows(), 4);
    EXPECT_EQ(dialogs.requests().back().file.filter,
              QStringLiteral("画像ファイル (*.bmp,*.jpg,*.gif,*.tif)|*.bmp;*.jpg;*.gif;*.tif|"));
    // A cancelled dialog changes nothing.
    ASSERT_TRUE(driver::clickCell(*f.ssFile, 3, 4));
    EXPECT_EQ(f.ssFile->maxRows(), 4);

    // The click makes row 2 the active row, which is the one the delete button removes.
    ASSERT_TRUE(driver::clickCell(*f.ssFile, 1, 2));
    driver::click(*f.cmdDel);
    EXPECT_EQ(f.ssFile->maxRows(), 3);
    driver::click(*f.cmdSave);
    EXPECT_FALSE(f.cmdSave->isEnabled());
    EXPECT_TRUE(G::IsModified);
    // 背面 moves from 3 to 2 to close the gap. Saved pictures carry an empty Key, not Null, which
    // the query would print as <null>.
    EXPECT_EQ(query("SELECT [LCode], [Group], [ID], [Index], [Title], [FileName], [Key] FROM [T_画像] ORDER BY [Index]"),
              (Lines{"P1|0|1|1|正面|/写真/1.jpg|", "P1|0|1|2|背面|/写真/3.jpg|", "P1|0|1|9|外部|/x.jpg|EXT"}));
    // Saving again does not duplicate anything.
    f.LoadList();
    // Two saved rows read back from the table, plus the entry row.
    EXPECT_EQ(f.ssFile->maxRows(), 3);
    ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 1, 1, QStringLiteral("正面2")));
    EXPECT_EQ(f.ssFile->maxRows(), 3);  // a list row, not the entry row
    driver::click(*f.cmdSave);
    // Two rows of the list and the EXT row, so the save replaced its own rows instead of adding to
    // them.
    EXPECT_EQ(query("SELECT COUNT(*) FROM [T_画像]"), Lines{"3"});

    // Another feature closes the window.
    open("P1", 2);
    EXPECT_FALSE(forms::frmPicAdd.isLoaded());
}

TEST_F(SheetFiles, ApplicationMenuFollowsTheSavedRows) {
    open("P1", 1);
    EXPECT_EQ(menuCaptions(), QStringList{QStringLiteral("編集...(&E)")});
    sheet().mnuAppEdit->trigger();
    frmCallApp& f = *forms::frmCallApp;
    f.show();
    // Title and path only; there is no button column here, so the path is typed.
    EXPECT_EQ(f.ssFile->maxCols(), 2);
    const char* rows[][2] = {{"台帳", "/apps/a"}, {"図面", "/apps/b"}, {"写真", "/apps/c"}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 1, i + 1, QString::fromUtf8(rows[i][0])));
        ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 2, i + 1, QString::fromUtf8(rows[i][1])));
    }
    driver::click(*f.cmdSave);
    // The save itself rebuilds the menu of the open sheet.
    EXPECT_EQ(menuCaptions(), (QStringList{"台帳", "図面", "写真", "-", "編集...(&E)"}));
    ASSERT_TRUE(driver::clickCell(*f.ssFile, 2, 2));
    driver::click(*f.cmdDel);
    driver::click(*f.cmdSave);
    EXPECT_EQ(query("SELECT [Index], [Title], [FileName], [Key] FROM [T_APP呼出] ORDER BY [Index]"),
              (Lines{"1|台帳|/apps/a|<null>", "2|写真|/apps/c|<null>"}));
    EXPECT_EQ(menuCaptions(), (QStringList{"台帳", "写真", "-", "編集...(&E)"}));
    // After the middle row is gone, the old index 3 is stored and reported as 2.
    EXPECT_EQ(sheet().MenuIndexes(), (std::vector<std::int32_t>{1, 2}));

    // An empty list removes the items and the separator.
    for (int i = 0; i < 2; ++i) {
        // Row 1 is clicked both times, since the remaining row moves up after the first deletion.
        ASSERT_TRUE(driver::clickCell(*f.ssFile, 1, 1));
        driver::click(*f.cmdDel);
    }
    driver::click(*f.cmdSave);
    EXPECT_EQ(query("SELECT COUNT(*) FROM [T_APP呼出]"), Lines{"0"});
    EXPECT_EQ(menuCaptions(), QStringList{QStringLiteral("編集...(&E)")});
}

TEST_F(SheetFiles, RefusedRegistrationLeavesTheListAsItWas) {
    registered(modSheet::kApplicationTable, 1, "台帳", "/apps/a");
    // The store refuses the second row of the save.
    exec("CREATE TRIGGER [拒否] BEFORE INSERT ON [T_APP呼出] WHEN NEW.[Title]='拒否' BEGIN SELECT RAISE(ABORT, '拒否'); END");
    open("P1", 1);
    sheet().mnuAppEdit->trigger();
    frmCallApp& f = *forms::frmCallApp;
    f.show();
    ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 1, 1, QStringLiteral("台帳改")));
    // Typing into the entry row makes it the second row of the list.
    ASSERT_TRUE(driver::typeIntoCell(*f.ssFile, 1, 2, QStringLiteral("拒否")));
    driver::click(*f.cmdSave);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    // Neither 台帳改 nor the loss of the old row has reached the table.
    EXPECT_EQ(query("SELECT [Index], [Title] FROM [T_APP呼出]"), Lines{"1|台帳"});
    EXPECT_TRUE(f.cmdSave->isEnabled());  // still changed: nothing was lost
    EXPECT_EQ(menuCaptions(), (QStringList{"台帳", "-", "編集...(&E)"}));
}

TEST_F(SheetFiles, MenuItemsOpenTheirOwnRow) {
    const std::string doc = file("docs/b.txt");
    // Indexes with gaps, written by another tool; a relative path; a Null title.
    registered(modSheet::kApplicationTable, 2, "二", file("a.txt"));
    registered(modSheet::kApplicationTable, 5, "五", "./docs/b.txt");
    registered(modSheet::kApplicationTable, 7, nullptr, "./無い.txt");
    open("P1", 1);
    // Items come in index order, and a Null title is shown as "0".
    EXPECT_EQ(menuCaptions(), (QStringList{"二", "五", "0", "-", "編集...(&E)"}));

    // The items are addressed by position from 0, not by stored index: item 1 is the row with
    // index 5. Its relative path is resolved against the project's folder.
    sheet().mnuAppShell[1]->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(doc)));

    sheet().mnuAppShell[2]->trigger();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ファイルが存在しません");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
    EXPECT_EQ(boxes.boxes()[0].title, "テスト計画");

    // The fixture's opener still records the URL but now reports failure, which leads to the
    // second message.
    openerAnswer = false;  // no program takes the file
    sheet().mnuAppShell[0]->trigger();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "起動できません。　実行ファイルが無いか拡張子の関連付けがありません。");

    // An executable is started itself, with no shell between.
    const auto marker = dir / "marker";
    // The space in the name shows that the path is passed on whole. The script leaves a marker
    // file as proof that it ran.
    const std::string script = file("tools/run me.sh", "#!/bin/sh\necho started > '" + marker.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    registered(modSheet::kApplicationTable, 8, "実行", script);
    // The row was inserted behind the sheet's back, so the menu has to be read again before item 3
    // exists.
    sheet().LoadMenu();
    const std::size_t before = opened.size();
    sheet().mnuAppShell[3]->trigger();
    QElapsedTimer t;
    // The script runs on its own after the click returns, so its marker is polled for up to five
    // seconds.
    t.start();
    while (!std::filesystem::exists(marker) && t.elapsed() < 5000) QThread::msleep(20);
    EXPECT_TRUE(std::filesystem::exists(marker));
    // The URL opener was not used; with its answer still false, it would also have led to a third
    // message.
    EXPECT_EQ(opened.size(), before);
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST_F(SheetFiles, PictureListShowsOnlyExistingFiles) {
    ScopedRegistry reg;
    ASSERT_EQ(reg.regsvr(FILMO2_LIBRARY), 0);
    const std::string a = image("a.png", Qt::red);
    image("写真/b.png", Qt::blue);
    open("P1", 1);
    // Registered after the sheet was opened: the rows are read when the list is shown.
    registered(modSheet::kPictureTable, 1, "赤", a, "");
    registered(modSheet::kPictureTable, 2, "消えた", (dir / "gone.png").string(), "");
    registered(modSheet::kPictureTable, 3, "青", "./写真/b.png", "");
    sheet().mnuPicShow->trigger();
    ASSERT_TRUE(forms::frmFilmo.isLoaded());
    frmFilmo& f = *forms::frmFilmo;
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("画像一覧"));
    ASSERT_NE(f.filmo(), nullptr);
    // Three rows but two files: gone.png is skipped without a message, and 青, stored with index 3,
    // moves up to position 2.
    EXPECT_EQ(f.filmo()->get_FileCount(), 2);
    EXPECT_EQ(f.filmo()->get_FileTitle(1), "赤");
    EXPECT_EQ(f.filmo()->get_FileTitle(2), "青");
    // The leading "./" is gone from the resolved path.
    EXPECT_EQ(f.filmo()->get_FileName(2), (dir / "写真/b.png").string());
    EXPECT_EQ(f.filmo()->get_ImgWidth(), 200);
    // The control fills the window.
    f.resize(600, 400);
    EXPECT_EQ(f.filmo()->widget()->geometry(), QRect(0, 0, 600, 404));
    EXPECT_TRUE(boxes.boxes().empty());

    // Showing again starts from an empty list.
    sheet().mnuPicShow_Click();
    EXPECT_EQ(f.filmo()->get_FileCount(), 2);

    // Another feature closes it; a feature without pictures is told so.
    open("P1", 2);
    EXPECT_FALSE(forms::frmFilmo.isLoaded());
    sheet().mnuPicShow_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "画像が登録されていません。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Information);
    EXPECT_FALSE(forms::frmFilmo.isLoaded());
}

TEST_F(SheetFiles, DoubleClicksOpenLinksAndPhotos) {
    const auto oldApp = G::AppPath();
    G::SetAppPath(dir.path());
    // The ini file in the application folder names the photo root. Cell "001" then leads to
    // photos/001/1.jpg.
    file("morvade.ini", "[app]\r\ndir=" + (dir / "photos").string() + "\r\n");
    const std::string photo = file("photos/001/1.jpg");

    open("L1", 1);  // URL row 6 is a link cell
    // Three head rows come before the fields, so URL, the third field of L1, is in row 6, and
    // ファイル, the second of P1, in row 5.
    driver::doubleClickCell(*sheet().ssAtr, 2, 6);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("http://example.jp/a"));

    open("P1", 1);  // ファイル row 5 names the photo folder 001
    driver::doubleClickCell(*sheet().ssAtr, 2, 5);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl::fromLocalFile(QString::fromStdString(photo)));
    // Another row, or a path out of the photo folder, opens nothing.
    driver::doubleClickCell(*sheet().ssAtr, 2, 4);
    // Set directly, without edit mode. "..\001" is refused as a path, "002" is a proper path with
    // no file behind it, and both give the same message. Row 4 gives none, hence two boxes for
    // three double clicks.
    sheet().ssAtr->setText(2, 5, QStringLiteral("..\\001"));
    driver::doubleClickCell(*sheet().ssAtr, 2, 5);
    sheet().ssAtr->setText(2, 5, QStringLiteral("002"));
    driver::doubleClickCell(*sheet().ssAtr, 2, 5);
    EXPECT_EQ(opened.size(), 2u);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "ファイルありません");
    EXPECT_EQ(boxes.boxes()[1].text, "ファイルありません");

    // In edit mode a double click edits, it opens nothing.
    driver::click(*sheet().chkEdit);
    open("L1", 1);
    driver::doubleClickCell(*sheet().ssAtr, 2, 6);
    EXPECT_EQ(opened.size(), 2u);
    G::SetAppPath(oldApp);
}

TEST(SheetPaths, PhotoPathStaysInsideItsFolder) {
    struct Case {
        const char* root;
        const char* cell;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"\\p", "001", "/p/001/1.jpg"}, {"\\p", "a\\b", "/p/a/b/1.jpg"}, {"\\p", "a/b", "/p/a/b/1.jpg"},
        {"\\p", "..\\x", nullptr},     {"\\p", "a/../../x", nullptr},    {"\\p", "/etc", nullptr},
        {"\\p", "", nullptr},
        // A folder of this system keeps the "\\" of its name; the cell is read in its own form.
        {"/d/x\\y", "001", "/d/x\\y/001/1.jpg"}, {"/d/x\\y", "a\\b", "/d/x\\y/a/b/1.jpg"},
    };
    for (const auto& c : cases) {
        const auto p = modSheet::PhotoPath(c.root, c.cell);
        if (!c.path)
            EXPECT_FALSE(p) << c.cell;
        else
            EXPECT_EQ(p.value_or("?").string(), c.path) << c.cell;
    }
}

TEST(ClickApp, TerminateEndsTheStartedChildOnly) {
    // Sleeps far longer than the test takes, so the child cannot end before it is terminated.
    ASSERT_TRUE(modSheet::StartClickApp("sleep", {"60"}));
    const std::int32_t pid = G::ClickAppProcessId;
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(modSheet::ClickAppRunning());
    // Signal 0 sends nothing; it just tells whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0);
    modSheet::TerminateClickApp();
    EXPECT_FALSE(modSheet::ClickAppRunning());
    EXPECT_EQ(G::ClickAppProcessId, 0);
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1);
    // An ended child still counts as existing until its parent has waited for it, so ESRCH shows
    // that the call also reaped it before returning.
    EXPECT_EQ(errno, ESRCH);
    // A second call has nothing to end.
    modSheet::TerminateClickApp();
    EXPECT_EQ(G::ClickAppProcessId, 0);

    // A program that has ended by itself is only forgotten; a missing one does not start.
    ASSERT_TRUE(modSheet::StartClickApp("true", {}));
    QElapsedTimer t;
    t.start();
    while (modSheet::ClickAppRunning() && t.elapsed() < 5000) {
        // Events are handled while waiting, so that Qt can deliver the news of the child's end.
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    modSheet::TerminateClickApp();
    EXPECT_EQ(G::ClickAppProcessId, 0);
    EXPECT_FALSE(modSheet::StartClickApp("/無い/プログラム", {}));
    EXPECT_EQ(G::ClickAppProcessId, 0);
}

}  // namespace
}  // namespace dorn::test
