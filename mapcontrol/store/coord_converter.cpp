/*
 * Converts positions between geographic angles, plane rectangular metres and the mesh-local grid,
 * with six-digit square codes as the link between angles and grid. Going to mesh, a plane point
 * passes through the inverse series, is rounded to degrees, minutes and seconds, and is then split
 * into a square code and an offset within that square. Going to plane, the grid position is split
 * into code and offset, the square's four corners are projected, and the point is interpolated
 * between them. The projected corners sit in one process-wide cache keyed by code and zone, so
 * runs of points in the same square cost a single set of projections. The remaining methods keep
 * no state, and those that need a zone origin check the zone first.
 */
#include "mapcontrol/store/coord_converter.h"

#include <cmath>
#include <cstdio>

#include "common/geodesy/plane_rect.h"
#include "mapcontrol/store/map_data_store.h"

namespace dorn::mapcontrol {

namespace {

// Holds the corners last projected and the key they belong to. The starting zone of -1 can't equal
// a valid zone, so the first lookup misses whatever code is asked for.
struct CornerCache {
    std::int32_t code = -1;
    std::int16_t zone = -1;
    MeshCorners corners;
    std::uint64_t projections = 0;
};

CornerCache& cornerCache() {
    static CornerCache cache;
    return cache;
}

// Digit groups PP QQ R S of the "%06ld" text of a code. Codes of six digits or fewer are
// split arithmetically (the same digits); longer or negative texts shift the groups, as the
// text form does.
void splitCode(std::int32_t code, std::int32_t& pp, std::int32_t& qq, std::int32_t& r, std::int32_t& s) {
    // For example, 533946 splits into pp 53, qq 39, r 4 and s 6.
    if (code >= 0 && code <= 999999) {
        pp = code / 10000;
        qq = code / 100 % 100;
        r = code / 10 % 10;
        s = code % 10;
        return;
    }
    char b[16];
    // The minus sign takes up a character here: -12345 gives pp -1, qq 23, r 4, s 5. With seven
    // digits the last one is ignored, so 1234567 gives 12, 34, 5, 6.
    std::snprintf(b, sizeof b, "%06ld", static_cast<long>(code));
    auto num = [&b](int from, int len) {
        std::int32_t v = 0;
        bool neg = false;
        for (int i = from; i < from + len && b[i]; ++i) {
            if (b[i] == '-')
                neg = true;
            else
                v = v * 10 + (b[i] - '0');
        }
        return neg ? -v : v;
    };
    pp = num(0, 2);
    qq = num(2, 2);
    r = num(4, 1);
    s = num(5, 1);
}

// The groups are simply weighted and added, in 64 bits so that the products can't overflow before
// the final narrowing. A group beyond its digits spills into the next one, so callers carry first.
std::int32_t composeCode(std::int64_t pp, std::int64_t qq, std::int64_t r, std::int64_t s) {
    return static_cast<std::int32_t>(pp * 10000 + qq * 100 + r * 10 + s);
}

// Converting NaN or an out-of-range double to an integer is undefined in C++, so NaN becomes 0 and
// large values saturate. The limit 9.2e18 lies just below 2^63, about 9.223e18.
std::int64_t truncToInt64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

}  // namespace

CCoordConverter::~CCoordConverter() = default;

// ---- angles ----

double CCoordConverter::DmsToRadians(std::int32_t d, std::int32_t m, std::int32_t s, std::int32_t f) const {
    // The fields are only weighted and summed, so they need not be normalised: 65 minutes counts
    // as 1 degree 5 minutes. MeshCornersToPlane relies on this. The divisor for f is 3600 times
    // 10,000.
    return (d + m / 60.0 + s / 3600.0 + f / 36000000.0) / 180.0 * kPi;
}

// Splits the angle into whole seconds and a fraction, rounds only the fraction, then peels off
// seconds, minutes and degrees by remainders.
void CCoordConverter::RadiansToDms(double radians, DmsAngle& out) const {
    const double total = radians / kPi * 180.0 * 60.0 * 60.0;
    double whole = std::trunc(total);
    const double frac = total - whole;
    std::int64_t f = truncToInt64(frac * 10000.0 + 0.5);
    // A fraction such as 0.99996 s rounds to 10,000 ten-thousandths, which must become one more
    // whole second to keep f within 0 to 9,999.
    if (f == 10000) {
        f = 0;
        whole += 1.0;
    }
    const std::int64_t n = truncToInt64(whole + 0.5);
    // For 129,907 seconds: s is 7, leaving 2,165 minutes, so m is 5 and d is 36.
    const std::int64_t s = n % 60;
    const std::int64_t m = ((n - s) / 60) % 60;
    const std::int64_t d = ((n - s) / 60 - m) / 60;
    out = {static_cast<std::int32_t>(d), static_cast<std::int32_t>(m), static_cast<std::int32_t>(s),
           static_cast<std::int32_t>(f)};
}

bool CCoordConverter::GetZoneOrigin(std::int16_t zone, DmsAngle& lat, DmsAngle& lon) const {
    // Both outputs are cleared before the zone check, so a failed call leaves zeros and not old
    // values.
    lat = lon = DmsAngle{};
    if (!IsValidZone(zone)) return false;
    // The origins lie on whole minutes.
    const geodesy::LatLon o = geodesy::PlaneRectOrigin(zone);
    // Rounding matters because a minute count is rarely exact in binary: 139 deg 50' held as
    // 139.8333... may give 49.999999 minutes, which truncation would turn into 49.
    auto toDms = [](double deg) {
        const double d = std::floor(deg);
        return DmsAngle{static_cast<std::int32_t>(d), static_cast<std::int32_t>(std::lround((deg - d) * 60.0)), 0, 0};
    };
    lat = toDms(o.lat);
    lon = toDms(o.lon);
    return true;
}

// ---- ellipsoid ----

double CCoordConverter::MeridianArc(double phi) const {
    // Meridian distance in metres from the equator to phi, as a linear term plus sines of even
    // multiples. At phi = pi/2 the sines vanish and the linear term leaves about 10,000,856 m, the
    // quarter meridian.
    return 6366742.52024116 * phi - 15988.6385238569 * std::sin(2 * phi) + 16.7299538817284 * std::sin(4 * phi) -
           0.0217848007897 * std::sin(6 * phi) + 3.07730631e-05 * std::sin(8 * phi) -
           4.53374e-08 * std::sin(10 * phi) + 6.85e-11 * std::sin(12 * phi) - 1e-13 * std::sin(14 * phi) +
           0.0 * std::sin(16 * phi);
}

// Finds the latitude whose meridian arc equals the arc at phi0 plus the unscaled northing X / k,
// by Newton's method.
double CCoordConverter::FootpointLatitude(double phiStart, double phi0, double X, double k) const {
    const double target = X / k + MeridianArc(phi0);
    double phi = phiStart;
    double next = phi;
    for (int i = 0; i < kFootpointMaxIterations; ++i) {
        const double F = MeridianArc(phi) - target;
        const double sp = std::sin(phi);
        // The divisor and the power together are the meridian radius of curvature, the derivative
        // of the arc, so this is one Newton step from metres back to radians.
        next = phi - F * std::pow(1.0 - kE2 * sp * sp, 1.5) / ((1.0 - kE2) * kA);
        // The loop stops on the step size, but next already includes that step. Newton's error
        // shrinks with the square of the step, so a step under 2e-5 leaves an error of the order
        // of 1e-12 radian. If the iterations run out, the latest estimate is returned.
        if (std::fabs(next - phi) < kFootpointTolerance) break;
        phi = next;
    }
    return next;
}

// Works from the polar radius of curvature, which gives the same N as kA / sqrt(1 - kE2 * sin^2).
// At the equator eta2 equals kEp2 and N comes out as kA.
void CCoordConverter::PrimeVerticalRadius(double phi, double& N, double& eta2) const {
    const double c = std::cos(phi);
    eta2 = kEp2 * c * c;
    N = kPolarRadius / std::sqrt(1.0 + eta2);
}

// ---- projection ----

bool CCoordConverter::GeographicToPlane(double phi, double lambda, std::int16_t zone, double& X, double& Y) const {
    X = Y = 0.0;
    DmsAngle oLat, oLon;
    if (!GetZoneOrigin(zone, oLat, oLon)) return false;
    const double phi0 = DmsToRadians(oLat), lambda0 = DmsToRadians(oLon);
    const double t = std::tan(phi), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    double N, eta2;
    PrimeVerticalRadius(phi, N, eta2);
    const double eta4 = eta2 * eta2;
    const double c1 = std::cos(phi), c2 = c1 * c1, c3 = c2 * c1, c4 = c2 * c2, c5 = c4 * c1, c6 = c4 * c2,
                 c7 = c6 * c1, c8 = c4 * c4;
    const double dl = lambda - lambda0, dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl2 * dl2, dl5 = dl4 * dl,
                 dl6 = dl4 * dl2, dl7 = dl6 * dl, dl8 = dl4 * dl4;
    // The arc is measured from the zone's origin latitude, so X is 0 at the origin. X uses even
    // powers of dl and Y odd ones: a point equally far west of the central meridian has the same X
    // and the opposite Y. On the meridian itself Y is 0 and X is kK0 * S.
    const double S = MeridianArc(phi) - MeridianArc(phi0);
    X = kK0 * (S + N * c2 * t * dl2 / 2.0 + N * c4 * t * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) * dl4 / 24.0 +
               N * c6 * t * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) * dl6 / 720.0 +
               N * c8 * t * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) * dl8 / 40320.0);
    Y = kK0 * (N * c1 * dl + N * c3 * (1.0 - t2 + eta2) * dl3 / 6.0 +
               N * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) * dl5 / 120.0 +
               N * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) * dl7 / 5040.0);
    return true;
}

bool CCoordConverter::PlaneToRadians(double X, double Y, std::int16_t zone, double& phi, double& lambda) const {
    phi = lambda = 0.0;
    DmsAngle oLat, oLon;
    if (!GetZoneOrigin(zone, oLat, oLon)) return false;
    const double phi0 = DmsToRadians(oLat), lambda0 = DmsToRadians(oLon);
    // The origin latitude serves both as the arc's reference and as the starting guess. The scale
    // is taken out of X inside the call, and out of Y by u below.
    const double phi1 = FootpointLatitude(phi0, phi0, X, kK0);
    const double t = std::tan(phi1), t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    double N, eta2;
    PrimeVerticalRadius(phi1, N, eta2);
    const double eta4 = eta2 * eta2;
    const double c1 = std::cos(phi1);
    const double u = Y / kK0, u2 = u * u, u3 = u2 * u, u4 = u2 * u2, u5 = u4 * u, u6 = u4 * u2, u7 = u6 * u,
                 u8 = u4 * u4;
    const double N2 = N * N, N3 = N2 * N, N4 = N2 * N2, N5 = N4 * N, N6 = N4 * N2, N7 = N6 * N, N8 = N4 * N4;
    // phi1 is the latitude on the central meridian with the same northing. Off the meridian the
    // true latitude differs by even powers of u, while the longitude below needs odd powers, so
    // the sign of Y picks the side.
    phi = phi1 - (1.0 + eta2) * t * u2 / (2.0 * N2) +
          (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4) * t * u4 / (24.0 * N4) -
          (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * eta2 - 162.0 * t2 * eta2 - 45.0 * t4 * eta2) * t * u6 /
              (720.0 * N6) +
          (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * t * u8 / (40320.0 * N8);
    lambda = lambda0 + u / (c1 * N) - (1.0 + 2.0 * t2 + eta2) * u3 / (6.0 * N3 * c1) +
             (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * u5 / (120.0 * N5 * c1) -
             (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * u7 / (5040.0 * N7 * c1);
    return true;
}

bool CCoordConverter::PlaneToGeographic(double X, double Y, std::int16_t zone, DmsAngle& lat, DmsAngle& lon) const {
    lat = lon = DmsAngle{};
    double phi, lambda;
    if (!PlaneToRadians(X, Y, zone, phi, lambda)) return false;
    // Rounding to 0.0001 second moves a latitude by about 3 mm per step, so results that pass
    // through here have that grain.
    RadiansToDms(phi, lat);
    RadiansToDms(lambda, lon);
    return true;
}

// ---- grid-square codes ----

void CCoordConverter::MeshCodeOffset(std::int32_t base, std::int32_t code, std::int32_t& x, std::int32_t& y) const {
    if (base < 0 || base > 999999 || code < 0 || code > 999999) {
        CMapDataStore::MeshOffsetXY(base, code, &x, &y);
        return;
    }
    // Six digits or fewer: the same digit groups without the text.
    std::int32_t pp, qq, r, s, bpp, bqq, br, bs;
    splitCode(code, pp, qq, r, s);
    splitCode(base, bpp, bqq, br, bs);
    // East-west steps come from qq and s, north-south ones from pp and r. From base 0, code 533946
    // gives x = 39 * 80,000 + 6 * 10,000 = 3,180,000 and y = 53 * 80,000 + 4 * 10,000 = 4,280,000.
    x = (qq - bqq) * 80000 + (s - bs) * 10000;
    y = (pp - bpp) * 80000 + (r - br) * 10000;
}

void CCoordConverter::MeshCodeToLocal(std::int32_t code, double fx, double fy, double& x, double& y) const {
    std::int32_t ox, oy;
    // Base 0 makes the offset absolute, measured from the frame's own origin.
    MeshCodeOffset(0, code, ox, oy);
    x = ox + fx;
    y = oy + fy;
}

void CCoordConverter::CarryMeshDigit(std::int32_t first, std::int32_t digit, std::int32_t step,
                                     std::int32_t& newFirst, std::int32_t& newDigit) const {
    const std::int64_t v = static_cast<std::int64_t>(digit) + step;
    // The second modulo is needed because C++ remainders keep the dividend's sign. Digit 0 with
    // step -1 gives v = -1, d = 7 and a carry of (-1 - 7) / 8 = -1; digit 6 with step 3 gives
    // digit 1 and a carry of 1.
    const std::int64_t d = ((v % 8) + 8) % 8;
    newDigit = static_cast<std::int32_t>(d);
    newFirst = static_cast<std::int32_t>(first + (v - d) / 8);
}

std::int32_t CCoordConverter::MeshCodeShift(std::int32_t code, std::int32_t dx, std::int32_t dy) const {
    std::int32_t pp, qq, r, s;
    splitCode(code, pp, qq, r, s);
    // Inputs are passed by value, so the same variables can receive the results. Shifting 533947
    // one square east carries s from 7 to 0 and qq from 39 to 40, giving 534040.
    CarryMeshDigit(pp, r, dy, pp, r);
    CarryMeshDigit(qq, s, dx, qq, s);
    return composeCode(pp, qq, r, s);
}

void CCoordConverter::MeshCodeCorner(std::int32_t code, DmsAngle& lat, DmsAngle& lon) const {
    std::int32_t pp, qq, r, s;
    splitCode(code, pp, qq, r, s);
    // A first-level row is 40 minutes high. For pp 53 this is 2,120 minutes, or 35 deg 20', and r
    // = 4 then adds 20 minutes.
    const std::int64_t n = truncToInt64(pp * 60 / 1.5 + 0.5);  // minutes
    std::int64_t d = n / 60, m = n % 60;
    m += 5 * r;
    // The second-level rows can cross a degree: pp 52 starts at 34 deg 40', and r = 7 adds 35',
    // giving 35 deg 15'.
    if (m >= 60) {
        d += m / 60;
        m %= 60;
    }
    lat = {static_cast<std::int32_t>(d), static_cast<std::int32_t>(m), 0, 0};
    // n2 counts sixtieths of a second, so the half minute in 7'30" stays integral: s = 1 gives
    // 27,000, which splits into 7 minutes and 30 seconds. Digits up to 7 reach at most 52'30", so
    // no carry into degrees is needed.
    const std::int64_t n2 = truncToInt64(s * 3600 * 7.5 + 0.5);
    lon = {qq + 100, static_cast<std::int32_t>(n2 / 3600), static_cast<std::int32_t>((n2 % 3600) / 60), 0};
}

void CCoordConverter::SplitMeshLocal(double x, double y, std::int32_t& code, double& fx, double& fy) const {
    const std::int32_t i = CMapDataStore::TruncToInt(x / 10000.0);
    const std::int32_t j = CMapDataStore::TruncToInt(y / 10000.0);
    fx = x - 10000.0 * i;
    fy = y - 10000.0 * j;
    // Shifting code 0 lets the base-8 carry build the digits. With i = 318 and j = 428, 318 = 39 *
    // 8 + 6 and 428 = 53 * 8 + 4, so the code is 533946.
    code = MeshCodeShift(0, i, j);
}

std::int32_t CCoordConverter::DmsToMeshCode(const DmsAngle& lat, const DmsAngle& lon) const {
    // The integer division of f adds a second only when f is a full 10,000, the uncarried value
    // MeshOffsetToMinSec can produce; smaller fractions can't change the square.
    const std::int64_t sLat = static_cast<std::int64_t>(lat.d) * 3600 + lat.m * 60 + lat.s + lat.f / 10000;
    const std::int64_t sLon = (static_cast<std::int64_t>(lon.d) - 100) * 3600 + lon.m * 60 + lon.s + lon.f / 10000;
    // Rows are 300 seconds high and columns 450 wide, eight of each to a first-level square.
    // Latitude 35 deg 41' is 128,460 seconds, row 428; longitude 139 deg 46' is column 318. The
    // result is 533946.
    const std::int64_t row = sLat / 300, column = sLon / 450;
    return composeCode(row / 8, column / 8, row % 8, column % 8);
}

void CCoordConverter::DmsToMeshPosition(const DmsAngle& lat, const DmsAngle& lon, std::int32_t& code, double& fx,
                                        double& fy) const {
    code = DmsToMeshCode(lat, lon);
    DmsAngle cLat, cLon;
    MeshCodeCorner(code, cLat, cLon);
    // Single field differences may be negative, but their sum in seconds is the distance from the
    // corner. A latitude 60 seconds above it gives 60 * 10,000 / 300 = 2,000 units.
    fy = ((lat.d - cLat.d) * 3600.0 + (lat.m - cLat.m) * 60.0 + (lat.s - cLat.s) + lat.f / 10000.0) * 10000.0 / 300.0;
    fx = ((lon.d - cLon.d) * 3600.0 + (lon.m - cLon.m) * 60.0 + (lon.s - cLon.s) + lon.f / 10000.0) * 10000.0 / 450.0;
}

bool CCoordConverter::PlaneToMeshPosition(double X, double Y, std::int16_t zone, std::int32_t& code, double& fx,
                                          double& fy) const {
    code = 0;
    fx = fy = 0.0;
    DmsAngle lat, lon;
    // The angles arrive rounded to 0.0001 second, so fy moves in steps of 1/300 unit and fx in
    // steps of 1/450.
    if (!PlaneToGeographic(X, Y, zone, lat, lon)) return false;
    DmsToMeshPosition(lat, lon, code, fx, fy);
    return true;
}

bool CCoordConverter::PlaneToMeshLocal(double X, double Y, std::int16_t zone, double& x, double& y) const {
    x = y = 0.0;
    std::int32_t code;
    double fx, fy;
    if (!PlaneToMeshPosition(X, Y, zone, code, fx, fy)) return false;
    MeshCodeToLocal(code, fx, fy, x, y);
    return true;
}

void CCoordConverter::MeshOffsetToMinSec(int axis, double v, DmsAngle& out) const {
    // One unit is 300 s / 10,000 = 0.03 s of latitude, or 0.045 s of longitude. An axis other than
    // 1 is treated as longitude.
    const double t = v * (axis == 1 ? 300.0 : 450.0);  // ten-thousandths of a second
    // Rounding can lift f to 10,000, and the line below then subtracts it whole: t = 9,999.7 gives
    // f = 10,000 and n = 0, so the second is held in f and not counted twice.
    const std::int64_t f = truncToInt64(std::fmod(t, 10000.0) + 0.5);
    const std::int64_t n = truncToInt64(t - static_cast<double>(f) + 0.5) / 10000;
    out = {0, static_cast<std::int32_t>(n / 60), static_cast<std::int32_t>(n % 60), static_cast<std::int32_t>(f)};
}

void CCoordConverter::AddDmsWithCarry(const DmsAngle& base, const DmsAngle& add, DmsAngle& out) const {
    // A single carry is enough while both inputs have seconds and minutes below 60. The fraction
    // is taken from add alone, so base must be a whole-second angle, as MeshCodeCorner's results
    // are.
    std::int32_t s = base.s + add.s, carry = 0;
    if (s >= 60) {
        s -= 60;
        carry = 1;
    }
    std::int32_t m = base.m + add.m + carry;
    carry = 0;
    if (m >= 60) {
        m -= 60;
        carry = 1;
    }
    out = {base.d + add.d + carry, m, s, add.f};
}

void CCoordConverter::MeshPositionToDms(std::int32_t code, double fx, double fy, DmsAngle& lat,
                                        DmsAngle& lon) const {
    DmsAngle cLat, cLon, off;
    MeshCodeCorner(code, cLat, cLon);
    MeshOffsetToMinSec(1, fy, off);
    AddDmsWithCarry(cLat, off, lat);
    MeshOffsetToMinSec(2, fx, off);
    AddDmsWithCarry(cLon, off, lon);
}

// ---- mesh-local -> plane ----

bool CCoordConverter::MeshCornersToPlane(std::int32_t code, std::int16_t zone, MeshCorners& out) const {
    out = MeshCorners{};
    if (!IsValidZone(zone)) return false;
    DmsAngle lat, lon;
    // Zero offsets yield the square's south-west corner itself.
    MeshPositionToDms(code, 0.0, 0.0, lat, lon);
    // Unnormalised fields go straight into the angle: 5' north, 7'30" east.
    const double south = DmsToRadians(lat), north = DmsToRadians(lat.d, lat.m + 5, lat.s, lat.f);
    const double west = DmsToRadians(lon), east = DmsToRadians(lon.d, lon.m + 7, lon.s + 30, lon.f);
    // The zone has been checked, so these calls can't fail. The order of the corners is what
    // InterpolateInMesh's indices depend on.
    GeographicToPlane(south, west, zone, out.X[0], out.Y[0]);
    GeographicToPlane(north, west, zone, out.X[1], out.Y[1]);
    GeographicToPlane(north, east, zone, out.X[2], out.Y[2]);
    GeographicToPlane(south, east, zone, out.X[3], out.Y[3]);
    return true;
}

void CCoordConverter::InterpolateInMesh(const MeshCorners& c, double fx, double fy, double width, double height,
                                        double& X, double& Y) const {
    // Width and height must not be zero. Offsets outside the square aren't clamped; they
    // extrapolate from its edges.
    const double sg = fx / width, tau = fy / height;
    // Corners relative to the south-west one.
    const double nwX = c.X[1] - c.X[0], nwY = c.Y[1] - c.Y[0];
    const double neX = c.X[2] - c.X[0], neY = c.Y[2] - c.Y[0];
    const double seX = c.X[3] - c.X[0], seY = c.Y[3] - c.Y[0];
    // The point at sg along the south and north edges, and at tau along the west and east ones.
    const double sX = sg * seX, sY = sg * seY;
    const double nX = nwX + sg * (neX - nwX), nY = nwY + sg * (neY - nwY);
    const double wX = tau * nwX, wY = tau * nwY;
    const double eX = seX + tau * (neX - seX), eY = seY + tau * (neY - seY);
    // d1 runs from the south edge to the north edge at sg, d2 from the west edge to the east edge
    // at tau. The wanted point is where these two lines cross.
    const double d1X = nX - sX, d1Y = nY - sY, d2X = eX - wX, d2Y = eY - wY;
    const double den = d1X * d2Y - d1Y * d2X;
    // A zero cross product means the lines are parallel or have no length, and the division below
    // would be by zero.
    if (den == 0.0) {
        // A degenerate square: the bilinear point itself.
        X = c.X[0] + (1 - sg) * tau * nwX + sg * tau * neX + sg * (1 - tau) * seX;
        Y = c.Y[0] + (1 - sg) * tau * nwY + sg * tau * neY + sg * (1 - tau) * seY;
        return;
    }
    // Solves for the fraction a along d1. On a unit square with sg 0.25 and tau 0.5, den is -1 and
    // a is 0.5, the height asked for.
    const double a = ((wX - sX) * d2Y - (wY - sY) * d2X) / den;
    X = c.X[0] + sX + a * d1X;
    Y = c.Y[0] + sY + a * d1Y;
}

bool CCoordConverter::MeshPositionToPlane(std::int32_t code, double fx, double fy, std::int16_t zone, double& X,
                                          double& Y) {
    // Checking before the cache is touched keeps a bad zone from replacing usable corners.
    if (!IsValidZone(zone)) {
        X = Y = 0.0;
        return false;
    }
    CornerCache& cache = cornerCache();
    // Both parts of the key must match, since the same square has different plane coordinates in
    // another zone.
    if (cache.code != code || cache.zone != zone) {
        MeshCornersToPlane(code, zone, cache.corners);
        cache.code = code;
        cache.zone = zone;
        ++cache.projections;
    }
    InterpolateInMesh(cache.corners, fx, fy, 10000.0, 10000.0, X, Y);
    return true;
}

bool CCoordConverter::MeshLocalToPlane(double x, double y, std::int16_t zone, double& X, double& Y) {
    std::int32_t code;
    double fx, fy;
    SplitMeshLocal(x, y, code, fx, fy);
    return MeshPositionToPlane(code, fx, fy, zone, X, Y);
}

// Assigning a fresh struct clears the projection count as well as the key, so the next lookup
// projects again.
void CCoordConverter::ResetCornerCache() { cornerCache() = CornerCache{}; }

std::uint64_t CCoordConverter::cornerProjections() { return cornerCache().projections; }

}  // namespace dorn::mapcontrol
