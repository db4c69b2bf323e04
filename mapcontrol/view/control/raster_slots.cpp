/*
 * Keeps an array of image slots and drives one late-bound component instance for each slot that
 * has loaded an image. Init sizes the array, Load creates the instance on first use, makes it
 * ready and marks the slot as shown, and Term closes and releases everything. Between those, calls
 * check the index and pass through CRasterDriver, which packs the arguments into variants and
 * invokes by dispatch id. Draw turns pixel strips of the target into map windows and hands them to
 * the shown slots in index order.
 */
#include "mapcontrol/view/control/raster_slots.h"

#include <new>

#include <QPainter>

#include "common/com/handles.h"
#include "common/com/registry.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ids.h"

namespace dorn::mapcontrol {

using com::Variant;

// ---- driver ----------------------------------------------------------------------------

bool CRasterDriver::CreateDispatch(const char* progId) {
    // The old instance is released first, so after a failed creation exists() is false and no call
    // can reach the former one.
    dispatch_.reset();
    com::ComPtr<com::IDispatch> d;
    if (com::FAILED(com::createObject(progId, d)) || !d) return false;
    dispatch_ = std::move(d);
    return true;
}

// False stands for several cases alike: no instance, a failed Invoke, a result that does not
// convert, or a plain false from the component. Callers cannot tell them apart.
bool CRasterDriver::callBool(com::DISPID id, std::vector<Variant> args) {
    if (!dispatch_) return false;
    Variant result;
    if (com::FAILED(dispatch_->Invoke(id, com::DISPATCH_METHOD, args, &result, nullptr))) return false;
    bool b = false;
    return com::SUCCEEDED(com::variantTo(result, b)) && b;
}

std::int32_t CRasterDriver::getLong(com::DISPID id) {
    // Without an instance, or when the call fails, the answer is 0, the same as the component
    // gives when it holds no image.
    if (!dispatch_) return 0;
    Variant result;
    std::vector<Variant> none;
    if (com::FAILED(dispatch_->Invoke(id, com::DISPATCH_PROPERTYGET, none, &result, nullptr))) return 0;
    std::int32_t v = 0;
    (void)com::variantTo(result, v);
    return v;
}

bool CRasterDriver::IsReady() { return callBool(DISPID_Rast_IsReady, {}); }
bool CRasterDriver::Initialize() { return callBool(DISPID_Rast_Initialize, {}); }
bool CRasterDriver::LoadImage(const std::string& fileName) { return callBool(DISPID_Rast_LoadImage, {Variant(fileName)}); }
bool CRasterDriver::Close() { return callBool(DISPID_Rast_Close, {}); }

bool CRasterDriver::Draw(std::int32_t hdc, double geoLeft, double geoTop, double geoRight, double geoBottom,
                         std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                         double offsetX, double offsetY, std::int16_t flag) {
    // The variants follow the parameter order of KV4Rast::Draw. A change there must be made here
    // too, as the compiler cannot check arguments sent by dispatch.
    return callBool(DISPID_Rast_Draw, {Variant(hdc), Variant(geoLeft), Variant(geoTop), Variant(geoRight),
                                       Variant(geoBottom), Variant(left), Variant(top), Variant(right),
                                       Variant(bottom), Variant(offsetX), Variant(offsetY), Variant(flag)});
}

bool CRasterDriver::SetRotation(double angle) { return callBool(DISPID_Rast_SetRotation, {Variant(angle)}); }

bool CRasterDriver::SetCP1(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    return callBool(DISPID_Rast_SetCP1, {Variant(bmpX), Variant(bmpY), Variant(geoX), Variant(geoY)});
}

bool CRasterDriver::SetCP2(std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    return callBool(DISPID_Rast_SetCP2, {Variant(bmpX), Variant(bmpY), Variant(geoX), Variant(geoY)});
}

bool CRasterDriver::CalcCorrect2() { return callBool(DISPID_Rast_CalcCorrect2, {}); }
std::int32_t CRasterDriver::GetImageWidth() { return getLong(DISPID_Rast_ImageWidth); }
std::int32_t CRasterDriver::GetImageHeight() { return getLong(DISPID_Rast_ImageHeight); }

// ---- slots -----------------------------------------------------------------------------

bool RasterSlots::Init(std::int32_t count) {
    // An array in use is not resized: Term has to run before a second Init. After Init(0) the
    // count is still 0, so Init may be called again directly.
    if (count_ > 0) return false;
    try {
        // A negative count would turn into a huge size in the cast below. Throwing here sends it
        // through the same message and false as a real allocation failure.
        if (count < 0) throw std::bad_alloc();
        std::vector<RasterSlot> s(static_cast<std::size_t>(count));
        slots_ = std::move(s);
    } catch (const std::exception&) {
        ui::MsgBox("ERROR 6410 : Raster area allocation error!", ui::OkOnly);
        return false;
    }
    count_ = count;
    // Set also for a count of 0. Draw tests this value and not the count.
    allocated_ = 1;
    return true;
}

bool RasterSlots::Term() {
    if (count_ == 0) {
        slots_.clear();
        allocated_ = 0;
        return false;
    }
    for (auto& s : slots_) {
        // Ready instances are told to close their image before the reference is dropped. Those
        // that are not ready are skipped here and released when the array is cleared.
        if (s.driver.exists() && s.driver.IsReady()) {
            s.driver.Close();
            s.driver.ReleaseDispatch();
            s.created = 0;
        }
    }
    slots_.clear();  // releases any instance still held
    count_ = 0;
    allocated_ = 0;
    return true;
}

bool RasterSlots::Load(std::int32_t idx, const std::string& fileName) {
    if (!inRange(idx)) return false;
    RasterSlot& s = slots_[idx];
    if (s.created == 0) {
        // The instance is created once and reused by later loads. When creation fails, created
        // stays 0, so the next Load tries again and shows the message again.
        if (!s.driver.CreateDispatch(kRasterProgId)) {
            ui::MsgBox("KV4Raster.DLL をレジストリ登録して下さい。", ui::OkOnly);
            return false;
        }
        s.created = 1;
    }
    // Initialize is called only for an instance that does not yet report ready, so loading a
    // second image skips it.
    if (!s.driver.IsReady() && !s.driver.Initialize()) return false;
    const bool r = s.driver.LoadImage(fileName);
    // A slot whose image did not load is not shown: it would draw nothing anyway.
    if (r) s.display = 1;
    return r;
}

bool RasterSlots::Close(std::int32_t idx) {
    if (!inRange(idx)) return false;
    // Closes the image but keeps the instance, the created mark and the display flag, so a later
    // Load can reuse the slot. The driver's answer is dropped: true means only that the index was
    // valid.
    slots_[idx].driver.Close();
    return true;
}

void RasterSlots::SetDispFlg(std::int32_t idx, bool on) {
    if (inRange(idx)) slots_[idx].display = on ? 1 : 0;
}

bool RasterSlots::SetCP1(std::int32_t idx, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    if (!inRange(idx)) return false;
    RasterSlot& s = slots_[idx];
    // A slot without an instance answers true although nothing is stored, so control points have
    // to be set after the slot's first Load to take effect.
    return !s.driver.exists() || s.driver.SetCP1(bmpX, bmpY, geoX, geoY);
}

bool RasterSlots::SetCP2(std::int32_t idx, std::int32_t bmpX, std::int32_t bmpY, double geoX, double geoY) {
    if (!inRange(idx)) return false;
    RasterSlot& s = slots_[idx];
    return !s.driver.exists() || s.driver.SetCP2(bmpX, bmpY, geoX, geoY);
}

bool RasterSlots::CalcCorrect2(std::int32_t idx) {
    if (!inRange(idx)) return false;
    RasterSlot& s = slots_[idx];
    return !s.driver.exists() || s.driver.CalcCorrect2();
}

void RasterSlots::ImageSize(std::int32_t idx, std::int32_t& width, std::int32_t& height) {
    // An invalid index leaves width and height untouched, while a valid slot without an instance
    // sets both to 0.
    if (!inRange(idx)) return;
    RasterSlot& s = slots_[idx];
    width = s.driver.GetImageWidth();
    height = s.driver.GetImageHeight();
}

// The angle goes only to instances that exist and are ready, and is not kept here. An instance
// created later starts with its own rotation of 0 and needs this call again.
void RasterSlots::SetRotation(double angle) {
    for (auto& s : slots_)
        if (s.driver.exists() && s.driver.IsReady()) s.driver.SetRotation(angle);
}

void RasterSlots::Draw(QPainter& painter, double originX, double originY, double mapPerPixel, QRect clip,
                       QRect strip1, QRect strip2, double scrollOffsetX, double scrollOffsetY) {
    strip1 = strip1.normalized();
    strip2 = strip2.normalized();
    if (allocated_ != 1) return;
    // The component takes an integer handle and not a pointer. This object provides the id and
    // must live until the last Draw below has returned.
    com::PainterHandle hdc(&painter);
    auto drawStrip = [&](RasterSlot& s, const QRect& r) {
        // The second test matters only for equal rectangles that do not intersect, as two null
        // ones.
        if (!clip.intersects(r) && clip != r) return;
        // Edges as the rectangle's left/top/right/bottom, right and bottom exclusive.
        const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
        const double geoLeft = originX + left * mapPerPixel;
        const double geoRight = originX + right * mapPerPixel;
        // The internal frame has y down and the component wants y up, so the sign changes: originY
        // -5000, 2 units per pixel and top 100 give geoTop 4800. With bottom 300, geoBottom is
        // 4400, below geoTop as the component expects.
        const double geoTop = -(originY + top * mapPerPixel);
        const double geoBottom = -(originY + bottom * mapPerPixel);
        // The answer is not used, so a slot that cannot draw, for example without a correction,
        // does not stop the ones after it.
        s.driver.Draw(hdc.id(), geoLeft, geoTop, geoRight, geoBottom, left, top, right, bottom, scrollOffsetX,
                      scrollOffsetY, 1);
    };
    for (auto& s : slots_) {
        if (s.display != 1 || !s.driver.exists()) continue;
        drawStrip(s, strip1);
        // Equal strips are drawn once. A second pass would blend images with transparency twice.
        if (strip2 != strip1) drawStrip(s, strip2);
    }
}

}  // namespace dorn::mapcontrol
