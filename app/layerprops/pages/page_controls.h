#pragma once
// The controls and readings the layer property pages and their frames share: number boxes,
// the nine anchor options, numbers read as the fields' types, the hourglass of an apply, and
// colours as Windows values.

#include <QColor>

#include <array>
#include <cstdint>
#include <optional>

#include "app/startup/form_support.h"
#include "common/vb/numbers.h"

class QGroupBox;
class QRadioButton;

namespace dorn::ui {
class NumberBox;
}

namespace dorn {

// A number box of the pattern, holding min to max.
ui::NumberBox* NewNumberBox(const char* format, double min, double max);
// A 16-bit whole-number box ("####0"): widths and text heights.
ui::NumberBox* NewIntegerBox();

// The nine anchor options (左上 to 右下) in a frame, 0-2 down the left, 3-5 the middle,
// 6-8 the right; checking one by number (none for a number off 0-8) and reading it back.
void AddAnchorButtons(QGroupBox* frame, std::array<QRadioButton*, 9>& buttons);
void CheckAnchor(const std::array<QRadioButton*, 9>& buttons, int position);
std::optional<std::int16_t> CheckedAnchor(const std::array<QRadioButton*, 9>& buttons);

// Reading the number boxes as the fields' types: a box without a number is a type
// mismatch, a value outside the type an overflow (both vb::Error).
std::int16_t ReadInteger(const ui::NumberBox& box);
std::int32_t ReadLong(const ui::NumberBox& box);
double ReadDouble(const ui::NumberBox& box);
vb::Currency ReadCurrency(const ui::NumberBox& box);

// The hourglass while an apply runs.
using BusyCursor = Hourglass;

// Colours: Windows values on the pages, QColor in the dialog.
QColor ToQColor(std::int32_t color);
std::int32_t FromQColor(const QColor& color);

}  // namespace dorn
