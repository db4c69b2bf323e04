// The rasters of the map frame, counted on the real control through the recording wrapper:
// what a first and a second pass load and close, the frame's extent against the window's,
// a zoom into range, the layout's own choice for a fresh image, and failing rows.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/print/layout/modPrint.h"
#include "tests/app/print/layout/print_fixture.h"

namespace dorn::testing {
namespace {

class FrameRasters : public PrintFixture {
protected:
    modPrint::RasterMemory memory;
    printobjects::LayoutVisibility visibility;
    // A4 portrait at 96 dots an inch, zoom 5000: 1050 x 1486 map units round (0, 0); the
    // 200 x 100 pixel window at the same zoom covers 1000 x 500.
    modPrint::FrameView frame{0, 0, 5000, 794, 1123, 15, 15};

    void SetUp() override {
        PrintFixture::SetUp();
        G::RasterDrawMode = true;
        map.KvrInitRast(10);
        const std::string png = image("a.png", 4, 4);
        rasterRow(1, "RST0001", png, 0, 0, 10, 10);        // in the window
        rasterRow(2, "RST0001", png, 0, 600, 10, 610);     // in the frame only, below the window
        rasterRow(3, "RST0002", png, -600, 0, -525, 10);   // touches the frame's left edge
        rasterRow(4, "RST0003", png, 100, 100, 110, 110);  // out of its range at 5000
        G::RasterSettings[3].MinScale = 6000;
        visibility = modPrint::LoadPrintLayers(false, 0);
    }
    std::int32_t pass() {
        rec.clear();
        return modPrint::LoadFrameRasters(rec, frame, memory, visibility.Rasters);
    }
};

TEST_F(FrameRasters, TheFirstPassLoadsWhatTheFrameShowsAndTheSecondNothing) {
    EXPECT_EQ(frame.extent(), (modRasterView::Extent{-525, -743, 525, 743}));
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(slotsOf("KvrLoadRast"), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(slotsOf("KvrCloseRast"), (std::vector<std::int64_t>{3, 4}));
    EXPECT_TRUE(loaded(1));
    EXPECT_TRUE(loaded(2)) << "beyond the window but inside the page frame";
    EXPECT_FALSE(loaded(3)) << "touching the frame is not meeting it";
    EXPECT_EQ(rec.callsOf("KvrMapJumpToXY").size(), 1u);
    EXPECT_EQ(map.get_Zoom(), 5000);
    EXPECT_EQ(memory.rect, frame.extent());
    EXPECT_EQ(memory.zoom, 5000);
    EXPECT_TRUE(map.get_MapDraw());

    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(rec.count("KvrLoadRast"), 0);
    EXPECT_TRUE(loaded(1) && loaded(2));
}

TEST_F(FrameRasters, AZoomIntoRangeLoadsImagesInsideTheLastExtent) {
    pass();
    frame.zoom = 6000;
    pass();
    // Image 4 came into its range inside the last extent; image 3 into the wider frame.
    EXPECT_EQ(slotsOf("KvrLoadRast"), (std::vector<std::int64_t>{3, 4}));
    EXPECT_TRUE(loaded(4));
    // A forgotten extent loads everything shown again.
    memory.rect = {};
    pass();
    EXPECT_EQ(slotsOf("KvrLoadRast"), (std::vector<std::int64_t>{1, 2, 3, 4}));
}

TEST_F(FrameRasters, WithRastersLoadedWithTheProjectNothingIsCalled) {
    G::RasterDrawMode = false;
    EXPECT_EQ(pass(), 0);
    EXPECT_TRUE(rec.calls().empty());
}

TEST_F(FrameRasters, AFreshImageShowsAsTheLayoutChooses) {
    visibility.Rasters[1].Draw = false;
    pass();
    ASSERT_TRUE(loaded(1));
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(2));
    for (const auto& c : rec.callsOf("KvrRastSetDispMode")) EXPECT_EQ(c.integer(1), 0) << "slot " << c.integer(0);
}

TEST_F(FrameRasters, FailingRowsAreClosedAndCountedAndTheRestGoesOn) {
    rasterRow(0, "RST9", "x.png", 0, 0, 10, 10);                              // a code of no raster, first in order
    db().Execute("UPDATE [T_ラスタ] SET [FileName]='missing.png' WHERE [No]=2");  // a file not there
    EXPECT_EQ(pass(), 2);
    // Slot 1 is now the bad row; the others moved one down.
    EXPECT_EQ(slotsOf("KvrLoadRast"), (std::vector<std::int64_t>{2}));
    EXPECT_TRUE(loaded(2));
    EXPECT_FALSE(loaded(3));
    const auto closed = slotsOf("KvrCloseRast");
    EXPECT_NE(std::find(closed.begin(), closed.end(), 1), closed.end());
    EXPECT_NE(std::find(closed.begin(), closed.end(), 3), closed.end());
    EXPECT_EQ(memory.zoom, 5000) << "the pass completed";
}

}  // namespace
}  // namespace dorn::testing
