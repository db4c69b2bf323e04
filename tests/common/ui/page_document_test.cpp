// The page document: its recording, overlay passes, device units, painting, output files
// (read back with poppler and ImageMagick), and the preview's conversions and mouse.

#include <gtest/gtest.h>

#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"
#include "common/ui/page_preview.h"
#include "common/ui/paper_size.h"
#include "tests/support/pdf_probes.h"

namespace dorn::ui {
namespace {

// Text sizes that depend on no font: 100 twips a character a point of size over ten, 200 a line.
QSizeF fixedMeasure(const QString& text, const PageFont& font) {
    const QStringList lines = text.split('\n');
    // The longest line sets the width and the line count the height, so "a\nb" at size 8 is 80
    // wide and 20 * 8 * 2 = 320 high. Splitting an empty text still gives one empty line, which is
    // 0 wide but one line high.
    qsizetype longest = 0;
    for (const QString& l : lines) longest = std::max(longest, l.size());
    return {double(longest) * 10 * font.size, 20.0 * font.size * lines.size()};
}

// Each case runs its calls on a fresh document between startDoc and endDoc and compares the base
// list's dump exactly, so a missing, extra or reordered command fails as surely as a wrong number.
TEST(PageDocumentRecording, EachStateAndOperationIsOneCommand) {
    struct Case {
        const char* name;
        std::function<void(PageDocument&)> act;
        QString dump;
    };
    // The pixels are never filled in, because the dump names a picture only by its size, here
    // 40x20.
    const QImage pic(40, 20, QImage::Format_RGB32);
    const Case cases[] = {
        {"font name", [](PageDocument& d) { d.setFontName("ＭＳ 明朝"); }, "fontName \"ＭＳ 明朝\"\n"},
        {"font size", [](PageDocument& d) { d.setFontSize(10.5); }, "fontSize 10.5\n"},
        {"font flags",
         [](PageDocument& d) {
             // Each setter leaves its own command, also when it switches a flag off, as the
             // strikethrough line with 0 shows.
             d.setFontBold(true);
             d.setFontItalic(true);
             d.setFontStrikethrough(false);
             d.setFontUnderline(true);
         },
         "fontBold 1\nfontItalic 1\nfontStrikethrough 0\nfontUnderline 1\n"},
        {"colours",
         [](PageDocument& d) {
             // Colours are 0x00BBGGRR, red in the lowest byte: 0x000000FF is red and 0x00FF8000
             // has blue 255, green 128 and no red. The dump prints the same order.
             d.setBrushColor(0x00FF8000);
             d.setPenColor(0x000000FF);
             d.setTextColor(0xFF112233);  // the top byte is not a colour
         },
         "brushColor 0xFF8000\npenColor 0x0000FF\ntextColor 0x112233\n"},
        {"styles and codes out of range ignored",
         [](PageDocument& d) {
             // The last valid codes are 7 for brushes, 5 for pens and 8 for alignments. One above,
             // or -1, must leave no command at all, so seven calls give three lines.
             d.setBrushStyle(7);
             d.setBrushStyle(8);
             d.setPenStyle(5);
             d.setPenStyle(6);
             d.setTextAlign(8);
             d.setTextAlign(9);
             d.setBrushStyle(-1);
         },
         "brushStyle 7\npenStyle 5\ntextAlign 8\n"},
        {"pen width in twips and in points",
         [](PageDocument& d) {
             // Widths are stored in twips, 20 to the point, so 1.5 points is recorded as 30. A
             // negative width is not dropped like a bad style code but recorded as 0.
             d.setPenWidthTwips(0);
             d.setPenWidthPoints(1.5);
             d.setPenWidthTwips(-3);
         },
         "penWidth 0\npenWidth 30\npenWidth 0\n"},
        {"line, then on from its end",
         [](PageDocument& d) {
             // The dump of lineTo holds its start as well as its end. The start is the end of the
             // line before it, so 1440 720 comes from drawLine and 2880 0 from the first lineTo.
             d.drawLine(0, 0, 1440, 720);
             d.lineTo(2880, 0);
             d.lineTo(100.5, 7);
         },
         "line 0 0 1440 720\nlineTo 1440 720 2880 0\nlineTo 2880 0 100.5 7\n"},
        {"rectangle and ellipse", [](PageDocument& d) { d.drawRect(10, 20, 30, 40), d.drawEllipse(1, 2, 3, 4); },
         "rect 10 20 30 40\nellipse 1 2 3 4\n"},
        {"polygon", [](PageDocument& d) { d.drawPolygon({{0, 0}, {100, 0}, {50, 86.6}}); },
         "polygon 0 0, 100 0, 50 86.6\n"},
        {"pictures, stretched and aspect kept; any other code stretches",
         [pic](PageDocument& d) {
             // Code 10 keeps the aspect and 11 stretches. The unknown code 3 is turned into 11
             // when it is recorded, so a replay meets just the two known codes.
             d.drawPicture(pic, 0, 0, 400, 400, 11);
             d.drawPicture(pic, 0, 0, 400, 400, 10);
             d.drawPicture(pic, 0, 0, 400, 400, 3);
         },
         "picture 0 0 400 400 11 40x20\npicture 0 0 400 400 10 40x20\npicture 0 0 400 400 11 40x20\n"},
        {"text boxes", [](PageDocument& d) { d.drawTextBox("凡例\r\n\"a\"", 0, 0, 2000, 300), d.drawTextBox("t", 1, 2, 3, 4, false); },
         "textBox 0 0 2000 300 \"凡例\\r\\n\\\"a\\\"\"\ntextBox 1 2 3 4 \"t\" nowrap\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps pens, fonts and the current point of one case out of
        // the next.
        PageDocument d;
        d.startDoc();
        c.act(d);
        d.endDoc();
        EXPECT_EQ(d.base().dump(), c.dump);
    }
}

TEST(PageDocumentRecording, StateIsKeptAndReadBack) {
    PageDocument d;
    // The setters work before startDoc too; 2 points read back as 40 twips.
    d.setPenWidthPoints(2);
    EXPECT_EQ(d.penWidth(), 40);
    d.setFont({"ＭＳ ゴシック", 12, true, false, true, false});
    d.setTextAlign(7);
    d.setBrushStyle(4);
    EXPECT_EQ(d.state().font, (PageFont{"ＭＳ ゴシック", 12, true, false, true, false}));
    EXPECT_EQ(d.state().textAlign, 7);
    EXPECT_EQ(d.state().brushStyle, 4);
    // An overlay starts from the state in force, so its replay needs nothing earlier.
    d.startDoc();
    d.beginOverlay();
    // The settings were made before beginOverlay, so they reach the pass through its start state
    // and its command list is still empty.
    EXPECT_EQ(d.overlay().start, d.state());
    EXPECT_TRUE(d.overlay().commands.empty());
}

TEST(PageDocumentRecording, TextSizesComeFromTheOneMeasure) {
    PageDocument d;
    d.setTextMeasure(fixedMeasure);
    d.setFontSize(10);
    // Three characters at size 10 are 3 * 10 * 10 = 300 twips wide, which shows that the injected
    // measure is used with the font size in force.
    EXPECT_EQ(d.textWidth("項目１"), 300);
    EXPECT_EQ(d.textHeight("項目１"), 200);
    d.setFontSize(8);
    EXPECT_EQ(d.textHeight("a\nb"), 320);
    // The measure from the fonts grows with the size and counts lines.
    d.setTextMeasure({});
    // An empty function brings back the measure from real fonts. Its results depend on the
    // installed fonts, so the checks below are ranges and ratios: a 10 point line is nominally 200
    // twips and may lie between 150 and 300.
    d.setFontSize(10);
    const double h10 = d.textHeight("凡例"), w10 = d.textWidth("凡例");
    d.setFontSize(20);
    EXPECT_GT(h10, 150);
    EXPECT_LT(h10, 300);
    EXPECT_NEAR(d.textWidth("凡例"), 2 * w10, 2);
    // The carriage return and line feed together count as one break, giving two lines and not
    // three.
    EXPECT_NEAR(d.textHeight("凡例\r\n凡例"), 2 * d.textHeight("凡例"), 1);
}

TEST(PageDocumentOverlay, EachPassReplacesTheLastAndKeepsTheMap) {
    PageDocument d;
    d.startDoc();
    // The painter draws straight into the map layer in device pixels, whereas drawRect below is
    // recorded in twips in the base list.
    d.painter()->fillRect(10, 10, 20, 20, Qt::red);
    d.drawRect(0, 0, 100, 100);  // drawn while the document is open: under every overlay
    d.endDoc();
    // The painter exists only while the document is open, so callers must finish their direct
    // drawing before endDoc.
    EXPECT_EQ(d.painter(), nullptr);
    // A copy taken here stays as it is whatever the document does later, so comparing it after the
    // overlay passes shows whether they touched the map.
    const QImage map = d.mapLayer();
    EXPECT_EQ(map.pixel(15, 15), qRgb(255, 0, 0));

    // The first pass leaves two commands and the second a single one. The final dump holds just
    // the ellipse, so beginOverlay empties the overlay list while the base list keeps its
    // rectangle.
    d.beginOverlay();
    d.drawLine(0, 0, 1, 1);
    d.drawLine(0, 0, 2, 2);
    d.endOverlay();
    EXPECT_EQ(d.overlay().commands.size(), 2u);
    d.beginOverlay();
    d.drawEllipse(5, 5, 6, 6);
    d.endOverlay();
    EXPECT_EQ(d.overlay().dump(), "ellipse 5 5 6 6\n");
    EXPECT_EQ(d.base().dump(), "rect 0 0 100 100\n");
    EXPECT_EQ(d.mapLayer(), map);
    // A new document discards everything.
    d.startDoc();
    d.endDoc();
    EXPECT_TRUE(d.base().commands.empty());
    EXPECT_TRUE(d.overlay().commands.empty());
    // The red pixel painted earlier is white again: startDoc makes a new blank map layer as well
    // as clearing both lists.
    EXPECT_EQ(d.mapLayer().pixel(15, 15), qRgb(255, 255, 255));
}

TEST(PageDocumentDevice, MapLayerIsThePageAtTheResolution) {
    // Each row gives a resolution and paper with the page expected in twips and in device units.
    // A4 at 96 dpi has 1440 / 96 = 15 twips a unit, so 11906 / 15 = 793.7 becomes 794 units and
    // 16838 / 15 = 1122.5 becomes 1123. Orientation 2 swaps width and height.
    struct Case {
        int dpi;
        double twipsPerUnit;
        int paper, orientation;
        double w, h;  // twips
        int px, py;   // device units
    };
    // A4 210 x 297 mm, A3 297 x 420 mm, JIS B4 257 x 364 mm at 1440 / 25.4 twips a millimetre.
    const Case cases[] = {
        {96, 15, 9, 1, 11906, 16838, 794, 1123},
        {300, 4.8, 9, 1, 11906, 16838, 2480, 3508},
        {600, 2.4, 9, 2, 16838, 11906, 7016, 4961},
        {300, 4.8, 8, 2, 23811, 16838, 4961, 3508},
        {96, 15, 12, 1, 14570, 20636, 971, 1376},
        {96, 15, 13, 1, 10318, 14570, 688, 971},
        {96, 15, 11, 1, 8391, 11906, 559, 794},
    };
    for (const Case& c : cases) {
        // The trace number packs the case into digits: 96 dpi, paper 9, orientation 1 shows as
        // 9691.
        SCOPED_TRACE(c.dpi * 100 + c.paper * 10 + c.orientation);
        PageDocument d;
        // Resolution, paper and orientation are set before startDoc, which makes the map layer at
        // the size they give.
        d.setResolution(c.dpi);
        d.setPaperSize(c.paper);
        d.setOrientation(c.orientation);
        EXPECT_DOUBLE_EQ(d.twipsPerDeviceUnitX(), c.twipsPerUnit);
        EXPECT_DOUBLE_EQ(d.twipsPerDeviceUnitY(), c.twipsPerUnit);
        EXPECT_EQ(d.pageWidth(), c.w);
        EXPECT_EQ(d.pageHeight(), c.h);
        d.startDoc();
        ASSERT_NE(d.painter(), nullptr);
        // The device is reached through the painter, so all checks on it stand before endDoc,
        // after which there is no painter.
        QPaintDevice* dev = d.painter()->device();
        EXPECT_EQ(dev->width(), c.px);
        EXPECT_EQ(dev->height(), c.py);
        EXPECT_EQ(dev->logicalDpiX(), c.dpi);
        EXPECT_EQ(dev->logicalDpiY(), c.dpi);
        // The physical width the map drawer reads its metric from.
        EXPECT_NEAR(dev->widthMM(), c.w / (1440 / 25.4), 1);
        d.endDoc();
    }
    // Codes without a size change nothing.
    PageDocument d;
    // The rejected codes leave what a new document starts with, paper 9 (A4) and orientation 1
    // (portrait).
    d.setPaperSize(10);
    d.setOrientation(0);
    d.setOrientation(3);
    EXPECT_EQ(d.paperSize(), 9);
    EXPECT_EQ(d.orientation(), 1);
}

// The page at 96 dpi: 15 twips a pixel.
QImage pageAt96(const std::function<void(PageDocument&)>& draw) {
    // Paper 11 is the smallest in these tests and gives a picture of 559 x 794 pixels, so scanning
    // it pixel by pixel is quick. Opening and closing the document first leaves a blank white map
    // under the overlay. Callers must keep within 8391 x 11906 twips to be seen.
    PageDocument d;
    d.setPaperSize(11);
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    draw(d);
    d.endOverlay();
    return d.pageImage(96);
}

TEST(PageDocumentPainting, RectangleFillsAndOutlines) {
    const QImage img = pageAt96([](PageDocument& d) {
        d.setBrushColor(0x0000FF);  // red
        d.setPenColor(0xFF0000);    // blue
        d.setPenWidthTwips(45);     // three pixels
        // drawRect takes two corners, not a corner and a size: 1500 to 3000 across is pixels 100
        // to 200, and 1500 to 2250 down is pixels 100 to 150.
        d.drawRect(1500, 1500, 3000, 2250);
    });
    EXPECT_EQ(QColor(img.pixel(150, 125)), QColor(255, 0, 0));
    // The pen is centred on the edge and drawn over the fill, so the pixel at the edge itself is
    // blue and not red.
    EXPECT_EQ(QColor(img.pixel(100, 125)), QColor(0, 0, 255));  // the outline on the left edge
    EXPECT_EQ(QColor(img.pixel(90, 125)), QColor(255, 255, 255));
    // Three pixels centred on the edges at 100 and 200, 150: 98.5 to 201.5, the half pixels blended.
    EXPECT_EQ(test::colourBox(img, QColor(0, 0, 255), 60), QRect(QPoint(99, 99), QPoint(200, 150)));
}

// The thinnest dashed and dotted pens on the screen are the one-pixel pens the preview has
// always drawn them with: its picture at 96 dpi is what it was, pixel for pixel.
TEST(PageDocumentPainting, ThinPatternsOnTheScreenAreThePreviewsOwn) {
    const QRectF box(QPointF(1440, 1440), QPointF(4320, 2880));
    const QRectF round(QPointF(600, 3500), QPointF(4000, 5000));
    const std::vector<QPointF> triangle{{5000, 3500}, {8000, 3600}, {6000, 5200}};
    const QLineF slant(600, 600, 6000, 1000);
    // Indexed by the document's pen code, so the order must stay that of the codes from solid to
    // dash-dot-dot.
    const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    for (int style = PenDash; style <= PenDashDotDot; ++style) {
        // All three widths are below the 15 twips of a screen pixel, so each must come out as the
        // same one-pixel pen.
        for (double width : {0.0, 1.0, 14.0}) {
            SCOPED_TRACE(QString("style %1 width %2").arg(style).arg(width).toStdString());
            const QImage now = pageAt96([&](PageDocument& d) {
                d.setPenStyle(style);
                d.setPenWidthTwips(width);
                d.drawLine(slant.x1(), slant.y1(), slant.x2(), slant.y2());
                // The solid white brush is set after the line, so the shapes cover whatever lies
                // beneath them. The reference picture below has to fill in the same order to
                // match.
                d.setBrushStyle(BrushSolid);
                d.setBrushColor(0xFFFFFF);
                d.drawRect(box.left(), box.top(), box.right(), box.bottom());
                d.drawEllipse(round.left(), round.top(), round.right(), round.bottom());
                d.drawPolygon(triangle);
            });
            // The picture as it was: a pen a screen pixel (15 twips) wide.
            QImage before(now.size(), QImage::Format_RGB32);
            before.fill(Qt::white);
            QPainter p(&before);
            // The comparison is exact, so the reference needs the same smoothing, scale, caps and
            // joins. A different hint alone would change the blended edge pixels.
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            p.scale(96 / 1440.0, 96 / 1440.0);
            p.setPen(QPen(Qt::black, 15, styles[style], Qt::FlatCap, Qt::MiterJoin));
            p.drawLine(slant);
            QPainterPath rect, ellipse, polygon;
            rect.addRect(box);
            ellipse.addEllipse(round);
            polygon.setFillRule(Qt::OddEvenFill);
            polygon.addPolygon(QPolygonF(QList<QPointF>(triangle.begin(), triangle.end())));
            // addPolygon leaves its subpath open. Without closing it the stroke would miss the
            // side from the last corner back to the first.
            polygon.closeSubpath();
            for (const QPainterPath* path : {&rect, &ellipse, &polygon}) {
                p.fillPath(*path, Qt::white);
                p.drawPath(*path);
            }
            // Painting has to be finished before the pixels are read.
            p.end();
            // Differences are counted and checked once, so a mismatch gives one failure with its
            // extent instead of one for each pixel.
            int differ = 0;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x) differ += now.pixel(x, y) != before.pixel(x, y);
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(PageDocumentPainting, HatchesRunTheirWay) {
    // Each hatch over a white square without outline: which neighbours of a hatch pixel
    // are hatch pixels too tells the direction.
    struct Case {
        // The brush code and the directions its lines run in: 2 to 5 have one direction each, 6 is
        // horizontal with vertical, and 7 is both diagonals.
        int style;
        bool horizontal, vertical, up, down;
    };
    const Case cases[] = {{2, true, false, false, false}, {3, false, true, false, false}, {4, false, false, true, false},
                          {5, false, false, false, true}, {6, true, true, false, false},  {7, false, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const QImage img = pageAt96([&](PageDocument& d) {
            // Pen style 5 draws no outline, which would otherwise add dark horizontal and vertical
            // runs of its own.
            d.setPenStyle(5);
            d.setBrushColor(0);
            d.setBrushStyle(c.style);
            d.drawRect(1500, 1500, 4500, 4500);
        });
        auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 128; };
        int h = 0, v = 0, up = 0, down = 0, n = 0;
        // The square covers pixels 100 to 300. Scanning 110 to 289 keeps the look-ahead of three
        // pixels inside it in each direction.
        for (int y = 110; y < 290; ++y)
            for (int x = 110; x < 290; ++x) {
                if (!dark(x, y)) continue;
                ++n;
                // A pixel counts for a direction when it and the next three that way are dark, so
                // the place where two hatch lines cross is not taken for a line. Image rows grow
                // downwards, hence y - 1 for the rising diagonal.
                h += dark(x + 1, y) && dark(x + 2, y) && dark(x + 3, y);
                v += dark(x, y + 1) && dark(x, y + 2) && dark(x, y + 3);
                up += dark(x + 1, y - 1) && dark(x + 2, y - 2) && dark(x + 3, y - 3);
                down += dark(x + 1, y + 1) && dark(x + 2, y + 2) && dark(x + 3, y + 3);
            }
        // Without this a blank square would pass for the absent directions. A quarter is the
        // dividing line because a cross shares its pixels: in an eight by eight cell 15 are dark
        // and 8 of them lie on the horizontal line, so about half count, while a direction that is
        // absent counts next to none.
        ASSERT_GT(n, 0);
        // One pixel in eight of each line direction at an eight-pixel step.
        EXPECT_EQ(h > n / 4, c.horizontal);
        EXPECT_EQ(v > n / 4, c.vertical);
        EXPECT_EQ(up > n / 4, c.up);
        EXPECT_EQ(down > n / 4, c.down);
        // Clipped to the shape.
        EXPECT_FALSE(dark(95, 200));
        // The square ends at pixel 300, so five pixels beyond each side must be free of hatch.
        EXPECT_FALSE(dark(305, 200));
    }
    // None leaves the ground white; solid fills.
    EXPECT_EQ(test::colourBox(pageAt96([](PageDocument& d) {
                                  // The brush is black but its style is none, so no black pixel is
                                  // found and the box comes back null.
                                  d.setPenStyle(5), d.setBrushColor(0), d.setBrushStyle(1), d.drawRect(0, 0, 3000, 3000);
                              }),
                              Qt::black),
              QRect());
}

TEST(PageDocumentPainting, PicturesStretchOrKeepTheirAspect) {
    // Twice as wide as high, so that the two codes give different boxes in a square: stretching
    // fills 96 x 96 pixels, while keeping the aspect gives 96 x 48, centred with (96 - 48) / 2 =
    // 24 pixels above, at 120.
    QImage pic(200, 100, QImage::Format_RGB32);
    pic.fill(Qt::red);
    struct Case {
        int fit;
        QRect box;
    };
    // Into 1440 x 1440 twips at (1440, 1440): 96 x 96 pixels at (96, 96).
    for (const Case& c : {Case{11, QRect(96, 96, 96, 96)}, Case{10, QRect(96, 120, 96, 48)}}) {
        SCOPED_TRACE(c.fit);
        // drawPicture takes a corner and a size, unlike drawRect with its two corners.
        const QImage img = pageAt96([&](PageDocument& d) { d.drawPicture(pic, 1440, 1440, 1440, 1440, c.fit); });
        const QRect r = test::colourBox(img, Qt::red, 20);
        EXPECT_NEAR(r.left(), c.box.left(), 1);
        EXPECT_NEAR(r.top(), c.box.top(), 1);
        EXPECT_NEAR(r.width(), c.box.width(), 1);
        EXPECT_NEAR(r.height(), c.box.height(), 1);
    }
}

TEST(PageDocumentPainting, TextBoxesTakeTheNineAlignments) {
    // A 3000 x 3000 twip box (200 pixels) at (1500, 1500); the ink of one character.
    for (int align = 0; align <= 8; ++align) {
        SCOPED_TRACE(align);
        const QImage img = pageAt96([&](PageDocument& d) {
            d.setFontSize(12);
            d.setTextAlign(align);
            d.drawTextBox("■", 1500, 1500, 3000, 3000);
        });
        const QRect ink = test::colourBox(img, Qt::black, 100);
        ASSERT_FALSE(ink.isNull());
        // The remainder by three is the column: left, centre, right. The quotient is the row, in
        // the order top, bottom, middle. Code 7 has remainder 1 and quotient 2, so it is centred
        // both ways.
        const int h = align % 3, v = align / 3;
        const double cx = ink.center().x(), cy = ink.center().y();
        // A 12 point character is 16 pixels at 96 dpi, so at a side its middle lies about 8 pixels
        // in from the edge. The vertical allowance is 9, and the 6 pixel tolerance takes up
        // differences between fonts.
        const double expectX = h == 0 ? 100 + 8 : h == 1 ? 200 : 300 - 8;
        const double expectY = v == 0 ? 100 + 9 : v == 1 ? 300 - 9 : 200;
        EXPECT_NEAR(cx, expectX, 6);
        EXPECT_NEAR(cy, expectY, 6);
    }
}

TEST(PageDocumentPainting, TextBoxesBreakLines) {
    // Measures the height of the ink, not of the box. The box is 100 pixels wide and 400 high, so
    // extra lines have room and are not cut off.
    auto height = [](const QString& text, bool wrap) {
        return test::colourBox(pageAt96([&](PageDocument& d) {
                                   d.setFontSize(12);
                                   d.drawTextBox(text, 1500, 1500, 1500, 6000, wrap);
                               }),
                               Qt::black, 100)
            .height();
    };
    const int one = height("■", true);
    // Two lines give more than twice the ink of one because the space between the lines is
    // included.
    EXPECT_GT(height("■\r\n■", true), 2 * one);  // the text's own line break
    // Ten kana in a 100-pixel box break between characters; without wrapping they stay one line.
    const int kana = height("あ", true);
    // Ten kana of 16 pixels need 160, so a box of 100 must break them into two lines. The factors
    // 1.8 and 1.5 tell two lines from one while allowing for kana of different heights.
    EXPECT_GT(height("あいうえおかきくけこ", true), 1.8 * kana);
    EXPECT_LT(height("あいうえおかきくけこ", false), 1.5 * kana);
}

// ---- output files ----

class PageOutput : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests below need no check
        // of their own for poppler.
        if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The page written to the file, by itself or through a PDF printer.
    static bool write(const PageDocument& d, const QString& pdf, bool printer) {
        if (!printer) return d.writePdf(pdf);
        // With the PDF format and a file name QPrinter needs no real printer, so the printing
        // route can be tested on a machine without one.
        QPrinter out(QPrinter::HighResolution);
        out.setOutputFormat(QPrinter::PdfFormat);
        out.setOutputFileName(pdf);
        return PrintDocumentOn(out, d);
    }
    // The fixture is made anew for each test, so each has its own folder, removed with its files
    // at the end.
    QTemporaryDir dir;
};

TEST_F(PageOutput, PdfPageSizesFollowPaperAndOrientation) {
    struct Case {
        int paper, orientation;
        double w, h;
    };
    // Sizes in points, 72 to the inch: A4 is 210 / 25.4 * 72 = 595.28 wide. The tolerance of 0.01
    // is finer than the page in whole twips, as 11906 / 20 = 595.3 would already be 0.02 off, so
    // the file's page has to follow the exact paper size.
    const Case cases[] = {{9, 1, 595.28, 841.89}, {8, 2, 1190.55, 841.89}, {12, 1, 728.5, 1031.8}, {13, 2, 728.5, 515.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper * 10 + c.orientation);
        PageDocument d;
        d.setPaperSize(c.paper);
        d.setOrientation(c.orientation);
        d.startDoc();
        d.endDoc();
        const QString pdf = path(QString("p%1%2.pdf").arg(c.paper).arg(c.orientation));
        ASSERT_TRUE(d.writePdf(pdf));
        const auto [w, h] = test::pdfPageSizePoints(pdf);
        EXPECT_NEAR(w, c.w, 0.01);
        EXPECT_NEAR(h, c.h, 0.01);
    }
}

TEST_F(PageOutput, PdfKeepsTextAsTextInTheEmbeddedFont) {
    PageDocument d;
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    // The name asked for is a Windows font, while the check below expects IPAPGothic in the file,
    // so the substitution is tested along with the embedding.
    d.setFontName("ＭＳ Ｐゴシック");
    d.setFontSize(14);
    d.setTextAlign(7);
    d.drawTextBox("凡例タイトル", 1440, 1440, 4000, 600);
    d.endOverlay();
    const QString pdf = path("text.pdf");
    ASSERT_TRUE(d.writePdf(pdf));
    // Finding the string again shows that the characters went into the file as text and not as
    // outlines or a picture.
    EXPECT_TRUE(test::pdfText(pdf).contains("凡例タイトル"));
    const QStringList fonts = test::pdfFonts(pdf).split('\n');
    bool embedded = false;
    for (const QString& line : fonts) {
        // name type encoding emb sub uni object: "emb" is the fourth column from the end.
        const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        // The columns are counted from the end because the name and type may contain spaces. The
        // object reference is split into two, number and generation, so emb, sub, uni and those
        // two put "emb" at size - 5.
        if (line.contains("IPAPGothic") && cols.size() >= 6 && cols[cols.size() - 5] == "yes") embedded = true;
    }
    EXPECT_TRUE(embedded) << test::pdfFonts(pdf).toStdString();
    // Centred in the box: 1440 + 2000 twips from the left is 172 points.
    EXPECT_NEAR(test::pdfTextBox(pdf).center().x(), 172, 2);
}

// A page at 300 dpi whose overlay is one red rectangle without outline.
void redRectangle(PageDocument& d, const QRectF& twips) {
    d.setResolution(300);
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    // Without an outline the red area ends exactly at the rectangle's corners, which the tests of
    // position rely on.
    d.setPenStyle(5);
    d.setBrushColor(0x0000FF);
    d.drawRect(twips.left(), twips.top(), twips.right(), twips.bottom());
    d.endOverlay();
}

TEST_F(PageOutput, OneInchLandsOnPixel72At72Dpi) {
    PageDocument d;
    redRectangle(d, QRectF(QPointF(1440, 2880), QPointF(2880, 4320)));
    const QString pdf = path("inch.pdf");
    ASSERT_TRUE(d.writePdf(pdf));
    const QRect red = test::colourBox(test::rasterisePdf(pdf, dir.path(), 72), Qt::red);
    // At 72 dpi a pixel is 20 twips, so the corners 1440, 2880 and 2880, 4320 fall on whole pixels
    // 72, 144 and 144, 216. No edge is blended, which is why the comparison can be exact.
    EXPECT_EQ(red, QRect(72, 144, 72, 72));
}

// Twips are twentieths of a point on every paper, through the file and the printer routes:
// to 0.01 % in length, each edge within 0.01 pt of its place.
TEST_F(PageOutput, TwipsAreTwentiethsOfAPoint) {
    struct Case {
        int paper, orientation;
        bool printer;
    };
    const Case cases[] = {{9, 1, false}, {9, 2, false}, {8, 1, false}, {8, 2, false}, {9, 1, true}, {8, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper * 100 + c.orientation * 10 + c.printer);
        PageDocument d;
        d.setPaperSize(c.paper);
        d.setOrientation(c.orientation);
        // Nearly the whole page, so a scale error shows over the longest lengths.
        const QRectF twips(QPointF(1440, 2880), QPointF(d.pageWidth() - 720, d.pageHeight() - 720));
        redRectangle(d, twips);
        const QString pdf = path(QString("twips%1%2%3.pdf").arg(c.paper).arg(c.orientation).arg(c.printer));
        ASSERT_TRUE(write(d, pdf, c.printer));
        const QRectF points = test::pdfFillBox(pdf, Qt::red);
        // The relative limit is the looser one: for A4 upright the width is 487.3 points and 0.01
        // % of it about 0.05. The edge checks below allow 0.01 each and also catch a shift, which
        // the lengths alone would miss.
        EXPECT_NEAR(points.width(), twips.width() / 20, twips.width() / 20 * 1e-4);
        EXPECT_NEAR(points.height(), twips.height() / 20, twips.height() / 20 * 1e-4);
        EXPECT_NEAR(points.left(), 72, 0.01);
        EXPECT_NEAR(points.top(), 144, 0.01);
        EXPECT_NEAR(points.right(), twips.right() / 20, 0.01);
        EXPECT_NEAR(points.bottom(), twips.bottom() / 20, 0.01);
    }
}

// The thinnest pen of every style, on the page's pictures and the PDF: a dashed frame under a
// solid one of the same place (the white ground of the table and picture objects) lies
// wholly within the solid line, and its pattern is as long as on the preview.
TEST_F(PageOutput, ThinPatternsLieWithinTheThinSolidLine) {
    struct Case {
        // Marks and gaps in turn, starting with a mark. A dash is four screen pixels, 3 points, a
        // dot is one and a gap two, so dash-dot repeats after 3 + 1.5 + 0.75 + 1.5 = 6.75 points.
        int style;
        std::vector<double> dashes;  // points: a screen pixel is 0.75 pt
    };
    const Case cases[] = {{PenSolid, {}},
                          {PenDash, {3, 1.5}},
                          {PenDot, {0.75, 1.5}},
                          {PenDashDot, {3, 1.5, 0.75, 1.5}},
                          {PenDashDotDot, {3, 1.5, 0.75, 1.5, 0.75, 1.5}}};
    const QRectF box(QPointF(1440, 1440), QPointF(5760, 2880));  // 1 in, 1 in, 3 in wide
    // The pattern's frame, the solid frame over it, or both.
    const auto page = [&](PageDocument& d, int style, bool pattern, bool solid) {
        d.startDoc();
        d.endDoc();
        d.beginOverlay();
        // One twip is far thinner than a pixel on the devices used here, so the thinnest-pen rule
        // decides what is drawn.
        d.setPenWidthTwips(1);
        if (pattern) {
            d.setPenStyle(style);
            d.setBrushStyle(BrushSolid);
            d.setBrushColor(0xFFFFFF);
            d.drawRect(box.left(), box.top(), box.right(), box.bottom());
        }
        if (solid) {
            d.setPenStyle(PenSolid);
            // The solid frame has no brush, so it lies over the pattern without painting out
            // anything inside it.
            d.setBrushStyle(BrushNone);
            d.drawRect(box.left(), box.top(), box.right(), box.bottom());
        }
        d.endOverlay();
    };
    // The pictures at dpi: a page picture, or the PDF as poppler draws it.
    const auto pictures = [&](int style, bool pdf, int dpi) {
        // The frame with a margin of a tenth of an inch, to keep the pictures small while still
        // showing ink that strays outside the line. At 300 dpi the frame's top is row 300 and the
        // crop begins at row 270.
        const QRect crop = QRectF(box.topLeft() * dpi / 1440, box.bottomRight() * dpi / 1440)
                               .toAlignedRect()
                               .adjusted(-dpi / 10, -dpi / 10, dpi / 10, dpi / 10);
        std::vector<QImage> out;
        // The caller picks the pictures by position, so the order has to stay: both frames, the
        // solid one alone, the pattern alone.
        for (auto [pattern, solid] : {std::pair{true, true}, {false, true}, {true, false}}) {
            PageDocument d;
            page(d, style, pattern, solid);
            if (pdf) {
                const QString file = path(QString("thin%1%2%3.pdf").arg(style).arg(pattern).arg(solid));
                EXPECT_TRUE(d.writePdf(file));
                out.push_back(test::rasterisePdf(file, dir.path(), dpi, crop));
            } else {
                out.push_back(d.pageImage(dpi).copy(crop));
            }
        }
        // The crop's corner goes back with the pictures so that page positions can be turned into
        // positions within them.
        return std::pair{out, crop.topLeft()};
    };
    for (const Case& c : cases) {
        double period = 0;
        for (double d : c.dashes) period += d;
        struct Device {
            const char* name;
            bool pdf;
            int dpi;
        };
        for (const Device& device : {Device{"preview", false, 96}, Device{"picture", false, 300}, Device{"pdf", true, 300}}) {
            SCOPED_TRACE(QString("style %1 on %2").arg(c.style).arg(device.name).toStdString());
            const auto [shots, origin] = pictures(c.style, device.pdf, device.dpi);
            const QImage &both = shots[0], &solid = shots[1], &pattern = shots[2];
            ASSERT_FALSE(both.isNull());
            ASSERT_EQ(both.size(), solid.size());
            // No dark pixel where the solid line leaves the paper white.
            int outside = 0, line = 0;
            for (int y = 0; y < both.height(); ++y)
                for (int x = 0; x < both.width(); ++x) {
                    // The limits differ on purpose: even a faint trace of the solid line counts as
                    // line, while outside it a light grey down to 224 is let through as blending.
                    const bool white = qGray(solid.pixel(x, y)) >= 250;
                    line += !white;
                    outside += white && qGray(both.pixel(x, y)) < 224;
                }
            // A blank solid picture would make the test for strays meaningless, so there has to be
            // a line.
            EXPECT_GT(line, 0);
            EXPECT_EQ(outside, 0);
            // Along the top edge, away from the corners: the starts of the marks, a pattern
            // being dashes.size() / 2 of them.
            const double k = device.dpi / 1440.0;
            // The row of the top edge within the crop: at 300 dpi 300 - 270 = 30.
            const int edge = int(std::lround(box.top() * k)) - origin.y();
            // Four pixels are left off at each end, because the frame's side lines would read as
            // marks there.
            const int from = int(box.left() * k) - origin.x() + 4, to = int(box.right() * k) - origin.x() - 4;
            std::vector<int> starts, ends;
            bool dark = false;
            for (int x = from; x <= to; ++x) {
                int g = 255;
                // The darkest of seven rows is taken, so the line is found even if rounding or
                // smoothing puts it a pixel or more off the computed row.
                for (int y = edge - 3; y <= edge + 3; ++y) g = std::min(g, qGray(pattern.pixel(x, y)));
                // Each change between light and dark notes a position, in starts when a mark
                // begins and in ends when it stops. As dark begins false, a mark already running
                // at the first pixel is noted as starting there.
                if ((g < 192) != dark) (dark ? ends : starts).push_back(x);
                dark = g < 192;
            }
            if (c.dashes.empty()) {
                // The solid line is dark from the first pixel to the last, so it has one start and
                // no end.
                EXPECT_EQ(starts.size(), 1u);  // one line without a gap
                EXPECT_TRUE(ends.empty());
                continue;
            }
            // The first mark may be cut at `from`.
            const std::size_t perPattern = c.dashes.size() / 2, first = starts.front() == from ? perPattern : 0;
            // At least three whole patterns must remain after the skipped one, which also keeps
            // the indexes below in range.
            ASSERT_GT(starts.size(), first + 3 * perPattern);
            // Whole patterns between the first start used and the last. For dash-dot, two marks a
            // pattern, 20 starts with the first 2 skipped give (20 - 1 - 2) / 2 = 8, and the
            // distance runs from start 2 to start 18.
            const std::size_t patterns = (starts.size() - 1 - first) / perPattern;
            const double measured =
                double(starts[first + patterns * perPattern] - starts[first]) / patterns * 72 / device.dpi;
            // Averaging over many patterns shrinks the error of a whole pixel. The 216 point edge
            // holds about 24 of the longest pattern, 9 points, so one pixel of 0.75 points at 96
            // dpi becomes about 0.03. At 300 dpi the limit tightens to about 0.02.
            EXPECT_NEAR(measured, period, 0.03 * 96 / device.dpi + 0.01);
        }
        // The PDF's own pens, on the file and the printer routes: both the thinnest line, the
        // pattern in points.
        for (bool printer : {false, true}) {
            SCOPED_TRACE(QString("style %1 %2").arg(c.style).arg(printer ? "printer" : "file").toStdString());
            PageDocument d;
            page(d, c.style, true, true);
            const QString file = path(QString("pens%1%2.pdf").arg(c.style).arg(printer));
            ASSERT_TRUE(write(d, file, printer));
            const std::vector<test::PdfStroke> strokes = test::pdfStrokes(file);
            // The strokes come in drawing order, the pattern first and the solid frame second. The
            // white ground is a fill and adds none.
            ASSERT_EQ(strokes.size(), 2u);
            // In PDF a line width of 0 means the thinnest line the device can draw, so both frames
            // are equally thin at any resolution and the pattern cannot stick out.
            EXPECT_EQ(strokes[0].width, 0);
            EXPECT_EQ(strokes[1].width, 0);
            EXPECT_TRUE(strokes[1].dashes.empty());
            ASSERT_EQ(strokes[0].dashes.size(), c.dashes.size());
            for (std::size_t i = 0; i < c.dashes.size(); ++i) EXPECT_NEAR(strokes[0].dashes[i], c.dashes[i], 1e-6) << i;
        }
    }
}

TEST_F(PageOutput, UnwritableTargetsReportFailure) {
    PageDocument d;
    d.startDoc();
    d.endDoc();
    // The two failures are a folder that does not exist and a path that is itself a folder. The
    // last call writes the same document successfully, so the failures come from the targets.
    EXPECT_FALSE(d.writePdf("/nonexistent-folder/x.pdf"));
    EXPECT_FALSE(d.writePdf(dir.path()));  // a folder
    EXPECT_TRUE(d.writePdf(path("ok.pdf")));
}

TEST_F(PageOutput, PrintsOnAnInjectedPdfPrinter) {
    PageDocument d;
    d.setPaperSize(8);
    d.setOrientation(2);
    d.setCopies(1);
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    d.drawTextBox("表タイトル", 1440, 1440, 4000, 600);
    d.endOverlay();
    ASSERT_TRUE(write(d, path("printer.pdf"), true));
    const auto [w, h] = test::pdfPageSizePoints(path("printer.pdf"));
    EXPECT_NEAR(w, 1190.55, 0.01);
    EXPECT_NEAR(h, 841.89, 0.01);
    EXPECT_TRUE(test::pdfText(path("printer.pdf")).contains("表タイトル"));
}

TEST_F(PageOutput, ADeviceTheSystemLacksStillPrintsAndKeepsItsName) {
    // The notice and the file route are expected only where there is no printer at all, so the
    // test is skipped on other systems.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this system has printers";
    PageDocument d;
    d.setDevice("\\\\server\\事務所のプリンタ");
    d.startDoc();
    d.endDoc();
    // No printer at all: the PDF-file route, told before the file is asked for.
    DialogRecorder dialogs;
    std::vector<std::pair<MessageBoxRequest, std::size_t>> notices;  // with the dialogs asked before it
    const MessageBoxHandler before = setMessageBoxHandler([&](const MessageBoxRequest& r) {
        // The number of dialogs seen so far is kept with each notice. A count of 0 proves that the
        // user is told about the PDF before being asked for a file name.
        notices.emplace_back(r, dialogs.requests().size());
        return int(ResOk);
    });
    // One answer serves one dialog. The second PrintDocument call below finds none waiting, which
    // counts as the user declining.
    dialogs.answer(DialogAnswer::withPath(path("route.pdf")));
    EXPECT_EQ(PrintDocument(nullptr, d, "印刷"), PrintResult::Printed);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].second, 0u) << "the notice comes first";
    EXPECT_EQ(notices[0].first.style, int(Information));
    EXPECT_EQ(notices[0].first.text, "このシステムにはプリンタがありません（印刷設定のプリンタ「\\\\server\\事務所のプリンタ」"
                                     "もありません）。\r\nページを PDF ファイルに出力します。");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::Save);
    EXPECT_TRUE(dialogs.requests()[0].file.overwritePrompt);
    EXPECT_NEAR(test::pdfPageSizePoints(path("route.pdf")).first, 595.28, 0.01);
    // The stored printer name survives printing by another route, so the setting still holds on a
    // system that has the printer.
    EXPECT_EQ(d.device(), "\\\\server\\事務所のプリンタ");
    // Declined: nothing printed, no failure.
    EXPECT_EQ(PrintDocument(nullptr, d, "印刷"), PrintResult::Cancelled);
    // A file that cannot be written is a failure the caller reports.
    dialogs.answer(DialogAnswer::withPath("/nonexistent-folder/x.pdf"));
    // Failed is kept apart from Cancelled so that the caller can report an error in one case and
    // stay silent in the other.
    EXPECT_EQ(PrintDocument(nullptr, d, "印刷"), PrintResult::Failed);
    // Without a stored printer the notice names none.
    notices.clear();
    // An empty name drops the part in brackets from the notice. No dialog answer is waiting here
    // either, so the result is Cancelled, yet the notice has already been shown.
    d.setDevice(QString());
    EXPECT_EQ(PrintDocument(nullptr, d, "印刷"), PrintResult::Cancelled);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first.text, "このシステムにはプリンタがありません。\r\nページを PDF ファイルに出力します。");
    // The handler refers to local variables of this test, so the previous one has to be back in
    // place before they go.
    setMessageBoxHandler(before);
}

TEST_F(PageOutput, PagePictureAtAResolution) {
    if (!test::haveIdentify()) GTEST_SKIP() << "ImageMagick is not installed";
    PageDocument d;
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    d.setBrushColor(0x0000FF);
    d.drawRect(1440, 1440, 2880, 2880);
    d.endOverlay();
    // The resolution is given for this one picture: 300 dpi here and 96 below, from the same
    // document without opening it again.
    const QImage img = d.pageImage(300);
    EXPECT_EQ(img.size(), QSize(2480, 3508));
    // Pixel 450 at 300 dpi is 1.5 inches or 2160 twips, the middle of the rectangle.
    EXPECT_EQ(QColor(img.pixel(450, 450)), QColor(255, 0, 0));
    ASSERT_TRUE(img.save(path("page.jpg"), "JPEG", 90));
    EXPECT_EQ(test::identifySize(path("page.jpg")), QSize(2480, 3508));
    ASSERT_TRUE(d.pageImage(96).save(path("page.png")));
    EXPECT_EQ(test::identifySize(path("page.png")), QSize(794, 1123));
}

// Not a check: every hatch, pen style and alignment on one page, to look at.
TEST_F(PageOutput, SamplerPageToLookAt) {
    PageDocument d;
    d.startDoc();
    d.endDoc();
    d.beginOverlay();
    for (int s = 0; s <= 7; ++s) {
        d.setBrushStyle(s);
        // Solid gets a light yellow, red and green full in 0x00C0FFFF, and the other codes a dark
        // blue that shows up their lines on white.
        d.setBrushColor(s == 0 ? 0x00C0FFFF : 0x00800000);
        d.setPenStyle(0);
        // Eight boxes 1200 wide at a step of 1350 leave gaps of 150. The last ends at 600 + 7 *
        // 1350 + 1200 = 11250, inside the A4 width of 11906.
        d.drawRect(600 + s * 1350, 600, 600 + s * 1350 + 1200, 1800);
        d.setTextAlign(7);
        d.drawTextBox(QString::number(s), 600 + s * 1350, 1800, 1200, 300);
    }
    for (int s = 0; s <= 4; ++s) {
        d.setPenStyle(s);
        // The width grows with the style code from 0 to 40 twips, so the page shows patterns on
        // thin and on thicker pens.
        d.setPenWidthTwips(s * 10);
        d.drawLine(600, 2500 + s * 300, 6000, 2500 + s * 300);
    }
    d.setPenStyle(0);
    d.setBrushStyle(1);
    for (int a = 0; a <= 8; ++a) {
        d.setTextAlign(a);
        // The grid follows the code, not the place of the text: the second row holds codes 3 to 5,
        // which align to the bottom, and the third codes 6 to 8, which align to the middle.
        const double x = 600 + (a % 3) * 3500, y = 4300 + (a / 3) * 1300;
        d.drawRect(x, y, x + 3300, y + 1200);
        d.drawTextBox(QString("配置 %1").arg(a), x, y, 3300, 1200);
    }
    d.setBrushStyle(7);
    d.setBrushColor(0x000080);
    d.drawEllipse(600, 8500, 4000, 10500);
    d.setBrushStyle(5);
    d.drawPolygon({{5000, 8500}, {9000, 8500}, {7000, 10500}});
    d.endOverlay();
    // With DORN_LOOK_DIR set the page is written there and stays. Otherwise it goes into the
    // temporary folder and is deleted with it.
    const QString out = qEnvironmentVariable("DORN_LOOK_DIR");
    ASSERT_TRUE(d.writePdf(out.isEmpty() ? path("sampler.pdf") : out + "/sampler.pdf"));
}

// ---- print setup ----

TEST(PageDocumentPrintSetup, TheDialogAnswersConfirmedOrNot) {
    PageDocument d;
    d.setDevice("A");
    DialogRecorder dialogs;
    // No answer has been prepared, so the dialog counts as cancelled: the call returns false and
    // the document keeps its printer. The request shows that the dialog was opened with the
    // document's own settings.
    EXPECT_FALSE(ShowPrintSetup(nullptr, d));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].kind, DialogKind::PrintSetup);
    EXPECT_EQ(dialogs.requests()[0].printSetup, (PrintSetupChoice{"A", 9, 1}));
    EXPECT_EQ(d.device(), "A");
    dialogs.answer(DialogAnswer::withPrintSetup({"B", 12, 2}));
    // Once confirmed, printer, paper and orientation are all taken over into the document.
    EXPECT_TRUE(ShowPrintSetup(nullptr, d));
    EXPECT_EQ(d.device(), "B");
    EXPECT_EQ(d.paperSize(), 12);
    EXPECT_EQ(d.orientation(), 2);
}

TEST(PaperTable, CodesAndSizesBothWays) {
    // Going from code to size and back must give the same code for all five papers.
    for (int code : {8, 9, 11, 12, 13}) EXPECT_EQ(PaperCodeOfPageSize(*PageSizeOfPaperCode(code)), code);
    EXPECT_FALSE(PaperCodeOfPageSize(QPageSize(QPageSize::Letter)));
    // ISO B4 is 250 x 353 mm and code 12 the JIS size of 257 x 364 mm, so the two must not be
    // mixed up.
    EXPECT_FALSE(PaperCodeOfPageSize(QPageSize(QPageSize::B4)));  // the ISO size
}

// ---- preview ----

TEST(PagePreview, ClientAndPageTwipsRoundTrip) {
    PageDocument doc;
    PagePreview view;
    view.setDocument(&doc);
    // The scale between client twips and pixels, given explicitly so that the results do not
    // depend on the screen.
    view.setTwipsPerPixel(15);
    // Unscrolled at full size the page begins ten pixels in.
    double x = 0, y = 0;
    // Both arguments are converted in place, so the page's origin goes in and its client position
    // comes out: ten pixels of 15 twips are 150.
    view.pageToClient(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 150);
    for (double zoom : {25.0, 50.0, 75.0, 100.0, 150.0, 400.0})
        for (QPointF scroll : {QPointF(0, 0), QPointF(300, 1500), QPointF(-200, 45), QPointF(12345, 6789)}) {
            SCOPED_TRACE(zoom * 1e6 + scroll.x());
            view.setZoom(zoom);
            view.setScroll(scroll.x(), scroll.y());
            for (QPointF p : {QPointF(0, 0), QPointF(1440, 2880), QPointF(11906, 16838), QPointF(-30, 7.5)}) {
                double cx = p.x(), cy = p.y();
                view.pageToClient(cx, cy);
                // Zoom applies to the page position alone, not to the margin or the scroll. At 50
                // % with a scroll of 300, page x 1440 lands at 150 - 300 + 720 = 570.
                EXPECT_NEAR(cx, 150 - scroll.x() + p.x() * zoom / 100, 1e-9);
                EXPECT_NEAR(cy, 150 - scroll.y() + p.y() * zoom / 100, 1e-9);
                // Converting back must restore the point, also for positions off the page and for
                // negative scrolls.
                view.clientToPage(cx, cy);
                EXPECT_NEAR(cx, p.x(), 1e-9);
                EXPECT_NEAR(cy, p.y(), 1e-9);
            }
        }
}

TEST(PagePreview, MouseComesInClientTwips) {
    PagePreview view;
    view.setTwipsPerPixel(15);
    view.resize(400, 300);
    QSignalSpy down(&view, &PagePreview::mouseDown), up(&view, &PagePreview::mouseUp),
        dbl(&view, &PagePreview::doubleClicked);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 30));
    QTest::mouseRelease(&view, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(40, 10));
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_GE(down.size(), 1);
    // Button, modifiers, then the position in client twips: pixel 20, 30 at 15 twips each is 300,
    // 450. The left button is 1 and the right 2.
    EXPECT_EQ(down[0], (QList<QVariant>{1, 0, 300.0, 450.0}));
    // A double click can bring presses and releases of its own, so the counts are minimums and
    // just the first signal of each kind is compared.
    ASSERT_GE(up.size(), 1);
    // Shift adds 1 and Ctrl adds 2, so both together give 3.
    EXPECT_EQ(up[0], (QList<QVariant>{2, 3, 600.0, 150.0}));
    EXPECT_EQ(dbl.size(), 1);
}

TEST(PagePreview, PointerCodes) {
    PagePreview view;
    const std::pair<int, Qt::CursorShape> cases[] = {{1, Qt::ArrowCursor},    {2, Qt::CrossCursor},     {5, Qt::SizeAllCursor},
                                                     {6, Qt::SizeBDiagCursor}, {7, Qt::SizeVerCursor},  {8, Qt::SizeFDiagCursor},
                                                     {9, Qt::SizeHorCursor},  {0, Qt::ArrowCursor},     {42, Qt::ArrowCursor}};
    for (auto [code, shape] : cases) {
        view.setMousePointer(code);
        // Codes without a shape, such as 42, show the arrow but are still read back as they were
        // set.
        EXPECT_EQ(view.mousePointer(), code);
        EXPECT_EQ(view.cursor().shape(), shape) << code;
    }
    view.setMouseIcon(QCursor(Qt::SplitHCursor));
    // Code 99 selects the cursor given to setMouseIcon.
    view.setMousePointer(99);
    EXPECT_EQ(view.cursor().shape(), Qt::SplitHCursor);
}

TEST(PagePreview, ShowsThePageScaledAndTheItemsAbove) {
    PageDocument doc;
    doc.startDoc();
    doc.endDoc();
    doc.beginOverlay();
    doc.setPenStyle(5);
    doc.setBrushColor(0x0000FF);
    doc.drawRect(1440, 1440, 2880, 2880);  // one inch at one inch
    doc.endOverlay();
    PagePreview view;
    view.setDocument(&doc);
    view.setTwipsPerPixel(15);
    view.setZoom(50);
    // A scroll of 300 twips moves the page up by 20 pixels at any zoom.
    view.setScroll(0, 300);
    view.resize(400, 400);
    const int line = view.addItem(PreviewItem::Shape::Line);
    // Items are placed in client twips and take no part in zoom or scroll: y 3000 is pixel row 200
    // and 6000 is the full 400 pixels across. The width of 0 still draws a line one pixel thick.
    view.item(line) = {PreviewItem::Shape::Line, 0, 3000, 6000, 3000, true, 0xFF0000, 0};
    const int rect = view.addItem(PreviewItem::Shape::Rect);
    // Its visible flag is false, so no green may appear in the picture.
    view.item(rect) = {PreviewItem::Shape::Rect, 300, 300, 900, 900, false, 0x00FF00, 0};
    const QImage shot = view.grab().toImage();
    // Half size: 48 pixels at 10 + 48 across and 10 - 20 + 48 down.
    const QRect red = test::colourBox(shot, Qt::red, 30);
    EXPECT_NEAR(red.left(), 58, 1);
    EXPECT_NEAR(red.top(), 38, 1);
    EXPECT_NEAR(red.width(), 48, 1);
    EXPECT_NEAR(red.height(), 48, 1);
    EXPECT_EQ(test::colourBox(shot, Qt::blue, 30), QRect(0, 200, 400, 1));
    EXPECT_TRUE(test::colourBox(shot, Qt::green, 30).isNull());  // hidden
    // The page begins ten pixels from the left, so this pixel lies beside it and shows the grey
    // ground.
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(128, 128, 128));
}

}  // namespace
}  // namespace dorn::ui
