/*
 * Turns a list of dropped image paths into rasters of one layer: each file's pixel size and world
 * file give two map corners, which go to modRaster with the two matching pixel points. The result
 * carries a count and a centre from RegisterDroppedImages to FinishImageDrop, which moves the view
 * only when something was registered.
 */
#include "app/layers/rasters/modRasterDrop.h"

#include "app/layers/rasters/modWorldFile.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/vb/numbers.h"

namespace dorn::modRasterDrop {
namespace {
namespace G = modGlobal;
}

bool IsImageDrop(const std::vector<std::string>& files) {
    if (files.empty() || G::RasterSettings.UBound() <= 0) return false;
    const std::string ext = modFile::GetExtension(files.front());
    return ext == "tif" || ext == "jpg" || ext == "tiff" || ext == "jpeg";
}

ImageDropResult RegisterDroppedImages(MainServices& host, const std::vector<std::string>& files,
                                      std::int32_t layerIndex, const std::function<bool(const std::string&)>& before) {
    ImageDropResult out;
    if (files.empty()) return out;
    const std::string ext = modFile::GetExtension(files.front());
    for (const auto& path : files) {
        if (modFile::GetExtension(path) != ext) continue;
        if (before && !before(path)) break;
        std::int32_t w = 0, h = 0;
        try {
            modImageSize::GetImageSize(path, w, h);
        } catch (const std::exception&) {
        }
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool degrees = false;
        if (!modWorldFile::ReadWorldFile(path, w, h, x1, y1, x2, y2, &degrees)) continue;
        if (degrees) {
            // (latitude, longitude) pairs of the registration grid.
            const double lat1 = x1, lon1 = y1, lat2 = x2, lon2 = y2;
            modRaster::MapXYFromLatLon(lat1, lon1, x1, y1);
            modRaster::MapXYFromLatLon(lat2, lon2, x2, y2);
        }
        const double icx = (x1 + x2) / 2, icy = (y1 + y2) / 2;
        // A zero cx stands for no centre yet, so the first image sets it. Later ones pull it
        // halfway: image centres at x = 100, 200 and 400 give 100, 150 and 275, so the result
        // depends on the file order.
        if (out.cx == 0) {
            out.cx = icx;
            out.cy = icy;
        } else {
            out.cx = (out.cx + icx) / 2;
            out.cy = (out.cy + icy) / 2;
        }
        // Two x,y pairs that match the corners: (0, h) is the lower-left and (w, 0) the
        // upper-right, as pixel rows count downwards. A 400 × 300 image gives "0,300,400,0".
        const std::string pixels = "0," + std::to_string(h) + "," + std::to_string(w) + ",0";
        const std::string corners = vb::CStr(x1) + "," + vb::CStr(y1) + "," + vb::CStr(x2) + "," + vb::CStr(y2);
        const std::int32_t r =
            modRaster::RegisterRasterByCorners(host, path, layerIndex, false, pixels, corners, !G::RasterDrawMode);
        if (r != 0) {
            out.lastRow = r;
            ++out.registered;
        }
    }
    return out;
}

void FinishImageDrop(MainServices& host, const ImageDropResult& result) {
    if (result.registered == 0) return;
    host.map().KvrMapJumpToXY(result.cx, result.cy);
    modRaster::InitRasterMode(host);
}

}  // namespace dorn::modRasterDrop
