#pragma once
// The font objects of the page objects, and the routines round them: CopyFont, which the
// editors and Clone use, and the one routine that puts a font on the page.
//
// Objects hold their fonts through shared pointers: a table cell keeps the very font
// object it is given, every other holder copies the six attributes (CopyFont).

#include <cstdint>
#include <memory>
#include <string>

namespace dorn::ui {
class PageDocument;
}

namespace dorn::printobjects {

struct PrintFont {
    std::string Name = "ＭＳ Ｐゴシック";
    double Size = 9;  // points, four decimals
    bool Bold = false, Italic = false, Underline = false, Strikethrough = false;
    bool operator==(const PrintFont&) const = default;
};

// The height of a title line in the font: one and a half times its size, whole twips; 0
// without a font.
std::int32_t TitleBoxHeight(const PrintFont* font);

// Puts the font on the page: name, bold, italic, size, strikethrough, underline. A missing
// font sets nothing.
void SetPageFont(ui::PageDocument& page, const PrintFont* font);

}  // namespace dorn::printobjects

namespace dorn::modFunc {

// Copies the six attributes into the target, which keeps its identity; an empty target
// gets a new font first. A missing source raises error 91 to the caller.
void CopyFont(const printobjects::PrintFont* source, std::shared_ptr<printobjects::PrintFont>& target);

}  // namespace dorn::modFunc
