#pragma once
// CKelvra4Ctrl: the map control. A widget that holds the map data store, the view, the two
// back buffers of the map image and the raster slots, serves _DKelvra4 by dispatch id and
// IKelvra4 to in-process callers (one implementation behind both), and raises the events
// of _DKelvra4Events synchronously.
//
// Painting: the widget paints only in paintEvent, from its window image. The redraw paths
// draw into that image (as they would into the window) and repaint; an ordinary paint first
// recomposes it from the back buffers.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include <QImage>
#include <QWidget>

#include "common/com/dispatch.h"
#include "mapcontrol/store/coord_frame_change.h"
#include "mapcontrol/store/map_data_store.h"
#include "mapcontrol/store/view_state.h"
#include "mapcontrol/view/control/edit_state.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "mapcontrol/view/control/kelvra4_ids.h"
#include "mapcontrol/view/control/raster_slots.h"
#include "mapcontrol/view/render/back_buffers.h"
#include "mapcontrol/view/render/label_drawer.h"
#include "mapcontrol/view/render/map_drawer.h"

class QPainter;
class QTimer;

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
    std::int32_t backBufferState() const { return buffers_.backBufferState; }
    std::int32_t bufferDcState() const { return buffers_.bufferDcState; }
    const QImage& layerBuffer() const { return buffers_.layerBuffer(); }
    const QImage& compositeBuffer() const { return buffers_.compositeBuffer(); }
    // What the window shows: the transfer of the composite buffer with frame and margins.
    const QImage& windowPicture() const { return windowImage_; }
    const RasterSlots& rasters() const { return rasters_; }
    CMapDrawer& drawer() { return drawer_; }
    std::int32_t rasterOverMap() const { return buffers_.display.rasterOverMap; }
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

    // Paints the window image as a paint of the window does (for hosts and tests that use
    // the control without showing it).
    void paintOffscreen();
    // Draws the map into a caller's painter: the typed face of UserDcDrawEx. metric: the
    // device's, when the painter's device does not tell it (tests inject it).
    void drawToUserDC(QPainter& target, const IntRect& rect, double cx, double cy, std::int32_t zoom, int type,
                      const DeviceMetric* metric = nullptr);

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
    void installVnrReader();
    // The window image, at least client-sized; drawing "straight into the window" is drawing
    // here followed by showWindowImage().
    QImage& windowImage();
    void showWindowImage();
    // Into the window: mode 0 a full redraw (layers rebuilt), 2 a recompose from the layer buffer.
    void redrawWindow(int mode = 0);
    void recomposeWindow() { redrawWindow(2); }
    // Moves the origin by (dx, dy) map units of the internal frame; redraw 1 repaints with the
    // scroll repaint (a full redraw when the origin did not move). 0 when refused.
    std::int32_t ScrollBy(double dx, double dy, int redraw);
    MapBuffers& buffers() { return buffers_; }
    QSize clientSize() const;
    double mapLength(double pixels) const { return view_.pixelsToMap(pixels, store_.view().Zoom); }
    // Centres the view on (x, y), or on the point inset pixels up and left of the centre.
    void mapJumpToXY(double x, double y, double inset = 0);
    void fitView(bool withRate, std::int16_t rate);
    void fireZoomChange(std::int32_t zoom);

    class SlotRasterPainter : public RasterPainter {
    public:
        explicit SlotRasterPainter(CKelvra4Ctrl& c) : c_(c) {}
        void drawRasters(QPainter& dc, double X0, double Y0, const IntRect& whole, const IntRect& area1,
                         const IntRect& area2, double offX, double offY) override;

    private:
        CKelvra4Ctrl& c_;
    };

    CMapDataStore store_;
    ViewFrame view_;
    RasterSlots rasters_;
    CMapDrawer drawer_{store_};
    MapBuffers buffers_{store_, view_, drawer_};
    SlotRasterPainter rasterPainter_{*this};
    LabelDrawer labels_{store_};
    QImage windowImage_;
    bool windowImageFresh_ = false;  // the image holds what the window must show as it is
    std::int32_t layerDcHandle_ = 0;

    bool execRun_ = false;
    bool debugMode_ = false;
    std::int16_t runMode_ = 0;
    std::int16_t scrollMode_ = 0;
    std::int32_t rectZoomMode_ = 0;
    std::int32_t wheelZoomMode_ = 1;
    double wheelGrowFactor_ = 1.2;
    double wheelShrinkFactor_ = 0.8;
    std::uint8_t dataSelectMode_ = 1;
    CFrameChange frameChange_{store_};
    bool panning_ = false;
    QPoint hoverPoint_;
    bool modified_ = false;

    std::map<com::DISPID, std::string> signatures_;

    // ---- editing, mouse, keyboard and timers ----
public:
    const EditState& editState() const { return edit_; }
    std::int32_t dragState() const { return dragState_; }
    bool timerRunning(int id) const;
    // One tick of window timer id: 1 right-button scroll, 2 hover hint, 3 drag rectangle,
    // 11 left-button pan.
    void OnTimer(int id);
    // The key-state word of a mouse message: left 1, right 2, Shift 4, Control 8, middle 16.
    static std::uint32_t keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnRButtonDown(std::uint32_t flags, int x, int y);
    void OnRButtonUp(std::uint32_t flags, int x, int y);
    void OnLButtonDown(std::uint32_t flags, int x, int y);
    void OnLButtonDblClk(std::uint32_t flags, int x, int y);
    void OnLButtonUp(std::uint32_t flags, int x, int y);
    void OnMouseMove(std::uint32_t flags, int x, int y);
    void OnMouseWheel(std::uint32_t flags, int delta, int clientX, int clientY);
    void OnKeyDown(int key);
    void WheelZoom(std::int32_t zoom, int px, int py);
    void RubberBand(std::uint32_t flags, int px, int py);
    void initInput();
    // Orders two corners: the first gets the smaller x and the smaller y.
    static void NormalizeCorners(QPoint& a, QPoint& b);
    void rectangleZoom(QPoint s, QPoint e);
    void drawDragRectangle();
    void showDottedOverComposite(const QRect& block, std::span<const QPoint> stroke);
    void wipeDragRectangle();
    void startWinTimer(int id, int interval);
    void stopWinTimer(int id);
    bool cursorOutsideClient(QPoint& client) const;
    void setControlCursor(int resource);
    void fireDataClick(std::int32_t datID, const std::string& code, std::int32_t grpNo, int x, int y);
    double mapX(int px) const { return view_.GetScreenPosX(px, store_.view().Zoom); }
    double mapY(int py) const { return view_.GetScreenPosY(py, store_.view().Zoom); }

    void OnAddEdit(std::uint32_t flags, int x, int y);
    void OnEditPointMove(std::uint32_t flags, int x, int y);
    void OnEditPointAdd(std::uint32_t flags, int x, int y);
    void OnEditPointDelete(std::uint32_t flags, int x, int y);
    void OnMoveDatum(std::uint32_t flags, int x, int y);
    void OnCopyDatum(std::uint32_t flags, int x, int y);
    void OnDeleteDatum(std::uint32_t flags, int x, int y);
    void editMouseFeedback(std::uint32_t flags, int x, int y);
    void editDeleteKey();
    void finishAdd();
    void finishEdit(std::int32_t editType);
    void dropRunningEdit();
    // The figures of the editing modes are reached by their places in their groups, so that
    // the figure picked is the one edited whatever other figures share its id.
    bool pickEditDatum(int x, int y, std::string& code, std::int32_t& grpNo, std::int32_t& datID,
                       std::int32_t& place);
    void pickVertexEditDatum(int x, int y);
    bool loadEditDatum(const std::string& code, std::int32_t grpNo, std::int32_t place, bool pick,
                       std::int32_t activePointType);
    std::int32_t editCopyCount(const std::string& code, std::int32_t grpNo, std::int32_t place, bool pick) const;
    // The place of the first figure of the id; -1 when the group holds none.
    std::int32_t firstPlaceOf(const std::string& code, std::int32_t grpNo, std::int32_t datID) const;
    void writeBackEdit();
    // False when the copy is a polygon with no ring left: the figure then stays as it was.
    bool storeEditCopy();
    void storeAddedDatum(bool makeActive);
    std::int32_t addTargetId();
    void removeCopyVertex(int index);
    int copyRingSize(int index) const;
    void resetEdit();
    void fireEditor(com::DISPID id, std::int32_t datID, std::int32_t cnt, std::int32_t editType);
    // Vertex of the edit copy under the pixel (or, with anyObject, of any active overlay), -1 none.
    int hitEditVertex(int x, int y, bool anyObject = false);
    int findInsertPosition(double mx, double my, bool reuse, Point2& a, Point2& b);

    EditState edit_;
    std::int32_t dragState_ = 0;
    QPoint dragStart_;
    QPoint dragEnd_;
    std::int32_t dblClickFlag_ = 0;
    double panPointX_ = 0.0;
    double panPointY_ = 0.0;
    std::int64_t hoverTime_ = 0;
    std::int32_t clickCycle_ = 0;  // steps through stacked data; per control
    int cursorResource_ = 0;       // 0 arrow, 1 cross, 202 hand, 203 arrow star
    std::map<int, QTimer*> timers_;
    // The press that Qt delivers ahead of a double click; the double click stands for it.
    std::uint64_t lastPressTime_ = 0;
    QPoint lastPressPos_;
    bool lastPressValid_ = false;
};

}  // namespace dorn::mapcontrol
