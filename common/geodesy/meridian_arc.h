#pragma once
// Length of the meridian from the equator, by the series in e^2 up to e^16 that the
// published plane rectangular formulas use.

#include "common/geodesy/ellipsoid.h"

namespace dorn::geodesy {

struct MeridianSeries {
    double a1e2 = 0;     // a (1 - e2)
    double coef[9] = {}; // A to I
};

MeridianSeries meridianSeriesFor(const Ellipsoid& e);

// S(phi) = a(1-e2) (A phi - B/2 sin 2phi + C/4 sin 4phi - ... + I/16 sin 16phi), phi in radians.
double MeridianArc(const MeridianSeries& s, double phi);

// dS/dphi = a(1-e2) / (1 - e2 sin^2 phi)^1.5, the meridian radius of curvature.
double meridianRadius(const Ellipsoid& e, double phi);

// The latitude whose meridian arc is arc (Newton's method, converged to round-off).
double footpointLatitude(const MeridianSeries& s, const Ellipsoid& e, double arc, double start);

}  // namespace dorn::geodesy
