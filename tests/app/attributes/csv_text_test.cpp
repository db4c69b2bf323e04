#include <gtest/gtest.h>

#include "app/attributes/csv_text.h"

using namespace dorn;

TEST(CsvText, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        const char* field;
        const char* written;
    } cases[] = {{"plain", "plain"},        {"", ""},
                 {"a,b", "\"a,b\""},        {"say \"x\"", "\"say \"\"x\"\"\""},
                 {"a\r\nb", "\"a\r\nb\""},  {"'・ 空白 ", "'・ 空白 "}};
    for (const auto& c : cases) EXPECT_EQ(csv::QuoteField(c.field), c.written) << c.field;
}

TEST(CsvText, LinesSplitAsTheImportReadsThem) {
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"\"\"\"", {"\""}},
        {"a,,", {"a", "", ""}},
        {"", {}},
        {"ab\"c\"d", {"abcd"}},  // quotes inside an unquoted field still switch and vanish
        {"\"a,b", {"a,b"}},      // an unclosed quote runs to the end of the line
    };
    for (const auto& c : cases) EXPECT_EQ(csv::SplitLine(c.line), c.fields) << c.line;
    // What JoinLine writes, SplitLine reads back.
    const std::vector<std::string> fields = {"a,b", "\"q\"", "", "x"};
    EXPECT_EQ(csv::SplitLine(csv::JoinLine(fields)), fields);
    EXPECT_EQ(csv::Lines("a\r\nb\n\r\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
    EXPECT_EQ(csv::Lines("a\r\n"), (std::vector<std::string_view>{"a"}));
}

TEST(CsvText, RecordsKeepTheLineBreaksOfQuotedFields) {
    struct Case {
        const char* text;
        std::vector<std::string_view> records;
    } cases[] = {
        {"a,\"b\r\nc\",d\r\ne\r\n", {"a,\"b\r\nc\",d", "e"}},
        {"\"x\ny\"\nz", {"\"x\ny\"", "z"}},
        {"\"\"\"\r\n\"\"\"\r\n", {"\"\"\"\r\n\"\"\""}},  // a quote, a line break, a quote
        {"a\r\nb\n\r\nc", {"a", "b", "", "c"}},           // as lines where nothing is quoted
        {"\"open\r\nto the end", {"\"open\r\nto the end"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(csv::Records(c.text), c.records) << c.text;
    // What JoinLine writes, a record at a time, reads back field for field.
    const std::vector<std::string> fields = {"a\r\nb", "c\nd", "\"e\"\r\n", "f"};
    const std::string text = csv::JoinLine(fields) + "\r\n" + csv::JoinLine({"g"}) + "\r\n";
    const auto records = csv::Records(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(csv::SplitLine(records[0]), fields);
}
