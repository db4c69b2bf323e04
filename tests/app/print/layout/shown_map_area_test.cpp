// The output page's map frame drawn only where the margins leave it to show: lines across the
// margins' edge are drawn, lines wholly under the white are left out, and the page picture
// and the PDF's pages are those of the frame drawn whole, pixel for pixel.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <ostream>
#include <random>

#include "app/print/layout/layout_output.h"
#include "common/ui/page_document.h"
#include "tests/app/print/layout/print_fixture.h"
#include "tests/support/pdf_probes.h"

namespace dorn::testing {
namespace {

using namespace printobjects;

// Pixels of the image in the rectangle that are not white.
int inkIn(const QImage& img, const QRect& r) {
    int n = 0;
    const QRect in = r & img.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

class ShownMapArea : public PrintFixture {
protected:
    PrintLayout doc;
    std::int32_t nextId = 1;

    // An A4 page at zoom 10000 round (0, 0): 2100 x 2970 map units, 2480 x 3508 pixels at
    // 300 dots an inch, with margins and their frame.
    void SetUp() override {
        PrintFixture::SetUp();
        addLayer("ROAD", 2);
        map.KvrAddLayer("ROAD", 1, 2, 10);
        // A colour, not a grey: the PDF's picture keeps colour at half the resolution.
        map.KvrSetLayColor("ROAD", 0x2040E0);
        doc.Zoom = vb::Currency::fromDouble(10000);
        doc.MarginShow = doc.MarginType = true;
    }
    void line(const std::vector<double>& x, const std::vector<double>& y) {
        ASSERT_TRUE(map.KvrAddDatEx("ROAD", 1, nextId++, 0, x, y, std::vector<double>(x.size(), 0.0)));
    }
    // The lines: one across the left margin's edge, one wholly in the left margin, one in the
    // top margin, one across the bottom right corner and `random` more over the whole page
    // and past it, enough of them to be drawn in bands on worker threads.
    void lines(int random) {
        line({-1000, -900}, {0, 10});
        line({-1040, -1010, -1020}, {200, 260, 300});
        line({0, 50}, {1450, 1470});
        line({900, 1000, 1060}, {-1300, -1400, -1500});
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> x(-1150, 1150), y(-1600, 1600), d(-20, 20);
        for (int k = 0; k < random; ++k) {
            std::vector<double> xs{x(rng)}, ys{y(rng)};
            for (int i = 1; i < 8; ++i) xs.push_back(xs.back() + d(rng)), ys.push_back(ys.back() + d(rng));
            line(xs, ys);
        }
        map.KvrSetLayDspMode("ROAD", true);
        map.KvrSortLayer();
        doc.Visibility = modPrint::LoadPrintLayers(false, 0);
    }
    // The page as outputs drew it before the frame was cut to what shows: the whole frame,
    // then the margins and objects over it.
    std::unique_ptr<ui::PageDocument> wholeFrame() {
        auto page = std::make_unique<ui::PageDocument>();
        modPrintOutput::SetUpPage(*page, doc);
        page->setResolution(300);
        modPrint::RasterMemory raster;
        modPrintOutput::DrawMapFrame(*page, doc, modPrintOutput::VisibilityOf(doc), map, raster);
        modPrintOutput::DrawObjects(*page, doc);
        return page;
    }
};

struct Case {
    int random;                          // lines beside the four placed ones
    std::int32_t left, right, top, bottom;  // margins, millimetres
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.random << " lines, margins " << c.left << " " << c.right << " " << c.top << " " << c.bottom;
}

// With a few lines the frame's painter strokes them; with thousands, the bands do. The
// editor's margins, and margins whose edges fall on the first or last pixels of the PDF
// picture's blocks, where a shown pixel takes its colour from the next block too.
class ShownMapAreaLines : public ShownMapArea, public ::testing::WithParamInterface<Case> {};

TEST_P(ShownMapAreaLines, ThePagePictureAndThePdfAreThoseOfTheWholeFrame) {
    ASSERT_TRUE(test::havePoppler());
    const Case& c = GetParam();
    doc.MLeft = c.left;
    doc.MRight = c.right;
    doc.MTop = c.top;
    doc.MBottom = c.bottom;
    lines(c.random);
    const auto whole = wholeFrame();
    const QImage wholePicture = whole->pageImage(300);
    modPrintOutput::OutputPage out(doc, modPrintOutput::VisibilityOf(doc), &map, 300);
    const QRect area = modPrintOutput::ShownMapArea(out.page(), doc);
    ASSERT_FALSE(area.isEmpty());
    ASSERT_EQ(out.page().mapLayer().size(), QSize(2480, 3508));

    // The line in the left margin and the one in the top margin are in the whole frame's map
    // layer and nowhere in the cut one's.
    const QImage& cut = out.page().mapLayer();
    EXPECT_GT(inkIn(whole->mapLayer(), QRect(5, 1390, 50, 135)), 0);
    EXPECT_GT(inkIn(whole->mapLayer(), QRect(1235, 10, 75, 40)), 0);
    int outside = 0;
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) outside += !area.contains(x, y) && (cut.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_EQ(outside, 0);
    // The line across the left margin's edge shows inside it.
    EXPECT_GT(inkIn(out.page().pageImage(300), QRect(120, 1735, 60, 30)), 0);

    EXPECT_EQ(test::differingPixels(out.page().pageImage(300), wholePicture), 0);
    // The PDF read back at its own resolution and at a screen's, where the margins' edges
    // fall between pixels of the map layer.
    const QString dir = QString::fromStdString(files.path().string());
    const QString cutPdf = QString::fromStdString((files / "cut.pdf").string());
    const QString wholePdf = QString::fromStdString((files / "whole.pdf").string());
    ASSERT_TRUE(out.page().writePdf(cutPdf));
    ASSERT_TRUE(whole->writePdf(wholePdf));
    for (const int dpi : {300, 96}) {
        const QImage a = test::rasterisePdf(cutPdf, dir, dpi);
        const QImage b = test::rasterisePdf(wholePdf, dir, dpi);
        ASSERT_FALSE(a.isNull()) << dpi;
        EXPECT_EQ(test::differingPixels(a, b), 0) << dpi;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ShownMapAreaLines,
                         ::testing::Values(Case{0, 10, 10, 15, 13}, Case{1000, 10, 10, 15, 13}, Case{1000, 7, 7, 7, 17}));

// Margins that leave the whole page to the map, none shown, or margins meeting across the
// page: the frame is drawn whole.
TEST_F(ShownMapArea, TheWholePageWhereTheMarginsHideNothingOrEverything) {
    struct Margins {
        bool show;
        std::int32_t left, right;
    };
    for (const Margins& c : {Margins{false, 10, 10}, Margins{true, 0, 0}, Margins{true, -5, -5}, Margins{true, 120, 100}}) {
        doc.MarginShow = c.show;
        doc.MLeft = c.left;
        doc.MRight = c.right;
        doc.MTop = doc.MBottom = c.left;
        ui::PageDocument page;
        modPrintOutput::SetUpPage(page, doc);
        page.setResolution(300);
        EXPECT_TRUE(modPrintOutput::ShownMapArea(page, doc).isEmpty()) << c.show << " " << c.left << " " << c.right;
    }
}

}  // namespace
}  // namespace dorn::testing
