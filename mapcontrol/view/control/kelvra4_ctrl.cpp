/*
 * Puts a map on screen as a Qt widget and offers the host a wide set of calls, of which most hand
 * their arguments, checked or converted where needed, to the data store, the raster slots or the
 * file routines. Drawing goes through the back buffers into windowImage_, and paintEvent copies
 * that image to the widget. The state of the back buffers steers this: -1 gives a white window, 0
 * has them made at the next paint, and 1 or more lets redraws and new layers through. The visible
 * window is described in two places, with zoom, rotation and scale in the store's view and the
 * origin and area limits in view_, so moves and fits need both. VNRInit puts all of this back to
 * its starting values.
 */
#include "mapcontrol/view/control/kelvra4_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "common/com/handles.h"
#include "common/text/cp932.h"
#include "common/ui/messagebox.h"

#include "mapcontrol/files/file_set.h"
#include "mapcontrol/view/control/arg_limits.h"

namespace dorn::mapcontrol {

namespace {

// Gives the screen's resolution in pixels per metre, from the pixel width and the physical width
// in millimetres. A screen 1920 pixels and 480 mm wide gives 1920 * 1000 / 480 = 4000. The cast
// drops the fraction, so the dots-per-inch path yields 3779 for 96 dpi, while the constant for a
// missing screen is rounded up to 3780.
std::int32_t screenPixelMetric() {
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return 3780;  // 96 dpi
    const double mm = s->physicalSize().width();
    const int px = s->geometry().width();
    if (mm > 0 && px > 0) return static_cast<std::int32_t>(px * 1000.0 / mm);
    // A device that reports no size: its dots per inch.
    return static_cast<std::int32_t>(s->logicalDotsPerInchX() * 1000.0 / 25.4);
}

}  // namespace

// Wires the parts together but loads nothing and makes no back buffers. The raster painter and the
// label painter are members of this control and are passed on by address, so they have to stay in
// place while the buffers and the drawer use them.
CKelvra4Ctrl::CKelvra4Ctrl(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background for an opaque widget, so paintEvent has to cover the whole
    // exposed rectangle itself. It can, because windowImage() is at least as large as the client
    // area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    store_.setMessageHandler([](const std::string& text) { ui::MsgBox(text, ui::OkOnly); });
    // Before the first paint the screen's metric stands in, so that no conversion divides by 0.
    setPixelMetric(screenPixelMetric());
    // With MapDraw at 0 redrawWindow returns at once, so calls that end in a redraw draw nothing
    // until VNRInit or put_MapDraw turns it on.
    buffers_.display.MapDraw = 0;
    buffers_.setRasterPainter(&rasterPainter_);
    drawer_.setLabelPainter(&labels_);
    installVnrReader();
    addInterface(IID_IKelvra4, static_cast<IKelvra4*>(this));
    registerDispatch();
    initInput();
}

CKelvra4Ctrl::~CKelvra4Ctrl() {
    // The handle was registered for the painter inside buffers_, so it is given up before the
    // buffers are released. In the other order it would for a moment refer to a painter that is
    // gone.
    if (layerDcHandle_) com::releaseHandle(layerDcHandle_);
    layerDcHandle_ = 0;
    if (buffers_.backBufferState > 0) {
        buffers_.Release();
        store_.FreeAll();
    }
    rasters_.Term();
}

// The metric is held by both view_ and the store, and this is the place that keeps the two equal.
// Zero or less is ignored and the former value stays, so code that divides by the metric keeps a
// positive number.
void CKelvra4Ctrl::setPixelMetric(std::int32_t pixelsPerMetre) {
    if (pixelsPerMetre <= 0) return;
    view_.pixelMetric = pixelsPerMetre;
    store_.view().pixelsPerMetre = pixelsPerMetre;
}

QSize CKelvra4Ctrl::clientSize() const { return size(); }

void CKelvra4Ctrl::SlotRasterPainter::drawRasters(QPainter& dc, double X0, double Y0, const IntRect& whole,
                                                   const IntRect& area1, const IntRect& area2, double offX,
                                                   double offY) {
    // The right and bottom edges of an IntRect lie outside it, while QRect wants a width and a
    // height. Left 10 and right 30 therefore give a width of 20, with no extra 1 to add.
    auto rect = [](const IntRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); };
    // The metric in force is the target's (drawing into a caller's device switches it).
    c_.rasters_.Draw(dc, X0, Y0, c_.mapLength(1.0), rect(whole), rect(area1), rect(area2), offX, offY);
}

// ---- initialisation ----------------------------------------------------------------------

bool CKelvra4Ctrl::VNRInit(const std::string& code) {
    // The state is remembered because it is set to 0 further down, and the Refresh after that may
    // build new buffers. A control that stood at 1 is put back to 1 at the end and redrawn at
    // once.
    const std::int32_t old = buffers_.backBufferState;
    (void)std::atol(code.c_str());  // the number has no effect
    // Slots left from the last project are released here too, not only by KvrTerm.
    if (rasters_.allocated() == 1) rasters_.Term();
    // The result is kept and returned at the very end. A failed Init does not cut the reset short,
    // so the view and the modes have their starting values either way.
    const bool r = store_.Init();
    // The edited datum and its overlay copy went with the data: nothing is left to write back.
    resetEdit();
    edit_.overlayId = -1;
    // As a COLORREF, 255 is pure red, since the low byte holds the red part.
    store_.activeColor = 255;
    store_.activePointType = 0;
    store_.MoveOnOrgPnt(0, 0);
    store_.MoveOffOrgPnt();
    store_.SetOrgStrVisible(0);
    store_.SetOrgTopDrawID(0);
    store_.view().Rotate = 0.0;
    store_.view().ScaleX = 1.0;
    store_.view().ScaleY = 1.0;
    // The same default as in DoPropExchange and OnResetState. It is written straight into the
    // store and not through put_Zoom, so no zoom event goes to the host and no centre is
    // preserved.
    store_.view().Zoom = 10000;
    store_.digStrVisible = 0;
    store_.cutSameString = 0;
    store_.lineTagMode = 1;
    view_.viewOriginX = 0.0;
    view_.viewOriginY = 0.0;
    // Top is the smaller number because y grows downwards in the view; mapJumpToXY negates the
    // caller's y to match. The starting area is 30000 by 30000, from -10000 to 20000 on both axes.
    view_.AreaTop = -10000.0;
    view_.AreaBottom = 20000.0;
    view_.AreaRight = 20000.0;
    view_.AreaLeft = -10000.0;
    view_.scrollOffsetX = 0.0;
    view_.scrollOffsetY = 0.0;
    panning_ = false;
    // State 0 makes onDraw build the back buffers again, which happens inside the Refresh below if
    // the widget is visible. A hidden widget skips that paint.
    buffers_.backBufferState = 0;
    buffers_.display.ScaleBarMode = 0;
    // This has to be set before the redrawWindow call at the end, which gives up while MapDraw is
    // 0.
    buffers_.display.MapDraw = 1;
    execRun_ = true;
    debugMode_ = false;
    hoverPoint_ = QPoint(0, 0);
    rectZoomMode_ = 0;
    Refresh();
    // Tests the state from before the reset. Without this step a hidden control that already had
    // its buffers would stay at 0, and KvrMakeLayer would refuse new layers until the next paint.
    if (old == 1) {
        buffers_.backBufferState = 1;
        buffers_.display.ScaleBarMode = 0;
        redrawWindow();
    }
    return r;
}

bool CKelvra4Ctrl::KvrInit() { return VNRInit("0"); }

// Frees the rasters and the map data but leaves the back buffers and their state alone, so the
// control can go on painting. It asks for no repaint itself, and at state -1 it does nothing.
void CKelvra4Ctrl::KvrTerm() {
    if (buffers_.backBufferState == -1) return;
    if (rasters_.allocated() == 1) rasters_.Term();
    store_.FreeAll();
}

// ---- painting ----------------------------------------------------------------------------

void CKelvra4Ctrl::createBackBuffers() {
    // The buffers are made as large as the whole virtual desktop or the client area, whichever is
    // larger in each direction, so most resizing needs no new buffers. A window of 800 by 600 on
    // two 1920 by 1080 screens side by side gets 3840 by 1080.
    QSize s = clientSize();
    if (const QScreen* sc = QGuiApplication::primaryScreen()) s = s.expandedTo(sc->virtualGeometry().size());
    DeviceMetric m;
    m.pixelMetric = view_.pixelMetric;
    if (const QScreen* sc = QGuiApplication::primaryScreen()) m.dpi = static_cast<int>(sc->logicalDotsPerInchX());
    buffers_.CreateBackBuffers(s, m);
}

// Returns the image that holds the window's picture, enlarged first if the client area has
// outgrown it. It does not shrink again. Growing replaces the image, so call this before opening a
// painter on it and not while one is active.
QImage& CKelvra4Ctrl::windowImage() {
    // A widget can have a width or height of 0, and a QImage of that size is null and cannot be
    // painted on, hence the minimum of 1 by 1.
    const QSize c = clientSize().expandedTo(QSize(1, 1));
    if (windowImage_.width() < c.width() || windowImage_.height() < c.height()) {
        // The larger of the old and the needed size is taken for width and height separately: an
        // 800 by 600 image and a 600 by 900 client area give 800 by 900. The old picture stays at
        // the top left and the added part starts white.
        QImage bigger(c.expandedTo(windowImage_.size()), QImage::Format_RGB32);
        bigger.fill(Qt::white);
        if (!windowImage_.isNull()) {
            // The painter lives in this inner block so that it has finished with the new image
            // before the image is moved into the member.
            QPainter p(&bigger);
            p.drawImage(0, 0, windowImage_);
        }
        windowImage_ = std::move(bigger);
    }
    return windowImage_;
}

// Puts the image on screen as it is, without drawing the map again. The flag works because
// repaint() runs paintEvent before it returns; a deferred update() would arrive after the flag was
// cleared and cause a second full draw.
void CKelvra4Ctrl::showWindowImage() {
    if (!isVisible()) return;
    windowImageFresh_ = true;
    repaint();
    windowImageFresh_ = false;
}

// Draws the map into the window image and shows it. Nothing happens before the back buffers are
// ready or while MapDraw is 0, so callers need no test of their own. On a hidden widget the image
// is still brought up to date.
void CKelvra4Ctrl::redrawWindow(int mode) {
    if (buffers_.backBufferState < 1 || buffers_.display.MapDraw == 0) return;
    {
        // The inner block ends this painter before showWindowImage starts paintEvent, which reads
        // from the same image.
        QPainter p(&windowImage());
        buffers_.Redraw(p, clientSize(), mode);
    }
    showWindowImage();
}

// Moves the view and returns 1, or returns 0 with nothing redrawn when view_ refuses the move.
// With redraw other than 1 the view changes but the picture does not, which lets a caller move
// several times and draw once.
std::int32_t CKelvra4Ctrl::ScrollBy(double dx, double dy, int redraw) {
    const QSize c = clientSize();
    const auto r = view_.ScrollBy(dx, dy, c.width(), c.height(), store_.view().Zoom);
    if (r.result == 0) return 0;
    if (redraw == 1) {
        // If view_ reports no move, the whole window is drawn again. Otherwise ScrollRedraw is
        // given the old position, which it needs to relate the picture already drawn to the new
        // origin.
        if (!r.moved) {
            redrawWindow();
        } else {
            {
                QPainter p(&windowImage());
                buffers_.ScrollRedraw(p, c, r.oldX, r.oldY);
            }
            showWindowImage();
        }
    }
    return 1;
}

// Paints according to the state of the buffers. The bounds serve for the white fill alone; the map
// is drawn for the full client size. MapDraw is not tested here, in contrast to redrawWindow.
void CKelvra4Ctrl::onDraw(QPainter& painter, const QRect& bounds) {
    const std::int32_t state = buffers_.backBufferState;
    if (state == -1) {
        painter.fillRect(bounds, Qt::white);
        return;
    }
    if (state == 0) {
        // The first paint after a reset comes through here: white background, then new buffers,
        // then on to the normal Redraw below. The buffers are made this late so that the widget's
        // size at paint time counts.
        painter.fillRect(bounds, Qt::white);
        createBackBuffers();
    }
    buffers_.Redraw(painter, clientSize(), 1);
}

// Qt asks for a paint either because showWindowImage has just filled the image or because part of
// the window was exposed. In the first case the copy below is enough; in the second the map is
// drawn into the image first.
void CKelvra4Ctrl::paintEvent(QPaintEvent* event) {
    QImage& image = windowImage();
    if (!windowImageFresh_) {
        // This painter must end before the image is used as a source below, which the block takes
        // care of.
        QPainter wp(&image);
        onDraw(wp, rect());
    }
    QPainter p(this);
    // Image and widget share the same pixel coordinates, so the exposed rectangle is both source
    // and target, and nothing outside it is copied.
    p.drawImage(event->rect().topLeft(), image, event->rect());
}

// Goes the same way as paintEvent but stops at the image, so it also works on a widget that is not
// visible. At state 0 it makes the back buffers as a side effect, through onDraw.
void CKelvra4Ctrl::paintOffscreen() {
    QPainter p(&windowImage());
    onDraw(p, rect());
}

void CKelvra4Ctrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The buffers grow with the window so that no part of a larger window stays unpainted.
    if (buffers_.backBufferState >= 1) buffers_.ensureSize(clientSize());
}

// Paints before it returns, since repaint() does not wait for the event loop. windowImageFresh_ is
// normally false here, so the paint runs onDraw and can create the buffers, which redrawWindow
// cannot do.
void CKelvra4Ctrl::Refresh() {
    if (isVisible()) repaint();
}

void CKelvra4Ctrl::KvrReDraw() {
    if (buffers_.backBufferState >= 1) redrawWindow();
}

void CKelvra4Ctrl::drawToUserDC(QPainter& target, const IntRect& rect, double cx, double cy, std::int32_t zoom,
                                int type, const DeviceMetric* metric) {
    buffers_.DrawToUserDC(target, rect, cx, cy, zoom, type, metric);
}

// ---- properties --------------------------------------------------------------------------

bool CKelvra4Ctrl::get_ExecRun() const { return execRun_; }
// The setters from here to put_CutSameString note the change with setModifiedFlag but do not call
// redrawWindow or Refresh. After setting what it needs, a host asks for the new picture with
// KvrReDraw.
void CKelvra4Ctrl::put_ExecRun(bool v) { execRun_ = v; setModifiedFlag(); }
bool CKelvra4Ctrl::get_DebugMode() const { return debugMode_; }
void CKelvra4Ctrl::put_DebugMode(bool v) { debugMode_ = v; setModifiedFlag(); }
std::int16_t CKelvra4Ctrl::get_RunMode() const { return runMode_; }
void CKelvra4Ctrl::put_RunMode(std::int16_t v) { runMode_ = v; setModifiedFlag(); }
std::int16_t CKelvra4Ctrl::get_ScrollMode() const { return scrollMode_; }
void CKelvra4Ctrl::put_ScrollMode(std::int16_t v) { scrollMode_ = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_ScaleX() const { return store_.view().ScaleX; }
void CKelvra4Ctrl::put_ScaleX(double v) { store_.view().ScaleX = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_ScaleY() const { return store_.view().ScaleY; }
void CKelvra4Ctrl::put_ScaleY(double v) { store_.view().ScaleY = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_Rotate() const { return store_.view().Rotate; }
// The angle is in degrees and is held twice, by the store for the map data and by the rasters for
// their images. Both have to change together or the images would turn away from the map.
void CKelvra4Ctrl::put_Rotate(double v) {
    store_.view().Rotate = v;
    rasters_.SetRotation(v);
    setModifiedFlag();
}
std::int32_t CKelvra4Ctrl::get_Zoom() const { return store_.view().Zoom; }

// The store must still hold the old zoom when ZoomKeepingCentre is called, because the centre is
// worked out from the old and the new value. What is stored and reported in the event is the zoom
// it returns, which need not be the one asked for.
void CKelvra4Ctrl::put_Zoom(std::int32_t v) {
    const QSize c = clientSize();
    const std::int32_t z = view_.ZoomKeepingCentre(store_.view().Zoom, v, c.width(), c.height());
    store_.view().Zoom = z;
    setModifiedFlag();
    fireZoomChange(z);
}

bool CKelvra4Ctrl::get_MapDraw() const { return buffers_.display.MapDraw != 0; }
void CKelvra4Ctrl::put_MapDraw(bool v) { buffers_.display.MapDraw = v ? 1 : 0; setModifiedFlag(); }
std::int16_t CKelvra4Ctrl::get_ScaleBarMode() const { return static_cast<std::int16_t>(buffers_.display.ScaleBarMode); }
void CKelvra4Ctrl::put_ScaleBarMode(std::int16_t v) { buffers_.display.ScaleBarMode = v; setModifiedFlag(); }

// Returns 0 when there is no layer painter or when bufferDcState is not 0. The painter is
// registered at the first successful call and the handle is kept, so later calls return the same
// one; the destructor releases it.
std::int32_t CKelvra4Ctrl::get_GetDC() {
    if (buffers_.bufferDcState != 0 || !buffers_.layerDc()) return 0;
    if (!layerDcHandle_) layerDcHandle_ = com::registerPainter(buffers_.layerDc());
    return layerDcHandle_;
}

COLORREF CKelvra4Ctrl::get_ActiveColor() const { return store_.activeColor; }
void CKelvra4Ctrl::put_ActiveColor(COLORREF v) { store_.activeColor = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_AreaTop() const { return view_.AreaTop; }
// Moving a limit does not move the present origin. mapJumpToXY holds the view inside the four
// limits the next time it runs.
void CKelvra4Ctrl::put_AreaTop(double v) { view_.AreaTop = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_AreaBottom() const { return view_.AreaBottom; }
void CKelvra4Ctrl::put_AreaBottom(double v) { view_.AreaBottom = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_AreaLeft() const { return view_.AreaLeft; }
void CKelvra4Ctrl::put_AreaLeft(double v) { view_.AreaLeft = v; setModifiedFlag(); }
double CKelvra4Ctrl::get_AreaRight() const { return view_.AreaRight; }
void CKelvra4Ctrl::put_AreaRight(double v) { view_.AreaRight = v; setModifiedFlag(); }
std::int32_t CKelvra4Ctrl::get_ActivePointType() const { return store_.activePointType; }
void CKelvra4Ctrl::put_ActivePointType(std::int32_t v) { store_.activePointType = v; setModifiedFlag(); }
bool CKelvra4Ctrl::get_OrgStrVisible() const { return store_.orgStrVisible != 0; }
void CKelvra4Ctrl::put_OrgStrVisible(bool v) { store_.SetOrgStrVisible(v ? 1 : 0); setModifiedFlag(); }
bool CKelvra4Ctrl::get_LineTagMode() const { return store_.lineTagMode != 0; }
void CKelvra4Ctrl::put_LineTagMode(bool v) { store_.lineTagMode = v ? 1 : 0; setModifiedFlag(); }
bool CKelvra4Ctrl::get_DigStrVisible() const { return store_.digStrVisible != 0; }
void CKelvra4Ctrl::put_DigStrVisible(bool v) { store_.digStrVisible = v ? 1 : 0; setModifiedFlag(); }
bool CKelvra4Ctrl::get_CutSameString() const { return store_.cutSameString != 0; }
void CKelvra4Ctrl::put_CutSameString(bool v) { store_.cutSameString = v ? 1 : 0; setModifiedFlag(); }

// Saves and loads the one lasting property, Zoom. Loading writes to the store directly, so it
// sends no zoom event and does not mark the control as modified, as put_Zoom would.
void CKelvra4Ctrl::DoPropExchange(PropExchange& px) {
    if (px.loading) {
        auto it = px.values.find("Zoom");
        // Stays in force when the saved values have no Zoom entry.
        std::int32_t z = 10000;
        if (it != px.values.end()) (void)com::variantTo(it->second, z);
        store_.view().Zoom = z;
    } else {
        px.values["_Version"] = com::Variant(std::int32_t{0x10000});  // 1.0
        px.values["Zoom"] = com::Variant(store_.view().Zoom);
    }
}

// Resets the same property that DoPropExchange saves, to the default used there.
void CKelvra4Ctrl::OnResetState() { store_.view().Zoom = 10000; }

// ---- layers ------------------------------------------------------------------------------

bool CKelvra4Ctrl::KvrMakeLayer(const std::string& code, std::int32_t type) {
    // Layers can be made once the back buffers are ready. Between a first VNRInit and the first
    // paint the call returns false without reaching the store.
    if (buffers_.backBufferState < 1) return false;
    return store_.MakeLayer(code, type);
}

// Redraws at once, even if no layer has this code. The colour, line and polygon setters that
// follow change the store alone, so a host can set many of them and then draw once with KvrReDraw.
void CKelvra4Ctrl::KvrSetLayDspMode(const std::string& code, bool disp) {
    store_.SetLayerDisplay(code, disp ? 1 : 0);
    redrawWindow();
}

bool CKelvra4Ctrl::KvrSetLayColor(const std::string& code, COLORREF c) { return store_.SetLayerColor(code, c); }
bool CKelvra4Ctrl::KvrSetLayColor2(const std::string& code, COLORREF c) { return store_.SetLayerColor2(code, c); }
bool CKelvra4Ctrl::KvrSetLayLineType(const std::string& code, std::int32_t t) { return store_.SetLayerLineType(code, t); }
bool CKelvra4Ctrl::KvrSetLayLineSize(const std::string& code, std::int32_t s) { return store_.SetLayerLineSize(code, s); }
bool CKelvra4Ctrl::KvrSetLayPgnLine(const std::string& code, std::int32_t outline, std::int32_t linetype) {
    return store_.SetLayerPolygonLine(code, outline, linetype);
}
bool CKelvra4Ctrl::KvrSetLayPgnMode(const std::string& code, std::int32_t mode) {
    return store_.SetLayerPolygonMode(code, mode);
}
// Sets the outline flag, as the outline member does: hosts rely on it.
bool CKelvra4Ctrl::KvrSetLayFillMode(const std::string& code, std::int16_t mode) {
    return store_.SetLayerOutlineMode(code, mode);
}
bool CKelvra4Ctrl::KvrSetLayOutLineMode(const std::string& code, std::int32_t mode) {
    return store_.SetLayerOutlineMode(code, mode);
}
bool CKelvra4Ctrl::KvrSetLayActMode(const std::string& code, bool a) { return store_.SetLayerActive(code, a ? 1 : 0); }
bool CKelvra4Ctrl::KvrSetLayEditFlg(const std::string& code, bool e) { return store_.SetLayerEditFlag(code, e ? 1 : 0); }
std::int32_t CKelvra4Ctrl::KvrSetLayIndex(const std::string& code, std::int32_t index) {
    return store_.SetLayerDisplayIndex(code, index);
}
void CKelvra4Ctrl::KvrSortLayer() { store_.SortIndex(); }
bool CKelvra4Ctrl::KvrSetLayerName(const std::string& code, const std::string& name) {
    return store_.SetLayerName(code, name);
}
bool CKelvra4Ctrl::KvrSetSubLayer(const std::string& code, const std::string& name, std::int32_t subNo, bool disp,
                                  std::int32_t linetype, std::int32_t linesize, COLORREF color, std::int32_t outline) {
    return store_.SetSubLayer(code, name, subNo, disp ? 1 : 0, linetype, linesize, color, outline);
}
// Most of these arguments are plain 32-bit integers, so two that are swapped still compile. The
// order here has to match SetSubLayerEx: pgntype and pnttype stand before the colour, outline and
// pgnMode after it.
bool CKelvra4Ctrl::KvrSetSubLayerEx(const std::string& code, const std::string& name, std::int32_t subNo, bool disp,
                                    std::int32_t linetype, std::int32_t linesize, std::int32_t pgntype,
                                    std::int32_t pnttype, COLORREF color, std::int32_t outline, std::int32_t pgnMode) {
    return store_.SetSubLayerEx(code, name, subNo, disp ? 1 : 0, linetype, linesize, pgntype, pnttype, color, outline,
                                pgnMode);
}
bool CKelvra4Ctrl::KvrSetSubLayColor(const std::string& code, std::int32_t subNo, COLORREF c) {
    return store_.SetSubLayerColor(code, subNo, c);
}
bool CKelvra4Ctrl::KvrSetSubLayColor2(const std::string& code, std::int32_t subNo, COLORREF c) {
    return store_.SetSubLayerColor2(code, subNo, c);
}
bool CKelvra4Ctrl::KvrSetLayImage(const std::string& code, const std::string& img, const std::string& act,
                                  std::int32_t w, std::int32_t h, double minScl, double maxScl) {
    return store_.SetLayerImage(code, img, act, w, h, minScl, maxScl);
}
bool CKelvra4Ctrl::KvrDspLayImage(const std::string& code, bool mode) { return store_.ShowLayerImage(code, mode ? 1 : 0); }
bool CKelvra4Ctrl::KvrSetLayImagePos(const std::string& code, std::int32_t pos) { return store_.SetLayerImagePos(code, pos); }
bool CKelvra4Ctrl::KvrSetSubLayImage(const std::string& code, std::int32_t subNo, const std::string& img,
                                     const std::string& act, std::int32_t w, std::int32_t h, double minScl,
                                     double maxScl) {
    return store_.SetSubLayerImage(code, subNo, img, act, w, h, minScl, maxScl);
}
bool CKelvra4Ctrl::KvrDspSubLayImage(const std::string& code, std::int32_t subNo, bool mode) {
    return store_.ShowSubLayerImage(code, subNo, mode ? 1 : 0);
}
bool CKelvra4Ctrl::KvrSetSubLayImagePos(const std::string& code, std::int32_t subNo, std::int32_t pos) {
    return store_.SetSubLayerImagePos(code, subNo, pos);
}

// ---- groups, data and points -------------------------------------------------------------

bool CKelvra4Ctrl::DigMemAlloc(const std::string& code, std::int32_t meshNo, std::int32_t type, const std::string& path,
                               std::int32_t index) {
    // The mesh number serves twice, as the group number and as the source of the group's offset.
    // Both offsets start at 0 in case MeshOffsetXY leaves them as they are.
    std::int32_t ox = 0, oy = 0;
    CMapDataStore::MeshOffsetXY(0, meshNo, &ox, &oy);
    return store_.AllocGroup(code, meshNo, type, path, index, ox, oy);
}

// Here the caller gives the offset instead of a mesh number. The store takes whole numbers, so the
// fractions of gx and gy are lost.
bool CKelvra4Ctrl::DigMemAlloc2(const std::string& code, std::int32_t grpNo, std::int32_t type,
                                const std::string& path, std::int32_t index, double gx, double gy) {
    return store_.AllocGroup(code, grpNo, type, path, index, CMapDataStore::TruncToInt(gx),
                             CMapDataStore::TruncToInt(gy));
}

// Leads to AllocGroup with a 0, 0 offset and not to MakeLayer, so the condition on the back
// buffers in KvrMakeLayer does not apply.
bool CKelvra4Ctrl::KvrAddLayer(const std::string& code, std::int32_t grpNo, std::int32_t type, std::int32_t index) {
    return DigMemAlloc2(code, grpNo, type, "", index, 0.0, 0.0);
}

bool CKelvra4Ctrl::KvrDelLayGrpDat(const std::string& code, std::int32_t grpNo) {
    return store_.DeleteLayerGroup(code, grpNo);
}
std::int32_t CKelvra4Ctrl::KvrDelLayDat(const std::string& code) { return store_.DeleteLayerGroups(code); }
std::int32_t CKelvra4Ctrl::KvrGetLayCount() const { return store_.layerSlotsUsed(); }
// FindLayer answers with a slot number, where 0 is valid and a negative value means not found.
bool CKelvra4Ctrl::KvrHasLayer(const std::string& code) const { return store_.FindLayer(code) >= 0; }
std::int32_t CKelvra4Ctrl::KvrDelLayFrom(std::int32_t first) { return store_.DropLayersFrom(first); }
std::int32_t CKelvra4Ctrl::KvrDelGrpDat(std::int32_t grpNo) { return store_.DeleteGroupsByNumber(grpNo); }
std::int32_t CKelvra4Ctrl::KvrGetLayDatCnt(const std::string& code, std::int32_t grpNo) {
    return store_.GetGroupDataCount(code, grpNo);
}
std::int32_t CKelvra4Ctrl::KvrGetDatInfo(const std::string& code, std::int32_t grpNo, std::int32_t idx) {
    return store_.GetDatumIdAt(code, grpNo, idx);
}
// The store keeps the path as the file's bytes, and the host gets it converted for display. An
// unknown group gives an empty string, with no separate error.
std::string CKelvra4Ctrl::GetLayPath(const std::string& code, std::int32_t grpNo) {
    std::string p;
    if (!store_.GetGroupPath(code, grpNo, p)) return {};
    return text::keptToDisplay(p);
}
// Hands out the same offset that DigMemAlloc gives a group with this mesh number. The result is
// true for every number, so it does not tell whether a mesh exists.
bool CKelvra4Ctrl::GetMeshXY(std::int32_t meshNo, double& x, double& y) {
    std::int32_t ox = 0, oy = 0;
    CMapDataStore::MeshOffsetXY(0, meshNo, &ox, &oy);
    x = ox;
    y = oy;
    return true;
}
bool CKelvra4Ctrl::KvrAddDat(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t lineTag) {
    return store_.AddDatum(code, grpNo, datID, lineTag);
}

// Makes a datum with all its points in one call. The three arrays must have the same length and at
// least one element: three x values with two z values are refused.
bool CKelvra4Ctrl::KvrAddDatEx(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t lineTag,
                               std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    // The points are checked before the datum is made, so a refused call leaves nothing.
    if (x.empty() || y.size() != x.size() || z.size() != x.size()) return false;
    // The group is looked up before anything is created. AddDatum then has to come before
    // AddDatumEx, which fills the datum it finds under datID.
    if (store_.FindGroupSlot(code, grpNo) < 0) return false;
    if (!store_.AddDatum(code, grpNo, datID, lineTag)) return false;
    return store_.AddDatumEx(code, grpNo, datID, x, y, z);
}

bool CKelvra4Ctrl::KvrReserveDat(const std::string& code, std::int32_t grpNo, std::int32_t count) {
    return store_.ReserveData(code, grpNo, count);
}

bool CKelvra4Ctrl::KvrDelDat(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    return store_.DeleteDatum(code, grpNo, datID);
}
std::int32_t CKelvra4Ctrl::KvrDelDatEx(const std::string& code, std::int32_t grpNo, std::span<const std::int32_t> datID) {
    return store_.DeleteData(code, grpNo, datID);
}
bool CKelvra4Ctrl::KvrAddDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID, double x, double y,
                                double z) {
    return store_.AddDatumPoint(code, grpNo, datID, x, y, z);
}
bool CKelvra4Ctrl::KvrEditDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t i,
                                 double x, double y, double z) {
    return store_.EditDatumPoint(code, grpNo, datID, i, x, y, z);
}
bool CKelvra4Ctrl::KvrInsertDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t i,
                                   double x, double y, double z) {
    return store_.InsertDatumPoint(code, grpNo, datID, i, x, y, z);
}
bool CKelvra4Ctrl::KvrDelDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t i) {
    return store_.DeleteDatumPoint(code, grpNo, datID, i);
}

bool CKelvra4Ctrl::KvrDelDatPntEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                  std::span<const std::uint8_t> dropFlag) {
    return store_.DeleteDatumPoints(code, grpNo, datID, dropFlag);
}

// Fills the caller's arrays, which may be longer than needed: with 5 points and room for 8, the
// last 3 elements keep their values. The cnt from KvrGetDatInfoEx tells how much room is needed.
bool CKelvra4Ctrl::KvrGetDatPnt(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                std::span<double> px, std::span<double> py) {
    std::vector<double> xs, ys;
    if (!store_.GetDatumPoints(datID, code, grpNo, xs, ys)) return false;
    // Tested before the first copy, so a call that fails leaves both arrays as they were and
    // nothing is written past their ends.
    if (px.size() < xs.size() || py.size() < ys.size()) return false;
    std::copy(xs.begin(), xs.end(), px.begin());
    std::copy(ys.begin(), ys.end(), py.begin());
    return true;
}

bool CKelvra4Ctrl::KvrGetDatPntEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                  std::span<double> px, std::span<double> py, std::span<double> pz) {
    std::vector<double> xs, ys, zs;
    if (!store_.GetDatumPointsEx(datID, code, grpNo, xs, ys, &zs)) return false;
    if (px.size() < xs.size() || py.size() < ys.size() || pz.size() < zs.size()) return false;
    std::copy(xs.begin(), xs.end(), px.begin());
    std::copy(ys.begin(), ys.end(), py.begin());
    std::copy(zs.begin(), zs.end(), pz.begin());
    return true;
}

namespace {
// Returns true so that it can follow a lookup after &&. If the lookup fails it is not run, and the
// caller's four variables keep their values.
bool putDatumInfo(const DatumInfo& info, std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,
                  std::int32_t& active) {
    type = info.layerType;
    lineTag = info.lineTag;
    cnt = info.pointCount;
    active = info.active;
    return true;
}
}  // namespace

bool CKelvra4Ctrl::KvrGetDatInfoEx(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                   std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,
                                   std::int32_t& active) {
    DatumInfo info;
    return store_.GetDatumInfoEx(code, grpNo, datID, info) && putDatumInfo(info, type, lineTag, cnt, active);
}

// Turns a datum number into the places that the methods ending in At take instead of a number.
// Several places can come back for one number.
std::int32_t CKelvra4Ctrl::KvrGetDatPlaces(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                           std::vector<std::int32_t>& places) {
    return store_.GetDatumPlaces(code, grpNo, datID, places);
}

bool CKelvra4Ctrl::KvrGetDatInfoAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                   std::int32_t& type, std::int32_t& lineTag, std::int32_t& cnt,
                                   std::int32_t& active) {
    DatumInfo info;
    return store_.GetDatumInfoAt(code, grpNo, place, info) && putDatumInfo(info, type, lineTag, cnt, active);
}

bool CKelvra4Ctrl::KvrGetDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                  std::span<double> px, std::span<double> py, std::span<double> pz) {
    std::vector<double> xs, ys, zs;
    // An empty pz means that the caller does not want z. The store then gets a null pointer, zs
    // stays empty, and the size test and the last copy below have nothing to do.
    if (!store_.GetDatumPointsAt(code, grpNo, place, xs, ys, pz.empty() ? nullptr : &zs)) return false;
    if (px.size() < xs.size() || py.size() < ys.size() || (!pz.empty() && pz.size() < zs.size())) return false;
    std::copy(xs.begin(), xs.end(), px.begin());
    std::copy(ys.begin(), ys.end(), py.begin());
    std::copy(zs.begin(), zs.end(), pz.begin());
    return true;
}

bool CKelvra4Ctrl::KvrEditDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place, std::int32_t i,
                                   double x, double y, double z) {
    return store_.EditDatumPointAt(code, grpNo, place, i, x, y, z);
}

bool CKelvra4Ctrl::KvrDelDatAt(const std::string& code, std::int32_t grpNo, std::int32_t place) {
    return store_.DeleteDatumAt(code, grpNo, place);
}

bool CKelvra4Ctrl::KvrSetDatSubLayerAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                       std::int32_t subNo) {
    return store_.SetDatumSubLayerAt(code, grpNo, place, subNo);
}

bool CKelvra4Ctrl::KvrDelDatPntExAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                    std::span<const std::uint8_t> dropFlag) {
    return store_.DeleteDatumPointsAt(code, grpNo, place, dropFlag);
}

bool CKelvra4Ctrl::KvrSetDatPntAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                  std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    return store_.SetDatumPointsAt(code, grpNo, place, x, y, z);
}

bool CKelvra4Ctrl::KvrSetMeshColorAt(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                     std::span<const COLORREF> colors) {
    if (colors.empty()) return false;
    return store_.SetMeshColorAt(code, grpNo, place, colors);
}

std::int32_t CKelvra4Ctrl::KvrDelDatAtEx(const std::string& code, std::int32_t grpNo,
                                         std::span<const std::int32_t> places) {
    return store_.DeleteDataAt(code, grpNo, places);
}

// datID is 16 bits wide here and 32 bits in the other calls, so data numbered above 32767 cannot
// be reached this way. The result is 1 or 0 as a number.
std::int32_t CKelvra4Ctrl::SetDigDatInfoEx(const std::string& code, std::int32_t meshNo, std::int16_t datID,
                                           std::int32_t tag, bool active) {
    return store_.SetDatumInfoEx(code, meshNo, datID, tag, active ? 1 : 0) ? 1 : 0;
}

bool CKelvra4Ctrl::KvrSetDatSubLayer(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                     std::int32_t subNo) {
    return store_.SetDatumSubLayer(code, grpNo, datID, subNo);
}

// The two arrays are read in pairs, ids[i] with subs[i], so differing lengths are refused before
// any datum changes.
bool CKelvra4Ctrl::KvrSetDatSubLayerEx(const std::string& code, std::int32_t grpNo,
                                       std::span<const std::int32_t> ids, std::span<const std::int32_t> subs) {
    if (ids.empty() || ids.size() != subs.size()) return false;
    return store_.SetDataSubLayers(code, grpNo, ids, subs);
}

std::int32_t CKelvra4Ctrl::KvrGetFreeDatID(const std::string& code, std::int32_t grpNo, std::int32_t sType) {
    return store_.GetFreeDatumId(code, grpNo, sType);
}

std::int32_t CKelvra4Ctrl::KvrCopyData(const std::string& src, std::int32_t srcGrp, std::int32_t srcID,
                                       const std::string& dst, std::int32_t dstGrp) {
    return store_.CopyDatum(src, srcGrp, srcID, dst, dstGrp);
}

// Makes a grid datum from hcnt times vcnt points. All checks come before AddDatum, so a refused
// call leaves no empty datum behind.
bool CKelvra4Ctrl::KvrAddMeshDat(const std::string& code, std::int32_t grpNo, std::int32_t datID, std::int32_t hcnt,
                                 std::int32_t vcnt, std::span<const double> x, std::span<const double> y,
                                 std::span<const double> z) {
    if (x.empty() || y.size() != x.size() || z.size() != x.size()) return false;
    // The number of points must fit the grid exactly: 4 by 3 needs 12. The product is formed in 64
    // bits because 65536 * 65536 is 4294967296, which a 32-bit integer cannot hold.
    if (hcnt <= 0 || vcnt <= 0 || static_cast<long long>(hcnt) * vcnt != static_cast<long long>(x.size())) return false;
    if (store_.FindGroupSlot(code, grpNo) < 0) return false;
    if (!store_.AddDatum(code, grpNo, datID, 0)) return false;
    return store_.AddMeshDatum(code, grpNo, datID, hcnt, vcnt, x, y, z);
}

bool CKelvra4Ctrl::KvrSetMeshUseFlag(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                     std::span<const std::uint8_t> flags) {
    if (flags.empty()) return false;
    return store_.SetMeshUseFlag(code, grpNo, datID, flags);
}

bool CKelvra4Ctrl::KvrSetMeshColor(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                   std::span<const COLORREF> colors) {
    if (colors.empty()) return false;
    return store_.SetMeshColor(code, grpNo, datID, colors);
}

// ---- labels ------------------------------------------------------------------------------

bool CKelvra4Ctrl::KvrSetDatString(const std::string& code, std::int32_t grpNo, std::int32_t datID, double x, double y,
                                   const std::string& str) {
    return store_.SetDatumText(code, grpNo, datID, x, y, str);
}

bool CKelvra4Ctrl::KvrSetStrStyle(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                  const std::string& font, std::int32_t size, std::int32_t style, std::int32_t pos,
                                  double angle, bool fill, bool uline, bool strike, COLORREF fcolor, COLORREF bcolor) {
    // The values are matched to LabelStyle by position, so a change in the order of its members
    // must be repeated here and in KvrSetFontStyleAll. The switches become bytes of 0 or 1.
    LabelStyle s{font, size, style, pos, angle, std::uint8_t(fill), std::uint8_t(uline), std::uint8_t(strike),
                 fcolor, bcolor};
    return store_.SetDatumTextStyle(code, grpNo, datID, s);
}

bool CKelvra4Ctrl::KvrSetFontStyleAll(const std::string& code, std::int32_t grpNo, const std::string& font,
                                      std::int32_t size, std::int32_t style, std::int32_t pos, double angle, bool fill,
                                      bool uline, bool strike, COLORREF fcolor, COLORREF bcolor) {
    LabelStyle s{font, size, style, pos, angle, std::uint8_t(fill), std::uint8_t(uline), std::uint8_t(strike),
                 fcolor, bcolor};
    return store_.SetGroupFontStyleAll(code, grpNo, s);
}

// This call and the three after it each set one part of a group's font, while KvrSetFontStyleAll
// passes a complete style.
bool CKelvra4Ctrl::KvrSetFontName(const std::string& code, std::int32_t grpNo, const std::string& font) {
    return store_.SetGroupFontName(code, grpNo, font);
}
bool CKelvra4Ctrl::KvrSetFontSize(const std::string& code, std::int32_t grpNo, std::int32_t size) {
    return store_.SetGroupFontSize(code, grpNo, size);
}
bool CKelvra4Ctrl::KvrSetFontStyle(const std::string& code, std::int32_t grpNo, std::int32_t style, std::int32_t pos,
                                   double angle, bool fill, bool uline, bool strike) {
    return store_.SetGroupFontStyle(code, grpNo, style, pos, angle, fill, uline, strike);
}
bool CKelvra4Ctrl::KvrSetFontColor(const std::string& code, std::int32_t grpNo, COLORREF f, COLORREF b) {
    return store_.SetGroupFontColor(code, grpNo, f, b);
}

// ---- selection ---------------------------------------------------------------------------

void CKelvra4Ctrl::KvrResetActiveAll() { store_.ResetAllActive(); }
// Gives a host the number it needs to size its arrays before KvrGetActDat or KvrGetActDatAt.
std::int32_t CKelvra4Ctrl::KvrGetActDatCnt() { return store_.CountActiveData(); }

// The empty last span tells KvrGetActDatAt that the places are not wanted.
bool CKelvra4Ctrl::KvrGetActDat(std::span<std::string> code, std::span<std::int32_t> grpNo,
                                std::span<std::int32_t> datID) {
    return KvrGetActDatAt(code, grpNo, datID, {});
}

bool CKelvra4Ctrl::KvrGetActDatAt(std::span<std::string> code, std::span<std::int32_t> grpNo,
                                  std::span<std::int32_t> datID, std::span<std::int32_t> place) {
    std::vector<std::string> codes;
    std::vector<std::int32_t> grps, ids, places;
    const bool wantPlaces = !place.empty();
    // The vectors run in parallel: element i of each belongs to the same active datum. The places
    // are collected on request, otherwise the store gets a null pointer.
    const int n = store_.GetActiveData(codes, grps, ids, wantPlaces ? &places : nullptr);
    const auto need = static_cast<std::size_t>(n);
    // Arrays sized for fewer data than are active get nothing rather than an overrun.
    if (code.size() < need || grpNo.size() < need || datID.size() < need || (wantPlaces && place.size() < need))
        return false;
    // What crosses to the host is Unicode; the store keeps the file's bytes.
    std::transform(codes.begin(), codes.end(), code.begin(), [](const std::string& c) { return text::keptToDisplay(c); });
    std::copy(grps.begin(), grps.end(), grpNo.begin());
    std::copy(ids.begin(), ids.end(), datID.begin());
    // Copies nothing when the places were not asked for, since the vector is then empty.
    std::copy(places.begin(), places.end(), place.begin());
    return true;
}

bool CKelvra4Ctrl::KvrSetActDat(const std::string& code, std::int32_t grpNo, std::int32_t datID) {
    return store_.SetActiveDatum(code, grpNo, datID);
}

// Works by place and can also take a datum out of the selection, for which KvrSetActDat has no
// argument.
bool CKelvra4Ctrl::KvrSetActDatAt(const std::string& code, std::int32_t grpNo, std::int32_t place, bool active) {
    return store_.SetDatumActiveAt(code, grpNo, place, active ? 1 : 0);
}

namespace {
// The first pcnt points of the caller's arrays; none when an array holds fewer.
std::vector<Point2> queryPoints(std::span<const double> x, std::span<const double> y, std::int32_t pcnt) {
    // An empty result stands for bad input, and both callers test for it. Arrays may be longer
    // than pcnt: with 10 values and a pcnt of 4 the first 4 are used. The test for less than 1
    // comes first because a negative count would become huge when cast to size_t.
    std::vector<Point2> q;
    if (pcnt < 1 || x.size() < static_cast<std::size_t>(pcnt) || y.size() < static_cast<std::size_t>(pcnt)) return q;
    q.reserve(static_cast<std::size_t>(pcnt));
    for (std::int32_t i = 0; i < pcnt; ++i) q.push_back({x[i], y[i]});
    return q;
}
}  // namespace

std::int32_t CKelvra4Ctrl::KvrTestArea(std::span<const double> x, std::span<const double> y, std::int32_t pcnt,
                                       std::int32_t op) {
    // An area needs at least three corners; KvrTestLine makes do with two points. Anything less
    // returns 0 without asking the store.
    if (pcnt < 3) return 0;
    const auto q = queryPoints(x, y, pcnt);
    if (q.empty()) return 0;
    return store_.TestArea(q, op, view_);
}

std::int32_t CKelvra4Ctrl::KvrTestLine(std::span<const double> x, std::span<const double> y, std::int32_t pcnt,
                                       std::int32_t op) {
    if (pcnt < 2) return 0;
    const auto q = queryPoints(x, y, pcnt);
    if (q.empty()) return 0;
    return store_.TestLine(q, op, view_);
}

std::int32_t CKelvra4Ctrl::KvrTestPoint(double x, double y, std::int32_t op) { return store_.TestPoint(x, y, op, view_); }

// ---- view --------------------------------------------------------------------------------

void CKelvra4Ctrl::fireZoomChange(std::int32_t zoom) {
    fireEvent(DISPID_OnZoomChange, {com::Variant(zoom)}, DIID__DKelvra4Events);
}

// Centres the window on a map point, holds it inside the area limits and redraws. For a window
// covering 1000 by 800 map units, no rotation and no inset, the point (3000, 2000) becomes (3000,
// -2000) and the origin (2500, -2400).
void CKelvra4Ctrl::mapJumpToXY(double x, double y, double inset) {
    const QSize c = clientSize();
    const double W = mapLength(c.width()), H = mapLength(c.height());
    // Callers count y upwards and the view counts it downwards. The sign is changed before the
    // rotation, so the angle acts on view coordinates.
    y = -y;
    const double rot = store_.view().Rotate;
    if (rot != 0.0) CMapDataStore::RotateByDegrees(&x, &y, rot);
    // A point on a limit or beyond it does not move the origin. The limits below are still applied
    // and the window is still redrawn.
    if (view_.AreaLeft < x && x < view_.AreaRight && view_.AreaTop < y && y < view_.AreaBottom) {
        // A positive inset, given in pixels, moves the origin right and down, so the point appears
        // that far left of and above the middle.
        view_.viewOriginX = x - W / 2 + mapLength(inset);
        view_.viewOriginY = y - H / 2 + mapLength(inset);
    }
    // Right and bottom are applied first so that left and top win if the window shows more than
    // the area. With limits -10000 and 20000 and a width of 40000, the origin becomes -20000 here
    // and is then raised to -10000.
    if (view_.viewOriginX + W > view_.AreaRight) view_.viewOriginX = view_.AreaRight - W;
    if (view_.viewOriginY + H > view_.AreaBottom) view_.viewOriginY = view_.AreaBottom - H;
    if (view_.viewOriginX < view_.AreaLeft) view_.viewOriginX = view_.AreaLeft;
    if (view_.viewOriginY < view_.AreaTop) view_.viewOriginY = view_.AreaTop;
    redrawWindow();
}

void CKelvra4Ctrl::KvrMapJumpToXY(double x, double y) { mapJumpToXY(x, y); }

// Picks a zoom that shows all the data, then centres on the middle that FitExtent returns in cx
// and cy.
void CKelvra4Ctrl::fitView(bool withRate, std::int16_t rate) {
    const QSize c = clientSize();
    // The rulers cover the right and bottom strips (as wide as the back buffers leave them):
    // the data are fitted into what they leave free and centred there.
    const int ruler = buffers_.display.ScaleBarMode != 0 ? 20 : 0;
    // A window narrower than the rulers would give a negative size: 15 - 20 is -5, which is raised
    // to 1.
    const int w = std::max(1, c.width() - ruler), h = std::max(1, c.height() - ruler);
    double cx = 0, cy = 0;
    // The rate is capped at 50, so 80 has the same effect as 50.
    const int z = withRate ? store_.FitExtent(w, h, 1, std::min<std::int16_t>(rate, 50), cx, cy)
                           : store_.FitExtent(w, h, 0, 0, cx, cy);
    // Without a usable zoom the view stays as it is, and neither an event nor a redraw follows.
    if (z <= 0) return;
    // The zoom is set before mapJumpToXY so that the size of the window in map units follows the
    // new value. The host hears of the zoom before the origin moves.
    store_.view().Zoom = std::clamp(z, kMinZoom, kMaxZoom);
    fireZoomChange(store_.view().Zoom);
    // Half the ruler width, 10 pixels, shifts the middle of the data to the middle of the part
    // that the rulers leave free.
    mapJumpToXY(cx, cy, ruler / 2.0);
}

void CKelvra4Ctrl::KvrDspFit() { fitView(false, 0); }
// A rate below 1 means a fit without a rate, the same as KvrDspFit.
void CKelvra4Ctrl::KvrDspFit2(std::int16_t rate) { fitView(rate >= 1, rate); }

void CKelvra4Ctrl::KvrMapJumpToData(const std::string& code, std::int32_t grpNo, std::int32_t datNo, bool active) {
    double x = 0, y = 0;
    if (store_.LocateDatum(datNo, code, grpNo, active ? 1 : 0, x, y)) mapJumpToXY(x, y);
}

// The caller's y points up, so its sign is changed for the view, as in mapJumpToXY.
bool CKelvra4Ctrl::KvrScrl(double x, double y) { return ScrollBy(x, -y, 1) == 1; }

// The zoom is kept in the store, so it is handed to view_ with each of these four conversions.
double CKelvra4Ctrl::KvrGetScreenPosX(std::int32_t x) { return view_.GetScreenPosX(x, store_.view().Zoom); }
double CKelvra4Ctrl::KvrGetScreenPosY(std::int32_t y) { return view_.GetScreenPosY(y, store_.view().Zoom); }
double CKelvra4Ctrl::KvrGetScreenPosXEx(std::int32_t sx, double gx) {
    return view_.GetScreenPosXEx(sx, gx, store_.view().Zoom);
}
double CKelvra4Ctrl::KvrGetScreenPosYEx(std::int32_t sy, double gy) {
    return view_.GetScreenPosYEx(sy, gy, store_.view().Zoom);
}

// A mode outside 0 to 2 is ignored together with its rate. A rate outside 0.01 to 0.5 still sets
// the mode but keeps the former factors. A rate of 0.2 gives 1.2 and 0.8, so one step each way
// ends at 0.96 of the start, not at 1.
void CKelvra4Ctrl::KvrWheelZoomMode(std::int32_t mode, double rate) {
    if (mode < 0 || mode > 2) return;
    wheelZoomMode_ = mode;
    if (rate >= 0.01 && rate <= 0.5) {
        wheelGrowFactor_ = 1.0 + rate;
        wheelShrinkFactor_ = 1.0 - rate;
    }
}

void CKelvra4Ctrl::KvrRectZoom(std::int32_t mode) { rectZoomMode_ = mode; }
void CKelvra4Ctrl::KvrSetDatSelMode(bool v) {
    dataSelectMode_ = v ? 1 : 0;
    setModifiedFlag();
}
bool CKelvra4Ctrl::KvrGetDatSelMode() { return dataSelectMode_ != 0; }

// ---- rasters -----------------------------------------------------------------------------

bool CKelvra4Ctrl::KvrInitRast(std::int32_t count) { return rasters_.Init(count); }
bool CKelvra4Ctrl::KvrTermRast() { return rasters_.Term(); }
// The path is checked before the raster slot is touched, so a refused name leaves its content
// alone.
bool CKelvra4Ctrl::KvrLoadRast(std::int32_t index, const std::string& file) {
    if (!pathFits(file)) return false;
    return rasters_.Load(index, file);
}
bool CKelvra4Ctrl::KvrCloseRast(std::int32_t index) { return rasters_.Close(index); }
void CKelvra4Ctrl::KvrRastSetDispMode(std::int32_t index, bool on) { rasters_.SetDispFlg(index, on); }
// Ties a whole-number position bx, by to a position gx, gy. KvrCalcCorrect2Rast is given nothing
// but the index, so the points have to be set in the slot before it is called.
bool CKelvra4Ctrl::KvrSetRastCP1(std::int32_t index, std::int32_t bx, std::int32_t by, double gx, double gy) {
    return rasters_.SetCP1(index, bx, by, gx, gy);
}
bool CKelvra4Ctrl::KvrSetRastCP2(std::int32_t index, std::int32_t bx, std::int32_t by, double gx, double gy) {
    return rasters_.SetCP2(index, bx, by, gx, gy);
}
bool CKelvra4Ctrl::KvrCalcCorrect2Rast(std::int32_t index) { return rasters_.CalcCorrect2(index); }
void CKelvra4Ctrl::KvrGetRastImgSize(std::int32_t index, std::int32_t& w, std::int32_t& h) {
    rasters_.ImageSize(index, w, h);
}
// Sets a display flag without redrawing, so the change shows with the next draw.
void CKelvra4Ctrl::KvrDspRastMode(bool mode) { buffers_.display.rasterOverMap = mode ? 1 : 0; }

// ---- files -------------------------------------------------------------------------------

bool CKelvra4Ctrl::KvrGetGFileB(const std::string& filename) {
    // Checked before the store is involved, so a path that does not fit leaves the data unchanged.
    // Neither of the two reading calls redraws; the host follows up with KvrReDraw.
    if (!pathFits(filename)) return false;
    return files::ReadDataFileSet(store_, filename);
}

bool CKelvra4Ctrl::KvrGetGFileBEx(const std::string& filename, double x1, double y1, double x2, double y2,
                                  std::span<const std::string> codes) {
    if (!pathFits(filename)) return false;
    return files::ReadDataFileSet(store_, filename, x1, y1, x2, y2, codes);
}

bool CKelvra4Ctrl::KvrPutGFileB(const std::string& filename, const std::string& version) {
    // The same check as for reading, made before any file is opened for writing here.
    if (!pathFits(filename)) return false;
    return files::WriteDataFileSet(store_, filename, version);
}

}  // namespace dorn::mapcontrol
