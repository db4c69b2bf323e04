#pragma once
// The samples the legend dialogs show for an item: the point characters, the drawn box of
// the square-with-cross symbol and the fills. Fills are drawn by the page's own fill
// drawing, so a hatch in a dialog is the hatch the legend prints.

#include <QImage>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <vector>

namespace dorn::printobjects {

// "▲" ... "▼" for styles 0 to 5; empty for the others (the drawn box).
const char* PointSymbolText(int style);
// The symbol list of the item editor, "▲" ... "▼", "田".
inline constexpr const char* kPointSymbols[7] = {"▲", "■", "●", "◆", "★", "▼", "田"};

// Fills the polygon (pixels) in the colour (0x00BBGGRR) and fill style, outlined in black.
void PaintFill(QImage& canvas, const std::vector<QPointF>& polygon, std::int32_t color, int style);
// The box with a cross for point styles 6 and above, on a white canvas of the cell's size.
QImage CrossBoxPicture(QSize cell, std::int32_t color);
// The fill swatch of a polygon item, on a white canvas of the cell's size.
QImage FillSwatchPicture(QSize cell, std::int32_t color, int style);
// The fill styles the item editor offers, in list order, and their 127 x 16 samples.
inline constexpr int kFillSampleStyles[7] = {0, 2, 3, 4, 5, 6, 7};
std::vector<QImage> FillSamplePictures(std::int32_t color);

}  // namespace dorn::printobjects
