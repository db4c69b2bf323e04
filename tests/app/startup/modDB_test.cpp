/*
 * Exercises OpenDb and CloseDb against real files to pin down when changes reach the disk. Opening
 * a project begins a transaction on the shared workspace, a save is a commit followed at once by a
 * new transaction, and closing rolls back whatever came after the last commit. The system database
 * is opened outside that transaction, so its changes stay. The tests read the files again after
 * closing, through a separate workspace, or after a child process was killed in the middle of its
 * work.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using dorn::test::readFile;
using dorn::test::TempDir;

namespace {

// Writes a database with the single row 1, "道路". It is closed here, so the content is on disk
// before a test opens the file through modDB.
void makeDb(const std::filesystem::path& path) {
    auto db = dao::Database::Create(path);
    dao::TableDef t;
    t.Name = "T_レイヤ";
    t.Fields = {{"No", dao::DataType::Long}, {"Name", dao::DataType::Text, 50}};
    db->CreateTable(t);
    db->Execute("INSERT INTO [T_レイヤ] ([No], [Name]) VALUES (?, ?)", {1, "道路"});
    db->Close();
}

std::vector<std::string> names(dao::Database& db) {
    std::vector<std::string> out;
    auto rs = db.OpenRecordset("SELECT [Name] FROM [T_レイヤ] ORDER BY [No]", dao::RecordsetType::Snapshot);
    for (; !rs->Eof(); rs->MoveNext()) out.push_back(rs->Get(0).toString());
    return out;
}

void insert(dao::Database& db, int no, const std::string& name) {
    db.Execute("INSERT INTO [T_レイヤ] ([No], [Name]) VALUES (?, ?)", {no, name});
}

struct ModDB : ::testing::Test {
    TempDir dir;
    std::string project = (dir / "計画.mdb").string();
    std::string system = (dir / "dornsys.mdb").string();

    void SetUp() override {
        modGlobal::SetAppPath(dir.path());
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        makeDb(project);
        makeDb(system);
    }
    void TearDown() override {
        modGlobal::DbWorkspace->Close();
        modGlobal::DbWorkspace.reset();
        modGlobal::SetAppPath({});
    }
    // 0 means no transaction is open; 1 is the state while a project database is open.
    int level() const { return modGlobal::DbWorkspace->TransactionLevel(); }
};

}  // namespace

TEST_F(ModDB, ClosingWithoutSaveLeavesTheFileAsItWas) {
    // The whole file is compared byte by byte, so even a change that leaves the rows alike would
    // be noticed.
    const std::string before = readFile(project);
    std::shared_ptr<dao::Database> db;
    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    ASSERT_TRUE(db);
    EXPECT_EQ(level(), 1);
    insert(*db, 2, "河川");
    db->Execute("DELETE * FROM [T_レイヤ] WHERE [No] = 1");
    // The open handle sees its own uncommitted changes, which shows that both statements took
    // effect before the close undid them.
    EXPECT_EQ(names(*db), (std::vector<std::string>{"河川"}));
    modDB::CloseDb(db);
    EXPECT_FALSE(db);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(readFile(project), before);
    // A leftover SQLite rollback journal would mean the transaction had not ended properly.
    EXPECT_FALSE(std::filesystem::exists(project + "-journal"));
}

TEST_F(ModDB, SaveKeepsWhatWasCommittedAndCloseDropsTheRest) {
    std::shared_ptr<dao::Database> db;
    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    insert(*db, 2, "河川");
    modGlobal::DbWorkspace->CommitTrans();  // a save: commit, then a new transaction at once
    modGlobal::DbWorkspace->BeginTrans();
    insert(*db, 3, "鉄道");
    modDB::CloseDb(db);

    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    EXPECT_EQ(names(*db), (std::vector<std::string>{"道路", "河川"}));
    modDB::CloseDb(db);
}

TEST_F(ModDB, CloseAfterCommitWithoutNewTransactionIsQuiet) {
    std::shared_ptr<dao::Database> db;
    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    insert(*db, 2, "河川");
    // The level is back to 0 here, so CloseDb finds nothing to roll back and must accept that.
    modGlobal::DbWorkspace->CommitTrans();
    EXPECT_NO_THROW(modDB::CloseDb(db));
    EXPECT_FALSE(db);
    EXPECT_NO_THROW(modDB::CloseDb(db));  // an empty variable too

    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    EXPECT_EQ(names(*db).size(), 2u);
    modDB::CloseDb(db);
}

TEST_F(ModDB, SystemDatabaseIsNeverUnderTheTransaction) {
    // The name has to be recognised in any letter case. All three spellings must also reach the
    // one file on disk, which the row list at the end confirms.
    for (const char* spelling : {"dornsys.mdb", "DornSys.mdb", "DORNSYS.MDB"}) {
        std::shared_ptr<dao::Database> sys;
        ASSERT_TRUE(modDB::OpenDb((dir / spelling).string(), sys, modDB::ConnectString())) << spelling;
        EXPECT_EQ(level(), 0) << spelling;
        insert(*sys, 10, spelling);
        modDB::CloseDb(sys);
    }
    // A project open at the same time does not pull the system database into its transaction.
    std::shared_ptr<dao::Database> proj, sys;
    ASSERT_TRUE(modDB::OpenDb(project, proj, modDB::ConnectString()));
    ASSERT_TRUE(modDB::OpenDb(system, sys, modDB::ConnectString()));
    // The project's transaction is open during this insert, and closing the project rolls it back.
    // The row must survive that.
    insert(*sys, 20, "layer template");
    modDB::CloseDb(sys);
    modDB::CloseDb(proj);

    // A second workspace reads the file from outside and so sees only what was committed.
    dao::Workspace other;
    auto check = other.OpenDatabase(system);
    EXPECT_EQ(names(*check), (std::vector<std::string>{"道路", "dornsys.mdb", "DornSys.mdb", "DORNSYS.MDB",
                                                        "layer template"}));
}

TEST_F(ModDB, ProjectNamedLikeTheSystemDatabaseIsStillRolledBack) {
    // The name ends in "dornsys.mdb", so a test on the ending alone would take it for the system
    // database and let the insert stay.
    const std::string lookalike = (dir / "x_dornsys.mdb").string();
    makeDb(lookalike);
    const std::string before = readFile(lookalike);
    std::shared_ptr<dao::Database> db;
    ASSERT_TRUE(modDB::OpenDb(lookalike, db, modDB::ConnectString()));
    EXPECT_EQ(level(), 1);
    insert(*db, 2, "x");
    modDB::CloseDb(db);
    EXPECT_EQ(level(), 0);
    EXPECT_EQ(readFile(lookalike), before);
}

TEST_F(ModDB, Failures) {
    ui::MessageBoxRecorder rec;
    dao::Workspace other;
    auto keep = other.OpenDatabase(system);
    // Starts with a valid handle so that a failed open which cleared or replaced the variable
    // would be noticed.
    std::shared_ptr<dao::Database> db = keep;
    const std::string missing = (dir / "なし.mdb").string();
    EXPECT_FALSE(modDB::OpenDb(missing, db, modDB::ConnectString()));
    EXPECT_EQ(db, keep);  // untouched
    ASSERT_EQ(rec.boxes().size(), 1u);
    EXPECT_EQ(rec.boxes()[0].text, "ＤＢが見つかりません！！\n(" + missing + ")");
    // The mask keeps only the bits that hold the icon, so other style flags do not affect the
    // comparison.
    EXPECT_EQ(rec.boxes()[0].style & 0x70, ui::Critical);
    EXPECT_EQ(rec.boxes()[0].title, "");

    // A folder is no database file either.
    EXPECT_FALSE(modDB::OpenDb(dir.path().string(), db, modDB::ConnectString()));
    EXPECT_EQ(rec.boxes().size(), 2u);

    rec.clear();
    const auto junk = dir / "junk.mdb";
    // The file exists, so it gets past the check for a missing file and fails only when it is
    // opened as a database.
    test::writeFile(junk, std::string(4096, 'J'));
    std::shared_ptr<dao::Database> bad;
    EXPECT_FALSE(modDB::OpenDb(junk.string(), bad, ";pwd=secret-value"));
    EXPECT_FALSE(bad);
    // A transaction left open by the failed attempt would still be pending when the next database
    // is opened.
    EXPECT_EQ(level(), 0);
    ASSERT_EQ(rec.boxes().size(), 1u);
    EXPECT_EQ(rec.boxes()[0].title, "エラーメッセージ");
    // The connect string carries the password, which must not appear in the message.
    EXPECT_EQ(rec.boxes()[0].text.find("secret-value"), std::string::npos);
}

TEST_F(ModDB, KilledProcessLeavesTheLastSavedState) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child makes its own workspace, since SQLite connections must not be carried across a
        // fork.
        modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        std::shared_ptr<dao::Database> db;
        if (!modDB::OpenDb(project, db, modDB::ConnectString())) _exit(2);
        insert(*db, 2, "saved");
        modGlobal::DbWorkspace->CommitTrans();
        modGlobal::DbWorkspace->BeginTrans();
        // About 4 MB of uncommitted names, more than SQLite's default page cache of about 2 MB. At
        // that size, changed pages can reach the file before any commit, and the next open must
        // undo them.
        for (int i = 0; i < 20000; ++i) insert(*db, 100 + i, std::string(200, 'u'));
        db->Execute("DELETE * FROM [T_レイヤ] WHERE [No] = 1");
        ::kill(::getpid(), SIGKILL);
        // Reached only if the signal did not end the process. Like exit code 2 for a failed open,
        // it makes the WIFSIGNALED check fail and print the code.
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

    std::shared_ptr<dao::Database> db;
    ASSERT_TRUE(modDB::OpenDb(project, db, modDB::ConnectString()));
    // "saved" was committed and stays; the bulk rows are gone, and "道路" is back because its
    // deletion was never committed.
    EXPECT_EQ(names(*db), (std::vector<std::string>{"道路", "saved"}));
    modDB::CloseDb(db);
}
