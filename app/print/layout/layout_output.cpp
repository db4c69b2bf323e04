#include "app/print/layout/layout_output.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "app/printobjects/document/object_kinds.h"
#include "app/startup/drawing_off.h"
#include "app/startup/modGlobal.h"
#include "common/ui/page_document.h"
#include "common/vb/numbers.h"

namespace dorn::modPrintOutput {
namespace G = modGlobal;
using printobjects::PrintLayout;

namespace {

std::int32_t mmToTwips(std::int32_t mm) { return vb::CLng(mm * 1440.0 / 25.4); }

// The page's part inside the margins, in twips: left, top, right, bottom.
struct Inside {
    double left, top, right, bottom;
};
Inside insideMargins(const ui::PageDocument& page, const PrintLayout& layout) {
    return {double(mmToTwips(layout.MLeft)), double(mmToTwips(layout.MTop)),
            page.pageWidth() - mmToTwips(layout.MRight), page.pageHeight() - mmToTwips(layout.MBottom)};
}

// Blocks of the JPEG picture a PDF keeps the map layer in: 8 pixels, with the colours at
// half the resolution, 16. A reader smooths a pixel's colour with the next colour sample
// each way, which reaches 3 pixels.
constexpr int kJpegBlock = 16;
constexpr int kJpegReach = 3;
int blockBelow(int v) { return v >= 0 ? v / kJpegBlock * kJpegBlock : -((-v + kJpegBlock - 1) / kJpegBlock) * kJpegBlock; }
int blockAbove(int v) { return -blockBelow(-v); }

// The screen's measure where no window gives one.
struct ScreenForm : printobjects::PrintForm {
    double TwipsPerPixelX() const override { return 15; }
    double TwipsPerPixelY() const override { return 15; }
};
ScreenForm screenForm;

// Outputs show the page, never the editing on it: every selection is off while an output
// page is drawn and back as it was afterwards.
class SelectionOff {
public:
    explicit SelectionOff(PrintLayout& layout) : layout_(layout) {
        for (auto& o : layout_.Objects) {
            selected_.push_back(o && o->Selected);
            if (o) o->Selected = false;
        }
    }
    ~SelectionOff() {
        std::size_t k = 0;
        for (auto& o : layout_.Objects) {
            if (o && k < selected_.size()) o->Selected = selected_[k];
            ++k;
        }
    }
    SelectionOff(const SelectionOff&) = delete;
    SelectionOff& operator=(const SelectionOff&) = delete;

private:
    PrintLayout& layout_;
    std::vector<bool> selected_;
};

}  // namespace

void SetUpPage(ui::PageDocument& page, const PrintLayout& layout) {
    page.setDevice(QString::fromStdString(layout.Device));
    if (layout.PaperSize > 0) page.setPaperSize(layout.PaperSize);
    if (layout.Orientation >= 1) page.setOrientation(layout.Orientation);
}

QRect ShownMapArea(const ui::PageDocument& page, const PrintLayout& layout) {
    if (!layout.MarginShow) return {};
    const double tx = page.twipsPerDeviceUnitX(), ty = page.twipsPerDeviceUnitY();
    const QRect whole(0, 0, vb::CLng(page.pageWidth() / tx), vb::CLng(page.pageHeight() / ty));
    const Inside in = insideMargins(page, layout);
    // Each way from the first pixel an edge touches to one past the last, two more for the
    // antialiased edges and the pictures' smoothing.
    const double l = std::floor(in.left / tx) - 2, t = std::floor(in.top / ty) - 2;
    const double r = std::ceil(in.right / tx) + 2, b = std::ceil(in.bottom / ty) + 2;
    if (!(l < r && t < b)) return {};
    auto clamped = [](double v) { return int(std::clamp(v, -1e8, 1e8)); };
    const QRect area = QRect(QPoint(blockBelow(clamped(l) - kJpegReach), blockBelow(clamped(t) - kJpegReach)),
                             QPoint(blockAbove(clamped(r) + kJpegReach) - 1, blockAbove(clamped(b) + kJpegReach) - 1)) &
                       whole;
    return area == whole ? QRect() : area;
}

void DrawMapFrame(ui::PageDocument& page, PrintLayout& layout, Visibility shown, IKelvra4& map,
                  modPrint::RasterMemory& raster, std::int32_t* failedRasters, const QRect& area) {
    try {
        page.startDoc();
        const std::int32_t bottom = vb::CLng(page.pageHeight() / page.twipsPerDeviceUnitY());
        const std::int32_t right = vb::CLng(page.pageWidth() / page.twipsPerDeviceUnitX());
        const std::int32_t zoom = vb::CLng(layout.Zoom.toDouble());
        {
            // The borrowed control is hidden: its own window, redrawn while the frame's layers
            // and rasters are set, would be drawn for nobody. It is redrawn when given back.
            DrawingOff off(map);
            modPrint::ApplyPrintRasters(map, zoom, shown.Rasters);
            modPrint::FrameView frame;
            frame.x = layout.X;
            frame.y = layout.Y;
            frame.zoom = zoom;
            frame.twipsPerPixelX = page.twipsPerDeviceUnitX();
            frame.twipsPerPixelY = page.twipsPerDeviceUnitY();
            frame.widthPx = vb::CLng(page.pageWidth() / frame.twipsPerPixelX);
            frame.heightPx = vb::CLng(page.pageHeight() / frame.twipsPerPixelY);
            const std::int32_t failed = modPrint::LoadFrameRasters(map, frame, raster, shown.Rasters);
            if (failedRasters) *failedRasters = failed;
            modPrint::ApplyPrintLayers(map, zoom, shown.Layers);
            try {
                map.KvrReDraw();
            } catch (const std::exception&) {
            }
        }
        try {
            // The control draws the frame only while drawing is on.
            DrawingOn on(map);
            // The map layer's painter ends with the layer (endDoc below): its clip needs no undoing.
            QPainter* dc = page.painter();
            if (!area.isEmpty()) dc->setClipRect(area);
            map.KvrUserDcDrawEx(dc, 0, 0, bottom, right, layout.X, layout.Y, zoom, 0);
        } catch (const std::exception&) {
            // A map that cannot be drawn leaves the page without it; the rest goes on.
        }
        // The scale bar shows the scale of the layout it is drawn in.
        for (auto& o : layout.Objects)
            if (const printobjects::ObjectKind* kind = o ? printobjects::KindOf(*o) : nullptr; kind && kind->SetMapScale)
                kind->SetMapScale(*o, layout.Zoom.toDouble());
        page.endDoc();
    } catch (...) {
        if (page.isDocOpen()) page.endDoc();
        throw;
    }
}

void DrawObjects(ui::PageDocument& page, const PrintLayout& layout, printobjects::PrintObject* drawing) {
    try {
        page.beginOverlay();
        if (layout.MarginShow) {
            // ShownMapArea leaves out the map under this white.
            const Inside in = insideMargins(page, layout);
            const double W = page.pageWidth(), H = page.pageHeight();
            page.setPenStyle(ui::PenNone);
            page.setBrushColor(0xFFFFFF);
            page.setBrushStyle(ui::BrushSolid);
            page.drawRect(0, 0, in.left, 1.1 * H);
            page.drawRect(in.right, 0, 1.1 * W, 1.1 * H);
            page.drawRect(0, 0, 1.1 * W, in.top);
            page.drawRect(0, in.bottom, 1.1 * W, 1.1 * H);
            if (layout.MarginType) {
                page.setPenStyle(ui::PenSolid);
                page.setPenColor(0);
                page.setBrushStyle(ui::BrushNone);
                page.drawRect(in.left, in.top, in.right, in.bottom);
            }
        }
        for (const auto& o : layout.Objects)
            if (o) o->Draw();
        if (drawing) drawing->Draw();
        page.endOverlay();
    } catch (...) {
        if (page.inOverlay()) page.endOverlay();
        throw;
    }
}

OutputPage::OutputPage(PrintLayout& layout, Visibility shown, IKelvra4* map, int dpi, printobjects::PrintForm* form,
                       ui::PageDocument* view)
    : layout_(layout), map_(map), form_(form ? form : &screenForm), view_(view),
      page_(std::make_unique<ui::PageDocument>()) {
    SetUpPage(*page_, layout);
    page_->setResolution(dpi);
    bindTo(page_.get());
    try {
        if (map_) {
            modPrint::RasterMemory raster;
            DrawMapFrame(*page_, layout_, shown, *map_, raster, nullptr, ShownMapArea(*page_, layout_));
        } else {
            page_->startDoc();
            page_->endDoc();
        }
        SelectionOff off(layout_);
        DrawObjects(*page_, layout_);
    } catch (...) {
        bindTo(view_);
        throw;
    }
}

OutputPage::~OutputPage() { bindTo(view_); }

void OutputPage::bindTo(ui::PageDocument* page) {
    for (auto& o : layout_.Objects) {
        if (!o) continue;
        const printobjects::ObjectKind* kind = printobjects::KindOf(*o);
        if (kind && kind->BindMap) kind->BindMap(*o, form_, map_, page, G::LineTypeCodes);
        else o->Initialize(form_, page);
    }
}

bool WriteLayoutPdf(PrintLayout& layout, Visibility shown, IKelvra4* map, const QString& path, int dpi,
                    printobjects::PrintForm* form, ui::PageDocument* view) {
    OutputPage out(layout, shown, map, dpi, form, view);
    return out.page().writePdf(path);
}

QImage LayoutPicture(PrintLayout& layout, Visibility shown, IKelvra4* map, int dpi, printobjects::PrintForm* form,
                     ui::PageDocument* view) {
    OutputPage out(layout, shown, map, dpi, form, view);
    return out.page().pageImage(dpi);
}

}  // namespace dorn::modPrintOutput
