/*
 * Runs the database layer on real files in temporary folders: error numbers and texts, names,
 * transactions, table definitions, linked tables, compaction, SQL functions and table lookup. Many
 * tests start from the small project file of makeProject and open it through a Workspace, whose
 * transaction spans the databases that take part in it. What reached the disk is judged by
 * comparing the file's bytes before and after. A crash is played by a forked child that kills
 * itself in the middle of a transaction, after which the parent opens the file again.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <functional>

#include "common/dao/dao.h"
#include "common/dao/internal.h"
#include "common/dao/sql_dialect.h"
#include "tests/support/dao_errors.h"
#include "tests/support/test_paths.h"

using namespace dorn::dao;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::daoErrorOf;

namespace {

// A project-like file: a layer table with a few rows, committed.
std::filesystem::path makeProject(const TempDir& dir, const std::string& name = "proj.mdb") {
    auto path = dir / name;
    auto db = Database::Create(path);
    TableDef t;
    t.Name = "T_レイヤ";
    t.Fields = {{"No", DataType::Long}, {"Code", DataType::Text, 50}, {"Name", DataType::Text}, {"Visible", DataType::Boolean}};
    // The two flags are primary and unique, in that order. The primary key on No is what makes a
    // second row with the same number fail in later tests.
    t.Indexes = {{"Primary", {"No"}, true, true}};
    db->CreateTable(t);
    // Gives the rows 1 to 3 with L1 to L3 and "layer 1" to "layer 3"; Visible is true for 1 and 3.
    // Later tests count on these exact values.
    for (int i = 1; i <= 3; ++i)
        db->Execute("INSERT INTO T_レイヤ ([No], Code, [Name], Visible) VALUES (?, ?, ?, ?)",
                    {i, "L" + std::to_string(i), "layer " + std::to_string(i), i % 2 == 1});
    // Closed before the path is handed out, so a test that reads the file's bytes next gets a
    // finished file with no connection on it.
    db->Close();
    return path;
}

std::int64_t count(Database& db, const std::string& table) {
    // bracketName lets this count tables whose names contain quotes, brackets or semicolons, as
    // HostileNamesNeverAlterAStatement needs.
    auto rs = db.OpenRecordset("SELECT COUNT(*) AS n FROM " + bracketName(table), RecordsetType::Snapshot);
    return rs->Get(0).toInt();
}

// Runs write in a child process inside a workspace transaction on path, and kills the
// child before it commits.
void killedInsideATransaction(const std::filesystem::path& path, const std::function<void(Database&)>& write) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened after the fork, in the child: an SQLite connection must not be carried from one
        // process into another.
        Workspace ws;
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        write(*db);
        // Comes after the caller's writes and marks row 1, so work that survived by mistake would
        // show up as the name 'unsaved'.
        db->Execute("UPDATE T_レイヤ SET [Name]='unsaved' WHERE [No]=1");
        // SIGKILL cannot be caught, so no destructor, rollback or flush runs. The _exit below is
        // reached only if raise fails, and then the check in the parent reports it.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
}

}  // namespace

TEST(Database, OpenErrors) {
    TempDir dir;
    Workspace ws;
    EXPECT_EQ(daoErrorOf([&] { ws.OpenDatabase(dir / "missing.mdb"); }), err::FileNotFound);
    // 4096 letters have the size of a page but no SQLite header. SQLite puts off reading a file
    // until it is first used, so getting the error here means OpenDatabase already reads from it.
    dorn::test::writeFile(dir / "junk.mdb", std::string(4096, 'x'));
    EXPECT_EQ(daoErrorOf([&] { ws.OpenDatabase(dir / "junk.mdb"); }), err::BadFormat);
    auto path = makeProject(dir);
    // Create does not overwrite: a file that exists is an error.
    EXPECT_EQ(daoErrorOf([&] { Database::Create(path); }), 3204);
    auto db = ws.OpenDatabase(path);
    EXPECT_EQ(db->Name(), path.string());
    EXPECT_EQ(daoErrorOf([&] { db->Execute("SELECT * FROM nowhere"); }), err::TableNotFound);
    EXPECT_EQ(daoErrorOf([&] { db->OpenRecordset("nowhere"); }), err::TableNotFound);
    EXPECT_EQ(daoErrorOf([&] { db->Execute("INSERT INTO T_レイヤ ([No]) VALUES (1)"); }), err::DuplicateKey);
    EXPECT_EQ(daoErrorOf([&] { db->Execute("SELEC 1"); }), err::SyntaxError);
    // Two markers but one value; the missing one is reported and not taken as Null.
    EXPECT_EQ(daoErrorOf([&] { db->Execute("UPDATE T_レイヤ SET Code=? WHERE [No]=?", {"x"}); }), err::TooFewParameters);
    // The same missing table has another number here: Execute and OpenRecordset report
    // TableNotFound, a definition looked up by name reports ItemNotFound.
    EXPECT_EQ(daoErrorOf([&] { db->GetTableDef("nowhere"); }), err::ItemNotFound);
    db->Close();
    EXPECT_EQ(daoErrorOf([&] { db->Execute("DELETE FROM T_レイヤ"); }), err::DatabaseClosed);
}

// What the engine says of the file itself reaches the user in Japanese, naming the file:
// a read-only connection, a file or folder that takes no write, a full disk, a damaged file.
TEST(Database, FileErrorsSayWhatAndWhere) {
    struct Case {
        int code;
        bool readOnly;
        int number;
        const char* text;
    } cases[] = {
        {SQLITE_READONLY, false, err::NotUpdatable, "データベースに書き込めません。ファイルかそのフォルダが読み取り専用です。"},
        {SQLITE_READONLY, true, err::NotUpdatable, "データベースは読み取り専用で開かれているため、書き込めません。"},
        {SQLITE_READONLY_DIRECTORY, false, err::NotUpdatable, "データベースのフォルダに書き込めないため、保存も変更もできません。"},
        {SQLITE_READONLY_CANTINIT, false, err::NotUpdatable, "データベースに書き込めません。ファイルかそのフォルダが読み取り専用です。"},
        {SQLITE_FULL, false, err::DiskFull, "ディスクがいっぱいのため、データベースに書き込めません。"},
        {SQLITE_IOERR_WRITE, false, err::InvalidPath, "データベースファイルを読み書きできません。"},
        {SQLITE_PERM, false, err::NotUpdatable, "データベースに書き込む権限がありません。"},
        {SQLITE_NOTADB, false, err::BadFormat, "データベースの形式が正しくありません。"},
        {SQLITE_CORRUPT, false, err::BadFormat, "データベースの形式が正しくありません。"},
        {SQLITE_CANTOPEN, false, err::InvalidPath, "データベースを開けません。"},
    };
    // Extended codes count: SQLITE_READONLY_DIRECTORY has a text of its own, while
    // SQLITE_READONLY_CANTINIT reads like plain SQLITE_READONLY. The readOnly flag separates a
    // connection that was opened read-only from a file that cannot be written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto e = dorn::dao::detail::fileError(c.code, "/p/町.mdb", c.readOnly);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Number(), c.number);
        EXPECT_EQ(e->Description(), std::string(c.text) + "(/p/町.mdb)");
    }
    // These two concern the statement and not the file, so fileError gives no error object for
    // them.
    EXPECT_FALSE(dorn::dao::detail::fileError(SQLITE_CONSTRAINT, "/p/町.mdb", false));
    EXPECT_FALSE(dorn::dao::detail::fileError(SQLITE_ERROR, "/p/町.mdb", false));

    // The same through the engine: a read-only connection, a connection that takes no write,
    // a file that has reached its greatest size, and a file that is no database.
    TempDir dir;
    const auto path = makeProject(dir);
    Workspace ws;
    // Joins number and text so that one comparison checks both; a call that throws nothing yields
    // "no error" and fails it.
    auto describe = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return std::to_string(e.Number()) + " " + e.Description();
        }
        return std::string("no error");
    };
    const std::string where = "(" + path.string() + ")";
    const std::string insert = "INSERT INTO T_レイヤ ([No], Code) VALUES (9, 'x')";
    {
        // The first flag asks for read-only access. The second, when false, keeps the database out
        // of the workspace's transactions, as WorkspaceTransactionCoversItsDatabases shows.
        auto db = ws.OpenDatabase(path, {true, false});
        EXPECT_EQ(describe([&] { db->Execute(insert); }),
                  "3027 データベースは読み取り専用で開かれているため、書き込めません。" + where);
        db->Close();
    }
    {
        auto db = ws.OpenDatabase(path, {false, false});
        // Makes SQLite refuse writes on a connection that was opened for writing, so the text
        // about the file is expected and not the one about read-only opening.
        db->Execute("PRAGMA query_only=1");
        EXPECT_EQ(describe([&] { db->Execute(insert); }),
                  "3027 データベースに書き込めません。ファイルかそのフォルダが読み取り専用です。" + where);
        // Lifted again, or the CREATE TABLE that follows would be refused too.
        db->Execute("PRAGMA query_only=0");
        db->Execute("CREATE TABLE [Big] ([B] LONGTEXT)");
        // The engine keeps the greatest size at least the present one.
        db->Execute("PRAGMA max_page_count=1");
        // The file may not grow any more, and 100,000 letters need far more pages than it has
        // free, so SQLite reports a full disk without the disk being full.
        EXPECT_EQ(describe([&] {
                      db->Execute("INSERT INTO [Big] ([B]) VALUES (?)", {std::string(100000, 'z')});
                  }),
                  "3183 ディスクがいっぱいのため、データベースに書き込めません。" + where);
        db->Close();
    }
    dorn::test::writeFile(dir / "junk.mdb", std::string(4096, 'x'));
    EXPECT_EQ(describe([&] { ws.OpenDatabase(dir / "junk.mdb"); }),
              "3343 データベースの形式が正しくありません。(" + (dir / "junk.mdb").string() + ")");
}

// Names taken from data files may hold any character; they must stay names.
TEST(Database, HostileNamesNeverAlterAStatement) {
    TempDir dir;
    auto db = Database::Create(dir / "n.mdb");
    // If a name or value broke out of its quoting, this table would be dropped or emptied; the
    // counts after the loop would show it.
    db->Execute("CREATE TABLE canary (x)");
    db->Execute("INSERT INTO canary VALUES (1)");
    // Each name holds a character that ends something in SQL: ] a bracketed name, ' a text, " a
    // quoted name, ; a statement. The last two add a command that would then run.
    for (std::string name : {"A_a]b", "A_a'b", "A_a\"b", "A_a;b", "A_x]; DROP TABLE canary; --", "A_'); DELETE FROM canary; --"}) {
        SCOPED_TRACE(name);
        std::string field = "f" + name;
        TableDef t;
        t.Name = name;
        t.Fields = {{"No", DataType::Long}, {field, DataType::Text}};
        t.Indexes = {{"ix", {field}, false, false}};
        db->CreateTable(t);
        // A name put into SQL text through bracketName, values bound.
        db->Execute("INSERT INTO " + bracketName(name) + " ([No], " + bracketName(field) + ") VALUES (?, ?)", {1, name});
        {
            auto rs = db->OpenRecordset(name);  // a table by its bare name
            ASSERT_TRUE(rs->Updatable());
            rs->AddNew();
            rs->Set(field, "'; DROP TABLE canary; --");
            rs->Set("No", 2);
            rs->Update();
            rs->MoveFirst();
            EXPECT_EQ(rs->Get(field).toString(), name);
            // FindFirst takes its condition as text, so no value can be bound; bracketName has to
            // protect the field and quoteText the value.
            rs->FindFirst(bracketName(field) + "=" + quoteText("'; DROP TABLE canary; --"));
            EXPECT_FALSE(rs->NoMatch());
            rs->Edit();
            rs->Set(field, "edited");
            rs->Update();
        }
        auto def = db->GetTableDef(name);
        // The definition is read back from the stored schema, so the odd name must survive that
        // way too, both as a field and inside the index.
        EXPECT_EQ(def.Fields.at(1).Name, field);
        EXPECT_EQ(def.index("ix").Fields.at(0), field);
        // From here on the column is called field + "2", which the DELETE below uses.
        db->RenameField(name, field, field + "2");
        db->AppendField(name, {field + "3", DataType::Double});
        db->DeleteField(name, field + "3");
        // Two rows: the one inserted with bound values and the one added through the recordset,
        // which was then edited.
        EXPECT_EQ(count(*db, name), 2);
        db->Execute("DELETE * FROM " + bracketName(name) + " WHERE " + bracketName(field + "2") + "=?", {"edited"});
        EXPECT_EQ(count(*db, name), 1);
        db->DropTable(name);
        EXPECT_FALSE(db->TableExists(name));
    }
    EXPECT_EQ(count(*db, "canary"), 1);
    // Text after the statement is refused instead of run.
    EXPECT_EQ(daoErrorOf([&] { db->Execute("DELETE FROM canary WHERE x=2; DROP TABLE canary"); }), err::SyntaxError);
    EXPECT_EQ(daoErrorOf([&] { db->OpenRecordset("SELECT * FROM canary; DROP TABLE canary"); }), err::SyntaxError);
    EXPECT_EQ(count(*db, "canary"), 1);
    db->Execute("DELETE FROM canary;  ");  // one trailing ; is the statement's own
    EXPECT_EQ(count(*db, "canary"), 0);
}

// Until commit nothing reaches the file; closing rolls back; commit keeps the change.
TEST(Database, ProjectTransactionLeavesFileUntouchedUntilCommit) {
    TempDir dir;
    auto path = makeProject(dir);
    // The whole file as bytes; later comparisons with it catch even a change that a query would
    // not show.
    const std::string before = readFile(path);
    Workspace ws;
    {
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        // Far more than the page cache holds, so pages would be spilled if allowed.
        std::string big(400, 'x');
        for (int i = 100; i < 20100; ++i)
            db->Execute("INSERT INTO T_レイヤ ([No], Code, [Name]) VALUES (?, ?, ?)", {i, "C", big});
        db->Execute("DELETE * FROM T_レイヤ WHERE [No]=1");
        TableDef t;
        t.Name = "A_new";
        t.Fields = {{"DatID", DataType::Long}};
        db->CreateTable(t);
        // Read while the transaction is still pending: some 8 MB of names, a deletion and a new
        // table are all held back from the file.
        EXPECT_EQ(readFile(path), before);
        ws.Rollback();
        db->Close();
    }
    EXPECT_EQ(readFile(path), before);

    // Closing without any rollback call rolls back too.
    {
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        db->Execute("UPDATE T_レイヤ SET [Name]='changed'");
        db->Close();
        // The workspace's transaction is still open although its only database is closed. This
        // call ends it, so the next block starts from level 0.
        ws.Rollback();  // nothing left to roll back: no error from the closed one
    }
    EXPECT_EQ(readFile(path), before);

    // Saved, then changed again and closed: only the saved change stays.
    {
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        db->Execute("UPDATE T_レイヤ SET [Name]='saved' WHERE [No]=2");
        ws.CommitTrans();
        ws.BeginTrans();
        db->Execute("UPDATE T_レイヤ SET [Name]='lost' WHERE [No]=3");
        ws.Rollback();
        db->Close();
    }
    EXPECT_NE(readFile(path), before);
    auto db = ws.OpenDatabase(path);
    auto rs = db->OpenRecordset("SELECT * FROM T_レイヤ ORDER BY [No]");
    // A recordset starts on its first row, so one MoveNext reaches No 2 and the next No 3.
    rs->MoveNext();
    EXPECT_EQ(rs->Get("Name").toString(), "saved");
    rs->MoveNext();
    EXPECT_EQ(rs->Get("Name").toString(), "layer 3");
    // The earlier blocks ended their transactions and none has begun since, so both calls are
    // refused instead of doing nothing.
    EXPECT_EQ(daoErrorOf([&] { ws.Rollback(); }), err::NotInTransaction);
    EXPECT_EQ(daoErrorOf([&] { ws.CommitTrans(); }), err::NotInTransaction);
}

TEST(Database, KilledProcessLeavesTheLastSavedState) {
    TempDir dir;
    auto path = makeProject(dir);
    {
        Workspace ws;
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        db->Execute("UPDATE T_レイヤ SET [Name]='saved' WHERE [No]=1");
        ws.CommitTrans();
    }
    // Read after the block above has closed its database, so the parent holds no connection when
    // the child is forked.
    const std::string saved = readFile(path);
    killedInsideATransaction(path, [](Database& db) {
        std::string big(400, 'y');
        for (int i = 100; i < 20100; ++i)
            db.Execute("INSERT INTO T_レイヤ ([No], Code, [Name]) VALUES (?, ?, ?)", {i, "C", big});
    });
    // Checked before anything opens the file again: without a PageSpill the child's writes never
    // left its memory, so the bytes are right without any recovery.
    EXPECT_EQ(readFile(path), saved);
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    EXPECT_EQ(count(*db, "T_レイヤ"), 3);
    auto rs = db->OpenRecordset("SELECT [Name] FROM T_レイヤ WHERE [No]=1");
    EXPECT_EQ(rs->Get(0).toString(), "saved");
}

// A bulk write under a PageSpill keeps only a small cache: its pages go out to the file
// with their old content in the journal, so a rollback, a close, or a kill before commit
// still leaves the last saved state.
TEST(Database, PageSpillKeepsTheCacheSmallAndTheSavedStateWhole) {
    TempDir dir;
    auto path = makeProject(dir);
    const std::string before = readFile(path);
    const std::string big(2000, 'z');
    const auto bulkWrite = [&](Database& db) {
        for (int i = 100; i < 20100; ++i)
            db.Execute("INSERT INTO T_レイヤ ([No], Code, [Name]) VALUES (?, ?, ?)", {i, "C", big});
    };
    // Asks SQLite how many bytes of page cache this connection holds at the moment, and gives them
    // in units of 1,048,576.
    const auto cacheMb = [](Database& db) {
        int used = 0, high = 0;
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &high, 0);
        return used / 1048576.0;
    };
    {
        Workspace ws;
        auto db = ws.OpenDatabase(path);
        ws.BeginTrans();
        {
            PageSpill spill(*db);
            bulkWrite(*db);  // about 40 MB of rows
            EXPECT_LT(cacheMb(*db), 10.0);
            EXPECT_NE(readFile(path), before);  // the pages did go out
        }
        // 3 + 20,000 rows: pages that went out to the file still count for their own transaction,
        // also after the PageSpill has ended.
        EXPECT_EQ(count(*db, "T_レイヤ"), 20003);
        ws.Rollback();
        // The rollback puts the old pages back from the journal and cuts off the added ones, so
        // even the file's length is the old one.
        EXPECT_EQ(readFile(path), before);
        ws.BeginTrans();
        {
            PageSpill spill(*db);
            bulkWrite(*db);
        }
        db->Close();  // closed inside the transaction: rolled back
    }
    EXPECT_EQ(readFile(path), before);

    killedInsideATransaction(path, [&](Database& db) {
        PageSpill spill(db);
        bulkWrite(db);
    });
    EXPECT_NE(readFile(path), before);  // the killed write reached the file; its journal did too
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    // The first use of the file finds the journal left by the killed process, and SQLite restores
    // the old pages before it answers. Row 1 is therefore "layer 1" below, not 'unsaved'.
    EXPECT_EQ(count(*db, "T_レイヤ"), 3);
    auto rs = db->OpenRecordset("SELECT [Name] FROM T_レイヤ WHERE [No]=1");
    EXPECT_EQ(rs->Get(0).toString(), "layer 1");
}

TEST(Database, WorkspaceTransactionCoversItsDatabases) {
    TempDir dir;
    auto p1 = makeProject(dir, "a.mdb");
    auto p2 = makeProject(dir, "b.mdb");
    auto sys = makeProject(dir, "dornsys.mdb");
    Workspace ws;
    // The false second flag keeps this database out of the workspace transaction, as its level of
    // 0 shows further down.
    auto system = ws.OpenDatabase(sys, {false, false});
    auto a = ws.OpenDatabase(p1);
    ws.BeginTrans();
    auto b = ws.OpenDatabase(p2);  // opened while pending: joins it
    EXPECT_EQ(a->TransactionLevel(), 1);
    EXPECT_EQ(b->TransactionLevel(), 1);
    EXPECT_EQ(system->TransactionLevel(), 0);
    // The same deletion in all three: in a and b it is pending, in system it takes effect at once,
    // which is why the rollback brings back 3 rows in each of the first two and none in the third.
    for (auto* db : {a.get(), b.get(), system.get()}) db->Execute("DELETE * FROM T_レイヤ");
    ws.Rollback();
    EXPECT_EQ(count(*a, "T_レイヤ"), 3);
    EXPECT_EQ(count(*b, "T_レイヤ"), 3);
    EXPECT_EQ(count(*system, "T_レイヤ"), 0);
    EXPECT_EQ(ws.TransactionLevel(), 0);
}

TEST(Database, NestedLevelsAndSavepoints) {
    TempDir dir;
    Workspace ws;
    auto db = ws.OpenDatabase(makeProject(dir));
    // Levels are begun on the database itself here and not on the workspace. The second BeginTrans
    // opens an inner level that can be undone alone.
    db->BeginTrans();
    db->Execute("DELETE * FROM T_レイヤ WHERE [No]=1");
    db->BeginTrans();
    db->Execute("DELETE * FROM T_レイヤ WHERE [No]=2");
    db->Rollback();  // the inner level only
    // Row 1 is still deleted by the outer level and row 2 is back, which leaves rows 2 and 3.
    EXPECT_EQ(count(*db, "T_レイヤ"), 2);
    {
        Savepoint sp(*db);
        db->Execute("DELETE * FROM T_レイヤ");
        EXPECT_EQ(count(*db, "T_レイヤ"), 0);
    }  // not released: undone
    EXPECT_EQ(count(*db, "T_レイヤ"), 2);
    {
        // Released this time, so the deletion of row 3 becomes part of the transaction, and the
        // commit leaves row 2 alone.
        Savepoint sp(*db);
        db->Execute("DELETE * FROM T_レイヤ WHERE [No]=3");
        sp.Release();
    }
    db->CommitTrans();
    EXPECT_EQ(count(*db, "T_レイヤ"), 1);
    // A failed step inside a savepoint leaves the earlier work of the transaction.
    db->BeginTrans();
    db->Execute("UPDATE T_レイヤ SET Code='kept'");
    try {
        Savepoint sp(*db);
        db->Execute("UPDATE T_レイヤ SET Code='gone'");
        // Row 2 is still in the table, so this insert already fails. The exception destroys sp
        // unreleased on its way to the handler, which undoes 'gone' while 'kept' stays pending and
        // can be committed.
        db->Execute("INSERT INTO T_レイヤ ([No]) VALUES (2)");
        db->Execute("INSERT INTO T_レイヤ ([No]) VALUES (2)");
        sp.Release();
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), err::DuplicateKey);
    }
    db->CommitTrans();
    auto rs = db->OpenRecordset("T_レイヤ");
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Get("Code").toString(), "kept");
}

TEST(Database, TableDefsDescribeFieldsAndIndexes) {
    TempDir dir;
    auto db = Database::Create(dir / "t.mdb");
    TableDef t;
    t.Name = "A_0001";
    // The third value is the size and the fourth marks a field as required. The list covers eleven
    // types, each of which has to come back unchanged from the file's schema.
    t.Fields = {{"DatID", DataType::Long, 0, true},  {"Group", DataType::Integer}, {"名称", DataType::Text, 40},
                {"Memo", DataType::Memo},             {"Flag", DataType::Boolean},  {"Price", DataType::Currency},
                {"X", DataType::Double},              {"Y", DataType::Single},      {"Day", DataType::Date},
                {"B", DataType::Byte},                {"Pic", DataType::LongBinary}};
    t.Indexes = {{"Primary", {"DatID", "Group"}, true, true}, {"ByName", {"名称"}, false, true}};
    db->CreateTable(t);
    // Made with plain SQL instead of a TableDef, to show that such a table can be described too.
    db->Execute("CREATE TABLE other (id INTEGER PRIMARY KEY, v TEXT)");
    auto defs = db->TableDefs();
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].Name, "A_0001");
    const TableDef& d = defs[0];
    ASSERT_EQ(d.Fields.size(), t.Fields.size());
    for (std::size_t i = 0; i < t.Fields.size(); ++i) {
        EXPECT_EQ(d.Fields[i].Name, t.Fields[i].Name);
        EXPECT_EQ(d.Fields[i].Type, t.Fields[i].Type) << t.Fields[i].Name;
    }
    EXPECT_EQ(d.field("名称").Size, 40);
    // Field names are found without regard to the case of ASCII letters.
    EXPECT_TRUE(d.field("datid").Required);
    ASSERT_NE(d.primaryIndex(), nullptr);
    EXPECT_EQ(d.primaryIndex()->Fields, (std::vector<std::string>{"DatID", "Group"}));
    EXPECT_TRUE(d.index("ByName").Unique);
    EXPECT_EQ(daoErrorOf([&] { d.index("none"); }), err::ItemNotFound);
    // A rowid key still reads as the primary index.
    ASSERT_NE(defs[1].primaryIndex(), nullptr);
    // SQLite makes no separate index for an INTEGER PRIMARY KEY, since the column is the rowid
    // itself, so the primary index has to be worked out from the column.
    EXPECT_EQ(defs[1].primaryIndex()->Fields.at(0), "id");

    db->AppendField("A_0001", {"追加", DataType::Text, 255});
    db->RenameField("A_0001", "X", "XX");
    // The old and new names are equal, yet this is an error: a missing field is noticed before the
    // rename could pass as no change.
    EXPECT_EQ(daoErrorOf([&] { db->RenameField("A_0001", "none", "none"); }), err::ItemNotFound);
    // The field belongs to the ByName index, so it cannot be deleted while that index exists. Memo
    // below is in none and can go.
    EXPECT_EQ(daoErrorOf([&] { db->DeleteField("A_0001", "名称"); }), err::FieldInIndex);
    db->DeleteField("A_0001", "Memo");
    // XX exists only because of the rename above, so this also shows that the rename took effect.
    EXPECT_EQ(daoErrorOf([&] { db->AppendField("A_0001", {"XX", DataType::Long}); }), err::DuplicateField);
    EXPECT_EQ(daoErrorOf([&] { db->CreateTable(t); }), err::TableExists);
    auto after = db->GetTableDef("a_0001");
    EXPECT_EQ(after.Fields.back().Name, "追加");
    EXPECT_NO_THROW(after.field("XX"));
    EXPECT_EQ(daoErrorOf([&] { after.field("Memo"); }), err::ItemNotFound);
    db->DropTable("other");
    EXPECT_EQ(db->TableDefs().size(), 1u);
    EXPECT_EQ(daoErrorOf([&] { db->DropTable("other"); }), err::TableNotFound);
}

TEST(Database, AttachedTablesFollowTheTransaction) {
    TempDir dir;
    auto proj = makeProject(dir);
    auto ext = dir / "link.mdb";
    {
        auto e = Database::Create(ext);
        e->Execute("CREATE TABLE L_外部 (id INTEGER PRIMARY KEY, name TEXT)");
        e->Execute("INSERT INTO L_外部 (name) VALUES ('a'), ('b')");
    }
    const std::string extBefore = readFile(ext);
    Workspace ws;
    {
        auto db = ws.OpenDatabase(proj);
        // A missing file and a missing table in an existing file are told apart by their numbers.
        EXPECT_EQ(daoErrorOf([&] { db->AttachTable("L_外部", dir / "nofile.mdb", "L_外部"); }), err::InvalidPath);
        EXPECT_EQ(daoErrorOf([&] { db->AttachTable("L_none", ext, "L_none"); }), err::TableNotFound);
        db->AttachTable("L_外部", ext, "L_外部");
        db->RefreshLink("L_外部", ext);
        auto def = db->GetTableDef("L_外部");
        // Attributes is a set of bits, so the flag is masked out before it is compared.
        EXPECT_EQ(def.Attributes & dbAttachedTable, dbAttachedTable);
        EXPECT_EQ(def.SourceTableName, "L_外部");
        EXPECT_NE(def.Connect.find(";DATABASE="), std::string::npos);
        EXPECT_EQ(def.Fields.size(), 2u);
        // Rolled back with the project: the other file is not touched either.
        ws.BeginTrans();
        db->Execute("DELETE * FROM L_外部 WHERE [name]=?", {"a"});
        // The deletion shows inside the transaction, while the comparison after the rollback
        // proves that the linked file itself has not changed.
        EXPECT_EQ(count(*db, "L_外部"), 1);
        ws.Rollback();
        EXPECT_EQ(readFile(ext), extBefore);
        ws.BeginTrans();
        auto rs = db->OpenRecordset("SELECT * FROM L_外部 ORDER BY id");
        // A query over a linked table can be edited like one over a local table; the change goes
        // through the link into the other file when the workspace commits.
        ASSERT_TRUE(rs->Updatable());
        rs->Edit();
        rs->Set("name", "changed");
        rs->Update();
        ws.CommitTrans();
        db->Close();
    }
    {
        auto db = ws.OpenDatabase(proj);  // the link is made again on open
        auto rs = db->OpenRecordset("SELECT name FROM L_外部 ORDER BY id");
        EXPECT_EQ(rs->Get(0).toString(), "changed");
        // Closed before the DROP, because a statement still reading a table can make SQLite refuse
        // to drop it.
        rs->Close();
        db->Execute("DROP TABLE [L_外部]");  // drops the link only
        EXPECT_EQ(daoErrorOf([&] { db->GetTableDef("L_外部"); }), err::ItemNotFound);
    }
    auto e = ws.OpenDatabase(ext);
    // Opened directly, without the link: the table and its two rows are still there.
    EXPECT_EQ(count(*e, "L_外部"), 2);
}

TEST(Database, CompactShrinksTheFile) {
    TempDir dir;
    auto path = makeProject(dir);
    Workspace ws;
    auto db = ws.OpenDatabase(path);
    std::string big(1000, 'z');
    db->BeginTrans();
    // Some 2 MB are written and deleted in one transaction. SQLite keeps the freed pages in the
    // file for reuse, so its size stays large until Compact.
    for (int i = 10; i < 2010; ++i) db->Execute("INSERT INTO T_レイヤ ([No], [Name]) VALUES (?, ?)", {i, big});
    db->Execute("DELETE * FROM T_レイヤ WHERE [No]>=10");
    db->CommitTrans();
    auto grown = std::filesystem::file_size(path);
    db->BeginTrans();
    // Compaction is refused while a transaction is pending and works once it has been committed.
    EXPECT_EQ(daoErrorOf([&] { db->Compact(); }), err::Generic);
    db->CommitTrans();
    db->Compact();
    EXPECT_LT(std::filesystem::file_size(path), grown / 4);
    EXPECT_EQ(count(*db, "T_レイヤ"), 3);
}

TEST(Database, DialectFunctionsInQueries) {
    TempDir dir;
    Workspace ws;
    auto db = ws.OpenDatabase(makeProject(dir));
    // A Null name in row 3 gives Nz something to replace; it comes out as "-" in the third result.
    db->Execute("UPDATE T_レイヤ SET [Name]=NULL WHERE [No]=3");
    auto rs = db->OpenRecordset(
        "SELECT IIf([Visible]=True, 'on', 'off') AS v, Nz([Name], '-') AS n, Val('12ab') + 1 AS x, "
        "Format([No], '000') AS f, [Code] & '/' & [No] AS c FROM T_レイヤ WHERE Code Like 'l*' ORDER BY [No]");
    std::vector<std::string> got;
    for (; !rs->Eof(); rs->MoveNext())
        got.push_back(rs->Get("v").toString() + " " + rs->Get("n").toString() + " " + rs->Get("x").toString() + " " +
                      rs->Get("f").toString() + " " + rs->Get("c").toString());
    // Val reads '12ab' as 12, so x is 13; the pattern 000 pads 1 to 001; & joins a text and a
    // number. Like 'l*' finds L1 to L3, since * stands for any rest and case is ignored.
    EXPECT_EQ(got, (std::vector<std::string>{"on layer 1 13 001 L1/1", "off layer 2 13 002 L2/2", "on - 13 003 L3/3"}));
    db->Execute("ALTER TABLE T_レイヤ ADD COLUMN Day DATETIME");
    // A slashed date that starts with the month: 4/1/2003 is 1 April, while the query below writes
    // its limit with the year first.
    db->Execute("UPDATE T_レイヤ SET Day=#4/1/2003# WHERE [No]=2");
    auto d = db->OpenRecordset(
        "SELECT [No], Format(Day, 'yyyy/mm/dd') AS shown, Format('7', '00') AS t FROM T_レイヤ WHERE Day >= #2003/03/31#");
    // The rows without a Day drop out because a comparison with Null is not true.
    EXPECT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->Get(0).toInt(), 2);
    EXPECT_EQ(d->Get("shown").toString(), "2003/04/01");
    EXPECT_EQ(d->Get("t").toString(), "07");
    // One pattern for every row of a query, each row taking the section its sign picks.
    db->Execute("CREATE TABLE N (x)");
    // These values are bound as text, the next statement adds a real number; a text that reads as
    // a number is formatted like one.
    for (const char* x : {"2.5", "-2", "0", "1234.5", "abc", "2003/4/1"}) db->Execute("INSERT INTO N VALUES (?)", {Value(x)});
    db->Execute("INSERT INTO N VALUES (-0.25)");
    auto f = db->OpenRecordset("SELECT Format(x, '#,##0.0;(0.00);\"zero\"') AS s FROM N ORDER BY rowid");
    got.clear();
    for (; !f->Eof(); f->MoveNext()) got.push_back(f->Get(0).toString());
    // The sections serve positive, negative and zero values. The negative one writes its own
    // brackets in place of the minus, so -2 gives (2.00), and its two decimals keep -0.25 as
    // (0.25). Texts that are not numbers pass unchanged, and so does "2003/4/1", as the pattern is
    // one for numbers.
    EXPECT_EQ(got, (std::vector<std::string>{"2.5", "(2.00)", "zero", "1,234.5", "abc", "2003/4/1", "(0.25)"}));
    // The stored date with the weekday and era codes; text codes on text and on numbers.
    auto w = db->OpenRecordset("SELECT Format(Day, 'ggge年 aaaa') AS a, Format([Code], '<@@@@') AS b, "
                               "Format([No], '!@@@') & '|' AS c FROM T_レイヤ WHERE [No]=2");
    // Year 1 of the era 平成 is 1989, so 2003 is year 15; 1 April 2003 was a Tuesday.
    EXPECT_EQ(w->Get("a").toString(), "平成15年 火曜日");
    // < turns the text to lower case, and each @ is one place, filled from the right: two letters
    // in four places get two blanks in front. The ! in the next pattern fills from the left, so
    // the blanks follow the 2.
    EXPECT_EQ(w->Get("b").toString(), "  l2");
    EXPECT_EQ(w->Get("c").toString(), "2  |");
    // Null takes the section a pattern has for it, and stays Null without one.
    auto nul = db->OpenRecordset("SELECT Format(NULL, '@;(なし)') AS t, Format(NULL, '0;-0;0;\"-\"') AS n, "
                                 "Format(NULL, '0') AS z, Format(NULL) AS p");
    EXPECT_EQ(nul->Get("t").toString(), "(なし)");
    // A number pattern keeps its fourth section for Null, a text pattern its second. '0' has no
    // such section, so z stays Null.
    EXPECT_EQ(nul->Get("n").toString(), "-");
    EXPECT_TRUE(nul->Get("z").IsNull());
    EXPECT_TRUE(nul->Get("p").IsNull());
    // Val(Format(...)) in one call reads as the text would: numbers, numeric and other text,
    // dates, Null; '' after Format keeps the text route.
    db->Execute("INSERT INTO N VALUES (NULL), ('12abc'), (' 7.25 '), (1.00000005), ('-0.00000004')");
    auto v = db->OpenRecordset("SELECT Val(Format(x, '0.0000000')) AS fused, Val(Format(x, '0.0000000') & '') AS text, "
                               "Val(Format(x, 'yyyy')) AS y, Val(Format(x, 'yyyy') & '') AS yt FROM N ORDER BY rowid");
    int rows = 0;
    for (; !v->Eof(); v->MoveNext(), ++rows) {
        // Both columns must agree row by row: "fused" is the direct call, and "text" goes through
        // a string because of the & ''.
        EXPECT_EQ(v->Get("fused").IsNull(), v->Get("text").IsNull());
        EXPECT_EQ(v->Get("fused").toString(), v->Get("text").toString());
        // -0.00000004 rounds to zero at seven decimals, and a zero can carry a minus sign that
        // compares equal to plain zero; signbit makes a difference between the two routes visible.
        EXPECT_EQ(std::signbit(v->Get("fused").toDouble()), std::signbit(v->Get("text").toDouble()));
        EXPECT_EQ(v->Get("y").toString(), v->Get("yt").toString());
    }
    // Seven rows from the earlier inserts and five from the last one; the count shows that the
    // loop really ran over all of them.
    EXPECT_EQ(rows, 12);
}

// The names TableExists answers from follow every change of the schema: made and dropped
// here, undone by a rollback that takes the schema back to the same version number, and
// made through another connection; letters fold as NOCASE folds them (ASCII only).
TEST(Database, TableExistsFollowsTheSchema) {
    TempDir dir;
    Workspace ws;
    const auto path = makeProject(dir);
    auto db = ws.OpenDatabase(path);
    EXPECT_TRUE(db->TableExists("T_レイヤ"));
    EXPECT_TRUE(db->TableExists("t_レイヤ"));
    EXPECT_FALSE(db->TableExists("Ｔ_レイヤ"));  // a full-width letter is another name
    EXPECT_FALSE(db->TableExists("A"));

    db->BeginTrans();
    db->Execute("CREATE TABLE [A] (x INTEGER)");
    EXPECT_TRUE(db->TableExists("a"));
    db->Rollback();
    EXPECT_FALSE(db->TableExists("A"));
    // The schema is back at the version it had when A was seen; B takes that next version.
    db->BeginTrans();
    db->Execute("CREATE TABLE [B] (x INTEGER)");
    // If names were remembered by version number alone, those seen with A would still be taken as
    // current here, and the answer would be wrong.
    EXPECT_FALSE(db->TableExists("A"));
    EXPECT_TRUE(db->TableExists("B"));
    {
        Savepoint sp(*db);
        db->Execute("CREATE TABLE [C] (x INTEGER)");
        EXPECT_TRUE(db->TableExists("C"));
    }  // not released: undone
    db->Execute("CREATE TABLE [D] (x INTEGER)");
    // The same trap inside a transaction: undoing the savepoint removes C, and D then takes the
    // schema version that C had.
    EXPECT_FALSE(db->TableExists("C"));
    EXPECT_TRUE(db->TableExists("D"));
    db->CommitTrans();
    db->Execute("CREATE VIEW [V] AS SELECT * FROM [B]");
    // A view answers to TableExists as a table does.
    EXPECT_TRUE(db->TableExists("v"));
    db->DropTable("B");
    EXPECT_FALSE(db->TableExists("B"));

    Workspace other;
    // A second workspace means a second connection to the same file, so db is not told of the
    // change.
    auto second = other.OpenDatabase(path);
    second->Execute("CREATE TABLE [E] (x INTEGER)");
    // db has run no statement of its own since E was made, so the answer has to come from looking
    // at the file's schema again; after the DROP it must turn back to false.
    EXPECT_TRUE(db->TableExists("E"));
    second->Execute("DROP TABLE [E]");
    EXPECT_FALSE(db->TableExists("E"));
}
