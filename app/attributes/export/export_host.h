#pragma once
// What the export dialogs and the polygon and point dialogs need of the main window beyond
// the services (the map, the owner window, the rasters of the view): the map's height, the
// hidden export grid and the attribute pane.

#include <QWidget>

namespace dorn {

class frmData;
namespace ui {
class Grid;
}

class ExportHost {
public:
    virtual ~ExportHost() = default;
    // The height of the map control on the main window, in twips.
    virtual int MapHeightTwips() const = 0;
    // The hidden grid that buffers attribute CSV exports (ssExp).
    virtual ui::Grid& ExportGrid() = 0;
    // The attribute pane, whose lists the CSV export offers.
    virtual frmData& DataPane() = 0;
};

}  // namespace dorn
