// Back buffers, full redraw, recompose, scroll repaint, margins and drawing into a caller's device.

#include "mapcontrol/view/render/back_buffers.h"

#include "common/ui/fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace dorn::mapcontrol {

// Yields the resolution and the pixels per metre. A width of 1920 pixels on 508 mm gives 1920000 /
// 508 = 3779, and a device without a physical width falls back to its dpi, where 96 also gives
// 3779. The product is formed in 64 bits so that wide devices cannot overflow it.
DeviceMetric deviceMetricOf(const QPaintDevice& device) {
    DeviceMetric m;
    m.dpi = device.logicalDpiX() > 0 ? device.logicalDpiX() : 96;
    const int mm = device.widthMM();
    if (mm > 0)
        m.pixelMetric = static_cast<std::int32_t>(static_cast<long long>(device.width()) * 1000 / mm);
    else
        m.pixelMetric = static_cast<std::int32_t>(m.dpi * 1000 / 25.4);
    return m;
}

// bottom chooses the horizontal axis, otherwise the vertical one, whose value is negated because
// the internal y points down. Modes other than 1 and 2 give an empty string, which DrawMargins
// takes as a tick without a label.
QString marginLabel(int mode, double value, bool bottom) {
    const std::int32_t v = CMapDataStore::RoundToLong(value);
    if (mode == 1) return QString::number(bottom ? v : -CMapDataStore::RoundToLong(value - 0.5)) + "m";
    if (mode != 2) return QString();
    // Mesh-local frame: 80,000 units per degree of longitude from 100 degrees east, 120,000
    // per degree of latitude; the label gives the tick's own degrees, minutes and seconds.
    const long long totalSec = bottom ? 360000LL + static_cast<long long>(v) * 45 / 1000
                                      : static_cast<long long>(-v) * 3 / 100;
    // Horizontal v = 3180000 gives 360000 + 143100 = 503100 seconds, shown as 139 degrees 45'00".
    // Vertical v = -4260000 gives 127800 seconds, 35 degrees 30'00". The sign is split off first
    // because division and remainder of a negative total would put a minus into the minutes and
    // seconds as well.
    const long long a = std::llabs(totalSec);
    const QString sign = totalSec < 0 ? "-" : "";
    const QString text = QString("%1%2%3ﾟ%4'%5\"")
                             .arg(bottom ? "E" : "N")
                             .arg(sign)
                             .arg(a / 3600)
                             .arg((a / 60) % 60, 2, 10, QChar('0'))
                             .arg(a % 60, 2, 10, QChar('0'));
    return text;
}

MapBuffers::~MapBuffers() { Release(); }

void MapBuffers::Release() {
    // The painter must end before its image is replaced, as a QPainter may not outlive the device
    // it is active on.
    if (layerDc_) layerDc_->end();
    layerDc_.reset();
    layer_ = QImage();
    composite_ = QImage();
    // Both states back to -1: drawing calls return early, and the next CreateBackBuffers allocates
    // anew.
    backBufferState = bufferDcState = -1;
}

void MapBuffers::CreateBackBuffers(QSize desktop, DeviceMetric screen) {
    // Allocation happens once. A later call with the buffers present ignores its arguments and
    // only sets backBufferState to 1, which makes the next Redraw paint the layer again whatever
    // its mode. State 2 means the layer has been painted.
    if (bufferDcState == -1) {
        // An empty size would give a null image that no painter can open, so each side is at least
        // 1.
        desktop = desktop.expandedTo(QSize(1, 1));
        layer_ = QImage(desktop, QImage::Format_RGB32);
        composite_ = QImage(desktop, QImage::Format_RGB32);
        layer_.fill(Qt::white);
        composite_.fill(Qt::white);
        // This painter stays open on layer_ between redraws. Code that replaces layer_ has to end
        // it first and begin it again afterwards.
        layerDc_ = std::make_unique<QPainter>(&layer_);
        StoreViewState& v = store_.view();
        v.screenDpi = v.targetDpi = screen.dpi;
        v.dpiRatio = 1.0;
        frame_.pixelMetric = screen.pixelMetric;
        v.pixelsPerMetre = screen.pixelMetric;
        bufferDcState = 0;
    }
    backBufferState = 1;
}

void MapBuffers::ensureSize(QSize client) {
    // The buffers grow but never shrink, each side on its own: a 1920 x 1080 buffer with a 2000 x
    // 900 window becomes 2000 x 1080.
    if (layer_.isNull() || (client.width() <= layer_.width() && client.height() <= layer_.height())) return;
    const QSize s(std::max(client.width(), layer_.width()), std::max(client.height(), layer_.height()));
    if (layerDc_) layerDc_->end();
    auto grow = [&](QImage& img) {
        QImage bigger(s, QImage::Format_RGB32);
        bigger.fill(Qt::white);
        QPainter p(&bigger);
        p.drawImage(0, 0, img);
        p.end();
        img = std::move(bigger);
    };
    grow(layer_);
    grow(composite_);
    if (layerDc_) layerDc_->begin(&layer_);
    // State 2 drops to 1, so Redraw repaints the layer even when its mode asks only for
    // recomposing, and ScrollRedraw does nothing until that has happened.
    backBufferState = std::min(backBufferState, 1);  // the new area has never been drawn
}

// Extra map units kept on each side of the window. Up to 3000 the margin equals the window size,
// between 3000 and 8000 it is half, and above 8000 it is fixed: 6000 gives 3000 and 20000 gives
// 5000. Exactly 8000 passes both tests unchanged.
std::int32_t MapBuffers::cullMargin(std::int32_t size) {
    if (size > 3000 && size < 8000) size /= 2;
    if (size > 8000) size = 5000;
    return size;
}

IntRect MapBuffers::makeCullWindow(int w, int h) const {
    const std::int32_t zoom = store_.view().Zoom;
    // Window pixels turned into map units, the reverse of the pm / zoom factor that ScrollRedraw
    // uses to get from map units to pixels.
    const std::int32_t mx = CMapDataStore::MulDivRound(w, frame_.pixelMetric, zoom);
    const std::int32_t my = CMapDataStore::MulDivRound(h, frame_.pixelMetric, zoom);
    const std::int64_t ax = cullMargin(mx), ay = cullMargin(my);
    const std::int64_t x0 = CMapDataStore::TruncToInt(frame_.viewOriginX);
    const std::int64_t y0 = CMapDataStore::TruncToInt(frame_.viewOriginY);
    // The sums are formed in 64 bits and brought into the 32-bit rectangle at the end, so an
    // origin far out cannot wrap round to the other side.
    return saturatedRect(x0 - ax, y0 - ay, x0 + mx + ax, y0 + my + ay);
}

void MapBuffers::drawRasters(QPainter& dc, double X0, double Y0, const IntRect& whole, const IntRect& a1,
                             const IntRect& a2, double offX, double offY) {
    // A raster source is optional. Without one the map is drawn without images.
    if (rasters_) rasters_->drawRasters(dc, X0, Y0, whole, a1, a2, offX, offY);
}

void MapBuffers::transfer(QPainter& target, int w, int h) {
    // The copy starts at pixel (1,1), as DrawMargins paints row 0 and column 0. In a window 800
    // wide it covers columns 1 to 799 without the scale bar, and 1 to 780 with it, leaving the
    // band to the margins. The lower bound of 0 covers windows smaller than the band.
    const int cut = display.ScaleBarMode == 0 ? 1 : 20;
    target.save();
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(QPoint(1, 1), composite_, QRect(1, 1, std::max(0, w - cut), std::max(0, h - cut)));
    target.restore();
}

void MapBuffers::Redraw(QPainter& target, QSize client, int mode) {
    // Without buffers, with drawing switched off or without a valid metric, the target is left as
    // it is.
    if (backBufferState < 1 || display.MapDraw == 0 || frame_.pixelMetric <= 0) return;
    ensureSize(client);
    const int w = client.width(), h = client.height();
    const std::int32_t zoom = store_.view().Zoom;
    // A pixel remainder still held in the scroll offset is moved into the origin and then cleared,
    // so that the full picture is drawn with offset 0 and later scrolls start from there.
    frame_.viewOriginX -=
        CMapDataStore::MulDivRound(CMapDataStore::RoundToLong(frame_.scrollOffsetX), frame_.pixelMetric, zoom);
    frame_.viewOriginY -=
        CMapDataStore::MulDivRound(CMapDataStore::RoundToLong(frame_.scrollOffsetY), frame_.pixelMetric, zoom);
    frame_.scrollOffsetX = frame_.scrollOffsetY = 0.0;
    const IntRect client4{0, 0, w, h};
    const QRect clip(0, 0, w, h);
    // Mode 0 repaints the layer. Other modes reuse it and renew only the overlays and what lies
    // above them. ScrollRedraw does not update layer_, so after a scroll only mode 0 shows the map
    // at the new origin.
    if (mode == 0 || backBufferState == 1) {
        backBufferState = 2;
        QPainter& lp = *layerDc_;
        lp.save();
        lp.setClipRect(clip);
        lp.fillRect(clip, Qt::white);
        if (display.rasterOverMap == 0)
            drawRasters(lp, frame_.viewOriginX, frame_.viewOriginY, client4, client4, client4, 0, 0);
        cullWindow = makeCullWindow(w, h);
        // The flags are set for the new cull window before the layers are drawn. ScrollRedraw
        // relies on the same window and flags until the view leaves them.
        drawer_.UpdateInViewFlags(cullWindow.left, cullWindow.top, cullWindow.right, cullWindow.bottom);
        drawer_.DrawLayersToView(lp, frame_.viewOriginX, frame_.viewOriginY, client4, client4, client4, 0, 0);
        lp.restore();
    }
    {
        // The overlays go into composite_ only, so they can change without spoiling the layer.
        // Source mode overwrites the old picture, then SourceOver lets overlays and rasters blend.
        // The block ends this painter before transfer reads the image.
        QPainter cp(&composite_);
        cp.setClipRect(clip);
        cp.setCompositionMode(QPainter::CompositionMode_Source);
        cp.drawImage(QPoint(0, 0), layer_, clip);
        cp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawer_.DrawOverlays(cp, frame_.viewOriginX, frame_.viewOriginY, client4, client4, 0, 0);
        if (display.rasterOverMap == 1)
            drawRasters(cp, frame_.viewOriginX, frame_.viewOriginY, client4, client4, client4, 0, 0);
    }
    transfer(target, w, h);
    DrawMargins(target, client, display.ScaleBarMode, frame_.viewOriginX, frame_.viewOriginY, 0, 0);
}

// Expects the frame to hold the new origin already, with ox and oy giving the old one. It shifts
// the composite by whole pixels and repaints only the strips that came into view.
void MapBuffers::ScrollRedraw(QPainter& target, QSize client, double ox, double oy) {
    if (backBufferState < 2 || display.MapDraw == 0 || frame_.pixelMetric <= 0) return;
    const int w = client.width(), h = client.height();
    const std::int32_t zoom = store_.view().Zoom;
    const std::int32_t pm = frame_.pixelMetric;
    const double ex = CMapDataStore::MulDivRealInv(frame_.viewOriginX - ox, pm, zoom);
    const double ey = CMapDataStore::MulDivRealInv(frame_.viewOriginY - oy, pm, zoom);
    // The image can move only by whole pixels. For ex = 10.3 it moves by 10, and the remaining 0.3
    // goes into the scroll offset, so that new figures in the strips line up with the shifted
    // ones.
    const std::int32_t sx = CMapDataStore::RoundToLong(ex), sy = CMapDataStore::RoundToLong(ey);
    frame_.scrollOffsetX += ex - sx;
    frame_.scrollOffsetY += ey - sy;

    // A move of more than the window leaves nothing of the old image: shifts and strips are
    // held to one pixel past the window, so far origins cannot overflow the pixel sums.
    auto held = [](std::int64_t v, int size) { return static_cast<int>(std::clamp<std::int64_t>(v, -size - 1, size + 1)); };
    const int px = held(sx, w), py = held(sy, h);
    // An axis that did not move keeps these start values, so its strip is the whole window and
    // everything is repainted.
    int xs = 0, xw = w, ys = 0, yh = h;
    if (frame_.viewOriginX > ox) {
        // Moving right by 30 pixels in a window 800 wide shifts the picture left and uncovers
        // columns 770 to 799, so xs is 770 and xw is 30.
        xs = w - px;
        xw = px;
    } else if (frame_.viewOriginX < ox) {
        // Moving left uncovers columns from 0 on, so xs stays 0 and only the width is needed. The
        // differences are taken old minus new to keep it positive.
        xw = held(CMapDataStore::RoundToLong((ox - frame_.viewOriginX) * pm / zoom), w);
    }
    if (frame_.viewOriginY > oy) {
        ys = h - py;
        yh = py;
    } else if (frame_.viewOriginY < oy) {
        yh = held(CMapDataStore::RoundToLong((oy - frame_.viewOriginY) * pm / zoom), h);
    }
    const QRect clip(0, 0, w, h);
    const QRect stripX(xs, 0, xw, h), stripY(0, ys, w, yh);
    {
        QPainter cp(&composite_);
        cp.setClipRect(clip);
        // Source and destination overlap in a shift, so the pixels are taken from a copy and not
        // from the image being painted.
        const QImage before = composite_.copy(clip);
        cp.setCompositionMode(QPainter::CompositionMode_Source);
        cp.drawImage(QPoint(-px, -py), before);
        cp.fillRect(stripX, Qt::white);
        cp.fillRect(stripY, Qt::white);
        cp.setCompositionMode(QPainter::CompositionMode_SourceOver);

        const std::int64_t x0 = CMapDataStore::TruncToInt(frame_.viewOriginX);
        const std::int64_t y0 = CMapDataStore::TruncToInt(frame_.viewOriginY);
        const std::int64_t mx = CMapDataStore::MulDivRound(w, pm, zoom), my = CMapDataStore::MulDivRound(h, pm, zoom);
        // The margin of the cull window lets short scrolls keep the existing flags. Only when the
        // visible area reaches past the window is it built again around the new origin: with 2000
        // map units of width it holds for about 2000 units to either side.
        if (x0 < cullWindow.left || y0 < cullWindow.top || cullWindow.right < x0 + mx || cullWindow.bottom < y0 + my) {
            cullWindow = makeCullWindow(w, h);
            drawer_.UpdateInViewFlags(cullWindow.left, cullWindow.top, cullWindow.right, cullWindow.bottom);
        }
        // Features that touch a strip are drawn whole; the clip keeps the shifted pixels.
        QRegion strips = QRegion(stripX) + QRegion(stripY);
        cp.setClipRegion(strips & QRegion(clip));
        const IntRect whole{0, 0, w, h};
        // Right and bottom are exclusive here. QRect::right() is one less than left plus width, so
        // it is not used.
        const IntRect bx{stripX.left(), stripX.top(), stripX.left() + stripX.width(), stripX.top() + stripX.height()};
        const IntRect by{stripY.left(), stripY.top(), stripY.left() + stripY.width(), stripY.top() + stripY.height()};
        const double offX = frame_.scrollOffsetX, offY = frame_.scrollOffsetY;
        if (display.rasterOverMap == 0)
            drawRasters(cp, frame_.viewOriginX, frame_.viewOriginY, whole, bx, by, offX, offY);
        drawer_.DrawLayersToView(cp, frame_.viewOriginX, frame_.viewOriginY, whole, bx, by, offX, offY);
        drawer_.DrawOverlays(cp, frame_.viewOriginX, frame_.viewOriginY, bx, by, offX, offY);
        if (display.rasterOverMap == 1)
            drawRasters(cp, frame_.viewOriginX, frame_.viewOriginY, whole, bx, by, offX, offY);
    }
    transfer(target, w, h);
    DrawMargins(target, client, display.ScaleBarMode, frame_.viewOriginX, frame_.viewOriginY, frame_.scrollOffsetX,
                frame_.scrollOffsetY);
    // The shifted picture really stands at the origin minus the remainder: after a move of 10.3
    // pixels it was shifted by 10. Taking 0.3 pixels off the origin makes frame and picture agree,
    // so remainders do not add up over many scrolls. This has to follow the margins, which still
    // need the offset.
    frame_.viewOriginX -= CMapDataStore::MulDivReal(frame_.scrollOffsetX, pm, zoom);
    frame_.viewOriginY -= CMapDataStore::MulDivReal(frame_.scrollOffsetY, pm, zoom);
    frame_.scrollOffsetX = frame_.scrollOffsetY = 0.0;
}

void MapBuffers::DrawMargins(QPainter& dc, QSize client, int mode, double ox, double oy, double offX,
                             double offY) {
    const int w = client.width(), h = client.height();
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setRenderHint(QPainter::TextAntialiasing, false);
    dc.fillRect(QRect(0, 0, 1, h), Qt::black);
    dc.fillRect(QRect(0, 0, w, 1), Qt::black);
    dc.fillRect(QRect(w - 1, 0, w, h), Qt::white);
    dc.fillRect(QRect(0, h - 1, w, h), Qt::white);
    // Mode 0 leaves just the one-pixel frame. The check on metric and zoom also protects the
    // divisions below, where the tick distance in pixels is a divisor.
    if (mode == 0 || frame_.pixelMetric <= 0 || store_.view().Zoom <= 0) {
        dc.restore();
        return;
    }
    const QColor grey(128, 128, 128);
    dc.fillRect(QRect(w - 20, 0, 20, h), grey);
    dc.fillRect(QRect(0, h - 20, w, 20), grey);
    dc.setPen(QPen(Qt::white, 0));
    dc.setBackgroundMode(Qt::TransparentMode);
    const std::int32_t zoom = store_.view().Zoom;
    // A step is zoom / 50 map units: 100 at zoom 5000. In pixels the zoom cancels out, so ticks
    // stay about 75.6 pixels apart at a metric of 3779, whatever the zoom.
    const double step = zoom / 500.0 * 10.0;
    const double stepPx = CMapDataStore::MulDivRealInv(step, frame_.pixelMetric, zoom);
    const int nx = CMapDataStore::TruncToInt(w / stepPx + 0.5), ny = CMapDataStore::TruncToInt(h / stepPx + 0.5);
    // The first tick is the next multiple of the step after the origin. For ox = 250 and step 100
    // it lies 50 units in, and its label is 1 * 100 + bx = 300, with bx = 200. Position and label
    // must use the same remainder, or the numbers no longer fit the ticks.
    const double fx = CMapDataStore::MulDivRealInv(step - std::fmod(ox, step), frame_.pixelMetric, zoom) + offX;
    const double fy = CMapDataStore::MulDivRealInv(step - std::fmod(oy, step), frame_.pixelMetric, zoom) + offY;
    const double bx = ox - std::fmod(ox, step), by = oy - std::fmod(oy, step);
    QFont font(QString::fromStdString(dorn::ui::substituteFontFamily("標準明朝")));
    // 7 points at the buffer's resolution.
    const int ppi = std::max(1, store_.view().screenDpi > 0 ? store_.view().screenDpi : 96);
    // Adding 36, half of 72, rounds to the nearest pixel: at 96 ppi (672 + 36) / 72 gives 9.
    font.setPixelSize(std::max(1, (7 * ppi + 36) / 72));
    font.setStyleStrategy(QFont::NoAntialias);
    dc.setFont(font);
    const QFontMetrics fm(font);
    for (int i = 0; i < nx; ++i) {
        const int px = CMapDataStore::RoundToLong(i * stepPx + fx);
        dc.drawLine(px, h - 20, px, h - 11);
        const QString label = marginLabel(mode, (i + 1) * step + bx, true);
        if (label.isEmpty()) continue;
        const int lw = fm.horizontalAdvance(label);
        // Half the text width is taken off to centre the label on its tick. The ascent is added
        // because drawText places the baseline and not the top.
        dc.drawText(QPoint(px - lw / 2, h - 12 + fm.ascent()), label);
    }
    for (int i = 0; i < ny; ++i) {
        const int py = CMapDataStore::RoundToLong(i * stepPx + fy);
        dc.drawLine(w - 20, py, w - 11, py);
        const QString label = marginLabel(mode, (i + 1) * step + by, false);
        if (label.isEmpty()) continue;
        const int lw = fm.horizontalAdvance(label);
        dc.save();
        // After the turn by -90 degrees text runs upwards, so starting half its width below the
        // tick centres it there. Each label has its own save and restore, otherwise the turns
        // would add up.
        dc.translate(w - 12, py + lw / 2);
        dc.rotate(-90);
        dc.drawText(QPoint(0, fm.ascent()), label);
        dc.restore();
    }
    dc.restore();
}

// Draws the map centred on (cx, cy) at the given zoom into a foreign painter. The store's view and
// the frame are switched to the target's resolution for the time of the drawing, since the drawing
// code reads them from there.
void MapBuffers::DrawToUserDC(QPainter& target, const IntRect& rect, double cx, double cy, std::int32_t zoom,
                              int type, const DeviceMetric* metric) {
    if (backBufferState < 1 || display.MapDraw == 0 || zoom <= 0) return;
    frame_.scrollOffsetX = frame_.scrollOffsetY = 0.0;
    // Right and bottom serve as width and height: the fill, the clip and the image all start at
    // (0,0).
    const int W = rect.right, H = rect.bottom;
    if (W <= 0 || H <= 0) return;
    StoreViewState& v = store_.view();
    if (v.Rotate != 0.0) CMapDataStore::RotateByDegrees(&cx, &cy, v.Rotate);
    // These values are put back at the end, so a return added between here and there would leave
    // the window with the target's zoom and metric. The cull window is not among them and
    // afterwards describes this drawing.
    const std::int32_t savedZoom = v.Zoom, savedMetric = frame_.pixelMetric;
    const double savedRatio = v.dpiRatio;
    const std::int32_t savedDpi = v.targetDpi;
    v.Zoom = zoom;
    const DeviceMetric m = metric ? *metric : deviceMetricOf(*target.device());
    v.targetDpi = m.dpi;
    // Ratio to the screen's resolution: a 600 dpi target with a 96 dpi screen gives 6.25.
    v.dpiRatio = v.screenDpi > 0 ? static_cast<double>(m.dpi) / v.screenDpi : 1.0;
    frame_.pixelMetric = m.pixelMetric;
    v.pixelsPerMetre = m.pixelMetric;

    const std::int32_t wm = CMapDataStore::MulDivRound(W, m.pixelMetric, zoom);
    const std::int32_t hm = CMapDataStore::MulDivRound(H, m.pixelMetric, zoom);
    const std::int64_t icx = CMapDataStore::TruncToInt(cx), icy = CMapDataStore::TruncToInt(cy);
    // No margin as in makeCullWindow: this area is drawn once and not scrolled.
    cullWindow = saturatedRect(icx - wm / 2, icy - hm / 2, icx + wm / 2, icy + hm / 2);
    drawer_.UpdateInViewFlags(cullWindow.left, cullWindow.top, cullWindow.right, cullWindow.bottom);
    const double X0 = cx - wm / 2, Y0 = cy - hm / 2;

    // Mask fills need a raster surface: other devices (printers, PDF) get the area rendered
    // into an image at their own resolution.
    const bool raster = target.paintEngine() && target.paintEngine()->type() == QPaintEngine::Raster;
    QImage image;
    QPainter* dc = &target;
    QPainter imagePainter;
    if (!raster) {
        image = QImage(W, H, type == 0 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // Type 0 gives an opaque white ground. Otherwise the image starts transparent, so what the
        // caller has already drawn shows through where the map paints nothing.
        image.fill(type == 0 ? QColor(Qt::white) : QColor(Qt::transparent));
        imagePainter.begin(&image);
        dc = &imagePainter;
    } else if (type == 0) {
        target.fillRect(QRect(0, 0, W, H), Qt::white);
    }
    dc->save();
    // Within the caller's clip, where it has one: what lies outside it is never painted, and
    // figures wholly there are left out before they are stroked.
    dc->setClipRect(QRect(0, 0, W, H), Qt::IntersectClip);
    // The same order as in Redraw: rasters under the map, layers, overlays, or rasters last when
    // they belong on top.
    if (display.rasterOverMap == 0) drawRasters(*dc, X0, Y0, rect, rect, rect, 0, 0);
    drawer_.DrawLayersToUserDC(*dc, nullptr, X0, Y0, rect, rect, rect, 0, 0);
    drawer_.DrawOverlays(*dc, X0, Y0, rect, rect, 0, 0);
    if (display.rasterOverMap == 1) drawRasters(*dc, X0, Y0, rect, rect, rect, 0, 0);
    dc->restore();
    if (!raster) {
        // The painter is ended before the image is read, so that all drawing has reached it and
        // the image is no longer in use as a paint device.
        imagePainter.end();
        target.drawImage(QPoint(0, 0), image);
    }
    v.Zoom = savedZoom;
    frame_.pixelMetric = savedMetric;
    v.pixelsPerMetre = savedMetric;
    v.dpiRatio = savedRatio;
    v.targetDpi = savedDpi;
}

}  // namespace dorn::mapcontrol
