#pragma once
// CMapDrawer: draws the layers and overlay objects of a CMapDataStore into a QPainter.
//
// The store stays free of Qt; the drawer reads it and writes only the per-record flags a
// drawing pass leaves behind (GroupRecord.inView, DatumRecord.inView, DatumRecord.drawn).
// Raster operations (the mask fill mode) take effect on QImage painters only; other devices
// get plain copies, so callers that need them render into a QImage first.

#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/store/pixel_transform.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace dorn::mapcontrol {

// Culling windows and boxes are worked out in 64 bits and saturated into 32 once, at the
// end: origins from damaged files sit at the ends of the int range, where 32-bit sums wrap.
inline std::int32_t saturated32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
inline IntRect saturatedRect(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return IntRect{saturated32(l), saturated32(t), saturated32(r), saturated32(b)};
}

inline QColor toQColor(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The set every drawer receives from the layer loop.
struct DrawParams {
    QPainter* dc = nullptr;   // target
    QPainter* ref = nullptr;  // reference device (bitmaps); the target when drawing the view
    double X0 = 0.0, Y0 = 0.0;
    IntRect A, B, C;  // whole target area; the areas that need painting
    double offX = 0.0, offY = 0.0;
};

// Labels and text layers are drawn by their own drawer; the loop calls it in its place.
class LabelPainter {
public:
    virtual ~LabelPainter() = default;
    virtual void DrawDataLabels(const DrawParams& p, int groupSlot, int layerSlot) = 0;
    virtual void DrawTextLayer(const DrawParams& p, int groupSlot, int layerSlot) = 0;
};

// Map point -> device pixel by the drawing transform of one drawer call (the store's, which
// the hit tests use too).
class PixelTransform : public DeviceTransform {
public:
    using DeviceTransform::DeviceTransform;
    // A stored point of a group with origin (ox, oy).
    QPoint toPixel(double x, double y, double ox, double oy) const {
        const ScreenPoint s = toScreen(x, y, ox, oy);
        return QPoint(s.x, s.y);
    }
};

// End of a stroke of the given length from b, in the direction a -> b turned by the angle
// (degrees, counter-clockwise on the screen); offsets rounded half away from zero.
QPoint PatternTickEnd(int length, double angleDegrees, QPoint a, QPoint b);

// Drawers hand the painter back with the pen and brush they found on it.
class KeepPenBrush {
public:
    explicit KeepPenBrush(QPainter& dc) : dc_(dc), pen_(dc.pen()), brush_(dc.brush()) {}
    ~KeepPenBrush() { restore(); }
    KeepPenBrush(const KeepPenBrush&) = delete;
    KeepPenBrush& operator=(const KeepPenBrush&) = delete;
    void restore() const {
        dc_.setPen(pen_);
        dc_.setBrush(brush_);
    }

private:
    QPainter& dc_;
    const QPen pen_;
    const QBrush brush_;
};

class CMapDrawer {
public:
    explicit CMapDrawer(CMapDataStore& store) : store_(store) {}
    void setLabelPainter(LabelPainter* p) { labels_ = p; }

    int UpdateInViewFlags(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
    int DrawLayersToView(QPainter& dc, double X0, double Y0, const IntRect& A, const IntRect& B, const IntRect& C,
                         double offX, double offY);
    int DrawLayersToUserDC(QPainter& dc, QPainter* ref, double X0, double Y0, const IntRect& A, const IntRect& B,
                           const IntRect& C, double offX, double offY);
    int DrawLayers(const DrawParams& p);
    void DrawOverlays(QPainter& dc, double X0, double Y0, const IntRect& r1, const IntRect& r2, double offX,
                      double offY);

    void DrawPointSymbols(const DrawParams& p, int g, int l, int datum);
    void DrawPointBitmaps(const DrawParams& p, int g, int l, int datum);
    void DrawLines(const DrawParams& p, int g, int l);
    void DrawPolygons(const DrawParams& p, int g, int l);
    void DrawCircles(const DrawParams& p, int g, int l);
    void DrawEllipses(const DrawParams& p, int g, int l);
    void DrawMeshes(const DrawParams& p, int g, int l);
    void DrawOverlayObjects(const DrawParams& p);
    void DrawOverlayTexts(const DrawParams& p);

    // Pen of a line-type number (the last record with it): a stock style for "SYS" records
    // and when the table is empty, the record's dash pattern for "USERA", else solid. kind
    // and index report the record (kind 0 and index -1 when there is none).
    QPen CreateLinePen(int lineType, int width, COLORREF color, int* kind, int* index) const;
    // The pattern of a line type of kind 3 and up along pixel points; marks whose period box
    // misses clip are left out. Draws with the painter's pen and (filled marks) brush.
    void DrawPatternedPolyline(QPainter& dc, const IntRect& clip, const QPoint* pts, int count, int record) const;
    // The end marks of a "USERE" line type at the first and/or last point.
    void DrawLineEndMarks(QPainter& dc, const QPoint* pts, int count, int record) const;
    // One line sample from (sx, sy) to (ex, ey) into a caller's painter: widths, lengths and
    // marks are scaled by the device's pixels per inch over the screen's; the store's device
    // ratio is left as it was.
    void DrawLineToDC(QPainter& dc, const IntRect& clip, int sx, int sy, int ex, int ey, int lineType, int width,
                      COLORREF color);
    // White pixels become transparent; the result is blitted by BlitTransparent.
    static QImage MakeTransparentMask(const QImage& picture, COLORREF transparent);
    static void BlitTransparent(QPainter& dc, const QImage& masked, const QRect& dst);

    static int SymbolSize(std::int32_t zoom, int u);
    static int MarkerSize(std::int32_t zoom, int u);
    static QBrush HatchBrush(int polygonType, COLORREF color);
    static Qt::PenStyle PenStyleOf(int lineType);

private:
    bool skipByTag(const DatumRecord& d) const {
        return d.lineTag == -1 || (store_.lineTagMode == 1 && d.lineTag > 0);
    }
    // -1 layer style, -2 hidden, else the sub-layer's position.
    int styleSource(const LayerRecord& l, const DatumRecord& d, bool pointHidden) const;
    // device, when given, receives the grown box in pixels before truncation.
    bool boxVisible(const DrawParams& p, const PixelTransform& t, const GroupRecord& g, const IntRect& r,
                    int growX, int growY, QRectF* device = nullptr) const;
    void drawAreaKind(const DrawParams& p, int g, int l, int kind);
    void setMix(QPainter& dc, bool mask) const;
    void anchorHatches(QPainter& dc, const DrawParams& p) const;

    CMapDataStore& store_;
    LabelPainter* labels_ = nullptr;
};

}  // namespace dorn::mapcontrol
