// The real map control drawing into a page: through the document's painter at the
// document's resolution, a feature keeps its printed size on the PDF.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/com/dispatch.h"
#include "common/ui/page_document.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/pdf_probes.h"

namespace dorn::ui {
namespace {

TEST(PageDocumentMap, AFeatureTenMillimetresWideIsTenMillimetresOnPaper) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ctrl->setPixelMetric(3780);
    ctrl->resize(600, 400);
    ctrl->KvrInit();
    ctrl->paintOffscreen();
    ctrl->put_Zoom(1000);
    // A red square of 10 by 10 metres round (100, 200): 10 mm at 1 : 1,000.
    ASSERT_TRUE(ctrl->KvrAddLayer("P", 0, mapcontrol::LTypePolygon, 1));
    ctrl->KvrSetLayColor("P", 0x000000FF);
    ctrl->KvrSetLayColor2("P", 0x000000FF);
    ctrl->KvrSetLayPgnMode("P", 1);
    const double xs[] = {95, 105, 105, 95, 95}, ys[] = {195, 195, 205, 205, 195}, zs[5] = {};
    ASSERT_TRUE(ctrl->KvrAddDatEx("P", 0, 1, 0, xs, ys, zs));
    ctrl->KvrReDraw();

    QTemporaryDir dir;
    for (int dpi : {96, 300}) {
        SCOPED_TRACE(dpi);
        PageDocument doc;
        doc.setResolution(dpi);
        doc.startDoc();
        const int bottom = int(std::lround(doc.pageHeight() / doc.twipsPerDeviceUnitY()));
        const int right = int(std::lround(doc.pageWidth() / doc.twipsPerDeviceUnitX()));
        EXPECT_EQ(doc.mapLayer().size(), QSize(right, bottom));
        ctrl->KvrUserDcDrawEx(doc.painter(), 0, 0, bottom, right, 100, 200, 1000, 0);
        doc.endDoc();
        const QString pdf = dir.filePath(QString("map%1.pdf").arg(dpi));
        ASSERT_TRUE(doc.writePdf(pdf));
        // At 144 dpi 10 mm is 56.7 pixels, within a pixel of the map layer; in the middle of
        // the page (595 x 842 points) within the map's whole metre of its view window.
        const QRect red = test::colourBox(test::rasterisePdf(pdf, dir.path(), 144), Qt::red, 60);
        const double pixel = 144.0 / dpi;
        EXPECT_NEAR(red.width(), 56.7, pixel + 0.5);
        EXPECT_NEAR(red.height(), 56.7, pixel + 0.5);
        EXPECT_NEAR(red.center().x(), 595.28, 5.7);
        EXPECT_NEAR(red.center().y(), 841.89, 5.7);
    }
}

}  // namespace
}  // namespace dorn::ui
