/*
 * Projects latitude/longitude onto the plane rectangular zones and back with truncated power
 * series around a zone's central meridian. EllipsoidSeries prepares the constants of one zone and
 * ellipsoid, and planeRectForward and planeRectInverse use them without further checks.
 * LatLonToPlaneRect and PlaneRectToLatLon fetch the constants through a per-thread cache, so runs
 * of points in one zone prepare them once.
 */
#include "common/geodesy/plane_rect.h"

#include <cmath>

namespace dorn::geodesy {

namespace {

// Degrees and minutes stay whole numbers; PlaneRectOrigin joins them, so 129, 30 becomes 129.5.
struct Origin {
    int latDeg, latMin, lonDeg, lonMin;
};

// The published origins of zones I to XIX.
constexpr Origin kOrigins[19] = {
    {33, 0, 129, 30}, {33, 0, 131, 0},  {36, 0, 132, 10}, {33, 0, 133, 30}, {36, 0, 134, 20},
    {36, 0, 136, 0},  {36, 0, 137, 10}, {36, 0, 138, 30}, {36, 0, 139, 50}, {40, 0, 140, 50},
    {44, 0, 140, 15}, {44, 0, 142, 15}, {44, 0, 144, 15}, {26, 0, 142, 0},  {26, 0, 127, 30},
    {26, 0, 124, 0},  {26, 0, 131, 0},  {20, 0, 136, 0},  {26, 0, 154, 0},
};

const PlaneRectSeries* cachedSeries(int zone, int ellipsoid) {
    // One entry per thread needs no lock. The returned pointer refers to this entry, so a later
    // call on the same thread for another zone or ellipsoid overwrites what it points to.
    thread_local PlaneRectSeries cache;
    if (cache.zone != zone || cache.ellipsoid != ellipsoid) {
        if (!EllipsoidSeries(zone, ellipsoid, cache)) {
            cache = PlaneRectSeries{};
            return nullptr;
        }
    }
    return &cache;
}

}  // namespace

LatLon PlaneRectOrigin(int zone) {
    // {0, 0} also reads as a real position, so callers check the zone themselves, as
    // EllipsoidSeries does.
    if (zone < 1 || zone > 19) return {0, 0};
    const Origin& o = kOrigins[zone - 1];
    return {o.latDeg + o.latMin / 60.0, o.lonDeg + o.lonMin / 60.0};
}

bool EllipsoidSeries(int zone, int ellipsoid, PlaneRectSeries& out) {
    const Ellipsoid* el = ellipsoidByCode(ellipsoid);
    // Checked before the first write, so out is unchanged when the result is false.
    if (!el || zone < 1 || zone > 19) return false;
    const LatLon o = PlaneRectOrigin(zone);
    out.zone = zone;
    out.ellipsoid = ellipsoid;
    out.el = el;
    out.phi0 = o.lat * kDegToRad;
    out.lambda0 = o.lon * kDegToRad;
    // The radius of curvature at the pole; dividing it by sqrt(1 + eta2) gives the prime vertical
    // radius n at a latitude.
    out.c = el->a / std::sqrt(1 - el->e2);
    out.arc = meridianSeriesFor(*el);
    // Arc from the equator to the origin, subtracted in the forward direction and added back in
    // the inverse so that x is 0 at the origin.
    out.s0 = MeridianArc(out.arc, out.phi0);
    return true;
}

PlaneXY planeRectForward(const PlaneRectSeries& s, double latDeg, double lonDeg) {
    const double phi = latDeg * kDegToRad;
    // Positive east of the central meridian. The series stop at the eighth power of dl for x and
    // the seventh for y, so the error grows with distance from that meridian.
    const double dl = lonDeg * kDegToRad - s.lambda0;
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double cp = std::cos(phi);
    const double eta2 = s.el->ep2 * cp * cp, eta4 = eta2 * eta2;
    const double n = s.c / std::sqrt(1 + eta2);
    const double c2l2 = cp * cp * dl * dl;  // cos^2 phi dl^2
    const double x = MeridianArc(s.arc, phi) - s.s0 +
                     n * t * c2l2 *
                         (0.5 + (5 - t2 + 9 * eta2 + 4 * eta4) * c2l2 / 24 +
                          (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) * c2l2 * c2l2 / 720 +
                          (1385 - 3111 * t2 + 543 * t4 - t6) * c2l2 * c2l2 * c2l2 / 40320);
    // Odd powers of dl only: points mirrored across the central meridian get opposite y and equal
    // x.
    const double y = n * cp * dl *
                     (1 + (1 - t2 + eta2) * c2l2 / 6 +
                      (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) * c2l2 * c2l2 / 120 +
                      (61 - 479 * t2 + 179 * t4 - t6) * c2l2 * c2l2 * c2l2 / 5040);
    return {kPlaneRectScale * x, kPlaneRectScale * y};
}

LatLon planeRectInverse(const PlaneRectSeries& s, double x, double y) {
    const Ellipsoid& el = *s.el;
    // Undoes the scale before adding s0, the reverse of the forward order. The result is the
    // latitude on the central meridian with the same x, found by starting from the origin's
    // latitude.
    const double phi1 = footpointLatitude(s.arc, el, x / kPlaneRectScale + s.s0, s.phi0);
    const double t = std::tan(phi1), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const double c1 = std::cos(phi1);
    const double eta2 = el.ep2 * c1 * c1, eta4 = eta2 * eta2;
    const double n = s.c / std::sqrt(1 + eta2);
    const double u = y / kPlaneRectScale;
    const double q = u / n, q2 = q * q;  // u/N
    // Even powers of q lower the footpoint latitude alike for east and west; for y = 0 it is
    // returned unchanged.
    const double phi =
        phi1 - (1 + eta2) * t * q2 / 2 +
        (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2 - 3 * eta4 - 9 * t2 * eta4) * t * q2 * q2 / 24 -
        (61 + 90 * t2 + 45 * t4 + 107 * eta2 - 162 * t2 * eta2 - 45 * t4 * eta2) * t * q2 * q2 *
            q2 / 720 +
        (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * t * q2 * q2 * q2 * q2 / 40320;
    // Dividing by cos(phi1) turns the eastward distance into a longitude difference; it grows
    // without bound toward the poles, where the series does not hold.
    const double dl = (q - (1 + 2 * t2 + eta2) * q * q2 / 6 +
                       (5 + 28 * t2 + 24 * t4 + 6 * eta2 + 8 * t2 * eta2) * q * q2 * q2 / 120 -
                       (61 + 662 * t2 + 1320 * t4 + 720 * t6) * q * q2 * q2 * q2 / 5040) /
                      c1;
    return {phi * kRadToDeg, (s.lambda0 + dl) * kRadToDeg};
}

std::optional<PlaneXY> LatLonToPlaneRect(double latDeg, double lonDeg, int zone, int ellipsoid) {
    const PlaneRectSeries* s = cachedSeries(zone, ellipsoid);
    if (!s) return std::nullopt;
    return planeRectForward(*s, latDeg, lonDeg);
}

std::optional<LatLon> PlaneRectToLatLon(double x, double y, int zone, int ellipsoid) {
    const PlaneRectSeries* s = cachedSeries(zone, ellipsoid);
    if (!s) return std::nullopt;
    return planeRectInverse(*s, x, y);
}

}  // namespace dorn::geodesy
