#pragma once
// What the navigator, the measurement window and the scale command need of the main
// window. frmMain implements it; the windows here never touch its widgets.

#include <cstdint>

#include <QIcon>
#include <QString>

class QWidget;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class IMainHost {
public:
    virtual ~IMainHost() = default;

    // The main window: owner of the tool windows, disabled while a measurement is shown.
    virtual QWidget* mainWindow() = 0;
    // The map control kvCtrl; its widget's size is the main view in pixels.
    virtual mapcontrol::IKelvra4& kvCtrl() = 0;
    // Heights in pixels of the status bar statBar and of the map canvas picCanvas.
    virtual int statBarHeight() = 0;
    virtual int picCanvasHeight() = 0;
    // The picture "On" or "Off" of the image list imgLstHide.
    virtual QIcon hidePicture(const QString& key) = 0;

    // The full-view command mnuMapFull_Click.
    virtual void mnuMapFull_Click() = 0;
    // Loads the rasters of the current view (and switches MapDraw on while rasters load
    // by view).
    virtual void SetMap() = 0;
    virtual void SetRunMode(std::int16_t mode) = 0;
    // The navigator has closed: the toolbar button "Navi" released, mnuViewNavi unchecked.
    virtual void NaviClosed() = 0;
};

}  // namespace dorn
