#pragma once
// What the navigator and the measurement window need of the main window beyond the
// services (the map, the owner window, the rasters of the view, the run mode): its bars'
// heights, a picture and the commands and checks that follow the navigator. frmMain
// implements it; the windows here never touch its widgets.

#include <cstdint>

#include <QIcon>
#include <QString>

class QWidget;

namespace dorn {

class IMainHost {
public:
    virtual ~IMainHost() = default;

    // Heights in pixels of the status bar statBar and of the map canvas picCanvas.
    virtual int statBarHeight() = 0;
    virtual int picCanvasHeight() = 0;
    // The picture "On" or "Off" of the image list imgLstHide.
    virtual QIcon hidePicture(const QString& key) = 0;

    // The full-view command mnuMapFull_Click.
    virtual void mnuMapFull_Click() = 0;
    // The navigator has closed: the toolbar button "Navi" released, mnuViewNavi unchecked.
    virtual void NaviClosed() = 0;
};

}  // namespace dorn
