#pragma once
// The north arrow page object: a cross with an arrow shaft and two rings in its box,
// turned clockwise by whole degrees. A layout has at most one; it is shown or hidden,
// never copied.

#include <cstdint>

#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsNorth : public BoxFrame {
public:
    clsNorth() : BoxFrame(Handles::Outside) { Left = 10, Top = 10, Height = 1000, Width = 1000; }

    bool ShowBorder = false;  // a white box with a black outline under the arrow
    bool Show = false;        // drawn at all

    // Degrees clockwise on the page, 0-359; other values leave the angle as it is.
    std::int16_t Angle() const { return angle_; }
    void setAngle(std::int16_t degrees);

    // A point (twips from the centre) turned by the angle in degrees, each part rounded
    // halves to even.
    static std::int32_t RotateX(double angle, std::int32_t x, std::int32_t y);
    static std::int32_t RotateY(double angle, std::int32_t x, std::int32_t y);

    // Never opens a window: a failing step is logged and the rest skipped.
    void Draw() override;
    std::string ClassName() const override { return "North"; }
    std::unique_ptr<PrintObject> Clone() const override { return nullptr; }
    // Its stored row as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

private:
    void DrawFigure();
    std::int16_t angle_ = 0;
};

}  // namespace dorn::printobjects
