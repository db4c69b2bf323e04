#pragma once
// The coordinate conversions that the import path, the point editors and the measurements
// use: plane rectangular and UTM on either datum, the TKY2JGD shift both ways, and grid-square
// positions. Plane and UTM coordinates go northing first, as the callers pass them.

#include <filesystem>

#include "common/geodesy/shift_grid.h"

namespace dorn::geodesy {

enum class GeoStatus {
    Ok,
    BadZone,           // a plane zone outside 1..19 or a UTM zone outside 51..56
    BadDatum,          // a datum code other than 0 and 1
    NoShiftGrid,       // a datum shift was asked for and no grid is loaded
    OutsideShiftGrid,  // the grid has no value at the point
};

// The text shown to the user when a conversion is refused.
const char* statusMessage(GeoStatus s);

class CoordTransformer {
public:
    // Non-zero when a grid is loaded after the call (now or before).
    long LoadShiftParam(const std::filesystem::path& path);
    bool shiftGridLoaded() const { return grid_.loaded(); }

    // Out-parameters are written only when the result is Ok.
    GeoStatus GeoToPlane(double lat, double lon, int zone, int datum, double& northing,
                         double& easting) const;
    GeoStatus PlaneToGeo(double northing, double easting, int zone, int datum, double& lat,
                         double& lon) const;
    GeoStatus GeoToUtm(double lat, double lon, int utmZone, int datum, double& northing,
                       double& easting) const;
    GeoStatus UtmToGeo(double northing, double easting, int utmZone, int datum, double& lat,
                       double& lon) const;
    // Tokyo datum to JGD2000 and back.
    GeoStatus ShiftGeo(double lat, double lon, double& lat2, double& lon2) const;
    GeoStatus ShiftGeoInverse(double lat, double lon, double& lat2, double& lon2) const;
    // Tokyo-datum plane coordinates of a zone to the JGD2000 ones of the same zone.
    GeoStatus ShiftPlane(double northing, double easting, int zone, double& northing2,
                         double& easting2) const;
    GeoStatus ChangePlaneZone(double northing, double easting, int fromZone, int datum, int toZone,
                              double& northing2, double& easting2) const;
    // A position in a second-level grid square (offsets 0..10000 east and north from its
    // south-west corner) to latitude/longitude.
    GeoStatus MeshPosToGeo(long code, double east, double north, double& lat, double& lon) const;

    const ShiftGrid& grid() const { return grid_; }

private:
    ShiftGrid grid_;
};

}  // namespace dorn::geodesy
