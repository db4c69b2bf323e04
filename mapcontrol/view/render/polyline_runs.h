#pragma once
// Wide polylines drawn in short runs. The raster engine strokes a long wide polyline as one
// outline whose scanlines cross every edge of it, which costs far more than the same line in
// pieces; with round caps and joins, an opaque solid pen and plain painting the pieces cover
// exactly the pixels of the whole line, so only then is it split. Painting a pixel twice
// changes nothing under plain painting and the AND and OR mixes.

#include <QPainter>

#include <algorithm>

namespace dorn::mapcontrol {

inline bool idempotentMix(QPainter::CompositionMode m) {
    return m == QPainter::CompositionMode_SourceOver || m == QPainter::CompositionMode_Source ||
           m == QPainter::RasterOp_SourceAndDestination || m == QPainter::RasterOp_SourceOrDestination;
}

inline bool strokesAlikeInRuns(const QPainter& dc) {
    const QPen& pen = dc.pen();
    return pen.style() == Qt::SolidLine && pen.widthF() > 1.0 && pen.capStyle() == Qt::RoundCap &&
           pen.joinStyle() == Qt::RoundJoin && pen.color().alpha() == 255 && pen.brush().style() == Qt::SolidPattern &&
           idempotentMix(dc.compositionMode()) && !dc.testRenderHint(QPainter::Antialiasing);
}

inline void DrawPolylineRuns(QPainter& dc, const QPoint* pts, int n) {
    constexpr int kRun = 100;
    if (n <= kRun || !strokesAlikeInRuns(dc)) {
        dc.drawPolyline(pts, n);
        return;
    }
    for (int b = 0; b < n - 1; b += kRun - 1) dc.drawPolyline(pts + b, std::min(kRun, n - b));
}

}  // namespace dorn::mapcontrol
