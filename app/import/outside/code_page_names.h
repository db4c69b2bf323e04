#pragma once
// The names files give their code pages by, as the converters (iconv) know them.

#include <string>
#include <string_view>

namespace dorn::import::outside {

// The converters' name of the code page a .cpg text, a DBF language driver ("LDID/<n>", as
// shapelib gives it) or a drawing's $DWGCODEPAGE names: "ANSI 1252", "ANSI_1252", "1252" and
// "CP1252" are "CP1252", "DOS850" is "CP850", "88592" is "ISO-8859-2", Shift_JIS names are
// "CP932"; other names as written.
std::string CodePageNamed(std::string_view named);

}  // namespace dorn::import::outside
