#pragma once
// The navigator's arithmetic: where a map point lies in the overview picture and back, and
// the red frame of the main view. The navigator window's own procedures (its one instance,
// UpdateNavigatorFrame) live with its form.

#include <cstdint>
#include <string>

#include <QRectF>

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class IMainHost;
class frmNavi;

namespace modNavi {

// The main view in pixels and the map coordinates of its corners and centre.
struct ViewGeometry {
    int wPx = 0, hPx = 0;
    double x0 = 0, y0 = 0;  // top-left pixel
    double x1 = 0, y1 = 0;  // bottom-right pixel
    double cx = 0, cy = 0;
};
ViewGeometry MainViewGeometry(mapcontrol::IKelvra4& ctrl, int wPx, int hPx);

// The overview extent (X0, Y0 lower left, W, H) drawn into a picture of Sw x Sh pixels at
// one scale for both axes, k picture pixels per map unit, centred on the picture.
struct Mapping {
    double X0 = 0, Y0 = 0, W = 0, H = 0;
    double Sw = 0, Sh = 0;
    double k = 0;

    // The scale at which the extent fills the picture along its longer side.
    static double fillScale(double W, double H, double Sw, double Sh) { return W > H ? Sw / W : Sh / H; }
    bool wide() const { return W > H; }
    bool valid() const { return W > 0 && H > 0 && Sw > 0 && Sh > 0 && k > 0; }
    void toPicture(double X, double Y, double& px, double& py) const;
    void toMap(double px, double py, double& X, double& Y) const;
    // The red frame of a main view, its size scaled along the overview's longer side and
    // the other side keeping the overview's ratio, cut to the picture (edges 1 and S - 1).
    QRectF frame(const ViewGeometry& view) const;
};

// Packed latitude "DDMMSS.ssss" and longitude "1DDMMSS.ssss" texts to stored coordinates
// (X from the longitude, Y from the latitude); false when a text is too short or its parts
// are not numbers.
bool PackedDmsToStored(const std::string& latText, const std::string& lonText, double& X, double& Y);

// The navigator instance: made on first use, gone after it has been closed.
frmNavi& Navigator(IMainHost& host);
bool NavigatorLoaded();
void UnloadNavigator();

// Fits the whole map into the main view for a moment, draws it into the navigator's
// canvas, restores the main view's centre and zoom, shows the navigator and its frame.
void UpdateNavigatorFrame(IMainHost& host);

}  // namespace modNavi
}  // namespace dorn
