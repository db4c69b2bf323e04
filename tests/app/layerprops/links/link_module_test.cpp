// Registering, examining and releasing a layer's link without the dialog.
#include <gtest/gtest.h>

#include <functional>

#include "app/attributes/access_file.h"
#include "app/layerprops/fields/field_names.h"
#include "common/vb/random.h"
#include "tests/app/layerprops/links/link_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace L = dorn::modLayerLink;

namespace {

// Gives the fixture a short suite name; it adds nothing of its own.
class Links : public LinkFixture {};

// A CSV file of `lines` lines of `cols` values each.
std::string wideCsv(int cols, int lines) {
    // wideCsv(2, 1) gives "v1,v2" and a line end. All lines are alike, so the column count is the
    // same in the first line and in the data.
    std::string out;
    for (int l = 0; l < lines; ++l) {
        for (int c = 1; c <= cols; ++c) out.append(c > 1 ? "," : "").append("v").append(std::to_string(c));
        out += "\r\n";
    }
    return out;
}

// The kind is decided by the .mdb ending in any letter case, and the dot is needed: /d/mdb is not
// an Access path.
TEST(LinkNames, SourceKindAndCsvBaseName) {
    struct Kind {
        const char* path;
        bool access;
    } kinds[] = {{"/d/a.mdb", true}, {"/d/a.MDB", true}, {"/d/a.Mdb", true}, {"/d/a.mer", false},
                 {"/d/a.txt", false}, {"/d/mdb", false}, {"/d/a.csv", false}};
    for (const auto& k : kinds) EXPECT_EQ(L::IsAccessPath(k.path), k.access) << k.path;

    // A missing base name and an empty one are different results: /data/.csv gives an empty
    // string, /data/abc gives none. Half-width spaces become underscores, and + and - become their
    // full-width forms.
    struct Base {
        const char* path;
        const char* base;  // nullptr: no base name
    } bases[] = {{"/data/台帳.csv", "台帳"},
                 {"/data/台帳 一覧.csv", "台帳_一覧"},
                 {"C:\\data\\a+b-c.csv", "a＋b－c"},
                 {"/data/全角　空白.mer", "全角＿空白"},
                 {"/data/.csv", ""},
                 {"/data/abc", nullptr},
                 {"/data/x.c", nullptr}};
    for (const auto& b : bases) {
        const auto got = L::CsvBaseName(b.path);
        if (!b.base) {
            EXPECT_FALSE(got) << b.path;
        } else {
            EXPECT_EQ(got.value_or("<none>"), b.base) << b.path;
        }
    }
}

TEST_F(Links, ATableNameInUseIsDrawnAgain) {
    // A fixed seed makes the number in the name repeatable, which the second draw below depends
    // on.
    vb::Randomize(7);
    const std::string first = L::NewCsvTableName(*G::ProjDb, "台帳");
    EXPECT_TRUE(std::regex_match(first, std::regex("Lnk_台帳[0-9]+"))) << first;
    G::ProjDb->Execute("CREATE TABLE " + dao::bracketName(first) + " ([No] INTEGER)");
    G::ProjDb->Execute("INSERT INTO " + dao::bracketName(first) + " VALUES (1)");
    vb::Randomize(7);  // the same draw comes first again
    // The generator would give the first name again, but that table now exists, so another number
    // has to be drawn.
    const std::string second = L::NewCsvTableName(*G::ProjDb, "台帳");
    EXPECT_NE(second, first);
    EXPECT_TRUE(std::regex_match(second, std::regex("Lnk_台帳[0-9]+"))) << second;
    // The row is still there, so the search for a free name left the existing table alone.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM " + dao::bracketName(first)), std::vector<std::string>{"1"});
}

TEST_F(Links, CsvWithHeaderAndQuotedCommaIsImportedThenRegistered) {
    // The quoted comma in the header and in the first record must not split a value: the file has
    // three columns, not four.
    const auto file = csv("台帳 一覧.csv", "番号,\"名前,かな\",住所\r\n1,\"山田,やまだ\",東京\r\n2,鈴木,大阪\r\n");
    // The return value is the name of the new table, or an empty string on failure. The last
    // argument says that the first line is a header.
    const std::string t = L::RegisterCsvLink(links, "台帳_一覧", "TEST", file.string(), true);
    ASSERT_TRUE(std::regex_match(t, std::regex("Lnk_台帳_一覧[0-9]+"))) << t;
    EXPECT_TRUE(boxes.boxes().empty());
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(d.Name, "台帳_一覧");
    EXPECT_EQ(d.File, file.string());
    EXPECT_EQ(d.Table, t);
    EXPECT_EQ(d.IsEdit, "False");
    // An upper bound of 0 is an empty list: a newly registered link has no key pairs yet.
    EXPECT_EQ(d.AtrKey.UBound(), 0);
    EXPECT_EQ(d.LnkKey.UBound(), 0);
    // Captions come from the header, with No put in front for the numbering column that the import
    // adds.
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              (std::vector<std::string>{"No", "番号", "名前,かな", "住所"}));
    const auto fields = G::ProjDb->GetTableDef(t).Fields;
    // The fields are No plus one per column. Their names are 項目 and a three-digit number, so
    // header text never has to serve as a field name.
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].Name, "No");
    EXPECT_EQ(fields[3].Name, "項目003");
    // No numbers the data lines from 1 in file order, and the header line is not among the rows.
    EXPECT_EQ(rows("SELECT * FROM " + dao::bracketName(t) + " ORDER BY [No]"),
              (std::vector<std::string>{"1|1|山田,やまだ|東京", "2|2|鈴木|大阪"}));
    // The lists follow, in Layers order, and the project has something to save.
    ASSERT_EQ(G::LinkNames.UBound(), 1);
    // Position 1 belongs to the only layer in the project; these lists count from 1 as well.
    EXPECT_EQ(G::LinkNames[1], "台帳_一覧");
    EXPECT_EQ(G::LinkTables[1], t);
    EXPECT_EQ(links.linkListClears, 1);
    EXPECT_EQ(links.cmbBoxes, 1);
    EXPECT_TRUE(G::IsModified);
}

// Brackets and quotes are left in a file's name; the table's name is still written as one
// name, so the import and the release touch that table only.
TEST_F(Links, BracketsAndQuotesInTheFileNameStayInTheTableName) {
    const auto file = csv("a]b'c.csv", "x,y\r\n");
    const auto base = L::CsvBaseName(file.string());
    ASSERT_TRUE(base);
    // Unlike + and -, these characters are not replaced, so every statement that uses the table
    // name has to quote it, as bracketName does here.
    EXPECT_EQ(*base, "a]b'c");
    const std::string t = L::RegisterCsvLink(links, *base, "TEST", file.string(), false);
    ASSERT_TRUE(std::regex_match(t, std::regex("Lnk_a\\]b'c[0-9]+"))) << t;
    EXPECT_EQ(rows("SELECT [項目001], [項目002] FROM " + dao::bracketName(t)), std::vector<std::string>{"x|y"});
    // Counting the tables as well shows that the release dropped exactly one, and not another
    // whose name resembles a part of this one.
    const auto before = tableNames().size();
    L::ReleaseLink(links, layer);
    EXPECT_FALSE(hasTable(t));
    EXPECT_EQ(tableNames().size(), before - 1);
}

TEST_F(Links, HeaderlessCaptionsAreTheFieldNames) {
    // With the header argument false the first line is data, so the two lines give two rows and
    // the captions fall back to the generated field names.
    const auto file = csv("名簿.csv", "a,b,c\r\nd,e,f\r\n");
    const std::string t = L::RegisterCsvLink(links, "名簿", "TEST", file.string(), false);
    ASSERT_FALSE(t.empty());
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              (std::vector<std::string>{"No", "項目001", "項目002", "項目003"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM " + dao::bracketName(t)), std::vector<std::string>{"2"});
}

// The captions count the first line; the table's fields the first data line. A header
// value holding the stored list's separator is kept one caption.
TEST_F(Links, CaptionsFollowTheFirstLineAndFieldsTheFirstDataLine) {
    // In the first case the header has two values and the data line three: three captions with No,
    // but four fields. The second case is the reverse. In the third the quoted header value reads
    // a","b, and its comma is stored in full-width form.
    struct Case {
        const char* text;
        std::vector<std::string> captions;
        std::size_t fields;  // No included
    } cases[] = {
        {"a,b\r\n1,2,3\r\n", {"No", "a", "b"}, 4},
        {"a,b,c\r\n1,2\r\n", {"No", "a", "b", "c"}, 3},
        {"x,\"a\"\",\"\"b\",y\r\n1,2,3\r\n", {"No", "x", "a\"，\"b", "y"}, 4},
    };
    for (const auto& c : cases) {
        // Each case starts without a link, so linkOf can find only the definition made by this
        // case.
        G::LinkDefinitions.reset();
        const auto file = csv("見出し.csv", c.text);
        const std::string t = L::RegisterCsvLink(links, "見出し", "TEST", file.string(), true);
        ASSERT_FALSE(t.empty()) << c.text;
        const LinkDefinition& d = linkOf("TEST");
        EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()), c.captions) << c.text;
        EXPECT_EQ(G::ProjDb->GetTableDef(t).Fields.size(), c.fields) << c.text;
        // No stored caption may hold the separator, or the list would split differently when it is
        // read back.
        for (const auto& caption : d.CategoryName) EXPECT_FALSE(L::CaptionBreaksList(caption)) << caption;
    }
}

// The limit applies to the file's own columns: 256 pass and give 257 fields with No, while 257 are
// refused.
TEST_F(Links, ColumnLimitOnTheFirstLine) {
    struct Case {
        int cols;
        bool accepted;
    } cases[] = {{256, true}, {257, false}};
    for (const auto& c : cases) {
        boxes.clear();
        G::LinkDefinitions.reset();
        // Taken before the import, so that a refused file can be shown to leave no table behind.
        const auto before = tableNames().size();
        const auto file = csv("幅" + std::to_string(c.cols) + ".csv", wideCsv(c.cols, 3));
        const std::string t = L::RegisterCsvLink(links, "幅", "TEST", file.string(), false);
        EXPECT_EQ(!t.empty(), c.accepted) << c.cols;
        if (c.accepted) {
            EXPECT_EQ(G::ProjDb->GetTableDef(t).Fields.size(), std::size_t(c.cols) + 1);
            // The upper bound equals the number of captions because the list counts from 1: 256
            // columns and No give 257.
            EXPECT_EQ(linkOf("TEST").CategoryName.UBound(), c.cols + 1);
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "フィールドが多すぎます");
            // A refused file gives one warning box, no link and no new table.
            EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
            EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
            EXPECT_EQ(tableNames().size(), before);
        }
    }
}

TEST_F(Links, FilesThatCannotBeReadRegisterNothing) {
    // TEST already has a link, so each failure below must also leave that link as it was.
    existingLink();
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"空.csv", "", "ファイルの終わりを超えて入力しようとしました。(62)"},
        {"化け.csv", std::string("a,\x82\r\n", 5), "1 行目に読めない文字があります。(3421)"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Written as raw bytes, since csv() converts valid text and could not produce a broken
        // character. In the second case 0x82 starts a two-byte CP932 character, but a carriage
        // return cannot finish it.
        test::writeFile(work / c.name, c.bytes);
        EXPECT_EQ(L::RegisterCsvLink(links, "x", "TEST", (work / c.name).string(), false), "") << c.name;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        // The old definition still names its table, so nothing was released before the new file
        // had been read.
        EXPECT_EQ(linkOf("TEST").Table, "Lnk_旧1");
    }
    // For a missing file only the number of boxes is checked, not the wording.
    boxes.clear();
    EXPECT_EQ(L::RegisterCsvLink(links, "x", "TEST", (work / "無い.csv").string(), false), "");
    EXPECT_EQ(boxes.boxes().size(), 1u);
    // Three failed registrations in a row must not make the project ask to be saved.
    EXPECT_FALSE(G::IsModified);
}

TEST_F(Links, AFailedImportKeepsTheOldLinkAndItsKeys) {
    existingLink();
    // The third line has more values than the first data line: the import fails there.
    const auto file = csv("壊れ.csv", "a,b\r\nc,d\r\ne,f,g\r\n");
    // The full list of names is kept, not only its size, so a half-filled table left behind or a
    // dropped old table would both show.
    const auto before = tableNames();
    EXPECT_EQ(L::RegisterCsvLink(links, "壊れ", "TEST", file.string(), false), "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(d.Table, "Lnk_旧1");
    EXPECT_EQ(d.Name, "旧");
    // The key pairs are checked separately from the name and table because a successful
    // registration starts with empty ones; losing them on failure would break the old link.
    ASSERT_EQ(d.AtrKey.UBound(), 1);
    EXPECT_EQ(d.AtrKey[1], "1");
    EXPECT_EQ(d.LnkKey[1], "2");
    EXPECT_EQ(d.CategoryName[2], "旧項目");
    EXPECT_EQ(tableNames(), before);
    // The window is not refreshed either, as nothing changed for it to show.
    EXPECT_EQ(links.cmbBoxes, 0);

    // An attach that fails after the examination: a table of the project already holds
    // the name, so the file's table cannot be attached under it.
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [Lnk_旧1] ([id] INTEGER PRIMARY KEY, [v] TEXT)"});
    boxes.clear();
    EXPECT_EQ(L::RegisterAccessLink(links, "Lnk_旧1", "Lnk_旧1", "TEST", other.string()), "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(linkOf("TEST").Name, "旧");
    // The second kind of failure comes later in the procedure, and the old name and keys must
    // survive it too.
    EXPECT_EQ(linkOf("TEST").LnkKey[1], "2");
}

TEST_F(Links, SqliteSourceTablesArePrimaryKeyCheckedAndAttached) {
    // The three tables cover the cases of the key check: one key field, two key fields, and no
    // key.
    const auto other = sqliteFile("外部.mdb", {
        "CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY, [名前] TEXT, [日付] TEXT)",
        "INSERT INTO [台帳] VALUES (1, '駅', '2001-02-03')",
        "CREATE TABLE [複合] ([a] TEXT, [b] TEXT, [c] TEXT, PRIMARY KEY ([a], [b]))",
        "CREATE TABLE [鍵無し] ([a] TEXT, [b] TEXT)",
        "INSERT INTO [鍵無し] VALUES ('x', 'y')",
    });
    EXPECT_EQ(L::ListSourceTables(other), (std::vector<std::string>{"台帳", "複合", "鍵無し"}));

    // A key over two fields is refused before anything is attached: there is neither a definition
    // nor a table afterwards.
    EXPECT_EQ(L::RegisterAccessLink(links, "複合", "複合", "TEST", other.string()), "");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "本機能では主キーは１つのフィールドのみで設定されている必要があります。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::OkOnly);
    EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
    EXPECT_FALSE(hasTable("複合"));

    boxes.clear();
    // A table without a primary key is accepted; only a key of several fields is turned away.
    ASSERT_EQ(L::RegisterAccessLink(links, "鍵無し", "鍵無し", "TEST", other.string()), "鍵無し");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(rows("SELECT * FROM [鍵無し]"), std::vector<std::string>{"x|y"});

    // TEST is linked to 鍵無し at this point, so this registration replaces a link instead of adding
    // the first one.
    ASSERT_EQ(L::RegisterAccessLink(links, "台帳", "台帳", "TEST", other.string()), "台帳");
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(d.Name, "台帳");
    EXPECT_EQ(d.Table, "台帳");
    EXPECT_EQ(d.File, other.string());
    EXPECT_EQ(d.IsEdit, "False");
    // The captions are the source's own field names. No numbering column is added here, in
    // contrast to a CSV import.
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              (std::vector<std::string>{"id", "名前", "日付"}));
    // The table is only attached: its rows stay in the source file and are read through the
    // project database.
    EXPECT_TRUE(G::ProjDb->GetTableDef("台帳").Attributes & dao::dbAttachedTable);
    EXPECT_EQ(rows("SELECT * FROM [台帳]"), std::vector<std::string>{"1|駅|2001-02-03"});
    EXPECT_EQ(G::LinkTables[1], "台帳");
}

// Attaching or copying in takes the table's own name: a project table of that name is
// replaced only when a link of this layer, or one of the same file, made it.
TEST_F(Links, ASourceTableNeverReplacesAnotherTableOfItsName) {
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [自作] ([id] INTEGER PRIMARY KEY)",
                                               "CREATE TABLE [共有] ([id] INTEGER PRIMARY KEY)",
                                               "INSERT INTO [共有] VALUES (5)"});
    const auto elsewhere = sqliteFile("別.mdb", {"CREATE TABLE [共有] ([id] INTEGER PRIMARY KEY)"});
    // This table is made without any link, so its row stands for data that a registration must not
    // overwrite.
    G::ProjDb->Execute("CREATE TABLE [自作] ([a] TEXT)");
    G::ProjDb->Execute("INSERT INTO [自作] VALUES ('残る')");
    // Another layer links 共有 of the first file.
    LayerEntry second;
    second.Code = "SECOND";
    second.HasAttrTable = true;
    G::Layers.append(second);
    // Now 共有 in the project belongs to SECOND and to the first file, which the second and third
    // cases build on.
    ASSERT_EQ(L::RegisterAccessLink(links, "共有", "共有", "SECOND", other.string()), "共有");

    // The order matters: the two refused cases run first, so that TEST can be checked to have no
    // link, and the accepted one comes last.
    struct Case {
        const char* table;
        fs::path file;
        bool accepted;
    } cases[] = {
        {"自作", other, false},      // rows of the project no link made
        {"共有", elsewhere, false},  // another layer's table from another file
        {"共有", other, true},       // the same table of the same file, shared
    };
    for (const auto& c : cases) {
        boxes.clear();
        const std::string t = L::RegisterAccessLink(links, c.table, c.table, "TEST", c.file.string());
        EXPECT_EQ(!t.empty(), c.accepted) << c.table << " " << c.file;
        if (!c.accepted) {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, std::string("テーブル '") + c.table + "' は既に存在します。");
            EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
        }
    }
    EXPECT_EQ(rows("SELECT * FROM [自作]"), std::vector<std::string>{"残る"});
    // The value 5 exists only in the first file, so 共有 was not swapped for the empty table of the
    // same name in the other one.
    EXPECT_EQ(rows("SELECT * FROM [共有]"), std::vector<std::string>{"5"});
    // Sharing the table with TEST leaves SECOND's definition in place.
    EXPECT_EQ(linkOf("SECOND").File, other.string());
}

TEST_F(Links, SourcesThatCannotBeOpenedAreReportedAsSuch) {
    existingLink();
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY)"});
    test::writeFile(work / "文書.mdb", "これはデータベースではありません\r\n");
    // The sources differ in what goes wrong: a good database without the table, a file that is no
    // database, and a file that does not exist.
    std::vector<std::pair<fs::path, std::string>> cases = {
        {other, "無い表"},
        {work / "文書.mdb", "台帳"},
        {work / "無い.mdb", "台帳"},
    };
    // The Jet cases are added only where the shared sample file is present; the others run
    // everywhere.
    const auto jet = test::sharedDataDir() / "DateTestDatabase.mdb";
    if (fs::exists(jet)) {
        // A Jet file cut short: its header reads, its pages do not.
        const std::string bytes = test::readFile(jet);
        test::writeFile(work / "切れ.mdb", bytes.substr(0, 2048));
        cases.emplace_back(work / "切れ.mdb", "DateTest");
        cases.emplace_back(jet, "無い表");
    }
    for (const auto& [file, table] : cases) {
        boxes.clear();
        EXPECT_EQ(L::RegisterAccessLink(links, table, table, "TEST", file.string()), "") << file;
        ASSERT_EQ(boxes.boxes().size(), 1u) << file;
        // rfind with position 0 tests for a prefix, so the reason that follows the fixed first
        // line may vary.
        EXPECT_EQ(boxes.boxes()[0].text.rfind("テーブルを開けません。\r\n", 0), 0u) << boxes.boxes()[0].text;
        // A source that cannot be opened must not be reported as one with an unsuitable primary
        // key, which would send the user after the wrong problem.
        EXPECT_EQ(boxes.boxes()[0].text.find("主キー"), std::string::npos);
        EXPECT_EQ(linkOf("TEST").Table, "Lnk_旧1");
    }
    // Listing the tables throws on an unreadable file, while registering catches the failure and
    // shows a box. Callers of the listing have to handle the error themselves.
    EXPECT_THROW(L::ListSourceTables(work / "文書.mdb"), dao::Error);
}

TEST_F(Links, JetTableIsListedCopiedInAndReadBack) {
    const auto jet = test::sharedDataDir() / "DateTestDatabase.mdb";
    // The sample is shared data and may be absent; the test is then skipped rather than failed.
    if (!fs::exists(jet)) GTEST_SKIP() << "no " << jet;
    // Taken before the file is touched, to prove at the end that linking and releasing did not
    // write to it.
    const std::string hash = sha256(jet);
    const auto listed = L::ListSourceTables(jet);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "DateTest"), listed.end());
    // Read directly, without the link code. The row count serves as the reference for the full
    // copy and for the cut files below.
    const auto source = access::ReadAccessTable(jet, "DateTest");
    ASSERT_FALSE(source.Rows.empty());

    ASSERT_EQ(L::RegisterAccessLink(links, "DateTest", "DateTest", "TEST", jet.string()), "DateTest")
        << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
    const LinkDefinition& d = linkOf("TEST");
    EXPECT_EQ(std::vector<std::string>(d.CategoryName.begin(), d.CategoryName.end()),
              (std::vector<std::string>{"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}));
    const auto def = G::ProjDb->GetTableDef("DateTest");
    EXPECT_FALSE(def.Attributes & dao::dbAttachedTable);  // copied in: the file is no SQLite file

    // The file's rows as another reader shows them, the dates from their stored day
    // counts: years past 2700 and before 1900 included.
    const std::vector<std::string> want = {
        "1|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|Hello|Hello",
        "2|9999-01-01 00:00:00|9999-01-01 00:00:00|9999-01-01 00:00:00|Year 9999|Year 1999",
        "3|1898-01-01 00:00:00|1899-01-01 00:00:00|1900-01-01 00:00:00|Pre-1900 years|Pre-1900 years",
        "4|0632-01-01 00:00:00|0633-01-01 00:00:00|0634-01-01 00:00:00|Pre-1000 years|Pre-1000 years",
        "5|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|Escaped new line \\r\\n in field|"
        "Escaped new line \\r\\n in field",
        "6|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|New line\r\nin field|No new line",
    };
    // Sorted by IDCol, because the order of rows in an unsorted query is not guaranteed.
    EXPECT_EQ(rows("SELECT * FROM [DateTest] ORDER BY [IDCol]"), want);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM [DateTest]"), std::vector<std::string>{std::to_string(source.Rows.size())});
    // Released, the copy goes and the file stays as it was.
    L::ReleaseLink(links, layer);
    EXPECT_FALSE(hasTable("DateTest"));
    EXPECT_EQ(sha256(jet), hash);

    // Cut at page boundaries, the file is refused or read whole; never read in part.
    const std::string bytes = test::readFile(jet);
    // The cuts keep one page, three pages, half the pages and all but the last, at 4096 bytes a
    // page. They reach from a file with little more than its header to one that is nearly whole.
    for (std::size_t pages : {std::size_t(1), std::size_t(3), bytes.size() / 4096 / 2, bytes.size() / 4096 - 1}) {
        const fs::path cut = work / ("cut" + std::to_string(pages) + ".mdb");
        test::writeFile(cut, bytes.substr(0, pages * 4096));
        // The definitions are emptied by hand, so a table left by an accepted cut would no longer
        // belong to a link and would block the next round; it is dropped for that reason.
        G::LinkDefinitions.reset();
        if (hasTable("DateTest")) G::ProjDb->DropTable("DateTest");
        boxes.clear();
        const std::string t = L::RegisterAccessLink(links, "DateTest", "DateTest", "TEST", cut.string());
        // Either outcome is valid, depending on which pages are lost, but a refusal must leave no
        // table and a success must have every row.
        if (t.empty()) {
            // Refused by the examination, or by the copy when only the rows are cut off.
            ASSERT_EQ(boxes.boxes().size(), 1u) << pages;
            const std::string& text = boxes.boxes()[0].text;
            EXPECT_TRUE(text.rfind("テーブルを開けません。", 0) == 0 || text.find("[3343]") != std::string::npos) << text;
            EXPECT_FALSE(hasTable("DateTest"));
        } else {
            EXPECT_EQ(rows("SELECT COUNT(*) FROM [DateTest]"), std::vector<std::string>{std::to_string(source.Rows.size())})
                << pages;
        }
    }
}

TEST_F(Links, ReleaseDropsOnlyTheLinksOwnTable) {
    const auto other = sqliteFile("外部.mdb", {"CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY)"});
    ASSERT_EQ(L::RegisterAccessLink(links, "台帳", "台帳", "TEST", other.string()), "台帳");
    G::ProjDb->Execute("CREATE TABLE [Lnk_a1] ([No] INTEGER)");
    G::ProjDb->Execute("CREATE TABLE [自作] ([No] INTEGER)");
    // The links built here are not in the global list; only their Table and File are varied. Their
    // code X belongs to no layer.
    auto link = [](const std::string& table, const std::string& file = "") {
        LinkDefinition d;
        d.Code = "X";
        d.Table = table;
        d.File = file;
        return d;
    };
    // MayDropLinkTable only answers, it drops nothing, so all cases can use the same tables. The
    // Lnk_ table may go. Names with the T_ or A_ prefix, in either letter case for T_, and
    // dorn_links may not, nor may a missing table or an empty name.
    struct Case {
        LinkDefinition link;
        bool drop;
    } cases[] = {
        {link("Lnk_a1"), true},
        {link("T_レイヤ"), false},
        {link("A_TEST"), false},
        {link("t_サブレイヤ"), false},
        {link("dorn_links"), false},
        {link("自作"), false},  // not made by a link
        {link("自作", other.string()), false},
        {link("無い表"), false},
        {link(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(L::MayDropLinkTable(*G::ProjDb, c.link), c.drop) << c.link.Table;
    // The layer's own attachment: only the attachment goes.
    EXPECT_TRUE(L::MayDropLinkTable(*G::ProjDb, linkOf("TEST")));
    // A table another layer's link still uses stays.
    LinkDefinition second = link("Lnk_a1");
    second.Code = "Y";
    // Once an entry with code Y uses Lnk_a1, the same question that was answered yes in the table
    // above is answered no.
    G::LinkDefinitions.append(second);
    EXPECT_FALSE(L::MayDropLinkTable(*G::ProjDb, link("Lnk_a1")));

    const auto jet = test::sharedDataDir() / "DateTestDatabase.mdb";
    if (fs::exists(jet)) {
        // A table copied in from a Jet file is an ordinary project table without the attached
        // mark. The link's file decides here: DateTest may be dropped with this file named, 自作 may
        // not.
        G::ProjDb->Execute("CREATE TABLE [DateTest] ([a] INTEGER)");
        EXPECT_TRUE(L::MayDropLinkTable(*G::ProjDb, link("DateTest", jet.string())));
        EXPECT_FALSE(L::MayDropLinkTable(*G::ProjDb, link("自作", jet.string())));
    }
}

// A link whose rows are gone (the imported table dropped, the attached file moved away)
// is still released, and its attachment goes with it, so the name can be linked again.
TEST_F(Links, ALinkWhoseTableIsGoneIsStillReleased) {
    const auto gone = sqliteFile("消える.mdb", {"CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY)"});
    const auto csvFile = csv("名簿.csv", "a,b\r\n");
    // Both cases end with a definition whose rows cannot be read: in the first the project table
    // is missing, in the second the attachment points to a file that was removed.
    struct Case {
        const char* what;
        std::function<std::string()> make;  // registers, then takes the rows away
    } cases[] = {
        {"imported",
         [&] {
             const std::string t = L::RegisterCsvLink(links, "名簿", "TEST", csvFile.string(), false);
             G::ProjDb->DropTable(t);
             return t;
         }},
        {"attached",
         [&] {
             const std::string t = L::RegisterAccessLink(links, "台帳", "台帳", "TEST", gone.string());
             fs::remove(gone);
             return t;
         }},
    };
    for (const auto& c : cases) {
        const std::string t = c.make();
        ASSERT_FALSE(t.empty()) << c.what;
        // A class of Type 1 shows that the release runs to its end and does not stop at the
        // missing table.
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] ([Code], [Title], [Type]) VALUES ('TEST', 't', 1)");
        L::ReleaseLink(links, layer);
        EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0) << c.what;
        EXPECT_FALSE(hasTable(t)) << c.what;
        EXPECT_TRUE(rows("SELECT [Code] FROM [T_サブレイヤ] WHERE [Code] = 'TEST'").empty()) << c.what;
    }
    // The new file has another name but the same table name. A stale attachment would still hold
    // 台帳 and make this registration fail.
    const auto back = sqliteFile("戻り.mdb", {"CREATE TABLE [台帳] ([id] INTEGER PRIMARY KEY)"});
    EXPECT_EQ(L::RegisterAccessLink(links, "台帳", "台帳", "TEST", back.string()), "台帳");
}

TEST_F(Links, ReleaseClearsClassesThatTestTheLinkedTable) {
    const auto file = csv("名簿.csv", "a,b\r\n");
    const std::string t = L::RegisterCsvLink(links, "名簿", "TEST", file.string(), false);
    ASSERT_FALSE(t.empty());
    // TEST's classes test the linked table; OTHER's the attribute table.
    for (const char* code : {"TEST", "OTHER"}) {
        // Type 1 marks classes that test the linked table and Type 0 those that test the attribute
        // table, so TEST gets 1 and OTHER gets 0.
        const int type = std::string(code) == "TEST" ? 1 : 0;
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] ([Code], [Title], [Type]) VALUES (?, 't', ?)", {code, type});
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ設定] ([Code], [Index], [Name]) VALUES (?, 1, 'c')", {code});
        G::ProjDb->Execute("INSERT INTO [T_サブレイヤ条件] ([Code], [Index], [No]) VALUES (?, 1, 1)", {code});
    }
    // Set by hand because the class rows were inserted directly; the release is expected to clear
    // it together with the rows.
    G::Layers[std::size_t(layer)].IsSubLayer = true;
    // The registration above set the modified flag and refreshed the window once, so both are
    // reset to count only what the release does.
    dorn::SetModified(false);
    links.cmbBoxes = 0;

    L::ReleaseLink(links, layer);
    EXPECT_FALSE(hasTable(t));
    EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
    EXPECT_EQ(G::LinkDefinitions.UBound(), 1);  // the entry stays, found by no code
    EXPECT_EQ(G::LinkNames.UBound(), 0);
    EXPECT_FALSE(G::Layers[std::size_t(layer)].IsSubLayer);
    // All three class tables must lose TEST's rows and keep OTHER's, or settings and conditions
    // would remain without their class.
    for (const char* table : {"T_サブレイヤ", "T_サブレイヤ設定", "T_サブレイヤ条件"})
        EXPECT_EQ(rows(std::string("SELECT [Code] FROM [").append(table).append("]")), std::vector<std::string>{"OTHER"})
            << table;
    EXPECT_TRUE(G::IsModified);
    EXPECT_EQ(links.cmbBoxes, 1);
    // This counter was not reset, so 1 also shows that the registration did not rebuild the tree;
    // only the release did.
    EXPECT_EQ(links.nodeLists, 1);

    // A link whose stored Table names a table of the program's own: released, the table stays.
    LinkDefinition edited;
    edited.Code = "TEST";
    edited.Name = "編集";
    edited.Table = "T_レイヤ";
    // The earlier entry no longer has a code, so the lookup for TEST finds this one.
    G::LinkDefinitions.append(edited);
    const auto layersBefore = rows("SELECT COUNT(*) FROM [T_レイヤ]");
    L::ReleaseLink(links, layer);
    EXPECT_TRUE(hasTable("T_レイヤ"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM [T_レイヤ]"), layersBefore);
    // The definition is released although its table is kept: refusing the drop does not stop the
    // release.
    EXPECT_EQ(modFunc::FindLinkDefinition("TEST"), 0);
    // Type 0 classes of the layer itself are left alone.
    G::ProjDb->Execute("INSERT INTO [T_サブレイヤ] ([Code], [Title], [Type]) VALUES ('TEST', 't', 0)");
    // TEST has no link now, so this call has only the classes to consider, and the Type 0 row must
    // survive it.
    L::ReleaseLink(links, layer);
    EXPECT_EQ(rows("SELECT [Code] FROM [T_サブレイヤ] ORDER BY [Code]"), (std::vector<std::string>{"OTHER", "TEST"}));
    // Without a link, Type 1 classes of the layer still go.
    G::ProjDb->Execute("UPDATE [T_サブレイヤ] SET [Type] = 1 WHERE [Code] = 'TEST'");
    // With no link there is no table to drop, so the list of tables has to be the same afterwards.
    const auto tables = tableNames();
    L::ReleaseLink(links, layer);
    EXPECT_EQ(rows("SELECT [Code] FROM [T_サブレイヤ]"), std::vector<std::string>{"OTHER"});
    EXPECT_EQ(tableNames(), tables);
}

TEST_F(Links, RenamesFollowTheFieldRulesAndGoAllOrNone) {
    // row is the zero-based position of the refused name: a numeric name, a dot, a bracket and a
    // quote are reported where they stand, a duplicate at its second occurrence, here row 2.
    struct Refused {
        std::vector<std::string> names;
        std::size_t row;
    } refused[] = {
        {{"名称", "123", "備考"}, 1},
        {{"名称", "a.b", "備考"}, 1},
        {{"名称", "番号", "名称"}, 2},
        {{"a]b", "番号", "備考"}, 0},
        {{"名称", "it's", "備考"}, 1},
    };
    for (const auto& r : refused) {
        const auto refusal = fieldNames::CheckFieldNames(r.names);
        ASSERT_TRUE(refusal) << r.names[r.row];
        EXPECT_EQ(refusal->row, r.row);
        EXPECT_FALSE(refusal->message.empty());
    }
    // Only the new names are compared with each other, so 名称 may move from the first field to the
    // third.
    EXPECT_FALSE(fieldNames::CheckFieldNames({"名前", "番号", "名称"}));

    // A name the database refuses (Group is taken) undoes the renames before it.
    EXPECT_FALSE(L::RenameAttributeFields(*G::ProjDb, "A_TEST", {"新名称", "group", "備考"}));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    // The first field has its old name again, so a caller never sees a table with only some of its
    // names changed.
    EXPECT_EQ(L::AttributeFieldNames(*G::ProjDb, "A_TEST"), (std::vector<std::string>{"名称", "番号", "備考"}));
    // Names may pass from one field to another; the values stay in place.
    ASSERT_TRUE(L::RenameAttributeFields(*G::ProjDb, "A_TEST", {"番号", "名称", "摘要"}));
    EXPECT_EQ(L::AttributeFieldNames(*G::ProjDb, "A_TEST"), (std::vector<std::string>{"番号", "名称", "摘要"}));
    // 駅 was stored under 名称 and is now read as 番号: the name moved, the value did not.
    EXPECT_EQ(rows("SELECT [番号], [名称], [摘要] FROM [A_TEST]"), std::vector<std::string>{"駅|10|x"});
}

}  // namespace
