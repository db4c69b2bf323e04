/*
 * Pins down, by exact string comparison, how translateSql rewrites a bracket-and-hash SQL dialect
 * into one with double-quoted names, single-quoted text and || for joining. A table of statements
 * gives the accepted rewrites, and a list of malformed pieces must throw Error with the
 * SyntaxError number. The quoting helpers are also run through translateSql, since a name or text
 * they wrap has to come out intact. dialectLike is tested apart from the translator, on pairs of
 * text and pattern.
 */
#include <gtest/gtest.h>

#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"

using namespace dorn::dao;

TEST(SqlDialect, TranslatesTheProgramsDialect) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Spacing is part of the expected output: & becomes || with a space added on each side, so
    // "[a] & 'x'" ends up with two spaces there. Dates are read month first, or year first when
    // the year leads, and are zero-padded: 2004/2/29 13:05 gives 2004-02-29 13:05:00.
    const Case cases[] = {
        {"SELECT * FROM T_レイヤ ORDER BY [No]", "SELECT * FROM T_レイヤ ORDER BY \"No\""},
        {"SELECT [a]]b] FROM [x\"y]", "SELECT \"a]b\" FROM \"x\"\"y\""},
        {"WHERE Code='a''b'", "WHERE Code='a''b'"},
        {"WHERE Code=\"a\"\"b'c\"", "WHERE Code='a\"b''c'"},
        {"DELETE * FROM T_検索 WHERE [Index]=3", "DELETE FROM T_検索 WHERE \"Index\"=3"},
        {"delete  *  from x", "delete  from x"},
        {"DELETE [A_1].* FROM [A_1]", "DELETE FROM \"A_1\""},
        {"DELETE [a]]b].* FROM [a]]b]", "DELETE FROM \"a]b\""},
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
        // Val of nothing but Format is one call; anything else inside Val keeps both.
        {"SELECT Sum(Val(Format([x], \"0.00\"))) AS s", "SELECT Sum(dorn_val_format(\"x\", '0.00')) AS s"},
        {"SELECT val ( format(Format(a),'0') ) ", "SELECT dorn_val_format(Format(a),'0') "},
        {"SELECT Val(Format(Val(Format(a, '0')), '0'))", "SELECT dorn_val_format(dorn_val_format(a, '0'), '0')"},
        {"SELECT Val(Format(a, '0') & 'x')", "SELECT Val(Format(a, '0')  ||  'x')"},
        {"SELECT Val(Formats(a)), Val([Format](a)), t.Val(Format(a))",
         "SELECT Val(Formats(a)), Val(\"Format\"(a)), t.Val(Format(a))"},
        {"SELECT 'Val(Format(a))', [Val(Format(a))]", "SELECT 'Val(Format(a))', \"Val(Format(a))\""},
        {"SELECT Val(Format(a, ')'))", "SELECT dorn_val_format(a, ')')"},
    };
    for (const auto& c : cases) EXPECT_EQ(translateSql(c.in), c.out) << c.in;
}

TEST(SqlDialect, RefusesUnterminatedPieces) {
    // The first four leave a quote, bracket or hash open. The last three are closed but name no
    // real moment: 30 February, month 13 and hour 25.
    for (const char* bad : {"WHERE a='x", "WHERE a=\"x", "SELECT [a FROM t", "WHERE d=#1/2/2003", "WHERE d=#2/30/2003#",
                            "WHERE d=#13/1/2003#", "WHERE d=#1/1/2003 25:00#"}) {
        try {
            translateSql(bad);
            // Reached only when translateSql returns, so accepting a malformed piece fails the
            // test instead of passing silently.
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), err::SyntaxError) << bad;
        }
    }
}

TEST(SqlDialect, QuotedNamesSurviveAnyCharacters) {
    for (std::string name : {"a]b", "a'b", "a\"b", "a;b", "]]", "x] ; DROP TABLE t; --", "レイヤ[1]"}) {
        EXPECT_EQ(translateSql(bracketName(name)), quoteIdentifier(name)) << name;
        // Text from quoteText is already in the output form, so translating it must change
        // nothing, even with brackets, semicolons or -- inside.
        EXPECT_EQ(translateSql(quoteText(name)), quoteText(name)) << name;
    }
}

TEST(SqlDialect, LikeWildcards) {
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    };
    // Brackets make a wildcard literal, % and _ have no special meaning, and ? takes one
    // character, not one byte, so 道路 needs two. For "abcabd" against "*abd" the star must give up
    // its first try at "abc" and move on to the second "ab".
    const Case cases[] = {
        {"abc", "a*", true},     {"abc", "*c", true},     {"abc", "a?c", true},   {"ac", "a?c", false},
        {"ABC", "a*c", true},    {"a1c", "a#c", true},    {"abc", "a#c", false},  {"abc", "a[c-z]c", false},
        {"abc", "a[b]c", true},  {"axc", "a[!b]c", true}, {"abc", "a[!b]c", false}, {"", "*", true},
        {"", "?", false},        {"道路中心線", "道路*", true}, {"道路", "??", true}, {"道路", "?", false},
        {"a*b", "a[*]b", true},  {"aXb", "a[*]b", false}, {"abcabd", "*abd", true}, {"abcab", "*abd", false},
        {"50%", "50%", true},    {"500", "50%", false},   {"a_c", "a_c", true},   {"abc", "a_c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dialectLike(c.text, c.pattern), c.match) << c.text << " Like " << c.pattern;
}
