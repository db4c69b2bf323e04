// Mouse, wheel, keyboard and the four window timers of the control. Qt's input events are
// turned into the handlers of the window messages with the Windows key-state word, so that
// the handlers compare flags as wholes (left only 1, left with Shift 5, ...).

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <span>

#include "common/ui/messagebox.h"
#include "common/text/cp932.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mapcontrol {

namespace {

// Same bits as the MK_ flags of Windows. Left with Shift and Control is 1 + 4 + 8 = 13; because
// handlers compare the whole word, one more held button, say middle (16), makes a test such as
// flags == kLeft fail.
constexpr std::uint32_t kLeft = 1, kRight = 2, kShift = 4, kControl = 8, kMiddle = 16;
// Windows virtual-key codes; keyPressEvent translates these two from Qt and passes 0 for any other
// key.
constexpr int kKeyDelete = 46, kKeyEscape = 27;

std::int64_t nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// The hand shown while panning: 32 x 32, hot spot (16, 14).
QCursor handCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8, 12, 17, 15), 5, 5);
    // Four fingers 4.2 apart, at x = 8.5, 12.7, 16.9 and 21.1; the outer two start at y = 6
    // instead of 3 and so look shorter.
    for (int i = 0; i < 4; ++i) hand.addRoundedRect(QRectF(8.5 + i * 4.2, 3 + (i == 0 || i == 3 ? 3 : 0), 3.6, 14), 1.8, 1.8);
    hand.addRoundedRect(QRectF(3, 15, 9, 4), 2, 2);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 192));
    // The shapes overlap; simplified() merges them so that the pen draws one outer contour and no
    // seams inside the hand.
    p.drawPath(hand.simplified());
    return QCursor(pm, 16, 14);
}

// The eight-way arrow star shown while right-button scrolling: 32 x 32, hot spot (16, 15).
QCursor arrowStarCursor() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.translate(16, 15);
    p.setPen(QPen(Qt::white, 3));
    // The first pass draws the star in white, 3 wide, the second in black, 1 wide, on top. The
    // white rim that remains keeps the star visible on dark parts of the map.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.rotate(45.0 * i);
            p.drawLine(QPointF(0, 0), QPointF(0, -12));
            p.drawLine(QPointF(0, -12), QPointF(-3, -8));
            p.drawLine(QPointF(0, -12), QPointF(3, -8));
            p.restore();
        }
        p.setPen(QPen(Qt::black, 1));
    }
    return QCursor(pm, 16, 15);
}

}  // namespace

// For a release Qt's buttons() no longer holds the button that went up, just as in the Windows
// message. A left release with Control therefore gives 8, not 9, which is why OnLButtonUp compares
// with kControl or kShift alone while OnLButtonDown includes kLeft.
std::uint32_t CKelvra4Ctrl::keyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::uint32_t f = 0;
    if (buttons & Qt::LeftButton) f |= kLeft;
    if (buttons & Qt::RightButton) f |= kRight;
    if (modifiers & Qt::ShiftModifier) f |= kShift;
    if (modifiers & Qt::ControlModifier) f |= kControl;
    if (buttons & Qt::MiddleButton) f |= kMiddle;
    return f;
}

void CKelvra4Ctrl::initInput() {
    // Without tracking, Qt sends moves only while a button is down, and the hover hint, the
    // MouseMove event and the edit feedback would get nothing from a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// ---- timers and cursors ------------------------------------------------------------------

void CKelvra4Ctrl::startWinTimer(int id, int interval) {
    // The reference is to the map's own slot, which is null on first use and then keeps the new
    // timer. Later calls reuse that timer and restart its interval, as SetTimer does for an id
    // already in use, so the timeout is connected once per id. The widget is the parent and
    // deletes the timers.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        QObject::connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    t->start(interval);
}

void CKelvra4Ctrl::stopWinTimer(int id) {
    auto it = timers_.find(id);
    // The timer object stays in the map for the next start; stopping an id that was never started
    // does nothing.
    if (it != timers_.end() && it->second) it->second->stop();
}

bool CKelvra4Ctrl::timerRunning(int id) const {
    auto it = timers_.find(id);
    return it != timers_.end() && it->second && it->second->isActive();
}

void CKelvra4Ctrl::setControlCursor(int resource) {
    // The last number is remembered so that repeated calls don't repaint the cursor pixmaps.
    // Cursor changes have to go through here: after a direct setCursor() the remembered number
    // would be stale and the next request could be skipped.
    if (resource == cursorResource_) return;
    cursorResource_ = resource;
    switch (resource) {
    case 1: setCursor(Qt::CrossCursor); break;
    case 202: setCursor(handCursor()); break;
    case 203: setCursor(arrowStarCursor()); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
}

// The pointer's client position; true when it lies outside the client area.
bool CKelvra4Ctrl::cursorOutsideClient(QPoint& client) const {
    client = mapFromGlobal(QCursor::pos());
    return !rect().contains(client);
}

// Runs the work the mouse handlers leave to a timer: 1 scrolls while the right button is held, 2
// waits for the pointer to rest and raises the hint, 3 redraws the drag rectangle, 11 pans with
// the left button. The handlers mostly just record positions, so drawing keeps the timer's pace
// however fast moves arrive.
void CKelvra4Ctrl::OnTimer(int id) {
    const QSize c = clientSize();
    const std::int32_t zoom = store_.view().Zoom, m = view_.pixelMetric;
    QPoint at;
    switch (id) {
    case 1:
        // Leaving the client area ends the scroll at once, without waiting for the release. Coming
        // back does not resume it, since OnMouseMove records the position but only a new press
        // starts the timer. The step below uses twice the distance from the centre, so an odd
        // width loses no half pixel: width 800 with the pointer at 600 gives 400, and the division
        // by 20 leaves 20 pixels' worth.
        if (cursorOutsideClient(at)) {
            panning_ = false;
            stopWinTimer(1);
            setControlCursor(0);
            return;
        }
        // One tenth of the pointer's distance from the centre, in map units.
        ScrollBy(CMapDataStore::MulDivReal(2 * panPointX_ - c.width(), m, zoom) / 20,
                 CMapDataStore::MulDivReal(2 * panPointY_ - c.height(), m, zoom) / 20, 1);
        return;
    case 2: {
        const QPoint screen = QCursor::pos();
        // Catches a pointer that moved without a move event reaching the control, for instance by
        // leaving it; the hint is then dropped.
        if (mapFromGlobal(screen) != hoverPoint_) {
            stopWinTimer(2);
            return;
        }
        // The clock counts whole seconds, so the wait ends when it reads two more than at the last
        // move: resting since second 100, the search runs at 102, after just over one to two
        // seconds.
        if (nowSeconds() <= hoverTime_ + 1) return;
        std::string code;
        int grp = 0;
        const IntRect client{0, 0, c.width(), c.height()};
        const int d = store_.HintSearch(code, grp, hoverPoint_.x(), hoverPoint_.y(), client, 1,
                                         view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY);
        // Stopped whether or not something was found, so one rest causes one search. It happens
        // before the event goes out, so the timer is already idle while the container handles the
        // hint. The event carries screen coordinates, unlike the click events, which carry client
        // ones.
        stopWinTimer(2);
        if (d >= 0)
            fireEvent(DISPID_OnHintStart,
                      {com::Variant(std::int32_t{d}), com::Variant(text::keptToDisplay(code)), com::Variant(std::int32_t{grp}),
                       com::Variant(std::int32_t{screen.x()}), com::Variant(std::int32_t{screen.y()})},
                      DIID__DKelvra4Events);
        return;
    }
    case 3:
        drawDragRectangle();
        return;
    case 11:
        if (cursorOutsideClient(at)) {
            panning_ = false;
            stopWinTimer(11);
            setControlCursor(0);
            return;
        }
        // The recorded point is where the pointer was at the previous tick. Moving from x = 300 to
        // 310 scrolls by -10 pixels' worth, which makes the map follow the hand; the new point is
        // then recorded so that the next tick covers just the remaining movement.
        if (at.x() == panPointX_ && at.y() == panPointY_) return;
        ScrollBy(CMapDataStore::MulDivReal(panPointX_ - at.x(), m, zoom),
                 CMapDataStore::MulDivReal(panPointY_ - at.y(), m, zoom), 1);
        panPointX_ = at.x();
        panPointY_ = at.y();
        return;
    default:
        return;
    }
}

// Swaps each axis by itself, so a ends as the top left and b as the bottom right corner of the
// same rectangle, whichever way it was dragged: (50,10) and (20,40) become (20,10) and (50,40).
void CKelvra4Ctrl::NormalizeCorners(QPoint& a, QPoint& b) {
    if (b.x() < a.x()) {
        const int t = a.x();
        a.setX(b.x());
        b.setX(t);
    }
    if (b.y() < a.y()) {
        const int t = a.y();
        a.setY(b.y());
        b.setY(t);
    }
}

// ---- drag rectangle ----------------------------------------------------------------------

// Copies a block of the composite buffer into the window and draws a dotted stroke over it.
void CKelvra4Ctrl::showDottedOverComposite(const QRect& block, std::span<const QPoint> stroke) {
    {
        // The composite buffer never receives the stroke, so copying it back removes the previous
        // one without remembering where it was. Source mode replaces the pixels instead of
        // blending. The inner block ends the painter before the image is shown.
        QPainter p(&windowImage());
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(block, compositeBuffer(), block);
        if (!stroke.empty()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawPolyline(stroke.data(), static_cast<int>(stroke.size()));
        }
    }
    showWindowImage();
}

void CKelvra4Ctrl::wipeDragRectangle() {
    const QSize c = clientSize();
    // An empty stroke leaves just the copy, which clears the rectangle. This block starts at
    // (0,0), whereas the drawing functions start at (1,1) and leave the first row and column
    // alone.
    showDottedOverComposite(QRect(0, 0, c.width(), c.height()), {});
}

void CKelvra4Ctrl::drawDragRectangle() {
    const QSize c = clientSize();
    const QPoint s = dragStart_, e = dragEnd_;
    // Five points close the outline at the start corner. The corners need no ordering here, so
    // this works in the middle of a drag in any direction.
    const QPoint outline[] = {s, QPoint(s.x(), e.y()), e, QPoint(e.x(), s.y()), s};
    showDottedOverComposite(QRect(1, 1, c.width() - 1, c.height() - 1), outline);
}

// ---- right button ------------------------------------------------------------------------

void CKelvra4Ctrl::OnRButtonDown(std::uint32_t, int x, int y) {
    dragState_ = 0;
    // Both kinds of panning share panPointX_ and panPointY_: timer 1 reads them as the pointer's
    // latest position, timer 11 as its previous one. The panning_ test keeps a right press from
    // overwriting them while a pan is running.
    if (scrollMode_ == 10 && !panning_) {
        panPointX_ = x;
        panPointY_ = y;
        panning_ = true;
        setControlCursor(203);
        startWinTimer(1, 30);
    }
}

void CKelvra4Ctrl::OnRButtonUp(std::uint32_t, int, int) {
    if (scrollMode_ != 10) return;
    panning_ = false;
    stopWinTimer(1);
    redrawWindow();
    setControlCursor(0);
}

// ---- left button -------------------------------------------------------------------------

void CKelvra4Ctrl::fireDataClick(std::int32_t datID, const std::string& code, std::int32_t grpNo, int x, int y) {
    fireEvent(DISPID_OnDataClick,
              {com::Variant(datID), com::Variant(text::keptToDisplay(code)), com::Variant(grpNo), com::Variant(std::int32_t{x}),
               com::Variant(std::int32_t{y})},
              DIID__DKelvra4Events);
}

void CKelvra4Ctrl::OnLButtonDown(std::uint32_t flags, int x, int y) {
    // Presses are ignored until the back buffer is ready. After that runMode_ alone decides who
    // gets the press: the pan, one of the edit handlers, the overlay hit tests or, by default, the
    // start of a drag.
    if (backBufferState() < 1) return;
    const QSize c = clientSize();
    const IntRect client{0, 0, c.width(), c.height()};
    const std::int16_t mode = runMode_;
    using V = com::Variant;
    switch (mode) {
    case 10:
        panPointX_ = x;
        panPointY_ = y;
        panning_ = true;
        setControlCursor(202);
        startWinTimer(11, 100);
        break;
    case kRunAdding: OnAddEdit(flags, x, y); break;
    case kRunPointMove: OnEditPointMove(flags, x, y); break;
    case kRunPointAdd: OnEditPointAdd(flags, x, y); break;
    case kRunPointDelete: OnEditPointDelete(flags, x, y); break;
    case kRunMoveDatum: OnMoveDatum(flags, x, y); break;
    case kRunCopyDatum: OnCopyDatum(flags, x, y); break;
    case kRunDeleteDatum: OnDeleteDatum(flags, x, y); break;
    case 50:
    case 51:
        // A plain left press acts in mode 51 only; the two Shift combinations below work in 50 as
        // well. The points of the active overlay are tried first, and the objects only if no point
        // was hit, so a click on a vertex reports the vertex and not its object.
        if (mode == 51 && flags == kLeft) {
            int index = 0;
            int hit = store_.HitActiveOverlayPoint(x, y, client, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY, index);
            if (hit >= 0) {
                fireEvent(DISPID_OnOrgPointClick, {V(std::int32_t{hit}), V(static_cast<std::int16_t>(index)),
                                                   V(std::int32_t{x}), V(std::int32_t{y})},
                          DIID__DKelvra4Events);
            } else {
                hit = store_.HitOverlayObject(x, y, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY);
                if (hit >= 0)
                    fireEvent(DISPID_OnOrgDataClick, {V(std::int32_t{hit}), V(std::int32_t{x}), V(std::int32_t{y})},
                              DIID__DKelvra4Events);
            }
        } else if (flags == (kLeft | kShift)) {
            // Left with Shift, 1 + 4 = 5, looks for the nearest overlay point; adding Control
            // makes 13 and searches the vertices of the map data instead.
            int i1 = 0, i2 = 0;
            double nx = 0, ny = 0;
            const int hit = store_.FindNearestOverlayPoint(0, i1, i2, nx, ny, x, y, view_.viewOriginX, view_.viewOriginY);
            if (hit >= 0)
                fireEvent(DISPID_OnOrgNearPtClick, {V(std::int32_t{hit}), V(static_cast<std::int16_t>(i1)), V(nx), V(ny),
                                                    V(std::int32_t{x}), V(std::int32_t{y})},
                          DIID__DKelvra4Events);
        } else if (flags == (kLeft | kShift | kControl)) {
            int vertex = 0, grp = 0;
            double nx = 0, ny = 0;
            const int hit = store_.FindNearestVertex(vertex, grp, nx, ny, x, y, view_.viewOriginX, view_.viewOriginY);
            if (hit >= 0)
                fireEvent(DISPID_OnNearPtClick,
                          {V(std::int32_t{hit}), V(static_cast<std::int16_t>(vertex)), V(std::int32_t{grp}), V(nx),
                           V(ny), V(std::int32_t{x}), V(std::int32_t{y})},
                          DIID__DKelvra4Events);
        }
        recomposeWindow();
        break;
    default:
        // dragState_ is 0 when idle, 1 after a press and 2 once the pointer has moved. The press
        // only notes the start corner; the first move starts the rectangle's timer, and the
        // release treats nothing but state 2 as a drag.
        if (dragState_ == 0) {
            dragState_ = 1;
            dragStart_ = QPoint(x, y);
        }
        if (rectZoomMode_ == 0 && dataSelectMode_ == 0) fireDataClick(0, "", 0, x, y);
        break;
    }
}

void CKelvra4Ctrl::OnLButtonDblClk(std::uint32_t flags, int x, int y) {
    if (backBufferState() < 1) return;
    // Shift never makes a double click. Control does so only while points are being added, where
    // it is also the reuse flag of the search for the insert position.
    if ((flags & kShift) || ((flags & kControl) && runMode_ != kRunPointAdd)) return;
    if (runMode_ == kRunAdding && edit_.layerType != LTypePoint) {
        finishAdd();
    } else if (runMode_ == kRunPointAdd) {
        if (edit_.pickState != 0) finishEdit(kRunPointAdd);
    } else {
        std::string code;
        int grp = 0;
        const int d = store_.GetFirstActiveDatum(code, grp);
        if (d >= 0) {
            if (!debugMode_) {
                fireEvent(DISPID_OnDataDblClick,
                          {com::Variant(std::int32_t{d}), com::Variant(text::keptToDisplay(code)), com::Variant(std::int32_t{grp}),
                           com::Variant(std::int32_t{x}), com::Variant(std::int32_t{y})},
                          DIID__DKelvra4Events);
            } else {
                // In debug mode a message box replaces the event. snprintf cuts the text to 159
                // characters, so a long code can't overrun the buffer.
                char text[160];
                std::snprintf(text, sizeof text, "\n ID[%d]--LayCode[%s] MeshNo[%d]", d, code.c_str(), grp);
                ui::MsgBox(text, ui::OkOnly);
            }
        }
    }
    // Makes OnLButtonUp swallow the release that follows; otherwise it would count as another
    // click and select again. The early returns above leave the flag unset, so the release after a
    // Shift double click still counts and can advance clickCycle_.
    dblClickFlag_ = 1;
}

void CKelvra4Ctrl::OnLButtonUp(std::uint32_t flags, int x, int y) {
    if (backBufferState() < 1) return;
    // The order of the tests matters: first the release of a double click, then the end of a pan,
    // then the end of a drag. Only what is left over is a click.
    if (dblClickFlag_ == 1) {
        dblClickFlag_ = 0;
        return;
    }
    if (runMode_ == 10) {
        panning_ = false;
        stopWinTimer(11);
        redrawWindow();
        setControlCursor(0);
        return;
    }
    const QSize c = clientSize();
    if (dragState_ == 2) {
        dragState_ = 0;
        dragEnd_ = QPoint(x, y);
        NormalizeCorners(dragStart_, dragEnd_);
        stopWinTimer(3);
        const QPoint s = dragStart_, e = dragEnd_;
        if (s == e) return;
        // A drag under 5 pixels both ways is taken for a slip: 4 x 4 is wiped and does nothing, 4
        // x 30 counts. The rectangle zoom stays armed after a slip, so the user can try again.
        if (e.x() - s.x() < 5 && e.y() - s.y() < 5) {
            wipeDragRectangle();
        } else if (rectZoomMode_ != 0) {
            rectangleZoom(s, e);
            redrawWindow();
            // One rectangle per request. The reset has to follow rectangleZoom(), which reads the
            // mode to choose its direction.
            rectZoomMode_ = 0;
        } else if (runMode_ == 0) {
            if (dataSelectMode_ == 1) store_.SelectDataInRect(IntRect{s.x(), s.y(), e.x(), e.y()}, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY,
                                        flags == kControl ? 1 : 0);
            redrawWindow();
        }
        return;
    }
    if (runMode_ != 0) return;
    // Shift releases count up and any other release starts again at 0, so click, Shift click,
    // Shift click hands 0, 1, 2 to the search at the point.
    clickCycle_ = flags == kShift ? clickCycle_ + 1 : 0;
    std::string code;
    int grp = 0;
    int d = 0;
    if (dataSelectMode_ == 1) {
        const IntRect client{0, 0, c.width(), c.height()};
        store_.SelectDataAtPoint(x, y, client, 1, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY, clickCycle_,
                                 flags == kControl ? 1 : 0);
        redrawWindow();
        d = store_.GetFirstActiveDatum(code, grp);
    }
    dragState_ = 0;
    // In selection mode a click that leaves no datum active raises no event. In the other modes d
    // is still 0 and the code empty, and the event reports the position alone.
    if (dataSelectMode_ != 1 || d >= 0) fireDataClick(d, code, grp, x, y);
}

// Rectangle zoom of the release after a drag, with the ordered corners s and e.
void CKelvra4Ctrl::rectangleZoom(QPoint s, QPoint e) {
    const QSize c = clientSize();
    const std::int32_t z = store_.view().Zoom;
    // Everything is measured at the old zoom and origin, before either changes. A larger Zoom puts
    // more map into a pixel.
    const double sx = mapLength(s.x()), sy = mapLength(s.y()), ex = mapLength(e.x()), ey = mapLength(e.y());
    const double W = mapLength(c.width()), H = mapLength(c.height());
    if (rectZoomMode_ == 10) {
        // Zooms in. In a client of 800 x 600 at zoom 10000, a rectangle of 200 x 120 gives 2500
        // across and 2000 down; the larger value is used so that the whole rectangle fits. Its top
        // left corner becomes the new origin. A result outside the accepted range leaves the view
        // as it was.
        const double zx = ex == sx ? 0.0 : (ex - sx) / W * z;
        const double zy = ey == sy ? 0.0 : (ey - sy) / H * z;
        const double n = std::max(zx, zy);
        if (n >= 1.0 && n < 50000000.0) {
            store_.view().Zoom = std::max(CMapDataStore::RoundToLong(n), 1);
            view_.viewOriginX += sx;
            view_.viewOriginY += sy;
            fireZoomChange(store_.view().Zoom);
        }
    } else if (rectZoomMode_ == 20) {
        // Zooms out by the inverse ratio: the same 200 x 120 rectangle gives 40000 and 50000, and
        // at 50000 the former view fits inside it. A side of zero length counts as 0, which avoids
        // the division and leaves the choice to the other side.
        const double zx = ex == sx ? 0.0 : W / (ex - sx) * z;
        const double zy = ey == sy ? 0.0 : H / (ey - sy) * z;
        const double n = std::max(zx, zy);
        if (n >= 1.0 && n < 50000000.0) {
            // The centre is converted before the jump, because the jump moves the origin that
            // mapX() and mapY() work from. Drawing is off meanwhile, so the new centre isn't shown
            // at the old zoom first.
            const double cx = mapX((s.x() + e.x()) / 2), cy = mapY((s.y() + e.y()) / 2);
            buffers_.display.MapDraw = 0;
            mapJumpToXY(cx, cy);
            buffers_.display.MapDraw = 1;
            put_Zoom(CMapDataStore::RoundToLong(n));
            fireZoomChange(store_.view().Zoom);
        }
    }
}

// ---- mouse move --------------------------------------------------------------------------

void CKelvra4Ctrl::OnMouseMove(std::uint32_t flags, int x, int y) {
    if (backBufferState() < 1) return;
    if (QPoint(x, y) != hoverPoint_) stopWinTimer(2);
    // While the right button alone is held only the position is recorded, for timer 1 to scroll
    // by; no MouseMove event is raised.
    if (flags == kRight) {
        panPointX_ = x;
        panPointY_ = y;
        stopWinTimer(2);
        return;
    }
    if (flags == kLeft) {
        // A left drag feeds the rectangle either to select data or, outside modes 10, 50 and 51,
        // to zoom. Such moves end here and raise no MouseMove event.
        const bool feedsRectangle = (runMode_ == 0 && dataSelectMode_ == 1) ||
                                    (runMode_ != 10 && runMode_ != 50 && runMode_ != 51 && rectZoomMode_ > 0);
        if (feedsRectangle) {
            if (dragState_ == 1) {
                dragEnd_ = QPoint(x, y);
                startWinTimer(3, 100);
                dragState_ = 2;
            } else if (dragState_ == 2) {
                dragEnd_ = QPoint(x, y);
            }
            return;
        }
    } else if (runMode_ == 0) {
        // A move without the plain left button cancels a pending drag, which covers a release the
        // control never saw. It also restarts the wait for the hint at the new position.
        dragState_ = 0;
        startWinTimer(2, 10);
        hoverTime_ = nowSeconds();
        hoverPoint_ = QPoint(x, y);
    }
    if (panning_) return;
    fireEvent(DISPID_MOUSEMOVE,
              {com::Variant(static_cast<std::int16_t>(flags == kLeft ? 1 : 0)), com::Variant(std::int16_t{0}),
               com::Variant(std::int32_t{x}), com::Variant(std::int32_t{y})},
              DIID__DKelvra4Events);
    // While an overlay point is being moved it follows the pointer in map coordinates, and the
    // window is recomposed at each move.
    if ((runMode_ == 50 || runMode_ == 51) && store_.movingPointOn == 1) {
        store_.EditOverlayPoint(store_.movingOverlayId, store_.movingPointIndex, mapX(x), mapY(y));
        recomposeWindow();
    } else if (isEditRunMode(runMode_)) {
        editMouseFeedback(flags, x, y);
    }
}

// ---- wheel -------------------------------------------------------------------------------

void CKelvra4Ctrl::OnMouseWheel(std::uint32_t flags, int delta, int clientX, int clientY) {
    if (backBufferState() < 1 || !get_MapDraw() || wheelZoomMode_ == 0) return;
    const std::int32_t z = store_.view().Zoom;
    std::int32_t n = 0;
    if (delta > 0) {
        n = CMapDataStore::TruncToInt(z * wheelShrinkFactor_);
        // Truncation can give back the same zoom, and the wheel would then be stuck at small
        // values. With a factor of 1.1, zoom 5 becomes 5.5, is cut to 5 and is stepped to 6;
        // zooming in steps down by 1 likewise.
        if (n == z) n = z - 1;
    } else {
        n = CMapDataStore::TruncToInt(z * wheelGrowFactor_);
        if (n == z) n = z + 1;
    }
    stopWinTimer(2);
    if (wheelZoomMode_ == 1)
        put_Zoom(n);
    else if (wheelZoomMode_ == 2)
        WheelZoom(n, clientX, clientY);
    KvrReDraw();
    // The redraw has removed the rubber band, so it is drawn again at the pointer's present
    // position and the new zoom.
    if (runMode_ == kRunPointAdd && edit_.pickState >= 1 && !panning_) {
        const QPoint at = mapFromGlobal(QCursor::pos());
        RubberBand(flags, at.x(), at.y());
    }
}

void CKelvra4Ctrl::WheelZoom(std::int32_t zoom, int px, int py) {
    // Clamped first, so the origin is worked out from the zoom that is really stored.
    const std::int32_t nz = std::clamp(zoom, kMinZoom, kMaxZoom);
    const std::int32_t z = store_.view().Zoom;
    const double m = view_.pixelMetric;
    if (m > 0) {
        // Keeps the map point under the pointer in place. With px = 300 and m = 100, going from
        // zoom 1000 to 900 shrinks the distance from the origin from 3000 to 2700, so the origin
        // moves by +300. Zoom must not be overwritten before this. Nothing is drawn here;
        // OnMouseWheel redraws afterwards.
        view_.viewOriginX -= px * static_cast<double>(nz) / m - px * static_cast<double>(z) / m;
        view_.viewOriginY -= py * static_cast<double>(nz) / m - py * static_cast<double>(z) / m;
    }
    store_.view().Zoom = nz;
    fireZoomChange(nz);
    setModifiedFlag();
}

// ---- rubber band of the vertex add -------------------------------------------------------

void CKelvra4Ctrl::RubberBand(std::uint32_t flags, int px, int py) {
    if (edit_.overlayId < 0) return;
    Point2 a, b;
    // Besides the index, the search fills a and b with the two ends the band is drawn to, in map
    // coordinates.
    edit_.insertIndex = findInsertPosition(mapX(px), mapY(py), (flags & kControl) != 0, a, b);
    const double m = view_.pixelMetric, z = store_.view().Zoom;
    // Map y grows upward and pixel y downward, hence the sign: a point at y = -viewOriginY lands
    // on row 0, and smaller y values lie below it.
    auto toPixel = [&](const Point2& q) {
        return QPoint(CMapDataStore::TruncToInt(m * (q.x - view_.viewOriginX) / z),
                      CMapDataStore::TruncToInt(m * (-(q.y + view_.viewOriginY)) / z));
    };
    // With no insert position the stroke is empty, and the copy just removes the old band.
    const QSize c = clientSize();
    const QPoint band[] = {toPixel(a), QPoint(px, py), toPixel(b)};
    showDottedOverComposite(QRect(1, 1, c.width() - 1, c.height() - 1),
                            edit_.insertIndex >= 0 ? std::span<const QPoint>(band) : std::span<const QPoint>());
}

// ---- keys --------------------------------------------------------------------------------

void CKelvra4Ctrl::OnKeyDown(int key) {
    if (key == kKeyDelete) {
        editDeleteKey();
        recomposeWindow();
    } else if (key == kKeyEscape) {
        KvrCancelOrgEdit();
    }
}

// ---- hit tests of the edit copy ----------------------------------------------------------

int CKelvra4Ctrl::hitEditVertex(int x, int y, bool anyObject) {
    const QSize c = clientSize();
    int index = 0;
    const int hit = store_.HitActiveOverlayPoint(x, y, IntRect{0, 0, c.width(), c.height()}, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY, index);
    // The result is the index of the point, not the id of the object. Unless anyObject is set, a
    // hit on an object other than the one being edited counts as a miss.
    if (hit < 0 || index < 0) return -1;
    if (!anyObject && hit != edit_.overlayId) return -1;
    return index;
}

int CKelvra4Ctrl::findInsertPosition(double mx, double my, bool reuse, Point2& a, Point2& b) {
    int other = 0;
    return store_.FindOverlayInsertPosition(edit_.overlayId, mx, my, a.x, a.y, b.x, b.y, other, reuse ? 1 : 0);
}

// ---- Qt events ---------------------------------------------------------------------------

void CKelvra4Ctrl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const std::uint32_t flags = keyFlags(event->buttons(), event->modifiers());
    event->accept();
    if (event->button() == Qt::LeftButton) {
        // Qt delivers a press ahead of every double click, where Windows sends the double
        // click instead of the second press; that press is left to the double click.
        const auto* hints = QGuiApplication::styleHints();
        const bool second = lastPressValid_ &&
                            event->timestamp() - lastPressTime_ < static_cast<std::uint64_t>(hints->mouseDoubleClickInterval()) &&
                            std::abs(p.x() - lastPressPos_.x()) <= hints->mouseDoubleClickDistance() &&
                            std::abs(p.y() - lastPressPos_.y()) <= hints->mouseDoubleClickDistance();
        lastPressTime_ = event->timestamp();
        lastPressPos_ = p;
        // A swallowed press can't be the first of another pair, so of three quick presses the
        // first and third reach OnLButtonDown and the second is left to the double click.
        lastPressValid_ = !second;
        if (second) return;
        OnLButtonDown(flags, p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(flags, p.x(), p.y());
    }
}

void CKelvra4Ctrl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const std::uint32_t flags = keyFlags(event->buttons(), event->modifiers());
    event->accept();
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(flags, p.x(), p.y());
}

void CKelvra4Ctrl::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    event->accept();
    lastPressValid_ = false;
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(keyFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void CKelvra4Ctrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    event->accept();
    OnMouseMove(keyFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void CKelvra4Ctrl::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    event->accept();
    // Falls back to the horizontal angle, since Qt can report a wheel turn there, for example with
    // Alt held on some platforms.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    OnMouseWheel(keyFlags(event->buttons(), event->modifiers()), delta, p.x(), p.y());
}

void CKelvra4Ctrl::keyPressEvent(QKeyEvent* event) {
    int key = 0;
    if (event->key() == Qt::Key_Delete) key = kKeyDelete;
    else if (event->key() == Qt::Key_Escape) key = kKeyEscape;
    OnKeyDown(key);
    // The base class is called for handled keys too; it normally ignores the event, so parent
    // widgets also get to see Delete and Escape.
    QWidget::keyPressEvent(event);
}

}  // namespace dorn::mapcontrol
