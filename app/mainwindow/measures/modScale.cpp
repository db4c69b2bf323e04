/*
 * Turns the map's zoom into the dialog's text, and an accepted text back into a zoom followed by a
 * redraw.
 */
#include "app/mainwindow/measures/modScale.h"

#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modScale {

std::string ScaleTextOfZoom(std::int32_t zoom) { return vb::Format(static_cast<double>(zoom), "0"); }

bool ApplyScaleText(mapcontrol::IKelvra4& ctrl, bool accepted, const std::string& text) {
    if (!accepted) return false;
    const auto v = vb::parseNumber(text);
    if (!v || !(*v > 0)) return false;
    // Capped before CLng so that a huge number still fits a Long.
    const double z = *v < kMaxZoom ? *v : kMaxZoom;
    ctrl.put_Zoom(vb::CLng(z));
    ctrl.KvrReDraw();
    return true;
}

}  // namespace dorn::modScale
