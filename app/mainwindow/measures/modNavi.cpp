#include "app/mainwindow/measures/modNavi.h"

#include <cmath>
#include <optional>

#include <QPainter>
#include <QPointer>

#include "app/mainwindow/measures/frmNavi.h"
#include "app/mainwindow/measures/main_host.h"
#include "app/startup/main_services.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/drawing_off.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"
#include "mapcontrol/view/render/back_buffers.h"

namespace dorn::modNavi {

namespace {

QPointer<frmNavi> navigator;

std::int32_t pixel(double p) { return vb::CLng(p); }

}  // namespace

ViewGeometry MainViewGeometry(mapcontrol::IKelvra4& ctrl, int wPx, int hPx) {
    ViewGeometry g;
    g.wPx = wPx;
    g.hPx = hPx;
    g.x0 = ctrl.KvrGetScreenPosX(0);
    g.y0 = ctrl.KvrGetScreenPosY(0);
    g.x1 = ctrl.KvrGetScreenPosX(wPx);
    g.y1 = ctrl.KvrGetScreenPosY(hPx);
    g.cx = (g.x0 + g.x1) / 2;
    g.cy = (g.y0 + g.y1) / 2;
    return g;
}

void Mapping::toPicture(double X, double Y, double& px, double& py) const {
    px = Sw / 2 + (X - (X0 + W / 2)) * k;
    py = Sh / 2 - (Y - (Y0 + H / 2)) * k;
}

void Mapping::toMap(double px, double py, double& X, double& Y) const {
    X = X0 + W / 2 + (px - Sw / 2) / k;
    Y = Y0 + H / 2 - (py - Sh / 2) / k;
}

QRectF Mapping::frame(const ViewGeometry& view) const {
    double pcx = 0, pcy = 0;
    toPicture(view.cx, view.cy, pcx, pcy);
    double fw = 0, fh = 0;
    if (wide()) {
        fw = k * (view.x1 - view.x0);
        fh = fw * H / W;
    } else {
        fh = k * (view.y0 - view.y1);
        fw = fh * W / H;
    }
    const double left = pcx - fw / 2 > 0 ? pcx - fw / 2 : 1;
    const double top = pcy - fh / 2 > 0 ? pcy - fh / 2 : 1;
    const double right = pcx + fw / 2 <= Sw ? pcx + fw / 2 : Sw - 1;
    const double bottom = pcy + fh / 2 <= Sh ? pcy + fh / 2 : Sh - 1;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

bool PackedDmsToStored(const std::string& latText, const std::string& lonText, double& X, double& Y) {
    if (latText.size() < 5 || lonText.size() < 6) return false;
    const auto latD = vb::parseNumber(latText.substr(0, 2)), latM = vb::parseNumber(latText.substr(2, 2)),
               latS = vb::parseNumber(latText.substr(4));
    const auto lonD = vb::parseNumber(lonText.substr(1, 2)), lonM = vb::parseNumber(lonText.substr(3, 2)),
               lonS = vb::parseNumber(lonText.substr(5));
    if (!latD || !latM || !latS || !lonD || !lonM || !lonS) return false;
    X = (*lonD + *lonM / 60 + *lonS / 3600) * modMeasure::kLonScale;
    Y = (*latD + *latM / 60 + *latS / 3600) * modMeasure::kLatScale;
    return true;
}

frmNavi& Navigator(IMainHost& host) {
    if (!navigator) navigator = new frmNavi(host);
    return *navigator;
}

bool NavigatorLoaded() { return !navigator.isNull(); }

void UnloadNavigator() {
    if (navigator) navigator->close();
    delete navigator.data();
}

void UpdateNavigatorFrame(IMainHost& host) {
    mapcontrol::IKelvra4& ctrl = Services()->map();
    const int wPx = ctrl.widget()->width(), hPx = ctrl.widget()->height();

    std::optional<DrawingOff> drawingOff(std::in_place, ctrl);
    const double backX = ctrl.KvrGetScreenPosX(pixel(wPx / 2.0));
    const double backY = ctrl.KvrGetScreenPosY(pixel(hPx / 2.0));
    const std::int32_t backZoom = ctrl.get_Zoom();
    host.mnuMapFull_Click();
    Services()->SetMap();

    frmNavi& navi = Navigator(host);
    navi.show();
    navi.m_NaviOriX = ctrl.KvrGetScreenPosX(0);
    navi.m_NaviOriY = ctrl.KvrGetScreenPosY(hPx);
    navi.m_NaviWidth = ctrl.KvrGetScreenPosX(wPx) - navi.m_NaviOriX;
    navi.m_NaviHeight = ctrl.KvrGetScreenPosY(0) - navi.m_NaviOriY;

    const int Sw = navi.Pic_Navi->width(), Sh = navi.Pic_Navi->height();
    const double ratio = vb::Round(wPx < hPx ? static_cast<double>(hPx) / Sh : static_cast<double>(wPx) / Sw, 4);
    const std::int32_t fullZoom = ctrl.get_Zoom();
    navi.m_Zoom = vb::Currency::fromDouble(fullZoom * ratio);
    const std::int32_t zoom = vb::CLng(navi.m_Zoom.toDouble());

    drawingOff.reset();
    QImage& canvas = navi.Pic_Canvas;
    canvas = QImage(Sw, Sh, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    navi.m_Scale = 0;
    if (navi.m_NaviWidth > 0 && navi.m_NaviHeight > 0 && std::isfinite(navi.m_NaviWidth) && zoom > 0) {
        // The canvas takes the main view's pixel density, so that the overview's zoom gives
        // it the whole map along the view's longer side, as in the main view.
        const double density = fullZoom * wPx / navi.m_NaviWidth;
        canvas.setDotsPerMeterX(static_cast<int>(std::lround(density)));
        canvas.setDotsPerMeterY(static_cast<int>(std::lround(density)));
        QPainter p(&canvas);
        ctrl.KvrUserDcDrawEx(&p, 0, 0, Sh, Sw, navi.m_NaviOriX + navi.m_NaviWidth / 2,
                             navi.m_NaviOriY + navi.m_NaviHeight / 2, zoom, 0);
        p.end();
        navi.m_Scale = static_cast<double>(mapcontrol::deviceMetricOf(canvas).pixelMetric) / zoom;
    }

    ctrl.KvrMapJumpToXY(backX, backY);
    Services()->SetMap();
    ctrl.put_Zoom(backZoom);
    navi.DrawRedLine();
    ctrl.KvrReDraw();
}

}  // namespace dorn::modNavi
