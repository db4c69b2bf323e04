#pragma once
// What a procedure may ask of the main window: the map control, the window that owns its
// dialogs, the still picture of the map, the rasters of the view and the file choosers.
// frmMain implements it and the program's start installs it; tests install a stand-in.
// Nothing else of a window reaches a module.

#include <cstdint>
#include <optional>
#include <string>

#include <QImage>

class QWidget;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class MainServices {
public:
    virtual ~MainServices() = default;

    // The map control kvCtrl.
    virtual mapcontrol::IKelvra4& map() = 0;
    // The window that owns dialogs and the wait window; null without one.
    virtual QWidget* ownerWindow() = 0;
    // The canvas picCanvas that holds the map control: a window that borrows the map
    // (the print layout) takes the control's widget from it and gives it back.
    virtual QWidget* mapCanvas() = 0;

    // The current view into the canvas's still picture (what the copy commands, the
    // thumbnail and range print take).
    virtual void DrawMapViewToDC() = 0;
    // Empties the canvas's still picture (when the borrowed map comes back).
    virtual void ClearMapCanvas() = 0;
    // The current view as an image.
    virtual QImage DrawMapView() = 0;
    // Rasters by view: the images overlapping the current view loaded, the others closed;
    // ClearRect forgets the last view, so the next SetMap looks again.
    virtual void SetMap() = 0;
    virtual void ClearRect() = 0;

    // A file to open or to write, starting at `start` (a file or a folder); `filter` in
    // Qt's form ("PDF (*.pdf)"); nullopt when the user cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& caption, const std::string& start,
                                                      const std::string& filter) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& start,
                                                      const std::string& filter) = 0;

    // The coordinate system and datum of the data file at path, of the kind, asked into the
    // import settings (the load options dialog); false when the user cancelled, or without a
    // window to ask.
    virtual bool AskLoadOptions(const std::string& dataKind, const std::string& path) {
        (void)dataKind;
        (void)path;
        return false;
    }

    // A message a procedure shows: the text, the buttons and icon (ui::MsgStyle) and the
    // title; the answer (ui::MsgResult). Shown as the program's message box.
    virtual int Message(const std::string& text, int style, const std::string& title);

    // The main window's run mode (frmMain::SetRunMode: the mode's menu item and button, the
    // control's interaction, the status text); -1 returns to the base mode.
    virtual void SetRunMode(std::int16_t mode) = 0;
    virtual std::int16_t RunMode() = 0;
    // The selection command follows the map's selected features.
    virtual void SetSelectionEnabled() = 0;
    // The raster slots shown and hidden by the raster settings and the zoom.
    virtual void RefreshRasterVisibility() = 0;
    // The add-figure button "vadd": its picture key ("add1".."add4"; empty keeps it) and
    // whether it is enabled.
    virtual void SetAddFigureButton(const std::string& picture, bool enabled) = 0;
};

// A procedure's message through the installed services; a message box when none are.
int ShowMessage(const std::string& text, int style = 0, const std::string& title = "");

// The installed services; null before the program's start (or a test) installs them.
MainServices* Services();
// Installs `services` (null uninstalls) and returns what was installed before.
MainServices* SetServices(MainServices* services);

}  // namespace dorn
