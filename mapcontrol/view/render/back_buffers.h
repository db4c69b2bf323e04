#pragma once
// The control's two back buffers and its redraw paths, kept apart from the widget.
//
// The layer buffer holds the rasters under the map and all layers; the composite buffer is
// a copy of it with the overlays and the rasters over the map on top, and is the source of
// every transfer to the window image. The widget owns a MapBuffers, passes its window image
// painter as the target and shows that image in paintEvent.

#include "mapcontrol/view/render/map_drawer.h"

#include <QImage>
#include <QPaintDevice>
#include <QSize>

#include <memory>

namespace dorn::mapcontrol {

// Rasters of the control's slots, drawn under or over the map.
class RasterPainter {
public:
    virtual ~RasterPainter() = default;
    virtual void drawRasters(QPainter& dc, double X0, double Y0, const IntRect& whole, const IntRect& area1,
                             const IntRect& area2, double offX, double offY) = 0;
};

// Pixels per metre (HORZRES * 1000 / HORZSIZE) and pixels per inch of a device.
struct DeviceMetric {
    std::int32_t pixelMetric = 0;
    std::int32_t dpi = 96;
};
// A device that reports no physical width falls back to its dots per inch.
DeviceMetric deviceMetricOf(const QPaintDevice& device);

// Display settings of the control read by the redraw paths.
struct DisplayState {
    std::int32_t MapDraw = 1;
    std::int32_t ScaleBarMode = 0;
    std::int32_t rasterOverMap = 1;
};

// "%ldm" or the minute-second text of a graduation tick; bottom: the x axis.
QString marginLabel(int mode, double value, bool bottom);

class MapBuffers {
public:
    MapBuffers(CMapDataStore& store, ViewFrame& frame, CMapDrawer& drawer)
        : store_(store), frame_(frame), drawer_(drawer) {}
    ~MapBuffers();
    MapBuffers(const MapBuffers&) = delete;
    MapBuffers& operator=(const MapBuffers&) = delete;

    void setRasterPainter(RasterPainter* r) { rasters_ = r; }
    DisplayState display;
    std::int32_t backBufferState = -1;
    std::int32_t bufferDcState = -1;
    IntRect cullWindow;

    // Makes both buffers (once, at least desktop-sized) and takes the screen's metric.
    void CreateBackBuffers(QSize desktop, DeviceMetric screen);
    // The buffers grow (never shrink) when the client area outgrows them.
    void ensureSize(QSize client);
    // mode 0: rebuild the layer buffer and recompose; 1, 2: recompose only.
    void Redraw(QPainter& target, QSize client, int mode);
    // After ScrollBy moved the origin from (ox, oy).
    void ScrollRedraw(QPainter& target, QSize client, double ox, double oy);
    void DrawMargins(QPainter& target, QSize client, int mode, double ox, double oy, double offX, double offY);
    // Map centred on (cx, cy) at zoom into the caller's rect (left, top, right, bottom).
    // metric: the caller device's; by default read from the painter's device. A clip the
    // painter holds stays: on a raster device nothing is drawn outside it.
    void DrawToUserDC(QPainter& target, const IntRect& rect, double cx, double cy, std::int32_t zoom, int type,
                      const DeviceMetric* metric = nullptr);

    // The layer buffer's painter, open while the buffers exist: the device the host reaches
    // through GetDC. The same object serves every rebuild, so a handle to it stays valid.
    QPainter* layerDc() const { return layerDc_.get(); }
    // Drops both buffers; the next CreateBackBuffers makes them anew.
    void Release();

    const QImage& layerBuffer() const { return layer_; }
    const QImage& compositeBuffer() const { return composite_; }
    // Whole map units shown across n pixels, and the culling margin for such a size.
    static std::int32_t cullMargin(std::int32_t size);

private:
    IntRect makeCullWindow(int w, int h) const;
    void drawRasters(QPainter& dc, double X0, double Y0, const IntRect& whole, const IntRect& a1, const IntRect& a2,
                     double offX, double offY);
    void transfer(QPainter& target, int w, int h);

    CMapDataStore& store_;
    ViewFrame& frame_;
    CMapDrawer& drawer_;
    RasterPainter* rasters_ = nullptr;
    QImage layer_, composite_;
    std::unique_ptr<QPainter> layerDc_;
};

}  // namespace dorn::mapcontrol
