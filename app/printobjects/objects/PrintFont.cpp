/*
 * Measures a title line in a font, puts a font on the page and copies one font into another. The
 * two page routines accept a null font, while CopyFont raises an error for a null source.
 */
#include "app/printobjects/objects/PrintFont.h"

#include <QString>

#include "app/printobjects/objects/PrintObject.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {

std::int32_t TitleBoxHeight(const PrintFont* font) {
    // A point is 20 twips, so one and a half lines make 30 per point: 9 points give 270.
    return font ? RoundTwips(30 * font->Size) : 0;
}

void SetPageFont(ui::PageDocument& page, const PrintFont* font) {
    if (!font) return;
    page.setFontName(QString::fromStdString(font->Name));
    page.setFontBold(font->Bold);
    page.setFontItalic(font->Italic);
    page.setFontSize(float(font->Size));
    page.setFontStrikethrough(font->Strikethrough);
    page.setFontUnderline(font->Underline);
}

}  // namespace dorn::printobjects

namespace dorn::modFunc {

void CopyFont(const printobjects::PrintFont* source, std::shared_ptr<printobjects::PrintFont>& target) {
    // Comes before the source check, so an empty target holds a default font even when error 91
    // follows.
    if (!target) target = std::make_shared<printobjects::PrintFont>();
    if (!source) throw vb::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
    // Written into the existing object, so every holder sharing that font sees the change.
    target->Name = source->Name;
    target->Bold = source->Bold;
    target->Italic = source->Italic;
    target->Size = vb::Currency::fromDouble(source->Size).toDouble();
    target->Strikethrough = source->Strikethrough;
    target->Underline = source->Underline;
}

}  // namespace dorn::modFunc
