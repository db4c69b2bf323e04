/*
 * Converts positions from import files into the project's frame, with x as east and y as north.
 * The route depends on four globals: coordinate type and datum of the data, and the same pair for
 * the project. Plane data bound for a plane project is converted directly where possible; other
 * cases go through latitude/longitude, then the datum shift, then the projection.
 * InitDatumConverter must have loaded the shift grid before positions are moved between datums,
 * and failures leave as ImportRefusal through check.
 */
#include "app/import/modImportCoord.h"

#include <memory>

#include "app/import/import_support.h"
#include "app/startup/modGlobal.h"
#include "common/geodesy/coord_transformer.h"

namespace dorn::modImport {

namespace G = modGlobal;
using geodesy::GeoStatus;

namespace {

constexpr double kLonScale = 80000, kLatScale = 120000;

void check(GeoStatus s) {
    if (s != GeoStatus::Ok) throw ImportRefusal(geodesy::statusMessage(s));
}

// The transformer, made on first need (the address hand-off may convert before any import).
geodesy::CoordTransformer& transformer() {
    if (!G::CoordTransformerObj) G::CoordTransformerObj = std::make_shared<geodesy::CoordTransformer>();
    return *G::CoordTransformerObj;
}

int dataDatum() { return G::ImportDatumIsWorld != 0 ? 1 : 0; }
int projectDatum() { return G::ProjDatum != 0 ? 1 : 0; }

void checkPlaneZone(int zone) {
    if (zone < 1 || zone > 19) check(GeoStatus::BadZone);
}

// The data's latitude/longitude moved onto the project's datum.
void toProjectDatum(double& lat, double& lon) {
    // Both values stay untouched when the datums agree, so no grid is needed then.
    if (!DatumShiftNeeded()) return;
    auto& t = transformer();
    if (!G::ShiftGridLoaded) check(GeoStatus::NoShiftGrid);
    if (dataDatum() == 0)
        check(t.ShiftGeo(lat, lon, lat, lon));
    else
        check(t.ShiftGeoInverse(lat, lon, lat, lon));
}

// Latitude/longitude on the project's datum into the project's frame.
void geoToProject(double lat, double lon, double& x, double& y) {
    const int kind = G::ProjCoordType;
    // Latitude 35, longitude 135 becomes y = 35 * 120000 = 4200000 and x = 35 * 80000 = 2800000.
    if (kind == 0) {
        y = lat * kLatScale;
        x = (lon - 100) * kLonScale;
    } else if (kind < 20) {
        // Catches negative kinds, which also pass the test for less than 20.
        checkPlaneZone(kind);
        check(transformer().GeoToPlane(lat, lon, kind, projectDatum(), y, x));
    } else {
        // Kind 20 becomes UTM zone 51.
        check(transformer().GeoToUtm(lat, lon, kind + 31, projectDatum(), y, x));
    }
}

}  // namespace

bool DatumShiftNeeded() { return dataDatum() != projectDatum(); }

void InitDatumConverter() {
    auto& t = transformer();
    // A failed load leaves the flag false, so the next import tries again.
    if (!DatumShiftNeeded() || G::ShiftGridLoaded) return;
    G::ShiftGridLoaded = t.LoadShiftParam(G::AppPath() / "TKY2JGD.par") != 0;
    if (!G::ShiftGridLoaded) check(GeoStatus::NoShiftGrid);
}

void ConvertLatLonToProject(double lat, double lon, double& x, double& y) {
    toProjectDatum(lat, lon);
    geoToProject(lat, lon, x, y);
}

void ConvertFileCoordinates(double n, double e, double& x, double& y) {
    const int zone = G::ImportCoordType;
    checkPlaneZone(zone);
    const int kind = G::ProjCoordType;
    if (kind >= 1 && kind <= 19 && !DatumShiftNeeded()) {
        // Same zone and datum: the figures are copied unchanged, without rounding from a
        // projection and back.
        if (zone == kind) {
            y = n;
            x = e;
            return;
        }
        check(transformer().ChangePlaneZone(n, e, zone, dataDatum(), kind, y, x));
        return;
    }
    if (kind >= 1 && kind <= 19 && dataDatum() == 0) {
        // Tokyo plane data into a JGD2000 project: re-zoned on the Tokyo datum, then
        // shifted within the project's zone.
        if (!G::ShiftGridLoaded) check(GeoStatus::NoShiftGrid);
        auto& t = transformer();
        // n and e are this function's own copies, so they can take the re-zoned result.
        if (zone != kind) check(t.ChangePlaneZone(n, e, zone, 0, kind, n, e));
        check(t.ShiftPlane(n, e, kind, y, x));
        return;
    }
    // Left over are projects in latitude/longitude or UTM, and world-datum data for a plane
    // project on the other datum.
    double lat = 0, lon = 0;
    check(transformer().PlaneToGeo(n, e, zone, dataDatum(), lat, lon));
    ConvertLatLonToProject(lat, lon, x, y);
}

void ConvertImportCoordinates(double a, double b, double& x, double& y) {
    const int data = G::ImportCoordType;
    if (data == 0) return ConvertLatLonToProject(a, b, x, y);
    if (data < 20) return ConvertFileCoordinates(a, b, x, y);
    // Matching UTM zones on one datum need no calculation, just the change from north-east to x-y
    // order.
    if (G::ProjCoordType == data && !DatumShiftNeeded()) {
        y = a;
        x = b;
        return;
    }
    double lat = 0, lon = 0;
    check(transformer().UtmToGeo(a, b, data + 31, dataDatum(), lat, lon));
    ConvertLatLonToProject(lat, lon, x, y);
}

void ConvertMeshPosition(std::int32_t code, double east, double north, double& x, double& y) {
    double lat = 0, lon = 0;
    check(transformer().MeshPosToGeo(code, east, north, lat, lon));
    ConvertLatLonToProject(lat, lon, x, y);
}

}  // namespace dorn::modImport
