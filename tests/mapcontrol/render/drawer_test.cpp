// The visibility pass, the layer loop and the drawers' rules that pictures do not pin down.

#include "render_fixture.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

namespace dorn::mapcontrol::test {
namespace {

// Masks off the alpha byte, which Format_RGB32 pixels carry as 0xFF, so results compare directly
// with plain 0xRRGGBB values such as kWhite.
QRgb at(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
constexpr QRgb kWhite = 0xFFFFFF;

TEST(VisibilityPass, HiddenLayersAndFarGroupsAreLeftOut) {
    Scene s;
    s.layer("NEAR", LTypeLine, 1);
    s.datum("NEAR", {{10, -10}, {50, -50}});
    s.layer("FAR", LTypeLine, 2);
    s.datum("FAR", {{90000, -90000}, {90050, -90050}});
    s.layer("OFF", LTypeLine, 3);
    s.datum("OFF", {{10, -10}, {50, -50}});
    s.store.SetLayerDisplay("OFF", 0);
    // Looked up once all three layers are filled; the same reference is then read after draw() to
    // see what the pass wrote.
    auto& far = s.store.groupMutable(s.store.FindGroupSlot("FAR", 1));
    far.data[0].drawn = 7;  // kept while the group is out of view
    s.draw();
    EXPECT_EQ(s.store.group(s.store.FindGroupSlot("NEAR", 1)).inView, 1);
    EXPECT_EQ(far.inView, 0);
    EXPECT_EQ(far.data[0].drawn, 7);
    EXPECT_EQ(s.store.group(s.store.FindGroupSlot("OFF", 1)).inView, 0);
}

TEST(VisibilityPass, DataOutsideAPartlyShownGroupAreNotInView) {
    Scene s;
    s.layer("L", LTypeLine, 1);
    s.datum("L", {{10, -10}, {50, -50}});
    // This line widens the group far beyond the window while the first one keeps it partly in
    // view, so the two data have to be told apart one by one.
    s.datum("L", {{20000, -20000}, {20050, -20050}});
    s.draw();
    const auto& g = s.store.group(s.store.FindGroupSlot("L", 1));
    EXPECT_EQ(g.data[0].inView, 1);
    EXPECT_EQ(g.data[1].inView, 0);
}

TEST(VisibilityPass, RotatedWindowReachesItsCorners) {
    Scene s;
    s.layer("L", LTypePoint, 1);
    s.layer("M", LTypePoint, 2);
    s.datum("M", {{-300, 300}});  // keeps the group wider than the window
    // Just outside the unrotated window's top-right corner, inside the rotated one.
    s.store.AddDatum("L", 1, 99, 0);
    s.store.AddDatumPoint("L", 1, 99, 205, 30, 0);
    // Stretches the group of L far beyond the window; without it the group would hold only the
    // point under test, data[0].
    s.datum("L", {{-2000, 2000}});
    s.store.view().Rotate = 30;
    s.draw();
    const auto& g = s.store.group(s.store.FindGroupSlot("L", 1));
    EXPECT_EQ(g.data[0].inView, 1);
}

TEST(LayerLoop, SmallerDisplayIndexEndsOnTop) {
    // A is created first in both rounds and only the display indexes change places, so a loop that
    // followed creation order would fail one of them.
    for (bool swap : {false, true}) {
        Scene s;
        s.layer("A", LTypePolygon, swap ? 2 : 1);
        s.layer("B", LTypePolygon, swap ? 1 : 2);
        for (const char* c : {"A", "B"}) {
            s.L(c).fillMode = 1;
            s.datum(c, {{10, -10}, {100, -10}, {100, -100}, {10, -100}, {10, -10}});
        }
        s.L("A").color = 0x0000FF;
        s.L("B").color = 0x00FF00;
        const QImage img = s.draw();
        // COLORREF keeps red in the low byte, so A's 0x0000FF reads back as 0xFF0000, while B's
        // green is the same in both layouts. Without the swap A has index 1 and must be on top.
        EXPECT_EQ(at(img, 50, 50), swap ? 0x00FF00u : 0xFF0000u);
    }
}

TEST(Drawers, SkipRulesAndHiddenSubLayers) {
    Scene s;
    s.layer("L", LTypeLine, 1);
    s.L("L").color = 0;
    // The fourth argument, 0, hides sub-layer 5. Only the datum moved into it below is affected;
    // the others stay outside it.
    s.store.SetSubLayer("L", "hidden", 5, 0, 0, 1, 0xFF, 0);
    const int tagged = s.datum("L", {{10, -20}, {190, -20}});
    const int minus = s.datum("L", {{10, -40}, {190, -40}});
    const int hidden = s.datum("L", {{10, -60}, {190, -60}});
    const int dot = s.datum("L", {{100, -100}, {100.2, -100.2}});
    // The lines at y 20, 40 and 60 each drop out for a reason of their own: an info value of 3, an
    // info value of -1, and a hidden sub-layer. Each is checked at its middle, x = 100.
    s.store.SetDatumInfoEx("L", 1, tagged, 3, 0);
    s.store.SetDatumInfoEx("L", 1, minus, -1, 0);
    s.store.SetDatumSubLayer("L", 1, hidden, 5);
    s.store.lineTagMode = 1;
    const QImage img = s.draw();
    EXPECT_EQ(at(img, 100, 20), kWhite);
    EXPECT_EQ(at(img, 100, 40), kWhite);
    EXPECT_EQ(at(img, 100, 60), kWhite);
    EXPECT_EQ(at(img, 100, 100), kWhite);  // all on one pixel: nothing drawn
    const auto& g = s.store.group(s.store.FindGroupSlot("L", 1));
    // Neither of these two data leaves a pixel, yet their flags differ: 0 for the one in the
    // hidden sub-layer, 1 for the line that shrinks to a single pixel.
    EXPECT_EQ(g.data[2].drawn, 0);
    EXPECT_EQ(g.data[3].drawn, 1);  // as the visibility pass left it
    (void)dot;
}

TEST(Drawers, SymbolSizeBands) {
    // The pairs straddle the band edges. An edge belongs to the larger symbol: zoom 5000 still
    // gives 9 and 5001 gives 7.
    for (auto [zoom, s] : {std::pair{5000, 9}, {5001, 7}, {7000, 7}, {7001, 6}, {3000, 10}, {50001, 2}, {30001, 3}})
        EXPECT_EQ(CMapDrawer::SymbolSize(zoom, 1), s) << zoom;
    // The second argument multiplies the size of the band: 9 at zoom 5000 times 6 is 54.
    EXPECT_EQ(CMapDrawer::SymbolSize(5000, 6), 54);
    for (auto [zoom, s] : {std::pair{100001, 1}, {100000, 2}, {50001, 2}, {50000, 3}})
        EXPECT_EQ(CMapDrawer::MarkerSize(zoom, 1), s) << zoom;
}

TEST(Drawers, MeshOfOneRowIsNotDrawn) {
    Scene s;
    s.layer("M", LTypeMesh, 1);
    std::vector<double> x{20, 70, 120}, y{-50, -50, -50}, z{0, 0, 0};
    s.store.AddDatum("M", 1, 1, 0);
    // The store accepts a mesh of 3 columns and 1 row, so leaving it out is up to the drawing,
    // which also has to report drawn as 0.
    ASSERT_TRUE(s.store.AddMeshDatum("M", 1, 1, 3, 1, x, y, z));
    const QImage img = s.draw();
    EXPECT_EQ(at(img, 70, 50), kWhite);
    EXPECT_EQ(s.store.group(0).data[0].drawn, 0);
}

// The temporary folder is a member, so the picture files outlast each drawWith() call that reads
// them. Every call builds its own Scene, which lets one test draw several pictures or scale ranges
// independently.
class Bitmaps : public ::testing::Test {
protected:
    // 4 x 4 blue picture with a white centre of 2 x 2.
    std::string picture(const std::string& name) {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 3; ++x) img.setPixel(x, y, qRgb(255, 255, 255));
        const std::string path = (dir / name).string();
        // The format is named outright, so the content is BMP data whatever the case of the
        // extension in the name.
        img.save(QString::fromStdString(path), "BMP");
        return path;
    }
    QImage drawWith(const std::string& file, double mn, double mx) {
        Scene s;
        // Index 2 puts the green background beneath the point layer, which has index 1.
        s.layer("BG", LTypePolygon, 2);
        s.L("BG").color = 0x00FF00;
        s.L("BG").fillMode = 1;
        s.datum("BG", {{0, 0}, {200, 0}, {200, -150}, {0, -150}, {0, 0}});
        s.layer("P", LTypePoint, 1);
        s.datum("P", {{100, -75}});
        // At scale 1 the 4 x 4 file is drawn 20 x 20 around (100, 75), so it spans 90..110 by
        // 65..85. Each source pixel covers 5 x 5, which puts the blue rim at (92, 67) and the
        // white middle at 95..105 by 70..80.
        s.store.SetLayerImage("P", file, "", 20, 20, mn, mx);
        s.store.ShowLayerImage("P", 1);
        return s.draw();
    }
    dorn::test::TempDir dir;
};

TEST_F(Bitmaps, WhiteShowsTheMapUpperCaseBmpDrawnPngNot) {
    const QImage img = drawWith(picture("sym.BMP"), 0.5, 2.0);
    EXPECT_EQ(at(img, 92, 67), 0x0000FFu);
    EXPECT_EQ(at(img, 100, 75), 0x00FF00u);  // the white middle lets the map through
    const std::string png = (dir / "sym.png").string();
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(png), "PNG");
    // The BMP was blue at this spot; with the PNG the green background has to remain.
    EXPECT_EQ(at(drawWith(png, 0.5, 2.0), 92, 67), 0x00FF00u);
}

TEST_F(Bitmaps, ScaleIsClampedIntoTheLayerRange) {
    // k is 1 here: a range of 0.5 .. 0.5 halves the 20-pixel picture, 2 .. 2 doubles it.
    const std::string f = picture("s.bmp");
    const QImage half = drawWith(f, 0.5, 0.5);
    EXPECT_EQ(at(half, 96, 71), 0x0000FFu);  // 10 x 10 from (95, 70)
    // Blue at full size, but outside the halved picture, so the background shows.
    EXPECT_EQ(at(half, 92, 67), 0x00FF00u);
    const QImage twice = drawWith(f, 2.0, 2.0);
    // A 20-pixel picture would start at (90, 65), so blue here can only come from the doubled one.
    EXPECT_EQ(at(twice, 81, 56), 0x0000FFu);  // 40 x 40 from 80
}

TEST(Overlays, LaterCoversEarlierAndTopIdIsDrawnAgain) {
    for (bool top : {false, true}) {
        Scene s;
        int ids[2];
        const COLORREF colours[2] = {0x0000FF, 0x00FF00};
        for (int i = 0; i < 2; ++i) {
            ids[i] = s.store.AddOverlayObject(LTypePolygon, 0, colours[i], 1);
            // The rectangles span x 10..110 and 30..130, so the pixel checked at (60, 50) lies in
            // both and shows whichever was painted last.
            for (auto [x, y] : {std::pair{10.0 + i * 20, 10.0}, {110.0 + i * 20, 10.0}, {110.0 + i * 20, 90.0},
                                {10.0 + i * 20, 90.0}, {10.0 + i * 20, 10.0}})
                s.store.AddOverlayPoint(ids[i], x, -y);
        }
        // Without this the second object, green, ends on top; naming the first one brings its red
        // back over it.
        if (top) s.store.SetOrgTopDrawID(ids[0]);
        const QImage img = s.draw();
        EXPECT_EQ(at(img, 60, 50), top ? 0xFF0000u : 0x00FF00u);
    }
}

}  // namespace
}  // namespace dorn::mapcontrol::test
