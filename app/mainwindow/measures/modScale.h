#pragma once
// The main window's scale command around frmScale: the text it starts with and what a
// confirmed text does to the map.

#include <cstdint>
#include <string>

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modScale {

inline constexpr double kMaxZoom = 50000000.0;

// The zoom as a whole number without separators.
std::string ScaleTextOfZoom(std::int32_t zoom);
// Sets the zoom from a confirmed text and redraws: nothing when not accepted, when the
// text is not a number, or when it is 0 or less; above 50,000,000 the zoom is 50,000,000.
// true when the zoom was set.
bool ApplyScaleText(mapcontrol::IKelvra4& ctrl, bool accepted, const std::string& text);

}  // namespace dorn::modScale
