#pragma once
// What the object editors share: the font buttons and the font dialog on a working font,
// and the Windows colour values of the colour boxes.

#include <QColor>
#include <QString>

#include <cstdint>
#include <string>

#include "app/startup/form_support.h"

class QToolButton;
class QWidget;

namespace dorn::printobjects {

struct PrintFont;

// A small button with a font picture and no caption.
QToolButton* MakeFontButton(QWidget* parent = nullptr);

// The font dialog preset from the font; on OK its six attributes go into the font. False,
// the font untouched, when the user cancels.
bool ChooseFontInto(QWidget* parent, PrintFont& font);

inline QColor ToQColor(std::int32_t bgr) { return QColor(bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255); }
inline std::int32_t FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

using form_units::q;
using form_units::s;

}  // namespace dorn::printobjects
