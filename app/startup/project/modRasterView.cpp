/*
 * Keeps in the map control only the raster images the current view needs. SetMap turns the
 * window's corners into an Extent and hands it with the remembered one to PassRasterRows, which
 * closes unwanted slots and has loadSlot load newly wanted images. InitRasterMode has to come
 * first for a project: it makes the slots, forgets the remembered rectangle and calls SetMap. A
 * table row is tied to its slot by position alone.
 */
#include "app/startup/project/modRasterView.h"

#include <QApplication>
#include <QWidget>

#include <cmath>
#include <exception>
#include <optional>

#include "app/layers/bridge/modBridge.h"
#include "app/startup/drawing_off.h"
#include "app/startup/wait_view.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "common/dao/dao.h"
#include "common/text/filename.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modRasterView {
namespace G = modGlobal;

bool Overlaps(const Extent& a, const Extent& b) {
    // The strict comparison settles the edges: X ranges 0 to 10 and 10 to 20 give max 10 and min
    // 10, and 10 < 10 is false, so an image that merely touches the view is not loaded.
    return std::max(a.X1, b.X1) < std::min(a.X2, b.X2) && std::max(a.Y1, b.Y1) < std::min(a.Y2, b.Y2);
}

namespace {

// The raster number of a code "RST" + four digits; 0 when it selects no raster setting.
std::int32_t rasterOf(const std::string& code) {
    if (code.size() < 4) return 0;
    const std::string digits = code.substr(code.size() - 4);
    if (!vb::IsNumeric(digits)) return 0;
    const double n = vb::Val(digits);
    // RST0012 gives 12 when the upper bound is at least 12. RST0000, a number past the bound and a
    // fraction such as 01.5 in the last four characters give 0, so any other result can index
    // RasterSettings.
    if (n < 1 || n > G::RasterSettings.UBound() || n != std::floor(n)) return 0;
    return static_cast<std::int32_t>(n);
}

// Loads the row's image into its slot and places it; false when there is no file or the
// control refuses it.
bool loadSlot(mapcontrol::IKelvra4& map, std::int32_t slot, dao::Recordset& rs) {
    const std::string path =
        modFile::CanonicalizePath(modFunc::NullToDefault(rs.Get("FileName"), dao::Value("")).toString(), G::ProjFilePath);
    const auto file = path.empty() ? std::nullopt : text::resolveNoCase(path);
    if (!file) return false;
    const bool loaded = map.KvrLoadRast(slot, file->string());
    auto num = [&](const char* f) { return modFunc::NullToDefault(rs.Get(f)).toDouble(); };
    const double gx1 = num("GISX1"), gy1 = num("GISY1"), gx2 = num("GISX2"), gy2 = num("GISY2");
    // An ImgX2 of 0 takes the whole image: for 800 by 600 pixels, (0, 600) is tied to GISX1, GISY1
    // and (800, 0) to GISX2, GISY2, since pixel rows count downwards while Y grows to the north.
    if (vb::CLng(num("ImgX2")) == 0) {
        std::int32_t w = 0, h = 0;
        map.KvrGetRastImgSize(slot, w, h);
        map.KvrSetRastCP1(slot, 0, h, gx1, gy1);
        map.KvrSetRastCP2(slot, w, 0, gx2, gy2);
    } else {
        map.KvrSetRastCP1(slot, vb::CLng(num("ImgX1")), vb::CLng(num("ImgY1")), gx1, gy1);
        map.KvrSetRastCP2(slot, vb::CLng(num("ImgX2")), vb::CLng(num("ImgY2")), gx2, gy2);
    }
    map.KvrCalcCorrect2Rast(slot);
    return loaded;
}

}  // namespace

std::int32_t PassRasterRows(mapcontrol::IKelvra4& map, const Extent& view, const Extent& last, std::int32_t lastZoom,
                            const std::function<bool(std::int32_t)>& display, const std::function<void()>& beforeLoad) {
    std::int32_t failed = 0;
    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_ラスタ] ORDER BY [No]", dao::RecordsetType::ForwardOnly);
    // The continue statements below still advance both row and slot, so a row passed over keeps
    // its slot number.
    for (std::int32_t slot = 1; !rs->Eof(); rs->MoveNext(), ++slot) {
        try {
            const std::int32_t n = rasterOf(modFunc::NullToDefault(rs->Get("RstCode"), dao::Value("")).toString());
            const dao::Value c[] = {rs->Get("GISX1"), rs->Get("GISY1"), rs->Get("GISX2"), rs->Get("GISY2")};
            if (n == 0 || c[0].IsNull() || c[1].IsNull() || c[2].IsNull() || c[3].IsNull()) {
                map.KvrCloseRast(slot);
                ++failed;
                continue;
            }
            const RasterSettingEntry& setting = G::RasterSettings[static_cast<std::size_t>(n)];
            const Extent r{vb::CLng(c[0].toDouble()), vb::CLng(c[1].toDouble()), vb::CLng(c[2].toDouble()),
                           vb::CLng(c[3].toDouble())};
            const std::int32_t zoom = map.get_Zoom();
            const bool inRange = G::RasterVisibleAt(setting, zoom);
            if (!(Overlaps(r, view) && inRange)) {
                map.KvrCloseRast(slot);
                continue;
            }
            // For an image that overlaps both views, a zoom change from 5 to 8 loads it only if
            // its range left out 5; if the range held both, it counts as loaded already.
            const bool fresh =
                !Overlaps(r, last) || (zoom != lastZoom && !G::RasterVisibleAt(setting, lastZoom));
            if (!fresh) continue;
            if (beforeLoad) beforeLoad();
            if (loadSlot(map, slot, *rs)) {
                map.KvrRastSetDispMode(slot, display(n));
            } else {
                map.KvrCloseRast(slot);
                ++failed;
            }
        } catch (const std::exception&) {
            map.KvrCloseRast(slot);
            ++failed;
        }
    }
    rs->Close();
    return failed;
}

void RasterView::SetMap(MainServices& host) {
    if (!G::RasterDrawMode || !G::ProjDb) return;
    mapcontrol::IKelvra4& map = host.map();
    Hourglass hourglass;
    const QWidget* w = map.widget();
    const std::int32_t width = w ? w->width() : 0, height = w ? w->height() : 0;
    const double xL = map.KvrGetScreenPosX(0), yT = map.KvrGetScreenPosY(0);
    const double xR = map.KvrGetScreenPosX(width), yB = map.KvrGetScreenPosY(height);
    if (!std::isfinite(xL) || !std::isfinite(yT) || !std::isfinite(xR) || !std::isfinite(yB)) return;
    // Screen Y runs downwards, so the bottom edge gives the southern Y1 and the top edge the
    // northern Y2; swapped, the rectangle would be empty and each raster closed.
    const Extent view{vb::CLng(xL), vb::CLng(yB), vb::CLng(xR), vb::CLng(yT)};

    std::unique_ptr<Feedback> wait;
    auto pump = [&] {
        // The wait window appears with the first load, so a run that loads nothing shows none.
        if (!wait) {
            wait = ShowWait(host.ownerWindow(), "只今、描画中です。しばらくお待ちください．．．");
            wait->setMessage("");
        }
        wait->pump(true);
    };
    DrawingOff drawingOff(map);
    try {
        PassRasterRows(map, view, LastRasterExtent, LastRasterZoom, [](std::int32_t) { return true; }, pump);
        LastRasterExtent = view;
        LastRasterZoom = map.get_Zoom();
        map.KvrSortLayer();
        modBridge::ApplyLayerSettings(map, 0, true);
    } catch (const std::exception&) {
        // The run ends quietly; what it loaded or closed stays so.
    }
}

void InitRasterMode(MainServices& host, RasterView& view) {
    if (!G::RasterDrawMode || !G::ProjDb) return;
    // A project with 7 registered rasters gets 107 slots; when the count fails, the 100 spare ones
    // remain.
    std::int32_t slotCount = 100;
    try {
        auto rs = G::ProjDb->OpenRecordset("SELECT COUNT(*) FROM [T_ラスタ]", dao::RecordsetType::ForwardOnly);
        if (!rs->Eof()) slotCount += static_cast<std::int32_t>(rs->Get(0).toInt());
    } catch (const std::exception&) {
    }
    host.map().KvrTermRast();
    host.map().KvrInitRast(slotCount);
    // The slots are new, so nothing may pass for loaded: the zero rectangle overlaps no image,
    // which makes each wanted raster fresh.
    view.ClearRect();
    view.SetMap(host);
}

}  // namespace dorn::modRasterView
