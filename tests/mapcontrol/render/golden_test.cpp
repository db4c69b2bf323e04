// Fixture scenes drawn offscreen and compared pixel by pixel with tests/data/render/.
// Map (x, -y) lands on pixel (x, y): one map unit a pixel, view origin at (0, 0).

#include "render_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace dorn::mapcontrol::test {
namespace {

// Grey "raster" under the map, to show the mask fill.
class GreyRaster : public RasterPainter {
public:
    void drawRasters(QPainter& dc, double, double, const IntRect&, const IntRect&, const IntRect&, double,
                     double) override {
        // Fills only the top 75 rows, so a shape reaching further down shows its fill over grey
        // and over bare white in the same picture.
        dc.fillRect(QRect(0, 0, 200, 75), QColor(128, 128, 128));
    }
};

void pointSymbols(Scene& s) {
    // Every symbol shape, one layer each; the last one is selected.
    const int types[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 9999, 7};
    // The bound has to match the number of entries in types, and the layer codes run from P0 to
    // P10.
    for (int i = 0; i < 11; ++i) {
        std::string code = "P";
        code += std::to_string(i);
        s.layer(code, LTypePoint, i + 1);
        s.L(code).pointType = types[i];
        // As COLORREF values, even layers come out red and odd ones green, so neighbours in a row
        // differ.
        s.L(code).color = 0x00FF00 * (i % 2) + 0x0000FF * ((i + 1) % 2);
        // Five symbols to a row, 35 apart. Entry 8 would land at (130, 60) but is moved down to y
        // = 120, away from its neighbours; entry 10 starts the third row at (25, 95).
        const double x = 25 + (i % 5) * 35, y = i == 8 ? 120 : 25 + (i / 5) * 35;
        s.datum(code, {{x, -y}});
    }
    s.store.activeColor = 0xFF00FF;
    // The id is written out as 11, the number of data the loop has made, where lines() passes on
    // the value returned by datum().
    s.store.SetActiveDatum("P10", 1, 11);
}

void hatches(Scene& s) {
    for (int t = 0; t < 8; ++t) {
        std::string code = "H";
        code += std::to_string(t);
        s.layer(code, LTypePolygon, t + 1);
        s.L(code).polygonType = t;
        s.L(code).color = 0xC00000;
        s.L(code).color2 = 0x000000;
        s.L(code).outlineMode = 0;
        s.L(code).fillMode = 1;
        // Four columns and two rows of 40 x 50 boxes: type 5 falls in column 1 of row 1, so its
        // corner is at (55, 70).
        const double x = 10 + (t % 4) * 45, y = 10 + (t / 4) * 60;
        s.datum(code, {{x, -y}, {x + 40, -y}, {x + 40, -(y + 50)}, {x, -(y + 50)}, {x, -y}});
    }
}

void maskAndCopy(Scene& s) {
    // Static because the buffers are handed its address here and use it in draw(), after this
    // function has returned.
    static GreyRaster grey;
    s.buffers.setRasterPainter(&grey);
    s.buffers.display.rasterOverMap = 0;
    for (int m = 0; m < 2; ++m) {
        const std::string code = m ? "COPY" : "MASK";
        s.layer(code, LTypePolygon, m + 1);
        s.L(code).color = 0x0000FF;
        // Mode 0 combines the fill with what lies beneath by AND, mode 1 paints over it.
        s.L(code).fillMode = static_cast<std::uint8_t>(m);
        s.L(code).outlineMode = 1;
        // MASK spans x 20..90 and COPY 110..180. Both run from y 40 to 110 and so cross the lower
        // edge of the raster at 75.
        const double x = 20 + m * 90;
        s.datum(code, {{x, -40}, {x + 70, -40}, {x + 70, -110}, {x, -110}, {x, -40}});
    }
}

void holes(Scene& s) {
    s.layer("HOLE", LTypePolygon, 1);
    s.L("HOLE").color = 0x008000;
    s.L("HOLE").color2 = 0;
    s.L("HOLE").outlineMode = 0;
    s.L("HOLE").fillMode = 1;
    // One datum holds both rings, one after the other. Each ring repeats its first point to close,
    // so the inner one begins at the sixth point.
    s.datum("HOLE", {{20, -20}, {180, -20}, {180, -130}, {20, -130}, {20, -20},
                     {60, -50}, {140, -50}, {140, -100}, {60, -100}, {60, -50}});
}

void circlesEllipses(Scene& s) {
    s.layer("CIR", LTypeCircle, 1);
    s.L("CIR").color = 0xFF8000;
    s.L("CIR").color2 = 0;
    s.L("CIR").outlineMode = 0;
    s.L("CIR").fillMode = 1;
    s.L("CIR").polygonType = 3;
    s.datum("CIR", {{50, -50}}, 30.0);
    s.layer("ELL", LTypeEllipse, 2);
    s.L("ELL").color = 0x0080FF;
    s.L("ELL").color2 = 0x000080;
    s.L("ELL").outlineMode = 0;
    s.L("ELL").fillMode = 1;
    s.datum("ELL", {{100, -30}, {190, -130}});
}

void mesh(Scene& s) {
    s.layer("MESH", LTypeMesh, 1);
    s.L("MESH").color2 = 0;
    s.L("MESH").outlineMode = 0;
    s.L("MESH").fillMode = 1;
    std::vector<double> x, y, z(9, 0.0);
    // Points are stored row by row with x running fastest, so point j * 3 + i lies at (40 + 50i,
    // 25 + 50j) in pixels. Point 5 has j = 1 and i = 2 and lies at (140, 75).
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            x.push_back(40 + i * 50);
            y.push_back(-(25 + j * 50));
        }
    s.store.AddDatum("MESH", 1, 1, 0);
    // A failed ASSERT returns from this function only, and the calling test goes on to draw; the
    // macro also requires the function to return void.
    ASSERT_TRUE(s.store.AddMeshDatum("MESH", 1, 1, 3, 3, x, y, z));
    // One colour for each grid point, in the same order as the coordinates. They are COLORREF
    // values: 0x00FFFF for point 4 is yellow and 0x800000 for point 8 is dark blue.
    const std::vector<COLORREF> colors{0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                       0xFF00FF, 0xFFFF00, 0x808080, 0x800000};
    ASSERT_TRUE(s.store.SetMeshColor("MESH", 1, 1, colors));
}

// Shared by the cases "lines" and "margins_no_text", which differ only in scale bar mode, so a
// change here alters both stored pictures.
void lines(Scene& s) {
    s.layer("LN", LTypeLine, 1);
    s.L("LN").color = 0x800000;
    s.L("LN").lineSize = 1;
    s.datum("LN", {{10, -10}, {190, -40}, {100, -80}});
    s.layer("LW", LTypeLine, 2);
    s.L("LW").color = 0x008000;
    s.L("LW").lineSize = 4;
    s.L("LW").lineType = 1;
    s.datum("LW", {{10, -100}, {190, -100}});
    const int act = s.datum("LW", {{10, -130}, {190, -120}});
    s.store.activeColor = 0x00FFFF;
    s.store.SetActiveDatum("LW", 1, act);
}

void overlays(Scene& s) {
    s.store.activeColor = 0xFF0000;
    s.store.activePointType = 1;
    int line = s.store.AddOverlayObject(LTypeLine, 1, 0x0000FF, 1);
    for (auto [x, y] : {std::pair{20.0, 20.0}, {60.0, 40.0}, {100.0, 20.0}, {140.0, 40.0}})
        s.store.AddOverlayPoint(line, x, -y);
    s.store.SetOverlayActive(line, 1);
    int poly = s.store.AddOverlayObject(LTypePolygon, 0, 0x00A000, 1);
    // Two closed rings in one object, outer then inner, in the same layout as the datum in
    // holes().
    for (auto [x, y] : {std::pair{20.0, 60.0}, {90.0, 60.0}, {90.0, 130.0}, {20.0, 130.0}, {20.0, 60.0},
                        {40.0, 80.0}, {70.0, 80.0}, {70.0, 110.0}, {40.0, 110.0}, {40.0, 80.0}})
        s.store.AddOverlayPoint(poly, x, -y);
    s.store.SetOverlayActive(poly, 1);
    int pt = s.store.AddOverlayObject(LTypePoint, 0, 0x008080, 1);
    s.store.AddOverlayPoint(pt, 170, -20);
    int cir = s.store.AddOverlayObject(LTypeCircle, 0, 0x800080, 1);
    s.store.AddOverlayPoint(cir, 130, -80);
    s.store.AddOverlayPoint(cir, 150, -80);
    int ell = s.store.AddOverlayObject(LTypeEllipse, 0, 0x808000, 0);
    s.store.AddOverlayPoint(ell, 110, -110);
    s.store.AddOverlayPoint(ell, 190, -140);
    int dotted = s.store.AddOverlayObject(LTypeLine, -2, 0x000000, 1);
    s.store.AddOverlayPoint(dotted, 100, -60);
    s.store.AddOverlayPoint(dotted, 190, -60);
}

// Dense overlay lines (many points to a pixel, stretches beyond the window) over a fill,
// under the AND mix and plain painting, one of them active with its vertex markers.
void denseOverlays(Scene& s) {
    s.layer("BACK", LTypePolygon, 1);
    s.L("BACK").color = 0x40C0F0;
    s.L("BACK").color2 = 0;
    s.L("BACK").outlineMode = 0;
    s.L("BACK").fillMode = 1;
    // The fill ends at x = 120, so the overlays run over both the colour and the bare background.
    s.datum("BACK", {{0, 0}, {120, 0}, {120, -150}, {0, -150}, {0, 0}});
    s.store.activeColor = 0xFF0000;
    s.store.activePointType = 1;
    auto zigzag = [&](int id, double y0, double height, int n) {
        // x runs from -60 to just short of 260, past both sides of the window. With n = 4000 the
        // step is 0.08, about 12 points to a pixel. y switches between y0 and y0 + height every
        // 300 points, here 24 pixels, and i % 7 adds a ripple of at most 0.6.
        for (int i = 0; i < n; ++i)
            s.store.AddOverlayPoint(id, -60 + 320.0 * i / n, -(y0 + height * ((i / 300) % 2) + (i % 7) * 0.1));
    };
    const int anded = s.store.AddOverlayObject(LTypeLine, 1, 0x0000FF, 0);
    zigzag(anded, 20, 50, 4000);
    s.store.SetOverlayActive(anded, 1);
    const int plain = s.store.AddOverlayObject(LTypeLine, 3, 0x00A000, 1);
    // The two levels are y 90 and 170; the second lies below a window 150 high, so the line keeps
    // leaving it and coming back.
    zigzag(plain, 90, 80, 3000);
    const int dot = s.store.AddOverlayObject(LTypeLine, 4, 0x800080, 0);
    // Five equal points make a line without length.
    for (int i = 0; i < 5; ++i) s.store.AddOverlayPoint(dot, 170, -8);
    const int outside = s.store.AddOverlayObject(LTypeLine, 3, 0x000000, 0);
    // No vertex lies inside the 200 x 150 window, yet the stretch from (-40, 140) to (250, 145)
    // crosses it near the bottom. A cull that looked only at vertices would lose it.
    for (auto [x, y] : {std::pair{-50.0, 10.0}, {-40.0, 140.0}, {250.0, 145.0}, {260.0, 5.0}, {100.0, -400.0}})
        s.store.AddOverlayPoint(outside, x, -y);
}

struct GoldenCase {
    // Serves both as the name of the stored image and as the suffix of the test name, so it has to
    // be unique and made of letters, digits and underscores.
    const char* name;
    std::function<void(Scene&)> build;
    int scaleBarMode;
};

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesStoredImage) {
    Scene s;
    GetParam().build(s);
    // Set after build() so that the mode of the case holds whatever the scene did, and before
    // draw() so that it takes effect.
    s.buffers.display.ScaleBarMode = GetParam().scaleBarMode;
    const QImage img = s.draw();
    EXPECT_EQ(goldenDiff(img, GetParam().name), 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Scenes, Golden,
                         ::testing::Values(GoldenCase{"point_symbols", pointSymbols, 0},
                                           GoldenCase{"hatches", hatches, 0},
                                           GoldenCase{"mask_copy_over_raster", maskAndCopy, 0},
                                           GoldenCase{"polygon_hole", holes, 0},
                                           GoldenCase{"circle_ellipse", circlesEllipses, 0},
                                           GoldenCase{"mesh_3x3", mesh, 0},
                                           GoldenCase{"lines", lines, 0},
                                           GoldenCase{"overlays_markers", overlays, 0},
                                           GoldenCase{"overlays_dense", denseOverlays, 0},
                                           GoldenCase{"margins_no_text", lines, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The colours the pictures stand for, checked where they must hold whatever the golden says.
TEST(GoldenFacts, MaskFillAndsWithRasterCopyCovers) {
    Scene s;
    maskAndCopy(s);
    const QImage img = s.draw();
    // The AND works on each channel: 255 & 128 leaves 128 in red, and 0 & 128 leaves 0 in green
    // and blue.
    EXPECT_EQ(img.pixel(50, 60) & 0xFFFFFF, qRgb(128, 0, 0) & 0xFFFFFF);  // red AND grey
    EXPECT_EQ(img.pixel(50, 100) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);  // red AND white
    EXPECT_EQ(img.pixel(140, 60) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);  // copy covers the grey
}

TEST(GoldenFacts, InnerRingIsAHole) {
    Scene s;
    holes(s);
    const QImage img = s.draw();
    // Inside the inner ring, which spans 60..140 by 50..100, the background stays white; the next
    // check, at x = 40, lies between the two rings.
    EXPECT_EQ(img.pixel(100, 75) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(40, 75) & 0xFFFFFF, qRgb(0, 128, 0) & 0xFFFFFF);
}

TEST(GoldenFacts, MeshDrawsNineCellsCornerCellsAsLargeAsGridCells) {
    Scene s;
    mesh(s);
    const QImage img = s.draw();
    // Grid points 50 apart: the corner cell around (40, 25) spans 15..65 x 0..50.
    EXPECT_EQ(img.pixel(20, 10) & 0xFFFFFF, 0u);                                  // grid point 0
    // Point 8 lies at (140, 125), so its cell spans 115..165 by 100..150. This pixel is in the
    // outer quarter, beyond the last grid point in both directions.
    EXPECT_EQ(img.pixel(160, 145) & 0xFFFFFF, qRgb(0, 0, 128) & 0xFFFFFF);       // corner cell of point 8
    EXPECT_EQ(img.pixel(140, 75) & 0xFFFFFF, qRgb(255, 0, 255) & 0xFFFFFF);      // grid point 5
    // Taken 15 pixels above point 4 at (90, 75), still within its cell of 65..115 by 50..100.
    EXPECT_EQ(img.pixel(90, 60) & 0xFFFFFF, qRgb(255, 255, 0) & 0xFFFFFF);       // centre, point 4
}

}  // namespace
}  // namespace dorn::mapcontrol::test
