#pragma once
// The rectangle page object: a rectangle or an ellipse in an unturned box, turned by
// RotateDeg degrees about the box's centre (clockwise on the page), drawn as a polygon.
// Its handles turn with it; a drag moves it, resizes it about its centre or, while
// RotateMode is set, turns it.

#include <array>
#include <cstdint>
#include <vector>

#include <QPoint>

#include "app/printobjects/objects/PrintObject.h"

namespace dorn::printobjects {

class clsRect : public BoxObject {
public:
    clsRect() { Height = 1500, Width = 2500; }

    std::int32_t Color = 0;      // outline, 0x00BBGGRR
    std::int32_t FillColor = 0;  // used while FillInner
    bool FillInner = false;
    std::int16_t Mode = 1;       // 0 rectangle, 1 ellipse; other values draw no shape
    std::int32_t RotateDeg = 0;  // whole degrees
    bool RotateMode = false;     // set by the editor before a drag
    float Weight = 1.0f;         // points, for the solid line type
    std::int16_t LineType = 0;   // pen style 0-4

    void Draw() override;
    std::int16_t HitTest(float X, float Y) override;
    void ChangeSize(std::int16_t Position, float X, float Y) override;
    std::string ClassName() const override { return "Rect"; }
    std::unique_ptr<PrintObject> Clone() const override;
    // Its stored row (and child rows) as the layout's tables hold it.
    static std::unique_ptr<PrintObject> ReadStored(const StoredRow& row, const ReadPlace& at);
    void WriteStored(std::int32_t no, std::int32_t index, PictureStore& pictures) override;

    // A point of the shape's own frame (from the box centre) turned by RotateDeg (by
    // -RotateDeg when inverse), then moved to the box centre on the page.
    void RotatePoint(double& x, double& y, bool inverse) const;

    // The body as last drawn: whole twips of the page.
    const std::vector<QPoint>& OutlinePoints() const { return outline_; }
    // The four turned corners of handle n (1-4, 6-9) as last drawn selected.
    std::array<QPointF, 4> HandleCorners(int n) const { return corners_[std::size_t(n)]; }

private:
    std::vector<QPoint> outline_;
    std::array<std::array<QPointF, 4>, 10> corners_{};
};

}  // namespace dorn::printobjects
