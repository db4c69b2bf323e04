#include "readers/gmap/coordsys.h"

#include "common/text/filename.h"
#include "readers/gmap/number_text.h"

namespace dorn::readers::gmap {

namespace {

std::string_view nextWord(std::string_view& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    const std::string_view word = text.substr(i, j - i);
    text.remove_prefix(j);
    return word;
}

}  // namespace

std::optional<int32_t> coordSysProjection(std::string_view rest) {
    if (!text::equalsNoCase(nextWord(rest), "Earth")) return std::nullopt;
    if (!text::equalsNoCase(nextWord(rest), "Projection")) return std::nullopt;
    return leadingInteger(nextWord(rest));
}

}  // namespace dorn::readers::gmap
