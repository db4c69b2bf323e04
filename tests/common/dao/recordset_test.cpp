/*
 * Exercises recordsets, and the reader behind OpenReader, against a real database file: moving,
 * editing, searching, peeking at text, converting values and following changes to the table. Each
 * test builds its own Fixture, so no rows carry over from one test to the next. Within a test the
 * order of steps matters, because a step often starts from the current row, or from rows written
 * before it. Expected errors are compared by number through daoErrorOf, which gives 0 when nothing
 * was raised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/dao/dao.h"
#include "tests/support/dao_errors.h"
#include "tests/support/test_paths.h"

using namespace dorn::dao;
using dorn::test::TempDir;
using dorn::test::daoErrorOf;

namespace {

// Holds four rows with Index 10, 20, 30, 40, Code b, A, c, a, Kind 0 to 3 and Value 0, 1.5, 3,
// 4.5. On, Day and Price stay Null. Members are destroyed in reverse order, so db is released
// before the directory that holds its file.
struct Fixture {
    TempDir dir;
    std::shared_ptr<Database> db;
    Fixture() {
        db = Database::Create(dir / "r.mdb");
        TableDef t;
        t.Name = "T_検索";
        FieldDef kind{"Kind", DataType::Integer};
        // The INSERTs below always give Kind a value, so a 7 can only come from a row added
        // without one.
        kind.DefaultValue = Value(7);
        t.Fields = {{"Index", DataType::Long}, {"Code", DataType::Text, 10}, kind, {"Value", DataType::Double},
                    {"On", DataType::Boolean}, {"Day", DataType::Date}, {"Price", DataType::Currency}};
        t.Indexes = {{"Primary", {"Index"}, true, true}};
        db->CreateTable(t);
        const char* codes[] = {"b", "A", "c", "a"};
        for (int i = 0; i < 4; ++i)
            db->Execute("INSERT INTO T_検索 ([Index], Code, Kind, [Value]) VALUES (?, ?, ?, ?)",
                        {(i + 1) * 10, codes[i], i, i * 1.5});
    }
};

std::vector<std::int64_t> indexes(Recordset& rs) {
    std::vector<std::int64_t> out;
    // MoveFirst raises NoCurrentRecord on an empty recordset, so that case returns early.
    // Otherwise the walk leaves the caller's recordset at its end.
    if (rs.RecordCount() == 0) return out;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(rs.Get("Index").toInt());
    return out;
}

}  // namespace

TEST(Recordset, NavigationAndFields) {
    Fixture f;
    auto rs = f.db->OpenRecordset("SELECT * FROM T_検索 ORDER BY [Index] DESC");
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(rs->Get("index").toInt(), 40);  // names without regard to case
    EXPECT_EQ(rs->Get(1).toString(), "a");
    EXPECT_EQ(rs->FieldName(2), "Kind");
    EXPECT_EQ(rs->FieldType(0), DataType::Long);
    EXPECT_EQ(rs->FieldType(1), DataType::Text);
    EXPECT_EQ(rs->FieldSize(1), 10);
    EXPECT_TRUE(rs->Get("On").IsNull());
    EXPECT_FALSE(rs->HasField("Nope"));
    EXPECT_EQ(daoErrorOf([&] { rs->Get("Nope"); }), err::ItemNotFound);
    // The table has seven fields, numbered from 0, so 7 is the first number out of range.
    EXPECT_EQ(daoErrorOf([&] { rs->Get(7); }), err::ItemNotFound);
    rs->MoveLast();
    EXPECT_EQ(rs->Get(0).toInt(), 10);
    rs->MovePrevious();
    EXPECT_EQ(rs->Get(0).toInt(), 20);
    rs->MoveLast();
    // Stepping off the last row is allowed and sets Eof; only a further step raises an error. Bof
    // works the same way at the front.
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(daoErrorOf([&] { rs->Get(0); }), err::NoCurrentRecord);
    EXPECT_EQ(daoErrorOf([&] { rs->MoveNext(); }), err::NoCurrentRecord);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(daoErrorOf([&] { rs->MovePrevious(); }), err::NoCurrentRecord);

    auto empty = f.db->OpenRecordset("SELECT * FROM T_検索 WHERE [Index] < 0");
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_EQ(daoErrorOf([&] { empty->MoveFirst(); }), err::NoCurrentRecord);

    auto params = f.db->OpenRecordset("SELECT [Index] FROM T_検索 WHERE Code=? ORDER BY [Index]", RecordsetType::Snapshot,
                                      {"a"});
    EXPECT_EQ(indexes(*params), (std::vector<std::int64_t>{20, 40}));  // text compares without case
}

TEST(Recordset, AddEditDelete) {
    Fixture f;
    // Starts with the rows 20, 30 and 40. Row 10 stays outside the recordset until the whole table
    // is opened near the end.
    auto rs = f.db->OpenRecordset("SELECT * FROM T_検索 WHERE [Index] >= 20 ORDER BY [Index]");
    ASSERT_TRUE(rs->Updatable());
    EXPECT_EQ(daoErrorOf([&] { rs->Set("Code", "x"); }), err::UpdateWithoutEdit);
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), err::UpdateWithoutEdit);

    rs->AddNew();
    // An Index of 5 does not meet the query's own condition, yet the added row belongs to this
    // recordset and is counted.
    rs->Set("Index", 5);
    rs->Set("Code", "new");
    EXPECT_EQ(rs->Get("Code").toString(), "new");
    rs->Update();
    EXPECT_EQ(rs->Get("Index").toInt(), 20);  // the current row is the one before AddNew
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->MoveLast();  // added rows come at the end, with the table's defaults
    EXPECT_EQ(rs->Get("Index").toInt(), 5);
    EXPECT_EQ(rs->Get("Kind").toInt(), 7);

    rs->MoveFirst();
    rs->Edit();
    rs->Set("Value", "2.25");  // text into a number field
    rs->Set("On", true);
    rs->Update();
    EXPECT_DOUBLE_EQ(rs->Get("Value").toDouble(), 2.25);
    EXPECT_EQ(rs->Get("On").toInt(), -1);

    rs->Edit();
    rs->Set("Code", "cancelled");
    rs->CancelUpdate();
    EXPECT_EQ(rs->Get("Code").toString(), "A");

    // Edit of the key that is the rowid itself keeps the row reachable.
    rs->Edit();
    rs->Set("Index", 21);
    rs->Update();
    EXPECT_EQ(rs->Get("Index").toInt(), 21);

    rs->MoveNext();
    // The current row is 30 here. After Delete the position stays on the removed row, so reading
    // fails until a move leaves it, although the count has already dropped to 3.
    rs->Delete();
    EXPECT_EQ(daoErrorOf([&] { rs->Get(0); }), err::RecordDeleted);
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveNext();
    EXPECT_EQ(rs->Get("Index").toInt(), 40);
    rs->MovePrevious();  // skips the deleted row
    EXPECT_EQ(rs->Get("Index").toInt(), 21);
    EXPECT_EQ(indexes(*rs), (std::vector<std::int64_t>{21, 40, 5}));

    // Duplicate key: the error comes back and the row can still be fixed.
    rs->AddNew();
    rs->Set("Index", 40);
    EXPECT_EQ(daoErrorOf([&] { rs->Update(); }), err::DuplicateKey);
    // The failed Update leaves the new row pending, so correcting the key and calling Update again
    // is enough; no second AddNew is needed.
    rs->Set("Index", 41);
    rs->Update();

    auto table = f.db->OpenRecordset("T_検索", RecordsetType::Table);
    EXPECT_EQ(table->RecordCount(), 5);
    // Row 10 shows up again, 30 is gone, and the rows come in key order instead of the order in
    // which they were added.
    EXPECT_EQ(indexes(*table), (std::vector<std::int64_t>{5, 10, 21, 40, 41}));

    // An empty recordset stays at its end after an added row.
    auto none = f.db->OpenRecordset("SELECT * FROM T_検索 WHERE [Index] < 0");
    none->AddNew();
    none->Set("Index", 1);
    none->Update();
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(none->RecordCount(), 1);
}

TEST(Recordset, ReadOnlyKinds) {
    Fixture f;
    // Grouping, DISTINCT, an aggregate and a join each give rows that do not stand for one row of
    // one table, so there is nothing definite to write back to.
    for (const char* sql : {"SELECT Code, COUNT(*) AS n FROM T_検索 GROUP BY Code",
                            "SELECT DISTINCT Code FROM T_検索", "SELECT MAX([Index]) AS m FROM T_検索",
                            "SELECT a.Code FROM T_検索 a, T_検索 b WHERE a.[Index]=b.[Index]"}) {
        auto rs = f.db->OpenRecordset(sql);
        EXPECT_FALSE(rs->Updatable()) << sql;
        EXPECT_EQ(daoErrorOf([&] { rs->AddNew(); }), err::NotUpdatable) << sql;
    }
    // Columns of a join with the same name are told apart by their table.
    f.db->Execute("CREATE TABLE T_設定 (Code TEXT, Title TEXT)");
    f.db->Execute("INSERT INTO T_設定 VALUES ('A', 'class A')");
    auto join = f.db->OpenRecordset("SELECT * FROM T_検索, T_設定 WHERE T_検索.Code = T_設定.Code");
    EXPECT_EQ(join->RecordCount(), 2);  // "A" and "a"
    // Moves to the row whose two Code columns differ in case, "a" and "A", so a mixed-up column
    // would show in the checks below.
    join->FindFirst("[Index]=40");
    EXPECT_EQ(join->Get("T_検索.Code").toString(), "a");
    EXPECT_EQ(join->Get("[T_設定].[Code]").toString(), "A");
    EXPECT_EQ(join->Get("Title").toString(), "class A");
    EXPECT_FALSE(join->HasField("T_none.Code"));

    auto m = f.db->OpenRecordset("SELECT MAX([Index]) AS MAXINDEX FROM T_検索");
    EXPECT_EQ(m->Get("MAXINDEX").toInt(), 40);
    // The result of MAX keeps the type of the column it was taken from.
    EXPECT_EQ(m->FieldType(0), DataType::Long);
    auto snap = f.db->OpenRecordset("T_検索", RecordsetType::Snapshot);
    EXPECT_FALSE(snap->Updatable());

    auto fwd = f.db->OpenRecordset("SELECT [Index] FROM T_検索 ORDER BY [Index]", RecordsetType::ForwardOnly);
    std::vector<std::int64_t> got;
    for (; !fwd->Eof(); fwd->MoveNext()) got.push_back(fwd->Get(0).toInt());
    EXPECT_EQ(got, (std::vector<std::int64_t>{10, 20, 30, 40}));
    // A forward-only recordset cannot go back, not even to its first row.
    EXPECT_EQ(daoErrorOf([&] { fwd->MoveFirst(); }), 3251);
    auto fwdEmpty = f.db->OpenRecordset("SELECT * FROM T_検索 WHERE 0", RecordsetType::ForwardOnly);
    EXPECT_TRUE(fwdEmpty->Eof());
    EXPECT_TRUE(fwdEmpty->Bof());
}

// Every kind of recordset gives a field's text as Peek gives it, before or after Peek, and
// nothing for a value that is no text; a forward-only walk reads a value as it stood when
// the walk came to its row, however late it is asked for.
TEST(Recordset, PeekTextAgreesWithPeek) {
    Fixture f;
    // Column v has no declared type, so SQLite keeps each value as it was given: the number 3
    // stays a number and the empty text stays a text.
    f.db->Execute("CREATE TABLE K (n INTEGER PRIMARY KEY, v)");
    const std::vector<Value> values = {Value(), Value(3), Value(2.5), Value("abc"), Value(""), Value("名前12")};
    for (std::size_t i = 0; i < values.size(); ++i) f.db->Execute("INSERT INTO K VALUES (?, ?)", {int(i), values[i]});
    f.db->Execute("INSERT INTO K VALUES (9, X'6869')");  // a blob reads as its bytes
    for (auto type : {RecordsetType::Dynaset, RecordsetType::Snapshot, RecordsetType::ForwardOnly}) {
        SCOPED_TRACE(int(type));
        auto rs = f.db->OpenRecordset("SELECT v, n FROM K ORDER BY n", type);
        std::vector<std::string> texts;
        for (; !rs->Eof(); rs->MoveNext()) {
            const auto before = rs->PeekText(0);
            EXPECT_EQ(rs->PeekText(0), before);  // asked again before any Peek
            const Value& v = rs->Peek(0);
            EXPECT_EQ(rs->PeekText(0), before);
            EXPECT_EQ(before.has_value(), v.isText());
            EXPECT_FALSE(rs->PeekText(1));
            std::optional<std::string_view> both[2];
            // Arguments are the first column, the number of columns and the array to fill. Column
            // 1 holds the integer n, so its slot stays empty.
            rs->PeekTexts(0, 2, both);
            EXPECT_EQ(both[0], before);
            EXPECT_FALSE(both[1]);
            // The view is copied into a string before MoveNext, because it need not outlast its
            // row. The "-" stands for no text and keeps Null and numbers apart from the empty
            // text.
            texts.push_back(before ? std::string(*before) : "-");
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"-", "-", "-", "abc", "", "名前12", "hi"}));
        // The walk has ended here. Forward-only recordsets report the missing row, while for the
        // other kinds this asks for column 2, which is refused as unknown even without a current
        // row.
        if (type == RecordsetType::ForwardOnly) EXPECT_EQ(daoErrorOf([&] { rs->PeekText(0); }), err::NoCurrentRecord);
        else EXPECT_EQ(daoErrorOf([&] { rs->PeekText(2); }), err::ItemNotFound);
        std::optional<std::string_view> past[2];
        EXPECT_NE(daoErrorOf([&] { rs->PeekTexts(1, 2, past); }), 0);
    }

    auto fwd = f.db->OpenRecordset("SELECT n, v FROM K WHERE n >= 3 ORDER BY n", RecordsetType::ForwardOnly);
    EXPECT_EQ(fwd->Peek(0).toInt(), 3);
    // Only n has been read when the row changes. Column v is asked for afterwards and must still
    // give "abc".
    f.db->Execute("UPDATE K SET v = 'changed' WHERE n = 3");
    EXPECT_EQ(fwd->PeekText(1), "abc");
    EXPECT_EQ(daoErrorOf([&] { fwd->PeekText(2); }), err::ItemNotFound);
    std::optional<std::string_view> past[2];
    // Two columns starting at 1 would reach column 2, and the query has only 0 and 1. A current
    // row exists here, so the error can be given exactly.
    EXPECT_EQ(daoErrorOf([&] { fwd->PeekTexts(1, 2, past); }), err::ItemNotFound);
}

TEST(Recordset, FindAndNoMatch) {
    Fixture f;
    // Updatable recordsets are searched by the engine, read-only ones row by row: same answers.
    for (auto type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        SCOPED_TRACE(type == RecordsetType::Dynaset ? "dynaset" : "snapshot");
        auto rs = f.db->OpenRecordset("SELECT * FROM T_検索 ORDER BY [Index]", type);
        rs->FindFirst("Code='a'");
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ(rs->Get("Index").toInt(), 20);  // "A": case does not matter
        // The search starts after the current row, so it passes 20 and finds 40.
        rs->FindNext("Code='a'");
        EXPECT_EQ(rs->Get("Index").toInt(), 40);
        rs->FindNext("Code='a'");
        EXPECT_TRUE(rs->NoMatch());
        EXPECT_EQ(rs->Get("Index").toInt(), 40);  // stays where it was
        // Kind is below 2 in the rows 10 and 20. FindLast takes the later one, and FindPrevious
        // then goes on from there to 10.
        rs->FindLast("[Kind] < 2");
        EXPECT_EQ(rs->Get("Index").toInt(), 20);
        rs->FindPrevious("[Kind] < 2");
        EXPECT_EQ(rs->Get("Index").toInt(), 10);
        rs->FindPrevious("[Kind] < 2");
        EXPECT_TRUE(rs->NoMatch());
        rs->FindFirst("[Index]=30 AND [Value]>2");
        EXPECT_EQ(rs->Get("Code").toString(), "c");
        rs->FindFirst("Code Like 'B*'");
        EXPECT_EQ(rs->Get("Index").toInt(), 10);
        rs->FindFirst("Code='it''s'");
        EXPECT_TRUE(rs->NoMatch());
        EXPECT_EQ(daoErrorOf([&] { rs->FindFirst("[Index]="); }), err::SyntaxError);
        // The text tries to close a surrounding parenthesis and add a statement of its own. The
        // second pass of the loop opens the same table again, so the table has to survive this.
        EXPECT_EQ(daoErrorOf([&] { rs->FindFirst("1); DROP TABLE T_検索; --"); }), err::SyntaxError);
    }
    // A name the query gave a column is found too.
    auto alias = f.db->OpenRecordset("SELECT [Index] AS ix, Code FROM T_検索 ORDER BY [Index] DESC");
    // In descending order the rows are 40, 30, 20, 10, so the first with ix below 25 is 20. The
    // table itself has no column ix.
    alias->FindFirst("ix < 25");
    ASSERT_FALSE(alias->NoMatch());
    EXPECT_EQ(alias->Get("Code").toString(), "A");

    auto rs = f.db->OpenRecordset("SELECT * FROM T_検索 WHERE [Index] > 10 ORDER BY [Index]");
    rs->FindFirst("[Index]=10");  // in the table, not in this recordset
    EXPECT_TRUE(rs->NoMatch());
    // Rows added or changed through the recordset are searched as they are now.
    rs->AddNew();
    rs->Set("Index", 50);
    rs->Set("Code", "it's");
    rs->Update();
    rs->FindFirst("Code='it''s'");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Get("Index").toInt(), 50);
    rs->Edit();
    rs->Set("Index", 55);  // the rowid itself
    rs->Update();
    // Moves off the edited row, so that the search has to find it under its new key.
    rs->MoveFirst();
    rs->FindFirst("[Index]=55");
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Get("Code").toString(), "it's");
    rs->Delete();
    rs->FindFirst("[Index]=55");
    EXPECT_TRUE(rs->NoMatch());
}

TEST(Recordset, ValuesTakeTheFieldsType) {
    Fixture f;
    struct Case {
        const char* field;
        Value in;
        // An error is expected from Set itself, before any Update, so code is the number that Set
        // raises, or 0 when the value is taken.
        Value out;  // Null here with code != 0 means an error
        int code;
    };
    // Limits are tried from both sides. Code holds 10 characters, so an eleventh is refused.
    // Currency ends at 922337203685477.5807, so .5 fits and .625, the next double, does not. In
    // 37716.5 the whole part counts days from 1899-12-30 and the half is noon.
    const Case cases[] = {
        {"Kind", Value("12"), Value(12), 0},
        {"Kind", Value(2.5), Value(2), 0},  // half to even
        {"Kind", Value(3.5), Value(4), 0},
        {"Kind", Value(40000), Value(), err::ConversionError},
        {"Kind", Value("abc"), Value(), err::ConversionError},
        {"Kind", Value(""), Value(), err::ConversionError},
        {"Index", Value(" 7 "), Value(7), 0},
        {"Index", Value(3e9), Value(), err::ConversionError},
        {"Value", Value("1e3"), Value(1000.0), 0},
        {"Value", Value("1,5"), Value(), err::ConversionError},
        {"On", Value("True"), Value(-1), 0},
        {"On", Value(5), Value(-1), 0},
        {"On", Value(0), Value(0), 0},
        {"Code", Value(1.5), Value("1.5"), 0},
        {"Code", Value("0123456789"), Value("0123456789"), 0},
        {"Code", Value("01234567890"), Value(), err::TooFewSpaceInField},
        {"Code", Value("あいうえおかきくけこ"), Value("あいうえおかきくけこ"), 0},  // characters, not bytes
        {"Day", Value("2003/4/5"), Value("2003-04-05"), 0},
        {"Day", Value(37716.5), Value("2003-04-05 12:00:00"), 0},
        {"Day", Value("2003/2/30"), Value(), err::ConversionError},
        {"Price", Value(1.23456), Value(1.2346), 0},
        {"Price", Value(922337203685477.25), Value(922337203685477.25), 0},  // the ends of Currency's range
        {"Price", Value("922337203685477.5"), Value(922337203685477.5), 0},
        {"Price", Value(-922337203685477.5), Value(-922337203685477.5), 0},
        {"Price", Value(922337203685477.625), Value(), err::ConversionError},
        {"Price", Value(-1e15), Value(), err::ConversionError},
        {"Code", Value(), Value(), 0},
    };
    auto rs = f.db->OpenRecordset("T_検索");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.in.toString());
        // Cases run one after another on the first row, which keeps what earlier cases wrote. Each
        // case checks only its own field.
        rs->MoveFirst();
        rs->Edit();
        int code = daoErrorOf([&] { rs->Set(c.field, c.in); });
        EXPECT_EQ(code, c.code);
        if (code == 0) {
            rs->Update();
            Value got = rs->Get(c.field);
            if (c.out.isReal())
                EXPECT_EQ(got.toDouble(), c.out.toDouble());  // exactly: the ends of Currency are an eighth apart
            else
                EXPECT_EQ(got, c.out);
        } else {
            // Ends the Edit begun above without writing, so the next case starts with no edit
            // pending.
            rs->CancelUpdate();
        }
    }
}

// A recordset opened after a table changed shows the table as it is now, also when the
// change was undone.
TEST(Recordset, SeesTheCurrentColumns) {
    Fixture f;
    EXPECT_EQ(f.db->OpenRecordset("T_検索")->FieldCount(), 7);
    f.db->AppendField("T_検索", {"Extra", DataType::Long});
    EXPECT_EQ(f.db->OpenRecordset("T_検索")->FieldCount(), 8);
    f.db->BeginTrans();
    f.db->DeleteField("T_検索", "Extra");
    EXPECT_EQ(f.db->OpenRecordset("T_検索")->FieldCount(), 7);
    // Rolling back brings Extra back. A column list remembered from inside the transaction would
    // still say 7.
    f.db->Rollback();
    auto rs = f.db->OpenRecordset("T_検索");
    EXPECT_EQ(rs->FieldCount(), 8);
    EXPECT_EQ(rs->FieldName(7), "Extra");
}

TEST(Recordset, ClosedWithItsDatabase) {
    Fixture f;
    auto rs = f.db->OpenRecordset("T_検索");
    f.db->Close();
    // The recordset object outlives the closed database, but each use of it must report
    // DatabaseClosed and not a missing row or field.
    EXPECT_EQ(daoErrorOf([&] { rs->Get(0); }), err::DatabaseClosed);
    EXPECT_EQ(daoErrorOf([&] { rs->MoveNext(); }), err::DatabaseClosed);
}

// A reader reads a column when it is asked for and keeps it for the row; it tells the
// columns ORDER BY sorts as CompareStored does, and CompareStored sorts as SQLite does.
TEST(RowReader, ReadsOnDemandAndKnowsTheStoredOrder) {
    Fixture f;
    // The same values go into a and c. The INTEGER column turns the text "10" into a number, while
    // the untyped c keeps both 10 and "10", which is why the sorting below uses c.
    f.db->Execute("CREATE TABLE O (a INTEGER, b TEXT COLLATE NOCASE, c)");
    const std::vector<Value> values = {Value(), Value(3), Value(-2.5), Value(3.0), Value(std::string("B")),
                                       Value(std::string("a")), Value(std::string("")), Value(10),
                                       Value(std::string("10")), Value(2.75)};
    for (const Value& v : values) f.db->Execute("INSERT INTO O VALUES (?, 'x', ?)", {v, v});
    auto r = f.db->OpenReader("SELECT a, b, c, a + 1 AS d FROM O");
    EXPECT_TRUE(r->OrdersAsStored(0));
    EXPECT_FALSE(r->OrdersAsStored(1));   // NOCASE
    EXPECT_TRUE(r->OrdersAsStored(2));
    EXPECT_FALSE(r->OrdersAsStored(3));   // no table's column
    EXPECT_EQ(r->FieldIndex("C"), 2);
    EXPECT_EQ(daoErrorOf([&] { r->FieldIndex("zz"); }), 3265);
    int rows = 0;
    while (r->Next()) {
        const Value& c = r->Peek(2);
        // The addresses are compared, not the values: a second Peek at the same row must return
        // the very object that the first one filled.
        EXPECT_EQ(&c, &r->Peek(2));
        ++rows;
    }
    EXPECT_EQ(rows, static_cast<int>(values.size()));
    // The reader refuses a statement that changes data, and the query below still finds all the
    // rows.
    EXPECT_EQ(daoErrorOf([&] { f.db->OpenReader("DELETE FROM O"); }), 3219);

    // SQLite's own order of the same values.
    std::vector<std::string> sqlite;
    // The appended Null flag keeps Null and the empty text apart, even where both print alike.
    for (auto s = f.db->OpenReader("SELECT c FROM O ORDER BY c"); s->Next();) sqlite.push_back(s->Peek(0).toString() + "/" + std::to_string(s->Peek(0).IsNull()));
    std::vector<Value> sorted = values;
    // The expected order is Null, then numbers, then text by its bytes: Null, -2.5, 2.75, 3, 3.0,
    // 10, "", "10", "B", "a". Since 3 and 3.0 compare as equal, the stable sort leaves them in the
    // order of insertion.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Value& x, const Value& y) { return CompareStored(x, y) < 0; });
    std::vector<std::string> ours;
    for (const Value& v : sorted) ours.push_back(v.toString() + "/" + std::to_string(v.IsNull()));
    EXPECT_EQ(ours, sqlite);
}
