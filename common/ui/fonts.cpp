/*
 * Maps stored Japanese font names to IPA families through one fixed table. The table serves two
 * routes: a lookup for code that builds its own QFont, and a registration with Qt for fonts
 * requested under the stored name. Both draw an "@" name with the same family as the plain one.
 */
#include "common/ui/fonts.h"

#include <QFont>
#include <QString>

namespace dorn::ui {
namespace {

struct Substitute {
    const char* stored;
    const char* family;
};

// Proportional faces go to the proportional IPA fonts, fixed-pitch to the fixed ones.
constexpr Substitute kTable[] = {
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ 明朝", "IPAMincho"},
    {"標準明朝", "IPAMincho"},
    {"MS PGothic", "IPAPGothic"},
    {"MS Gothic", "IPAGothic"},
    {"MS PMincho", "IPAPMincho"},
    {"MS Mincho", "IPAMincho"},
    {"MS UI Gothic", "IPAPGothic"},
};

}  // namespace

bool isVerticalFontName(std::string_view storedName) {
    return !storedName.empty() && storedName.front() == '@';
}

// The match is exact: "@MS Gothic" gives "IPAGothic", while an unknown "@Foo" comes back as "Foo".
std::string substituteFontFamily(std::string_view storedName) {
    if (isVerticalFontName(storedName)) storedName.remove_prefix(1);
    for (const auto& s : kTable)
        if (storedName == s.stored) return s.family;
    return std::string(storedName);
}

void installFontSubstitutions() {
    for (const auto& s : kTable) {
        QFont::insertSubstitution(QString::fromUtf8(s.stored), QString::fromUtf8(s.family));
        QFont::insertSubstitution(QStringLiteral("@") + QString::fromUtf8(s.stored),
                                  QString::fromUtf8(s.family));
    }
}

}  // namespace dorn::ui
