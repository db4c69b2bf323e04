// Attribute tables of imported layers as the database holds them, read back by the sqlite3
// shell, and their widening by missing fields.

#include <gtest/gtest.h>

#include <functional>

#include "app/attributes/modAttribute.h"
#include "app/import/attribute_rows.h"
#include "app/startup/attribute_table.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "tests/app/import/import_fixture.h"
#include "tests/support/dao_errors.h"
#include "tests/support/test_paths.h"

using namespace dorn;

namespace {

// Creates attribute tables named A_ plus a layer code in a fresh temporary database, writes rows
// through the import's writers and compares columns, rows, types and indexes with what is
// expected. Members are initialised in declaration order, so the folder exists before the path is
// formed and the path before the database is created on it. Message boxes go to the recorder,
// which lets a test tell a silent refusal from a reported one. A test that calls schema() must do
// so last, because it closes and drops the database the other helpers use.
struct AttributeFields : ::testing::Test {
    test::TempDir dir;
    std::filesystem::path file = dir / "p.mdb";
    std::shared_ptr<dao::Database> db = dao::Database::Create(file);
    ui::MessageBoxRecorder boxes;

    std::vector<std::string> columns(const std::string& table) {
        std::vector<std::string> out;
        for (const auto& f : db->GetTableDef(table).Fields) out.push_back(f.Name);
        return out;
    }
    // The schema as the sqlite3 shell prints it, the file closed first.
    std::string schema() {
        // The shell opens the same file as a second process, so the database is closed first; db
        // is null afterwards and columns() can no longer be called.
        db->Close();
        // Line ends become spaces because only one line is taken back; 2>&1 puts an error of the
        // shell into the text a failed check prints.
        const std::string s = dorn::testing::firstLine("sqlite3 '" + file.string() + "' .schema 2>&1 | tr '\\n' ' '");
        db = std::shared_ptr<dao::Database>();
        return s;
    }
};

}  // namespace

TEST_F(AttributeFields, CleanedNamesAreTheColumnsOfTheFile) {
    if (dorn::testing::firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    // A repeated name, a dot, a clash with the key column Group, quoting characters and an empty
    // name, all in one list.
    std::vector<std::string> names{"名称", "a.b", "名称", "Group", "x]y", "it's", "say \"hi\"", "drop;--", ""};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "L]1", names));
    // The list is rewritten in place. The suffixes match zero-based places here: the second 名称
    // stands at 2 and becomes 名称_2, Group at 3 becomes Group_3. The empty name keeps its place, so
    // the list still has nine entries.
    EXPECT_EQ(names, (std::vector<std::string>{"名称", "ab", "名称_2", "Group_3", "x]y", "it's", "say \"hi\"", "drop;--", ""}));
    const std::string s = schema();
    // One table, the names whole inside their quotes, nothing else made.
    EXPECT_NE(s.find("\"A_L]1\""), std::string::npos) << s;
    // A double quote inside a quoted SQL name is written twice, hence the doubled quotes around
    // hi. The empty name is not looked for, as it has no text to find.
    for (const char* col : {"\"名称\"", "\"ab\"", "\"名称_2\"", "\"Group_3\"", "\"x]y\"", "\"it's\"", "\"say \"\"hi\"\"\"",
                            "\"drop;--\""})
        EXPECT_NE(s.find(col), std::string::npos) << col << " in " << s;
    // The second search starts one character after the first hit, so it finds only a further
    // CREATE TABLE.
    EXPECT_EQ(s.find("CREATE TABLE", s.find("CREATE TABLE") + 1), std::string::npos) << s;
}

TEST_F(AttributeFields, MissingFieldsAreAddedOnce) {
    std::vector<std::string> names{"名称", "種別"};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "X", names));
    // Two names the table already has, one that needs cleaning, one empty and one new.
    std::vector<std::string> more{"種別", "a.b", "", "高さ", "名称"};
    EXPECT_FALSE(modFunc::CreateAttributeTable(*db, "X", more)) << "the table exists";
    EXPECT_EQ(more, (std::vector<std::string>{"種別", "a.b", "", "高さ", "名称"})) << "left as passed";
    EXPECT_TRUE(modFunc::AddMissingAttributeFields(*db, "X", more));
    EXPECT_EQ(more, (std::vector<std::string>{"種別", "ab", "", "高さ", "名称"}));
    // New columns go behind the old ones in list order: two keys, the two original fields, then ab
    // and 高さ, which makes six. The empty name adds none.
    EXPECT_EQ(columns("A_X"), (std::vector<std::string>{"Group", "DatID", "名称", "種別", "ab", "高さ"}));
    // The list now holds the cleaned names, so a second run finds them all and the count stays at
    // six.
    EXPECT_TRUE(modFunc::AddMissingAttributeFields(*db, "X", more));
    EXPECT_EQ(columns("A_X").size(), 6u);
    EXPECT_TRUE(boxes.boxes().empty());
    // No table: false without a message; a clash the database refuses: false with the box,
    // and the columns added before it stay.
    EXPECT_FALSE(modFunc::AddMissingAttributeFields(*db, "Y", more));
    EXPECT_TRUE(boxes.boxes().empty());
    std::vector<std::string> ab{"AB"};
    EXPECT_FALSE(modFunc::AddMissingAttributeFields(*db, "X", ab)) << "ab and AB differ only in case";
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(columns("A_X").size(), 6u);
}

TEST_F(AttributeFields, NoWriterRefusesARowForOneLongValue) {
    // DAO Text fields end at 255 characters, so this value fits only once the field is a memo. The
    // last character takes several bytes in UTF-8, so a cut inside it would show too.
    const std::string longValue = std::string(300, 'v') + "終";  // 301 characters
    // Gives the three ways of writing a row one signature, so the same checks run over each.
    struct Writer {
        const char* what;
        std::function<void(dao::Database&, const std::string&, std::vector<std::string>&)> write;
    };
    const std::vector<std::string> names{"名称", "種別"};
    const Writer writers[] = {
        {"the row insert", [](dao::Database& d, const std::string& code, std::vector<std::string>& v) {
             // Every row gets Group 1 and DatID 1, here and in the other two writers. All three
             // rows are expected back, so the keys must allow duplicates and the read-back sorts
             // by 種別 instead.
             modAttribute::InsertAttributeRow(d, code, 1, 1, v);
         }},
        {"the row by names", [&](dao::Database& d, const std::string& code, std::vector<std::string>& v) {
             modAttribute::AddAttributeRowByName(d, code, 1, 1, v, names);
         }},
        {"the statement of an import", [](dao::Database& d, const std::string& code, std::vector<std::string>& v) {
             // Made anew for each row, so no statement lives across the widening here; the test of
             // rows by name keeps one statement through it.
             modImport::AttributeRowInsert rows(d, code, 2);
             rows.Insert(1, 1, v);
         }},
    };
    int n = 0;
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        // Each writer has its own table, W1 to W3, so a field widened by one is still Text for the
        // next.
        const std::string code = "W" + std::to_string(++n);
        std::vector<std::string> made = names;
        ASSERT_TRUE(modFunc::CreateAttributeTable(*db, code, made));
        std::vector<std::string> before{"前", "1"};
        w.write(*db, code, before);
        std::vector<std::string> values{longValue, "2"};
        ASSERT_NO_THROW(w.write(*db, code, values));
        std::vector<std::string> after{"後", "3"};
        w.write(*db, code, after);
        // Every row is there, the long one whole; the column became a memo, the other stayed.
        auto rs = db->OpenRecordset("SELECT [名称], [種別] FROM [A_" + code + "] ORDER BY [種別]",
                                    dao::RecordsetType::Snapshot);
        std::vector<std::string> rows;
        for (; !rs->Eof(); rs->MoveNext()) rows.push_back(rs->Get(0).toString() + "|" + rs->Get(1).toString());
        EXPECT_EQ(rows, (std::vector<std::string>{"前|1", longValue + "|2", "後|3"}));
        const auto def = db->GetTableDef("A_" + code);
        EXPECT_EQ(def.field("名称").Type, dao::DataType::Memo);
        EXPECT_EQ(def.field("種別").Type, dao::DataType::Text);
        // Widening must keep the indexes of the table and leave no table with the $wide suffix
        // behind.
        EXPECT_EQ(def.Indexes.size(), 3u);
        EXPECT_FALSE(db->TableExists("A_" + code + "$wide"));
    }
    // A name given twice joins its values, and the join is what must fit.
    std::vector<std::string> twice = names;
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "W9", twice));
    // Each half fits a Text field, but joined with the comma they make 200 + 1 + 200 = 401
    // characters, so the length has to be judged after the join.
    std::vector<std::string> halves{std::string(200, 'a'), std::string(200, 'b')};
    ASSERT_NO_THROW(modAttribute::AddAttributeRowByName(*db, "W9", 1, 1, halves, {"名称", "名称"}));
    auto rs = db->OpenRecordset("SELECT [名称] FROM [A_W9]", dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get(0).toString(), std::string(200, 'a') + "," + std::string(200, 'b'));
    EXPECT_TRUE(boxes.boxes().empty());
}

// The statement an import writes rows by field name through gives the general way's rows
// and errors, row for row, its names changing from row to row; the indexes it defers come
// back as they were made.
TEST_F(AttributeFields, RowsByNameThroughOneStatementAreTheGeneralWaysRows) {
    // Values pair with names by position; the two lists may differ in length, which is one of the
    // cases.
    struct Row {
        std::vector<std::string> values, names;
    };
    const std::string longValue = std::string(300, 'v') + "終";
    const Row rows[] = {
        {{"a", "b"}, {"名称", "種別"}},
        {{"c", "d"}, {"種別", "名称"}},
        {{"x", "y", "z"}, {"名称", "名称", "種別"}},  // joined
        {{"e"}, {"名称"}},                            // the others stay Null
        {{"it's\nthe・end", "g"}, {"名称", "種別"}},  // cleaned
        {{}, {}},                                     // the keys alone
        {{"h"}, {"abc"}},                             // found without regard to case
        {{longValue, "i"}, {"名称", "種別"}},         // widens its field
        {{"j", "k"}, {"名称", "種別"}},
        {{"5"}, {"datid"}},                           // a name that reaches a key
        {{"v"}, {"none"}},                            // no such field
        {{"v", "w"}, {"名称"}},                       // a value without a name
        {{longValue}, {"abc"}},                       // too long for a field it does not widen
        {{"l", "m"}, {"名称", "種別"}},
    };
    const std::vector<std::string> fields{"名称", "種別", "Abc"};
    std::vector<std::string> made = fields;
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "G", made));
    made = fields;
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "S", made));
    {
        // The statement is declared after this object and so destroyed before it: the indexes
        // return only when the statement is gone.
        modImport::IndexesDeferred deferred(*db, "S");
        EXPECT_TRUE(db->GetTableDef("A_S").Indexes.empty());
        modImport::AttributeRowByNameInsert statement(*db, "S");
        std::int32_t id = 0;
        for (const Row& r : rows) {
            SCOPED_TRACE(::testing::PrintToString(r.names));
            // Counts refused rows too, so both tables show the same gaps in DatID.
            ++id;
            // Both writers clean the values in place, so each needs its own copy.
            std::vector<std::string> general = r.values, fast = r.values;
            // The general way runs first and its error number is the expected one, so this test
            // fixes no numbers of its own.
            const int want = test::daoErrorOf([&] { modAttribute::AddAttributeRowByName(*db, "G", 1, id, general, r.names); });
            EXPECT_EQ(test::daoErrorOf([&] { statement.Insert(1, id, fast, r.names); }), want);
            EXPECT_EQ(fast, general) << "cleaned alike";
        }
    }
    auto table = [&](const std::string& code) {
        std::vector<std::string> out;
        // Sorted in the order written, since one row names a key column and DatID may not follow
        // the order of writing.
        auto rs = db->OpenRecordset("SELECT * FROM [A_" + code + "] ORDER BY _rowid_", dao::RecordsetType::Snapshot);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string line;
            // Null gets its own mark, so a field left out does not pass for an empty string.
            for (int i = 0; i < rs->FieldCount(); ++i) line += (rs->Get(i).IsNull() ? "<null>" : rs->Get(i).toString()) + "|";
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(table("S"), table("G"));
    // Fourteen rows less the three refused.
    EXPECT_EQ(table("S").size(), 11u);  // three refused
    const auto g = db->GetTableDef("A_G"), s = db->GetTableDef("A_S");
    ASSERT_EQ(s.Fields.size(), g.Fields.size());
    for (std::size_t i = 0; i < g.Fields.size(); ++i) EXPECT_EQ(s.Fields[i].Type, g.Fields[i].Type) << g.Fields[i].Name;
    auto indexes = [&](const std::string& code) {
        std::vector<std::string> out;
        // Sorted by rowid, so the indexes must also come back in the order they were first made.
        auto rs = db->OpenRecordset("SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = ? ORDER BY rowid",
                                    dao::RecordsetType::Snapshot, {dao::Value("A_" + code)});
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string sql = rs->Get(0).toString();
            // Masks the table name so that the statements for G and S can be compared. The
            // replacement does not contain the name searched for, so the loop ends.
            for (std::size_t at; (at = sql.find("A_" + code)) != std::string::npos;) sql.replace(at, 2 + code.size(), "A_*");
            out.push_back(sql);
        }
        return out;
    };
    EXPECT_EQ(indexes("S"), indexes("G"));
    EXPECT_EQ(indexes("S").size(), 3u);
}

// An import that fails or stops while the indexes are off leaves the table with them.
TEST_F(AttributeFields, DeferredIndexesComeBackWhenTheRowsStopShort) {
    std::vector<std::string> names{"名称"};
    ASSERT_TRUE(modFunc::CreateAttributeTable(*db, "E", names));
    // The throw destroys the row statement and then the deferral before the handler runs, so the
    // indexes must be back by the time the table is read below.
    try {
        modImport::IndexesDeferred deferred(*db, "E");
        ASSERT_TRUE(db->GetTableDef("A_E").Indexes.empty());
        modImport::AttributeRowInsert rows(*db, "E", 1);
        std::vector<std::string> v{"a"};
        rows.Insert(1, 1, v);
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    const auto def = db->GetTableDef("A_E");
    ASSERT_EQ(def.Indexes.size(), 3u);
    // The row written while the indexes were off must still be found by its keys.
    auto rs = db->OpenRecordset("SELECT COUNT(*) FROM [A_E] WHERE [Group] = 1 AND [DatID] = 1", dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs->Get(0).toInt(), 1);
}
