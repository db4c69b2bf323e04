/*
 * Checks that stored Windows font names lead to IPA families, first in the lookup function and
 * then in Qt's own font matching.
 */
#include <QFont>
#include <QFontInfo>
#include <gtest/gtest.h>

#include "common/ui/fonts.h"

using namespace dorn::ui;

TEST(Fonts, WindowsNamesMapToIpaFamilies) {
    struct Case {
        const char* stored;
        const char* family;
    } cases[] = {
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"標準明朝", "IPAMincho"},         {"@ＭＳ 明朝", "IPAMincho"},
        {"Arial", "Arial"},
    };
    for (const auto& c : cases) EXPECT_EQ(substituteFontFamily(c.stored), c.family) << c.stored;
    // The @ prefix does not change the family, so this call is what tells the two names apart.
    EXPECT_TRUE(isVerticalFontName("@ＭＳ 明朝"));
    EXPECT_FALSE(isVerticalFontName("ＭＳ 明朝"));
}

TEST(Fonts, QtDrawsTheSubstituteForAStoredName) {
    // The test main installed the table, as the programs do at start.
    QFont f(QString::fromUtf8("ＭＳ ゴシック"));
    // QFontInfo reports the face Qt really matched, while QFont would repeat the requested name,
    // so IPAGothic must be installed.
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("IPAGothic"));
}
