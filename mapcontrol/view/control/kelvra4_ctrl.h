#pragma once
// CKelvra4Ctrl: the map control. A widget that holds the map data store, the view, the two
// back buffers of the map image and the raster slots, serves _DKelvra4 by dispatch id and
// IKelvra4 to in-process callers (one implementation behind both), and raises the events
// of _DKelvra4Events synchronously.
//
// Painting: the widget paints only in paintEvent. Members that "draw at once" rebuild the
// back buffers and repaint the widget when it is shown.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <QImage>
#include <QWidget>

#include "common/com/dispatch.h"
#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/store/view_state.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "mapcontrol/view/control/kelvra4_ids.h"
#include "mapcontrol/view/control/raster_slots.h"

class QPainter;

namespace dorn::mapcontrol {

#define KELVRA4_DECLARE_OVERRIDE_(R, N, P) R N P override;

class CKelvra4Ctrl : public QWidget, public com::DispatchObject, public IKelvra4 {
public:
    explicit CKelvra4Ctrl(QWidget* parent = nullptr);
    ~CKelvra4Ctrl() override;

    KELVRA4_MEMBERS(KELVRA4_DECLARE_OVERRIDE_)
    QWidget* widget() override { return this; }

    // ---- state for peers of the control and for tests ----
    CMapDataStore& store() { return store_; }
    const CMapDataStore& store() const { return store_; }
    const ViewFrame& view() const { return view_; }
    // -1 constructed, 0 initialised, 1 buffers exist (image to rebuild), 2 image complete.
    std::int32_t backBufferState() const { return backBufferState_; }
    std::int32_t bufferDcState() const { return bufferDcState_; }
    const QImage& layerBuffer() const { return layerBuffer_; }
    const QImage& compositeBuffer() const { return compositeBuffer_; }
    const RasterSlots& rasters() const { return rasters_; }
    std::int32_t rasterOverMap() const { return rasterOverMap_; }
    std::int32_t wheelZoomMode() const { return wheelZoomMode_; }
    double wheelGrowFactor() const { return wheelGrowFactor_; }
    double wheelShrinkFactor() const { return wheelShrinkFactor_; }
    std::int32_t rectZoomMode() const { return rectZoomMode_; }
    // Display pixels per metre of the pixel <-> map conversions; taken from the screen at
    // construction, replaceable (tests use a fixed one).
    void setPixelMetric(std::int32_t pixelsPerMetre);
    // The control's modified mark (set by property puts).
    bool modified() const { return modified_; }
    void setModifiedFlag(bool on = true) { modified_ = on; }

    // Property persistence: only "Zoom" (and the version) is exchanged.
    struct PropExchange {
        bool loading = false;
        std::map<std::string, com::Variant> values;
    };
    void DoPropExchange(PropExchange& px);
    void OnResetState();

    // dispatch id -> "I4,BSTR->BOOL": the argument and result types each member was bound
    // with ("VARIANT*" for an array by reference, "I4*" for an out value).
    const std::map<com::DISPID, std::string>& memberSignatures() const { return signatures_; }

    // Makes the back buffers when they do not exist and rebuilds the map image, as the first
    // paint does (for hosts that render the control without showing it).
    void paintOffscreen();

    // Moves overlay object ID by (dx, dy) map units, for dragging a figure; 0, or -1 when
    // there is no such object.
    int MoveOverlayBy(std::int32_t ID, double dx, double dy);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void onFinalRelease() override { delete this; }

private:
    void registerDispatch();
    void registerDispatchMaps();
    template <class F>
    void method(com::DISPID id, const char* name, F f);
    template <class G, class P>
    void property(com::DISPID id, const char* name, G get, P put);

    bool VNRInit(const std::string& code);
    void onDraw(QPainter& painter, const QRect& bounds);
    void createBackBuffers();
    void releaseBackBuffers();
    void ensureBufferSize();
    void rebuildImage();
    void redrawWindow();  // "take the window's device context, rebuild and show"
    QSize clientSize() const;
    double mapLength(double pixels) const { return view_.pixelsToMap(pixels, store_.view().Zoom); }
    void mapJumpToXY(double x, double y);
    void fitView(bool withRate, std::int16_t rate);
    void fireZoomChange(std::int32_t zoom);

    CMapDataStore store_;
    ViewFrame view_;
    RasterSlots rasters_;

    QImage layerBuffer_;
    QImage compositeBuffer_;
    std::unique_ptr<QPainter> layerPainter_;  // open while the buffers exist (the GetDC target)
    std::int32_t layerDcHandle_ = 0;
    std::int32_t backBufferState_ = -1;
    std::int32_t bufferDcState_ = -1;

    bool execRun_ = false;
    bool debugMode_ = false;
    std::int16_t runMode_ = 0;
    std::int16_t scrollMode_ = 0;
    bool mapDraw_ = false;
    std::int32_t scaleBarMode_ = 0;
    std::int32_t rasterOverMap_ = 1;
    std::int32_t rectZoomMode_ = 0;
    std::int32_t wheelZoomMode_ = 1;
    double wheelGrowFactor_ = 1.2;
    double wheelShrinkFactor_ = 0.8;
    std::uint8_t dataSelectMode_ = 1;
    std::int32_t frameMode_ = 0;
    std::int32_t frameZone_ = 0;
    bool panning_ = false;
    QPoint hoverPoint_;
    bool modified_ = false;

    std::map<com::DISPID, std::string> signatures_;
};

}  // namespace dorn::mapcontrol
