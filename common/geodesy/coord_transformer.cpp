/*
 * Chains the geodesy functions into conversions between latitude/longitude, plane rectangular, UTM
 * and grid-square positions, and turns their empty results into a GeoStatus. Conversions that take
 * a datum check it first, then compute, then write the outputs on success. Changes of datum or
 * zone on the plane go through latitude/longitude. The only state is the shift grid, which
 * LoadShiftParam must have filled before ShiftGeo, ShiftGeoInverse or ShiftPlane can succeed.
 */
#include "common/geodesy/coord_transformer.h"

#include "common/geodesy/grid_square.h"
#include "common/geodesy/plane_rect.h"
#include "common/geodesy/utm.h"

namespace dorn::geodesy {

namespace {

// Runs ahead of the conversion because the plane functions return the same nullopt for a bad datum
// and a bad zone; with the datum settled, nullopt can be reported as BadZone.
GeoStatus checkDatum(int datum) { return ellipsoidByCode(datum) ? GeoStatus::Ok : GeoStatus::BadDatum; }

}  // namespace

// The texts are string literals, so callers must not free them. The switch has no default, which
// lets a compiler warn when a GeoStatus value is added without a text.
const char* statusMessage(GeoStatus s) {
    switch (s) {
        case GeoStatus::Ok: return "";
        case GeoStatus::BadZone: return "座標系の系番号が正しくありません。";
        case GeoStatus::BadDatum: return "測地系の指定が正しくありません。";
        case GeoStatus::NoShiftGrid:
            return "測地系変換パラメータファイル(TKY2JGD.par)が読み込まれていないため、"
                   "日本測地系から世界測地系への変換ができません。";
        case GeoStatus::OutsideShiftGrid:
            return "測地系変換パラメータの範囲外の座標があるため、測地系を変換できません。";
    }
    return "";
}

long CoordTransformer::LoadShiftParam(const std::filesystem::path& path) {
    grid_.LoadShiftGrid(path);
    // Reads the state of the grid, not the outcome of this load, so 1 alone does not tell that
    // path was read.
    return grid_.loaded() ? 1 : 0;
}

GeoStatus CoordTransformer::GeoToPlane(double lat, double lon, int zone, int datum, double& northing,
                                       double& easting) const {
    if (const GeoStatus s = checkDatum(datum); s != GeoStatus::Ok) return s;
    const auto p = LatLonToPlaneRect(lat, lon, zone, datum);
    if (!p) return GeoStatus::BadZone;
    // In the plane formulas x points north and y east.
    northing = p->x;
    easting = p->y;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::PlaneToGeo(double northing, double easting, int zone, int datum,
                                       double& lat, double& lon) const {
    if (const GeoStatus s = checkDatum(datum); s != GeoStatus::Ok) return s;
    const auto g = PlaneRectToLatLon(northing, easting, zone, datum);
    if (!g) return GeoStatus::BadZone;
    lat = g->lat;
    lon = g->lon;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::GeoToUtm(double lat, double lon, int utmZone, int datum, double& northing,
                                     double& easting) const {
    if (const GeoStatus s = checkDatum(datum); s != GeoStatus::Ok) return s;
    const auto p = LatLonToUtm(lat, lon, utmZone, datum);
    if (!p) return GeoStatus::BadZone;
    northing = p->northing;
    easting = p->easting;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::UtmToGeo(double northing, double easting, int utmZone, int datum,
                                     double& lat, double& lon) const {
    if (const GeoStatus s = checkDatum(datum); s != GeoStatus::Ok) return s;
    // UtmToLatLon takes easting first, unlike this class; both are doubles, so swapped arguments
    // would compile unnoticed.
    const auto g = UtmToLatLon(easting, northing, utmZone, datum);
    if (!g) return GeoStatus::BadZone;
    lat = g->lat;
    lon = g->lon;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::ShiftGeo(double lat, double lon, double& lat2, double& lon2) const {
    if (!grid_.loaded()) return GeoStatus::NoShiftGrid;
    const auto g = grid_.ShiftTokyoToJgd(lat, lon);
    if (!g) return GeoStatus::OutsideShiftGrid;
    lat2 = g->lat;
    lon2 = g->lon;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::ShiftGeoInverse(double lat, double lon, double& lat2, double& lon2) const {
    if (!grid_.loaded()) return GeoStatus::NoShiftGrid;
    const auto g = grid_.ShiftJgdToTokyo(lat, lon);
    if (!g) return GeoStatus::OutsideShiftGrid;
    lat2 = g->lat;
    lon2 = g->lon;
    return GeoStatus::Ok;
}

GeoStatus CoordTransformer::ShiftPlane(double northing, double easting, int zone, double& northing2,
                                       double& easting2) const {
    // Locals hold the intermediate position, so northing2 and easting2 stay untouched when a step
    // fails.
    double lat = 0, lon = 0;
    if (const GeoStatus s = PlaneToGeo(northing, easting, zone, kDatumTokyo, lat, lon); s != GeoStatus::Ok)
        return s;
    // Input and output may share variables here because ShiftGeo takes its inputs by value.
    if (const GeoStatus s = ShiftGeo(lat, lon, lat, lon); s != GeoStatus::Ok) return s;
    return GeoToPlane(lat, lon, zone, kDatumJgd2000, northing2, easting2);
}

GeoStatus CoordTransformer::ChangePlaneZone(double northing, double easting, int fromZone, int datum,
                                            int toZone, double& northing2, double& easting2) const {
    double lat = 0, lon = 0;
    if (const GeoStatus s = PlaneToGeo(northing, easting, fromZone, datum, lat, lon); s != GeoStatus::Ok)
        return s;
    // The datum stays the same and only the origin changes, so no shift grid is needed.
    return GeoToPlane(lat, lon, toZone, datum, northing2, easting2);
}

// Neither code nor offsets are checked and the result is Ok for any input; a caller that needs a
// real square tests the code with IsSecondLevelCode first.
GeoStatus CoordTransformer::MeshPosToGeo(long code, double east, double north, double& lat,
                                         double& lon) const {
    const LatLon g = MeshToLatLon(code, east, north);
    lat = g.lat;
    lon = g.lon;
    return GeoStatus::Ok;
}

}  // namespace dorn::geodesy
