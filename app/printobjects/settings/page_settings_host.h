#pragma once
// What the page settings dialogs (layers, margins, scale bar, north arrow) ask of the layout
// editor: its margins, its map scale, the layout's layer and raster visibility, and the
// redraws that follow an apply. The editor implements it; tests give a recorder.

#include <cstdint>
#include <string>

#include "common/vb/numbers.h"

namespace dorn {

// The page margins in whole millimetres and their two display flags.
struct PageMargins {
    std::int32_t Left = 10, Right = 10, Top = 15, Bottom = 13;
    bool MarginType = false;  // a frame line along the inner edge of the margins
    bool MarginShow = false;  // white bands over the page outside the margins
    bool operator==(const PageMargins&) const = default;
};

class PageSettingsHost {
public:
    virtual ~PageSettingsHost() = default;

    virtual void ClearRect() = 0;
    virtual bool RedrawMap() = 0;
    virtual bool RedrawObject(bool force) = 0;
    virtual void SetDirty() = 0;

    // The scale denominator of the map frame.
    virtual vb::Currency Zoom() const = 0;
    virtual void SetMargins(const PageMargins& margins) = 0;

    // The layout's visibility arrays, indexed like Layers and RasterSettings from 1. A layer
    // entry with an empty code holds no layer.
    virtual std::int32_t LayerUBound() const = 0;
    virtual const std::string& LayerCode(std::int32_t i) const = 0;
    virtual bool LayerDraw(std::int32_t i) const = 0;
    virtual void SetLayerDraw(std::int32_t i, bool draw) = 0;
    virtual std::int32_t RasterUBound() const = 0;
    virtual bool RasterDraw(std::int32_t j) const = 0;
    virtual void SetRasterDraw(std::int32_t j, bool draw) = 0;
};

}  // namespace dorn
