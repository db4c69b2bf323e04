#include "app/mainwindow/measures/modMeasure.h"

#include <cmath>
#include <limits>

#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/geodesy/coord_transformer.h"
#include "common/vb/error.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modMeasure {

namespace {

// The transformer's datum code of the project: 0 Tokyo, anything else JGD2000.
int projectDatum() { return modGlobal::ProjDatum == 0 ? 0 : 1; }

void toPlane(const geodesy::CoordTransformer& ct, double lat, double lon, int zone, double& easting,
             double& northing) {
    double n = 0, e = 0;
    const geodesy::GeoStatus s = ct.GeoToPlane(lat, lon, zone, projectDatum(), n, e);
    if (s != geodesy::GeoStatus::Ok) throw vb::Error(vb::InvalidCall, geodesy::statusMessage(s));
    easting = e;
    northing = n;
}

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

// The feature's points, exactly as many as it has; empty when the control does not hold it.
bool fetchPoints(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t datId,
                 std::vector<double>& x, std::vector<double>& y) {
    std::int32_t kind = 0, tag = 0, count = 0, active = 0;
    ctrl.KvrGetDatInfoEx(code, group, datId, kind, tag, count, active);
    if (count <= 0) return false;
    x.assign(static_cast<std::size_t>(count), 0.0);
    y.assign(static_cast<std::size_t>(count), 0.0);
    return ctrl.KvrGetDatPnt(code, group, datId, x, y);
}

// Points of the feature in metres.
bool metricPoints(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group, std::int32_t datId,
                  std::vector<double>& x, std::vector<double>& y) {
    if (!fetchPoints(ctrl, code, group, datId, x, y)) return false;
    if (modGlobal::ProjCoordType == 0) ConvertToNearestPlaneZone(x, y);
    return true;
}

}  // namespace

double PolylineLength(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    double total = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) total += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
    return total;
}

double RingArea(std::span<const double> x, std::span<const double> y) {
    const std::size_t size = std::min(x.size(), y.size());
    if (size < 2) return 0;
    const std::size_t n = size - 1;  // point n stands for point 0
    double s = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        const std::size_t prev = i == 1 ? n : i - 1;
        const std::size_t next = i == n ? 1 : i + 1;
        s += y[i] * (x[prev] - x[next]);
    }
    return s / 2;
}

double MultiRingArea(std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    std::size_t start = 0;
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != start && x[i] == x[start] && y[i] == y[start]) {
            total += RingArea(x.subspan(start, i - start + 1), y.subspan(start, i - start + 1));
            start = i + 1;
        }
    }
    return std::fabs(total);
}

std::int16_t NearestPlaneZone(double lat, double lon) {
    const geodesy::CoordTransformer ct;
    return nearestZone(ct, lat, lon);
}

void ConvertToNearestPlaneZone(std::span<double> x, std::span<double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    const geodesy::CoordTransformer ct;
    const int zone = nearestZone(ct, StoredToLatitude(y[0]), StoredToLongitude(x[0]));
    for (std::size_t i = 0; i < n; ++i) toPlane(ct, StoredToLatitude(y[i]), StoredToLongitude(x[i]), zone, x[i], y[i]);
}

double GetFeatureLength(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                        std::int32_t datId) {
    std::vector<double> x, y;
    if (!metricPoints(ctrl, code, group, datId, x, y)) return 0;
    return PolylineLength(x, y);
}

double GetFeatureArea(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId) {
    std::vector<double> x, y;
    if (!metricPoints(ctrl, code, group, datId, x, y)) return 0;
    return MultiRingArea(x, y);
}

bool GetFeatureCenter(mapcontrol::IKelvra4& ctrl, const std::string& code, std::int32_t group,
                      std::int32_t datId, double& x, double& y) {
    try {
        std::vector<double> px, py;
        if (!fetchPoints(ctrl, code, group, datId, px, py)) return false;
        const std::int32_t index = modFunc::FindLayerIndexByCode(code);
        if (index < 0) return false;
        const std::int16_t kind = modGlobal::Layers[static_cast<std::size_t>(index)].Type;
        const std::size_t count = px.size();
        double cx = 0, cy = 0;
        if (kind == 1 || kind == 4) {
            cx = px[0];
            cy = py[0];
        } else if (kind == 2) {
            cx = px[(count - 1) / 2];
            cy = py[(count - 1) / 2];
        } else if (kind == 3) {
            if (count < 2) return false;
            for (std::size_t i = 0; i + 1 < count; ++i) {
                cx += px[i];
                cy += py[i];
            }
            cx /= static_cast<double>(count - 1);
            cy /= static_cast<double>(count - 1);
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
    for (std::size_t i = 0; i < listed; ++i) out.rows.push_back(gridRow(x[i], y[i]));
    out.points = static_cast<std::int32_t>(listed);
    if (modGlobal::ProjCoordType == 0) ConvertToNearestPlaneZone(x, y);
    if (mode == 2) {
        const double d = std::fabs(PolylineLength(x, y));
        const bool km = d >= 1000;
        out.value = vb::Format(km ? d / 1000 : d, "0.00000000");
        out.unit = km ? "km" : "m";
        out.label = "距  離 ：";
    } else {
        const double a = std::fabs(RingArea(x, y));
        const bool km = a > 1000000;
        out.value = vb::Format(km ? a / 1000000 : a, "0.00000000");
        out.unit = km ? "k㎡" : "㎡";
        out.label = "面  積 ：";
    }
    return out;
}

}  // namespace dorn::modMeasure
