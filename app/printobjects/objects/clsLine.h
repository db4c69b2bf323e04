#pragma once
// The line page object: a polyline of points in whole twips with one style, width and
// colour. It has no box and no handles; a selected line marks its points.

#include <cstdint>
#include <vector>

#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsLine : public PrintObject {
public:
    float Weight = 0;           // points; the solid style's width and the hit tolerance
    std::int16_t LineType = 0;  // pen style 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot
    std::int32_t Color = 0;     // 0x00BBGGRR

    void Draw() override;
    void SetDragStartXY(float X, float Y) override;
    std::int16_t HitTest(float X, float Y) override;
    void ChangeSize(std::int16_t Position, float X, float Y) override;
    std::string ClassName() const override { return "Line"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

    // Element 0 of each array is not a point; points 1 to the X array's last index are
    // taken. A Y array shorter than the X array raises error 9.
    void SetXY(const std::vector<std::int32_t>& xs, const std::vector<std::int32_t>& ys);
    // Appends a point rounded to whole twips; its number, from 1.
    std::int32_t AddXY(float x, float y);
    // Point i, 1 to PtCount; any other index raises error 9.
    std::int32_t GetX(int i) const;
    std::int32_t GetY(int i) const;
    int PtCount() const { return int(x_.size()) - 1; }

private:
    std::vector<std::int32_t> x_{0}, y_{0};
    std::int32_t pressX_ = 0, pressY_ = 0;
    std::vector<std::int32_t> startX_, startY_;
};

}  // namespace dorn::printobjects
