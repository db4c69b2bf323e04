// Creating, opening, saving and closing projects, and what a failed step must never do:
// commit part of a save, lose stored data, or write into another project or the template.
#include <gtest/gtest.h>

#include <filesystem>

#include <QLineEdit>

#include <unistd.h>

#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/project/frmNewDocument.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modProjectCommands.h"
#include "tests/app/startup/project_fixture.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/com_registry.h"
#include "app/startup/project_events.h"
#include "common/text/cp932.h"

using namespace dorn;
using namespace dorn::testing;
using save_commit::SaveStep;

namespace {

// Runs the project procedures against FakeHost and compares three places where a project's state
// lives: the files in the work folder, the still open transaction of G::ProjDb, and the globals in
// G together with the map control. A test usually calls makeSavedProject, adds pending work with
// editEverything, makes a step fail or spoils a file, and then reads the result through
// storedNames, storedRows or snapshot. The globals are shared by both sides, so a reopen goes
// CloseDocument, InitMapControl, OpenExistingProject; startAfresh gives table-driven tests a clean
// start for the next case.
class Lifecycle : public ProjectFixture {
public:
    FakeHost host;
    // Set by makeSavedProject and empty before it. After startAfresh it still names a file in the
    // former work folder until makeSavedProject runs again.
    fs::path kvp;
    fs::path mdb;

    // A saved project with one feature in EDIT0001, a raster row and a link section.
    void makeSavedProject() {
        kvp = work / "町.kvp";
        mdb = work / "町.mdb";
        // The 9 comes back from the project file as CoodType. An ASSERT in this helper leaves the
        // helper, not the test that called it, so the test goes on with the failure recorded.
        ASSERT_TRUE(modProject::CreateProject("町", kvp.string(), 9, 1));
        // The view is applied to the map control before features are added, as the window would do
        // it; the helper creates the project directly and not through the window's commands.
        if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
        G::ProjFilePath = kvp.string();
        addFeature(1);
        G::ProjDb->Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], "
                           "[ImgX1], [ImgY1], [ImgX2], [ImgY2]) VALUES (1, 'RST0001', '.\\none.png', 0, 0, 10, 10, 0, 0, 0, 0)");
        // DatID 1 matches the feature added above. Rows written through G::ProjDb stay in its open
        // transaction, so this row and the raster row reach the disk with the SaveProject at the
        // end.
        G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID], [名称]) VALUES (1, 1, '駅')");
        LinkDefinition link;
        link.Code = "EDIT0001";
        link.Name = "台帳";
        link.Table = "T_台帳";
        link.File = ".\\台帳.mdb";
        link.IsEdit = "1";
        link.AtrKey.append("名称");
        // AtrKey and LnkKey run in parallel and count from 1: entry 1 pairs the attribute column
        // 名称 with the linked table's KEY.
        link.LnkKey.append("KEY");
        G::LinkDefinitions.append(link);
        // The work above went straight to the map control, the database and G::LinkDefinitions, so
        // the modified flag is set by hand. Tests then check that the save cleared it.
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host));
    }
    // A new, empty work folder and no project, for the next case of a table.
    void startAfresh() {
        // The database is closed before the TempDir that holds it is destroyed.
        modDB::CloseDb(G::ProjDb);
        // The member is destroyed and built again in place, which gives a new folder under the
        // same object. Nothing may use work between these two lines, and paths taken from it
        // earlier are stale afterwards.
        work.~TempDir();
        new (&work) test::TempDir();
        resetGlobals();
        host.InitMapControl();
    }
    // May be called again for the same layer: the result of KvrAddLayer is not checked, while the
    // feature itself must go in. The id also shifts the point, so id 1 lies at (101, 200) and id 2
    // at (102, 200).
    void addFeature(std::int32_t id) {
        host.map().KvrAddLayer("EDIT0001", 1, 1, 10);
        std::vector<double> x{100.0 + id}, y{200.0}, z{0};
        ASSERT_TRUE(host.map().KvrAddDatEx("EDIT0001", 1, id, 0, x, y, z));
    }
    // Pending work that a failed save must neither commit nor lose.
    void editEverything() {
        // Puts one change in each place a save has to collect from: a feature in the map control,
        // a layer name in G::Layers and a row in the open transaction. After a complete save the
        // map has 2 features, storedNames()[0] is 変更後 and storedRows() is 1, 2.
        addFeature(2);
        G::Layers[1].Name = "変更後";
        G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID], [名称]) VALUES (1, 2, '橋')");
        dorn::SetModified(true);
    }
    // Reads through onDisk's own connection, so a name changed in G::Layers shows up here after a
    // commit and not before. The result counts from 0 and G::Layers from 1, so storedNames()[0]
    // belongs to G::Layers[1].
    std::vector<std::string> storedNames() {
        return onDisk(mdb, "SELECT [Name] FROM [T_レイヤ] ORDER BY [No]");
    }
    // Sees committed rows, not the pending ones of G::ProjDb. After editEverything it still gives
    // 1, while a count through G::ProjDb gives 2.
    std::vector<std::string> storedRows() {
        return onDisk(mdb, "SELECT [DatID] FROM [A_EDIT0001] ORDER BY [DatID]");
    }
    // Gives an empty string when no box came up, so it can stand in a failure message without a
    // check and can also be compared with "" to prove that a step was silent.
    std::string lastBox() const { return boxes.boxes().empty() ? std::string() : boxes.boxes().back().text; }
    // Looks for a staging entry, whose name ends in .saving, directly in the work folder and not
    // in its subfolders. The folder has to exist, since directory_iterator throws on a missing
    // one.
    bool staged() {
        for (const auto& e : fs::directory_iterator(work.path()))
            if (e.path().filename().string().ends_with(".saving")) return true;
        return false;
    }
};

}  // namespace

TEST_F(Lifecycle, CreateSaveCloseOpenKeepsLayersLinksRastersAndMap) {
    makeSavedProject();
    EXPECT_FALSE(G::IsModified);
    EXPECT_FALSE(staged());
    // The editable templates with their attribute tables, each indexed on both keys.
    const auto tables = onDisk(mdb, "SELECT [name] FROM [sqlite_schema] WHERE [type]='index' AND "
                                    "[tbl_name]='A_EDIT0001' ORDER BY [name]");
    EXPECT_EQ(tables, (std::vector<std::string>{"A_EDIT0001$DatID", "A_EDIT0001$Group", "A_EDIT0001$GroupDatID"}));
    const auto names = storedNames();
    // The five layers come from the template database; addFeature uses the first one, EDIT0001,
    // and adds no row to the table. The reopened project must show the same number in G::Layers.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "手書き.ポイント");
    EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "KVFile"), ".\\町.kvb");
    EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "CoodType"), "9");
    EXPECT_TRUE(fs::exists(work / "町.bmp"));

    modProject::CloseDocument();
    EXPECT_FALSE(G::ProjDb);
    // These arrays count from 1, so an upper bound of 0 means empty.
    EXPECT_EQ(G::Layers.UBound(), 0);
    // Empties the control, so the one feature counted after the open can have come from the map
    // file alone.
    host.InitMapControl();
    ASSERT_TRUE(modProject::OpenExistingProject("町", kvp.string()));
    EXPECT_TRUE(modProject::IsProjectOpen());
    ASSERT_EQ(G::Layers.UBound(), 5);
    EXPECT_EQ(G::Layers[1].Code, "EDIT0001");
    EXPECT_TRUE(G::Layers[1].HasAttrTable);
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
    ASSERT_EQ(G::LinkDefinitions.UBound(), 1);
    EXPECT_EQ(G::LinkDefinitions[1].Table, "T_台帳");
    EXPECT_EQ(G::LinkDefinitions[1].LnkKey[1], "KEY");
    EXPECT_EQ(onDisk(mdb, "SELECT [RstCode] FROM [T_ラスタ]"), (std::vector<std::string>{"RST0001"}));
    EXPECT_EQ(storedRows(), (std::vector<std::string>{"1"}));
}

// A link section edited by hand is read as the reads of its keys one by one would read it:
// names in any case, the first of a key given twice, the run of key pairs up to the first
// LnkKey missing or empty, a number written otherwise being another key.
TEST_F(Lifecycle, ALinkSectionIsReadAsItsKeysReadOneByOne) {
    makeSavedProject();
    modProject::CloseDocument();
    host.InitMapControl();
    // The file is handled as raw bytes. The new section is therefore converted to CP932 before it
    // is spliced in, or the Japanese values would not match the file's code page.
    std::string file = test::readFile(kvp);
    const std::string header = "[EDIT0001]";
    const std::size_t at = file.find(header);
    ASSERT_NE(at, std::string::npos);
    // Finds the start of the section that follows. The replaced range takes in the line break but
    // stops before the bracket: with the header at 100 and the break at 180, 82 bytes go and the
    // next section's "[" at 182 stays. Without a following section the range runs to the end of
    // the file.
    const std::size_t end = file.find("\r\n[", at);
    file.replace(at, end == std::string::npos ? std::string::npos : end + 2 - at,
                 *text::utf8ToCp932("[EDIT0001]\r\nname=台帳\r\nName=二番目\r\nTABLE=T_台帳\r\nFile=.\\台帳.mdb\r\n"
                                    "IsEdit=1\r\nCategoryName=\"a\",\"b\"\r\nAtrKey1=名称\r\nLnkKey1=KEY\r\n"
                                    "lnkkey2 = K2\r\nAtrKey2=\r\nAtrKey2=後\r\nLnkKey02=零\r\nLnkKey3=\"K3\"\r\n"
                                    "LnkKey5=間の後\r\n"));
    test::writeFile(kvp, file);

    ASSERT_TRUE(modProject::OpenExistingProject("町", kvp.string()));
    ASSERT_EQ(G::LinkDefinitions.UBound(), 1);
    const LinkDefinition& d = G::LinkDefinitions[1];
    // The section gives this key twice, as name and then as Name. Case does not matter and the
    // first one counts, so 二番目 is dropped.
    EXPECT_EQ(d.Name, "台帳");
    EXPECT_EQ(d.Table, "T_台帳");
    EXPECT_EQ(d.File, ".\\台帳.mdb");
    EXPECT_EQ(d.IsEdit, "1");
    ASSERT_EQ(d.CategoryName.UBound(), 2);
    EXPECT_EQ(d.CategoryName[2], "b");
    // Pairs 1, 2 and 3 are read, the second from "lnkkey2 = K2" in spite of its case and spaces.
    // LnkKey4 is missing and ends the run, so LnkKey5 is not reached, and LnkKey02 is a different
    // key from LnkKey2.
    ASSERT_EQ(d.LnkKey.UBound(), 3);
    ASSERT_EQ(d.AtrKey.UBound(), 3);
    // Compares the section read in one pass with single reads through ReadIniValue, so the two
    // ways of reading cannot drift apart.
    for (std::int32_t j = 1; j <= 3; ++j) {
        const std::string n = std::to_string(j);
        EXPECT_EQ(d.LnkKey[j], modFunc::ReadIniValue(kvp.string(), "EDIT0001", "LnkKey" + n)) << j;
        EXPECT_EQ(d.AtrKey[j], modFunc::ReadIniValue(kvp.string(), "EDIT0001", "AtrKey" + n)) << j;
    }
    EXPECT_EQ(d.LnkKey[3], "K3");
    // AtrKey2 is first given empty and then as 後. The empty first value wins, and an empty AtrKey
    // does not end the run as an empty LnkKey would.
    EXPECT_EQ(d.AtrKey[2], "");
    EXPECT_EQ(G::LinkNames.UBound(), 1);
}

// A project file spelt in capitals, as files copied from another system are, is a project
// file all the same: Save As writes every file of the project beside it, never into the
// process's working folder, and a project file renamed so opens with its files.
TEST_F(Lifecycle, AProjectFileSpeltInCapitalsKeepsItsFilesBesideIt) {
    makeSavedProject();
    addFeature(2);
    dorn::SetModified(true);
    // The working folder is moved to an empty folder, so a file written under a bare relative name
    // would show up there. inCwd is declared after cwd and so is destroyed first, which moves the
    // process out before the folder goes.
    test::TempDir cwd;
    InFolder inCwd(cwd.path());
    auto filesIn = [](const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (!e.path().filename().string().starts_with(".")) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order. The sort is by bytes, which puts capitals first:
        // X.KVP comes before X.Kvb, and X.bmp follows both.
        std::sort(names.begin(), names.end());
        return names;
    };

    const fs::path d = work / "d";
    fs::create_directories(d);
    host.saveAs = (d / "X.KVP").string();
    ASSERT_TRUE(modProject::SaveProjectAs(host)) << lastBox();
    EXPECT_EQ(G::ProjFilePath, (d / "X.KVP").string());
    EXPECT_EQ(G::ProjName, "X");
    // The project file keeps the spelling that was typed, while the other files take its stem and
    // their own usual extensions.
    EXPECT_EQ(filesIn(d), (std::vector<std::string>{"X.KVP", "X.Kvb", "X.Kvi", "X.Kvl", "X.bmp", "X.mdb"}));
    EXPECT_EQ(filesIn(cwd.path()), std::vector<std::string>{});
    // The stored name ends in .kvb while the file on disk is X.Kvb, so the open below has to find
    // the map file without regard to case.
    EXPECT_EQ(modFunc::ReadIniValue((d / "X.KVP").string(), "Project", "KVFile"), ".\\X.kvb");

    // Each spelling of the extension opens the project with its own database and map: the
    // copy, then the first project renamed twice.
    fs::path renamed = kvp;
    // The copy was saved with feature 2 and has two. The first project was last saved before that
    // feature was added, so it has one under either spelling.
    for (const auto& [file, features] : {std::pair{d / "X.KVP", 2}, {work / "町.KVP", 1}, {work / "町.Kvp", 1}}) {
        SCOPED_TRACE(file.string());
        modProject::CloseDocument();
        host.InitMapControl();
        boxes.clear();
        // The copy lies in work/d and is opened as it is. For the first project just the project
        // file is renamed, from its current name kept in renamed; its database and map files keep
        // theirs.
        if (file.parent_path() == work.path()) {
            fs::rename(renamed, file);
            renamed = file;
        }
        ASSERT_TRUE(modProject::OpenExistingProject("", file.string())) << lastBox();
        EXPECT_EQ(lastBox(), "");
        const fs::path db = file.parent_path() / (file.stem().string() + ".mdb");
        EXPECT_EQ(G::ProjDb->Name(), db.string());
        EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), features);
        EXPECT_EQ(onDisk(db, "SELECT [RstCode] FROM [T_ラスタ]"), (std::vector<std::string>{"RST0001"}));
    }
    EXPECT_EQ(filesIn(cwd.path()), std::vector<std::string>{});
}

TEST_F(Lifecycle, ClosingWithoutSavingLeavesTheDatabaseAsSaved) {
    makeSavedProject();
    // Holds the bytes of the files, so the comparison after the close would show a committed row,
    // a rewritten project file or a staging entry left behind.
    const auto before = snapshot(work.path());
    editEverything();
    modProject::CloseDocument();
    EXPECT_EQ(snapshot(work.path()), before);
}

// Each failing step of a save: nothing committed, nothing on disk changed, the edits kept
// in the open transaction, so a second save without the fault stores them all.
TEST_F(Lifecycle, AFailedStepCommitsNothingAndLosesNothing) {
    // Each step is tried on a project of its own. Moves comes after Commit, so it is the one case
    // where the database has already changed when the save reports failure.
    for (SaveStep step : {SaveStep::ProjectFile, SaveStep::Thumbnail, SaveStep::MapData, SaveStep::LayerTable,
                          SaveStep::Commit, SaveStep::Moves}) {
        SCOPED_TRACE(static_cast<int>(step));
        startAfresh();
        makeSavedProject();
        const auto before = snapshot(work.path());
        editEverything();
        boxes.clear();
        // A hook that returns true makes that step fail. It is taken out before the second save,
        // which would otherwise fail at the same place.
        save_commit::setFaultHook([&](SaveStep s) { return s == step; });
        EXPECT_FALSE(modProject::SaveProject(host));
        save_commit::setFaultHook({});
        EXPECT_FALSE(boxes.boxes().empty());
        EXPECT_TRUE(G::IsModified);
        if (step == SaveStep::Moves) {
            // Committed but not moved: the next open finishes the save.
            EXPECT_EQ(storedNames()[0], "変更後");
        } else {
            // The transaction is still open here, so its journal may lie in the folder; snapshot
            // leaves journals and lock files out for that reason.
            EXPECT_EQ(snapshot(work.path()), before);
            EXPECT_FALSE(staged());
        }
        // The pending row is still in the transaction.
        auto rs = G::ProjDb->OpenRecordset("SELECT COUNT(*) FROM [A_EDIT0001]", dao::RecordsetType::ForwardOnly);
        // Counted through the project's own connection, which sees the pending row: 1 saved and 1
        // added make 2. A rollback on failure would show as 1.
        EXPECT_EQ(rs->Get(0).toInt(), 2);
        rs->Close();

        if (step == SaveStep::Moves) {
            // The map file with the second feature is still staged at this point. Opening the
            // project has to move it into place, or the count would be 1 against a database that
            // already has the new layer name.
            modProject::CloseDocument();
            host.InitMapControl();
            ASSERT_TRUE(modProject::OpenExistingProject("町", kvp.string()));
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
            EXPECT_EQ(G::Layers[1].Name, "変更後");
        } else {
            ASSERT_TRUE(modProject::SaveProject(host));
            EXPECT_EQ(storedNames()[0], "変更後");
            EXPECT_EQ(storedRows(), (std::vector<std::string>{"1", "2"}));
        }
        EXPECT_FALSE(staged());
    }
}

TEST_F(Lifecycle, SaveAsGivesTheCopyThePendingEditsAndLeavesTheOldProjectAsSaved) {
    // Makes the project that Save As starts from. Its pending edits belong to the copy afterwards,
    // while its own files must keep the bytes of this save.
    makeSavedProject();
    const auto before = snapshot(work.path());
    editEverything();
    test::TempDir other;
    const fs::path newKvp = other / "写し";  // typed without the extension

    // A failed copy of the database: the old project stays open with its edits.
    host.saveAs = newKvp.string();
    save_commit::setFaultHook([](SaveStep s) { return s == SaveStep::CopyDatabase; });
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    save_commit::setFaultHook({});
    EXPECT_EQ(G::ProjFilePath, kvp.string());
    // A database copy that fails must leave nothing behind in the target folder, neither a project
    // file nor a staging entry.
    EXPECT_TRUE(fs::is_empty(other.path()));
    EXPECT_EQ(snapshot(work.path()), before);

    boxes.clear();
    ASSERT_TRUE(modProject::SaveProjectAs(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    // The dialog's answer was 写し without an extension; .kvp is added to it, and the project name
    // is the stem.
    EXPECT_EQ(G::ProjFilePath, (other / "写し.kvp").string());
    EXPECT_EQ(G::ProjName, "写し");
    // The counter runs from the start of the test, so 1 also says that the creation, the plain
    // save and the failed Save As did not rebuild the tree.
    EXPECT_EQ(host.nodeLists, 1);
    EXPECT_EQ(snapshot(work.path()), before);
    EXPECT_EQ(onDisk(other / "写し.mdb", "SELECT [DatID] FROM [A_EDIT0001] ORDER BY [DatID]"),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(modFunc::ReadIniValue((other / "写し.kvp").string(), "Project", "DBPath"), ".\\写し.mdb");
    modProject::CloseDocument();
    host.InitMapControl();
    ASSERT_TRUE(modProject::OpenExistingProject("写し", (other / "写し.kvp").string()));
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
    EXPECT_EQ(G::Layers[1].Name, "変更後");
}

// "\" is an ordinary character of a folder or file name here: a project made, saved and
// saved as under such names opens again, and no "\" of the user's is read as a folder.
TEST_F(Lifecycle, BackslashesInFolderAndProjectNamesSurviveSaveAndOpen) {
    struct Case {
        const char* folder;
        const char* name;
        const char* copyFolder;
        const char* copyName;
        const char* storedDb;  // DBPath of the copy
    } cases[] = {
        {"x\\y", "町", "x\\y", "写し", ".\\写し.mdb"},  // names without "\": the stored form is kept
        {"p", "a\\b", "q", "c\\d", "./c\\d.mdb"},
        {"x\\y", "a\\b", "z\\w", "c\\d", "./c\\d.mdb"},
    };
    // The raster library is registered for the length of the test because the picture's size is
    // read back from the map control at the end.
    test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr(KV4RASTER_LIBRARY, "-s"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + "/" + c.name + " -> " + c.copyFolder + "/" + c.copyName);
        startAfresh();
        // On this platform "x\y" is the name of one folder directly under work, not a folder y
        // inside x.
        const fs::path dir = work / c.folder, copyDir = work / c.copyFolder;
        fs::create_directories(dir);
        fs::create_directories(copyDir);
        const fs::path file = dir / (std::string(c.name) + ".kvp");
        const fs::path copy = copyDir / (std::string(c.copyName) + ".kvp");
        ASSERT_TRUE(modProject::CreateProject(c.name, file.string(), 9, 1)) << lastBox();
        if (const auto view = modFunc::LoadProjectFile(file.string())) host.showProject(*view);
        G::ProjFilePath = file.string();
        addFeature(1);
        // A raster beside the project, stored in the original platform's relative form.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture is a real 4 by 3 file. The same numbers stand in ImgX2 and ImgY2 of the row
        // below and are expected back from the control after the reopen.
        ASSERT_TRUE(picture.save(QString::fromStdString((dir / "地図.png").string())));
        G::ProjDb->Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], "
                           "[ImgX1], [ImgY1], [ImgX2], [ImgY2]) VALUES (1, 'RST0001', '.\\地図.png', 0, 0, 10, 10, 0, "
                           "0, 4, 3)");
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        // Added after the plain save, so the copy gets two features and the original stays at one.
        addFeature(2);
        host.saveAs = copy.string();
        ASSERT_TRUE(modProject::SaveProjectAs(host)) << lastBox();
        // A database name without a backslash is stored with a leading ".\". One that has a
        // backslash is stored with "./" instead, so the backslash in c\d.mdb can be told from a
        // separator.
        EXPECT_EQ(modFunc::ReadIniValue(copy.string(), "Project", "DBPath"), c.storedDb);

        for (const auto& [kvpFile, features] : {std::pair{copy, 2}, std::pair{file, 1}}) {
            SCOPED_TRACE(kvpFile.string());
            modProject::CloseDocument();
            host.InitMapControl();
            boxes.clear();
            ASSERT_TRUE(modProject::OpenExistingProject("", kvpFile.string())) << lastBox();
            EXPECT_EQ(G::ProjFilePath, kvpFile.string());
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), features);
            // The size is checked for the original, whose folder holds the picture.
            if (kvpFile == file) {
                std::int32_t w = 0, h = 0;
                host.map().KvrGetRastImgSize(1, w, h);
                EXPECT_EQ(std::pair(w, h), std::pair(4, 3));
            }
            EXPECT_EQ(lastBox(), "");
        }
        // Nothing went into a folder made of a part of a name.
        for (const char* part : {"x", "a", "c", "z"}) EXPECT_FALSE(fs::exists(work / part)) << part;
    }
}
// A folder that is there but takes no new file is told as a folder that cannot be written.
TEST_F(Lifecycle, SaveAsIntoAFolderThatCannotBeWrittenSaysSo) {
    makeSavedProject();
    test::TempDir other;
    // The superuser writes into any folder whose mode forbids it; the kernel's own does not.
    fs::path locked = other / "読み取り専用";
    // Mode bits do not stop the superuser, so in that case the kernel's /sys stands in as the
    // folder that takes no new file.
    if (::geteuid() == 0) {
        locked = "/sys";
    } else {
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const auto before = snapshot(work.path());
    host.saveAs = (locked / "写し.kvp").string();
    boxes.clear();
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "保存先のフォルダに書き込めません。(" + locked.string() + ")");
    EXPECT_EQ(G::ProjFilePath, kvp.string());
    EXPECT_EQ(snapshot(work.path()), before);
    // A folder missing under one that takes no new entry is one that cannot be made.
    host.saveAs = (locked / "新しい" / "写し.kvp").string();
    boxes.clear();
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The message names the folder that could not be made, 新しい, and not the existing folder above
    // it, and adds the reason on a second line.
    EXPECT_EQ(boxes.boxes()[0].text,
              "保存用のフォルダを作成できません。(" + (locked / "新しい").string() + ")\nこの場所に書き込む権限がありません。");
    // Write permission is given back so that the temporary folder can be removed with its
    // contents.
    if (::geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
}

// An open that cannot read the map data or the layer table stops, and leaves nothing that
// a save could write into.
TEST_F(Lifecycle, AFailedOpenLeavesNoProjectToSaveInto) {
    // The spoil function takes the fixture as a parameter because the work folder is replaced for
    // each case; it looks up the paths when it runs, not when the table is built.
    struct Case {
        const char* name;
        std::function<void(Lifecycle&)> spoil;
    };
    const Case cases[] = {
        {"map data unreadable", [](Lifecycle& t) { test::writeFile(t.work / "町.Kvb", "not a file set"); }},
        {"layer table unreadable",
         [](Lifecycle& t) {
             dao::Workspace ws;
             auto db = ws.OpenDatabase(t.mdb, {false, false});
             // Layer numbers run from 1 without a gap. This turns 1, 2, 3, 4, 5 into 0, 1, 2, 4,
             // 5, a table that still opens and can be queried but cannot be loaded as layers.
             db->Execute("UPDATE [T_レイヤ] SET [No]=0 WHERE [No]=3");
             db->Close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        makeSavedProject();
        // The project is closed first, so the damage is done to files at rest and is met by the
        // next open.
        modProject::CloseDocument();
        c.spoil(*this);
        // Taken after the damage: the failed open and both refused saves must leave even the
        // spoiled files as they are, without a repair or a rewrite.
        const auto before = snapshot(work.path());
        boxes.clear();
        host.InitMapControl();
        EXPECT_FALSE(modProject::OpenExistingProject("町", kvp.string()));
        EXPECT_FALSE(boxes.boxes().empty());
        EXPECT_FALSE(modProject::IsProjectOpen());
        EXPECT_FALSE(G::ProjDb);
        EXPECT_FALSE(modProject::SaveProject(host));
        EXPECT_FALSE(modProject::SaveProjectAs(host));
        EXPECT_EQ(snapshot(work.path()), before);
    }
}

TEST_F(Lifecycle, TheTemplateSettingsFileIsNeverSavedInto) {
    makeSavedProject();
    const std::string templ = test::readFile(app / "dorn.ini");
    // Points the open project at the template settings file. The save has to refuse because of the
    // path alone, since the database and the map are in order.
    G::ProjFilePath = (app / "dorn.ini").string();
    EXPECT_FALSE(modProject::SaveProject(host));
    EXPECT_EQ(test::readFile(app / "dorn.ini"), templ);
}

TEST_F(Lifecycle, CreationRefusesEveryExistingFileOfTheProject) {
    for (const std::string ext : {".kvp", ".mdb", ".kvb", ".bmp"}) {
        SCOPED_TRACE(ext);
        // A folder for each extension keeps the cases apart, so the file found in the way is the
        // one written here.
        const fs::path dir = work / ("d" + ext);
        const fs::path kept = dir / ("p" + ext);
        fs::create_directories(dir);
        test::writeFile(kept, "keep");
        boxes.clear();
        EXPECT_FALSE(modProject::CreateProject("p", (dir / "p.kvp").string(), 9, 1));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(test::readFile(kept), "keep");
        // The kept file is the single entry, so creation refused before it wrote the project file,
        // the database or a staging entry.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        EXPECT_FALSE(G::ProjDb);
    }
}

TEST_F(Lifecycle, CreationWritesCentreForLatitudeLongitudeOnlyAndAttributeTablesByCatalogue) {
    ASSERT_TRUE(modProject::CreateProject("緯度", (work / "a.kvp").string(), 0, 0));
    // Coordinate type 0 gets a stored centre. The second project, created with 9, must have no
    // CenterX at all, which reads as an empty string.
    EXPECT_EQ(modFunc::ReadIniValue((work / "a.kvp").string(), "Project", "CenterX"), "3180000");
    EXPECT_EQ(modFunc::ReadIniValue((work / "a.kvp").string(), "Project", "Datum"), "0");
    EXPECT_EQ(modFunc::ReadIniValue((work / "a.kvp").string(), "Project", "DBPath"), ".\\a.mdb");
    auto cols = G::ProjDb->GetTableDef("A_EDIT0003").Fields;
    // Fields counts from 0, unlike G::Layers, so cols[4] is the fifth of the six columns.
    ASSERT_EQ(cols.size(), 6u);
    EXPECT_EQ(cols[4].Name, "面積");
    // Creation leaves its database open and its layers in G. Both are cleared by hand so that the
    // second creation does not meet the first project's state.
    modDB::CloseDb(G::ProjDb);
    G::Layers.reset();
    ASSERT_TRUE(modProject::CreateProject("平面", (work / "b.kvp").string(), 9, 1));
    EXPECT_EQ(modFunc::ReadIniValue((work / "b.kvp").string(), "Project", "CenterX"), "");
}

TEST_F(Lifecycle, ANewProjectThatCannotBeCreatedIsNeitherLoadedNorSaved) {
    modRasterView::RasterView view;
    // The database name derived from n.kvp is already taken. The new-document command must stop at
    // the failed creation and not go on to load or save.
    test::writeFile(work / "n.mdb", "someone else's");
    host.document.IsNew = true;
    host.document.Name = "n";
    host.document.Path = (work / "n.kvp").string();
    modProjectCommands::NewOrOpenDocument(host, view, 0);
    EXPECT_FALSE(modProject::IsProjectOpen());
    EXPECT_FALSE(fs::exists(work / "n.kvp"));
    EXPECT_FALSE(fs::exists(work / "n.kvb"));
    EXPECT_EQ(test::readFile(work / "n.mdb"), "someone else's");
}

TEST_F(Lifecycle, NewThenCancelledQuestionKeepsTheProject) {
    makeSavedProject();
    editEverything();
    modRasterView::RasterView view;
    // The answer is set before the call, because the question about unsaved changes is asked
    // within it.
    boxes.answer(ui::ResCancel);
    modProjectCommands::NewOrOpenDocument(host, view, 0);
    // No dialog was shown, so the question comes first and a cancel ends the command there. The
    // same holds below when the answer is yes but the save fails.
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_TRUE(modProject::IsProjectOpen());
    EXPECT_TRUE(G::IsModified);
    // Yes, with a save that fails: the project is not given up either.
    boxes.answer(ui::ResYes);
    save_commit::setFaultHook([](SaveStep s) { return s == SaveStep::Commit; });
    modProjectCommands::NewOrOpenDocument(host, view, 1);
    EXPECT_EQ(host.dialogs, 0);
    EXPECT_TRUE(modProject::IsProjectOpen());
}

TEST_F(Lifecycle, StartUpWithoutArgumentMakesTheUnnamedProjectAfresh) {
    modRasterView::RasterView view;
    // Files left under the unnamed project's names are replaced, unlike files under a name the
    // user chose, which make creation refuse.
    test::writeFile(modProjectCommands::UnnamedProjectFile(), "left over");
    test::writeFile(modProjectCommands::UnnamedDatabaseFile(), "left over");
    modProjectCommands::FileOpenNew(host, view, "");
    EXPECT_TRUE(G::IsUnnamedProject);
    EXPECT_TRUE(modProject::IsProjectOpen());
    EXPECT_EQ(G::ProjName, "新規プロジェクト");
    EXPECT_EQ(G::Layers.UBound(), 5);
    // Saving it asks for a name; cancelling changes nothing.
    host.saveAs.reset();
    EXPECT_FALSE(modProject::SaveProject(host));
    // With no name of its own yet, the project goes through the save dialog on a plain save.
    // Taking the dialog's answer makes it a named project and puts its path in the recent list as
    // FilePath1.
    host.saveAs = (work / "命名.kvp").string();
    boxes.clear();
    EXPECT_TRUE(modProject::SaveProject(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    EXPECT_FALSE(G::IsUnnamedProject);
    EXPECT_EQ(modFunc::ReadIniValue((app / "dornsys.ini").string(), "File", "FilePath1"), (work / "命名.kvp").string());
    EXPECT_FALSE(modProjectCommands::QueryUnload(host));
    EXPECT_FALSE(fs::exists(modProjectCommands::UnnamedProjectFile()));
    EXPECT_FALSE(fs::exists(modProjectCommands::UnnamedDatabaseFile()));
}

// The project's Save As starts in the user's folder, then in the one last used (the
// new-project dialog's included); the new-project dialog itself starts in the program folder.
TEST_F(Lifecycle, SaveAsStartsInTheUsersFolderThenTheLastUsed) {
    test::TempDir home;
    // HOME belongs to the whole process, so its value is kept and put back at the end for the
    // tests that follow.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    modRasterView::RasterView view;
    modProjectCommands::FileOpenNew(host, view, "");
    ASSERT_TRUE(G::IsUnnamedProject);
    host.saveAs.reset();
    // The dialog is cancelled, which changes nothing but lets the host record the folder that the
    // dialog was offered.
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    EXPECT_EQ(host.saveStart, home.path().string());
    {
        frmNewDocument dlg;
        EXPECT_EQ(dlg.txtDir->text().toStdString(), G::AppPath().string());
    }
    host.saveAs = (work / "命名.kvp").string();
    ASSERT_TRUE(modProject::SaveProjectAs(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    modProject::CloseDocument();
    modProjectCommands::FileOpenNew(host, view, "");
    ASSERT_TRUE(G::IsUnnamedProject);
    host.saveAs.reset();
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    // The Save As into work made that the last used folder. It now takes the place of HOME, even
    // for a new unnamed project.
    EXPECT_EQ(host.saveStart, work.path().string());
    {
        frmNewDocument dlg;
        // The folder remembered for Save As must not leak into this dialog, which still starts in
        // the program folder.
        EXPECT_EQ(dlg.txtDir->text().toStdString(), G::AppPath().string());
    }
    qputenv("HOME", savedHome);
}

TEST_F(Lifecycle, StartUpWithAProjectFileOpensIt) {
    makeSavedProject();
    modProject::CloseDocument();
    modRasterView::RasterView view;
    // A path as the last argument opens that project; the empty string in the tests above makes
    // the unnamed one.
    modProjectCommands::FileOpenNew(host, view, kvp.string());
    EXPECT_FALSE(G::IsUnnamedProject);
    EXPECT_EQ(G::ProjFilePath, kvp.string());
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
}

TEST_F(Lifecycle, RecentFileIsAppendedOnce) {
    const std::string ini = (app / "dornsys.ini").string();
    // Fills FilePath1 to FilePath3 with p1, p2 and p3. Saving p2 again then adds nothing, while p9
    // is new and goes into the next free place, FilePath4.
    for (int n = 1; n <= 3; ++n)
        modFunc::WriteIniValue(ini, "File", std::string("FilePath").append(std::to_string(n)),
                               std::string("p").append(std::to_string(n)));
    G::ProjFilePath = "p2";
    modProject::SaveRecentFile();
    EXPECT_EQ(modFunc::ReadIniValue(ini, "File", "FilePath4"), "");
    G::ProjFilePath = "p9";
    modProject::SaveRecentFile();
    EXPECT_EQ(modFunc::ReadIniValue(ini, "File", "FilePath4"), "p9");
}

TEST_F(Lifecycle, TheClickProgramIsABareNameInTheProgramFolder) {
    test::writeFile(app / "click.sh", "");
    fs::create_directories(app / "sub");
    test::writeFile(app / "sub" / "x.sh", "");
    test::writeFile(work / "evil.sh", "");
    // A bare name inside the program folder that resolves to a file outside it. It has to be
    // refused like a path, so the check must follow the link and not look at the name alone.
    fs::create_symlink(work / "evil.sh", app / "link.sh");
    EXPECT_EQ(modProject::ClickProgramPath("click.sh"), fs::weakly_canonical(app / "click.sh").string());
    for (const std::string& bad : std::vector<std::string>{"", "..", "sub/x.sh", "sub\\x.sh", "../work/evil.sh", (work / "evil.sh").string(),
                                  "C:\\evil.exe", "missing.sh", "link.sh"})
        EXPECT_FALSE(modProject::ClickProgramPath(bad)) << bad;
}

TEST_F(Lifecycle, TheThumbnailStaysInTheProjectFolderWhateverTheName) {
    makeSavedProject();
    // The thumbnail is named after G::ProjName. Taken literally, this name would lead out of the
    // work folder into a sibling folder 外.
    G::ProjName = "../外/x";
    ASSERT_TRUE(modProject::SaveProject(host));
    EXPECT_FALSE(fs::exists(work.path().parent_path() / "外"));
    int thumbnails = 0;
    for (const auto& e : fs::directory_iterator(work.path())) thumbnails += e.path().extension() == ".bmp";
    // One thumbnail is 町.bmp from the first save, the other comes from the save under the changed
    // name; both lie directly in the project folder.
    EXPECT_EQ(thumbnails, 2);
    host.thumbnailFails = true;
    dorn::SetModified(true);
    boxes.clear();
    // An empty image from the host fails the whole save with one message, and the project stays
    // modified.
    EXPECT_FALSE(modProject::SaveProject(host));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(G::IsModified);
}

// The project's folder, or its database alone, taken away while the project is open: the
// save says it cannot, puts nothing back in their place, and Save As elsewhere keeps all.
TEST_F(Lifecycle, ASaveIntoAVanishedProjectIsRefusedAndSaveAsElsewhereKeepsAll) {
    struct Case {
        const char* name;
        std::function<void(Lifecycle&)> spoil;
    };
    const Case cases[] = {
        {"folder removed", [](Lifecycle& t) { fs::remove_all(t.work.path()); }},
        {"database removed", [](Lifecycle& t) { fs::remove(t.mdb); }},
        {"folder renamed", [](Lifecycle& t) { fs::rename(t.work.path(), t.work.path().string() + "-moved"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        makeSavedProject();
        editEverything();
        c.spoil(*this);
        boxes.clear();
        EXPECT_FALSE(modProject::SaveProject(host));
        EXPECT_FALSE(boxes.boxes().empty());
        // The save must not create a fresh database at the old path, which would hold none of the
        // project's earlier data.
        EXPECT_FALSE(fs::exists(mdb));
        EXPECT_TRUE(G::IsModified);

        test::TempDir other;
        host.saveAs = (other / "救出.kvp").string();
        boxes.clear();
        // The stored and pending rows are still reachable through the open G::ProjDb, so the copy
        // gets DatID 1 and 2 although the old path is gone.
        ASSERT_TRUE(modProject::SaveProjectAs(host)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        EXPECT_EQ(onDisk(other / "救出.mdb", "SELECT [DatID] FROM [A_EDIT0001] ORDER BY [DatID]"),
                  (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(onDisk(other / "救出.mdb", "SELECT [Name] FROM [T_レイヤ] ORDER BY [No]")[0], "変更後");
        modProject::CloseDocument();
        host.InitMapControl();
        ASSERT_TRUE(modProject::OpenExistingProject("救出", (other / "救出.kvp").string()));
        EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
        modProject::CloseDocument();
        // The renamed folder lies beside work, outside what its TempDir covers, so it is removed
        // here; in the other cases there is nothing to remove. The work folder is made again so
        // that the TempDir finds one when it is destroyed.
        fs::remove_all(work.path().string() + "-moved");
        fs::create_directories(work.path());
    }
}

// Each failure of a save or a Save As names the file and says why, in Japanese, and leaves
// the project open with its edits.
TEST_F(Lifecycle, EveryFailedSaveNamesTheFileAndSaysWhy) {
    // The reason given depends on how the small disk was made: a tmpfs runs out of space, while
    // the other kind fails because the file is too large.
    const auto full = [](const test::FullDisk& disk) {
        return std::string(disk.tmpfs() ? "ディスクの空き容量が足りません。" : "ファイルが大きすぎます。");
    };
    struct Case {
        const char* name;
        // Makes the failure, saves, and gives the message expected.
        std::function<std::string(Lifecycle&, const fs::path& other)> run;
    };
    const Case cases[] = {
        {"Save As onto a full disk",
         [&](Lifecycle& t, const fs::path& other) {
             // With no room at all the first file written fails, so the message names the project
             // file. The next case leaves 64 KB, enough for the project file but not for the
             // database, and the message names the database.
             const test::FullDisk disk(other / "満杯", 0, [] {});
             t.host.saveAs = (other / "満杯" / "写し.kvp").string();
             EXPECT_FALSE(modProject::SaveProjectAs(t.host));
             return "プロジェクトファイルを保存できません。(" + *t.host.saveAs + ")\n" + full(disk);
         }},
        {"Save As onto a disk too full for the database",
         [&](Lifecycle& t, const fs::path& other) {
             const test::FullDisk disk(other / "満杯", 64 * 1024, [] {});
             t.host.saveAs = (other / "満杯" / "写し.kvp").string();
             EXPECT_FALSE(modProject::SaveProjectAs(t.host));
             return "データベースを複製できません。(" + (other / "満杯" / "写し.mdb").string() + ")\n" + full(disk);
         }},
        {"Save As into a read-only folder",
         [&](Lifecycle& t, const fs::path& other) {
             const test::ReadOnlyFolder ro(other / "読取", [] {});
             // Where the folder takes files in spite of its mode, as for the superuser, there is
             // no failure to test. The marker text makes the loop below skip the case.
             if (!ro.refuses()) return std::string("not here");
             t.host.saveAs = (other / "読取" / "写し.kvp").string();
             EXPECT_FALSE(modProject::SaveProjectAs(t.host));
             return "保存先のフォルダに書き込めません。(" + (other / "読取").string() + ")";
         }},
        {"Save As over a folder of the database's name",
         [&](Lifecycle& t, const fs::path& other) {
             fs::create_directories(other / "写し.mdb");
             t.host.saveAs = (other / "写し.kvp").string();
             EXPECT_FALSE(modProject::SaveProjectAs(t.host));
             return "同じ名前のフォルダがあるため保存できません。(" + (other / "写し.mdb").string() + ")";
         }},
        {"Save onto a full disk",
         [&](Lifecycle& t, const fs::path& other) {
             // The project itself on the small disk, closed while the disk is made.
             const fs::path folder = other / "満杯";
             // Points the fixture at a second project on the small disk. It replaces the one from
             // makeSavedProject, so the expected message uses this path.
             t.kvp = folder / "町.kvp";
             const test::FullDisk disk(folder, 0, [&] {
                 ASSERT_TRUE(modProject::CreateProject("町", t.kvp.string(), 9, 1));
                 G::ProjFilePath = t.kvp.string();
                 t.addFeature(1);
                 ASSERT_TRUE(modProject::SaveProject(t.host));
                 modProject::CloseDocument();
             });
             t.host.InitMapControl();
             EXPECT_TRUE(modProject::OpenExistingProject("町", t.kvp.string()));
             t.addFeature(2);
             dorn::SetModified(true);
             EXPECT_FALSE(modProject::SaveProject(t.host));
             return "プロジェクトファイルを保存できません。(" + t.kvp.string() + ")\n" + full(disk);
         }},
        {"Save into a folder that is gone",
         [&](Lifecycle& t, const fs::path&) {
             fs::remove_all(t.work.path());
             EXPECT_FALSE(modProject::SaveProject(t.host));
             return "データベースファイルが移動または削除されたため保存できません。\n名前を付けて保存してください。(" +
                    t.mdb.string() + ")";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        makeSavedProject();
        editEverything();
        test::TempDir other;
        boxes.clear();
        const std::string expected = c.run(*this, other.path());
        if (expected == "not here") continue;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, expected);
        EXPECT_TRUE(G::IsModified);
        // One case removes the work folder, and staged() throws on a missing one. For the other
        // cases this call does nothing.
        fs::create_directories(work.path());
        EXPECT_FALSE(staged());
        for (const auto& e : fs::recursive_directory_iterator(other.path()))
            EXPECT_FALSE(e.path().filename().string().ends_with(".saving")) << e.path();
        // Closed before the end of the round, because the project may lie in other, whose folder
        // goes with it.
        modProject::CloseDocument();
    }
}

// A text the project file's code page cannot hold is named in the save's message, not
// taken for a failed write.
TEST_F(Lifecycle, ATextTheProjectFileCannotHoldIsNamedOnSave) {
    makeSavedProject();
    editEverything();
    boxes.clear();
    const std::string name = G::ProjName;
    // The Hangul letter has no place in CP932, so the name cannot be written to the project file.
    // The real name is put back straight after the save.
    G::ProjName = "町서";
    EXPECT_FALSE(modProject::SaveProject(host));
    G::ProjName = name;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string& text = boxes.boxes()[0].text;
    // The start and the end of the message are checked separately, which leaves open how much text
    // follows the name inside the quotation marks.
    EXPECT_TRUE(text.starts_with("プロジェクトファイルを保存できません。(" + kvp.string() + ")\n「町서")) << text;
    EXPECT_TRUE(text.ends_with("」はプロジェクトファイルに書けない文字を含みます。")) << text;
    EXPECT_FALSE(staged());
    modProject::CloseDocument();
}

// A folder under one of the project's file names: the save is refused before anything is
// moved, the folder stays, and the project stays open with its edits.
TEST_F(Lifecycle, AFolderUnderAFileNameOfTheSaveRefusesItBeforeAnythingMoves) {
    makeSavedProject();
    editEverything();
    // The edits stay pending through the three refused saves; a refusal that gave them up would
    // show in the modified flag here or in the final save.
    for (const std::string ext : {".kvp", ".mdb", ".bmp"}) {
        SCOPED_TRACE(ext);
        test::TempDir other;
        fs::create_directories(other / ("写し" + ext));
        host.saveAs = (other / "写し.kvp").string();
        boxes.clear();
        EXPECT_FALSE(modProject::SaveProjectAs(host));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(fs::is_directory(other / ("写し" + ext)));
        EXPECT_EQ(std::distance(fs::directory_iterator(other.path()), fs::directory_iterator()), 1);
        EXPECT_EQ(G::ProjFilePath, kvp.string());
        EXPECT_TRUE(G::IsModified);
    }
    // The project's own thumbnail name taken by a folder: the plain save is refused too.
    fs::remove(work / "町.bmp");
    fs::create_directories(work / "町.bmp");
    boxes.clear();
    EXPECT_FALSE(modProject::SaveProject(host));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(fs::is_directory(work / "町.bmp"));
    EXPECT_FALSE(staged());
    // Row 2 is still missing on disk, so the refusal came before the commit. Once the folder is
    // out of the way the same save stores both rows.
    EXPECT_EQ(storedRows(), (std::vector<std::string>{"1"}));
    fs::remove(work / "町.bmp");
    ASSERT_TRUE(modProject::SaveProject(host));
    EXPECT_EQ(storedRows(), (std::vector<std::string>{"1", "2"}));
}

namespace dorn::testing {
namespace {

// A procedure's messages reach the window through the services, in their order, and no box
// of its own comes up.
TEST_F(Lifecycle, TheProceduresMessagesGoThroughTheServices) {
    // A host that collects messages instead of showing them, as title and text joined by a bar.
    // The test proves the route by finding the texts here and no box in the recorder.
    struct Telling : FakeHost {
        std::vector<std::string> told;
        int Message(const std::string& text, int, const std::string& title) override {
            told.push_back(title + "|" + text);
            return ui::ResOk;
        }
    } window;
    G::MainTitle = "Dorn";
    EXPECT_FALSE(modProject::SaveProject(window));
    const fs::path missing = work / "無い.kvp";
    // The project file is readable but names a database that does not exist, so the open fails and
    // has something to report.
    test::writeFile(missing, "[Project]\r\nDatum=1\r\nCoodType=9\r\nDBPath=.\\無い.mdb\r\n");
    EXPECT_FALSE(modProject::OpenExistingProject("", missing.string()));
    ASSERT_GE(window.told.size(), 2u);
    EXPECT_EQ(window.told[0], "Dorn|保存するプロジェクトが開かれていません。");
    // front() is evaluated when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
}

}  // namespace
}  // namespace dorn::testing
