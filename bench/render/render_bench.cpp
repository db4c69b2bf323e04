// Redraw costs at 1920 x 1080: lines against a plain QPainter loop, point symbols, a mesh,
// recompose and scroll repaint; and the lines of a 300-dpi print frame.

#include "mapcontrol/view/render/back_buffers.h"
#include "mapcontrol/view/render/label_drawer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "bench/support/qt_bench_main.h"

#include <memory>
#include <random>

using namespace dorn::mapcontrol;

namespace {

// Fills map stores in memory with synthetic data and times drawing them into images, beside plain
// QPainter loops over comparable shapes. The map benchmarks add one layer and its data, sort the
// store's index and only then enter the timed loop, so building is not measured. Drawing goes from
// the store through the drawer and the buffers to a painter on an image. Random data comes from
// fixed seeds, which keeps the load the same from run to run.
const QSize kClient(1920, 1080);

// The order of the members matters: the drawer, the buffers and the labels are constructed from
// the store, and the buffers also from the frame and the drawer. Members are built in the order of
// declaration, so the store and the frame must stay ahead of them.
struct Bench {
    CMapDataStore store;
    ViewFrame frame;
    CMapDrawer drawer{store};
    MapBuffers buffers{store, frame, drawer};
    LabelDrawer labels{store};
    QImage window{kClient, QImage::Format_RGB32};
    Bench() {
        drawer.setLabelPainter(&labels);
        store.Init();
        store.view().Zoom = 3779;  // one map unit a pixel
        // 3779 is 96 dots an inch in whole pixels per metre: 96 / 0.0254 = 3779.5, cut down. It
        // equals the zoom above, so change the two together.
        buffers.CreateBackBuffers(kClient, DeviceMetric{3779, 96});
        // Bounds far wider than the data, whose coordinates stay within a few thousand units.
        frame.AreaLeft = frame.AreaTop = -1e7;
        frame.AreaRight = frame.AreaBottom = 1e7;
    }
    // A shown layer with one group.
    void layer(const char* code, int type) {
        store.MakeLayer(code, type);
        store.SetLayerDisplay(code, 1);
        // Group 1 is the one that the benchmarks name when they add data.
        store.AllocGroup(code, 1, type, "", 1, 0, 0);
    }
    // The painter lives for one call, so its start and end are part of each measured redraw. The
    // benchmarks pass mode 0 for a full redraw and 1 for a recompose.
    void redraw(int mode) {
        QPainter p(&window);
        buffers.Redraw(p, kClient, mode);
    }
};

// 100,000 lines of 20 points inside the view.
std::vector<std::vector<QPoint>> linePoints() {
    // The seed is fixed, so the plain loop and the map redraw get the same lines.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079), d(-30, 30);
    std::vector<std::vector<QPoint>> lines(100000);
    for (auto& l : lines) {
        QPoint p(x(rng), y(rng));
        for (int i = 0; i < 20; ++i) {
            l.push_back(p);
            // A random walk held inside the window: from x = 1910 a step of 25 would reach 1935
            // and is set back to 1919.
            p += QPoint(d(rng), d(rng));
            p.setX(std::clamp(p.x(), 0, 1919));
            p.setY(std::clamp(p.y(), 0, 1079));
        }
    }
    return lines;
}

void BM_PlainPolylines(benchmark::State& state) {
    const auto lines = linePoints();
    QImage img(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::darkBlue, 0));
        for (const auto& l : lines) p.drawPolyline(l.data(), static_cast<int>(l.size()));
    }
}
BENCHMARK(BM_PlainPolylines)->Unit(benchmark::kMillisecond);

void BM_FullRedrawLines(benchmark::State& state) {
    Bench b;
    b.layer("L", LTypeLine);
    const auto lines = linePoints();
    std::vector<double> xs, ys, zs;
    int id = 1;
    for (const auto& l : lines) {
        xs.clear();
        ys.clear();
        zs.assign(l.size(), 0.0);
        for (QPoint q : l) {
            xs.push_back(q.x());
            // Pixel rows grow downwards and map y upwards, so the sign is turned: row 300 becomes
            // y = -300.
            ys.push_back(-q.y());
        }
        b.store.AddDatum("L", 1, id, 0);
        // The id advances only here, after AddDatum has used it, so both calls name the same
        // datum.
        b.store.AddDatumEx("L", 1, id++, xs, ys, zs);
    }
    // In COLORREF order, with blue in the high byte, this is the same dark blue that the plain
    // loop draws with.
    b.store.layerMutable(0).color = 0x800000;
    b.store.SortIndex();
    for (auto _ : state) b.redraw(0);
}
BENCHMARK(BM_FullRedrawLines)->Unit(benchmark::kMillisecond);

// A print frame of an A4 page at 300 dots an inch (2480 x 3508), as the layout's map frame
// draws it: 100,000 lines of 8 points, a device unit of 3 pixels, so pens 3 pixels wide.
void BM_PrintFrameLines300(benchmark::State& state) {
    Bench b;
    b.layer("L", LTypeLine);
    std::mt19937 rng(5);
    // Half the page each way, 2480 / 2 and 3508 / 2, so the lines start spread round the origin.
    // The walk is not clamped and can run up to 7 * 24 = 168 units past these limits.
    std::uniform_real_distribution<double> x(-1240, 1240), y(-1754, 1754), d(-24, 24);
    std::vector<double> xs(8), ys(8), zs(8, 0.0);
    for (int id = 1; id <= 100000; ++id) {
        xs[0] = x(rng), ys[0] = y(rng);
        for (int k = 1; k < 8; ++k) xs[k] = xs[k - 1] + d(rng), ys[k] = ys[k - 1] + d(rng);
        b.store.AddDatum("L", 1, id, 0);
        b.store.AddDatumEx("L", 1, id, xs, ys, zs);
    }
    b.store.SortIndex();
    QImage page(2480, 3508, QImage::Format_RGB32);
    const DeviceMetric metric{11811, 300};  // pixels per metre at 300 dots an inch
    for (auto _ : state) {
        QPainter p(&page);
        b.buffers.DrawToUserDC(p, IntRect{0, 0, page.width(), page.height()}, 0, 0, 11811, 0, &metric);
    }
}
// Wall time, not the main thread's CPU time, decides the number of iterations.
BENCHMARK(BM_PrintFrameLines300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline for the point symbols: the same count, seed and ranges, drawn as circles 12 pixels
// across.
void BM_PlainCircles(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079);
    std::vector<QPoint> pts(100000);
    for (auto& p : pts) p = QPoint(x(rng), y(rng));
    QImage img(kClient, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::white);
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::red);
        for (QPoint q : pts) p.drawEllipse(q, 6, 6);
    }
}
BENCHMARK(BM_PlainCircles)->Unit(benchmark::kMillisecond);

void BM_FullRedrawPointSymbols(benchmark::State& state) {
    Bench b;
    b.layer("P", LTypePoint);
    b.store.layerMutable(0).pointType = static_cast<int>(state.range(0));
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> x(0, 1919), y(0, 1079);
    for (int i = 1; i <= 100000; ++i) {
        b.store.AddDatum("P", 1, i, 0);
        b.store.AddDatumPoint("P", 1, i, x(rng), -y(rng), 0);
    }
    b.store.SortIndex();
    for (auto _ : state) b.redraw(0);
}
BENCHMARK(BM_FullRedrawPointSymbols)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FullRedrawMesh(benchmark::State& state) {
    Bench b;
    b.layer("M", LTypeMesh);
    // 250,000 nodes, 3.84 by 2.16 pixels apart, so the mesh covers the window.
    const int n = 500;
    std::vector<double> xs, ys, zs(n * n, 0.0);
    std::vector<COLORREF> colors;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            xs.push_back(i * 1920.0 / n);
            ys.push_back(-j * 1080.0 / n);
            // Five greys from 0 to 0xC0C0C0. One step in i moves the remainder by 2 and one in j
            // by 3, so neighbours always differ: (0, 0) gives 0 and (1, 0) gives 0x606060.
            colors.push_back(static_cast<COLORREF>((i * 7 + j * 13) % 5) * 0x303030u);
        }
    b.store.AddDatum("M", 1, 1, 0);
    b.store.AddMeshDatum("M", 1, 1, n, n, xs, ys, zs);
    b.store.SetMeshColor("M", 1, 1, colors);
    b.store.SortIndex();
    for (auto _ : state) b.redraw(0);
}
BENCHMARK(BM_FullRedrawMesh)->Unit(benchmark::kMillisecond);

void BM_RecomposeAndScroll(benchmark::State& state) {
    Bench b;
    b.layer("P", LTypePolygon);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(-2000, 4000), y(-2000, 3000);
    for (int i = 1; i <= 20000; ++i) {
        const double cx = x(rng), cy = y(rng);
        b.store.AddDatum("P", 1, i, 0);
        // The first corner is repeated to close a square of 20 units. The explicit pair in the
        // first entry gives the list its element type.
        for (auto [dx, dy] : {std::pair{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}})
            b.store.AddDatumPoint("P", 1, i, cx + dx, -(cy + dy), 0);
    }
    for (int i = 0; i < 50; ++i) {
        const int o = b.store.AddOverlayObject(LTypeLine, 2, 0xFF, 1);
        b.store.AddOverlayPoint(o, x(rng), -y(rng));
        b.store.AddOverlayPoint(o, x(rng), -y(rng));
    }
    b.store.SortIndex();
    // One full redraw before the clock starts; the loop then only recomposes or scrolls.
    b.redraw(0);
    const bool scroll = state.range(0) == 1;
    double step = 8.0;
    for (auto _ : state) {
        if (scroll) {
            // The scroll comes first because the repaint needs the old position it returns. The
            // first amount alternates between 8 and -8, while the second stays 5 on each pass.
            const auto r = b.frame.ScrollBy(step, 5.0, kClient.width(), kClient.height(), 3779);
            step = -step;
            QPainter p(&b.window);
            b.buffers.ScrollRedraw(p, kClient, r.oldX, r.oldY);
        } else {
            b.redraw(1);
        }
    }
}
BENCHMARK(BM_RecomposeAndScroll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 50,000 text-layer labels of one style inside the view, 5,000 different texts; arg 1 adds
// the halo; arg 2: 50,000 different texts, each redraw with a fresh drawer (nothing laid out).
void BM_FullRedrawLabels(benchmark::State& state) {
    Bench b;
    b.layer("T", LTypeText);
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, 1900), y(10, 1079);
    LabelStyle st;
    st.fontName = "ＭＳ Ｐゴシック";
    st.size = 9;
    st.style = state.range(0) == 1 ? 4 : 0;
    for (int i = 1; i <= 50000; ++i) {
        const double px = x(rng), py = -y(rng);
        b.store.AddDatum("T", 1, i, 0);
        b.store.AddDatumPoint("T", 1, i, px, py, 0);
        // With 5,000 texts each one serves ten labels: labels 1 and 5001 share theirs.
        b.store.SetDatumText("T", 1, i, px, py, "地点" + std::to_string(state.range(0) == 2 ? i : i % 5000));
        b.store.SetDatumTextStyle("T", 1, i, st);
    }
    b.store.SortIndex();
    for (auto _ : state) {
        std::unique_ptr<LabelDrawer> fresh;
        if (state.range(0) == 2) {
            state.PauseTiming();
            fresh = std::make_unique<LabelDrawer>(b.store);
            b.drawer.setLabelPainter(fresh.get());
            state.ResumeTiming();
        }
        b.redraw(0);
        // The long-lived drawer goes back in before fresh is destroyed at the end of the pass, so
        // the map drawer is not left with a pointer to a dead object.
        if (fresh) b.drawer.setLabelPainter(&b.labels);
    }
}
BENCHMARK(BM_FullRedrawLabels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QGuiApplication>(argc, argv); }
