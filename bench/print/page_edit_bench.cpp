// Editing on the layout editor's page: one drag move (ChangeSize and the outline) on a page
// of 50 objects, which renders no map and runs no overlay pass; the 300-dpi JPEG of an A4
// page, empty and with 100,000 features, and its parts, beside saving a blank picture of
// that size.

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsText.h"
#include "bench/print/print_project.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/page_preview.h"

using namespace dorn;
using namespace dorn::printobjects;
using bench::Project;

namespace {

// Twenty of each kind, the dragged one on top; arg 0 a text box, 1 a turned rectangle, 2 a
// line of 200 points.
void BM_DragMove(benchmark::State& state) {
    Project p("drag");
    for (int i = 0; i < 16; ++i) p.add<clsText>();
    for (int i = 0; i < 16; ++i) p.add<clsRect>().RotateDeg = 10 * i;
    for (int i = 0; i < 16; ++i) p.add<clsLine>().AddXY(float(100 * i), 300);
    PrintObject* dragged = nullptr;
    if (state.range(0) == 0) dragged = &p.add<clsText>();
    if (state.range(0) == 1) {
        auto& r = p.add<clsRect>();
        r.RotateDeg = 30;
        dragged = &r;
    }
    if (state.range(0) == 2) {
        auto& l = p.add<clsLine>();
        l.Weight = 1;
        for (int k = 0; k < 200; ++k) l.AddXY(float(5000 + 20 * k), float(5000 + 40 * (k % 2)));
        dragged = &l;
    }
    p.editor.InitializePrintObjects();
    p.editor.Page().startDoc();
    p.editor.Page().endDoc();
    p.editor.RedrawObject(true);
    p.editor.VSPrv->setTwipsPerPixel(15);
    const std::int32_t n = p.editor.m_Layout.Objects.UBound();
    dragged->Selected = true;
    p.editor.m_DragIndex = n;
    p.editor.m_DragHandle = kHitBody;
    double sx = 0, sy = 0;
    if (auto* box = dynamic_cast<BoxObject*>(dragged)) sx = box->Left + box->Width / 2.0, sy = box->Top + box->Height / 2.0;
    else sx = 5000, sy = 5000;
    dragged->SetDragStartXY(float(sx), float(sy));
    p.editor.VSPrv->pageToClient(sx, sy);
    p.rec.clear();
    int k = 0;
    for (auto _ : state) {
        ++k;
        p.editor.VSPrv_MouseMove(1, 0, sx + 15 * (k % 40), sy + 15 * (k % 25));
    }
    p.editor.VSPrv_MouseUp(1, 0, sx, sy);
    state.counters["map_renders"] = p.rec.count("KvrUserDcDrawEx") + p.rec.count("KvrReDraw");
    state.counters["objects"] = n;
}
BENCHMARK(BM_DragMove)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Arg 0 an empty map frame, 1 the 100,000 features.
void BM_PageJpeg300_A4(benchmark::State& state) {
    Project p("jpeg");
    if (state.range(0)) bench::addFeatures(*p.ctrl);
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    p.editor.Load();
    for (int i = 0; i < 10; ++i) p.add<clsText>();
    p.editor.Redraw();
    const QString path = QString::fromStdString((bench::ScratchPath("jpeg") / "page.jpg").string());
    for (auto _ : state) {
        const QImage picture = p.editor.PagePicture(300);
        benchmark::DoNotOptimize(frmPrintMain::WritePagePicture(picture, path));
    }
    p.editor.m_Dirty = false;
    p.editor.Unload();
}
BENCHMARK(BM_PageJpeg300_A4)->ArgName("features100k")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Its parts: the map frame at 300 dots an inch, and the page painted and written.
void BM_PagePictureParts(benchmark::State& state) {
    Project p("jpeg");
    bench::addFeatures(*p.ctrl);
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    p.editor.Load();
    p.editor.Page().setResolution(300);
    p.editor.RedrawMap();
    const QString path = QString::fromStdString((bench::ScratchPath("jpeg") / "part.jpg").string());
    for (auto _ : state) {
        if (state.range(0) == 0) benchmark::DoNotOptimize(p.editor.RedrawMap());
        else benchmark::DoNotOptimize(frmPrintMain::WritePagePicture(p.editor.Page().pageImage(300), path));
    }
    p.editor.m_Dirty = false;
    p.editor.Unload();
}
BENCHMARK(BM_PagePictureParts)->ArgName("write")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The peer: Qt writing a blank picture of the same size at the same quality.
void BM_QImageSaveBlank_2480x3508(benchmark::State& state) {
    QImage blank(2480, 3508, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString path = QString::fromStdString((bench::ScratchPath("jpeg") / "blank.jpg").string());
    std::filesystem::create_directories(bench::ScratchPath("jpeg"));
    for (auto _ : state) benchmark::DoNotOptimize(blank.save(path, "JPG", 90));
}
BENCHMARK(BM_QImageSaveBlank_2480x3508)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runOffscreen<QApplication>(argc, argv); }
