#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "app/search/totals/modTotals.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"
#include "tests/app/search/totals/totals_fixture.h"

using namespace dorn;
using namespace dorn::modTotals;

namespace {

using Rows = std::vector<std::string>;

TEST(TotalsCondition, OneValueAgainstOneCondition) {
    struct Case {
        dao::Value value;
        const char* op;
        const char* condition;
        bool holds;
    } cases[] = {
        // Numbers compare as doubles on both sides.
        {"9.6", "＜", "10", true},
        {"10", "＜", "10", false},
        {"2.5", "≦", "2", false},
        {"3.5", "≧", "4", false},
        {"9.6", "＞", "9.5", true},
        {"1,000", "＞", "999", true},
        {15, "≧", "10", true},
        {9.6, "＜", "10", true},
        {"-3", "＜", "-2.5", true},
        {".5", "＜", "1", true},
        {"12.", "≧", "12", true},
        {"0012.50", "＞", "12.4", true},
        // Dates compare as dates, whatever the writing.
        {"2008/04/01", "≧", "2008/04/01", true},
        {"2008/03/31", "≧", "2008/04/01", false},
        {"2008-04-02", "＞", "2008/4/1", true},
        {"2008/04/01 12:00", "≦", "2008/04/01", false},
        // Neither a date nor a number: every range fails, without an error.
        {"abc", "＜", "10", false},
        {"", "≧", "0", false},
        {nullptr, "＜", "1", false},
        // "＝" is the pattern test on the value's text; Null reads "0".
        {nullptr, "＝", "0", true},
        {nullptr, "＝", "*", true},
        {nullptr, "＝", "", true},
        {"", "＝", "*", true},
        {"Abc", "＝", "*BC*", true},
        {"Abc", "＝", "**", true},
        {nullptr, "＝", "**", true},
        {"Abc", "＝", "Ab*", true},
        {"Abc", "＝", "ab*", false},
        {"Abc", "＝", "*bc", true},
        {"Abc", "＝", "*BC", false},
        {"Abc", "＝", "Abc", true},
        {"Abc", "＝", "abc", false},
        {"a*c", "＝", "a*c", true},
        {"abc", "＝", "a*c", false},
        {10, "＝", "10", true},
        // An operator that is none of the five tests nothing.
        {"x", "?", "y", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestCondition(c.value, c.op, c.condition), c.holds)
            << c.value.toString() << " " << c.op << " " << c.condition;
}

TEST(TotalsCondition, ConditionValueOfTheWrongKindIsAnError) {
    const std::pair<const char*, const char*> wrong[] = {{"2008/04/01", "abc"}, {"10", "2008/04/01"}, {"10", "x"}};
    for (auto [value, condition] : wrong) {
        try {
            TestCondition(dao::Value(value), "≧", condition);
            ADD_FAILURE() << value << " " << condition;
        } catch (const vb::Error& e) {
            EXPECT_EQ(e.number(), vb::TypeMismatch);
        }
    }
    EXPECT_TRUE(IsRangeText("12.5"));
    EXPECT_TRUE(IsRangeText("2008/04/01"));
    EXPECT_TRUE(IsRangeText(""));
    EXPECT_FALSE(IsRangeText("十"));
}

struct Totals : test::TotalsFixture {
    ui::Grid grid;
    ui::MessageBoxRecorder boxes;

    // The first column of every result row.
    Rows firstColumn() const {
        Rows out;
        for (int r = 1; r <= grid.maxRows(); ++r) out.push_back(grid.text(1, r).toStdString());
        return out;
    }
    Rows list(std::vector<Condition> conditions, TargetMode mode = TargetMode::Attribute, bool* ok = nullptr) {
        const bool done =
            RunConditionList(db(), mode == TargetMode::Attribute ? "A_0001" : "L_台帳", "0001", mode, conditions, grid);
        if (ok) *ok = done;
        EXPECT_TRUE(grid.redraw());
        return firstColumn();
    }
};

// Field positions in the attribute-mode list: 名称 0, 数値 1, 日付 2, 区分 3.
TEST_F(Totals, ConditionListOfAnAttributeTable) {
    struct Case {
        std::vector<Condition> conditions;
        Rows names;
    } cases[] = {
        {{}, {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}},
        {{{1, "≧", "10"}, {1, "≦", "20"}}, {"乙", "丙", "丁"}},
        {{{1, "＜", "10"}}, {"甲", "庚", "辛", "壬"}},
        {{{2, "≧", "2008/04/01"}}, {"乙", "丙", "戊", "庚", "辛"}},
        {{{3, "＝", "*"}}, {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}},
        {{{3, "＝", "0"}}, {"戊", "己"}},
        {{{3, "＝", "A"}}, {"甲", "丙"}},
        {{{3, "＝", "*,*"}}, {"庚"}},
        {{{1, "≧", "10"}, {3, "＝", "A"}}, {"丙"}},
        {{{3, "＝", "A"}, {1, "≧", "10"}}, {"丙"}},
        {{{0, "＜", "5"}}, {}},
        {{{3, "＝", "B"}}, {"乙", "辛"}},
        // A row without a chosen field, or past the fields, names no field.
        {{{-1, "＝", "none"}, {9, "＝", "none"}}, {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"}},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(list(c.conditions, TargetMode::Attribute, &ok), c.names) << c.conditions.size();
        EXPECT_TRUE(ok);
        EXPECT_EQ(grid.maxCols(), 4);
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // The captions are the field names; a Null shows as 0.
    list({{0, "＝", "己"}});
    EXPECT_EQ(cells(grid), (Rows{"名称|数値|日付|区分", "己|0|2007/12/31|0"}));
}

TEST_F(Totals, ConditionListFailures) {
    // A date field against a value that is no date: the error box, the rows so far stay.
    bool ok = true;
    list({{2, "≧", "abc"}}, TargetMode::Attribute, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("(13)"), std::string::npos);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    boxes.clear();

    // An empty or missing attribute table: an empty grid, false, no message.
    list({});
    for (const char* table : {"A_0002", "A_9999"}) {
        EXPECT_FALSE(RunConditionList(db(), table, "0002", TargetMode::Attribute, {}, grid)) << table;
        EXPECT_EQ(grid.maxRows(), 0);
        EXPECT_EQ(grid.maxCols(), 0);
        EXPECT_TRUE(grid.redraw());
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

// Column positions in the link-mode list: 番号 0, 区分 1, 面積 2, 基準日 3, 備考 4.
TEST_F(Totals, ConditionListOfALinkedTable) {
    struct Case {
        std::vector<Condition> conditions;
        Rows numbers;
    } cases[] = {
        {{}, {"1", "2", "3", "4", "5", "6"}},
        // An empty text never meets a condition; a Null is no empty text.
        {{{4, "＝", "*"}}, {"1", "3", "4", "5", "6"}},
        {{{1, "＝", "0"}}, {"3", "4", "5"}},
        {{{2, "≧", "2.5"}}, {"3", "5", "6"}},
        {{{3, "≧", "2008/04/01"}}, {"2", "3", "5", "6"}},
        {{{1, "＝", "A"}, {2, "＜", "1"}}, {"1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(list(c.conditions, TargetMode::Link), c.numbers) << c.conditions.size();
    list({{0, "＝", "1"}}, TargetMode::Link);
    EXPECT_EQ(cells(grid), (Rows{"番号|区分|面積|基準日|備考", "1|A|0.12345678|2008-03-31|x"}));
    list({{0, "＝", "4"}}, TargetMode::Link);
    EXPECT_EQ(cells(grid)[1], "4|0|0|0|z");

    // An empty linked table: true, no rows, the captions of the last result stay.
    exec("CREATE TABLE L_空 (a VARCHAR(5), b VARCHAR(5))");
    EXPECT_TRUE(RunConditionList(db(), "L_空", "0001", TargetMode::Link, {}, grid));
    EXPECT_EQ(cells(grid), (Rows{"番号|区分|面積|基準日|備考"}));

    // A row without a field: the error box.
    bool ok = true;
    list({{-1, "＝", "1"}}, TargetMode::Link, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(boxes.boxes().size(), 1u);

    // Dates listed, then a number against a date: the error box, the rows listed stay.
    exec("CREATE TABLE L_混在 (a VARCHAR(20))");
    exec("INSERT INTO L_混在 VALUES ('2008/05/01'), ('2007/01/01'), ('2008/06/01'), ('12'), ('2009/01/01')");
    EXPECT_FALSE(RunConditionList(db(), "L_混在", "0001", TargetMode::Link, {{0, "≧", "2008/04/01"}}, grid));
    EXPECT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(firstColumn(), (Rows{"2008/05/01", "2008/06/01"}));
    EXPECT_TRUE(grid.redraw());
}

// Both sides as numbers where they read as numbers, so that "15" and "15.0" agree.
void expectSameRows(const Rows& got, const Rows& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        QStringList a = QString::fromStdString(got[i]).split('|'), b = QString::fromStdString(want[i]).split('|');
        ASSERT_EQ(a.size(), b.size()) << got[i] << " / " << want[i];
        for (int k = 0; k < a.size(); ++k) {
            bool na = false, nb = false;
            const double x = a[k].toDouble(&na), y = b[k].toDouble(&nb);
            if (na && nb && k > 0)
                EXPECT_NEAR(x, y, 1e-9) << got[i] << " / " << want[i];
            else
                EXPECT_EQ(a[k], b[k]) << got[i] << " / " << want[i];
        }
    }
}

Rows dataRows(const Rows& all) { return Rows(all.begin() + 1, all.end()); }

TEST_F(Totals, GroupByInMemoryEqualsSqliteGroupBy) {
    const std::vector<TotalField> kubun{{4, "区分"}}, kubunDate{{4, "区分"}, {3, "日付"}}, number{{2, "数値"}};
    ASSERT_TRUE(RunGroupCount(db(), "A_0001", TargetMode::Attribute, kubun, grid));
    EXPECT_EQ(cells(grid)[0], "区分|(Count)");
    expectSameRows(dataRows(cells(grid)), query("SELECT IFNULL(区分, '0'), COUNT(*) FROM A_0001 "
                                                "GROUP BY IFNULL(区分, '0') ORDER BY IFNULL(区分, '0')"));
    // Null and "0" are one group of two; the empty text is the first group.
    EXPECT_EQ(cells(grid)[1], "|1");
    EXPECT_EQ(cells(grid)[2], "0|2");

    ASSERT_TRUE(RunGroupCount(db(), "A_0001", TargetMode::Attribute, kubunDate, grid));
    EXPECT_EQ(cells(grid)[0], "区分|日付|(Count)");
    expectSameRows(
        dataRows(cells(grid)),
        query("SELECT IFNULL(区分, '0'), IFNULL(日付, '0'), COUNT(*) FROM A_0001 GROUP BY 1, 2 ORDER BY 1, 2"));

    ASSERT_TRUE(RunGroupSum(db(), "A_0001", TargetMode::Attribute, kubun, number, grid));
    EXPECT_EQ(cells(grid)[0], "区分|数値");
    expectSameRows(dataRows(cells(grid)), query("SELECT IFNULL(区分, '0'), SUM(IFNULL(CAST(数値 AS REAL), 0)) "
                                                "FROM A_0001 GROUP BY 1 ORDER BY 1"));
    ASSERT_TRUE(RunGroupSum(db(), "A_0001", TargetMode::Attribute, kubunDate, number, grid));
    expectSameRows(dataRows(cells(grid)),
                   query("SELECT IFNULL(区分, '0'), IFNULL(日付, '0'), "
                         "SUM(IFNULL(CAST(数値 AS REAL), 0)) FROM A_0001 GROUP BY 1, 2 ORDER BY 1, 2"));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(grid.redraw());
}

TEST_F(Totals, GroupByInTheDatabaseEqualsSqliteGroupBy) {
    // Positions 2 and 3 are the captions 区分 and 面積, the columns kubun and menseki.
    const std::vector<TotalField> kubun{{2, "区分"}}, area{{3, "面積"}};
    ASSERT_TRUE(RunGroupCount(db(), "L_台帳", TargetMode::Link, kubun, grid));
    EXPECT_EQ(cells(grid)[0], "区分|(Count)");
    // A Null is a group of its own, shown as 0, and counts all its records.
    EXPECT_EQ(dataRows(cells(grid)), (Rows{"0|2", "0|1", "A|2", "B|1"}));
    expectSameRows(dataRows(cells(grid)),
                   query("SELECT IFNULL(kubun, '0'), COUNT(*) FROM L_台帳 GROUP BY kubun ORDER BY kubun"));

    ASSERT_TRUE(RunGroupSum(db(), "L_台帳", TargetMode::Link, kubun, area, grid));
    EXPECT_EQ(cells(grid)[0], "区分|面積");
    expectSameRows(dataRows(cells(grid)), query("SELECT IFNULL(kubun, '0'), IFNULL(SUM(ROUND(menseki, 7)), 0) "
                                                "FROM L_台帳 GROUP BY kubun ORDER BY kubun"));
    // Each value rounded to seven places before it is added.
    EXPECT_EQ(cells(grid)[3], "A|1.1234568");
    EXPECT_EQ(cells(grid)[4], "B|10");

    const std::vector<TotalField> two{{2, "区分"}, {5, "備考"}};
    ASSERT_TRUE(RunGroupCount(db(), "L_台帳", TargetMode::Link, two, grid));
    expectSameRows(dataRows(cells(grid)), query("SELECT IFNULL(kubun, '0'), IFNULL(bikou, '0'), COUNT(*) FROM L_台帳 "
                                                "GROUP BY kubun, bikou ORDER BY kubun, bikou"));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Totals, SumsKeepTheirDecimalsAndPairValuesByRecord) {
    makeLayer("0003", {"区分", "値"});
    addRow("0003", 0, 1, {"x", "0.12345678"});
    addRow("0003", 0, 2, {"x", "1"});
    addRow("0003", 0, 3, {"y", "12abc"});
    addRow("0003", 0, 4, {"y", "abc"});
    addRow("0003", 0, 5, {"y", nullptr});
    // Records that share their keys keep their own values.
    addRow("0003", 7, 7, {"z", "1"});
    addRow("0003", 7, 7, {"w", "100"});
    addRow("0003", 7, 7, {"z", "2"});
    ASSERT_TRUE(RunGroupSum(db(), "A_0003", TargetMode::Attribute, {{1, "区分"}}, {{2, "値"}}, grid));
    EXPECT_EQ(dataRows(cells(grid)), (Rows{"w|100", "x|1.12345678", "y|12", "z|3"}));
}

// The attribute-mode sum adds each group's values in [Group], [DatID] order however the
// records are stored: 1 + 1 + 1e16 - 1e16 is 2 in that order, and 0 with the 1e16 first.
TEST_F(Totals, AttributeSumAddsInGroupAndIdOrder) {
    struct Record {
        const char* group;  // as the [Group] column gets it: a whole number, or a text
        int datId;
        const char* value;
    };
    const struct Case {
        const char* name;
        std::vector<Record> records;
        Rows want;
    } cases[] = {
        {"stored in order", {{"0", 1, "1"}, {"0", 2, "1.0"}, {"0", 3, "1e16"}, {"0", 4, "-10000000000000000"}}, {"a|2"}},
        {"stored out of order", {{"0", 3, "1e16"}, {"0", 1, "1"}, {"0", 2, "1"}, {"0", 4, "-1e16"}}, {"a|2"}},
        {"groups out of order", {{"1", 1, "1e16"}, {"0", 1, "1"}, {"0", 2, "1"}, {"1", 2, "-1e16"}}, {"a|2"}},
        {"one id twice", {{"0", 1, "1"}, {"0", 1, "1"}, {"0", 2, "1e16"}, {"0", 3, "-1e16"}}, {"a|2"}},
        {"a group that is no number", {{"x", 1, "1e16"}, {"0", 1, "1"}, {"0", 2, "1"}, {"x", 2, "-1e16"}}, {"a|2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DROP TABLE IF EXISTS A_0004");
        makeLayer("0004", {"区分", "値"});
        for (const Record& r : c.records)
            db().Execute("INSERT INTO [A_0004] VALUES (?, ?, 'a', ?)",
                         {std::string(r.group) == "x" ? dao::Value("x") : dao::Value(std::atoi(r.group)), r.datId,
                          r.value});
        ASSERT_TRUE(RunGroupSum(db(), "A_0004", TargetMode::Attribute, {{1, "区分"}}, {{2, "値"}}, grid));
        EXPECT_EQ(dataRows(cells(grid)), c.want);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Totals, GroupByFailures) {
    // An attribute table without records: false, no message, no rows.
    EXPECT_FALSE(RunGroupSum(db(), "A_0002", TargetMode::Attribute, {{1, "名称"}}, {{1, "名称"}}, grid));
    EXPECT_EQ(grid.maxRows(), 0);
    EXPECT_FALSE(RunGroupCount(db(), "A_0002", TargetMode::Attribute, {{1, "名称"}}, grid));
    EXPECT_TRUE(boxes.boxes().empty());
    // A position outside the table: the error box.
    EXPECT_FALSE(RunGroupCount(db(), "L_台帳", TargetMode::Link, {{6, "余り"}}, grid));
    EXPECT_FALSE(RunGroupCount(db(), "A_0001", TargetMode::Attribute, {{0, "DatID"}}, grid));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes()[0].text.find("(3265)"), std::string::npos);
    EXPECT_TRUE(grid.redraw());
}

// 10,000 random values, stored as numbers and as text, halves at the seventh decimal among
// them: the linked sum gives what the query that formats every value as text gives.
TEST_F(Totals, LinkSumOfRandomValuesEqualsTheSumOfTheirTexts) {
    exec("CREATE TABLE L_乱 (g VARCHAR(5), v VARCHAR(40))");
    std::mt19937_64 random(78);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 10000; ++i) {
        const double x = unit(random) * std::pow(10.0, static_cast<int>(random() % 16) - 8);
        dao::Value v(x);
        if (i % 3 == 1) v = dao::Value(vb::CStr(x));
        if (i % 3 == 2) v = dao::Value(std::to_string(random() % 100000) + "." + std::to_string(random() % 1000000) + "5");
        if (i % 101 == 0) v = dao::Value();
        db().Execute("INSERT INTO L_乱 VALUES (?, ?)", {dao::Value("g" + std::to_string(i % 37)), v});
    }
    ASSERT_TRUE(RunGroupSum(db(), "L_乱", TargetMode::Link, {{1, "g"}}, {{2, "v"}}, grid));
    // & '' keeps Format's text between Format and Val.
    auto rs = db().OpenRecordset("SELECT [g], Sum(Val(Format([v], \"0.0000000\") & \"\")) FROM [L_乱] GROUP BY [g] ORDER BY [g]");
    Rows want{"g|v"};
    for (; !rs->Eof(); rs->MoveNext()) want.push_back(rs->Get(0).toString() + "|" + rs->Get(1).toString());
    EXPECT_EQ(cells(grid), want);
    EXPECT_EQ(want.size(), 38u);
}

// The linked sum adds each group's values in the order the grouping query meets them: as
// stored, or in an index's order where an index of the group column serves the query; and
// groups as the column's collation has them. 1 + 1 + 1e16 - 1e16 is 2 in the stored order
// and 0 in the order of the values.
TEST_F(Totals, LinkSumAddsInTheQuerysOrder) {
    const std::vector<std::vector<std::string>> tables = {
        {"CREATE TABLE L_順 (g VARCHAR(5), v DOUBLE)"},
        {"CREATE TABLE L_順 (g VARCHAR(5), v DOUBLE)", "CREATE INDEX L_順_gv ON L_順 (g, v)"},
        {"CREATE TABLE L_順 (g VARCHAR(5) COLLATE NOCASE, v DOUBLE)"},
    };
    for (const auto& create : tables) {
        SCOPED_TRACE(create.back());
        exec("DROP TABLE IF EXISTS L_順");
        for (const auto& statement : create) exec(statement);
        exec("INSERT INTO L_順 VALUES ('a', 1), ('a', 1), ('a', 1e16), ('a', -1e16), ('b', 0.5), ('B', 2)");
        ASSERT_TRUE(RunGroupSum(db(), "L_順", TargetMode::Link, {{1, "g"}}, {{2, "v"}}, grid));
        auto rs = db().OpenRecordset("SELECT [g], Sum(Val(Format([v], \"0.0000000\") & \"\")) FROM [L_順] GROUP BY [g] ORDER BY [g]");
        Rows want{"g|v"};
        for (; !rs->Eof(); rs->MoveNext()) want.push_back(rs->Get(0).toString() + "|" + rs->Get(1).toString());
        EXPECT_EQ(cells(grid), want);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Totals, LinkSumQueryOfAtMost450Characters) {
    const std::vector<TotalField> sums{{2, "長い項目"}};
    const std::size_t base = QueryLength(GroupSumQuery("L_長", {"g"}, {"長"}, sums));
    for (std::size_t length : {std::size_t(450), std::size_t(451)}) {
        std::string column;
        for (std::size_t i = 0; i < length - base + 1; ++i) column += "長";
        ASSERT_EQ(QueryLength(GroupSumQuery("L_長", {"g"}, {column}, sums)), length);
        exec("DROP TABLE IF EXISTS L_長");
        exec("CREATE TABLE L_長 (g VARCHAR(5), \"" + column + "\" DOUBLE)");
        exec("INSERT INTO L_長 VALUES ('a', 1.5), ('a', 2)");
        boxes.clear();
        const bool ok = RunGroupSum(db(), "L_長", TargetMode::Link, {{1, "g"}}, sums, grid);
        if (length == 450) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(cells(grid), (Rows{"g|長い項目", "a|3.5"}));
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(grid.maxRows(), 0);
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, "集計に使用する項目が多すぎます。");
            EXPECT_EQ(boxes.boxes()[0].style, ui::Exclamation);
            EXPECT_EQ(boxes.boxes()[0].title, "Dorn");
        }
    }
}

TEST_F(Totals, FieldsFitForRangesAndSums) {
    // Attribute table: 名称 2, 数値 3, 日付 4, 区分 5.
    EXPECT_FALSE(FieldAllowsRanges(db(), "A_0001", 2));
    EXPECT_TRUE(FieldAllowsRanges(db(), "A_0001", 3));
    EXPECT_TRUE(FieldAllowsRanges(db(), "A_0001", 4));
    EXPECT_FALSE(FieldAllowsRanges(db(), "A_0001", 5));
    EXPECT_FALSE(FieldHasUnsuitableSumData(db(), "A_0001", 3, TargetMode::Attribute));
    EXPECT_FALSE(FieldHasUnsuitableSumData(db(), "A_0001", 4, TargetMode::Attribute));
    EXPECT_TRUE(FieldHasUnsuitableSumData(db(), "A_0001", 2, TargetMode::Attribute));
    // Linked table: a date cannot be summed there.
    EXPECT_FALSE(FieldHasUnsuitableSumData(db(), "L_台帳", 2, TargetMode::Link));
    EXPECT_TRUE(FieldHasUnsuitableSumData(db(), "L_台帳", 3, TargetMode::Link));
    EXPECT_TRUE(FieldAllowsRanges(db(), "L_台帳", 3));
    EXPECT_THROW(FieldAllowsRanges(db(), "L_台帳", 5), dao::Error);
}

}  // namespace
