#pragma once
// What the attribute data pane and the search dialog need of the main window beyond the
// services (the map, the owner window, the rasters of the view): its geometry, the pane's
// menu check, the selection command and the windows it opens.

#include <QIcon>
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class DataPaneHost {
public:
    virtual ~DataPaneHost() = default;

    virtual int StatusBarHeightTwips() const = 0;
    // The map control's size on the main window, in pixels.
    virtual QSize MapSizePixels() const = 0;

    // Whether the pane's menu item carries its check mark (the pane counts as shown).
    virtual bool DataPaneShown() const = 0;
    // Checks the menu item and presses the "Data" button, then shows the pane; or the reverse.
    virtual void DataPaneVisible(bool visible) = 0;
    // Turns the condition selection off and refills the pane.
    virtual void ClearSelection() = 0;
    // The selection command: the menu item mnuMapSelection and the toolbar button
    // "Selection", enabled together and checked (pressed) together.
    virtual void EnableSelectionCommand(bool enabled) = 0;
    virtual void CheckSelectionCommand(bool checked) = 0;

    // The attribute sheet of a feature, as a click on the map opens it.
    virtual void ShowAttributes(std::int32_t datId, const std::string& code, std::int32_t group, std::int32_t x,
                                std::int32_t y) = 0;

    // The pictures "On" and "Off" of the layout button of the search dialog.
    virtual QIcon HidePicture(const std::string& key) const = 0;
};

}  // namespace dorn
