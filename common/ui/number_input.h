#pragma once
// The rule shared by the number box and the grid's float cells for what may be typed.

#include <QString>
#include <QValidator>

namespace dorn::ui {

// Empty is acceptable; at most `decimals` decimals (no point with 0); no minus sign when
// min >= 0. A value beyond the range on the side more digits only make worse is
// refused; one short of the range is intermediate.
QValidator::State validateNumberInput(const QString& input, int decimals, double min, double max);

}  // namespace dorn::ui
