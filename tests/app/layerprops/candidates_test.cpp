/*
 * Checks what the sublayer dialogs can offer for a field: its unique values, its numeric ranges,
 * and whether ranges or ordering operators apply at all. The range tests are plain calculations on
 * a minimum, a maximum and a count. The Candidates tests build attribute tables in the fixture's
 * database and query them by layer code and field name. Random numbers come in through a callable,
 * so the colours can be predicted. OrderableCache keeps its first answer for a field until it is
 * cleared.
 */
#include "app/layerprops/sublayers/modSubLayerCandidates.h"
#include "app/layerprops/sublayers/modSubLayerData.h"
#include "tests/app/layers/bridge_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace C = dorn::modSubLayerCandidates;
namespace D = dorn::modSubLayerData;

namespace {

// One call of ValueRanges in the first colour family: the texts expected for k ranges, and the
// value shared by the green and blue parts of each row while red stays at 255.
struct RangeCase {
    double min, max;
    int k;
    std::vector<std::string> texts;
    std::vector<int> shades;
};

TEST(ValueRanges, TextsAndShadesOfTheExamples) {
    const RangeCase cases[] = {
        {0, 100, 5, {"0 ～ 20", "20 ～ 40", "40 ～ 60", "60 ～ 80", "80 ～ 100"}, {255, 204, 153, 102, 51}},
        {0, 100, 3, {"0 ～ 33.3333333333333", "33.3333333333333 ～ 66.6666666666667", "66.6666666666667 ～ 100"},
         {255, 170, 85}},
        {3, 8, 1, {"3 ～ 8"}, {255}},
        // Equal extremes: one range, white, instead of an error after a blank row.
        {7.5, 7.5, 4, {"7.5 ～ 7.5"}, {255}},
    };
    for (const auto& c : cases) {
        const auto rows = C::ValueRanges(c.min, c.max, c.k, 1);
        ASSERT_EQ(rows.size(), c.texts.size()) << c.k;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].text, c.texts[i]);
            // The shade falls by 255 / k from row to row: with k = 5 the step is 51, giving 255,
            // 204, 153, 102 and 51, so the last row is still coloured and not black.
            EXPECT_EQ(rows[i].color, D::RGB(255, c.shades[i], c.shades[i])) << rows[i].text;
        }
    }
    // Families 2 and 3 hold green and blue at 255 instead of red. With k = 3 the step is 85, so
    // row 1 has 170 and row 2 has 85 in the other two parts.
    EXPECT_EQ(C::ValueRanges(0, 100, 3, 2)[1].color, D::RGB(170, 255, 170));
    EXPECT_EQ(C::ValueRanges(0, 100, 3, 3)[2].color, D::RGB(85, 85, 255));
    EXPECT_TRUE(C::ValueRanges(0, 100, 0, 1).empty());
    EXPECT_EQ(C::RangeLower("33.3333333333333 ～ 66.6666666666667"), "33.3333333333333");
    EXPECT_EQ(C::RangeUpper("33.3333333333333 ～ 66.6666666666667"), "66.6666666666667");
    EXPECT_EQ(C::RangeUpper("-5 ～ -1"), "-1");
}

TEST(ValueRanges, FamilyIsEachOfThree) {
    // The range from 0 to 1 is cut in thirds: 0.34 is just past the first and 0.67 just past the
    // second. The init capture copies r because a structured binding cannot be captured directly
    // in C++17.
    for (const auto& [r, f] : std::vector<std::pair<double, int>>{{0.0, 1}, {0.34, 2}, {0.67, 3}, {0.9999, 3}})
        EXPECT_EQ(C::RandomFamily([r = r] { return r; }), f) << r;
}

class Candidates : public BridgeFixture {};

TEST_F(Candidates, UniqueValuesSkipNullAndEmpty) {
    attributeTable("P", {"名称"}, {{1, 1, "A"}, {1, 2, "B"}, {1, 3, ""}, {1, 4, nullptr}, {1, 5, "A"}});
    double next = 0;
    const auto rows = C::ListUniqueValues(db(), "P", "名称", [&] { return next += 0.25; });
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::string> texts{rows[0].text, rows[1].text};
    // Sorted first so that the test does not depend on the order in which the values are listed.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(rows[0].color, 4194304);  // 0.25 x 16777215 rounded
    // A random number just below 1 rounds up to 16777215, the largest 24-bit colour, and does not
    // pass it.
    EXPECT_EQ(C::ListUniqueValues(db(), "P", "名称", [] { return 0.9999999999; })[0].color, 16777215);

    attributeTable("E", {"f"}, {{1, 1, ""}, {1, 2, nullptr}});
    EXPECT_TRUE(C::ListUniqueValues(db(), "E", "f", [] { return 0.0; }).empty());
    // An empty field name is reported as a database error, not as an empty list.
    EXPECT_THROW(C::ListUniqueValues(db(), "P", "", [] { return 0.0; }), dao::Error);
}

TEST_F(Candidates, ExtremesSeedFromTheFirstNonEmptyValue) {
    attributeTable("P", {"v", "t", "d"},
                   {{1, 1, "", "x", "2020/1/2"}, {1, 2, "5", "1", "2021/3/4"}, {1, 3, "10", "2", nullptr}});
    const auto e = C::ValueExtremes(db(), "P", "v");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->first, 5);  // not 0 from the empty text
    EXPECT_EQ(e->second, 10);
    // The first value "x" is not a number, so there are no extremes even though "1" and "2"
    // follow.
    EXPECT_FALSE(C::ValueExtremes(db(), "P", "t"));  // a text value: no ranges
    EXPECT_FALSE(C::ValueExtremes(db(), "P", "d"));  // dates pass the field test, not the ranges
    attributeTable("N", {"v"}, {{1, 1, nullptr}});
    EXPECT_FALSE(C::ValueExtremes(db(), "N", "v"));
}

TEST_F(Candidates, RangeAndOperatorTests) {
    attributeTable("P", {"num", "mixed", "dates"},
                   {{1, 1, "1", "1", "2020/01/02"}, {1, 2, "", "abc", ""}, {1, 3, nullptr, "2", "3"}});
    attributeTable("One", {"num"}, {{1, 1, "1"}});
    attributeTable("Empty", {"num"}, {});
    EXPECT_TRUE(C::AllowsRanges(db(), "P", "num"));
    // The empty text is passed over and the plain number "3" is accepted beside a date; in "mixed"
    // the single "abc" is enough to refuse.
    EXPECT_TRUE(C::AllowsRanges(db(), "P", "dates"));
    EXPECT_FALSE(C::AllowsRanges(db(), "P", "mixed"));
    // A single value leaves nothing to divide, so ranges are refused although the value is
    // numeric.
    EXPECT_FALSE(C::AllowsRanges(db(), "One", "num"));

    C::OrderableCache cache;
    EXPECT_TRUE(cache.ForAttributes(db(), "P", "num"));
    EXPECT_TRUE(cache.ForAttributes(db(), "P", "dates"));
    EXPECT_FALSE(cache.ForAttributes(db(), "P", "mixed"));
    // A table without rows has no value that speaks against ordering, so the answer is yes; the
    // empty linked table below gets the opposite answer.
    EXPECT_TRUE(cache.ForAttributes(db(), "Empty", "num"));
    // Kept while open: a later change of the data is not read again.
    db().Execute("UPDATE [A_P] SET [num] = 'text'");
    EXPECT_TRUE(cache.ForAttributes(db(), "P", "num"));
    // Clearing is what makes the cache read the table again, and the new text values now turn the
    // answer to no.
    cache.clear();
    EXPECT_FALSE(cache.ForAttributes(db(), "P", "num"));

    db().Execute("CREATE TABLE [Lnk_a] ([No] INTEGER, [項目001] TEXT, [項目002] TEXT)");
    EXPECT_FALSE(cache.ForLink(db(), "Lnk_a", 0));  // an empty linked table offers only ＝
    db().Execute("CREATE TABLE [Lnk_b] ([No] INTEGER, [項目001] TEXT, [項目002] TEXT)");
    db().Execute("INSERT INTO [Lnk_b] VALUES (1, 'abc', '12'), (2, '3', '')");
    // The last argument counts the item columns from 0 and leaves out No: 0 reads 項目001 with its
    // "abc", 1 reads 項目002, where the empty text beside "12" does no harm.
    EXPECT_FALSE(cache.ForLink(db(), "Lnk_b", 0));
    EXPECT_TRUE(cache.ForLink(db(), "Lnk_b", 1));
}

}  // namespace
