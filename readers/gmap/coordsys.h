#pragma once
// The CoordSys clause of a MIF header.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::readers::gmap {

// The projection number of "CoordSys Earth Projection <n>, ..." (the words after the
// keyword, in any case); nullopt for every other form, which leaves the reference as it is.
std::optional<int32_t> coordSysProjection(std::string_view afterKeyword);

// "Earth Projection <type>, <datum>[, <datum fields>][, "<unit>", <parameters>...]" taken
// apart. A custom datum (999, 9999) keeps its own fields out of the parameters; the unit
// and the parameters are empty for latitude/longitude (type 1). nullopt for other forms.
struct EarthProjection {
    int32_t type = 0;
    int32_t datum = 0;
    std::string unit;
    std::vector<double> parameters;
};
std::optional<EarthProjection> coordSysEarthProjection(std::string_view afterKeyword);

}  // namespace dorn::readers::gmap
