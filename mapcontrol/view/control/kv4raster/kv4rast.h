#pragma once
// The raster component: loads one image, places it on the map by two control points and
// draws a map window of it into a painter handle.
//
// Placement: the two control points give a similarity (shift, scale, turn) from image
// pixels (y down) to map coordinates (y up). Draw maps the window [geoLeft, geoRight] x
// [geoBottom, geoTop] onto the pixel rectangle [left, right) x [top, bottom) of the target,
// after turning the map by the rotation as the control turns its own frame; the offsets
// shift the picture by that many target pixels; the flag is not used.

#include <cstdint>
#include <string>

#include <QImage>

#include "common/com/dispatch.h"

namespace dorn::mapcontrol {

class KV4Rast : public com::DispatchObject {
public:
    KV4Rast();

    bool IsReady() const { return ready_; }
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
    std::int32_t ImageWidth() const { return image_.isNull() ? 0 : image_.width(); }
    std::int32_t ImageHeight() const { return image_.isNull() ? 0 : image_.height(); }

private:
    struct ControlPoint {
        bool set = false;
        double bx = 0, by = 0, gx = 0, gy = 0;
    };
    bool ready_ = false;
    QImage image_;
    ControlPoint cp1_, cp2_;
    // map = a * (bx - i by) + t, in complex numbers
    bool corrected_ = false;
    double ar_ = 0, ai_ = 0, tr_ = 0, ti_ = 0;
    double rotation_ = 0.0;
};

}  // namespace dorn::mapcontrol
