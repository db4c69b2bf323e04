#pragma once
// Japan plane rectangular coordinate system: Gauss-Krueger projection of zones 1 to 19,
// scale 0.9999 on the central meridian, origin at the zone origin, no false offsets.
// x is the northing, y the easting, in metres.

#include <optional>

#include "common/geodesy/ellipsoid.h"
#include "common/geodesy/meridian_arc.h"

namespace dorn::geodesy {

inline constexpr double kPlaneRectScale = 0.9999;

struct PlaneXY {
    double x;  // northing
    double y;  // easting
};

// Origin of zone 1..19 in decimal degrees; (0, 0) for any other zone.
LatLon PlaneRectOrigin(int zone);

// Everything the projection derives from (zone, ellipsoid).
struct PlaneRectSeries {
    int zone = -1;
    int ellipsoid = -1;
    const Ellipsoid* el = nullptr;
    double phi0 = 0, lambda0 = 0;  // radians
    double c = 0;                  // a / sqrt(1 - e2)
    MeridianSeries arc;
    double s0 = 0;                 // meridian arc at phi0
};

// false for a zone outside 1..19 or an ellipsoid code other than 0 and 1.
bool EllipsoidSeries(int zone, int ellipsoid, PlaneRectSeries& out);

PlaneXY planeRectForward(const PlaneRectSeries& s, double latDeg, double lonDeg);
LatLon planeRectInverse(const PlaneRectSeries& s, double x, double y);

// The cached forms: the series of the last (zone, ellipsoid) of the calling thread are kept.
// nullopt for a zone or ellipsoid without constants.
std::optional<PlaneXY> LatLonToPlaneRect(double latDeg, double lonDeg, int zone, int ellipsoid);
std::optional<LatLon> PlaneRectToLatLon(double x, double y, int zone, int ellipsoid);

}  // namespace dorn::geodesy
