// One page with a legend, a text box, a table, a scale bar, a north arrow and a picture
// report, written as PDF and read back with poppler's tools: the texts, the scale bar
// measured on paper, and the legend's line sample where it belongs.

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsPicReport.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "tests/app/printobjects/objects/map_fixture.h"
#include "tests/support/pdf_probes.h"

namespace dorn::printobjects {
namespace {

using ObjectsPdf = MapPageFixture;

TEST_F(ObjectsPdf, OneOfEachObject) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    // The line samples at printer resolution, as a print would make them.
    page.setResolution(300);
    page.startDoc();
    page.endDoc();
    clsLegend legend;
    bind(legend);
    // A third row of the ticked line type, three rows of 585 twips as the two default ones.
    legend.Left = 1440, legend.Top = 8000, legend.Height = 2085;
    legend.AddList("崖", 2, 3, 0xFF00FF, "");
    clsText text;
    init(text);
    text.Left = 1440, text.Top = 1440, text.Text = "本文の一行目\r\n二行目";
    clsTable table;
    init(table);
    table.Left = 5000, table.Top = 1440, table.SetText(1, 1, "タイトル1");
    clsScale scale;
    init(scale);
    scale.Left = 1440, scale.Top = 4000, scale.Show = true, scale.Zoom = 10000, scale.ShowBorder = true;
    clsNorth north;
    init(north);
    north.Left = 5000, north.Top = 4000, north.Show = true, north.setAngle(30);
    clsPicReport report;
    init(report);
    report.Left = 5000, report.Top = 8000;
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(QColor(40, 90, 200));
    report.ImgFileName = (dir.path() + "/photo.png").toStdString();
    ASSERT_TRUE(photo.save(QString::fromStdString(report.ImgFileName)));
    report.ClearHeader();
    report.AddHeader("撮影日", "2026/12/17");
    report.Text1 = "写真の説明";

    page.beginOverlay();
    for (PrintObject* o : std::initializer_list<PrintObject*>{&legend, &text, &table, &scale, &north, &report}) o->Draw();
    page.endOverlay();
    const QString out = qEnvironmentVariable("DORN_LOOK_DIR");
    const QString pdf = (out.isEmpty() ? dir.path() : out) + "/objects.pdf";
    ASSERT_TRUE(page.writePdf(pdf));

    const QString words = test::pdfText(pdf);
    for (const char* w : {"凡例タイトル", "項目１", "項目２", "崖", "テキストタイトル", "本文の一行目", "表タイトル", "タイトル1",
                          "300m", "1 : 10000", "タイトル2", "撮影日", "写真の説明"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(w))) << w;

    // The legend's red line sample runs from 200 to 800 twips right of its left edge at
    // 622.5 below its top: at 144 dpi, 10 twips a pixel, x 164-224 on row 862.
    const QImage shown = test::rasterisePdf(pdf, dir.path(), 144);
    ASSERT_FALSE(shown.isNull());
    QRect red;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60) red |= QRect(x, y, 1, 1);
        }
    EXPECT_NEAR(red.left(), 164, 2);
    EXPECT_NEAR(red.right(), 224, 3);
    EXPECT_NEAR(red.center().y(), 862, 1);
    EXPECT_LE(red.height(), 3);
    // The ticks of the third row stand off its line, 1755 twips below the legend's top.
    QRect magenta;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (qRed(c) > qGreen(c) + 60 && qBlue(c) > qGreen(c) + 60) magenta |= QRect(x, y, 1, 1);
        }
    EXPECT_NEAR(magenta.left(), 164, 3);
    EXPECT_NEAR(magenta.right(), 224, 3);
    EXPECT_GE(magenta.height(), 4);
    EXPECT_TRUE(magenta.contains(194, 975));
    // The report's picture, its aspect kept in the left part under the header row.
    const QRect blue = test::colourBox(shown, QColor(40, 90, 200), 20);
    EXPECT_GT(blue.width(), 100);
    EXPECT_TRUE(QRect(500, 800, 225, 300).contains(blue)) << blue.x() << "," << blue.y() << " " << blue.width() << "x"
                                                          << blue.height();

    // The heavy bar line is the one 30-twip stroke of the page: 300 m at 1 : 10000 is 30 mm.
    const QString doc = test::pdfSvg(pdf);
    const QRegularExpression bar(
        R"(stroke-width:30;[^"]*" d="M ([\d.]+) ([\d.]+) L ([\d.]+) ([\d.]+) " transform="matrix\(([\d.]+),)");
    const auto m = bar.match(doc);
    ASSERT_TRUE(m.hasMatch());
    const double points = (m.captured(3).toDouble() - m.captured(1).toDouble()) * m.captured(5).toDouble();
    EXPECT_NEAR(points * 25.4 / 72, 30.0, 0.01);
    EXPECT_NEAR(m.captured(2).toDouble(), m.captured(4).toDouble(), 1e-6);
}

}  // namespace
}  // namespace dorn::printobjects
