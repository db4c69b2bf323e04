/*
 * Draws the small pictures that stand for a legend item's symbol or fill. Each picture starts as a
 * white canvas, and its filled shape goes through PaintFill, which puts the polygon on a temporary
 * page in twips and replays that page onto the image, scaled back to pixels. Lines drawn straight
 * onto the image, such as the cross of the box, come after the fill so that it can't cover them.
 */
#include "app/printobjects/editors/legend_samples.h"

#include <QPainter>

#include <cmath>

#include "app/startup/form_support.h"
#include "common/ui/page_document.h"
#include "common/vb/numbers.h"

namespace dorn::printobjects {
namespace {

constexpr double kTwipsPerPixel = form_units::kTwipsPerPixel;

// A zero or negative side is raised to 1 pixel, because a painter can't be opened on an empty
// image.
QImage whiteCanvas(QSize size) {
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

int round(double v) { return int(vb::roundHalfEven(v)); }

}  // namespace

const char* PointSymbolText(int style) { return style >= 0 && style <= 5 ? kPointSymbols[style] : ""; }

void PaintFill(QImage& canvas, const std::vector<QPointF>& polygon, std::int32_t color, int style) {
    ui::PageDocument page;
    page.setPenColor(0);
    page.setPenWidthTwips(0);
    page.setBrushColor(std::uint32_t(color));
    page.setBrushStyle(style);
    std::vector<QPointF> twips;
    twips.reserve(polygon.size());
    for (const QPointF& p : polygon) twips.push_back(p * kTwipsPerPixel);
    page.drawPolygon(twips);
    QPainter p(&canvas);
    // Undoes the twips conversion above, so a corner given at pixel 10 lands on pixel 10 again.
    p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    ui::replay(p, page.base());
}

QImage CrossBoxPicture(QSize cell, std::int32_t color) {
    QImage img = whiteCanvas(cell);
    // Centres the 8-pixel box across the cell: a cell 40 wide gives s = 12, so the box runs from x
    // 16 to 24. Its vertical place is fixed at 4 to 12, whatever the cell's height.
    const int s = round(cell.width() / 2.0 - 8);
    PaintFill(img, {{s + 4.0, 12}, {s + 4.0, 4}, {s + 12.0, 4}, {s + 12.0, 12}, {s + 4.0, 12}}, color, 0);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawPolyline(QPolygon({{s + 4, 4}, {s + 12, 4}, {s + 12, 12}, {s + 4, 12}, {s + 4, 4}}));
    p.drawLine(s + 8, 4, s + 8, 12);
    p.drawLine(s + 4, 8, s + 12, 8);
    return img;
}

QImage FillSwatchPicture(QSize cell, std::int32_t color, int style) {
    QImage img = whiteCanvas(cell);
    const double w = cell.width(), h = cell.height();
    // A cell of 70 x 35 gives x from 10 to 58 and y from 5 to 25.
    const int x1 = round(w / 7), x2 = round(5.8 * w / 7), y1 = round(h / 7), y2 = round(5 * h / 7);
    PaintFill(img, {{double(x1), double(y1)}, {double(x1), double(y2)}, {double(x2), double(y2)},
                    {double(x2), double(y1)}, {double(x1), double(y1)}},
              color, style);
    return img;
}

std::vector<QImage> FillSamplePictures(std::int32_t color) {
    std::vector<QImage> out;
    for (const int style : kFillSampleStyles) {
        QImage img = whiteCanvas({127, 16});
        PaintFill(img, {{10, 5}, {10, 15}, {90, 15}, {90, 5}, {10, 5}}, color, style);
        out.push_back(std::move(img));
    }
    return out;
}

}  // namespace dorn::printobjects
