#pragma once
// A print layout as a document: the page row (name, map frame centre and scale, margins,
// printer, paper and orientation), the page objects in drawing order and the layout's own
// choice of layers and rasters. Windows show and edit it; reading and writing it need none.
//
// Stored in the project database's tables whose names begin with "T_印刷": one page row
// in T_印刷, the visibility in T_印刷レイヤ, one row per object in its class's table and
// the objects' child rows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintObject.h"
#include "app/startup/table.h"
#include "common/vb/numbers.h"

class QPrinter;

namespace dorn::dao {
class Database;
class Value;
}  // namespace dorn::dao

namespace dorn::printobjects {

struct VisibilityEntry {
    std::string Code;  // layer code, or the raster's name; empty: no layer
    bool Draw = false;
};

// Parallel to the project's Layers and RasterSettings.
struct LayoutVisibility {
    Table<VisibilityEntry> Layers, Rasters;
};

struct PrintLayout {
    std::int32_t Number = 0;                 // the number it is stored under; 0: none yet
    std::optional<std::int32_t> TemplateNo;  // the template it was made from
    std::string Name;
    double X = 0, Y = 0;  // centre of the map frame, map coordinates
    vb::Currency Zoom;    // scale denominator of the map frame
    std::int32_t MLeft = 0, MRight = 0, MTop = 0, MBottom = 0;  // millimetres
    bool MarginType = false;  // a black frame along the inner edge of the margins
    bool MarginShow = false;  // the margins painted white over the map
    std::string Device;
    std::int16_t PaperSize = 0;    // 0 or less: leave the page's paper
    std::int16_t Orientation = 0;  // 1 portrait, 2 landscape; below 1: leave
    Table<std::unique_ptr<PrintObject>> Objects;
    LayoutVisibility Visibility;
    // How it is put out, never stored: the printer used in place of Device (null: Device),
    // and the resolution at which printing and PDF draw the map frame.
    QPrinter* Printer = nullptr;
    int OutputDpi = 300;
};

// The page inside the layout's margins, twips from the page's top-left corner; the whole
// page where the margins leave none of it.
struct PageArea {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};
PageArea PrintableArea(const PrintLayout& layout, double pageWidth, double pageHeight);

// The one rule that sorts T_印刷 rows: a template unless X and Y both differ from -1 (a
// Null counts as -1).
bool IsTemplateRow(const dao::Value& x, const dao::Value& y);

// Every layer and raster as the main map shows them now.
LayoutVisibility VisibilityOfMap();
// That of layout `no`: a layer takes the first row of its code whose Raster is false or
// empty, a raster the first row of its name whose Raster is true; codes compare without
// regard to ASCII case; no row: not drawn.
LayoutVisibility ReadVisibility(dao::Database& db, std::int32_t no);
// One row per layer entry with a code, then one per raster (Raster true).
void WriteVisibility(dao::Database& db, std::int32_t no, const LayoutVisibility& visibility);

// What reading a stored layout gives.
struct LayoutRead {
    bool IsTemplate = true;
    // Name, centre and scale only of a layout; every Null printer setting absent.
    PrintLayout Layout;
    bool HasDevice = false, HasPaperSize = false, HasOrientation = false;
    // Word of each object left out (a table larger than its editor holds).
    std::vector<std::string> Refused;
};

// Reads layout or template `no`: the page row, the visibility and the objects at 1..n in
// (Index, table order). nullopt without a page row; a row that cannot be read throws,
// naming its table and column.
std::optional<LayoutRead> LoadLayout(dao::Database& db, std::int32_t no);
// The read layout taken into the open one: a template keeps the open name, centre and
// scale, and a Null printer setting the open one.
void TakeLayout(PrintLayout& open, LayoutRead&& read);

// Writes the layout under `no` (as a template: X = Y = -1) in one savepoint: every row of
// the number deleted first, then the page row, the visibility and each object's rows with
// its position as Index. Pictures are copied into the print image folder under their name,
// or a free name where another picture holds it, and the objects then point there. Throws
// on an error, every row rolled back; returns the names of the pictures not copied.
std::vector<std::string> SaveLayout(dao::Database& db, std::int32_t no, PrintLayout& layout, bool asTemplate);

// Deletes the rows of layout `no` from every table whose name begins with "T_印刷".
void DeleteLayoutRows(dao::Database& db, std::int32_t no);

}  // namespace dorn::printobjects
