// The layout editor's hot paths on the real map control: the overlay pass over 50 objects
// (and that it renders no map), the map frame of an A4 page with 100,000 features at
// preview resolution beside the main view's redraw of as many pixels, the layout's
// visibility over 10,000 layers, and saving a 50 x 50 table.

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/print/layout/frmPrintMain.h"
#include "bench/print/print_project.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsNorth.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsScale.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "bench/print/print_project.h"
#include "bench/support/scratch_folder.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/recording_map.h"
#include "tests/support/test_services.h"

using namespace dorn;
using namespace dorn::printobjects;
namespace G = modGlobal;
namespace fs = std::filesystem;
using bench::addFeatures;
using bench::Project;

namespace {

// Builds 12 texts, 12 rectangles, 12 lines, 12 tables, one clsNorth and one clsScale, 50 in all,
// then times RedrawObject alone (arg 0) or with the page painted after it (arg 1).
void BM_RedrawObject50(benchmark::State& state) {
    Project p("overlay");
    for (int i = 0; i < 12; ++i) {
        auto& t = p.add<clsText>();
        t.Text = "本文の行\n二行目";
    }
    for (int i = 0; i < 12; ++i) p.add<clsRect>().RotateDeg = 15 * i;
    for (int i = 0; i < 12; ++i) {
        auto& l = p.add<clsLine>();
        for (int k = 0; k < 20; ++k) l.AddXY(float(300 * k), float(500 + 40 * i + 30 * (k % 2)));
    }
    for (int i = 0; i < 11; ++i) p.add<clsTable>().CreateTable(4, 3);
    p.add<clsTable>().CreateTable(20, 10);
    p.add<clsNorth>().Show = true;
    p.add<clsScale>().Show = true;
    p.editor.InitializePrintObjects();
    p.editor.Page().startDoc();
    p.editor.Page().endDoc();
    // Calls made during setup are dropped from the recording, so map_renders counts just what the
    // timed loop causes; a value other than 0 means the map was drawn there.
    p.rec.clear();
    // With painted: the page painted as the preview paints it at its 96-dot size.
    QImage screen(794, 1123, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.editor.RedrawObject(true));
        if (state.range(0)) {
            QPainter painter(&screen);
            // Page units are twips and 15 of them make a pixel at 96 dpi: A4's 11906 by 16838
            // shrinks to about 794 by 1123, the size of screen.
            painter.scale(1.0 / 15, 1.0 / 15);
            p.editor.Page().paintPage(painter);
        }
    }
    state.counters["objects"] = p.editor.m_Layout.Objects.UBound();
    state.counters["map_renders"] = p.rec.count("KvrUserDcDrawEx") + p.rec.count("KvrReDraw");
}
BENCHMARK(BM_RedrawObject50)->ArgName("painted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// addFeatures appends its layer to G::Layers, so it runs before the visibility is loaded and the
// editor opened; the timed loop then redraws just the map frame.
void BM_RedrawMapA4_100k(benchmark::State& state) {
    Project p("frame");
    addFeatures(*p.ctrl);
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    p.editor.Load();
    for (auto _ : state) benchmark::DoNotOptimize(p.editor.RedrawMap());
    state.counters["pixels"] = double(p.editor.Page().mapLayer().width()) * p.editor.Page().mapLayer().height();
    // The layout is not saved here, so the dirty flag is cleared before Unload.
    p.editor.m_Dirty = false;
    p.editor.Unload();
}
BENCHMARK(BM_RedrawMapA4_100k)->Unit(benchmark::kMillisecond);

// The main view of as many pixels as the A4 page at 96 dots an inch.
void BM_MainViewRedraw_794x1123_100k(benchmark::State& state) {
    // The control is sized to 794 by 1123, 891,662 pixels. KvrReDraw is called on the control
    // itself, past the recording wrapper, so recording adds nothing to the time.
    Project p("mainview", 794, 1123);
    addFeatures(*p.ctrl);
    for (auto _ : state) p.ctrl->KvrReDraw();
}
BENCHMARK(BM_MainViewRedraw_794x1123_100k)->Unit(benchmark::kMillisecond);

// The same 10,000 codes, L1 to L10000, go into G::Layers and the control, the odd ones with Draw
// on. The visibility is stored once under number 100; each timed step reads it back and applies
// it, so the figure covers both.
void BM_Visibility10kLayers(benchmark::State& state) {
    Project p("visibility");
    for (int i = 1; i <= 10000; ++i) {
        LayerEntry e;
        e.Code = std::to_string(i);
        e.Code.insert(0, 1, 'L');
        e.Draw = i % 2;
        e.MinScale = 0;
        e.MaxScale = vb::Currency::fromDouble(1e9);
        e.AtrLabNo = i % 3;
        G::Layers.append(e);
        p.ctrl->KvrAddLayer(e.Code, 1, 1, i);
    }
    modPrint::SavePrintLayers(100, modPrint::LoadPrintLayers(false, 0));
    for (auto _ : state) modPrint::ApplyPrintLayers(*p.ctrl, 10000, modPrint::LoadPrintLayers(true, 100).Layers);
}
BENCHMARK(BM_Visibility10kLayers)->Unit(benchmark::kMillisecond);

// Cells count from 1 and SetText takes the column before the row; cell (3, 4) holds 12. Each
// iteration saves the layout again under number 100, so passes after the first meet one already
// stored there.
void BM_SaveTable50x50(benchmark::State& state) {
    Project p("save");
    auto& table = p.add<clsTable>();
    table.CreateTable(50, 50);
    for (int r = 1; r <= 50; ++r)
        for (int c = 1; c <= 50; ++c) table.SetText(c, r, std::to_string(r * c));
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    for (auto _ : state) benchmark::DoNotOptimize(p.editor.SavePrintLayout(100, false));
}
BENCHMARK(BM_SaveTable50x50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runOffscreen<QApplication>(argc, argv); }
