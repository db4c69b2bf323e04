#pragma once
// Raster slots: geo-referenced images shown under or over the map. Each slot holds one
// instance of the outside raster component, created by its ProgID when the slot first
// loads an image, and driven by dispatch id.

#include <cstdint>
#include <string>
#include <vector>

#include <QRect>

#include "common/com/comptr.h"
#include "common/com/unknown.h"

class QPainter;

namespace dorn::mapcontrol {

// A late-bound client of one component instance.
class CRasterDriver {
public:
    bool CreateDispatch(const char* progId);
    void ReleaseDispatch() { dispatch_.reset(); }
    bool exists() const { return static_cast<bool>(dispatch_); }

    bool IsReady();
    bool Initialize();
    bool LoadImage(const std::string& fileName);
    bool Close();
    bool Draw(std::int32_t hdc, double geoLeft, double geoTop, double geoRight, double geoBottom,
              std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, double offsetX,
              double offsetY, std::int16_t flag);
    bool SetRotation(double angle);
    bool SetCP1(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY);
    bool SetCP2(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY);
    bool CalcCorrect2();
    std::int32_t GetImageWidth();
    std::int32_t GetImageHeight();

private:
    bool callBool(com::DISPID id, std::vector<com::Variant> args);
    std::int32_t getLong(com::DISPID id);
    com::ComPtr<com::IDispatch> dispatch_;
};

struct RasterSlot {
    CRasterDriver driver;
    std::int32_t display = 0;
    std::int32_t created = 0;
};

// The slot array of one control.
class RasterSlots {
public:
    ~RasterSlots() { Term(); }

    bool Init(std::int32_t count);
    bool Term();
    bool Load(std::int32_t idx, const std::string& fileName);
    bool Close(std::int32_t idx);
    void SetDispFlg(std::int32_t idx, bool on);
    bool SetCP1(std::int32_t idx, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY);
    bool SetCP2(std::int32_t idx, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY);
    bool CalcCorrect2(std::int32_t idx);
    void ImageSize(std::int32_t idx, std::int32_t& width, std::int32_t& height);
    void SetRotation(double angle);

    // Asks every shown slot, in index order, to draw the map window of the strips that
    // intersect clip. originX/originY: internal-frame position of the target's top-left
    // pixel; mapPerPixel: map units per pixel.
    void Draw(QPainter& painter, double originX, double originY, double mapPerPixel, QRect clip, QRect strip1,
              QRect strip2, double scrollOffsetX, double scrollOffsetY);

    std::int32_t count() const { return count_; }
    std::int32_t allocated() const { return allocated_; }
    const RasterSlot* slot(std::int32_t idx) const { return inRange(idx) ? &slots_[idx] : nullptr; }

private:
    bool inRange(std::int32_t idx) const { return idx >= 0 && idx < count_; }
    std::vector<RasterSlot> slots_;
    std::int32_t count_ = 0;
    std::int32_t allocated_ = 0;
};

}  // namespace dorn::mapcontrol
