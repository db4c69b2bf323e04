#pragma once
// Image files dropped on the layer tree: registered into one raster layer, each placed by
// its world file.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/layers/rasters/modRaster.h"

namespace dorn::modRasterDrop {

// Whether a drop is of images: the first file is a .tif, .tiff, .jpg or .jpeg and the
// project has a raster layer. Anything else is a data drop.
bool IsImageDrop(const std::vector<std::string>& files);

struct ImageDropResult {
    std::int32_t registered = 0;
    std::int32_t lastRow = 0;
    double cx = 0, cy = 0;  // running centre: each image halves the way to its own centre
};

// Registers, in order, the files of the first file's extension that have a world file.
// before(path) runs ahead of each file and returns false to stop (the abort button); the
// images registered so far stay. In a latitude/longitude project degree corners are turned
// into map coordinates as the registration dialog does.
ImageDropResult RegisterDroppedImages(MainServices& host, const std::vector<std::string>& files,
                                      std::int32_t layerIndex, const std::function<bool(const std::string&)>& before);

// After at least one image: the slots of load-by-view mode rebuilt and the view's images
// loaded again, and the view centred on the running centre in both modes.
void FinishImageDrop(MainServices& host, const ImageDropResult& result);

}  // namespace dorn::modRasterDrop
