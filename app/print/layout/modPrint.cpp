/*
 * Serves the print layout from the open project: it numbers and deletes layouts, reads and stores
 * their visibility lists, and sets the map control up to draw a layout's frame. The lists count
 * from 1 and run beside G::Layers and G::RasterSettings, so an index normally means the same layer
 * or raster in both. RasterMemory carries the extent and zoom of one raster pass to the next.
 * BorrowMainMap and ReturnMainMap enclose the time in which the control belongs to the editor.
 */
#include "app/print/layout/modPrint.h"

#include <QWidget>

#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/layers/bridge/modBridge.h"
#include "app/layers/rasters/modRaster.h"
#include "app/startup/drawing_off.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/numbers.h"
#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::modPrint {
namespace G = modGlobal;

namespace {

constexpr std::int32_t kSecondsADay = 86400;
constexpr std::string_view kLabelSuffix = "_LABEL";

}  // namespace

std::int32_t NewPrintNo(const QTime& now) {
    try {
        // All numbers in use are read once, so that trying a candidate costs no query.
        std::unordered_set<std::int64_t> taken;
        auto rs = G::ProjDb->OpenRecordset("SELECT [No] FROM [T_印刷]", dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) taken.insert(rs->Get(0).toInt());
        rs->Close();
        // Rounding can reach 86400 itself: 23:59:59.6 gives 86399.6 and so 86400, which is why the
        // range includes that end.
        const std::int32_t first = vb::CLng(now.msecsSinceStartOfDay() / 1000.0);
        for (std::int32_t step = 0; step <= kSecondsADay; ++step) {
            // The modulus is 86401, so the values run from 0 to 86400 and each turns up once. From
            // 86400, if taken, the next step gives 0, which is passed over, and the one after
            // gives 1.
            const std::int32_t n = (first + step) % (kSecondsADay + 1);
            if (n != 0 && !taken.count(n)) return n;
        }
        modFunc::ShowErrorMessage("印刷設定の番号に空きがありません。", vb::Overflow);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
    return 0;
}

bool DeletePrintLayout(std::int32_t no) {
    try {
        printobjects::DeleteLayoutRows(*G::ProjDb, no);
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

// The number is ignored when existing is false.
printobjects::LayoutVisibility LoadPrintLayers(bool existing, std::int32_t no) {
    return existing ? printobjects::ReadVisibility(*G::ProjDb, no) : printobjects::VisibilityOfMap();
}

void SavePrintLayers(std::int32_t no, const printobjects::LayoutVisibility& visibility) {
    printobjects::WriteVisibility(*G::ProjDb, no, visibility);
}

bool IsTemplateRow(const dao::Value& x, const dao::Value& y) { return printobjects::IsTemplateRow(x, y); }

void ApplyPrintLayers(IKelvra4& map, std::int32_t zoom, const Table<PrintVisibilityEntry>& visibility) {
    DrawingOff off(map, true);
    // The lists run parallel to Layers; a code found elsewhere is looked up once by a map.
    std::unordered_map<std::string, std::int32_t> byCode;
    // Tries the same position first, which suffices while the list still matches the project. The
    // map by code is built only at the first mismatch, and null means that the project has no such
    // layer.
    auto layerOf = [&](std::int32_t i, const std::string& code) -> const LayerEntry* {
        if (i <= G::Layers.UBound() && G::Layers[static_cast<std::size_t>(i)].Code == code)
            return &G::Layers[static_cast<std::size_t>(i)];
        // Runs downwards so that the lowest position wins for a repeated code: with the same code
        // at 2 and 5, the entry for 5 is overwritten by 2.
        if (byCode.empty())
            for (std::int32_t k = G::Layers.UBound(); k >= 1; --k) byCode[G::Layers[static_cast<std::size_t>(k)].Code] = k;
        const auto it = byCode.find(code);
        return it == byCode.end() ? nullptr : &G::Layers[static_cast<std::size_t>(it->second)];
    };
    for (std::int32_t i = 1; i <= visibility.UBound(); ++i) {
        const PrintVisibilityEntry& v = visibility[static_cast<std::size_t>(i)];
        if (v.Code.empty()) continue;
        try {
            const LayerEntry* e = layerOf(i, v.Code);
            if (!e) continue;
            map.KvrSetLayDspMode(v.Code, modBridge::LayerShown(*e, v.Draw, zoom));
            map.KvrSetLayDspMode(v.Code + std::string(kLabelSuffix), modBridge::LabelLayerShown(*e, v.Draw, zoom));
        } catch (const std::exception&) {
            // One layer the control refuses does not keep the others as they were.
        }
    }
}

// Goes through the project's rasters, not the layout's list, so a raster past the end of that list
// is hidden instead of keeping its earlier state.
void ApplyPrintRasters(IKelvra4& map, std::int32_t zoom, const Table<PrintVisibilityEntry>& visibility) {
    for (std::int32_t i = 1; i <= G::RasterSettings.UBound(); ++i) {
        const RasterSettingEntry& r = G::RasterSettings[static_cast<std::size_t>(i)];
        const bool draw = i <= visibility.UBound() && visibility[static_cast<std::size_t>(i)].Draw;
        const bool inRange = zoom >= r.MinScale && zoom <= r.MaxScale.toDouble();
        modRaster::SetRasterVisible(map, draw && inRange, modRaster::MakeRasterCode(i));
    }
    map.KvrReDraw();
}

// Pixels become inches, then metres on paper, then metres on the ground. At 15 twips a pixel, 960
// pixels are 10 inches or 0.254 m; at zoom 1000 that covers 254 m, so a centre x of 500 gives 373
// to 627.
modRasterView::Extent FrameView::extent() const {
    // The control's own measure: device pixels at the frame's resolution, zoom times metres.
    const double w = widthPx * twipsPerPixelX / 1440.0 * 0.0254 * zoom;
    const double h = heightPx * twipsPerPixelY / 1440.0 * 0.0254 * zoom;
    return {vb::CLng(x - w / 2), vb::CLng(y - h / 2), vb::CLng(x + w / 2), vb::CLng(y + h / 2)};
}

std::int32_t LoadFrameRasters(IKelvra4& map, const FrameView& frame, RasterMemory& memory,
                              const Table<PrintVisibilityEntry>& visibility) {
    if (!G::RasterDrawMode) return 0;
    try {
        // The control is moved and redrawn before drawing is switched off for the pass.
        map.KvrMapJumpToXY(frame.x, frame.y);
        map.put_Zoom(frame.zoom);
        map.KvrReDraw();
    } catch (const std::exception&) {
        return -1;
    }
    // Has to come before extent(), which turns the centre into whole numbers.
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y)) return -1;
    const modRasterView::Extent view = frame.extent();
    DrawingOff off(map);
    try {
        const std::int32_t failed = modRasterView::PassRasterRows(
            map, view, memory.rect, memory.zoom, [&visibility](std::int32_t n) {
                // A raster the layout has no entry for counts as switched off.
                return n <= visibility.UBound() && visibility[static_cast<std::size_t>(n)].Draw;
            });
        // Set only once the pass has returned: if it throws, the memory still describes the pass
        // before.
        memory.rect = view;
        memory.zoom = map.get_Zoom();
        map.KvrSortLayer();
        return failed;
    } catch (const std::exception&) {
        return -1;
    }
}

// The order matters: the still picture is taken before the control is lent and hidden. An absent
// owner window or widget just skips its step.
void BorrowMainMap(MainServices& services) {
    if (QWidget* owner = services.ownerWindow()) owner->setEnabled(false);
    services.DrawMapViewToDC();
    IKelvra4& map = services.map();
    LendMap(map);
    if (QWidget* w = map.widget()) w->hide();
}

// Must follow each BorrowMainMap, or the main window stays disabled. The control is given back and
// shown before the redraw, and the window accepts input again only after that.
void ReturnMainMap(MainServices& services) {
    services.ClearMapCanvas();
    IKelvra4& map = services.map();
    GiveBackMap(map);
    if (QWidget* w = map.widget()) w->show();
    map.KvrReDraw();
    if (QWidget* owner = services.ownerWindow()) owner->setEnabled(true);
}

}  // namespace dorn::modPrint
