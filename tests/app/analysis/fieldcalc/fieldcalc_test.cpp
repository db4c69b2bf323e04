// The field calculator: the expression table made with LibreOffice Basic, the grammar and
// its refusals, tests and runs over attribute tables, pseudo-fields on the real map
// control, and the window's insertions at the caret.

#include <gtest/gtest.h>

#include <span>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextCursor>

#include <fstream>
#include <sstream>

#include "app/analysis/fieldcalc/calc_expression.h"
#include "app/analysis/fieldcalc/frmFieldCalc.h"
#include "app/startup/project_events.h"
#include "app/analysis/fieldcalc/modFieldCalc.h"
#include "app/analysis/tally/modTally.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/feedback.h"
#include "common/ui/grid.h"
#include "common/vb/error.h"
#include "tests/app/analysis/analysis_fixture.h"
#include "tests/support/contents_fit.h"

namespace dorn {
namespace {

using fieldcalc::CalcValue;
using fieldcalc::Expression;
using test::rect;

std::string eval(const std::string& text, const std::vector<std::string>& fields = {},
                 const std::vector<CalcValue>& row = {}) {
    const Expression e(fieldcalc::CleanExpression(text), fields);
    std::vector<CalcValue> used;
    for (int col : e.fieldsUsed()) used.push_back(row[static_cast<std::size_t>(col)]);
    const double pseudo[fieldcalc::kPseudoCount] = {0, 0, 0, 0};
    return fieldcalc::ToText(e.Evaluate(used, pseudo));
}

// The error's description, or "" when the expression went through.
std::string refusal(const std::string& text, const std::vector<std::string>& fields = {}) {
    try {
        eval(text, fields, std::vector<CalcValue>(fields.size(), CalcValue::number(1)));
        return "";
    } catch (const vb::Error& e) {
        return e.description().empty() ? "?" : e.description();
    }
}

TEST(CalcExpression, TheLibreOfficeTable) {
    std::ifstream in(test::dataDir() / "fieldcalc" / "expressions.tsv");
    ASSERT_TRUE(in) << "tests/data/fieldcalc/expressions.tsv";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cols(line);
        std::string expr, expected, source;
        std::getline(cols, expr, '\t');
        std::getline(cols, expected, '\t');
        std::getline(cols, source, '\t');
        ++rows;
        try {
            EXPECT_EQ(eval(expr), expected) << expr << " (" << source << ")";
        } catch (const std::exception& e) {
            ADD_FAILURE() << expr << ": " << e.what();
        }
    }
    EXPECT_GT(rows, 100);
}

TEST(CalcExpression, FieldsOperatorsAndKinds) {
    const std::vector<std::string> fields = {"Group", "DatID", "A", "名前", "B"};
    const std::vector<CalcValue> row = {CalcValue::number(1), CalcValue::number(7), CalcValue::number(2.5),
                                        CalcValue::string("東京"), CalcValue::null()};
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        {"[A]*2", "5"},
        {"=[a] * 2", "5"},                       // field names ignore case; "=" dropped
        {"[A]\r\n*\t2", "5"},                    // line breaks and tabs are blanks
        {"[ID] * 10", "70"},                     // "ID" is [DatID]
        {"[名前] & \"都\"", "東京都"},
        {"[名前] & [B]", "東京"},                 // & takes Null as ""
        {"IIf([B] > 0, 1, 2)", "2"},             // a Null condition is false
        {"Nz([B], -1)", "-1"},
        {"IIf([A] = 0, 0, 1 / [A])", "0.4"},     // only the branch taken is evaluated
        {"Len([名前]) + [A]", "4.5"},
        {"[A] > 2 And [A] < 3", "-1"},
        {"Not [A] = 2.5", "0"},
        {"Format([A], \"0.00\") & \"m\"", "2.50m"},
        {"[A] + #2024/1/31#", "2024/02/02 12:00:00"},
        {"DateAdd(\"m\", 1, #1/31/2024#) - #2024/1/31#", "29"},
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr, fields, row), c.want) << c.expr;
    EXPECT_TRUE(fieldcalc::CalcValue().isNull());
    EXPECT_EQ(eval("[B] + 1", fields, row), "");  // Null carries through arithmetic
}

// The script rules' date and text codes, each once, on a day inside an era, the first day
// of an era, a year's last day (week 53) and an era's last day.
TEST(CalcExpression, FormatCodesAndDateFunctionsOfTheScriptRules) {
    struct Case {
        const char* expr;
        const char* want;
    } cases[] = {
        {"Format(#2024/1/31#, \"aaaa\")", "水曜日"},
        {"Format(#2024/1/31#, \"aaa\")", "水"},
        {"Format(#2024/1/31#, \"ddd\")", "Wed"},
        {"Format(#2024/1/31#, \"dddd\")", "Wednesday"},
        {"Format(#2024/1/31#, \"ddddd\")", "2024/01/31"},
        {"Format(#2024/1/31#, \"dddddd\")", "2024年1月31日"},
        {"Format(#2024/1/31#, \"Long Date\")", "2024年1月31日"},
        {"Format(#2024/1/31#, \"Short Date\")", "2024/01/31"},
        {"Format(#2024/1/31#, \"General Date\")", "2024/01/31"},
        {"Format(#2024/1/31 13:05:09#, \"Long Time\")", "13:05:09"},
        {"Format(#2024/1/31 13:05:09#, \"Short Time\")", "13:05"},
        {"Format(#2024/1/31 13:05:09#, \"ttttt\")", "13:05:09"},
        {"Format(#2024/1/31 13:05:09#, \"c\")", "2024/01/31 13:05:09"},
        {"Format(#2024/1/31 13:05:09#, \"AMPM h:nn\")", "午後 1:05"},
        {"Format(#2024/1/31#, \"mmm mmmm\")", "Jan January"},
        {"Format(#2024/1/31#, \"g\")", "R"},
        {"Format(#2024/1/31#, \"gg\")", "令"},
        {"Format(#2024/1/31#, \"ggg\")", "令和"},
        {"Format(#2024/1/31#, \"e\")", "6"},
        {"Format(#2024/1/31#, \"ee\")", "06"},
        {"Format(#2024/1/31#, \"ggge年m月d日\")", "令和6年1月31日"},
        {"Format(#2024/1/31#, \"w\")", "4"},
        {"Format(#2024/1/31#, \"ww\")", "5"},
        {"Format(#2024/1/31#, \"q\")", "1"},
        {"Format(#2024/1/31#, \"y\")", "31"},
        {"Format(#2019/5/1#, \"ggge年\")", "令和1年"},
        {"Format(#2019/4/30#, \"ggge年\")", "平成31年"},
        {"Format(#2019/5/1#, \"y q ww\")", "121 2 18"},
        {"Format(#2024/12/31#, \"y q ww w\")", "366 4 53 3"},
        {"Format(#2024/12/31#, \"ww\", 2, 2)", "1"},  // already the next year's first four-day week
        {"Format(#1989/1/7#, \"gge年 ee\")", "昭64年 64"},
        {"Format(#1989/1/8#, \"ggge年\")", "平成1年"},
        {"Format(#1989/1/7#, \"aaaa w ww y\")", "土曜日 7 1 7"},
        {"DatePart(\"ww\", \"2024/12/31\")", "53"},
        {"DatePart(\"ww\", #2024/1/31#)", "5"},
        {"DatePart(\"ww\", #1989/1/7#)", "1"},
        {"DatePart(\"ww\", #2000/12/31#)", "54"},
        {"DatePart(\"ww\", #2021/1/1#, 2, 2)", "53"},  // before the first four-day week
        {"Format(\"abc\", \">\")", "ABC"},
        {"Format(\"AbC\", \"<\")", "abc"},
        {"Format(\"ａｂ\", \">\")", "ＡＢ"},
        {"Format(\"abc\", \"@@@@@\")", "  abc"},
        {"Format(\"abc\", \"!@@@@@\")", "abc  "},
        {"Format(\"abc\", \"&&&&&\")", "abc"},
        {"Format(\"abcdef\", \"@@@\")", "abcdef"},
        {"Format(\"ab\", \"(@@@)\")", "( ab)"},
        {"Format(12, \"@@@@\")", "  12"},
        {"Format(\"東京\", \"@@@\")", " 東京"},
        {"Format(Null, \"@;(なし)\")", "(なし)"},  // the second section serves Null
        {"Format(Null, \"@\")", ""},
        {"StrConv(\"あいう\", 24)", "ｱｲｳ"},
        {"Trim(\"　 a b　 \")", "a b"},
        {"Trim(Chr(9) & \"　a\")", "\t　a"},  // tabs stay
        {"Rnd(-1)", "0.224007"},  // a Single
        {"Rnd(-1) = Rnd(-1)", "-1"},
        {"Rnd(-2.5) = Rnd(-2.5)", "-1"},
        {"Rnd(-1) <> Rnd(-2)", "-1"},
        {"Rnd(-1) + Rnd(0) * 0 - Rnd(0)", "0"},  // 0 repeats the last value
    };
    for (const auto& c : cases) EXPECT_EQ(eval(c.expr), c.want) << c.expr;
    // The sequence after a negative argument repeats too.
    const std::string first = eval("Rnd(-7) & \" \" & Rnd() & \" \" & Rnd(1)");
    EXPECT_EQ(eval("Rnd(-7) & \" \" & Rnd() & \" \" & Rnd(1)"), first);
}

TEST(CalcExpression, Refusals) {
    const std::vector<std::string> fields = {"Group", "DatID", "A"};
    const char* bad[] = {
        "[Nope] * 2",       // not a field
        "Foo(1)",           // not a function
        "A * 2",            // a bare name is no field
        "$[gisarea] * 2",   // pseudo-fields by their exact names only
        "$[GisArea",        //
        "[A] * 2; DROP TABLE x",
        "'a'",
        "\"open",
        "([A] + 1",
        "[A] +",
        "",
        "1 / 0",
        "Sqr(-1)",
        "\"abc\" * 2",
        "Left(\"a\")",
        "Asc(\"\")",
        "#2024/13/1#",
    };
    for (const char* e : bad) EXPECT_NE(refusal(e, fields), "") << e;
    EXPECT_EQ(refusal("Abs([A])", fields), "");
    EXPECT_NE(refusal("[Nope]", fields).find("Nope"), std::string::npos);
}

const std::string overflow = "オーバーフローしました。";

// The result, or the error's description; an overflow must be error 6.
std::string outcome(const std::string& text, const std::vector<std::string>& fields = {},
                    const std::vector<CalcValue>& row = {}) {
    try {
        return eval(text, fields, row);
    } catch (const vb::Error& e) {
        if (e.description() == overflow) {
            EXPECT_EQ(e.number(), vb::Overflow) << text;
        }
        return e.description();
    }
}

// A Double that leaves its range stops the evaluation as ^ and Exp do, whichever path
// (plain arithmetic on numbers or the general one) evaluates the operator.
TEST(CalcExpression, ADoubleOutOfRangeIsOverflow) {
    struct Case {
        const char* expr;
        std::string want;  // the error's description, or the result
    } cases[] = {
        {"1E308 * 10", overflow},
        {"1E308 + 1E308", overflow},
        {"-1E308 - 1E308", overflow},
        {"1E308 / 1E-10", overflow},
        {"1E308*10 - 1E308*10", overflow},
        {"0 / 0", overflow},
        {"\"1E308\" * 10", overflow},  // through the general path
        {"IIf(1, 1E308, 0) + 1E308", overflow},
        {"2 ^ 1024", overflow},
        {"Exp(710)", overflow},
        {"1 / 0", "0 で除算しました。"},
        {"1E308 * 1", "1E+308"},
        {"1E308 + 1E308 - 1E308 > 0", overflow},
        {"-1E308 + 1E308", "0"},
        {"4.94065645841247E-324 / 2", "0"},  // underflow is no error
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.expr), c.want) << c.expr;
}

// Currency fields as the scripts typed them: + and - stay Currency whatever the other
// number, * too unless that is a Double, / never; a Currency result outside the range is
// the overflow error, on the plain path, the two-number shortcut (IIf) and the general one
// (text). Inside the range every ten-thousandth holds, and Currency is written with them.
TEST(CalcExpression, ACurrencyOutOfRangeIsOverflow) {
    const std::vector<std::string> fields = {"C", "N", "P", "Q", "X"};
    const auto currency = [](double d) { return CalcValue::number(d, CalcValue::Currency); };
    const std::vector<CalcValue> row = {currency(900000000000000), CalcValue::number(2, CalcValue::Whole),
                                        currency(1.2345), currency(1.5), currency(922337203685477.5)};
    struct Case {
        const char* expr;
        std::string want;
    } cases[] = {
        {"[C] * 2", overflow},
        {"[C] + [C]", overflow},
        {"-[C] - [C]", overflow},
        {"[C] * [N]", overflow},           // an integer field
        {"[N] * [C]", overflow},
        {"[C] * (1 + 1)", overflow},       // integers stay whole
        {"IIf(1, [C], 0) + [C]", overflow},
        {"[C] + \"900000000000000\"", overflow},
        {"[C] + 1E20", overflow},          // a Double that Currency cannot take
        {"[C] * 1", "900000000000000"},
        {"[C] * True", "-900000000000000"},
        {"[C] * 2.5", "2.25E+15"},         // times a Double is a Double
        {"[C] * 2147483648", "1.9327352832E+24"},  // past Long's range a literal is a Double
        {"[C] / 0.5", "1.8E+15"},
        {"[C] + 0.5", "900000000000000.5"},
        {"[P] * [Q]", "1.8518"},           // 1.85175, half to even at the fourth decimal
        {"[X]", "922337203685477.5"},
        {"-[X]", "-922337203685477.5"},
        // The last ten-thousandths of either end, which no Double holds: the nearest inside.
        {"[X] + 0.0807", "922337203685477.5"},
        {"-[X] - 0.0808", "-922337203685477.5"},
        {"[X] + 0.0808", overflow},
        {"-[X] - 0.0809", overflow},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.expr, fields, row), c.want) << c.expr;
}

TEST(CalcExpression, PseudoFieldsAreFoundByKind) {
    const Expression e("$[GisArea] + $[GisLength] + $[GisPosX] * 0 + $[GisPosY]", {});
    EXPECT_TRUE(e.uses(fieldcalc::Pseudo::Area));
    EXPECT_TRUE(e.uses(fieldcalc::Pseudo::Length));
    EXPECT_TRUE(e.uses(fieldcalc::Pseudo::PosX));
    EXPECT_TRUE(e.uses(fieldcalc::Pseudo::PosY));
    const double values[fieldcalc::kPseudoCount] = {10, 1, 5, 3};
    EXPECT_EQ(fieldcalc::ToText(e.Evaluate({}, values)), "14");
}

TEST(CalcInsert, AtTheCaret) {
    using modFieldCalc::InsertAtCaret;
    EXPECT_EQ(InsertAtCaret("ab", 1, " Abs( ) ").text, "a Abs( ) b");
    EXPECT_EQ(InsertAtCaret("ab", 1, " Abs( ) ").caret, 9);
    EXPECT_EQ(InsertAtCaret("", 0, " [A] ").text, " [A] ");
    EXPECT_EQ(InsertAtCaret("ab", 2, " & ").text, "ab & ");
    EXPECT_EQ(modFieldCalc::FunctionInsertText(0, "Abs"), " Abs( ) ");
    EXPECT_EQ(modFieldCalc::FunctionInsertText(3, "$[GisArea]"), " $[GisArea] ");
    EXPECT_EQ(modFieldCalc::FieldInsertText("名前"), " [名前] ");
    EXPECT_EQ(modFieldCalc::OperatorInsertText(4), " & ");
}

// ---- over attribute tables ----

struct FieldCalc : test::AnalysisFixture {
    Feedback feedback;

    // A_L with n rows: A = row number, T text, N whole number; in two groups.
    void table(int n) {
        makeLayer("L", mapcontrol::LTypePolygon, {"[A] DOUBLE", "[T] VARCHAR(10)", "[N] INTEGER"});
        for (int i = 1; i <= n; ++i) addRow("L", i % 2, i, {i, dao::Value(), i});
    }
    std::vector<std::string> dump() { return query("SELECT * FROM \"A_L\" ORDER BY rowid"); }
    modFieldCalc::CalcResult calc(const std::string& field, const std::string& expr, bool test) {
        return modFieldCalc::Calculate(db(), map(), "L", field, expr, test, feedback);
    }
    // Each expression, run into A and tested, overflows and no row changes.
    void overflowsIntoAChangingNothing(std::span<const char* const> exprs) {
        const auto before = dump();
        for (const char* e : exprs) {
            SCOPED_TRACE(e);
            const auto r = calc("A", e, false);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, "オーバーフローしました。");
            EXPECT_EQ(before, dump());
            EXPECT_EQ(calc("A", e, true).error, "オーバーフローしました。");
        }
    }
};

TEST_F(FieldCalc, TestThenRunOver250Rows) {
    table(250);
    const auto before = dump();
    auto r = calc("N", "=[A]*2\r\n+ 1", true);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rows, 100);
    ASSERT_EQ(r.results.size(), 100u);
    // Rows in [Group], [DatID] order: group 0 holds the even ids.
    EXPECT_EQ(r.results[0], "5");
    EXPECT_EQ(before, dump());

    r = calc("N", "=[A]*2\r\n+ 1", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.rows, 250);
    EXPECT_EQ(r.results.size(), 100u);
    EXPECT_EQ(modFieldCalc::UpdatedMessage(r.rows), "250件更新されました。");
    EXPECT_EQ(query("SELECT COUNT(*) FROM \"A_L\" WHERE \"N\" = \"A\" * 2 + 1"), std::vector<std::string>{"250"});
    EXPECT_EQ(query("SELECT typeof(\"N\") FROM \"A_L\" LIMIT 1"), std::vector<std::string>{"integer"});

    // Text into a text field, a number into it as its text.
    r = calc("T", "[A] / 4", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"T\" FROM \"A_L\" WHERE \"DatID\" = 3"), std::vector<std::string>{"0.75"});
}

// Rows stored in another order than [Group], [DatID]: a run shows the first 100 results in
// that order, each the value written into its row; drawn numbers included, whose preview
// must come from the very evaluation that was written.
TEST_F(FieldCalc, ARunShowsWhatItWroteInGroupOrder) {
    table(250);
    for (int id = 3; id <= 250; id += 3) db().Execute("UPDATE [A_L] SET [T] = ? WHERE [DatID] = ?", {std::to_string(id), id});
    struct Case {
        const char* field;
        const char* expr;
    } cases[] = {
        {"N", "[A]*2+1"},                       // numbers only
        {"N", "-[A] * [A] - 3"},                //
        {"N", "IIf([A] > 100, [A], 0 - [A])"},  // a function
        {"N", "Nz([T], 7) + 1"},                // text and Null in the row
        {"T", "[A] & \"x\""},                   // text into text
        {"N", "Int(Rnd() * 1000)"},             // a value drawn per row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        const auto tested = calc(c.field, c.expr, true);
        const auto r = calc(c.field, c.expr, false);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.rows, 250);
        const auto stored =
            query(std::string("SELECT \"") + c.field + "\" FROM \"A_L\" ORDER BY \"Group\", \"DatID\" LIMIT 100");
        EXPECT_EQ(r.results, stored);
        if (std::string(c.expr).find("Rnd") == std::string::npos) {
            EXPECT_EQ(r.results, tested.results);
        }
    }
}

TEST_F(FieldCalc, AnEmptyTable) {
    table(0);
    const auto r = calc("A", "[A] + 1", false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(modFieldCalc::UpdatedMessage(r.rows), "0件更新されました。");
    EXPECT_FALSE(modFieldCalc::ReadCurrentValues(db(), "L", "A").has_value());
}

TEST_F(FieldCalc, ARunThatFailsChangesNothing) {
    table(250);
    addRow("L", 1, 999, {0, dao::Value(), 0});
    const auto before = dump();
    struct Case {
        const char* name;
        const char* field;
        const char* expr;
    } cases[] = {
        {"division by zero at the last row", "N", "1000 / [A]"},
        {"a result without a value", "N", "IIf([A] = 0, [T], 1)"},
        {"a text the field's type refuses", "N", "\"x\" & [A]"},
        {"a value the field's range refuses", "N", "[A] * 1e12"},
        {"too long for the text field", "T", "\"12345678901\""},
        {"an unknown name", "N", "[Nope] + 1"},
        {"a semicolon", "N", "[A]; DELETE FROM A_L"},
        {"a quote", "N", "[A] & '"},
        {"a pseudo-field in other letter case", "N", "$[GISAREA]"},
        {"no such target field", "Nope", "[A]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = calc(c.field, c.expr, false);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(before, dump());
    }
}

// A result out of the Double range is no value to write: the run stops with the error and
// every row keeps its value, whether the run went as one update or row by row.
TEST_F(FieldCalc, ARunWhoseDoubleOverflowsChangesNothing) {
    table(2);
    addRow("L", 1, 3, {1.7976931348623157E308, dao::Value(), 0});
    // [A] is the Double field, the last row holds the largest Double.
    const char* exprs[] = {"[A] * 2", "[A] + [A]", "[A] / 0.5", "-[A] - [A]", "Nz([T], 1) * [A] * 2"};
    overflowsIntoAChangingNothing(exprs);
}

// As with Double: a run whose Currency arithmetic leaves the range changes no row, through
// the run over stored numbers and through the general evaluation.
TEST_F(FieldCalc, ARunWhoseCurrencyOverflowsChangesNothing) {
    makeLayer("L", mapcontrol::LTypePolygon, {"[A] DOUBLE", "[T] VARCHAR(10)", "[C] CURRENCY"});
    addRow("L", 1, 1, {1, dao::Value(), 1});
    addRow("L", 1, 2, {2, dao::Value(), 900000000000000});
    const char* exprs[] = {"[C] * 2", "[C] + [C]", "-[C] - [C]", "Nz([T], 1) * [C] * 2"};
    overflowsIntoAChangingNothing(exprs);
    // Times a Double it is a Double, which the Double field takes.
    const auto r = calc("A", "[C] * 2.5", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT [A] FROM [A_L] ORDER BY [DatID]"), (std::vector<std::string>{"2.5", "2.25e+15"}));
}

// The ends of Currency's range go into a Currency field as they are, from the field itself
// and from a literal, and into text with all their decimals; a number past them is refused.
TEST_F(FieldCalc, TheEndsOfTheCurrencyRangeAreStoredAsTheyAre) {
    makeLayer("L", mapcontrol::LTypePolygon, {"[C] CURRENCY", "[T] VARCHAR(30)"});
    const double ends[] = {922337203685477.25, 922337203685477.5, -922337203685477.5};
    for (int i = 0; i < 3; ++i) addRow("L", 1, i + 1, {ends[i], dao::Value()});
    const auto stored = [&] { return query("SELECT printf('%!.4f', [C]) || '|' || ifnull([T], '') FROM [A_L] ORDER BY [DatID]"); };
    struct Case {
        const char* field;
        const char* expr;
        std::vector<std::string> want;
    } cases[] = {
        {"C", "[C]", {"922337203685477.25|", "922337203685477.5|", "-922337203685477.5|"}},
        {"C", "-[C] * 1", {"-922337203685477.25|", "-922337203685477.5|", "922337203685477.5|"}},
        {"T", "[C]", {"-922337203685477.25|-922337203685477.25", "-922337203685477.5|-922337203685477.5",
                      "922337203685477.5|922337203685477.5"}},
        {"C", "922337203685477.5", {"922337203685477.5|-922337203685477.25", "922337203685477.5|-922337203685477.5",
                                    "922337203685477.5|922337203685477.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        const auto r = calc(c.field, c.expr, false);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(stored(), c.want);
    }
    const auto before = dump();
    const auto r = calc("C", "922337203685478", false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("データ型の変換エラーです。", 0), 0u) << r.error;
    EXPECT_EQ(before, dump());
}

TEST_F(FieldCalc, CurrentValuesOfThePreview) {
    table(250);
    const auto v = modFieldCalc::ReadCurrentValues(db(), "L", "A");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->rowCount, 250);
    ASSERT_EQ(v->values.size(), 100u);
    EXPECT_EQ(v->values[0], "2");
    const auto t = modFieldCalc::ReadCurrentValues(db(), "L", "T");
    EXPECT_EQ(t->values[0], "");  // Null shows empty
    EXPECT_EQ(modTally::AttributeFields(db(), "L"), (std::vector<std::string>{"A", "T", "N"}));
}

TEST_F(FieldCalc, PseudoFieldsFromTheMap) {
    makeLayer("L", mapcontrol::LTypePolygon, {"[A] DOUBLE", "[X] DOUBLE"});
    // 1.1 x 1.1 = 1.21 and a 0.0015 x 1 sliver: areas formatted to three decimals first.
    addPolygon("L", 1, 1, rect(0, 0, 1.1, 1.1));
    addPolygon("L", 1, 2, rect(10, 10, 10.0015, 11));
    addRow("L", 1, 1, {0, 0});
    addRow("L", 1, 2, {0, 0});
    auto r = calc("A", "$[GisArea]*2", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"A\" FROM \"A_L\" ORDER BY \"DatID\""), (std::vector<std::string>{"2.42", "0.004"}));

    // Area and length of one feature in one expression.
    r = calc("A", "$[GisArea] + $[GisLength]", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"A\" FROM \"A_L\" WHERE \"DatID\" = 1"), std::vector<std::string>{"5.61"});

    // The centre: stored X with three decimals in a plane project ...
    r = calc("X", "$[GisPosX]", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"X\" FROM \"A_L\" WHERE \"DatID\" = 2"), std::vector<std::string>{"10.001"});
    // ... the longitude with six decimals in a latitude/longitude project.
    modGlobal::ProjCoordType = 0;
    map().KvrDelLayDat("L");
    addPolygon("L", 1, 1, rect(3000040, 4200000, 3000080, 4200060));
    addPolygon("L", 1, 2, rect(3000000, 4200000, 3000001, 4200001));
    r = calc("X", "$[GisPosX]", false);
    ASSERT_TRUE(r.ok) << r.error;
    // (3000040 + 3000080 + 3000080 + 3000040) / 4 / 80000 + 100 = 137.50075
    EXPECT_EQ(query("SELECT \"X\" FROM \"A_L\" WHERE \"DatID\" = 1"), std::vector<std::string>{"137.50075"});
    r = calc("X", "$[GisPosY]", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"X\" FROM \"A_L\" WHERE \"DatID\" = 1"), std::vector<std::string>{"35.00025"});
}

// A polygon's length is the perimeters of its rings, and its area tells a hole from a second
// part by which lies inside which, whichever way each is wound.
TEST_F(FieldCalc, PseudoFieldsOfPolygonsOfSeveralRings) {
    makeLayer("L", mapcontrol::LTypePolygon, {"[A] DOUBLE", "[X] DOUBLE"});
    auto join = [](test::Ring a, test::Ring b, bool turned) {
        if (turned) std::reverse(b.x.begin(), b.x.end()), std::reverse(b.y.begin(), b.y.end());
        a.x.insert(a.x.end(), b.x.begin(), b.x.end());
        a.y.insert(a.y.end(), b.y.begin(), b.y.end());
        return a;
    };
    addPolygon("L", 1, 1, join(rect(0, 0, 100, 100), rect(40, 40, 60, 60), true));    // a hole
    addPolygon("L", 1, 2, join(rect(0, 0, 100, 100), rect(40, 40, 60, 60), false));   // wound like its outer ring
    addPolygon("L", 1, 3, join(rect(0, 0, 100, 100), rect(200, 0, 250, 50), true));  // apart, wound like a hole
    for (int id = 1; id <= 3; ++id) addRow("L", 1, id, {0, 0});
    auto r = calc("A", "$[GisArea]", false);
    ASSERT_TRUE(r.ok) << r.error;
    r = calc("X", "$[GisLength]", false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(query("SELECT \"A\" || ' ' || \"X\" FROM \"A_L\" ORDER BY \"DatID\""),
              (std::vector<std::string>{"9600.0 480.0", "9600.0 480.0", "12500.0 600.0"}));
}

// ---- the window ----

TEST_F(FieldCalc, TheWindow) {
    table(250);
    modGlobal::Layers[1].Name = "区画";
    frmFieldCalc f(map());
    f.gLayCode = "L";
    f.Form_Load();
    EXPECT_EQ(f.Text2->text(), "区画");
    EXPECT_EQ(f.cmbAtrFld->currentText(), "A");
    EXPECT_EQ(f.vaSpread1->maxRows(), 100);
    EXPECT_EQ(f.vaSpread1->text(1, 1), "2");
    ASSERT_EQ(f.LstAtrFld->count(), 4);
    EXPECT_EQ(f.LstAtrFld->item(0)->text(), "ID");
    EXPECT_EQ(f.List1->count(), 13);

    // Insertion at the caret; a selection is not replaced.
    f.txtCalc->setPlainText("ab");
    QTextCursor c = f.txtCalc->textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    f.txtCalc->setTextCursor(c);
    f.List1->setCurrentRow(0);
    f.List1_Click();
    EXPECT_EQ(f.StatusBar1->currentMessage(), "Abs(number)");
    f.Command3->click();
    EXPECT_EQ(f.txtCalc->toPlainText(), "a Abs( ) b");
    EXPECT_EQ(f.txtCalc->textCursor().position(), 9);
    f.cmdCalc[4]->click();
    EXPECT_EQ(f.txtCalc->toPlainText(), "a Abs( )  & b");
    f.Option1[3]->click();
    EXPECT_EQ(f.List1->count(), 4);
    f.List1->setCurrentRow(0);
    f.Command3->click();
    EXPECT_EQ(f.txtCalc->toPlainText(), "a Abs( )  &  $[GisArea] b");
    f.LstAtrFld->setCurrentRow(2);
    f.Command2->click();
    EXPECT_EQ(f.txtCalc->toPlainText(), "a Abs( )  &  $[GisArea]  [T] b");

    // Test and run; only a run that wrote rows says the layer's rows changed.
    std::vector<std::int32_t> changed;
    QObject context;
    QObject::connect(&Events(), &ProjectEvents::attributesChanged, &context,
                     [&](std::int32_t layer) { changed.push_back(layer); });
    f.cmbAtrFld->setCurrentIndex(2);
    f.txtCalc->setPlainText("[A] * 3");
    f.Command4->click();
    EXPECT_EQ(f.vaSpread1->text(2, 100), QString::number(3 * 200));
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(modGlobal::IsModified);
    f.Command1->click();
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"250件更新されました。"});
    EXPECT_TRUE(modGlobal::IsModified);
    boxes.clear();
    f.txtCalc->setPlainText("[Nope]");
    f.Command1->click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Nope"), std::string::npos);
    EXPECT_EQ(changed, std::vector<std::int32_t>{1});
}

// Everything the window holds shows at the size it opens with: the layer's long name, the
// captions, an address and its test result in the preview, the function list of every
// category.
TEST_F(FieldCalc, TheWindowShowsAllItHoldsAtItsSize) {
    table(3);
    exec("UPDATE \"A_L\" SET \"T\" = '東京都千代田区霞が関一丁目' WHERE \"DatID\" = 2");
    modGlobal::Layers[1].Name = "都市計画基本図.道路縁";
    frmFieldCalc f(map());
    f.gLayCode = "L";
    f.Form_Load();
    f.show();
    f.cmbAtrFld->setCurrentIndex(1);
    f.txtCalc->setPlainText("[T] & \"３番２号\"");
    f.Command4->click();
    ASSERT_EQ(f.vaSpread1->text(2, 1), "東京都千代田区霞が関一丁目３番２号");
    for (int category = 0; category < 4; ++category) {
        f.Option1[static_cast<std::size_t>(category)]->click();
        QApplication::processEvents();
        EXPECT_EQ(test::CutOffContents(f), std::vector<std::string>{}) << "category " << category;
        for (int row = 0; row < f.List1->count(); ++row)
            EXPECT_LE(f.List1->visualItemRect(f.List1->item(row)).right(), f.List1->viewport()->width())
                << f.List1->item(row)->text().toStdString();
    }
}

}  // namespace
}  // namespace dorn