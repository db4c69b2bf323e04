// Parameter files of any shape, then look-ups around the nodes they name.

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "common/geodesy/grid_square.h"
#include "common/geodesy/shift_grid.h"

using namespace dorn::geodesy;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ShiftGrid g;
    g.loadFrom(in);
    // Points near the grid's area and at the raw doubles of the input.
    for (double lat = 35.49; lat < 35.53; lat += 0.0031)
        for (double lon = 139.74; lon < 139.82; lon += 0.0047) {
            g.ShiftTokyoToJgd(lat, lon);
            g.ShiftJgdToTokyo(lat, lon);
        }
    for (std::size_t i = 0; i + 16 <= size; i += 16) {
        double lat, lon;
        std::memcpy(&lat, data + i, 8);
        std::memcpy(&lon, data + i + 8, 8);
        g.InterpolateShift(lat, lon);
        if (const auto c = LatLonToMeshCode(lat, lon)) NeighbourMeshCodes(*c);
        if (std::fabs(lat) < 1e9) MeshToLatLon(static_cast<long>(lat), lon, lat);
    }
    return 0;
}
