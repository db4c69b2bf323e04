#include "app/layerprops/pages/modLayerDataCmp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/rings/polygon_rings.h"
#include "common/vb/numbers.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/feature_cursor.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modLayerDataCmp {
namespace {

bool samePoint(double x0, double y0, double x1, double y1) {
    return std::fabs(x1 - x0) < kSamePoint && std::fabs(y1 - y0) < kSamePoint;
}

// Vertices thinned as one run, [first, end); a vertex at end that closes the run is no
// part of it.
struct Run {
    std::size_t first, end;
};

// The runs of a line: each closed by the first vertex that comes back to within kSamePoint
// of its first, that closing vertex belonging to none. Returns where the trailing open run
// starts (n when there is none).
std::size_t lineRuns(std::span<const double> x, std::span<const double> y, std::size_t n, std::vector<Run>& runs) {
    bool started = false;
    std::size_t start = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (started && samePoint(x[start], y[start], x[j], y[j])) {
            runs.push_back({start, j});
            started = false;
            continue;
        }
        if (!started) {
            start = j;
            started = true;
        }
    }
    return started ? start : n;
}

void anglePass(std::span<const double> x, std::span<const double> y, Run r, double limit,
               std::vector<std::uint8_t>& drop) {
    std::size_t w0 = 0, w1 = 0;
    int window = 0;
    for (std::size_t j = r.first; j < r.end; ++j) {
        if (window == 2) {
            const double a1 = vb::roundHalfEven(DirectionAngle(y[w1] - y[w0], x[w1] - x[w0]));
            const double a2 = vb::roundHalfEven(DirectionAngle(y[j] - y[w1], x[j] - x[w1]));
            if (std::fabs(a1 - a2) < limit) drop[w1] = 1;
            else w0 = w1;
            w1 = j;
        } else if (window == 0) {
            w0 = j;
            window = 1;
        } else {
            w1 = j;
            window = 2;
        }
    }
}

// The cell tested last carries over from one run to the next.
void scalePass(std::span<const double> x, std::span<const double> y, std::span<const Run> runs, double tolerance,
               std::vector<std::uint8_t>& drop) {
    bool previous = false;
    // Cells stay doubles: whole numbers far beyond any 32-bit range compare exactly.
    double px = 0, py = 0;
    for (const Run& r : runs)
        for (std::size_t j = r.first + 1; j < r.end; ++j) {
            if (drop[j]) continue;
            const double cx = vb::roundHalfEven(x[j] / tolerance);
            const double cy = vb::roundHalfEven(y[j] / tolerance);
            if (previous && cx == px && cy == py) drop[j] = 1;
            px = cx;
            py = cy;
            previous = true;
        }
}

void thinRuns(std::span<const double> x, std::span<const double> y, std::span<const Run> runs,
              const ThinningOptions& options, std::vector<std::uint8_t>& drop) {
    if (options.angleLimit > kMinAngle)
        for (const Run& r : runs) anglePass(x, y, r, options.angleLimit, drop);
    if (options.tolerance > 0 && std::isfinite(options.tolerance)) scalePass(x, y, runs, options.tolerance, drop);
}

// Gives a ring back vertices, first to last, until it keeps three.
void keepThree(std::vector<std::uint8_t>& drop, Run r) {
    std::size_t kept = 0;
    for (std::size_t k = r.first; k < r.end; ++k) kept += drop[k] ? 0 : 1;
    for (std::size_t k = r.first; k < r.end && kept < 3; ++k)
        if (drop[k]) {
            drop[k] = 0;
            ++kept;
        }
}

}  // namespace

double DirectionAngle(double dy, double dx) {
    const double pi = 4.0 * std::atan(1.0);
    auto sign = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    double r = 0;
    if (dx == 0) r = dy == 0 ? 0.0 : pi / 2 * sign(dy);
    else if (dx > 0) r = std::atan(dy / dx);
    else r = dy == 0 ? pi : std::atan(dy / dx) + pi * sign(dy);
    return r * 180.0 / pi;
}

std::vector<std::uint8_t> MarkVertices(std::span<const double> x, std::span<const double> y,
                                       const ThinningOptions& options, bool closed) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<std::uint8_t> drop(n, 0);
    if (n < 3) return drop;
    std::vector<Run> runs;
    const std::size_t open = lineRuns(x, y, n, runs);
    const std::size_t rings = runs.size();
    if (open < n) runs.push_back({open, n});
    thinRuns(x, y, runs, options, drop);
    drop[n - 1] = 0;
    for (std::size_t k = 0; k < rings; ++k) keepThree(drop, runs[k]);
    if (closed && open < n) keepThree(drop, runs.back());
    return drop;
}

std::vector<mapcontrol::Point3> ThinPolygon(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> z, const ThinningOptions& options) {
    const std::size_t n = std::min(x.size(), y.size());
    std::vector<mapcontrol::Point3> pts(n);
    for (std::size_t i = 0; i < n; ++i) pts[i] = {x[i], y[i], i < z.size() ? z[i] : 0.0};
    std::vector<std::uint8_t> drop(n, 0);
    auto thin = [&](std::span<const mapcontrol::Point3> ring, std::vector<mapcontrol::Point3>& into) {
        const auto b = static_cast<std::size_t>(ring.data() - pts.data()), e = b + ring.size();
        // A ring's closing point is no part of its run, and stays; so does the last point of
        // an outline that closes nowhere.
        const bool open = ring.front().x != ring.back().x || ring.front().y != ring.back().y;
        const Run r[] = {{b, open ? e : e - 1}};
        thinRuns(x, y, r, options, drop);
        drop[e - 1] = 0;
        keepThree(drop, r[0]);
        for (std::size_t i = b; i < e; ++i)
            if (!drop[i]) into.push_back(pts[i]);
    };
    std::vector<mapcontrol::Point3> out;
    rings::ChangeRings(std::span<const mapcontrol::Point3>(pts), out, thin);
    return out;
}

std::optional<double> PixelTolerance(double leftX, double rightX, std::int32_t widthPixels, std::int32_t zoom,
                                     std::int32_t targetScale) {
    if (widthPixels <= 0 || zoom <= 0 || targetScale <= 0) return std::nullopt;
    const double t = std::fabs(rightX - leftX) / widthPixels * (static_cast<double>(targetScale) / zoom);
    if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
    return t;
}

namespace {

// Thins the polygon at the place and gives how many points it holds then. Nothing is
// written when nothing changed or no ring would be left.
std::int64_t thinPolygonAt(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t group,
                           std::int32_t place, const std::vector<double>& x, const std::vector<double>& y,
                           const std::vector<double>& z, const ThinningOptions& options) {
    const std::size_t n = x.size();
    const auto thinned = ThinPolygon(x, y, z, options);
    bool unchanged = thinned.size() == n;
    for (std::size_t i = 0; unchanged && i < n; ++i) unchanged = thinned[i] == mapcontrol::Point3{x[i], y[i], z[i]};
    if (thinned.empty() || unchanged) return static_cast<std::int64_t>(n);
    std::vector<double> tx, ty, tz;
    for (const auto& p : thinned) {
        tx.push_back(p.x);
        ty.push_back(p.y);
        tz.push_back(p.z);
    }
    return static_cast<std::int64_t>(map.KvrSetDatPntAt(code, group, place, tx, ty, tz) ? thinned.size() : n);
}

}  // namespace

ThinningTotals ThinLayer(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t maxGroup,
                         const ThinningOptions& options) {
    ThinningTotals totals;
    std::vector<double> x, y, z;
    for (mapcontrol::FeatureCursor f(map, code, 0, maxGroup); f.next();) {
        // Each figure by its place: an id may name several (the parts of one feature).
        if (!f.readFigure() || f.count() < 1) continue;
        const bool polygon = f.type() == mapcontrol::LTypePolygon;
        if (!f.readPoints(x, y, polygon ? &z : nullptr) || x.empty()) continue;
        const auto n = static_cast<std::int32_t>(x.size());
        totals.before += n;
        if (polygon) {
            totals.after += thinPolygonAt(map, code, f.group(), f.index(), x, y, z, options);
            continue;
        }
        const auto drop = MarkVertices(x, y, options);
        std::int64_t dropped = 0;
        for (auto d : drop) dropped += d ? 1 : 0;
        if (dropped > 0 && !map.KvrDelDatPntExAt(code, f.group(), f.index(), drop)) dropped = 0;
        totals.after += n - dropped;
    }
    return totals;
}

std::string ReportText(const ThinningTotals& totals) {
    return "元データ：" + std::to_string(totals.before) + "点 -> 最適化後：" + std::to_string(totals.after) + "点";
}

}  // namespace dorn::modLayerDataCmp
