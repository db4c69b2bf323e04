/*
 * Checks the tables linked to a layer: finding captions and primary keys, listing linked rows in a
 * grid or as plain rows, importing CSV files as numbered tables, and linking tables from other
 * database files. One link definition is registered for each test, and some tests point it at
 * another table, since a table that no definition names isn't listed. The grid fill takes its
 * filter from the modGlobal selection list, the row reader from its argument. Failures show up as
 * exceptions, false results or message boxes, which a recorder collects.
 */
#include <gtest/gtest.h>

#include "app/attributes/access_file.h"
#include "app/attributes/csv_text.h"
#include "app/attributes/modLinkTable.h"
#include "common/text/cp932.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "tests/app/attributes/project_fixture.h"

using namespace dorn;
using namespace dorn::modLinkTable;

namespace {

// The link definition is registered without creating its table, so a test that reads rows calls
// makeLinkedTable first. The list counts from 1: this entry is LinkDefinitions[1], which some
// tests redirect. It has two captions for a table of four columns, which leaves the last two
// without one.
struct LinkTables : test::ProjectFixture {
    void SetUp() override {
        ProjectFixture::SetUp();
        LinkDefinition d;
        d.Code = "0001";
        d.Name = "台帳";
        d.Table = "L_台帳";
        d.CategoryName.append("コード");
        d.CategoryName.append("名前");
        modGlobal::LinkDefinitions.append(d);
    }
    // L_台帳: a text primary key and three more columns.
    void makeLinkedTable() {
        exec("CREATE TABLE L_台帳 (コード VARCHAR(20) PRIMARY KEY, 名前 VARCHAR(255), 数 VARCHAR(255), 空き VARCHAR(255))");
        // The columns cover different cases: 名前 has a link and a Null, 数 has numbers only, and 空き
        // has a number, a Null and an empty text.
        exec("INSERT INTO L_台帳 VALUES ('K1', 'http://example.jp', '10', '1'), ('K2', 'x', '2.5', NULL), "
             "('K3', NULL, '3', '')");
    }
    std::filesystem::path csvFile(const std::string& name, const std::string& utf8) {
        auto p = dir / name;
        test::writeFile(p, *text::utf8ToCp932(utf8));
        return p;
    }
};

// Field numbers count from 1. Numbers outside the two captions, and codes without a link, give an
// empty text, not an error.
TEST_F(LinkTables, CaptionsByFieldNumber) {
    struct Case {
        const char* code;
        int index;
        const char* caption;
    } cases[] = {{"0001", 1, "コード"}, {"0001", 2, "名前"}, {"0001", 3, ""}, {"0001", 0, ""}, {"0001", -1, ""},
                 {"0002", 1, ""},       {"", 1, ""}};
    for (const auto& c : cases) EXPECT_EQ(GetLinkColumnCaption(c.code, c.index), c.caption) << c.code << c.index;
}

// A table without a primary key gives an empty name, whereas a missing table throws. FAIL catches
// the case where that call returns normally.
TEST_F(LinkTables, PrimaryKeyField) {
    makeLinkedTable();
    exec("CREATE TABLE L_鍵無し (a VARCHAR(10), b VARCHAR(10))");
    EXPECT_EQ(GetPrimaryKeyField("L_台帳"), "コード");
    EXPECT_EQ(GetPrimaryKeyField("L_鍵無し"), "");
    try {
        GetPrimaryKeyField("L_無い");
        FAIL();
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), dao::err::ItemNotFound);
    }
}

TEST_F(LinkTables, FillListsTheTableWithCaptionsTypesAndLinks) {
    makeLinkedTable();
    ui::Grid grid;
    FillLinkGrid(db(), "L_台帳", grid);
    ASSERT_EQ(grid.maxCols(), 4);
    ASSERT_EQ(grid.maxRows(), 3);
    EXPECT_EQ((QStringList{grid.text(1, 0), grid.text(2, 0), grid.text(3, 0), grid.text(4, 0)}),
              (QStringList{"コード", "名前", "", ""}));
    EXPECT_EQ(grid.text(2, 3), "0");  // Null
    EXPECT_EQ(grid.text(4, 2), "0");
    EXPECT_EQ(grid.foreColor(2, 1), QColor(0, 0, 255));
    EXPECT_TRUE(grid.isUnderlined(2, 1));
    EXPECT_FALSE(grid.isUnderlined(2, 2));
    // Numbers only: an integer column keeping its text; an empty cell spoils the column.
    EXPECT_EQ(grid.cellKind(3, 2), ui::CellKind::Integer);
    EXPECT_EQ(grid.text(3, 2), "2.5");
    // 空き shows 1, 0 and an empty text. Here the empty cell keeps the column from becoming Integer,
    // while the attribute grid allows empty cells in such a column.
    EXPECT_EQ(grid.cellKind(4, 1), ui::CellKind::Edit);
    EXPECT_EQ(grid.cellKind(4, 3), ui::CellKind::StaticText);
    EXPECT_EQ(grid.cellKind(1, 1), ui::CellKind::StaticText);
    EXPECT_TRUE(grid.isLocked(4, 3));
    EXPECT_TRUE(grid.redraw());
}

// Entries pair a table with a key. Of the three, only K3 picks a row: the empty key matches no row
// of a table with a primary key, and K1 is listed for another table.
TEST_F(LinkTables, FillFollowsTheSelection) {
    makeLinkedTable();
    ui::Grid grid;
    modGlobal::SelectionFilterOn = true;
    modGlobal::SelectionLinkList.append({"L_台帳", ""});
    modGlobal::SelectionLinkList.append({"L_台帳", "K3"});
    modGlobal::SelectionLinkList.append({"L_他", "K1"});
    FillLinkGrid(db(), "L_台帳", grid);
    ASSERT_EQ(grid.maxRows(), 1);
    EXPECT_EQ(grid.text(1, 1), "K3");
    // No entry names the table: the earlier header stays, no rows.
    grid.setText(1, 0, "前の見出し");
    modGlobal::SelectionLinkList.reset();
    modGlobal::SelectionLinkList.append({"L_他", "K1"});
    FillLinkGrid(db(), "L_台帳", grid);
    EXPECT_EQ(grid.maxRows(), 0);
    EXPECT_EQ(grid.text(1, 0), "前の見出し");
    // Without a primary key every row has the key "": only an empty key matches it.
    exec("CREATE TABLE L_鍵無し (a VARCHAR(10))");
    exec("INSERT INTO L_鍵無し VALUES ('p'), ('q')");
    // The fill ignores a table that no definition names, so the definition has to point at the new
    // one first.
    modGlobal::LinkDefinitions[1].Table = "L_鍵無し";
    modGlobal::SelectionLinkList.append({"L_鍵無し", ""});
    FillLinkGrid(db(), "L_鍵無し", grid);
    EXPECT_EQ(grid.maxRows(), 2);
}

// The filter flag decides which rows come back; the star for selected keys is set in both modes.
// K1 stays unmarked because its entry names another table.
TEST_F(LinkTables, ReadMarksTheSelectedKeysUnderEitherFilter) {
    makeLinkedTable();
    Table<SelectedLinkRow> chosen;
    chosen.append({"L_台帳", "K2"});
    chosen.append({"L_他", "K1"});
    for (bool only : {false, true}) {
        const auto rows = ReadLinkRows(db(), "L_台帳", RowFilter{only, nullptr, &chosen});
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->code, "0001");
        EXPECT_EQ(rows->header, (std::vector<std::string>{"コード", "名前", "", ""}));
        EXPECT_TRUE(rows->headerKnown);
        std::vector<std::string> keys;
        for (int r = 0; r < rows->rowCount(); ++r)
            keys.push_back(rows->key(r).linkKey + (rows->selected(r) ? "*" : "") + "|" + std::string(rows->cell(r, 3)));
        const std::vector<std::string> expected =
            only ? std::vector<std::string>{"K2*|0"} : std::vector<std::string>{"K1|1", "K2*|0", "K3|"};
        EXPECT_EQ(keys, expected);
    }
    // A filter naming no row of the table: no rows, and the view keeps its header.
    Table<SelectedLinkRow> other;
    other.append({"L_他", "K1"});
    const auto none = ReadLinkRows(db(), "L_台帳", RowFilter{true, nullptr, &other});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rowCount(), 0);
    // A false headerKnown tells the caller not to replace its header, which matches the fill
    // keeping the old one when no entry names the table.
    EXPECT_FALSE(none->headerKnown);
    // No result means that no definition names the table. A table that is named but doesn't exist
    // throws instead.
    EXPECT_FALSE(ReadLinkRows(db(), "L_他", RowFilter::All()));
    modGlobal::LinkDefinitions[1].Table = "L_無い";
    EXPECT_THROW(ReadLinkRows(db(), "L_無い", RowFilter::All()), dao::Error);
}

TEST_F(LinkTables, FillLeavesTheGridAloneForAnUnlinkedTable) {
    makeLinkedTable();
    ui::Grid grid;
    grid.setMaxCols(1);
    grid.setMaxRows(1);
    grid.setText(1, 1, "そのまま");
    FillLinkGrid(db(), "L_他", grid);
    EXPECT_EQ(grid.text(1, 1), "そのまま");
    // A linked name whose table is missing: emptied, silently.
    ui::MessageBoxRecorder boxes;
    modGlobal::LinkDefinitions[1].Table = "L_無い";
    // ReadLinkRows throws for such a table and the attribute fill raises a box, so this fill
    // differs from both.
    FillLinkGrid(db(), "L_無い", grid);
    EXPECT_EQ(grid.maxRows(), 0);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(grid.redraw());
}

// Records become rows numbered from 1 in file order. A doubled quote inside a quoted field gives
// one quote, so the second record starts with x"y. Fields missing at the end of a short record
// become Null, which makes the blank line a row of Nulls, while fields that are present but empty
// become empty text.
TEST_F(LinkTables, ImportBuildsTheTableLineByLine) {
    const auto file = csvFile("in.csv",
                              "見出し1,見出し2,見出し3\r\n"
                              "a,\"b,c\",d\r\n"
                              "\"x\"\"y\",,\r\n"
                              "short,1\r\n"
                              "\r\n"
                              "\"\",\"\"\"\",end\r\n");
    ASSERT_TRUE(ImportTextTable(db(), file, "Lnk_取込", true));
    EXPECT_EQ(query("SELECT name, type, pk FROM pragma_table_info('Lnk_取込') ORDER BY cid"),
              (std::vector<std::string>{"No|INTEGER|1", "項目001|VARCHAR(255)|0", "項目002|VARCHAR(255)|0",
                                        "項目003|VARCHAR(255)|0"}));
    EXPECT_EQ(GetPrimaryKeyField("Lnk_取込"), "No");
    EXPECT_EQ(query("SELECT * FROM Lnk_取込 ORDER BY No"),
              (std::vector<std::string>{"1|a|b,c|d", "2|x\"y||", "3|short|1|<null>", "4|<null>|<null>|<null>",
                                        "5||\"|end"}));
    // An empty field is an empty text, not Null.
    EXPECT_EQ(query("SELECT COUNT(*) FROM Lnk_取込 WHERE 項目002 = ''"), (std::vector<std::string>{"1"}));
    // No other table is left behind.
    EXPECT_EQ(query("SELECT COUNT(*) FROM sqlite_schema WHERE substr(name, 1, 3) = 'Lnk'"), (std::vector<std::string>{"1"}));
}

TEST_F(LinkTables, QuotedLineBreaksRoundTripThroughALink) {
    // Rows as the program's CSV writer writes them: line breaks, quotes and commas quoted.
    const std::vector<std::vector<std::string>> rows = {
        {"見出し", "備考"}, {"a", "一行目\r\n二行目"}, {"b", "LF\nだけ"}, {"\"引用\"", "x,y"}, {"c", ""}};
    auto exported = [](const std::vector<std::vector<std::string>>& table) {
        std::string text;
        for (const auto& r : table) text += csv::JoinLine(r) + "\r\n";
        return text;
    };
    const std::string first = exported(rows);
    // With the header flag off, the caption record is imported as row 1, which the comparison
    // needs since it covers all five records.
    ASSERT_TRUE(ImportTextTable(db(), csvFile("out.csv", first), "Lnk_往復", false));
    // The linked table exported again by the same writer.
    std::vector<std::vector<std::string>> linked;
    auto rs = db().OpenRecordset("SELECT * FROM [Lnk_往復] ORDER BY [No]", dao::RecordsetType::Snapshot);
    // Field 0 is No, which isn't in the file, so the two texts are fields 1 and 2.
    for (; !rs->Eof(); rs->MoveNext()) linked.push_back({rs->Get(1).toString(), rs->Get(2).toString()});
    EXPECT_EQ(exported(linked), first);

    // A record that is too long is still named by the line it starts on.
    ui::MessageBoxRecorder boxes;
    EXPECT_FALSE(ImportTextTable(db(), csvFile("bad.csv", "a,\"1\r\n2\"\r\nb,c,d\r\n"), "Lnk_悪", false));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("3 行目の項目が多すぎます。"), std::string::npos) << boxes.boxes()[0].text;
}

// The second case shows that a file's single line is kept as data even with the header flag set.
// The cases share one table name, so each import also has to replace the one before it.
TEST_F(LinkTables, ImportHeaderFlagAndEmptyFiles) {
    ui::MessageBoxRecorder boxes;
    struct Case {
        const char* text;
        bool header;
        std::vector<std::string> rows;
    } cases[] = {
        {"h1,h2\r\na,b\r\nc,d\r\n", true, {"1|a|b", "2|c|d"}},
        {"h1,h2\r\n", true, {"1|h1|h2"}},
        {"h1,h2\r\na,b\r\n", false, {"1|h1|h2", "2|a|b"}},
        {"a,b\nc,d", false, {"1|a|b", "2|c|d"}},  // lone LF, no end on the last line
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ImportTextTable(db(), csvFile("h.csv", c.text), "Lnk_h", c.header)) << c.text;
        EXPECT_EQ(query("SELECT * FROM Lnk_h ORDER BY No"), c.rows) << c.text;
    }
    // An empty file is refused without a box and leaves no table; the missing file below is
    // refused with one box.
    EXPECT_FALSE(ImportTextTable(db(), csvFile("empty.csv", ""), "Lnk_空", false));
    EXPECT_FALSE(db().TableExists("Lnk_空"));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(ImportTextTable(db(), dir / "none.csv", "Lnk_空", false));
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(LinkTables, AFailedImportLeavesTheOldTableWhole) {
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(ImportTextTable(db(), csvFile("a.csv", "1,2\r\n3,4\r\n"), "Lnk_表", false));
    const auto before = query("SELECT * FROM Lnk_表 ORDER BY No");
    const std::string tooLong(256, 'x');
    // Each file starts with a good record, and the fault comes after it: three fields where the
    // first record has two, a text of 256 characters for a VARCHAR(255) field, and a CP932 lead
    // byte without a valid second byte. The std::string wrappers give the list a single element
    // type, which the loop needs.
    for (const std::string& bad : {std::string("5,6\r\n7,8,9\r\n"), "5,6\r\n" + tooLong + ",1\r\n",
                                   std::string("5,6\r\n\x82\r\n")}) {
        boxes.clear();
        // Written as raw bytes, since csvFile would convert the text and the lone byte isn't
        // UTF-8.
        test::writeFile(dir / "bad.csv", bad);
        EXPECT_FALSE(ImportTextTable(db(), dir / "bad.csv", "Lnk_表", false));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
        EXPECT_EQ(query("SELECT * FROM Lnk_表 ORDER BY No"), before);
        // A good import must still work right after a failed one, and it gives the next file the
        // same starting rows.
        ASSERT_TRUE(ImportTextTable(db(), csvFile("a.csv", "1,2\r\n3,4\r\n"), "Lnk_表", false));
    }
    // A later import replaces the table and numbers from 1 again.
    ASSERT_TRUE(ImportTextTable(db(), csvFile("c.csv", "p\r\nq\r\nr\r\n"), "Lnk_表", false));
    EXPECT_EQ(query("SELECT * FROM Lnk_表 ORDER BY No"), (std::vector<std::string>{"1|p", "2|q", "3|r"}));
}

TEST_F(LinkTables, AttachedSqliteTableIsEditedAndSavedWithTheProject) {
    ui::MessageBoxRecorder boxes;
    const auto other = dir / "外部.db";
    const auto second = dir / "外部2.db";
    // Both files hold a table of the same name, and its one row holds the file's name, so a query
    // tells which file was read.
    for (const auto& f : {other, second}) {
        auto e = dao::Database::Create(f);
        e->Execute("CREATE TABLE 台帳 (id INTEGER PRIMARY KEY, name TEXT)");
        e->Execute("INSERT INTO 台帳 (name) VALUES (?)", {f.filename().string()});
        e->Close();
    }
    // An empty table name counts as success and adds nothing.
    EXPECT_TRUE(LinkAccessTable(db(), other, ""));
    EXPECT_FALSE(db().TableExists(""));
    ASSERT_TRUE(LinkAccessTable(db(), other, "台帳"));
    EXPECT_EQ(GetPrimaryKeyField("台帳"), "id");
    db().Execute("UPDATE [台帳] SET [name]=? WHERE [id]=1", {"編集済み"});
    // The edit sits in the project's open transaction, so a separate connection sees it in the
    // other file only after the commit. A new transaction is then begun, because the project is
    // kept open under one.
    modGlobal::DbWorkspace->CommitTrans();  // the project is saved
    modGlobal::DbWorkspace->BeginTrans();
    {
        dao::Workspace ws;
        auto e = ws.OpenDatabase(other);
        EXPECT_EQ(e->OpenRecordset("SELECT name FROM 台帳")->Get(0).toString(), "編集済み");
    }
    // Linked again to another file: the same table definition points there, and the
    // project reads that file once saved and opened again.
    ASSERT_TRUE(LinkAccessTable(db(), second, "台帳")) << boxes.boxes().size() << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    EXPECT_NE(db().GetTableDef("台帳").Connect.find("外部2.db"), std::string::npos);
    // The relink is saved before the project closes, so the query after reopening shows what was
    // stored, not what was in memory.
    modGlobal::DbWorkspace->CommitTrans();
    modDB::CloseDb(modGlobal::ProjDb);
    ASSERT_TRUE(modDB::OpenDb(dbFile, modGlobal::ProjDb, modDB::ConnectString()));
    EXPECT_EQ(db().OpenRecordset("SELECT name FROM [台帳]")->Get(0).toString(), "外部2.db");
    EXPECT_TRUE(boxes.boxes().empty());
    // A table the other file lacks: the box with the number in brackets, nothing added.
    EXPECT_FALSE(LinkAccessTable(db(), other, "無い表"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("[3078]"), std::string::npos);
    EXPECT_EQ(boxes.boxes()[0].style, ui::Critical);
    EXPECT_FALSE(db().TableExists("無い表"));
}

TEST_F(LinkTables, AccessTableIsCopiedIn) {
    const auto mdb = test::sharedDataDir() / "DateTestDatabase.mdb";
    if (!std::filesystem::exists(mdb)) GTEST_SKIP() << "no " << mdb;
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(LinkAccessTable(db(), mdb, "DateTest")) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    // The Access file is read directly as the reference, so names, types and row counts need no
    // fixed values here.
    const auto source = access::ReadAccessTable(mdb, "DateTest");
    const auto def = db().GetTableDef("DateTest");
    ASSERT_EQ(def.Fields.size(), source.Fields.size());
    for (std::size_t i = 0; i < def.Fields.size(); ++i) {
        EXPECT_EQ(def.Fields[i].Name, source.Fields[i].Name);
        EXPECT_EQ(def.Fields[i].Type, source.Fields[i].Type) << def.Fields[i].Name;
    }
    EXPECT_EQ(query("SELECT COUNT(*) FROM DateTest"), std::vector<std::string>{std::to_string(source.Rows.size())});
    // Two equal counts of 0 would prove nothing about the copy, so the source must have rows.
    EXPECT_GT(source.Rows.size(), 0u);
    // Copied again: replaced, not doubled.
    ASSERT_TRUE(LinkAccessTable(db(), mdb, "datetest"));
    // Table names ignore case, so datetest replaces the DateTest copied before.
    EXPECT_EQ(query("SELECT COUNT(*) FROM DateTest"), std::vector<std::string>{std::to_string(source.Rows.size())});
    EXPECT_FALSE(LinkAccessTable(db(), mdb, "無い表"));
    EXPECT_FALSE(LinkAccessTable(db(), dir / "none.mdb", "DateTest"));
}

}  // namespace
