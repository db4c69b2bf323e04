#include <gtest/gtest.h>

#include "common/vb/error.h"
#include "common/vb/strings.h"

using namespace dorn::vb;

TEST(VbStrings, PositionsCountCharacters) {
    EXPECT_EQ(Len("あいうabc"), 6u);
    EXPECT_EQ(Left("あいう", 2), "あい");
    EXPECT_EQ(Left("あ", 5), "あ");
    EXPECT_EQ(Right("あいう", 1), "う");
    EXPECT_EQ(Right("あいう", 9), "あいう");
    EXPECT_EQ(Mid("あいうえ", 2, 2), "いう");
    EXPECT_EQ(Mid("あいうえ", 3), "うえ");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_THROW(Mid("abc", 0), Error);
    EXPECT_EQ(InStr("あいう", "う"), 3u);
    EXPECT_EQ(InStr(2, "abab", "ab"), 3u);
    EXPECT_EQ(InStr("abc", "x"), 0u);
    EXPECT_EQ(InStr("abc", ""), 1u);
    EXPECT_EQ(InStrRev("表\\b\\c", "\\"), 4u);
    EXPECT_EQ(InStrRev("abc", "x"), 0u);
}

TEST(VbStrings, CaseTrimAndSplit) {
    EXPECT_EQ(LCase("AbC.MDB表"), "abc.mdb表");
    EXPECT_EQ(UCase("abc"), "ABC");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    // Ideographic spaces go as blanks do, mixed in any order; inner ones stay.
    EXPECT_EQ(LTrim("　 　a　b　"), "a　b　");
    EXPECT_EQ(RTrim("　a　b 　 "), "　a　b");
    EXPECT_EQ(Trim("　"), "");
    EXPECT_EQ(Split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("a,", ","), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(Split("", ",").empty());
    EXPECT_EQ(characters("aあ").size(), 2u);
}

TEST(VbStrings, TextCompareIgnoresCaseAndWidth) {
    struct Case {
        const char* s;
        const char* find;
        std::size_t at;
    } cases[] = {
        {"Tokyo Station", "STATION", 7},
        {"ＡＢＣ東京", "bc", 2},
        {"abc", "ＢＣ", 2},
        {"ｶﾞｽ管", "ガス", 1},    // voiced mark joins its letter
        {"ﾊﾟｲﾌﾟ", "パイプ", 1},  // semi-voiced too
        {"東京　駅", "京 駅", 2},  // ideographic space
        {"ｱｲｳ", "ｲｳ", 2},
        {"ﾃﾞｰﾀ", "データ", 1},
        {"abc", "x", 0},
        {"", "a", 0},
        {"abc", "", 1},
        {"ひらがな", "ヒラガナ", 0},  // kana type still counts
    };
    for (const auto& c : cases) EXPECT_EQ(InStrText(c.s, c.find), c.at) << c.s << " / " << c.find;
    EXPECT_EQ(TextCompareFold("ﾄﾞﾎﾞｳ"), TextCompareFold("ドボウ"));
    EXPECT_NE(TextCompareFold("ﾞ"), TextCompareFold("ド"));  // a lone mark stays a mark
}
