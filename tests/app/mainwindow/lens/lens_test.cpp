// The magnifier lens on the real control offscreen: the opening scale, the scale box and
// its spins, coalesced mouse moves, the centre kept as doubles, a resize drawing around the
// last centre, and the main window's check mark taken back by the lens's own close box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>

#include <cmath>

#include "app/layers/bridge/modBridge.h"
#include "app/mainwindow/lens/frmZoom.h"
#include "common/ui/formdriver.h"
#include "common/ui/numberbox.h"
#include "tests/app/layers/bridge_fixture.h"

namespace dorn::testing {
namespace {

using mainwindow::frmZoom;

class Lens : public BridgeFixture {
protected:
    int unloads = 0;
    std::unique_ptr<frmZoom> lens;

    void SetUp() override {
        BridgeFixture::SetUp();
        // A filled square of 100 map units around (4000000.25, 2000).
        entry(addLayer("0001", 3)).PgnColor = 0x0000FF;
        entry(1).PgnMode = false;
        entry(1).FillMode = false;
        addFeature("0001", 0, 1, 3, {3999950.25, 4000050.25, 4000050.25, 3999950.25}, {1950, 1950, 2050, 2050});
        modBridge::ApplyLayerSettings(map, 0, false);
        lens = std::make_unique<frmZoom>(map, [this] { ++unloads; });
    }
    void TearDown() override {
        lens.reset();
        BridgeFixture::TearDown();
    }
    // Width in pixels of what is drawn across the middle row of the lens picture.
    int squareWidth() const {
        const QImage& im = lens->ZoomPic->image;
        const int y = im.height() / 2;
        int first = -1, last = -2;
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != qRgb(255, 255, 255)) {
                if (first < 0) first = x;
                last = x;
            }
        return last - first + 1;
    }
};

TEST_F(Lens, OpensAtAQuarterOfTheMainZoom) {
    struct Case {
        std::int32_t zoom, lens;
    };
    for (const Case c : {Case{25000, 6250}, Case{10, 2}, Case{30, 8}, Case{2, 1}}) {
        map.put_Zoom(c.zoom);
        lens->showOwnedBy(nullptr);
        EXPECT_EQ(lens->LensScale, c.lens) << c.zoom;
        EXPECT_EQ(lens->ZoomValue->value().value_or(-1), double(c.lens)) << c.zoom;
        lens->unload();
    }
    EXPECT_EQ(unloads, 4);
}

TEST_F(Lens, DrawsAroundTheCentreAtItsScale) {
    map.put_Zoom(40000);
    lens->showOwnedBy(nullptr);
    const double dpm = lens->ZoomPic->image.dotsPerMeterX();
    lens->DrawLens(4000000.25, 2000);
    EXPECT_EQ(lens->LensX, 4000000.25) << "a single float would lose the quarter";
    const double expected = 100 * dpm / lens->LensScale;
    EXPECT_NEAR(squareWidth(), expected, 2);
    // Typing 0 draws at 1 : 1; the scale box spins by a ninth.
    lens->ZoomValue->setValue(0);
    EXPECT_EQ(lens->LensScale, 1);
    lens->ZoomValue->setValue(10);
    lens->ZoomValue_SpinDown();
    EXPECT_EQ(lens->LensScale, 9);
    lens->ZoomValue_SpinUp();
    EXPECT_EQ(lens->LensScale, 10);
    // A spin past the box's range is refused: scale and view stay.
    lens->ZoomValue->setValue(99999999);
    const int drawn = lens->draws();
    lens->ZoomValue_SpinUp();
    EXPECT_EQ(lens->LensScale, 99999999);
    EXPECT_EQ(lens->draws(), drawn);
    lens->ZoomValue->setValue(20000);
    EXPECT_NEAR(squareWidth(), 100 * dpm / 20000, 2);
    EXPECT_EQ(lens->LensX, 4000000.25) << "a scale change keeps the centre";
    // Cross-hair: a fifth of the picture long, crossing at its centre.
    const QSizeF s = lens->ZoomPic->size();
    EXPECT_NEAR(lens->ZoomPic->lineV.length(), s.height() / 5, 0.01);
    EXPECT_NEAR(lens->ZoomPic->lineH.center().x(), s.width() / 2, 0.01);
}

TEST_F(Lens, MouseMovesAreCoalesced) {
    lens->showOwnedBy(nullptr);
    QApplication::processEvents();
    const int before = lens->draws();
    for (int i = 0; i < 5; ++i) lens->SetLens(4000000.25 + i, 2000);
    EXPECT_EQ(lens->draws(), before) << "nothing drawn inside the burst";
    QApplication::processEvents();
    EXPECT_EQ(lens->draws(), before + 1);
    EXPECT_EQ(lens->LensX, 4000004.25);
}

TEST_F(Lens, ResizingRedrawsAroundTheLastCentre) {
    lens->showOwnedBy(nullptr);
    EXPECT_EQ(lens->LensX, 0);
    EXPECT_EQ(lens->LensY, 0);
    lens->DrawLens(4000000.25, 2000);
    const int before = lens->draws();
    lens->resize(lens->width() + 60, lens->height() + 30);
    EXPECT_GT(lens->draws(), before);
    EXPECT_EQ(lens->LensX, 4000000.25);
    EXPECT_EQ(lens->ZoomPic->width(), lens->width() - 8);
    EXPECT_EQ(lens->ZoomPic->image.width(), lens->ZoomPic->width());
    EXPECT_EQ(lens->ZoomValue->y(), (lens->height() * 15 - 700) / 15);
}

TEST_F(Lens, ItsOwnCloseBoxGivesTheMenuBack) {
    lens->showOwnedBy(nullptr);
    QApplication::processEvents();
    lens->close();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(lens->isLoaded());
    // A move arriving after the close draws nothing.
    const int before = lens->draws();
    lens->SetLens(1, 2);
    QApplication::processEvents();
    EXPECT_EQ(lens->draws(), before);
    // The next switch-on starts afresh.
    lens->showOwnedBy(nullptr);
    EXPECT_EQ(lens->LensX, 0);
}

}  // namespace
}  // namespace dorn::testing
