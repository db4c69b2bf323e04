#pragma once
// The project's raster images: the table T_ラスタ, the map control's raster slots, which
// slots are shown, and the registration of images into a raster layer.
//
// Raster layer n is entry n of RasterSettings and has the code "RST" + n in four digits;
// its images are the rows of T_ラスタ with that code.
//
// Slot numbering, the one rule every caller follows: the rows of T_ラスタ read in [No]
// order are numbered 1, 2, 3, ... over the whole table (every row, whatever its code and
// whether its file exists); the row numbered k lives in raster slot k; slot 0 is never
// used; the slot table holds rows + 100 slots. A row whose image cannot be loaded leaves
// its slot empty instead of moving the later rows down. SlotRows() gives that order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modRaster {

using mapcontrol::IKelvra4;

// One row of T_ラスタ.
struct RasterRow {
    std::int32_t No = 0;
    std::string RstCode;  // empty for Null
    std::string FileName;
    double GISX1 = 0, GISY1 = 0, GISX2 = 0, GISY2 = 0;
    std::int32_t ImgX1 = 0, ImgY1 = 0, ImgX2 = 0, ImgY2 = 0;
};

// The registration's record of one image; without pixel positions point 1 is the lower-left
// corner (0, height) and point 2 the upper-right corner (width, 0).
struct RasterImageRow {
    std::string code;
    std::string path;
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    std::optional<std::array<double, 4>> pixels;  // px1, py1, px2, py2
};

// "RST0001"; at least four digits.
std::string MakeRasterCode(std::int32_t layerNumber);
// The layer number of a code "RSTnnnn", 0 for anything else.
std::int32_t RasterLayerOfCode(const std::string& code);

// Every row of T_ラスタ in slot order (ascending No).
std::vector<RasterRow> SlotRows();
// The largest No plus 1; 1 for an empty table.
std::int32_t NextRasterRowNo();
// Adds the image's row (No = number) or updates the row of the same code and file (letter
// case ignored), which keeps its No. Pixel fields without pixel positions: (0, height,
// width, 0) from the image file's header, all 0 when it cannot be read. Returns the No of
// the row written.
std::int32_t UpsertRasterImageRow(const RasterImageRow& row, std::int32_t number);

// Releases the slots and creates rows + 100 empty ones; returns the row count.
std::int32_t RebuildRasterSlots(IKelvra4& map);
// Rebuilds the slots and loads every row's image into its slot with its control points,
// the stored path taken relative to the project file when it begins with ".". Images that
// are missing or do not load leave their slot empty. Returns the row count.
std::int32_t LoadAllRasterSlots(IKelvra4& map);
// Load-by-view mode: rebuilds the slots and loads the images of the current view again.
// Load-all mode: nothing.
void InitRasterMode(MainServices& host);
// The slots after T_ラスタ changed, in either mode: load-by-view rebuilds and reloads the
// view; load-all reloads every slot and applies the visibility.
void RefillRasterSlots(MainServices& host);

// Load-all mode: shows the slots of every raster layer switched on whose range holds the
// zoom (both ends inclusive, the rule of the view loader and of printing), hides the
// others, and redraws. Load-by-view mode: nothing. Slots of rows whose code names no
// raster layer are left alone.
void RefreshRasterVisibility(IKelvra4& map);
// Sets the display flag of the slot of every image of one raster layer; no redraw. The
// error box is shown for a database error.
void SetRasterVisible(IKelvra4& map, bool visible, const std::string& rasterCode);

// Map coordinates of the project for a latitude and longitude in degrees: X = (lon − 100)
// × 80000 and Y = lat × 120000 in a latitude/longitude project, easting and northing of the
// project's zone and datum otherwise. False when the project's coordinate type has no
// conversion.
bool MapXYFromLatLon(double lat, double lon, double& x, double& y);

// Registers one image by its two control points ("px1,py1,px2,py2" and "X1,Y1,X2,Y2" in map
// coordinates). Refuses X2 <= X1 ("地図座標Xが不正です。") and then Y2 <= Y1
// ("地図座標Yが不正です。") with 0. Returns the row number reserved for the image, also when
// an existing row was updated; 0 on a refusal or failure (error box shown). loadNow: the
// load-all mode, in which the slots are refilled and the visibility applied at once. While
// a project is opening only the image is placed and nothing is written. Rebuilds the tree.
std::int32_t RegisterRasterByCorners(MainServices& host, const std::string& imagePath, std::int32_t layerIndex,
                                     bool convertDatum, const std::string& pixelCorners,
                                     const std::string& mapCorners, bool loadNow);

// The two file registrations: every non-empty line is registered in file order into the
// raster layer layerIndex + 1 (0-based index of the dialog's list), which is switched on.
// The result is the number of lines registered: 0 when the file is empty, its header has no
// known layout, or a failure came before any line was stored (a failure shows the error box;
// lines stored before it stay and are counted). The slots, the visibility and the view
// follow in both loading modes.
std::int32_t RegisterRastersFromList(MainServices& host, const std::string& listPath, std::int32_t layerIndex,
                                     bool convertDatum);
std::int32_t RegisterRastersFromMapCsv(MainServices& host, const std::string& csvPath, std::int32_t layerIndex,
                                       bool convertDatum);

// Removes raster layer n (1-based): its settings entry (later entries move down), its rows,
// the later layers' codes lowered by one, then the slots are refilled in either mode and the
// map is redrawn. False, with the error box and the table unchanged, on a database error.
bool DeleteRasterLayer(MainServices& host, std::int32_t n);

}  // namespace dorn::modRaster
