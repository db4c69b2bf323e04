/*
 * Converts vertices between the map's stored coordinates, plane coordinates of a zone, and
 * latitude/longitude on the Tokyo and JGD2000 datums, and turns them into text for the attribute
 * sheet. Latitude/longitude is the meeting point: a conversion unprojects to it, shifts the datum
 * there if needed and projects again. What stored coordinates mean depends on ProjCoordType and
 * ProjDatum, read from the globals at each call, so values stored under one setting must not be
 * read under another. The first status that is not Ok ends a conversion and is returned.
 */
#include "app/mainwindow/editpt/modEditPt.h"

#include <cmath>

#include "app/startup/modGlobal.h"
#include "common/geodesy/ellipsoid.h"
#include "common/vb/format.h"

namespace dorn::modEditPt {

namespace {

namespace G = modGlobal;
using geodesy::kDatumJgd2000;
using geodesy::kDatumTokyo;

// Stored units per degree in a project of type 0. Longitude is counted from 100 degrees: 139.5 is
// stored as 39.5 * 80000 = 3160000, and latitude 35 as 35 * 120000 = 4200000.
constexpr double kLonScale = 80000.0;
constexpr double kLatScale = 120000.0;

// Project datum 0 means Tokyo; any other value is taken as JGD2000.
int projectDatum() { return G::ProjDatum == 0 ? kDatumTokyo : kDatumJgd2000; }

// Latitude/longitude moved from one datum to the other (nothing when they are equal).
GeoStatus changeDatum(const CoordTransformer& ct, double& lat, double& lon, int from, int to) {
    if (from == to) return GeoStatus::Ok;
    // With two datums, the source alone decides the direction: ShiftGeo leads from Tokyo to
    // JGD2000, ShiftGeoInverse back.
    return from == kDatumTokyo ? ct.ShiftGeo(lat, lon, lat, lon) : ct.ShiftGeoInverse(lat, lon, lat, lon);
}

}  // namespace

// The project type picks the reading: 0 is scaled degrees, 1 to 19 a plane zone, above that UTM
// with 31 added, so type 20 passes 51. Stored X is the easting and Y the northing, while the
// projection calls take the northing first, hence Y before X. Locals hold the result, so lat and
// lon keep their values on a refusal.
GeoStatus StoredToGeo(const CoordTransformer& ct, double X, double Y, int datum, double& lat, double& lon) {
    const int type = G::ProjCoordType;
    double la = 0, lo = 0;
    GeoStatus s = GeoStatus::Ok;
    if (type == 0) {
        la = Y / kLatScale;
        lo = X / kLonScale + 100.0;
    } else if (type <= 19) {
        s = ct.PlaneToGeo(Y, X, type, projectDatum(), la, lo);
    } else {
        s = ct.UtmToGeo(Y, X, type + 31, projectDatum(), la, lo);
    }
    if (s == GeoStatus::Ok) s = changeDatum(ct, la, lo, projectDatum(), datum);
    if (s != GeoStatus::Ok) return s;
    lat = la;
    lon = lo;
    return GeoStatus::Ok;
}

// Mirrors StoredToGeo, with the datum shift first, because the projection works on the project's
// datum. lat and lon are copies, so shifting them in place does not reach the caller. X and Y are
// written on success alone.
GeoStatus GeoToStored(const CoordTransformer& ct, double lat, double lon, int datum, double& X, double& Y) {
    if (GeoStatus s = changeDatum(ct, lat, lon, datum, projectDatum()); s != GeoStatus::Ok) return s;
    const int type = G::ProjCoordType;
    if (type == 0) {
        X = (lon - 100.0) * kLonScale;
        Y = lat * kLatScale;
        return GeoStatus::Ok;
    }
    double n = 0, e = 0;
    const GeoStatus s = type <= 19 ? ct.GeoToPlane(lat, lon, type, projectDatum(), n, e)
                                   : ct.GeoToUtm(lat, lon, type + 31, projectDatum(), n, e);
    if (s != GeoStatus::Ok) return s;
    X = e;
    Y = n;
    return GeoStatus::Ok;
}

// The result has the northing in x and the easting in y, the reverse of the stored order. In a
// project of the same zone and datum, stored X 100 and Y 200 come back as x 200 and y 100, apart
// from rounding.
GeoStatus StoredToPlane(const CoordTransformer& ct, double X, double Y, int zone, int datum, double& x, double& y) {
    double lat = 0, lon = 0;
    if (GeoStatus s = StoredToGeo(ct, X, Y, datum, lat, lon); s != GeoStatus::Ok) return s;
    return ct.GeoToPlane(lat, lon, zone, datum, x, y);
}

GeoStatus ChangePlane(const CoordTransformer& ct, double x, double y, int zone, int datum, int toZone, int toDatum,
                      double& x2, double& y2) {
    double lat = 0, lon = 0;
    GeoStatus s = ct.PlaneToGeo(x, y, zone, datum, lat, lon);
    // The shift is made on degrees, between the two projections. When just the zone changes,
    // changeDatum returns at once and the degrees pass through as they are.
    if (s == GeoStatus::Ok) s = changeDatum(ct, lat, lon, datum, toDatum);
    if (s == GeoStatus::Ok) s = ct.GeoToPlane(lat, lon, toZone, toDatum, x2, y2);
    return s;
}

// Works out all eight values of a vertex from one plane pair, using the same zone number on both
// datums. The given pair is kept as it is, so the sheet shows what was entered and not a
// round-trip result. v is assigned after the last step, so a refusal never leaves it half filled.
GeoStatus VertexFromPlane(const CoordTransformer& ct, double x, double y, int zone, int datum, VertexValues& v) {
    VertexValues r;
    GeoStatus s;
    if (datum == kDatumTokyo) {
        r.tokyoX = x, r.tokyoY = y;
        s = ct.PlaneToGeo(x, y, zone, kDatumTokyo, r.tokyoLat, r.tokyoLon);
        if (s == GeoStatus::Ok) s = ct.ShiftGeo(r.tokyoLat, r.tokyoLon, r.jgdLat, r.jgdLon);
        if (s == GeoStatus::Ok) s = ct.GeoToPlane(r.jgdLat, r.jgdLon, zone, kDatumJgd2000, r.jgdX, r.jgdY);
    } else {
        r.jgdX = x, r.jgdY = y;
        s = ct.PlaneToGeo(x, y, zone, kDatumJgd2000, r.jgdLat, r.jgdLon);
        if (s == GeoStatus::Ok) s = ct.ShiftGeoInverse(r.jgdLat, r.jgdLon, r.tokyoLat, r.tokyoLon);
        if (s == GeoStatus::Ok) s = ct.GeoToPlane(r.tokyoLat, r.tokyoLon, zone, kDatumTokyo, r.tokyoX, r.tokyoY);
    }
    if (s != GeoStatus::Ok) return s;
    v = r;
    return GeoStatus::Ok;
}

GeoStatus VertexToStored(const CoordTransformer& ct, const VertexValues& v, double& X, double& Y) {
    // From the latitude/longitude on the project's own datum: no shift on the way.
    if (projectDatum() == kDatumTokyo) return GeoToStored(ct, v.tokyoLat, v.tokyoLon, kDatumTokyo, X, Y);
    return GeoToStored(ct, v.jgdLat, v.jgdLon, kDatumJgd2000, X, Y);
}

// Matches a sheet caption to a value, or to none if the row is not a coordinate of this vertex.
// For the first vertex the start prefix may be absent, so a plain "X座標（世界測地）" matches; for the
// last vertex the end prefix is required. What remains must equal a table name exactly, brackets
// included.
std::optional<SheetValue> SheetRowValue(std::string_view caption, bool firstVertex) {
    struct Row {
        std::string_view name;
        SheetValue value;
    };
    static constexpr Row kRows[] = {
        {"X座標（世界測地）", SheetValue::JgdX},   {"Y座標（世界測地）", SheetValue::JgdY},
        {"X座標（日本測地）", SheetValue::TokyoX}, {"Y座標（日本測地）", SheetValue::TokyoY},
        {"緯度（世界測地）", SheetValue::JgdLat},  {"経度（世界測地）", SheetValue::JgdLon},
        {"緯度（日本測地）", SheetValue::TokyoLat}, {"経度（日本測地）", SheetValue::TokyoLon},
    };
    static constexpr std::string_view kStart = "始点：", kEnd = "終点：";
    std::string_view name = caption;
    if (firstVertex) {
        if (name.starts_with(kStart)) name.remove_prefix(kStart.size());
    } else {
        if (!name.starts_with(kEnd)) return std::nullopt;
        name.remove_prefix(kEnd.size());
    }
    for (const Row& r : kRows)
        if (r.name == name) return r.value;
    return std::nullopt;
}

std::string SheetValueText(const VertexValues& v, SheetValue which) {
    switch (which) {
        case SheetValue::JgdX: return vb::Format(v.jgdX, "0.0000");
        case SheetValue::JgdY: return vb::Format(v.jgdY, "0.0000");
        case SheetValue::TokyoX: return vb::Format(v.tokyoX, "0.0000");
        case SheetValue::TokyoY: return vb::Format(v.tokyoY, "0.0000");
        case SheetValue::JgdLat: return GetStr(v.jgdLat);
        case SheetValue::JgdLon: return GetStr(v.jgdLon);
        case SheetValue::TokyoLat: return GetStr(v.tokyoLat);
        case SheetValue::TokyoLon: return GetStr(v.tokyoLon);
    }
    return {};
}

// Splits the angle into whole degrees, minutes, seconds and four decimals, which follow the
// seconds mark: 1.50015 gives 54005400 units, so 1, 30, 0 and 5400, written 1°30′0″.5400. A
// negative angle is formatted by its size with the sign in front. Infinity and NaN give empty
// text, as they cannot be rounded to an integer.
std::string GetStr(double v) {
    if (!std::isfinite(v)) return {};
    if (v < 0) return "-" + GetStr(-v);
    // Whole ten-thousandths of a second, so the split below carries instead of leaving
    // 59.99999 seconds.
    const long long units = std::llround(v * 3600.0 * 10000.0);
    const long long perDegree = 3600LL * 10000, perMinute = 60LL * 10000;
    const long long d = units / perDegree;
    const long long m = units % perDegree / perMinute;
    const long long s = units % perMinute / 10000;
    const long long f = units % 10000;
    std::string out = std::to_string(d) + "°" + std::to_string(m) + "′" + std::to_string(s) + "″";
    if (f != 0) {
        std::string digits = std::to_string(f);
        // Leading zeros keep the decimal places right: 25 units become .0025, not .25. A zero
        // fraction is left out altogether.
        out += "." + std::string(4 - digits.size(), '0') + digits;
    }
    return out;
}

}  // namespace dorn::modEditPt
