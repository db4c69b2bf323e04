#include "mapcontrol/view/render/banded_lines.h"
#include "mapcontrol/view/render/polyline_runs.h"

#include <QImage>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace dorn::mapcontrol {

namespace {

// Below this many pixels to paint (a large window) threads cost more than they save.
constexpr long long kMinPixels = 4'000'000;
// More than four workers spend more CPU time on the same strokes than they save in time.
constexpr int kMaxThreads = 4;
constexpr int kMinBandRows = 192;
// Fewer lines are drawn on the caller's painter.
constexpr std::size_t kMinJobs = 256;
// Points of a line short enough to be stroked in one piece.
constexpr int kShortLine = 32;

// Draws bands 0 .. count-1 on up to `threads` workers, each on its own painter over the
// image's pixels, clipped to its band.
void inBands(uchar* bits, const QImage& img, QPainter::CompositionMode mode, int count, int threads,
             const std::function<QRect(int)>& band, const std::function<void(QPainter&, int, const QRect&)>& draw) {
    if (count <= 0) return;
    std::atomic<int> next{0};
    auto work = [&] {
        QImage view(bits, img.width(), img.height(), img.bytesPerLine(), img.format());
        QPainter p(&view);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(mode);
        p.setBrush(Qt::NoBrush);
        for (int b = next++; b < count; b = next++) {
            const QRect r = band(b);
            if (r.isEmpty()) continue;
            p.setClipRect(r);
            draw(p, b, r);
        }
    };
    std::vector<std::thread> pool;
    const int n = std::min(threads, count);
    for (int i = 1; i < n; ++i) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
}

// A copy of a solid pen sharing nothing with it: every stroke copies the pen's brush, and
// workers sharing one would all count references on the same memory.
QPen ownPen(const QPen& shared) {
    QPen own(QBrush(shared.color()), shared.widthF(), shared.style(), shared.capStyle(), shared.joinStyle());
    own.setCosmetic(shared.isCosmetic());
    return own;
}

const QImage* imageOf(const QPainter& dc) {
    const QPaintDevice* d = dc.device();
    if (!d || d->devType() != QInternal::Image) return nullptr;
    return static_cast<const QImage*>(d);
}

}  // namespace

bool BandedLines::suits(const QPainter& dc) {
    const QImage* img = imageOf(dc);
    if (!img) return false;
    const QImage::Format f = img->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return false;
    if (dc.worldTransform().type() != QTransform::TxNone || dc.opacity() != 1.0 ||
        dc.testRenderHint(QPainter::Antialiasing))
        return false;
    if (dc.hasClipping() && dc.clipRegion().rectCount() != 1) return false;
    const QRect area = paintableRect(dc);
    return static_cast<long long>(area.width()) * area.height() >= kMinPixels;
}

bool BandedLines::takes(const QPainter& dc) { return strokesAlikeInRuns(dc); }

void BandedLines::add(const QPainter& dc, const QPoint* pts, int n) {
    if (n < 1) return;
    int l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (int i = 1; i < n; ++i) {
        l = std::min(l, pts[i].x());
        r = std::max(r, pts[i].x());
        t = std::min(t, pts[i].y());
        b = std::max(b, pts[i].y());
    }
    const int grow = static_cast<int>(std::ceil(dc.pen().widthF())) + 2;
    const QRect box = QRect(QPoint(l, t), QPoint(r, b)).adjusted(-grow, -grow, grow, grow);
    if (!paintableTaken_) {
        paintable_ = paintableRect(dc);
        paintableTaken_ = true;
    }
    // A line wholly outside (in a page's margins, beyond a clip) would be gathered, sorted
    // into a band and stroked for nothing.
    if (!paintable_.isEmpty() && !box.intersects(paintable_)) return;
    if (pens_.empty() || pens_.back() != dc.pen()) pens_.push_back(dc.pen());
    const int begin = static_cast<int>(points_.size());
    points_.insert(points_.end(), pts, pts + n);
    jobs_.push_back(Job{begin, begin + n, static_cast<int>(pens_.size()) - 1, box});
}

void BandedLines::drawJobs(QPainter& dc, const QRect& rows) const {
    int pen = -1;
    for (const Job& j : jobs_) {
        if (!j.box.intersects(rows)) continue;
        if (j.pen != pen) dc.setPen(ownPen(pens_[static_cast<std::size_t>(pen = j.pen)]));
        DrawPolylineRuns(dc, points_.data() + j.begin, j.end - j.begin);
    }
}

void BandedLines::drawJobs(QPainter& dc, const std::vector<int>& jobs) const {
    dc.setPen(ownPen(pens_.front()));
    const QRect clip = paintableRect(dc);
    // The raster engine's road for whole-number points costs more than the same points given
    // as reals.
    QPointF real[kShortLine];
    for (int i : jobs) {
        const Job& j = jobs_[static_cast<std::size_t>(i)];
        const int n = j.end - j.begin;
        // A short line the band holds whole has nothing to leave out, and cut into runs it
        // would only take more caps.
        if (n <= kShortLine && clip.contains(j.box)) {
            std::copy(points_.data() + j.begin, points_.data() + j.end, real);
            dc.drawPolyline(real, n);
        } else {
            DrawPolylineRuns(dc, points_.data() + j.begin, n);
        }
    }
}

void BandedLines::drawOnce(uchar* bits, const QImage& img, QPainter::CompositionMode mode, const QRect& area,
                           int rows, int threads) const {
    // Two grids of bands, the second shifted by half a band: a line no taller than half a
    // band lies whole in a band of one of them. The first and last bands reach past the
    // area, where the clip keeps the strokes out. Taller lines are drawn in every band they
    // cross.
    const int bands = (area.height() + rows - 1) / rows;
    const int half = rows / 2;
    auto bandOf = [&](int top, int bottom, int shift, int count) {
        const int t = top - area.top() + shift, b = bottom - area.top() + shift;
        const int k = std::clamp(t >= 0 ? t / rows : -1, 0, count - 1);
        const bool fitsAbove = k == 0 || t >= k * rows;
        const bool fitsBelow = k == count - 1 || b < (k + 1) * rows;
        return fitsAbove && fitsBelow ? k : -1;
    };
    std::vector<std::vector<int>> first(static_cast<std::size_t>(bands)), second(static_cast<std::size_t>(bands + 1));
    std::vector<int> rest;
    for (int i = 0; i < static_cast<int>(jobs_.size()); ++i) {
        const QRect& box = jobs_[static_cast<std::size_t>(i)].box;
        if (const int k = bandOf(box.top(), box.bottom(), 0, bands); k >= 0)
            first[static_cast<std::size_t>(k)].push_back(i);
        else if (const int k2 = bandOf(box.top(), box.bottom(), half, bands + 1); k2 >= 0)
            second[static_cast<std::size_t>(k2)].push_back(i);
        else
            rest.push_back(i);
    }
    auto rowsOf = [&](int k, int shift, int count) {
        const int top = k == 0 ? area.top() : area.top() + k * rows - shift;
        const int bottom = k == count - 1 ? area.bottom() : area.top() + (k + 1) * rows - shift - 1;
        return QRect(QPoint(area.left(), top), QPoint(area.right(), bottom)) & area;
    };
    inBands(bits, img, mode, bands, threads, [&](int k) { return rowsOf(k, 0, bands); },
            [&](QPainter& p, int k, const QRect&) { drawJobs(p, first[static_cast<std::size_t>(k)]); });
    inBands(bits, img, mode, bands + 1, threads, [&](int k) { return rowsOf(k, half, bands + 1); },
            [&](QPainter& p, int k, const QRect&) { drawJobs(p, second[static_cast<std::size_t>(k)]); });
    if (rest.empty()) return;
    inBands(bits, img, mode, bands, threads, [&](int k) { return rowsOf(k, 0, bands); },
            [&](QPainter& p, int, const QRect& r) {
                std::vector<int> crossing;
                for (int i : rest)
                    if (jobs_[static_cast<std::size_t>(i)].box.intersects(r)) crossing.push_back(i);
                drawJobs(p, crossing);
            });
}

void BandedLines::flush(QPainter& dc) {
    paintableTaken_ = false;
    if (jobs_.empty()) return;
    const QRect area = paintableRect(dc);
    const int threads = std::min(kMaxThreads, QThread::idealThreadCount());
    const QImage* img = imageOf(dc);
    if (jobs_.size() < kMinJobs || threads < 2 || area.isEmpty() || !img) {
        const QPen kept = dc.pen();
        drawJobs(dc, area.isEmpty() ? QRect(QPoint(-(1 << 30), -(1 << 30)), QPoint(1 << 30, 1 << 30)) : area);
        dc.setPen(kept);
    } else {
        // Bands of rows taken in turn by the workers, several to a worker so that a dense part
        // of the map does not hold back the rest.
        const int rows = std::max(kMinBandRows, (area.height() + 2 * threads - 1) / (2 * threads));
        const int bands = (area.height() + rows - 1) / rows;
        // The pixels the caller's painter draws on, without detaching them from it.
        uchar* bits = const_cast<uchar*>(img->constBits());
        const QPainter::CompositionMode mode = dc.compositionMode();
        if (pens_.size() == 1) {
            drawOnce(bits, *img, mode, area, rows, threads);
        } else {
            inBands(bits, *img, mode, bands, threads,
                    [&](int b) {
                        return QRect(area.left(), area.top() + b * rows, area.width(),
                                     std::min(rows, area.bottom() + 1 - (area.top() + b * rows)));
                    },
                    [&](QPainter& p, int, const QRect& band) { drawJobs(p, band); });
        }
    }
    points_.clear();
    jobs_.clear();
    pens_.clear();
}

}  // namespace dorn::mapcontrol
