/*
 * Converts between map coordinates, overview pixels and typed coordinate texts. Mapping pins the
 * centre of the extent to the centre of the picture; toPicture and toMap are inverses around that
 * point, and frame builds on toPicture. The divisions need a Mapping for which valid() holds.
 */
#include "app/mainwindow/measures/modNavi.h"

#include <cmath>

#include "app/mainwindow/measures/modMeasure.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modNavi {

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
    // Map Y grows upwards but pixel rows grow downwards, hence the minus.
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
        // The view's own height plays no part here: an extent of 200 x 100 at k = 2 and a view 50
        // wide give a frame of 100 x 50.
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
    // Skipping the longitude's first character takes off the 100 degrees that stored X leaves out:
    // 1393000 becomes 39.5 * 80000 = 3160000.
    X = (*lonD + *lonM / 60 + *lonS / 3600) * modMeasure::kLonScale;
    Y = (*latD + *latM / 60 + *latS / 3600) * modMeasure::kLatScale;
    return true;
}


}  // namespace dorn::modNavi
