/*
 * Creates number boxes limited to a range and fits stored values into that range.
 */
#include "app/printobjects/settings/settings_boxes.h"

#include <algorithm>
#include <cmath>

#include "common/ui/numberbox.h"

namespace dorn::settings {

ui::NumberBox* MakeNumberBox(const QString& format, double min, double max) {
    auto* box = new ui::NumberBox;
    box->setFormat(format);
    box->setRange(min, max);
    return box;
}

void SetClamped(ui::NumberBox& box, double value) {
    // NaN compares false with both bounds, so clamp would pass it on.
    if (std::isnan(value)) return;
    box.setValue(std::clamp(value, box.minimum(), box.maximum()));
}

}  // namespace dorn::settings
