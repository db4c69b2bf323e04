#pragma once
// What the export dialogs and the polygon and point dialogs need of the main window.

#include <QWidget>

namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn {

class frmData;
namespace ui {
class Grid;
}

class ExportHost {
public:
    virtual ~ExportHost() = default;
    virtual mapcontrol::IKelvra4& Map() = 0;
    // The owner of the dialogs; its frame places the point dialog.
    virtual QWidget* MainWindow() = 0;
    // The height of the map control on the main window, in twips.
    virtual int MapHeightTwips() const = 0;
    // The hidden grid that buffers attribute CSV exports (ssExp).
    virtual ui::Grid& ExportGrid() = 0;
    // The attribute pane, whose lists the CSV export offers.
    virtual frmData& DataPane() = 0;
    // Rasters after the map moved.
    virtual void SetMap() = 0;
};

}  // namespace dorn
