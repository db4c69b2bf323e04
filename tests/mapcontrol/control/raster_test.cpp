// Raster slots and the raster component: placement by two control points, drawing under
// or over the map, and the slot rules.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QImage>
#include <QPainter>

#include "common/com/handles.h"
#include "common/com/registry.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kv4raster/kv4rast.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::mapcontrol {
namespace {

using testing::makeControl;

const QColor kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);

// 100 x 50 pixels in four quadrants: red, green / blue, yellow.
std::string writeQuadrants(const dorn::test::TempDir& dir) {
    QImage img(100, 50, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 50, 25, kRed);
    p.fillRect(50, 0, 50, 25, kGreen);
    p.fillRect(0, 25, 50, 25, kBlue);
    p.fillRect(50, 25, 50, 25, kYellow);
    p.end();
    const std::string path = (dir / "quad.png").string();
    EXPECT_TRUE(img.save(QString::fromStdString(path)));
    return path;
}

// A registry of its own holding the raster component, for the life of the test.
class RasterRegistry {
public:
    explicit RasterRegistry(bool withComponent) {
        old_ = std::getenv("DORN_COM_REGISTRY") ? std::getenv("DORN_COM_REGISTRY") : "";
        const std::string reg = (dir_ / "registry.ini").string();
        setenv("DORN_COM_REGISTRY", reg.c_str(), 1);
        if (withComponent) {
            const std::string cmd = (dorn::test::binDir() / "regsvr").string() + " -s --registry " + reg + " " +
                                    KV4RASTER_LIBRARY;
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
    }
    ~RasterRegistry() { setenv("DORN_COM_REGISTRY", old_.c_str(), 1); }
    const dorn::test::TempDir& dir() const { return dir_; }

private:
    dorn::test::TempDir dir_;
    std::string old_;
};

TEST(RasterComponent, TwoControlPointsPlaceTheImageOnTheMapWindow) {
    dorn::test::TempDir dir;
    auto r = com::makeObject<KV4Rast>();
    EXPECT_FALSE(r->LoadImage(writeQuadrants(dir)));  // not initialised
    ASSERT_TRUE(r->Initialize());
    ASSERT_TRUE(r->LoadImage(writeQuadrants(dir)));
    EXPECT_EQ(r->ImageWidth(), 100);
    EXPECT_EQ(r->ImageHeight(), 50);
    // Pixel (0, 0) at map (1000, 2000), pixel (100, 50) at (1200, 1900): two units a pixel.
    ASSERT_TRUE(r->SetCP1(0, 0, 1000, 2000));
    ASSERT_TRUE(r->SetCP2(100, 50, 1200, 1900));

    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    com::PainterHandle hdc(&p);
    EXPECT_FALSE(r->Draw(hdc.id(), 1000, 2000, 1200, 1900, 0, 0, 200, 100, 0, 0, 1));  // no correction yet
    ASSERT_TRUE(r->CalcCorrect2());
    ASSERT_TRUE(r->Draw(hdc.id(), 1000, 2000, 1200, 1900, 0, 0, 200, 100, 0, 0, 1));
    p.end();
    EXPECT_EQ(target.pixelColor(2, 2), kRed);
    EXPECT_EQ(target.pixelColor(197, 2), kGreen);
    EXPECT_EQ(target.pixelColor(2, 97), kBlue);
    EXPECT_EQ(target.pixelColor(197, 97), kYellow);
    EXPECT_EQ(target.pixelColor(99, 49), kRed);
    EXPECT_EQ(target.pixelColor(100, 50), kYellow);

    // A window twice as wide: the image takes the left half.
    target.fill(Qt::white);
    p.begin(&target);
    com::PainterHandle hdc2(&p);
    ASSERT_TRUE(r->Draw(hdc2.id(), 1000, 2000, 1400, 1800, 0, 0, 200, 100, 0, 0, 1));
    p.end();
    EXPECT_EQ(target.pixelColor(2, 2), kRed);
    EXPECT_EQ(target.pixelColor(98, 48), kYellow);
    EXPECT_EQ(target.pixelColor(102, 2), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(2, 52), QColor(Qt::white));

    EXPECT_FALSE(r->Draw(12345678, 1000, 2000, 1200, 1900, 0, 0, 200, 100, 0, 0, 1));  // unknown handle
    ASSERT_TRUE(r->SetCP2(0, 0, 5, 5));
    EXPECT_FALSE(r->CalcCorrect2());  // both points on one pixel
}

TEST(RasterSlots, SlotsDrawOverOrUnderTheMapWhereTheViewShowsThem) {
    RasterRegistry reg(true);
    const std::string png = writeQuadrants(reg.dir());
    auto c = makeControl(400, 300);
    c->KvrInit();
    c->put_Zoom(1000);
    c->put_AreaLeft(-100000);
    c->put_AreaRight(100000);
    c->put_AreaTop(-100000);
    c->put_AreaBottom(100000);
    c->paintOffscreen();
    ASSERT_TRUE(c->KvrInitRast(100));
    EXPECT_FALSE(c->KvrInitRast(100));  // slots exist: term first
    EXPECT_EQ(c->rasters().count(), 100);
    EXPECT_FALSE(c->KvrLoadRast(100, png));
    ASSERT_TRUE(c->KvrLoadRast(0, png));
    std::int32_t w = 0, h = 0;
    c->KvrGetRastImgSize(0, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    ASSERT_TRUE(c->KvrSetRastCP1(0, 0, 0, 1000, 2000));
    ASSERT_TRUE(c->KvrSetRastCP2(0, 100, 50, 1200, 1900));
    ASSERT_TRUE(c->KvrCalcCorrect2Rast(0));
    // Centre (1100, 1950): the image lands on pixels 100..300 x 100..200.
    c->KvrMapJumpToXY(1100, 1950);
    const QImage& over = c->compositeBuffer();
    EXPECT_EQ(over.pixelColor(102, 102), kRed);
    EXPECT_EQ(over.pixelColor(297, 197), kYellow);
    EXPECT_EQ(over.pixelColor(98, 150), QColor(Qt::white));
    EXPECT_EQ(c->layerBuffer().pixelColor(102, 102), QColor(Qt::white));  // over the map

    c->KvrDspRastMode(false);  // under the layers: into the layer buffer
    c->KvrReDraw();
    EXPECT_EQ(c->layerBuffer().pixelColor(102, 102), kRed);
    c->KvrRastSetDispMode(0, false);
    c->KvrReDraw();
    EXPECT_EQ(c->compositeBuffer().pixelColor(102, 102), QColor(Qt::white));
    c->KvrRastSetDispMode(0, true);
    ASSERT_TRUE(c->KvrCloseRast(0));
    c->KvrReDraw();
    EXPECT_EQ(c->compositeBuffer().pixelColor(102, 102), QColor(Qt::white));  // closed: draws nothing

    EXPECT_TRUE(c->KvrTermRast());
    EXPECT_FALSE(c->KvrTermRast());
    EXPECT_EQ(c->rasters().count(), 0);

    // Initialising the control releases slots a host forgot.
    ASSERT_TRUE(c->KvrInitRast(3));
    c->KvrInit();
    EXPECT_EQ(c->rasters().count(), 0);
    EXPECT_EQ(c->rasters().allocated(), 0);
}

TEST(RasterSlots, MissingComponentAndBadSlots) {
    RasterRegistry reg(false);
    ui::MessageBoxRecorder boxes;
    auto c = makeControl();
    c->KvrInit();
    EXPECT_FALSE(c->KvrTermRast());  // no slots
    EXPECT_FALSE(c->KvrLoadRast(0, "x.png"));
    ASSERT_TRUE(c->KvrInitRast(2));
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(c->KvrLoadRast(0, "x.png"));
    ASSERT_EQ(boxes.boxes().size(), 2u);  // each time
    EXPECT_EQ(boxes.boxes()[0].text, "KV4Raster.DLL をレジストリ登録して下さい。");
    EXPECT_EQ(c->rasters().slot(0)->created, 0);

    // A slot never created answers TRUE and does nothing; out of range is FALSE.
    EXPECT_TRUE(c->KvrSetRastCP1(1, 0, 0, 1, 1));
    EXPECT_TRUE(c->KvrCloseRast(1));
    EXPECT_FALSE(c->KvrSetRastCP1(2, 0, 0, 1, 1));
    EXPECT_FALSE(c->KvrCalcCorrect2Rast(-1));
    std::int32_t w = 7, h = 8;
    c->KvrGetRastImgSize(5, w, h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);

    ASSERT_TRUE(c->KvrTermRast());
    boxes.clear();
    EXPECT_FALSE(c->KvrInitRast(-1));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "ERROR 6410 : Raster area allocation error!");
}

TEST(RasterSlots, FailedLoadAndCorrectionAreReported) {
    RasterRegistry reg(true);
    auto c = makeControl();
    c->KvrInit();
    ASSERT_TRUE(c->KvrInitRast(1));
    EXPECT_FALSE(c->KvrLoadRast(0, (reg.dir() / "missing.png").string()));
    EXPECT_EQ(c->rasters().slot(0)->created, 1);
    EXPECT_EQ(c->rasters().slot(0)->display, 0);  // nothing loaded, nothing shown
    EXPECT_FALSE(c->KvrCalcCorrect2Rast(0));      // no control points
}

}  // namespace
}  // namespace dorn::mapcontrol
