/*
 * Checks the functions that carry Jet's SQL dialect and its Like, Val and Format rules, by
 * comparing each input with an exact expected result. No database is opened and no state is
 * shared, so the tests can run in any order. The translation tests also tie translateSql to the
 * quoting helpers, whose output it has to accept.
 */
#include <gtest/gtest.h>

#include "common/dao/dao.h"
#include "common/dao/jet_sql.h"

using namespace dorn::dao;

// Outputs are compared to the character, spaces included: & becomes || with a blank on each side,
// next to the blanks already there. Text in double quotes changes its quoting, so "a""b'c" is read
// as a"b'c and written as 'a"b''c'. Nothing inside quoted text is translated.
TEST(JetSql, TranslatesTheProgramsDialect) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"SELECT * FROM T_レイヤ ORDER BY [No]", "SELECT * FROM T_レイヤ ORDER BY \"No\""},
        {"SELECT [a]]b] FROM [x\"y]", "SELECT \"a]b\" FROM \"x\"\"y\""},
        {"WHERE Code='a''b'", "WHERE Code='a''b'"},
        {"WHERE Code=\"a\"\"b'c\"", "WHERE Code='a\"b''c'"},
        {"DELETE * FROM T_検索 WHERE [Index]=3", "DELETE FROM T_検索 WHERE \"Index\"=3"},
        {"delete  *  from x", "delete  from x"},
        {"DELETE [A_1].* FROM [A_1]", "DELETE FROM \"A_1\""},
        {"DELETE FROM x", "DELETE FROM x"},
        {"SELECT a*b FROM t", "SELECT a*b FROM t"},
        {"WHERE [Visible]=True AND x=false", "WHERE \"Visible\"=-1 AND x=0"},
        {"WHERE Trueness=1", "WHERE Trueness=1"},
        {"SELECT [a] & 'x' & [b]", "SELECT \"a\"  ||  'x'  ||  \"b\""},
        {"SELECT DISTINCTROW a FROM t", "SELECT DISTINCT a FROM t"},
        {"WHERE d=#12/31/2003#", "WHERE d='2003-12-31'"},
        {"WHERE d>=#2004/2/29 13:05#", "WHERE d>='2004-02-29 13:05:00'"},
        {"WHERE s='#1#' AND t='[x]' AND u='&'", "WHERE s='#1#' AND t='[x]' AND u='&'"},
        // Outside text, -- and /* stay arithmetic instead of starting a comment.
        {"SELECT 5--3", "SELECT 5- -3"},
        {"SELECT 6/*2", "SELECT 6/ *2"},
        {"WHERE [No]=?", "WHERE \"No\"=?"},
    };
    for (const auto& c : cases) EXPECT_EQ(translateSql(c.in), c.out) << c.in;
}

TEST(JetSql, RefusesUnterminatedPieces) {
    // The last three dates are closed properly but name no real day or hour, and they count as
    // syntax errors too.
    for (const char* bad : {"WHERE a='x", "WHERE a=\"x", "SELECT [a FROM t", "WHERE d=#1/2/2003", "WHERE d=#2/30/2003#",
                            "WHERE d=#13/1/2003#", "WHERE d=#1/1/2003 25:00#"}) {
        try {
            translateSql(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), err::SyntaxError) << bad;
        }
    }
}

TEST(JetSql, QuotedNamesSurviveAnyCharacters) {
    for (std::string name : {"a]b", "a'b", "a\"b", "a;b", "]]", "x] ; DROP TABLE t; --", "レイヤ[1]"}) {
        EXPECT_EQ(translateSql(bracketName(name)), quoteIdentifier(name)) << name;
        // Text that is already quoted passes through unchanged, even when it holds brackets,
        // semicolons or comment marks.
        EXPECT_EQ(translateSql(quoteText(name)), quoteText(name)) << name;
    }
}

// A ? takes one character, not one byte, so 道路 needs two. The signs % and _ are plain characters
// here, unlike in SQL's own LIKE. Matching "abcabd" with "*abd" means trying the star again after
// the first "ab" fails at c.
TEST(JetSql, LikeWildcards) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"abc", "a*", true},     {"abc", "*c", true},     {"abc", "a?c", true},   {"ac", "a?c", false},
        {"ABC", "a*c", true},    {"a1c", "a#c", true},    {"abc", "a#c", false},  {"abc", "a[c-z]c", false},
        {"abc", "a[b]c", true},  {"axc", "a[!b]c", true}, {"abc", "a[!b]c", false}, {"", "*", true},
        {"", "?", false},        {"道路中心線", "道路*", true}, {"道路", "??", true}, {"道路", "?", false},
        {"a*b", "a[*]b", true},  {"aXb", "a[*]b", false}, {"abcabd", "*abd", true}, {"abcab", "*abd", false},
        {"50%", "50%", true},    {"500", "50%", false},   {"a_c", "a_c", true},   {"abc", "a_c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(jetLike(c.text, c.pattern), c.match) << c.text << " Like " << c.pattern;
}

// Blanks between digits are skipped, and reading stops at the first character that cannot continue
// the number: "1e" has no exponent digits and gives 1.
TEST(JetSql, ValReadsTheLeadingNumber) {
    struct Case {
        const char* in;
        double out;
    };
    const Case cases[] = {{"12", 12},      {"  1 2 3", 123}, {"-3.5abc", -3.5}, {"abc", 0},  {"", 0},
                          {"1e3", 1000},   {"1e", 1},        {"&H1F", 31},      {"&o17", 15}, {".5", 0.5},
                          {"2.5.1", 2.5},  {"+7", 7}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(jetVal(c.in), c.out) << c.in;
}

// Halves round away from zero, so -1.25 becomes -1.3, and a result that rounds to zero loses its
// sign.
TEST(JetSql, FormatPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* out;
    };
    const Case cases[] = {
        {7, "0000", "0007"},          {12345, "0000", "12345"},     {2.5, "0", "3"},
        {0.125, "0.00", "0.13"},      {3.14159, "00.0000", "03.1416"}, {0.5, "#.00", ".50"},
        {-1.25, "0.0", "-1.3"},       {1234567.891, "#,##0.00", "1,234,567.89"},
        {12.5, "000000.000", "000012.500"}, {1.5, "#.####", "1.5"}, {-0.0001, "0.00", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(jetFormat("", true, c.value, c.pattern), c.out) << c.value << " " << c.pattern;
    // With false as second argument the text is formatted and the number ignored. In a date
    // pattern mm is the month and nn the minutes; text that is no number comes back as it is.
    EXPECT_EQ(jetFormat("2003-04-05 06:07:08", false, 0, "yyyy/mm/dd"), "2003/04/05");
    EXPECT_EQ(jetFormat("2003-04-05 06:07:08", false, 0, "yyyy/m/d hh:nn:ss"), "2003/4/5 06:07:08");
    EXPECT_EQ(jetFormat("12", false, 0, "0000"), "0012");
    EXPECT_EQ(jetFormat("abc", false, 0, "0000"), "abc");
}
