#pragma once
// Rasters loaded by view: while RasterDrawMode is on, only the registered rasters that
// meet the current view and whose zoom range holds the current zoom are loaded; all others
// are closed. The main window keeps the view and zoom of the last run, so that a raster
// already loaded for them is not loaded again.

#include <cstdint>
#include <functional>

#include "app/startup/main_services.h"

namespace dorn::modRasterView {

// A rectangle in whole map units, X1 < X2 west to east, Y1 < Y2 south to north.
struct Extent {
    std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const Extent&) const = default;
};
// Rectangles that only touch, or an empty one (X1 >= X2 or Y1 >= Y2), do not overlap.
bool Overlaps(const Extent& a, const Extent& b);

// One pass over T_ラスタ for a view (the n-th row in No order lives in slot n): an image is
// wanted when it overlaps `view`, its raster is switched on and the control's zoom lies in
// the raster's range; a wanted image is loaded unless it was already loaded for `last` at
// `lastZoom` (it overlaps `last` and its raster was in range then too); every other image
// is closed. A freshly loaded image of raster n takes the display flag display(n);
// beforeLoad runs before each load. A row that cannot be read (its code, its raster, its
// corners) or whose image does not load is closed, passed over and counted: the result is
// that count. A failing query raises its error.
std::int32_t PassRasterRows(mapcontrol::IKelvra4& map, const Extent& view, const Extent& last, std::int32_t lastZoom,
                            const std::function<bool(std::int32_t raster)>& display,
                            const std::function<void()>& beforeLoad = {});

// What frmMain keeps between runs of SetMap.
class RasterView {
public:
    Extent LastRasterExtent;
    std::int32_t LastRasterZoom = 0;

    // Forgets the rectangle, so that the next SetMap loads every raster it wants.
    void ClearRect() { LastRasterExtent = {}; }
    // Loads the wanted rasters into their slots (the n-th row of T_ラスタ in No order uses
    // slot n) and closes the others; then the layer settings are applied and the map drawn.
    // A row that cannot be read (its code, its raster setting, its corners) is closed and
    // passed over; a failing query ends the run with the last view kept.
    void SetMap(MainServices& host);
};

// Re-creates the raster slots (one per registered raster and 100 more) and loads the
// rasters of the current view; nothing when rasters are loaded at opening.
void InitRasterMode(MainServices& host, RasterView& view);

}  // namespace dorn::modRasterView
