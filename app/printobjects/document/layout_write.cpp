// Writing a layout: every row of its number written again from the document, in one
// savepoint of the database.

#include <QFile>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/printobjects/objects/stored_row.h"
#include "app/printobjects/document/print_layout.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/printobjects/objects/print_routines.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"

namespace dorn::printobjects {
namespace G = modGlobal;
namespace fs = std::filesystem;
using dao::Value;

namespace {

using namespace stored;

void savePage(const PrintLayout& f, std::int32_t no, bool asTemplate) {
    insert("T_印刷",
           {"No", "Name", "X", "Y", "Zoom", "MLeft", "MRight", "MTop", "MBottom", "MarginType", "MarginShow", "Device",
            "PaperSize", "Orientation"},
           {no, f.Name, asTemplate ? Value(-1) : Value(f.X), asTemplate ? Value(-1) : Value(f.Y), f.Zoom.toDouble(),
            f.MLeft, f.MRight, f.MTop, f.MBottom, f.MarginType, f.MarginShow, f.Device, f.PaperSize, f.Orientation});
}

// The rows of one object; an object of another class writes nothing.
void saveObject(std::int32_t no, std::int32_t i, PrintObject& o, PictureStore& pictures) {
    o.WriteStored(no, i, pictures);
}

}  // namespace

std::vector<std::string> SaveLayout(dao::Database& db, std::int32_t no, PrintLayout& layout, bool asTemplate) {
    PictureStore pictures;
    WriteTarget writing(db);
    {
        dao::Savepoint savepoint(db);
        // Writing over rows that were not deleted would double them.
        DeleteLayoutRows(db, no);
        savePage(layout, no, asTemplate);
        WriteVisibility(db, no, layout.Visibility);
        for (std::int32_t i = 1; i <= layout.Objects.UBound(); ++i)
            if (auto& o = layout.Objects[static_cast<std::size_t>(i)]) saveObject(no, i, *o, pictures);
        savepoint.Release();
    }
    return std::move(pictures).failed();
}

}  // namespace dorn::printobjects
