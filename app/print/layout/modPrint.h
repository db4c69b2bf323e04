#pragma once
// The print layout's module: layout numbers and deletion, each layout's own choice of layers
// and rasters (stored in T_印刷レイヤ, pushed into the map control at every drawing of the
// map frame), the rasters loaded for the frame, and the
// borrowing of the main map while the editor is open.

#include <QTime>

#include <cstdint>
#include <string>

#include "app/printobjects/document/print_layout.h"
#include "app/startup/project/modRasterView.h"
#include "app/startup/table.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
class MainServices;
namespace dao {
class Value;
}
}  // namespace dorn

namespace dorn::modPrint {

using mapcontrol::IKelvra4;

using PrintVisibilityEntry = printobjects::VisibilityEntry;

// A number no T_印刷 row carries: the whole seconds since midnight (halves to even), or the
// first later second that is free (round past midnight, never 0), found at once without
// waiting for the clock. 0 after an error (the error box shown) or when every number is
// taken; callers treat 0 as failure and stop.
std::int32_t NewPrintNo(const QTime& now = QTime::currentTime());

// The one rule that sorts T_印刷 rows: a template unless X and Y both differ from -1 (a
// Null counts as -1). Every row is a layout or a template, never neither.
bool IsTemplateRow(const dao::Value& x, const dao::Value& y);

// Deletes the rows of layout `no` from every table whose name begins with "T_印刷". False
// after an error (the error box shown); deletions already done stay.
bool DeletePrintLayout(std::int32_t no);

// Both lists of a layout: from the main map's switches (existing false) or from the rows of
// layout `no`, parallel to Layers and to RasterSettings. A layer takes the first row of its code whose Raster is false or empty, a
// raster the first row of its name whose Raster is true; codes compare as the column
// does, without regard to ASCII case. No row: not drawn. Database errors go to the caller.
printobjects::LayoutVisibility LoadPrintLayers(bool existing, std::int32_t no);
// Appends the rows of layout `no`: one per layer entry with a code, then one per raster
// (Raster true). Database errors go to the caller.
void SavePrintLayers(std::int32_t no, const printobjects::LayoutVisibility& visibility);

// Sets every listed layer and its label layer on or off from the layout's switch, the zoom
// and the layer's range and label-only rule; passes over failing steps; drawing is off
// meanwhile and the map redrawn once at the end (by an outer drawing scope, when one holds).
void ApplyPrintLayers(IKelvra4& map, std::int32_t zoom, const Table<PrintVisibilityEntry>& layers);
// Shows the images of every raster switched on in the layout whose range holds the zoom
// (both ends inclusive) and hides the others, then redraws.
void ApplyPrintRasters(IKelvra4& map, std::int32_t zoom, const Table<PrintVisibilityEntry>& rasters);

// The map frame of a layout: its centre, zoom and size on the page in device pixels at a
// resolution.
struct FrameView {
    double x = 0, y = 0;
    std::int32_t zoom = 0;
    std::int32_t widthPx = 0, heightPx = 0;
    double twipsPerPixelX = 15, twipsPerPixelY = 15;
    // The ground the frame covers, in whole map units.
    modRasterView::Extent extent() const;
};
// What the last raster pass for the frame left loaded.
struct RasterMemory {
    modRasterView::Extent rect;
    std::int32_t zoom = 0;
};
// The rasters of the frame, when rasters are loaded by view: the control moved to the
// frame's centre and zoom, the images meeting the frame loaded (showing as the layout
// chooses) or closed, the memory updated. Returns the number of images that could not be
// read or loaded; -1 when the pass could not run (the memory is then kept). Nothing at all,
// and 0, when rasters are loaded with the project.
std::int32_t LoadFrameRasters(IKelvra4& map, const FrameView& frame, RasterMemory& memory,
                              const Table<PrintVisibilityEntry>& rasters);

// The main map taken over for the editor: the main window disabled, its canvas holding a
// still picture of the map, the control not drawing and hidden.
void BorrowMainMap(MainServices& services);
// ... and given back: canvas emptied, the control drawing, shown and redrawn, the main
// window enabled.
void ReturnMainMap(MainServices& services);

}  // namespace dorn::modPrint
