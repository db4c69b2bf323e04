/*
 * Converts latitude and longitude to transverse Mercator metres and back through one truncated
 * series, evaluated in forward. Both conversions first fetch the ellipsoid's constants, and a null
 * pointer there becomes nullopt before any arithmetic. The helpers work in radians, with longitude
 * counted from the zone's central meridian. The inverse corrects its estimate against forward, so
 * a change to that series reaches both directions.
 */
#include "common/geodesy/utm.h"

#include <cmath>

namespace dorn::geodesy {

namespace {

struct UtmConstants {
    double a;
    double a1e2;   // a (1 - e2)
    double e2;     // in N
    double ep;     // second eccentricity
    double arc[6]; // A' to F' of the short meridian series
};

// Indexed directly by the ellipsoid code, so the order of the rows matters.
constexpr UtmConstants kUtm[2] = {
    {6377397.155, 6334832.032545904, 0.00667437222734743, 0.0819708408007474,
     {1.00503730604552, 0.0025239246188995, 2.64094670475e-6, 3.438886833333333e-9, 4.856625e-12,
      7e-15}},
    {6378137.0, 6335439.327083875, 0.00669438002290079, 0.0820944384226853,
     {1.00505250181309, 0.002531554311112055, 2.656897565e-6, 3.470063095e-9, 4.91546421375e-12,
      7.108453403e-15}},
};

// The zone is only checked here; it does not affect which row is returned.
const UtmConstants* constantsFor(int zone, int ellipsoid) {
    if (zone < 51 || zone > 56 || (ellipsoid != 0 && ellipsoid != 1)) return nullptr;
    return &kUtm[ellipsoid];
}

// Meridian arc from the equator to phi, unscaled. The divisors 2, 4, ... 10 from integrating the
// series are already inside arc.
double shortArc(const UtmConstants& k, double phi) {
    return k.a1e2 * (k.arc[0] * phi - k.arc[1] * std::sin(2 * phi) + k.arc[2] * std::sin(4 * phi) -
                     k.arc[3] * std::sin(6 * phi) + k.arc[4] * std::sin(8 * phi) -
                     k.arc[5] * std::sin(10 * phi));
}

// dl enters north in even powers and east in odd ones, so points mirrored about the central
// meridian share a northing and lie equally far either side of the false easting.
EastNorth forward(const UtmConstants& k, double phi, double dl) {
    const double sp = std::sin(phi), cp = std::cos(phi);
    const double n = k.a / std::sqrt(1 - k.e2 * sp * sp);
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2;
    const double eta = k.ep * cp, eta2 = eta * eta, eta4 = eta2 * eta2;
    const double dl2 = dl * dl;
    const double north =
        kUtmScale *
        (shortArc(k, phi) +
         n * (dl2 * sp * cp / 2 + dl2 * dl2 * sp * cp * cp * cp * (5 - t2 + 9 * eta2 + 4 * eta4) / 24 +
              dl2 * dl2 * dl2 * sp * cp * cp * cp * cp * cp *
                  (61 - 58 * t2 + t4 + 270 * eta2 - 330 * t2 * eta2) / 720));
    const double lc = dl * cp, lc2 = lc * lc;
    const double east = kUtmScale * n *
                            (lc + lc * lc2 * (1 - t2 + eta2) / 6 +
                             lc * lc2 * lc2 * (5 - 18 * t2 + t4 + 14 * eta2 - 58 * t2 * eta2) / 120) +
                        kUtmFalseEasting;
    return {east, north};
}

}  // namespace

double UtmCentralMeridian(int zone) {
    if (zone < 51 || zone > 56) return 0;
    // Zone 54 gives 6 * 54 - 183 = 141 degrees east.
    return 6.0 * zone - 183.0;
}

std::optional<EastNorth> LatLonToUtm(double latDeg, double lonDeg, int zone, int ellipsoid) {
    const UtmConstants* k = constantsFor(zone, ellipsoid);
    if (!k) return std::nullopt;
    return forward(*k, latDeg * kDegToRad, (lonDeg - UtmCentralMeridian(zone)) * kDegToRad);
}

std::optional<LatLon> UtmToLatLon(double easting, double northing, int zone, int ellipsoid) {
    const UtmConstants* k = constantsFor(zone, ellipsoid);
    if (!k) return std::nullopt;
    // The forward series has no closed inverse: start from the classical inverse series
    // and refine by Newton's method on the forward series itself, so that projecting the
    // result gives the input back to well under a micrometre.
    const double x = northing / kUtmScale;
    // First guess from the linear term of the arc alone; the loop then finds the latitude whose
    // arc from the equator is x.
    double phi = x / (k->a1e2 * k->arc[0]);
    for (int i = 0; i < 20; ++i) {
        const double sp = std::sin(phi);
        const double w = 1 - k->e2 * sp * sp;
        // The divisor is the meridian radius of curvature, the derivative of the arc by latitude.
        const double step = (shortArc(*k, phi) - x) / (k->a1e2 / (w * std::sqrt(w)));
        phi -= step;
        if (std::fabs(step) < 1e-15) break;
    }
    const double sp = std::sin(phi), cp = std::cos(phi);
    const double n = k->a / std::sqrt(1 - k->e2 * sp * sp);
    const double t = std::tan(phi), t2 = t * t;
    const double eta2 = k->ep * k->ep * cp * cp;
    // Easting offset as a fraction of the radius n: at easting 500000 q is 0, so phi stays as
    // found and dl is 0.
    const double q = (easting - kUtmFalseEasting) / kUtmScale / n, q2 = q * q;
    phi = phi - (1 + eta2) * t * q2 / 2 +
          (5 + 3 * t2 + 6 * eta2 - 6 * t2 * eta2) * t * q2 * q2 / 24;
    // t, eta2 and cp still belong to the latitude before the correction above, as this series
    // requires.
    double dl = (q - (1 + 2 * t2 + eta2) * q * q2 / 6 +
                 (5 + 28 * t2 + 24 * t2 * t2 + 6 * eta2 + 8 * t2 * eta2) * q * q2 * q2 / 120) /
                cp;
    for (int i = 0; i < 6; ++i) {
        const EastNorth f = forward(*k, phi, dl);
        const double de = easting - f.easting, dn = northing - f.northing;
        if (std::fabs(de) < 1e-7 && std::fabs(dn) < 1e-7) break;
        // Conformal map: the Jacobian is a scaled rotation, estimated by one-sided differences.
        const double h = 1e-7;
        // A step of 1e-7 radian is roughly 0.6 m on the ground.
        const EastNorth fp = forward(*k, phi + h, dl);
        const EastNorth fl = forward(*k, phi, dl + h);
        const double j11 = (fp.easting - f.easting) / h, j12 = (fl.easting - f.easting) / h;
        const double j21 = (fp.northing - f.northing) / h, j22 = (fl.northing - f.northing) / h;
        const double det = j11 * j22 - j12 * j21;
        // Cramer's rule on the 2 by 2 system; de and dn are residuals in metres, the updates
        // radians.
        phi += (j22 * de - j12 * dn) / det;
        dl += (-j21 * de + j11 * dn) / det;
    }
    return LatLon{phi * kRadToDeg, UtmCentralMeridian(zone) + dl * kRadToDeg};
}

}  // namespace dorn::geodesy
