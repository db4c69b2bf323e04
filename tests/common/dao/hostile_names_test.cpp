// Names and sources from outside reach only their own table, and a recordset never runs
// a statement that changes data.

#include <gtest/gtest.h>

#include <functional>

#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "tests/support/dao_errors.h"
#include "tests/support/test_paths.h"

using namespace dorn::dao;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::daoErrorOf;

namespace {

// Every table holds one row naming the table, so a read shows which table it reached.
const std::vector<std::string> kNames = {
    "] ' \" ; --", "x]; DROP TABLE canary; --", "[x]", "a]b", " padded ", "select * from canary",
    "With roads", "レイヤ]"};

// Five of these start with WITH, in differing case, because the verb after the common table
// decides whether such a statement reads or writes. The other two put the DELETE behind a second
// statement or inside parentheses. If run, the INSERT would turn the canary's 1,2 into 1,2,9 and
// the UPDATE into 5,5.
const std::vector<std::string> kChangingSql = {
    "with q as (select 1) delete from canary",
    "WITH q AS (SELECT 1) INSERT INTO canary VALUES (9)",
    "with q as (select 1) update canary set x = 5",
    "With q As (Select 1) Replace Into canary Values (8)",
    "with recursive q(n) as (select 1) delete from canary where x in (select n from q)",
    "select * from canary; delete from canary",
    "(delete from canary)",
};

const RecordsetType kTypes[] = {RecordsetType::Dynaset, RecordsetType::Table, RecordsetType::Snapshot,
                                RecordsetType::ForwardOnly};

// The rows 1 and 2 must still read as "1,2" when a test ends; a lost, added or changed row alters
// that text, and a dropped table makes the read fail.
void makeCanary(Database& db) {
    db.Execute("CREATE TABLE canary (x)");
    db.Execute("INSERT INTO canary VALUES (1), (2)");
}

std::string canaryRows(Database& db) {
    auto rs = db.OpenRecordset("SELECT group_concat(x) FROM canary", RecordsetType::Snapshot);
    return rs->Get(0).toString();
}

// The name goes into a table, a field and an index, so each kind of identifier meets the same
// characters. The INSERT brackets it as an identifier and binds it as data: for a]b the statement
// says [a]]b] and Own holds a]b.
void makeTable(Database& db, const std::string& name) {
    TableDef t;
    t.Name = name;
    t.Fields = {{"Own", DataType::Text}, {"f" + name, DataType::Long}};
    t.Indexes = {{"ix" + name, {"f" + name}, false, false}};
    db.CreateTable(t);
    db.Execute("INSERT INTO " + bracketName(name) + " (Own, " + bracketName("f" + name) + ") VALUES (?, 1)", {name});
}

std::string ownOf(Database& db, const std::string& source, RecordsetType type) {
    auto rs = db.OpenRecordset(source, type);
    // A fatal ASSERT cannot be used in a function that returns a value, so an empty source gives
    // an empty text instead, which equals none of kNames.
    EXPECT_FALSE(rs->Eof()) << source;
    return rs->Eof() ? std::string() : rs->Get("Own").toString();
}

}  // namespace

// Inside the brackets ]] stands for one ], so [a]]b] gives a]b, while in [x]] the last two
// brackets form a pair and nothing closes the name. The empty name of [] is still a result,
// distinct from nullopt.
TEST(DaoNames, BracketedNameFollowsTheQuotingHelper) {
    struct Case {
        const char* text;
        const char* name;  // nullptr: not one bracketed name
    } cases[] = {
        {"[roads]", "roads"},    {"[a]]b]", "a]b"},   {"[[x]]]", "[x]"}, {"[ padded ]", " padded "},
        {"[]", ""},              {"[a]b]", nullptr},  {"[a", nullptr},   {"roads", nullptr},
        {" [roads]", nullptr},   {"[a] ", nullptr},   {"[a][b]", nullptr}, {"[x]]", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto got = bracketedName(c.text);
        if (c.name) {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.name);
        } else {
            EXPECT_FALSE(got.has_value());
        }
    }
    for (const auto& n : kNames) EXPECT_EQ(bracketedName(bracketName(n)), n) << n;
}

TEST(DaoNames, EveryNameReachesItsOwnTable) {
    TempDir dir;
    auto db = Database::Create(dir / "n.mdb");
    makeCanary(*db);
    // All tables exist before the first is checked, so a name that is cut short or misread has
    // others to land on.
    for (const auto& n : kNames) makeTable(*db, n);

    for (const auto& n : kNames) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(db->TableExists(n));
        for (RecordsetType type : kTypes) {
            EXPECT_EQ(ownOf(*db, n, type), n);
            EXPECT_EQ(ownOf(*db, bracketName(n), type), n);
            EXPECT_EQ(ownOf(*db, "SELECT * FROM " + bracketName(n), type), n);
        }
        {
            // This adds the second of the two rows that the UPDATE and the COUNT below expect. The
            // block releases the recordset before the table's fields change.
            auto rs = db->OpenRecordset(bracketName(n));
            ASSERT_TRUE(rs->Updatable());
            rs->AddNew();
            rs->Set("Own", n + "+");
            rs->Update();
        }
        auto def = db->GetTableDef(n);
        EXPECT_EQ(def.Name, n);
        EXPECT_EQ(def.index("ix" + n).Fields.at(0), "f" + n);
        db->AppendField(n, {"g" + n, DataType::Double});
        db->RenameField(n, "g" + n, "h" + n);
        db->CreateIndex(n, {"jx" + n, {"h" + n}, false, false});
        // The index jx covers h, so the field has to stay. With Own and f it makes the three
        // fields counted below, since k is added and removed again.
        EXPECT_EQ(daoErrorOf([&] { db->DeleteField(n, "h" + n); }), err::FieldInIndex);
        db->AppendField(n, {"k" + n, DataType::Text});
        db->DeleteField(n, "k" + n);
        EXPECT_EQ(db->GetTableDef(n).Fields.size(), 3u);
        EXPECT_EQ(db->Execute("UPDATE " + bracketName(n) + " SET " + bracketName("h" + n) + "=2"), 2);
        auto rs = db->OpenRecordset("SELECT COUNT(*) FROM " + bracketName(n) + " WHERE Own IN (?, ?)", RecordsetType::Snapshot,
                                    {n, n + "+"});
        EXPECT_EQ(rs->Get(0).toInt(), 2);
    }
    for (const auto& n : kNames) {
        db->DropTable(n);
        EXPECT_FALSE(db->TableExists(n)) << n;
    }
    EXPECT_EQ(canaryRows(*db), "1,2");
    EXPECT_TRUE(db->TableDefs().size() == 1 && db->TableDefs()[0].Name == "canary");
}

TEST(DaoNames, AttachedTablesByHostileNames) {
    TempDir dir;
    {
        auto other = Database::Create(dir / "other.mdb");
        makeCanary(*other);
        for (const auto& n : kNames) makeTable(*other, n);
    }
    // Read once the block above has released the other database. Refreshing, reading and dropping
    // links must leave these bytes as they are, so even a write that keeps the same rows would
    // show.
    const std::string otherBefore = readFile(dir / "other.mdb");
    auto db = Database::Create(dir / "links.mdb");
    makeCanary(*db);
    for (const auto& n : kNames) db->AttachTable(n, dir / "other.mdb", n);
    for (const auto& n : kNames) {
        SCOPED_TRACE(n);
        db->RefreshLink(n, dir / "other.mdb");
        EXPECT_EQ(ownOf(*db, n, RecordsetType::Snapshot), n);
        EXPECT_EQ(ownOf(*db, bracketName(n), RecordsetType::Dynaset), n);
        EXPECT_EQ(db->GetTableDef(n).Attributes & dbAttachedTable, dbAttachedTable);
        // Only the link goes away; the table it points to stays in other.mdb.
        db->DropTable(n);
        EXPECT_EQ(daoErrorOf([&] { db->GetTableDef(n); }), err::ItemNotFound);
    }
    EXPECT_EQ(canaryRows(*db), "1,2");
    db->Close();
    EXPECT_EQ(readFile(dir / "other.mdb"), otherBefore);
}

// A source that names no table is SQL, and only SQL that reads is run.
TEST(DaoNames, RecordsetsRefuseStatementsThatChangeData) {
    TempDir dir;
    auto db = Database::Create(dir / "w.mdb");
    makeCanary(*db);
    for (const auto& sql : kChangingSql) {
        SCOPED_TRACE(sql);
        for (RecordsetType type : kTypes) {
            const int e = daoErrorOf([&] { db->OpenRecordset(sql, type); });
            EXPECT_NE(e, 0);
            // Searching with rfind from position 0 is a starts-with test. The five WITH statements
            // must give exactly InvalidOperation, while for the other two any error will do.
            if (sql.rfind("with", 0) == 0 || sql.rfind("With", 0) == 0 || sql.rfind("WITH", 0) == 0) {
                EXPECT_EQ(e, err::InvalidOperation);
            }
        }
        // Given where a name belongs, a statement is only a name that no table has.
        EXPECT_FALSE(db->TableExists(sql));
        // The same missing table is ItemNotFound when its definition is read but TableNotFound
        // when it is dropped.
        EXPECT_EQ(daoErrorOf([&] { db->GetTableDef(sql); }), err::ItemNotFound);
        EXPECT_EQ(daoErrorOf([&] { db->DropTable(sql); }), err::TableNotFound);
        EXPECT_NE(daoErrorOf([&] { db->AppendField(sql, {"f", DataType::Long}); }), 0);
        EXPECT_NE(daoErrorOf([&] { db->RenameField(sql, "x", "y"); }), 0);
        EXPECT_NE(daoErrorOf([&] { db->DeleteField(sql, "x"); }), 0);
        EXPECT_NE(daoErrorOf([&] { db->CreateIndex(sql, {"i", {"x"}, false, false}); }), 0);
        EXPECT_NE(daoErrorOf([&] { db->AttachTable(sql, dir / "w.mdb", sql); }), 0);
        EXPECT_NE(daoErrorOf([&] { db->RefreshLink(sql, dir / "w.mdb"); }), 0);
        EXPECT_EQ(canaryRows(*db), "1,2");
    }
    // Names that are no table and no query are missing tables, whatever they hold.
    for (const std::string name : {"x]; DROP TABLE canary; --", "[canary]; DELETE FROM canary", "[nowhere]", " canary"})
        EXPECT_EQ(daoErrorOf([&] { db->OpenRecordset(name); }), err::TableNotFound) << name;
    // Queries that read still open, WITH ones included.
    auto rs = db->OpenRecordset("with q as (select x from canary) select * from q order by x", RecordsetType::Snapshot);
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_EQ(canaryRows(*db), "1,2");
}
