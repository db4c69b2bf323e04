#pragma once
// The Windows Japanese font names that data files and settings carry, mapped onto the
// IPA fonts. Names stored in files are kept as they are; only drawing is substituted.

#include <string>
#include <string_view>

namespace dorn::ui {

// The family drawn for a stored font name; the name itself when it has no substitute.
// A leading "@" (vertical writing) is kept off: the caller rotates the glyphs.
std::string substituteFontFamily(std::string_view storedName);

// True for a vertical-writing font name ("@" prefix).
bool isVerticalFontName(std::string_view storedName);

// Registers the table with Qt's font substitution; called once at application start.
void installFontSubstitutions();

}  // namespace dorn::ui
