#pragma once
// A control ready for mouse input: initialised, buffers made, one pixel one map unit with
// the view origin at (0, 0), so pixel (x, y) is the map point (x, -y). Mouse helpers send
// the events a window system would.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::mapcontrol::testing {

inline com::ComPtr<CKelvra4Ctrl> makeReadyControl(int width = 200, int height = 100) {
    auto c = makeControl(width, height);
    c->KvrInit();
    c->paintOffscreen();
    c->store().view().Zoom = 1000;
    return c;
}

// A shown layer whose data can be selected and edited, with group 1.
inline void addEditableLayer(CKelvra4Ctrl& c, const std::string& code, int type) {
    ASSERT_TRUE(c.KvrMakeLayer(code, type));
    ASSERT_TRUE(c.KvrAddLayer(code, 1, type, 0));
    c.store().SetLayerDisplay(code, 1);
    c.store().SetLayerActive(code, 1);
    c.store().SetLayerEditFlag(code, 1);
}

// Map point of a pixel in the fixture's view.
inline Point2 mapOf(QPoint p) { return {double(p.x()), -double(p.y())}; }

inline void move(QWidget* w, QPoint p, Qt::MouseButtons buttons = Qt::NoButton,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void click(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(w, Qt::LeftButton, mods, p);
}

// What a window system sends for a double click after the click at p: the double click
// and its release.
inline void doubleClick(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseDClick(w, Qt::LeftButton, mods, p);
    QTest::mouseRelease(w, Qt::LeftButton, mods, p);
}

inline void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mousePress(w, Qt::LeftButton, mods, from);
    move(w, (from + to) / 2, Qt::LeftButton, mods);
    move(w, to, Qt::LeftButton, mods);
    QTest::mouseRelease(w, Qt::LeftButton, mods, to);
}

inline void wheel(QWidget* w, QPoint p, int delta) {
    QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

using Events = std::vector<std::vector<com::Variant>>;

// The events of one id, in order.
inline Events eventsOf(const EventLog& log, com::DISPID id) {
    Events out;
    for (const auto& e : log.events)
        if (e.id == id) out.push_back(e.args);
    return out;
}

inline std::vector<com::Variant> editorArgs(const std::string& code, std::int32_t grp, std::int32_t id,
                                            std::int32_t cnt, std::int32_t type) {
    return {com::Variant(code), com::Variant(grp), com::Variant(id), com::Variant(cnt), com::Variant(type)};
}

// Stored points of a datum in map units with their z.
inline std::vector<Point3> pointsOf(const CKelvra4Ctrl& c, const std::string& code, int grp, int id) {
    std::vector<double> x, y, z;
    std::vector<Point3> out;
    if (!c.store().GetDatumPointsEx(id, code, grp, x, y, &z)) return out;
    for (std::size_t i = 0; i < x.size(); ++i) out.push_back({x[i], y[i], z[i]});
    return out;
}

}  // namespace dorn::mapcontrol::testing
