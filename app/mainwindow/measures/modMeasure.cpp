/*
 * Measures features, single figures and finished drawings in metres, and writes angles as packed
 * degrees, minutes and seconds. The feature and figure measures read points into a FigurePoints,
 * which moves latitude/longitude points into one plane zone and sums a length or area over its
 * figures. The project's coordinate type and datum are read from modGlobal during each call.
 * GetFeatureCenter stands apart: it works on stored coordinates without conversion. MeasureDrawing
 * lists the points first and then converts and measures them in place.
 */
#include "app/mainwindow/measures/modMeasure.h"

#include <cmath>
#include <limits>
#include <vector>

#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/geodesy/coord_transformer.h"
#include "common/rings/even_odd.h"
#include "common/rings/polygon_loops.h"
#include "common/vb/error.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modMeasure {

namespace {

// The transformer's datum code of the project: 0 Tokyo, anything else JGD2000.
int projectDatum() { return modGlobal::ProjDatum == 0 ? 0 : 1; }

// GeoToPlane fills northing before easting, the reverse of this function's outputs. A refused
// conversion throws before either output is written.
void toPlane(const geodesy::CoordTransformer& ct, double lat, double lon, int zone, double& easting,
             double& northing) {
    double n = 0, e = 0;
    const geodesy::GeoStatus s = ct.GeoToPlane(lat, lon, zone, projectDatum(), n, e);
    if (s != geodesy::GeoStatus::Ok) throw vb::Error(vb::InvalidCall, geodesy::statusMessage(s));
    easting = e;
    northing = n;
}

// Projects the point into all 19 zones and keeps the one where it falls closest to the origin (0,
// 0). The strict comparison lets the lower number win a tie. A refusal in one zone throws out of
// the whole search.
std::int16_t nearestZone(const geodesy::CoordTransformer& ct, double lat, double lon) {
    std::int16_t best = 0;
    double bestDistance = 0;
    for (std::int16_t zone = 1; zone <= 19; ++zone) {
        double e = 0, n = 0;
        toPlane(ct, lat, lon, zone, e, n);
        const double d = std::sqrt(e * e + n * n);
        if (best == 0 || d < bestDistance) {
            best = zone;
            bestDistance = d;
        }
    }
    return best;
}

// The points of a feature's figures one after another, figure k from starts[k].
struct FigurePoints {
    std::vector<double> x, y;
    std::vector<std::size_t> starts;

    // Every figure of the id; false when the control holds none.
    bool readFeature(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t datId) {
        return mapcontrol::ReadFeature(ctrl, code, group, datId, x, y, starts);
    }
    // The one figure at its place.
    bool readFigure(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t place) {
        starts.assign(1, 0);
        return mapcontrol::ReadFigure(ctrl, code, group, place, x, y);
    }
    // Sum of the figures' lengths: a polygon's rings, the line of any other kind (type).
    double length(std::int32_t type) {
        return sum(type == mapcontrol::LTypePolygon ? MultiRingLength : PolylineLength);
    }
    std::size_t figures() const { return starts.size(); }
    std::span<const double> xs(std::size_t k) const { return span(x, k); }
    std::span<const double> ys(std::size_t k) const { return span(y, k); }
    // Latitude/longitude points into metres, every figure in the zone of the first point.
    void toMetres() {
        if (modGlobal::ProjCoordType == 0) ConvertToNearestPlaneZone(x, y);
    }
    // The measure summed over the figures, in metres.
    double sum(double (*measure)(std::span<const double>, std::span<const double>)) {
        // Converts x and y in place, so in a latitude/longitude project a FigurePoints can be
        // summed only once: a second call would take metres for stored degrees.
        toMetres();
        double total = 0;
        for (std::size_t k = 0; k < figures(); ++k) total += measure(xs(k), ys(k));
        return total;
    }

private:
    std::span<const double> span(const std::vector<double>& v, std::size_t k) const {
        // The last figure has no next start and ends with the list: starts {0, 4} over 9 points
        // gives figure 0 four points and figure 1 five.
        const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : v.size();
        return std::span<const double>(v).subspan(starts[k], end - starts[k]);
    }
};

}  // namespace

double PolylineLength(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    double total = 0;
    // Written as i + 1 < n because n - 1 would wrap round for an empty list; none or one point
    // gives 0.
    for (std::size_t i = 0; i + 1 < n; ++i) total += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
    return total;
}

double MultiRingLength(std::span<const double> x, std::span<const double> y) {
    // One PolygonLoops per thread lives on between calls. Count and Length speak of the list read
    // last, so Read has to come first.
    thread_local rings::PolygonLoops loops;
    if (!loops.Read(x, y)) return PolylineLength(x, y);
    double total = 0;
    for (int k = 0; k < loops.Count(); ++k) total += loops.Length(k);
    return total;
}

std::int16_t NearestPlaneZone(double lat, double lon) {
    const geodesy::CoordTransformer ct;
    return nearestZone(ct, lat, lon);
}

void ConvertToNearestPlaneZone(std::span<double> x, std::span<double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    const geodesy::CoordTransformer ct;
    // The zone is settled before the loop overwrites the first point. Latitude and longitude go to
    // toPlane by value, so x[i] and y[i] can be source and target at once. When a later point is
    // refused, the earlier ones stay converted. Stored x 3200000, y 4200000 is read as longitude
    // 140, latitude 35.
    const int zone = nearestZone(ct, StoredToLatitude(y[0]), StoredToLongitude(x[0]));
    for (std::size_t i = 0; i < n; ++i) toPlane(ct, StoredToLatitude(y[i]), StoredToLongitude(x[i]), zone, x[i], y[i]);
}

double GetFeatureLength(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                        std::int32_t datId) {
    FigurePoints f;
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    // The type is asked for only once the points are read, and it chooses between ring perimeters
    // and plain line length; a failure of either call gives 0.
    return f.readFeature(ctrl, code, group, datId) && ctrl.KvrGetDatInfoEx(code, group, datId, type, tag, count, active)
               ? f.length(type)
               : 0;
}

double GetFeatureArea(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId) {
    FigurePoints f;
    return f.readFeature(ctrl, code, group, datId) ? f.sum(rings::PolygonArea) : 0;
}

double GetFigureLength(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                       std::int32_t place) {
    FigurePoints f;
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    return f.readFigure(ctrl, code, group, place) && ctrl.KvrGetDatInfoAt(code, group, place, type, tag, count, active)
               ? f.length(type)
               : 0;
}

double GetFigureArea(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t place) {
    FigurePoints f;
    return f.readFigure(ctrl, code, group, place) ? f.sum(rings::PolygonArea) : 0;
}

bool GetFeatureCenter(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId, double& x, double& y) {
    try {
        FigurePoints f;
        if (!f.readFeature(ctrl, code, group, datId) || f.x.empty()) return false;
        const std::int32_t index = modFunc::FindLayerIndexByCode(code);
        if (index < 0) return false;
        const std::int16_t kind = modGlobal::Layers[static_cast<std::size_t>(index)].Type;
        const std::vector<double>& px = f.x;
        const std::vector<double>& py = f.y;
        const std::size_t count = px.size();
        double cx = 0, cy = 0;
        if (kind == 1 || kind == 4) {
            cx = px[0];
            cy = py[0];
        } else if (kind == 2) {
            // With an even count this is the earlier of the two middle vertices: 4 points give
            // index 1, 5 points index 2.
            cx = px[(count - 1) / 2];
            cy = py[(count - 1) / 2];
        } else if (kind == 3) {
            // Each figure's vertices without the copy that closes it.
            std::size_t used = 0;
            for (std::size_t k = 0; k < f.figures(); ++k) {
                const auto fx = f.xs(k), fy = f.ys(k);
                // Leaving out the closing copy keeps the first corner from weighing double: a
                // square held as 5 points is averaged over 4.
                for (std::size_t i = 0; i + 1 < fx.size(); ++i, ++used) {
                    cx += fx[i];
                    cy += fy[i];
                }
            }
            // One-point figures add nothing to used, and the mean below must not divide by zero.
            if (used == 0) return false;
            cx /= static_cast<double>(used);
            cy /= static_cast<double>(used);
        }
        x = cx;
        y = cy;
        return true;
    } catch (...) {
        return false;
    }
}

std::string FormatDms(double angle) {
    if (std::isnan(angle)) vb::raise(vb::Overflow);
    if (angle < 0) return std::string("-").append(FormatDms(-angle));
    std::int32_t d = vb::toInteger(static_cast<long long>(vb::Fix(angle)));
    const double rest = angle - d;
    std::int32_t m = static_cast<std::int32_t>(vb::Fix(rest * 60));
    double s = (rest - m / 60.0) * 3600;
    if (s < 0) s = 0;  // a rounding crumb below zero
    std::string seconds = vb::Format(s, "00.0000");
    // Both texts have two digits, a point and four decimals, so text order is number order. The
    // rounded text is tested because s itself is still below 60: 139.99999999 gives m 59 and s
    // 59.999964, which formats as 60.0000 and carries through to 1400000.0000.
    if (seconds >= "60.0000") {
        seconds = "00.0000";
        if (++m == 60) {
            m = 0;
            ++d;
        }
    }
    return std::to_string(d) + vb::Format(static_cast<double>(m), "00") + seconds;
}

}  // namespace dorn::modMeasure

namespace dorn::modMeasure {

namespace {

std::pair<std::string, std::string> gridRow(double x, double y) {
    if (modGlobal::ProjCoordType == 0) {
        // The angle is rounded to six decimals by way of text before it is split, so the seconds
        // shown belong to the rounded angle. This branch returns latitude (y) first, the plane
        // branch below X first.
        const double lat = vb::CDbl(vb::Format(StoredToLatitude(y), "#.000000"));
        const double lon = vb::CDbl(vb::Format(StoredToLongitude(x), "#.000000"));
        return {FormatDms(lat), FormatDms(lon)};
    }
    return {vb::Format(x, "#.0000"), vb::Format(y, "#.0000")};
}

}  // namespace

MeasureDisplay MeasureDrawing(int mode, std::vector<double>& x, std::vector<double>& y) {
    MeasureDisplay out;
    if (mode != 2 && mode != 3) return out;
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    // An area's last point is the closing copy of its first: used, not listed.
    const std::size_t listed = mode == 2 ? n : (n == 0 ? 0 : n - 1);
    // Has to run before the conversion below, which overwrites the stored coordinates that gridRow
    // reads.
    for (std::size_t i = 0; i < listed; ++i) out.rows.push_back(gridRow(x[i], y[i]));
    out.points = static_cast<std::int32_t>(listed);
    if (modGlobal::ProjCoordType == 0) ConvertToNearestPlaneZone(x, y);
    if (mode == 2) {
        const double d = std::fabs(PolylineLength(x, y));
        // The limits differ at the edge: exactly 1000 m is shown as 1.00000000 km, while an area
        // of exactly 1000000 stays in ㎡. A length of 1234.5 is shown as 1.23450000 km.
        const bool km = d >= 1000;
        out.value = vb::Format(km ? d / 1000 : d, "0.00000000");
        out.unit = km ? "km" : "m";
        out.label = "距  離 ：";
    } else {
        // The drawing's points are one ring, filled even-odd as it is drawn: one that
        // crosses itself holds both its lobes.
        const double a = rings::EvenOddArea(x, y);
        const bool km = a > 1000000;
        out.value = vb::Format(km ? a / 1000000 : a, "0.00000000");
        out.unit = km ? "k㎡" : "㎡";
        out.label = "面  積 ：";
    }
    return out;
}

}  // namespace dorn::modMeasure
