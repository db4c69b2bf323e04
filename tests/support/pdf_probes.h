#pragma once
// Reading produced PDF files and pictures back with outside tools: poppler-utils
// (pdfinfo, pdffonts, pdftotext, pdftoppm, pdftocairo) and ImageMagick's identify. ImageMagick is
// given PNG and JPEG only; pages are rasterised with pdftoppm.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <utility>

class QColor;

namespace dorn::test {

// True when pdfinfo, pdffonts, pdftotext, pdftoppm and pdftocairo are on the path.
bool havePoppler();
bool haveIdentify();

// The program's standard output; empty when it fails.
QString runTool(const QString& program, const QStringList& args);

// The first page's size in points, from pdfinfo ("595.276 x 841.89").
std::pair<double, double> pdfPageSizePoints(const QString& pdf);
// The first page at dpi (at most 150 in tests), as pdftoppm renders it.
QImage rasterisePdf(const QString& pdf, const QString& dir, int dpi = 144);
// pdftotext of the whole file, layout kept.
QString pdfText(const QString& pdf);
// pdffonts' table.
QString pdfFonts(const QString& pdf);
// The union of the words' boxes of pdftotext -bbox, in points.
QRectF pdfTextBox(const QString& pdf);
// The union of the boxes of the paths filled with the colour, in points from the page's top
// left, as the page's vectors read (pdftocairo -svg at the page's own size).
QRectF pdfFillBox(const QString& pdf, const QColor& colour);

// Bounding box of the pixels within `near` of the colour in every channel.
QRect colourBox(const QImage& img, const QColor& colour, int near = 40);

// Width and height as identify reports them; empty when it cannot read the file.
QSize identifySize(const QString& picture);

}  // namespace dorn::test
