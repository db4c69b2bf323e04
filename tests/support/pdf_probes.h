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
#include <vector>

class QColor;

namespace dorn::test {

// ImageMagick's normalised root mean square error of two pictures of one size; 1 when it
// cannot be read.
double pictureRmse(const QString& a, const QString& b);

// Pixels whose colours differ between two pictures, alpha aside; more than either holds
// when their sizes differ.
int differingPixels(const QImage& a, const QImage& b);

// Writes a JPEG of width x height, red on the left half and blue on the right, so a picture
// read back (small, or from a PDF) shows which way round it is; false when it is not written.
bool writeHalvesJpeg(const QString& file, int width, int height);

// True when pdfinfo, pdffonts, pdftotext, pdftoppm and pdftocairo are on the path.
bool havePoppler();
bool haveIdentify();

// The program's standard output; empty when it fails.
QString runTool(const QString& program, const QStringList& args);

// The first page's size in points, from pdfinfo ("595.276 x 841.89").
std::pair<double, double> pdfPageSizePoints(const QString& pdf);
// The first page at dpi (a whole page at most 150 in tests), as pdftoppm renders it; only the
// pixels of `crop` when it is given, so a small part may be read finer.
QImage rasterisePdf(const QString& pdf, const QString& dir, int dpi = 144, const QRect& crop = {});
// pdftotext of the whole file, layout kept.
QString pdfText(const QString& pdf);
// pdffonts' table.
QString pdfFonts(const QString& pdf);
// The union of the words' boxes of pdftotext -bbox, in points.
QRectF pdfTextBox(const QString& pdf);
// The first page as SVG at the page's own scale (pdftocairo -svg -noshrink -nocenter).
QString pdfSvg(const QString& pdf);
// The union of the boxes of the paths filled with the colour, in points from the page's top
// left, as the page's vectors read (pdfSvg).
QRectF pdfFillBox(const QString& pdf, const QColor& colour);

// The pen of each stroke on the first page, in points as the page's content stream sets it:
// the line width (0 the device's thinnest line) and the dash array (empty when solid).
struct PdfStroke {
    double width = 0;
    std::vector<double> dashes;
};
std::vector<PdfStroke> pdfStrokes(const QString& pdf);

// Bounding box of the pixels within `near` of the colour in every channel.
QRect colourBox(const QImage& img, const QColor& colour, int near = 40);

// Width and height as identify reports them; empty when it cannot read the file.
QSize identifySize(const QString& picture);

}  // namespace dorn::test
