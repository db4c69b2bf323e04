/*
 * Checks the two halves of key linking: building a key from numbered fields and quoted separators,
 * and matching text against a wildcard pattern. Expressions are normalised first in the table
 * test, then evaluated under a strict or a lenient rule.
 */
#include <gtest/gtest.h>

#include "app/attributes/modLinkKeys.h"

using namespace dorn::modLinkKeys;

// A separator belongs to the field after it: with field 2 empty the "-" goes too, while an empty
// field 1 leaves "-B".
TEST(LinkKeys, ExpressionsJoinFieldsAndSeparators) {
    struct Case {
        const char* expression;
        std::vector<std::string> values;  // field 1 first
        const char* key;
    } cases[] = {
        {"1\"-\"2", {"A", ""}, "A"},
        {"1\"-\"2", {"A", "B"}, "A-B"},
        {"1\"-\"2", {"", "B"}, "-B"},
        {"1+2", {"A", "B"}, "AB"},
        {"1\"\"2", {"A", "B"}, "AB"},
        {"1\"+\"2", {"A", "B"}, "A+B"},
        {"3", {"x", "y", "z"}, "z"},
        {" 2 ", {"x", "y"}, "y"},
        {"2\"/\"3\"-\"1", {"c", "a", "b"}, "a/b-c"},
    };
    for (const auto& c : cases) {
        // Fields count from 1, so slot 0 is a filler.
        std::vector<std::string> values = {""};
        values.insert(values.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(EvaluateKeyExpression(NormalizeKeyExpression(c.expression), values, KeyRule::Strict), c.key)
            << c.expression;
    }
    // In 12"-"13 the separator follows field 13.
    std::vector<std::string> many(14);
    many[12] = "L";
    // A decoy: reading "12" as field 1 and then field 2 would bring "one" into the key.
    many[1] = "one";
    EXPECT_EQ(EvaluateKeyExpression("12\"-\"13", many, KeyRule::Strict), "L");
    many[13] = "R";
    EXPECT_EQ(EvaluateKeyExpression("12\"-\"13", many, KeyRule::Strict), "L-R");
}

TEST(LinkKeys, UnusableExpressionsByRule) {
    const std::vector<std::string> values = {"", "A"};
    // A separator with no field after it; a field beyond the values.
    EXPECT_EQ(EvaluateKeyExpression("1\"-\"", values, KeyRule::Strict), std::nullopt);
    // Lenient keeps the dangling separator and reads a missing field as empty, where Strict gives
    // no key.
    EXPECT_EQ(EvaluateKeyExpression("1\"-\"", values, KeyRule::Lenient), "A-");
    EXPECT_EQ(EvaluateKeyExpression("5", values, KeyRule::Strict), std::nullopt);
    EXPECT_EQ(EvaluateKeyExpression("5", values, KeyRule::Lenient), "");
}

// A star counts only at the ends, so "a*c" matches just itself. "*B*" finds "abc" and ignores
// letter width too, but "*BC" and "ab*" respect case.
TEST(LinkKeys, MatchWildcardPatternFirst) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"", "anything", true}, {"*", "", true},     {"**", "x", true},      {"ab*", "abc", true},
        {"ab*", "ABc", false},  {"*BC", "abc", false}, {"*B*", "abc", true},  {"a*c", "abc", false},
        {"a*c", "a*c", true},   {"*ｔｏ*", "Tokyo", true}, {"*ｶﾞｽ*", "都市ガス", true}, {"東京", "東京", true},
        {"東京", "東京都", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchWildcard(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}
