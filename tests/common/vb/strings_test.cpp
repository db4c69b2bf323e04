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

// Every documented combination of StrConv's flags (a letter case, a width, a kana type) on
// hiragana, katakana, half-width katakana, ASCII and full-width text: each flag changes
// only what it names, and kana type and width combine whichever way round they are given.
TEST(VbStrings, StrConvCombinations) {
    const int cases[] = {0, vbUpperCase, vbLowerCase, vbProperCase};
    const int widths[] = {0, vbWide, vbNarrow};
    const int kanas[] = {0, vbKatakana, vbHiragana};
    // Latin text in each case, narrow and wide, by the index of the case flag.
    const char* narrowLatin[] = {"abc Def", "ABC DEF", "abc def", "Abc Def"};
    const char* wideLatin[] = {"ａｂｃ　Ｄｅｆ", "ＡＢＣ　ＤＥＦ", "ａｂｃ　ｄｅｆ", "Ａｂｃ　Ｄｅｆ"};
    // Kana text by its kind: hiragana, katakana, half-width katakana.
    const std::string hira = "あいうがぱゔ。ー", kata = "アイウガパヴ。ー", half = "ｱｲｳｶﾞﾊﾟｳﾞ｡ｰ";
    struct KanaRow {
        int width, kana;
        std::string fromHira, fromKata, fromHalf;
    } kanaRows[] = {
        {0, 0, hira, kata, half},
        {0, vbKatakana, kata, kata, half},
        {0, vbHiragana, hira, hira, half},
        {vbWide, 0, hira, kata, kata},
        {vbWide, vbKatakana, kata, kata, kata},
        {vbWide, vbHiragana, hira, hira, hira},
        // There are no half-width hiragana; "。" and "ー" narrow with the kana.
        {vbNarrow, 0, "あいうがぱゔ｡ｰ", half, half},
        {vbNarrow, vbKatakana, half, half, half},
        {vbNarrow, vbHiragana, "あいうがぱゔ｡ｰ", "あいうがぱゔ｡ｰ", half},
    };
    int combinations = 0;
    for (int ci = 0; ci < 4; ++ci)
        for (int width : widths)
            for (int kana : kanas) {
                const int flags = cases[ci] + width + kana;
                ++combinations;
                const std::string narrowWant = width == vbWide ? wideLatin[ci] : narrowLatin[ci];
                const std::string wideWant = width == vbNarrow ? narrowLatin[ci] : wideLatin[ci];
                EXPECT_EQ(StrConv(narrowLatin[0], flags), narrowWant) << flags;
                EXPECT_EQ(StrConv(wideLatin[0], flags), wideWant) << flags;
                for (const KanaRow& r : kanaRows) {
                    if (r.width != width || r.kana != kana) continue;
                    EXPECT_EQ(StrConv(hira, flags), r.fromHira) << flags;
                    EXPECT_EQ(StrConv(kata, flags), r.fromKata) << flags;
                    EXPECT_EQ(StrConv(half, flags), r.fromHalf) << flags;
                }
            }
    EXPECT_EQ(combinations, 36);
    // The cases from the field: narrow katakana of hiragana, and mixed text at once.
    EXPECT_EQ(StrConv("あいう", vbKatakana + vbNarrow), "ｱｲｳ");
    EXPECT_EQ(StrConv("がっこう abc", vbKatakana + vbNarrow + vbUpperCase), "ｶﾞｯｺｳ ABC");
    EXPECT_EQ(StrConv("ｶﾞｯｺｳ ABC", vbHiragana + vbWide + vbLowerCase), "がっこう　ａｂｃ");
}

TEST(VbStrings, StrConvLettersAndRefusals) {
    struct Case {
        const char* s;
        int flags;
        const char* want;
    } cases[] = {
        {"hello wORLD", vbProperCase, "Hello World"},
        {"tokyo-to 2nd", vbProperCase, "Tokyo-to 2nd"},
        {"東京abc　def", vbProperCase, "東京abc　Def"},  // a word starts after a blank only
        {"αβγ мир ё", vbUpperCase, "ΑΒΓ МИР Ё"},
        {"ΣΟΦΙΑ ÀÉ ＡＢ", vbLowerCase, "σοφια àé ａｂ"},
        {"ﾞｱﾞﾊﾟ", vbWide, "゛ア゛パ"},  // a mark where it cannot join stays a mark
        {"ヷヵヶ", vbHiragana, "ヷゕゖ"},
        {"", vbNarrow + vbKatakana, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(StrConv(c.s, c.flags), c.want) << c.s << " " << c.flags;
    for (int bad : {vbWide + vbNarrow, vbKatakana + vbHiragana, 64, 128, 7 + 64})
        EXPECT_THROW(StrConv("a", bad), Error) << bad;
}
