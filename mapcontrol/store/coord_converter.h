#pragma once
// CCoordConverter: the map control's conversions between three frames.
//
// - Geographic coordinates on the Bessel ellipsoid (Tokyo datum), in radians or as degrees,
//   minutes, seconds and ten-thousandths of a second. No datum shift happens here.
// - Plane rectangular coordinates of zones 1 to 19 (Gauss-Krueger series, scale 0.9999 on
//   the central meridian), in metres; X northward, Y eastward. Every operation that returns
//   plane coordinates returns X first.
// - The mesh-local frame the map data are held in: counted from latitude 0, longitude 100
//   degrees, 10,000 units per side of a second-level grid square (5' x 7'30"), so that
//   x = (lon - 100) * 80,000 per degree and y = lat * 120,000 per degree. A grid-square code
//   is six digits PP QQ R S.
//
// Mesh-local -> plane projects the four corners of the point's second-level square and
// interpolates bilinearly inside it; the corners of the last square and zone are cached for
// the whole process. Plane -> mesh-local inverts the projection exactly for each point.
//
// A zone outside 1 to 19 has no origin: the operations that need one return false and give
// zeros. Everything else converts invalid codes by the same arithmetic without complaint.

#include <cstdint>

namespace dorn::mapcontrol {

struct DmsAngle {
    std::int32_t d = 0;
    std::int32_t m = 0;
    std::int32_t s = 0;
    std::int32_t f = 0;  // ten-thousandths of a second; 10,000 only from MeshOffsetToMinSec
    bool operator==(const DmsAngle&) const = default;
};

// Plane coordinates of a square's corners: south-west, north-west, north-east, south-east.
struct MeshCorners {
    double X[4] = {0, 0, 0, 0};
    double Y[4] = {0, 0, 0, 0};
};

class CCoordConverter {
public:
    // The stored data were made with these exact values (pi included).
    static constexpr double kA = 6377397.155;
    static constexpr double kE2 = 0.00667437222734743;
    static constexpr double kEp2 = 0.00671921879465998;
    static constexpr double kPolarRadius = 6398786.84805985;  // a^2 / b
    static constexpr double kK0 = 0.9999;
    static constexpr double kPi = 3.14159265358979;
    static constexpr double kFootpointTolerance = 2e-5;
    static constexpr int kFootpointMaxIterations = 4;

    CCoordConverter() = default;
    virtual ~CCoordConverter();

    static constexpr bool IsValidZone(int zone) { return zone >= 1 && zone <= 19; }

    // ---- angles ----
    double DmsToRadians(std::int32_t d, std::int32_t m, std::int32_t s, std::int32_t f) const;
    double DmsToRadians(const DmsAngle& a) const { return DmsToRadians(a.d, a.m, a.s, a.f); }
    // Positive angles only.
    void RadiansToDms(double radians, DmsAngle& out) const;
    bool GetZoneOrigin(std::int16_t zone, DmsAngle& lat, DmsAngle& lon) const;

    // ---- ellipsoid ----
    double MeridianArc(double phi) const;
    double FootpointLatitude(double phiStart, double phi0, double X, double k) const;
    void PrimeVerticalRadius(double phi, double& N, double& eta2) const;

    // ---- projection ----
    bool GeographicToPlane(double phi, double lambda, std::int16_t zone, double& X, double& Y) const;
    bool PlaneToGeographic(double X, double Y, std::int16_t zone, DmsAngle& lat, DmsAngle& lon) const;
    // The inverse before it is rounded to ten-thousandths of a second.
    bool PlaneToRadians(double X, double Y, std::int16_t zone, double& phi, double& lambda) const;

    // ---- grid-square codes ----
    void MeshCodeOffset(std::int32_t base, std::int32_t code, std::int32_t& x, std::int32_t& y) const;
    void MeshCodeToLocal(std::int32_t code, double fx, double fy, double& x, double& y) const;
    void CarryMeshDigit(std::int32_t first, std::int32_t digit, std::int32_t step, std::int32_t& newFirst,
                        std::int32_t& newDigit) const;
    std::int32_t MeshCodeShift(std::int32_t code, std::int32_t dx, std::int32_t dy) const;
    void MeshCodeCorner(std::int32_t code, DmsAngle& lat, DmsAngle& lon) const;
    void SplitMeshLocal(double x, double y, std::int32_t& code, double& fx, double& fy) const;
    std::int32_t DmsToMeshCode(const DmsAngle& lat, const DmsAngle& lon) const;
    void DmsToMeshPosition(const DmsAngle& lat, const DmsAngle& lon, std::int32_t& code, double& fx,
                           double& fy) const;
    bool PlaneToMeshPosition(double X, double Y, std::int16_t zone, std::int32_t& code, double& fx,
                             double& fy) const;
    bool PlaneToMeshLocal(double X, double Y, std::int16_t zone, double& x, double& y) const;
    // axis 1 latitude, 2 longitude; d is always 0.
    void MeshOffsetToMinSec(int axis, double v, DmsAngle& out) const;
    void AddDmsWithCarry(const DmsAngle& base, const DmsAngle& add, DmsAngle& out) const;
    void MeshPositionToDms(std::int32_t code, double fx, double fy, DmsAngle& lat, DmsAngle& lon) const;

    // ---- mesh-local -> plane ----
    bool MeshCornersToPlane(std::int32_t code, std::int16_t zone, MeshCorners& out) const;
    void InterpolateInMesh(const MeshCorners& c, double fx, double fy, double width, double height, double& X,
                           double& Y) const;
    bool MeshPositionToPlane(std::int32_t code, double fx, double fy, std::int16_t zone, double& X, double& Y);
    bool MeshLocalToPlane(double x, double y, std::int16_t zone, double& X, double& Y);

    // The corner cache is shared by all converters; tests start it afresh and count how
    // often it had to project a square's corners.
    static void ResetCornerCache();
    static std::uint64_t cornerProjections();
};

}  // namespace dorn::mapcontrol
