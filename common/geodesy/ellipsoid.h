#pragma once
// Ellipsoids of the two datums the system knows, selected by the project datum code.

namespace dorn::geodesy {

// Degrees to radians with pi written to 14 decimals, as stored coordinates were made with it.
inline constexpr double kDegToRad = 3.14159265358979 / 180.0;
inline constexpr double kRadToDeg = 180.0 / 3.14159265358979;

// Datum codes: the Tokyo datum lies on Bessel 1841, JGD2000 on GRS80.
inline constexpr int kDatumTokyo = 0;
inline constexpr int kDatumJgd2000 = 1;

struct Ellipsoid {
    double a;         // semi-major axis, m
    double invF;      // inverse flattening
    double e2;        // first eccentricity squared
    double ep2;       // second eccentricity squared, e2 / (1 - e2)
    double a1e2;      // a (1 - e2)
};

// nullptr for a code other than 0 (Bessel) or 1 (GRS80).
const Ellipsoid* ellipsoidByCode(int code);

struct LatLon {
    double lat;  // degrees
    double lon;  // degrees
};

}  // namespace dorn::geodesy
