#pragma once
// What the export dialogs and the polygon and point dialogs need of the main window beyond
// the services (the map, the owner window, the rasters of the view): the map's height and
// the attribute pane's lists brought up to date.

namespace dorn {

class ExportDialogHost {
public:
    virtual ~ExportDialogHost() = default;
    // The height of the map control on the main window, in twips.
    virtual int MapHeightTwips() const = 0;
    // Rebuilds the attribute pane's layer and link lists, which the CSV export offers.
    virtual void RefreshPaneLists() = 0;
};

}  // namespace dorn
