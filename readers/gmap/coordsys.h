#pragma once
// The CoordSys clause of a MIF header.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dorn::readers::gmap {

// The projection number of "CoordSys Earth Projection <n>, ..." (the words after the
// keyword, in any case); nullopt for every other form, which leaves the reference as it is.
std::optional<int32_t> coordSysProjection(std::string_view afterKeyword);

}  // namespace dorn::readers::gmap
