#include "picturelist/std_picture.h"

#include <cmath>

namespace dorn::picturelist {

namespace {
// Pixels to HIMETRIC at the 96-dot screen the sizes were designed on.
std::int32_t himetric(int pixels) { return static_cast<std::int32_t>(std::lround(pixels * 2540.0 / 96.0)); }
}  // namespace

StdPicture::StdPicture(QImage image) : image_(std::move(image)) {
    addInterface(IID_IPictureImage, static_cast<IPictureImage*>(this));
    // Type 1 is a bitmap; an empty picture has type 0.
    addProperty(3, "Type", [this] { return std::int16_t(image_.isNull() ? 0 : 1); }, nullptr);
    addProperty(4, "Width", [this] { return himetric(image_.width()); }, nullptr);
    addProperty(5, "Height", [this] { return himetric(image_.height()); }, nullptr);
}

com::ComPtr<StdPicture> makePicture(QImage image) { return com::makeObject<StdPicture>(std::move(image)); }

QImage pictureImage(com::IDispatch* picture) {
    auto p = com::queryInterface<IPictureImage>(picture, IID_IPictureImage);
    return p ? p->image() : QImage();
}

}  // namespace dorn::picturelist
