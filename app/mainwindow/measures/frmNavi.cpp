/*
 * Shows the whole map in a small picture with a red frame around the part the main view covers,
 * and moves the main view on a press, a drag or typed coordinates. UpdateNavigatorFrame borrows
 * the main control to measure and draw the full map, then restores its view. The extent and scale
 * it stores in the window feed mapping(), with which JumpToOverviewPoint turns picture pixels into
 * map coordinates and DrawRedLine places the frame. The one window is held by a QPointer and made
 * again on demand after it was closed.
 */
#include "app/mainwindow/measures/frmNavi.h"

#include <cmath>
#include <optional>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "app/startup/form_support.h"
#include "app/mainwindow/measures/main_host.h"
#include "app/startup/main_services.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/mainwindow/measures/modNavi.h"
#include "app/startup/drawing_off.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "mapcontrol/view/render/back_buffers.h"

namespace dorn {

namespace {

// Twips of the layout to pixels at 96 dpi.
using dorn::form_units::px;

// The format can leave a bare point behind a whole number, which is cut off: "120." becomes "120",
// while 12.34567 gives "12.3457".
QString numberText(double v) {
    std::string s = vb::Format(v, "######0.####");
    if (!s.empty() && s.back() == '.') s.pop_back();
    return QString::fromStdString(s);
}

}  // namespace

void NaviPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!image.isNull()) p.drawImage(0, 0, image);
}

void NaviPicture::mousePressEvent(QMouseEvent* e) { emit pressed(e->position().x(), e->position().y()); }

void NaviPicture::mouseMoveEvent(QMouseEvent* e) {
    // A move counts only with a button held, and one lying exactly on x 0 or y 0 is dropped: (0,
    // 40) does nothing, (1, 40) drags.
    if (e->buttons() != Qt::NoButton && e->position().x() != 0 && e->position().y() != 0)
        emit dragged(e->position().x(), e->position().y());
}

void NaviPicture::mouseReleaseEvent(QMouseEvent* e) { emit released(e->position().x(), e->position().y()); }

frmNavi::frmNavi(IMainHost& host) : QDialog(Services()->ownerWindow(), Qt::Tool), host_(host) {
    setWindowTitle(QStringLiteral("ナビゲータ"));
    // Closing destroys the object, which empties the QPointer in modNavi, so nothing may keep a
    // plain pointer to this window.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    Pic_Navi = new NaviPicture(this);
    Pic_Navi->setGeometry(0, 0, px(3000), px(2955));
    Pic_Navi->setFocusPolicy(Qt::StrongFocus);
    Pic_Canvas = QImage(Pic_Navi->size(), QImage::Format_RGB32);
    Pic_Canvas.fill(Qt::white);
    cmdRefl = new QPushButton(QStringLiteral("更新"), this);
    cmdRefl->setGeometry(0, px(2970), px(780), px(285));
    cmdHide = new QToolButton(this);
    cmdHide->setGeometry(px(2655), px(2970), px(330), px(285));
    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(0, px(3195), px(2925), px(1260));
    const bool latLon = modGlobal::ProjCoordType == 0;
    Label1_0 = new QLabel(latLon ? QStringLiteral("緯度") : QStringLiteral("X座標"), Frame1);
    Label1_0->setGeometry(px(225), px(270), px(825), px(240));
    imX = new QLineEdit(Frame1);
    imX->setGeometry(px(1170), px(225), px(1635), px(285));
    Label1_1 = new QLabel(latLon ? QStringLiteral("経度") : QStringLiteral("Y座標"), Frame1);
    Label1_1->setGeometry(px(225), px(585), px(825), px(240));
    imY = new QLineEdit(Frame1);
    imY->setGeometry(px(1170), px(540), px(1635), px(285));
    cmdJump = new QPushButton(QStringLiteral("指定座標にJump"), Frame1);
    cmdJump->setGeometry(px(1260), px(855), px(1605), px(315));
    setFixedWidth(px(3015));

    connect(Pic_Navi, &NaviPicture::pressed, this, [this](double x, double y) { JumpToOverviewPoint(x, y, false); });
    connect(Pic_Navi, &NaviPicture::dragged, this, [this](double x, double y) {
        JumpToOverviewPoint(x, y, false);
        QCoreApplication::processEvents();
    });
    connect(Pic_Navi, &NaviPicture::released, this, [this](double x, double y) { JumpToOverviewPoint(x, y, true); });
    connect(cmdRefl, &QPushButton::clicked, this, [this] { modNavi::UpdateNavigatorFrame(host_); });
    connect(cmdHide, &QToolButton::clicked, this, &frmNavi::cmdHide_Click);
    connect(cmdJump, &QPushButton::clicked, this, &frmNavi::cmdJump_Click);

    // Starts closed to the picture and the two buttons.
    m_PanelOpen = true;
    cmdHide_Click();
}

modNavi::Mapping frmNavi::mapping() const {
    modNavi::Mapping m;
    m.X0 = m_NaviOriX;
    m.Y0 = m_NaviOriY;
    m.W = m_NaviWidth;
    m.H = m_NaviHeight;
    m.Sw = Pic_Navi->width();
    m.Sh = Pic_Navi->height();
    m.k = m_Scale;
    return m;
}

void frmNavi::DrawRedLine() {
    mapcontrol::IKelvra4& ctrl = Services()->map();
    const QWidget* w = ctrl.widget();
    const modNavi::ViewGeometry view = modNavi::MainViewGeometry(ctrl, w->width(), w->height());
    if (!std::isfinite(view.cx) || !std::isfinite(view.cy)) return;
    if (modGlobal::ProjCoordType != 0) {
        imX->setText(numberText(view.cx));
        imY->setText(numberText(view.cy));
    } else {
        // For latitude and longitude the boxes are crossed against the axes: imX is labelled as
        // the latitude and takes cy, imY takes cx.
        imY->setText(QString::fromStdString(modMeasure::FormatDms(modMeasure::StoredToLongitude(view.cx))));
        imX->setText(QString::fromStdString(modMeasure::FormatDms(modMeasure::StoredToLatitude(view.cy))));
    }
    const modNavi::Mapping m = mapping();
    // The coordinate boxes are already up to date here; without a usable mapping only the old
    // frame stays.
    if (!m.valid()) return;
    const QRectF f = m.frame(view);
    if (!f.isValid()) return;
    lastFrame_ = f;
    // The frame is drawn on a copy, so Pic_Canvas keeps the bare overview and the next frame needs
    // no erasing.
    QImage picture = Pic_Canvas.copy();
    QPainter p(&picture);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawRect(f);
    p.end();
    Pic_Navi->image = picture;
    Pic_Navi->update();
}

void frmNavi::JumpToOverviewPoint(double x, double y, bool finished) {
    m_Moving = true;
    double X = 0, Y = 0;
    const modNavi::Mapping m = mapping();
    if (!m.valid()) {
        m_Moving = false;
        return;
    }
    m.toMap(x, y, X, Y);
    // Newer mouse events may run this method again from inside this call. The inner run jumps to
    // its own position and clears m_Moving, so the outer one, holding an older position, gives up
    // at the test below.
    QCoreApplication::processEvents();
    if (!m_Moving) return;  // a newer position took over
    Services()->map().KvrMapJumpToXY(X, Y);
    // Pressing and dragging only jump; SetMap is left to the release.
    if (finished) Services()->SetMap();
    m_Moving = false;
    DrawRedLine();
}

void frmNavi::cmdHide_Click() {
    if (m_PanelOpen) {
        // QRect's bottom() is top plus height minus one, hence the added pixel: a button at y 198
        // that is 19 high has its bottom at 216 and needs a window height of 217.
        setFixedHeight(cmdHide->geometry().bottom() + 1);
        cmdHide->setIcon(host_.hidePicture(QStringLiteral("On")));
        m_PanelOpen = false;
    } else {
        setFixedHeight(Frame1->geometry().bottom() + 1);
        cmdHide->setIcon(host_.hidePicture(QStringLiteral("Off")));
        m_PanelOpen = true;
    }
    Pic_Navi->setFocus();
}

void frmNavi::cmdJump_Click() {
    double X = 0, Y = 0;
    const std::string xs = imX->text().trimmed().toStdString();
    const std::string ys = imY->text().trimmed().toStdString();
    bool ok = false;
    if (modGlobal::ProjCoordType != 0) {
        const auto vx = vb::parseNumber(xs), vy = vb::parseNumber(ys);
        // Both texts have to parse before either is used, so a half-valid pair does not move the
        // map.
        ok = vx && vy;
        if (ok) {
            X = *vx;
            Y = *vy;
        }
    } else {
        // The latitude text goes first, matching the label of imX in this mode.
        ok = modNavi::PackedDmsToStored(xs, ys, X, Y);
    }
    if (!ok) {
        ui::MsgBox("座標の指定が正しくありません。", ui::Exclamation, modGlobal::MainTitle);
        return;
    }
    Services()->map().KvrMapJumpToXY(X, Y);
    Services()->SetMap();
}

void frmNavi::showEvent(QShowEvent* event) {
    // Only the first show places the window; later updates show it again and leave it where the
    // user moved it.
    if (!placed_) {
        placed_ = true;
        placeNearMapCorner();
    }
    QDialog::showEvent(event);
}

void frmNavi::placeNearMapCorner() {
    const QWidget* main = Services()->ownerWindow();
    if (!main) return;
    const QRect g = main->frameGeometry();
    // The right edge ends px(130) short of the main window's, and the top lies the height of the
    // status bar plus the canvas above its lower edge.
    move(g.left() + g.width() - frameGeometry().width() - px(130),
         g.top() + g.height() - (host_.statBarHeight() + host_.picCanvasHeight()));
}

void frmNavi::closeEvent(QCloseEvent* event) {
    host_.NaviClosed();
    QDialog::closeEvent(event);
}

namespace modNavi {

namespace {

// The one navigator, made on first use and gone once closed for good.
QPointer<frmNavi> navigator;

std::int32_t pixel(double p) { return vb::CLng(p); }

}  // namespace

frmNavi& Navigator(IMainHost& host) {
    if (!navigator) navigator = new frmNavi(host);
    return *navigator;
}

bool NavigatorLoaded() { return !navigator.isNull(); }

void UnloadNavigator() {
    // close() runs closeEvent, which tells the host, but only schedules the deletion. The delete
    // makes it immediate, so NavigatorLoaded is false on return; on an empty pointer it does
    // nothing.
    if (navigator) navigator->close();
    delete navigator.data();
}

void UpdateNavigatorFrame(IMainHost& host) {
    mapcontrol::IKelvra4& ctrl = Services()->map();
    const int wPx = ctrl.widget()->width(), hPx = ctrl.widget()->height();

    // The optional lets the guard end halfway, at reset(), before the overview is drawn; an
    // exception earlier still ends it.
    std::optional<DrawingOff> drawingOff(std::in_place, ctrl);
    // The centre and zoom of the main view are saved before the full map replaces them, and put
    // back at the end.
    const double backX = ctrl.KvrGetScreenPosX(pixel(wPx / 2.0));
    const double backY = ctrl.KvrGetScreenPosY(pixel(hPx / 2.0));
    const std::int32_t backZoom = ctrl.get_Zoom();
    host.mnuMapFull_Click();
    Services()->SetMap();

    frmNavi& navi = Navigator(host);
    navi.show();
    navi.m_NaviOriX = ctrl.KvrGetScreenPosX(0);
    // Pixel rows grow downwards and map coordinates upwards, so the origin is read at the lowest
    // row and the height is taken from row 0. Swapped, the height would be negative and the
    // overview would not be drawn.
    navi.m_NaviOriY = ctrl.KvrGetScreenPosY(hPx);
    navi.m_NaviWidth = ctrl.KvrGetScreenPosX(wPx) - navi.m_NaviOriX;
    navi.m_NaviHeight = ctrl.KvrGetScreenPosY(0) - navi.m_NaviOriY;

    const int Sw = navi.Pic_Navi->width(), Sh = navi.Pic_Navi->height();
    // The longer side of the view decides. A view of 800 by 600 over a picture 200 wide gives 4,
    // so a full zoom of 50000 becomes 200000; 600 by 800 over a height of 197 gives 4.0609 and
    // 203045.
    const double ratio = vb::Round(wPx < hPx ? static_cast<double>(hPx) / Sh : static_cast<double>(wPx) / Sw, 4);
    const std::int32_t fullZoom = ctrl.get_Zoom();
    navi.m_Zoom = vb::Currency::fromDouble(fullZoom * ratio);
    const std::int32_t zoom = vb::CLng(navi.m_Zoom.toDouble());

    drawingOff.reset();
    QImage& canvas = navi.Pic_Canvas;
    canvas = QImage(Sw, Sh, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // The scale stays 0 unless the overview is drawn below, so none from an earlier picture lives
    // on with the new extent.
    navi.m_Scale = 0;
    if (navi.m_NaviWidth > 0 && navi.m_NaviHeight > 0 && std::isfinite(navi.m_NaviWidth) && zoom > 0) {
        // The canvas takes the main view's pixel density, so that the overview's zoom gives
        // it the whole map along the view's longer side, as in the main view.
        const double density = fullZoom * wPx / navi.m_NaviWidth;
        canvas.setDotsPerMeterX(static_cast<int>(std::lround(density)));
        canvas.setDotsPerMeterY(static_cast<int>(std::lround(density)));
        QPainter p(&canvas);
        // The control wants the centre of the area, hence the origin plus half the extent.
        ctrl.KvrUserDcDrawEx(&p, 0, 0, Sh, Sw, navi.m_NaviOriX + navi.m_NaviWidth / 2,
                             navi.m_NaviOriY + navi.m_NaviHeight / 2, zoom, 0);
        p.end();
        // Picture pixels per map unit: a metric of 4000 at zoom 200000 gives 0.02, so 10000 units
        // fill 200 pixels.
        navi.m_Scale = static_cast<double>(mapcontrol::deviceMetricOf(canvas).pixelMetric) / zoom;
    }

    // The saved view has to be back before DrawRedLine, which reads the main view as it stands and
    // would otherwise frame the whole map.
    ctrl.KvrMapJumpToXY(backX, backY);
    Services()->SetMap();
    ctrl.put_Zoom(backZoom);
    navi.DrawRedLine();
    ctrl.KvrReDraw();
}

}  // namespace modNavi

}  // namespace dorn
