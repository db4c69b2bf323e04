#pragma once
// The scale bar page object: a graduated bar for a round ground distance at the layout's
// map scale, "0" and the distance over its ends, and the fraction "1 : n" under it. A
// layout has at most one; it is shown or hidden, never copied.

#include <cstdint>
#include <memory>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsScale : public BoxFrame {
public:
    clsScale();

    bool Show = false;
    // Scale denominator of the map frame, pushed by the layout editor before each drawing.
    std::int32_t Zoom = 0;
    bool ShowBorder = false;              // a white box with a black outline under the bar
    std::shared_ptr<PrintFont> ScaleFont;  // the fraction
    std::shared_ptr<PrintFont> GridFont;   // "0" and the distance

    // Intervals of the bar, kept within 1-10 whatever is set or loaded.
    std::int16_t Grid() const { return grid_; }
    void setGrid(int intervals);

    // The round scale at or below a denominator: 1, 25, 50, 75, 100, 250 ... 2,500,000.
    static std::int32_t GetRoundScale(std::int32_t denominator);
    // Zoom from the map frame's scale denominator: whole, halves to even.
    static std::int32_t ZoomOfScale(double denominator);

    // Never opens a window: a failing step is logged and the rest skipped.
    void Draw() override;
    std::string ClassName() const override { return "Scale"; }
    std::unique_ptr<PrintObject> Clone() const override { return nullptr; }
    // Its stored row as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

private:
    void DrawBar();
    std::int16_t grid_ = 2;
};

}  // namespace dorn::printobjects
