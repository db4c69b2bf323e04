/*
 * Loads an image, fits it to map coordinates by two control points and paints a map window of it
 * through a painter found by handle. The order of calls matters: Initialize must come before
 * LoadImage, and both control points must be set before CalcCorrect2, which has to succeed before
 * Draw does anything. CalcCorrect2 leaves a complex factor and a shift in the members, and Draw
 * combines them with the rotation and the window scale into one painter transform. The calls
 * answer false instead of throwing when a step is missing.
 */
#include "mapcontrol/view/control/kv4raster/kv4rast.h"

#include <cmath>

#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include "common/com/handles.h"
#include "mapcontrol/view/control/kelvra4_ids.h"

namespace dorn::mapcontrol {

KV4Rast::KV4Rast() {
    // The ids here must match those the client in raster_slots.cpp invokes, as that client calls
    // by number and not by name. The lambdas capture this, so they are valid only as long as the
    // object.
    addMethod(DISPID_Rast_IsReady, "IsReady", [this] { return IsReady(); });
    addMethod(DISPID_Rast_Initialize, "Initialize", [this] { return Initialize(); });
    addMethod(DISPID_Rast_LoadImage, "LoadImage", [this](const std::string& f) { return LoadImage(f); });
    addMethod(DISPID_Rast_Close, "Close", [this] { return Close(); });
    addMethod(DISPID_Rast_Draw, "Draw",
              [this](std::int32_t hdc, double gl, double gt, double gr, double gb, std::int32_t l, std::int32_t t,
                     std::int32_t r, std::int32_t b, double ox, double oy, std::int16_t flag) {
                  return Draw(hdc, gl, gt, gr, gb, l, t, r, b, ox, oy, flag);
              });
    addMethod(DISPID_Rast_SetRotation, "SetRotation", [this](double a) { return SetRotation(a); });
    addMethod(DISPID_Rast_SetCP1, "SetCP1",
              [this](std::int32_t bx, std::int32_t by, double gx, double gy) { return SetCP1(bx, by, gx, gy); });
    addMethod(DISPID_Rast_SetCP2, "SetCP2",
              [this](std::int32_t bx, std::int32_t by, double gx, double gy) { return SetCP2(bx, by, gx, gy); });
    addMethod(DISPID_Rast_CalcCorrect2, "CalcCorrect2", [this] { return CalcCorrect2(); });
    // The nullptr stands in the setter's place: width and height follow from the loaded image.
    addProperty(DISPID_Rast_ImageWidth, "ImageWidth", [this] { return ImageWidth(); }, nullptr);
    addProperty(DISPID_Rast_ImageHeight, "ImageHeight", [this] { return ImageHeight(); }, nullptr);
}

bool KV4Rast::Initialize() {
    ready_ = true;
    return true;
}

bool KV4Rast::LoadImage(const std::string& fileName) {
    if (!ready_) return false;
    QImageReader reader(QString::fromStdString(fileName));
    QImage img = reader.read();
    // The new image is read into a local first, so a file that cannot be read leaves the previous
    // image in place.
    if (img.isNull()) return false;
    image_ = std::move(img);
    return true;
}

bool KV4Rast::Close() {
    // Only the image goes. Readiness, control points, correction and rotation stay, so a later
    // LoadImage works without Initialize and is placed by the old correction until new points are
    // set.
    image_ = QImage();
    return true;
}

bool KV4Rast::SetRotation(double angle) {
    rotation_ = angle;
    return true;
}

bool KV4Rast::SetCP1(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    cp1_ = {true, double(bmpX), double(bmpY), geoX, geoY};
    // A changed point makes the computed factor stale, so Draw refuses until CalcCorrect2 has run
    // again.
    corrected_ = false;
    return true;
}

bool KV4Rast::SetCP2(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    cp2_ = {true, double(bmpX), double(bmpY), geoX, geoY};
    corrected_ = false;
    return true;
}

bool KV4Rast::CalcCorrect2() {
    corrected_ = false;
    if (!cp1_.set || !cp2_.set) return false;
    // a = (g2 - g1) / (b2 - b1) with b = bx - i by
    const double br = cp2_.bx - cp1_.bx, bi = -(cp2_.by - cp1_.by);
    const double gr = cp2_.gx - cp1_.gx, gi = cp2_.gy - cp1_.gy;
    const double den = br * br + bi * bi;
    // Both control points lie on the same pixel, so no scale or turn can be derived and the
    // division below would be by zero.
    if (den == 0.0) return false;
    // Complex division, multiplying by the conjugate of b. Pixel (0,0) at map (1000,2000) and
    // pixel (100,0) at (1200,2000) give br = 100, gr = 200, den = 10000, so ar_ = 2 and ai_ = 0,
    // with shift (1000,2000). Pixel (10,10) then lands on (1020,1980).
    ar_ = (gr * br + gi * bi) / den;
    ai_ = (gi * br - gr * bi) / den;
    // A zero factor means both points share one map position. The whole image would shrink to a
    // point.
    if (ar_ == 0.0 && ai_ == 0.0) return false;
    const double b1r = cp1_.bx, b1i = -cp1_.by;
    tr_ = cp1_.gx - (ar_ * b1r - ai_ * b1i);
    ti_ = cp1_.gy - (ar_ * b1i + ai_ * b1r);
    corrected_ = true;
    return true;
}

bool KV4Rast::Draw(std::int32_t hdc, double geoLeft, double geoTop, double geoRight, double geoBottom,
                   std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, double offsetX,
                   double offsetY, std::int16_t) {
    QPainter* p = com::painterFromHandle(hdc);
    if (!p || image_.isNull() || !corrected_) return false;
    if (geoRight == geoLeft || geoTop == geoBottom || right <= left || bottom <= top) return false;
    const double sx = (right - left) / (geoRight - geoLeft);
    // With geoTop above geoBottom this is negative, which turns map y up into pixel y down: top
    // 100, bottom 0 and 50 pixels give -0.5, so map y 0 falls 50 pixels below the top edge.
    const double sy = (bottom - top) / (geoBottom - geoTop);
    // The control's frame turn: (x, -y) rotated by -angle (its factor for degrees).
    const double a = -rotation_ * 0.01745328;
    const double c = std::cos(a), s = std::sin(a);
    auto target = [&](double bx, double by) {
        const double gx = ar_ * bx + ai_ * by + tr_;
        const double gy = ai_ * bx - ar_ * by + ti_;
        const double X = c * gx - s * (-gy);
        const double Y = s * gx + c * (-gy);
        const double u = X, v = -Y;
        return QPointF(left + (u - geoLeft) * sx + offsetX, top + (v - geoTop) * sy + offsetY);
    };
    // The mapping is affine, so three probes define it: the image origin gives the shift, and the
    // steps to (1,0) and (0,1) give the two columns of the matrix.
    const QPointF o = target(0, 0), ex = target(1, 0), ey = target(0, 1);
    const QTransform t(ex.x() - o.x(), ex.y() - o.y(), ey.x() - o.x(), ey.y() - o.y(), o.x(), o.y());
    p->save();
    // The clip is set before the transform, so its numbers are target pixels. After the next line
    // they would be read as image pixels. The offsets move the picture but not this clip.
    p->setClipRect(QRect(left, top, right - left, bottom - top), Qt::IntersectClip);
    // True combines with the painter's existing transform instead of replacing it, so a caller
    // that has shifted its painter keeps that shift.
    p->setTransform(t, true);
    p->drawImage(QPointF(0, 0), image_);
    p->restore();
    return true;
}

}  // namespace dorn::mapcontrol
