#pragma once
// Number boxes of the page settings dialogs, and a stored value put into one at the
// nearest bound of its range.

#include <QString>

namespace dorn::ui {
class NumberBox;
}

namespace dorn::settings {

ui::NumberBox* MakeNumberBox(const QString& format, double min, double max);
// The value, moved into the box's range first; a value that is no number leaves the box.
void SetClamped(ui::NumberBox& box, double value);

}  // namespace dorn::settings
