/*
 * Computes the meridian arc from the equator to a latitude, and the latitude from an arc.
 * meridianSeriesFor works out the coefficients once per ellipsoid, MeridianArc sums the series
 * with them, and footpointLatitude inverts that sum by repeated steps, using meridianRadius as the
 * slope. Angles are in radians and lengths in the unit of the ellipsoid's axis.
 */
#include "common/geodesy/meridian_arc.h"

#include <cmath>

namespace dorn::geodesy {

MeridianSeries meridianSeriesFor(const Ellipsoid& el) {
    // Coefficients of the expansion of (1 - e2 sin^2)^-1.5 integrated term by term.
    const double e2 = el.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e6 * e2, e10 = e8 * e2,
                 e12 = e10 * e2, e14 = e12 * e2, e16 = e14 * e2;
    MeridianSeries s;
    s.a1e2 = el.a1e2;
    double* c = s.coef;
    c[0] = 1 + 3.0 / 4 * e2 + 45.0 / 64 * e4 + 175.0 / 256 * e6 + 11025.0 / 16384 * e8 +
           43659.0 / 65536 * e10 + 693693.0 / 1048576 * e12 + 2760615.0 / 4194304 * e14 +
           703956825.0 / 1073741824 * e16;
    c[1] = 3.0 / 4 * e2 + 15.0 / 16 * e4 + 525.0 / 512 * e6 + 2205.0 / 2048 * e8 +
           72765.0 / 65536 * e10 + 297297.0 / 262144 * e12 + 19324305.0 / 16777216 * e14 +
           78217425.0 / 67108864 * e16;
    c[2] = 15.0 / 64 * e4 + 105.0 / 256 * e6 + 2205.0 / 4096 * e8 + 10395.0 / 16384 * e10 +
           1486485.0 / 2097152 * e12 + 6441435.0 / 8388608 * e14 + 109504395.0 / 134217728 * e16;
    c[3] = 35.0 / 512 * e6 + 315.0 / 2048 * e8 + 31185.0 / 131072 * e10 + 165165.0 / 524288 * e12 +
           6441435.0 / 16777216 * e14 + 29864835.0 / 67108864 * e16;
    c[4] = 315.0 / 16384 * e8 + 3465.0 / 65536 * e10 + 99099.0 / 1048576 * e12 +
           585585.0 / 4194304 * e14 + 49774725.0 / 268435456 * e16;
    c[5] = 693.0 / 131072 * e10 + 9009.0 / 524288 * e12 + 585585.0 / 16777216 * e14 +
           3828825.0 / 67108864 * e16;
    c[6] = 3003.0 / 2097152 * e12 + 45045.0 / 8388608 * e14 + 1640925.0 / 134217728 * e16;
    c[7] = 6435.0 / 16777216 * e14 + 109395.0 / 67108864 * e16;
    c[8] = 109395.0 / 1073741824 * e16;
    return s;
}

double MeridianArc(const MeridianSeries& s, double phi) {
    // sin(2k phi) by the Chebyshev recurrence: one sin and one cos instead of eight sines.
    const double x = 2 * phi;
    const double sx = std::sin(x), cx2 = 2 * std::cos(x);
    double prev = 0, cur = sx;  // sin(0x), sin(1x)
    double sum = s.coef[0] * phi;
    double sign = -1;
    for (int k = 1; k <= 8; ++k) {
        // Integrating cos(2k phi) brings the divisor 2k, and the terms alternate in sign, starting
        // with minus.
        sum += sign * s.coef[k] / (2 * k) * cur;
        // sin((k+1)x) = 2 cos(x) sin(kx) - sin((k-1)x); at k = 1 this gives sin(2x) = 2 cos(x)
        // sin(x) - 0.
        const double next = cx2 * cur - prev;
        prev = cur;
        cur = next;
        sign = -sign;
    }
    return s.a1e2 * sum;
}

double meridianRadius(const Ellipsoid& e, double phi) {
    const double sp = std::sin(phi);
    const double w = 1 - e.e2 * sp * sp;
    // w * sqrt(w) is w to the power 1.5 without a call to pow.
    return e.a1e2 / (w * std::sqrt(w));
}

// The arc counts from the equator, not from a zone's origin. s and e must belong to the same
// ellipsoid, since the slope from e steers the steps along the curve of s.
double footpointLatitude(const MeridianSeries& s, const Ellipsoid& e, double arc, double start) {
    double phi = start;
    for (int i = 0; i < 20; ++i) {
        const double step = (MeridianArc(s, phi) - arc) / meridianRadius(e, phi);
        phi -= step;
        // 1e-15 radians is about 6 nanometres on the ground, close to the resolution of a double
        // here; the limit of 20 rounds ends the loop if rounding keeps the step above that.
        if (std::fabs(step) < 1e-15) break;
    }
    return phi;
}

}  // namespace dorn::geodesy
