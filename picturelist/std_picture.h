#pragma once
// A picture object: one bitmap handed between the control and its container. A reference
// handed out is a further reference to the same object, so the bitmap is never copied.
// In-process callers reach the bitmap through IPictureImage; dispatch callers see the
// picture's type and its size in HIMETRIC (0.01 mm), as picture objects report it.

#include <QImage>

#include "common/com/dispatch.h"

namespace dorn::picturelist {

inline const com::Guid IID_IPictureImage = com::Guid::of("{7BF80981-BF32-101A-8BBB-00AA00300CAB}");

class IPictureImage : public virtual com::IUnknown {
public:
    virtual const QImage& image() const = 0;
};

class StdPicture : public com::DispatchObject, public IPictureImage {
public:
    explicit StdPicture(QImage image = {});
    const QImage& image() const override { return image_; }

private:
    QImage image_;
};

// A new picture object holding image.
com::ComPtr<StdPicture> makePicture(QImage image);
// The bitmap of any picture object that offers IPictureImage; a null image otherwise.
QImage pictureImage(com::IDispatch* picture);

}  // namespace dorn::picturelist
