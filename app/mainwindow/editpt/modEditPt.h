#pragma once
// The conversions and texts of the point-coordinate editor, without its window.
//
// The map holds a feature in the project's own frame (ProjCoordType, ProjDatum): packed
// latitude/longitude (X = (longitude - 100) x 80000, Y = latitude x 120000), plane
// rectangular easting/northing of a zone, or UTM. The editor shows the vertices as plane x
// (northing) and y (easting) of a chosen zone on a chosen datum, and works out, for every
// typed vertex, the plane and latitude/longitude values on both datums.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/geodesy/coord_transformer.h"

namespace dorn::modEditPt {

using geodesy::CoordTransformer;
using geodesy::GeoStatus;

// Stored coordinates of the project's frame to latitude/longitude on a datum (0 Tokyo,
// 1 JGD2000) and back; a datum other than the project's goes through the shift grid.
GeoStatus StoredToGeo(const CoordTransformer& ct, double X, double Y, int datum, double& lat, double& lon);
GeoStatus GeoToStored(const CoordTransformer& ct, double lat, double lon, int datum, double& X, double& Y);

// A stored vertex as plane x, y of the zone on the datum, and back.
GeoStatus StoredToPlane(const CoordTransformer& ct, double X, double Y, int zone, int datum, double& x, double& y);

// Plane x, y of one zone and datum in another zone and datum (the shift only when the
// datums differ).
GeoStatus ChangePlane(const CoordTransformer& ct, double x, double y, int zone, int datum, int toZone, int toDatum,
                      double& x2, double& y2);

// Everything the editor derives from one typed vertex.
struct VertexValues {
    double tokyoX = 0, tokyoY = 0;      // plane, Tokyo datum
    double jgdX = 0, jgdY = 0;          // plane, JGD2000
    double tokyoLat = 0, tokyoLon = 0;  // degrees
    double jgdLat = 0, jgdLon = 0;
};
// x, y typed in the zone on the datum: the typed pair is kept as it is on its own datum.
GeoStatus VertexFromPlane(const CoordTransformer& ct, double x, double y, int zone, int datum, VertexValues& v);
// The stored coordinates of the vertex in the project's frame.
GeoStatus VertexToStored(const CoordTransformer& ct, const VertexValues& v, double& X, double& Y);

// The value a caption of the attribute sheet takes for a vertex: the first vertex answers
// the captions without prefix and those with "始点：", the last the "終点：" ones.
enum class SheetValue { JgdX, JgdY, TokyoX, TokyoY, JgdLat, JgdLon, TokyoLat, TokyoLon };
std::optional<SheetValue> SheetRowValue(std::string_view caption, bool firstVertex);
// Plane values as "0.0000", angles as GetStr gives them.
std::string SheetValueText(const VertexValues& v, SheetValue which);

// Degrees, minutes and seconds of an angle in decimal degrees: 35.123456 gives
// "35°7′24″.4416", 139.5 "139°30′0″". The seconds are rounded to four decimals before the
// angle is split, so 35.05 gives "35°3′0″"; a fraction of a second is written with four
// digits and left out when it is 0. A negative angle is "-" and the text of its magnitude.
std::string GetStr(double v);

}  // namespace dorn::modEditPt
