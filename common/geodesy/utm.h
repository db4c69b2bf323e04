#pragma once
// Universal transverse Mercator for the zones over Japan (51 to 56), scale 0.9996, false
// easting 500 000 m, no false northing, by a short series of its own.

#include <optional>

#include "common/geodesy/ellipsoid.h"

namespace dorn::geodesy {

inline constexpr double kUtmScale = 0.9996;
inline constexpr double kUtmFalseEasting = 500000.0;

struct EastNorth {
    double easting;
    double northing;
};

// Central meridian of zone 51..56 in degrees; 0 for any other zone.
double UtmCentralMeridian(int zone);

// nullopt for a zone outside 51..56 or an ellipsoid code other than 0 and 1.
std::optional<EastNorth> LatLonToUtm(double latDeg, double lonDeg, int zone, int ellipsoid);
std::optional<LatLon> UtmToLatLon(double easting, double northing, int zone, int ellipsoid);

}  // namespace dorn::geodesy
