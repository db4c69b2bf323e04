#pragma once
// A layout drawn from its document and a map, with no editor window: the map frame, the
// margins and objects over it, and the outputs made of a page of their own at an output
// resolution (printer, PDF file, page picture), each drawing the frame once.

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

#include "app/print/layout/modPrint.h"
#include "app/printobjects/document/print_layout.h"

class QPrinter;

namespace dorn::ui {
class PageDocument;
}
namespace dorn::printobjects {
class PrintForm;
}

namespace dorn::modPrintOutput {

using mapcontrol::IKelvra4;

// The layers and rasters a drawing shows.
struct Visibility {
    const Table<printobjects::VisibilityEntry>& Layers;
    const Table<printobjects::VisibilityEntry>& Rasters;
};
inline Visibility VisibilityOf(const printobjects::PrintLayout& layout) {
    return {layout.Visibility.Layers, layout.Visibility.Rasters};
}

// The page's paper, orientation and printer as the layout stores them (where it does).
void SetUpPage(ui::PageDocument& page, const printobjects::PrintLayout& layout);

// A new document on the page holding the layout's map frame: the layout's layers and
// rasters set on the map, the frame's rasters loaded (their failures counted in
// `failedRasters` when given), the frame drawn over the whole page or, when `area` is not
// empty, within those pixels of it alone, and every scale bar told the frame's scale. A map
// that cannot draw leaves the page without it.
void DrawMapFrame(ui::PageDocument& page, printobjects::PrintLayout& layout, Visibility shown, IKelvra4& map,
                  modPrint::RasterMemory& raster, std::int32_t* failedRasters = nullptr, const QRect& area = {});
// The pixels of the page's map layer that can show once the layout's objects are drawn over
// it: with the margins shown, their white covers the map outside them, and what the map
// draws there (on a printed page, a fifth of it) is painted for nothing. The margins' edges
// are antialiased and a PDF keeps the map layer as a JPEG picture, made of blocks of 16
// pixels whose colours a reader smooths with the next sample's: the area reaches two pixels
// past each edge and out to whole blocks holding every pixel a shown one takes its colour
// from, so that each such block is as it is with the whole map drawn, and so is each page.
// Empty, for the whole page, without margins or when they leave nothing to show.
QRect ShownMapArea(const ui::PageDocument& page, const printobjects::PrintLayout& layout);
// One overlay pass: the white margins and their frame, then every object in order.
void DrawObjects(ui::PageDocument& page, const printobjects::PrintLayout& layout,
                 printobjects::PrintObject* drawing = nullptr);

// The layout on a page of its own at the resolution, the page set up from the layout: the
// frame (none without a map, drawn within ShownMapArea) and the objects, bound to that page while it lives and to
// `view` (with `form`) again afterwards, or to no page without one. Errors go to the caller.
class OutputPage {
public:
    OutputPage(printobjects::PrintLayout& layout, Visibility shown, IKelvra4* map, int dpi,
               printobjects::PrintForm* form = nullptr, ui::PageDocument* view = nullptr);
    ~OutputPage();
    OutputPage(const OutputPage&) = delete;
    OutputPage& operator=(const OutputPage&) = delete;
    ui::PageDocument& page() { return *page_; }

private:
    void bindTo(ui::PageDocument* page);

    printobjects::PrintLayout& layout_;
    IKelvra4* map_;
    printobjects::PrintForm* form_;
    ui::PageDocument* view_;
    std::unique_ptr<ui::PageDocument> page_;
};

// The layout as a PDF file; false when it cannot be written.
bool WriteLayoutPdf(printobjects::PrintLayout& layout, Visibility shown, IKelvra4* map, const QString& path, int dpi,
                    printobjects::PrintForm* form = nullptr, ui::PageDocument* view = nullptr);
// The layout's page picture at the resolution.
QImage LayoutPicture(printobjects::PrintLayout& layout, Visibility shown, IKelvra4* map, int dpi,
                     printobjects::PrintForm* form = nullptr, ui::PageDocument* view = nullptr);

}  // namespace dorn::modPrintOutput
