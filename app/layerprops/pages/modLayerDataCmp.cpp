#include "app/layerprops/pages/modLayerDataCmp.h"

#include <algorithm>
#include <cmath>

#include "common/vb/numbers.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/feature_cursor.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modLayerDataCmp {
namespace {

bool samePoint(double x0, double y0, double x1, double y1) {
    return std::fabs(x1 - x0) < kSamePoint && std::fabs(y1 - y0) < kSamePoint;
}

// Walks the rings of a figure: visit(first, end) for each run that its repeated first
// vertex closes at end; the closing vertex belongs to no run. Returns where the trailing
// open run starts (n when there is none).
template <class F>
std::size_t eachRing(std::span<const double> x, std::span<const double> y, std::size_t n, F&& visit) {
    bool started = false;
    std::size_t start = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (started && samePoint(x[start], y[start], x[j], y[j])) {
            visit(start, j);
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

void anglePass(std::span<const double> x, std::span<const double> y, std::size_t n, double limit,
               std::vector<std::uint8_t>& drop) {
    bool started = false;
    std::size_t start = 0, w0 = 0, w1 = 0;
    int window = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (started && samePoint(x[start], y[start], x[j], y[j])) {
            started = false;
            window = 0;
            continue;
        }
        if (!started) {
            start = j;
            started = true;
        }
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

void scalePass(std::span<const double> x, std::span<const double> y, std::size_t n, double tolerance,
               std::vector<std::uint8_t>& drop) {
    bool started = false, previous = false;
    std::size_t start = 0;
    // Cells stay doubles: whole numbers far beyond any 32-bit range compare exactly.
    double px = 0, py = 0;
    for (std::size_t j = 0; j < n; ++j) {
        if (started && samePoint(x[start], y[start], x[j], y[j])) {
            started = false;
            continue;
        }
        if (!started) {
            start = j;
            started = true;
            continue;
        }
        if (drop[j]) continue;
        const double cx = vb::roundHalfEven(x[j] / tolerance);
        const double cy = vb::roundHalfEven(y[j] / tolerance);
        if (previous && cx == px && cy == py) drop[j] = 1;
        px = cx;
        py = cy;
        previous = true;
    }
}

// Gives a ring back vertices, first to last, until it keeps three.
void keepThree(std::vector<std::uint8_t>& drop, std::size_t first, std::size_t end) {
    std::size_t kept = 0;
    for (std::size_t k = first; k < end; ++k) kept += drop[k] ? 0 : 1;
    for (std::size_t k = first; k < end && kept < 3; ++k)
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
    if (options.angleLimit > kMinAngle) anglePass(x, y, n, options.angleLimit, drop);
    if (options.tolerance > 0 && std::isfinite(options.tolerance)) scalePass(x, y, n, options.tolerance, drop);
    drop[n - 1] = 0;
    const std::size_t open = eachRing(x, y, n, [&](std::size_t first, std::size_t end) { keepThree(drop, first, end); });
    if (closed && open < n) keepThree(drop, open, n);
    return drop;
}

std::optional<double> PixelTolerance(double leftX, double rightX, std::int32_t widthPixels, std::int32_t zoom,
                                     std::int32_t targetScale) {
    if (widthPixels <= 0 || zoom <= 0 || targetScale <= 0) return std::nullopt;
    const double t = std::fabs(rightX - leftX) / widthPixels * (static_cast<double>(targetScale) / zoom);
    if (!(t > 0) || !std::isfinite(t)) return std::nullopt;
    return t;
}

ThinningTotals ThinLayer(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t maxGroup,
                         const ThinningOptions& options) {
    ThinningTotals totals;
    std::vector<double> x, y;
    for (mapcontrol::FeatureCursor f(map, code, 0, maxGroup); f.next();) {
        // Each figure by its place: an id may name several (the parts of one feature).
        if (!f.readFigure() || f.count() < 1) continue;
        if (!f.readPoints(x, y) || x.empty()) continue;
        const auto n = static_cast<std::int32_t>(x.size());
        const auto drop = MarkVertices(x, y, options, f.type() == mapcontrol::LTypePolygon);
        std::int64_t dropped = 0;
        for (auto d : drop) dropped += d ? 1 : 0;
        if (dropped > 0 && !map.KvrDelDatPntExAt(code, f.group(), f.index(), drop)) dropped = 0;
        totals.before += n;
        totals.after += n - dropped;
    }
    return totals;
}

std::string ReportText(const ThinningTotals& totals) {
    return "元データ：" + std::to_string(totals.before) + "点 -> 最適化後：" + std::to_string(totals.after) + "点";
}

}  // namespace dorn::modLayerDataCmp
