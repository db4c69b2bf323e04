// The field-name rules as one table of names, and the renumbering of the places that
// store a field by its position when fields before it are deleted.

#include <gtest/gtest.h>

#include "app/layerprops/fields/field_names.h"

using namespace dorn::fieldNames;

namespace {

// The expected messages mix half-width and full-width kana and are compared byte for byte, so an
// editor that normalises the text would break the tests.
const std::string kLong = "属性ﾌｨｰﾙﾄﾞ名が長すぎます。";
const std::string kBlank = "属性ﾌｨｰﾙﾄﾞ名に空白のデータがあります。";
const std::string kNumber = "属性ﾌｨｰﾙﾄﾞ名には数値を指定できません。";
const std::string kDup = "属性ﾌｨｰﾙﾄﾞ名が重複しています。";
const std::string kChar = "属性ﾌｨｰﾙﾄﾞ名に使用できない文字が含まれます。";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Each case checks one name against the names in the rows before it; an empty message means the
// name is accepted.
TEST(FieldNames, EachRuleByItsMessage) {
    struct Case {
        std::string name;
        std::vector<std::string> earlier;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"名称", {}, ""},
        {repeat("a", 100), {}, ""},
        {repeat("a", 101), {}, kLong},
        {repeat("名", 100), {}, ""},  // characters, not bytes
        {repeat("名", 101), {}, kLong},
        {" a", {}, kChar},  // the space is a forbidden character, the name is not blank
        {"a ", {}, kChar},
        {"   ", {}, kBlank},
        {"", {}, kBlank},
        {"123", {}, kNumber},
        {"1.5", {}, kNumber},
        {"-2", {}, kNumber},
        {"a.b", {}, kChar},
        {"ａ．ｂ", {}, ""},  // full-width marks are allowed
        {"a　b", {}, kChar},  // ideographic space
        {"Name", {"name"}, ""},  // case-sensitive
        {"name", {"x", "name"}, kDup},
        {"a]", {}, kChar},
        {"a'b", {}, kChar},
        {"a\tb", {}, kChar},
        {"a\nb", {}, kChar},
        {"a_b-c", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldNameRefusal(c.name, c.earlier), c.message) << c.name;
    // The order of the rules: a long name of digits is too long before it is a number.
    EXPECT_EQ(FieldNameRefusal(repeat("1", 101), {}), kLong);
    // "12" is both a number and a duplicate, and the number rule answers first.
    EXPECT_EQ(FieldNameRefusal("12", {"12"}), kNumber);
    // Each character is tried behind an "a", so the name is never blank. A failure prints the
    // character's code, since several of them cannot be seen.
    for (char c : std::string(" ',#%><!.[]*$;:?^()+\\\"\t\r\n"))
        EXPECT_TRUE(HasForbiddenCharacter(std::string("a") + c)) << int(c);
}

TEST(FieldNames, ListReportsTheFirstFailingRow) {
    // "Name" and "name" may stand in one list for this check, though the database refuses such a
    // pair.
    EXPECT_FALSE(CheckFieldNames({"名称", "Name", "name"}).has_value());
    const auto refusal = CheckFieldNames({"名称", "a.b", "123", "名称"});
    ASSERT_TRUE(refusal.has_value());
    // Rows count from 0, so "a.b" is row 1. The number in row 2 and the repeated 名称 in row 3 are
    // not reported.
    EXPECT_EQ(refusal->row, 1u);
    EXPECT_EQ(refusal->message, kChar);
    const auto dup = CheckFieldNames({"名称", "種別", "名称"});
    ASSERT_TRUE(dup.has_value());
    // A duplicate is reported at its second appearance, since each name is compared only with the
    // ones before it.
    EXPECT_EQ(dup->row, 2u);
    EXPECT_EQ(dup->message, kDup);
}

TEST(FieldRenumbering, LaterFieldsMoveUpDeletedOnesVanish) {
    // Fields 2 and 4 are deleted. A number drops by the count of deleted fields before it: 3
    // becomes 2, 5 becomes 3 and 9 becomes 7. A deleted field gives 0, and 0, meaning no field,
    // stays 0.
    const FieldRenumbering r({2, 4});
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 0}, {3, 2}, {4, 0}, {5, 3}, {9, 7}};
    for (auto [from, to] : cases) EXPECT_EQ(r.NewNumber(from), to) << from;
}

TEST(FieldRenumbering, KeyExpressions) {
    const FieldRenumbering r({2});
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"3", "2"},
        {"1+3", "1+2"},
        {"1\"-\"4", "1\"-\"3"},
        {" 3 \"2\" 1", " 2 \"2\" 1"},  // digits inside quotes are text
        {"2", std::nullopt},
        {"1+2", std::nullopt},
        {"", ""},
        {"\"x\"", "\"x\""},
    };
    // One deleted field takes the whole expression with it: 1+2 gives no value, not a shortened 1.
    // Quotes, blanks and plus signs are kept as they were.
    for (const auto& [expr, want] : cases) EXPECT_EQ(RenumberKeyExpression(expr, r), want) << expr;
    // Lists the field numbers in order of appearance, with the quoted hyphen, the plus sign and
    // the blanks left out.
    EXPECT_EQ(KeyExpressionFields("1\"-\"3+ 5 "), (std::vector<std::int32_t>{1, 3, 5}));
}

TEST(FieldRenumbering, UsesAndReferences) {
    FieldReferences refs;
    refs.AtrLabNo = 3;
    refs.ConditionFields = {0, 3};  // fields 1 and 4
    refs.AtrKeys = {"1\"-\"4", "5"};
    EXPECT_TRUE(UsesOfField(refs, 2).empty());
    EXPECT_EQ(UsesOfField(refs, 3), (std::vector<std::string>{"ラベル"}));
    // Field 1 is condition position 0 and also the first number of the key 1"-"4, so both uses are
    // named, conditions before link keys.
    EXPECT_EQ(UsesOfField(refs, 1), (std::vector<std::string>{"サブレイヤの条件", "外部データのリンクキー"}));
    EXPECT_EQ(FieldInUseMessage("種別", UsesOfField(refs, 4)),
              "項目「種別」はサブレイヤの条件、外部データのリンクキーで使われているため削除できません。");

    // Without field 2, label 3 becomes 2, and the key 5 becomes 4. Condition position 3 is field
    // 4, which becomes field 3 and is stored as 2.
    const auto after = Renumber(refs, FieldRenumbering({2}));
    EXPECT_EQ(after.AtrLabNo, 2);
    EXPECT_EQ(after.ConditionFields, (std::vector<std::int16_t>{0, 2}));
    EXPECT_EQ(after.AtrKeys, (std::vector<std::string>{"1\"-\"3", "4"}));
    refs.AtrLabNo = 0;
    // 0 stands for no label field and must not drop below zero when fields are deleted.
    EXPECT_EQ(Renumber(refs, FieldRenumbering({1, 2})).AtrLabNo, 0);
}

}  // namespace
