#pragma once
// Wide polylines drawn in short runs. The raster engine strokes a long wide polyline as one
// outline whose scanlines cross every edge of it, which costs far more than the same line in
// pieces; with round caps and joins, an opaque solid pen and plain painting the pieces cover
// exactly the pixels of the whole line, so only then is it split. Painting a pixel twice
// changes nothing under plain painting and the AND and OR mixes. For the same reason such a
// line leaves out what paints nothing: points repeating the one before (a dense line has
// many to a pixel) and segments beyond one side of what can be painted.

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace dorn::mapcontrol {

inline bool idempotentMix(QPainter::CompositionMode m) {
    return m == QPainter::CompositionMode_SourceOver || m == QPainter::CompositionMode_Source ||
           m == QPainter::RasterOp_SourceAndDestination || m == QPainter::RasterOp_SourceOrDestination;
}

// Whether what the painter draws next paints as a union: one opaque colour (the pen's, the
// brush's or both the same) under a mix where a pixel painted twice stays as painted once,
// so that a shape drawn again changes nothing and the order of the shapes does not matter.
inline bool paintsAsUnion(const QPainter& dc) {
    const QPen& pen = dc.pen();
    const QBrush& brush = dc.brush();
    auto opaque = [](const QBrush& b) { return b.style() == Qt::SolidPattern && b.color().alpha() == 255; };
    const bool penOne = pen.style() == Qt::NoPen || (pen.style() == Qt::SolidLine && opaque(pen.brush()));
    const bool brushOne = brush.style() == Qt::NoBrush ||
                          (opaque(brush) && (pen.style() == Qt::NoPen || brush.color() == pen.color()));
    return penOne && brushOne && idempotentMix(dc.compositionMode()) && !dc.testRenderHint(QPainter::Antialiasing);
}

inline bool strokesAlikeInRuns(const QPainter& dc) {
    const QPen& pen = dc.pen();
    return pen.style() == Qt::SolidLine && pen.widthF() > 1.0 && pen.capStyle() == Qt::RoundCap &&
           pen.joinStyle() == Qt::RoundJoin && pen.color().alpha() == 255 && pen.isSolid() &&
           idempotentMix(dc.compositionMode()) && !dc.testRenderHint(QPainter::Antialiasing);
}

// Where a painter with no transform can paint: its clip, else its device; empty when the
// painter has a transform (nothing is then left out).
inline QRect paintableRect(const QPainter& dc) {
    if (dc.worldTransform().type() != QTransform::TxNone || !dc.device()) return {};
    QRect r(0, 0, dc.device()->width(), dc.device()->height());
    if (dc.hasClipping()) r &= dc.clipBoundingRect().toAlignedRect();
    return r;
}

// The side of the rectangle a point lies beyond (Cohen-Sutherland outcode), 0 inside.
inline int outcode(const QPoint& q, const QRect& r) {
    return (q.x() < r.left() ? 1 : 0) | (q.x() > r.right() ? 2 : 0) | (q.y() < r.top() ? 4 : 0) |
           (q.y() > r.bottom() ? 8 : 0);
}

// The pieces a line is drawn in: runs sharing their ends, of at most kRun points and
// about kRows scanlines crossed (the stroke's cost grows with the edges each scanline
// meets), without points that repeat the one before and without segments beyond one side
// of cull (when it is not empty).
class LinePieces {
public:
    static constexpr int kRun = 100;
    static constexpr int kRows = 64;

    LinePieces(const QPoint* pts, int n, const QRect& cull) {
        auto hidden = [&](const QPoint& a, const QPoint& b) {
            return !cull.isEmpty() && (outcode(a, cull) & outcode(b, cull)) != 0;
        };
        points_.reserve(static_cast<std::size_t>(std::min(n, 4096)));
        QPoint prev = pts[0];
        bool moved = false;
        int start = -1;  // first point of the open piece
        int rows = 0;    // scanlines its segments cross
        auto close = [&] {
            if (start >= 0 && static_cast<int>(points_.size()) - start >= 2) ends_.push_back(static_cast<int>(points_.size()));
            else if (start >= 0) points_.resize(static_cast<std::size_t>(start));
            start = -1;
        };
        for (int i = 1; i < n; ++i) {
            const QPoint q = pts[i];
            if (q == prev) continue;
            moved = true;
            if (hidden(prev, q)) {
                close();
                rows = 0;
            } else {
                if (start < 0) {
                    start = static_cast<int>(points_.size());
                    points_.push_back(prev);
                }
                points_.push_back(q);
                rows += std::abs(q.y() - prev.y());
                if (static_cast<int>(points_.size()) - start == kRun || rows >= kRows) {
                    close();
                    start = static_cast<int>(points_.size());
                    points_.push_back(q);
                    rows = 0;
                }
            }
            prev = q;
        }
        close();
        if (!moved && !hidden(prev, prev)) {  // every point in one place: a dot
            points_.assign(2, prev);
            ends_.assign(1, 2);
        }
    }
    bool empty() const { return ends_.empty(); }
    QRect bounds() const {
        if (points_.empty()) return {};
        int l = points_[0].x(), r = l, t = points_[0].y(), b = t;
        for (const QPoint& q : points_) {
            l = std::min(l, q.x());
            r = std::max(r, q.x());
            t = std::min(t, q.y());
            b = std::max(b, q.y());
        }
        return QRect(QPoint(l, t), QPoint(r, b));
    }
    // Each piece with its points moved by offset.
    void draw(QPainter& dc, QPoint offset = {}) const {
        std::vector<QPoint> moved;
        int begin = 0;
        for (int end : ends_) {
            const QPoint* p = points_.data() + begin;
            if (!offset.isNull()) {
                moved.assign(p, p + (end - begin));
                for (QPoint& q : moved) q += offset;
                p = moved.data();
            }
            dc.drawPolyline(p, end - begin);
            begin = end;
        }
    }

private:
    std::vector<QPoint> points_;
    std::vector<int> ends_;  // one past the last point of each piece
};

inline bool isRgb32Image(const QPainter& dc) {
    const QPaintDevice* d = dc.device();
    return d && d->devType() == QInternal::Image && static_cast<const QImage*>(d)->format() == QImage::Format_RGB32;
}

inline void DrawPolylineRuns(QPainter& dc, const QPoint* pts, int n) {
    if (n < 2 || !strokesAlikeInRuns(dc)) {
        dc.drawPolyline(pts, n);
        return;
    }
    const QRect view = paintableRect(dc);
    const int grow = static_cast<int>(std::ceil(dc.pen().widthF())) + 2;
    const LinePieces pieces(pts, n, view.isEmpty() ? QRect() : view.adjusted(-grow, -grow, grow, grow));
    if (pieces.empty()) return;
    // The AND and OR mixes have no fast road in the raster engine: every span of a wide
    // stroke takes the generic one, ten times slower than plain painting. On an RGB32
    // image the line is stroked plainly into a scratch image, white (AND) or black (OR)
    // where nothing is drawn, which is mixed in once: the same pixels, as under these
    // mixes a pixel painted twice stays as painted once.
    const auto mix = dc.compositionMode();
    const bool andOr = mix == QPainter::RasterOp_SourceAndDestination || mix == QPainter::RasterOp_SourceOrDestination;
    const QRect box = view.isEmpty() ? QRect() : pieces.bounds().adjusted(-grow, -grow, grow, grow) & view;
    if (!andOr || box.isEmpty() || !isRgb32Image(dc)) {
        pieces.draw(dc);
        return;
    }
    QImage scratch(box.size(), QImage::Format_RGB32);
    scratch.fill(mix == QPainter::RasterOp_SourceAndDestination ? 0xFFFFFFFFu : 0xFF000000u);
    {
        QPainter sp(&scratch);
        sp.setPen(dc.pen());
        pieces.draw(sp, -box.topLeft());
    }
    dc.drawImage(box.topLeft(), scratch);
}

}  // namespace dorn::mapcontrol
