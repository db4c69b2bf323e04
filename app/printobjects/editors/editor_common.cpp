/*
 * Gives the object editors their common font button, drawn in code, and a font dialog that works
 * on a PrintFont the caller owns. The font is written only after the user has confirmed.
 */
#include "app/printobjects/editors/editor_common.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include "app/printobjects/objects/PrintFont.h"
#include "common/ui/dialogs.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {

QToolButton* MakeFontButton(QWidget* parent) {
    auto* b = new QToolButton(parent);
    QPixmap pic(16, 16);
    pic.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the icon; a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&pic);
        QFont f("IPAPGothic");
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(pic.rect(), Qt::AlignCenter, QStringLiteral("A"));
        p.fillRect(2, 14, 12, 2, Qt::darkBlue);
    }
    b->setIcon(QIcon(pic));
    b->setToolTip(QStringLiteral("フォント"));
    return b;
}

bool ChooseFontInto(QWidget* parent, PrintFont& font) {
    ui::FontChoice preset;
    preset.name = q(font.Name);
    preset.size = font.Size;
    preset.bold = font.Bold;
    preset.italic = font.Italic;
    preset.underline = font.Underline;
    preset.strikethrough = font.Strikethrough;
    const auto chosen = ui::chooseFont(parent, preset);
    if (!chosen) return false;
    font.Bold = chosen->bold;
    font.Italic = chosen->italic;
    font.Name = s(chosen->name);
    // Passing through Currency rounds the size to four decimals, so 8.250001 is kept as 8.25.
    font.Size = vb::Currency::fromDouble(chosen->size).toDouble();
    font.Strikethrough = chosen->strikethrough;
    font.Underline = chosen->underline;
    return true;
}

}  // namespace dorn::printobjects
