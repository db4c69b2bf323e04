// The page layer visibility tree over 10,000 layers in 50 groups: opening the dialog (icons
// and tree), the icons alone, a bare QTreeWidget filled with the same nodes beside it, a
// click on "レイヤ" that switches everything, and an apply without the map redraw.

#include <QApplication>
#include <QPixmap>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include "app/printobjects/settings/frmPrintLayer.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/formdriver.h"
#include "tests/app/printobjects/settings/layout_host.h"

using namespace dorn;
namespace G = dorn::modGlobal;

namespace {

// With 10,000 layers and i % 50 as the group number, each of the 50 group prefixes gets 200
// layers.
constexpr int kLayers = 10000, kGroups = 50;

// Points of every style, lines, polygons, circles, texts and meshes; every third hidden,
// some classified and labelled.
testing::LayoutHost& layout() {
    // Built by the lambda on the first call and then shared by the benchmarks. They call layout()
    // ahead of their timed loops, so filling the global tables is not measured.
    static testing::LayoutHost host = [] {
        testing::LayoutHost h;
        G::ProjName = "計画";
        G::Layers.reset();
        const int kinds[] = {1, 2, 3, 4, 5, 10};
        const int styles[] = {0, 1, 2, 3, 4, 5, 10};
        // Six kinds and seven styles have no common factor, so the pairs repeat only after 42
        // layers and every kind meets every style. Layer 1 gets type 2 with style 1, and layer 42
        // gets type 1 with style 0.
        for (int i = 1; i <= kLayers; ++i) {
            LayerEntry e;
            e.Code = "L" + std::to_string(i);
            e.Name = "グループ" + std::to_string(i % kGroups) + ".レイヤ" + std::to_string(i);
            e.Type = static_cast<std::int16_t>(kinds[i % 6]);
            e.Style = static_cast<std::int16_t>(styles[i % 7]);
            e.Color = 0x10 * (i % 16) | 0x4000;
            e.Color2 = 0x804020;
            e.IsSubLayer = i % 5 == 0;
            e.AtrLabNo = i % 4 == 0;
            G::Layers.append(e);
            // Codes and draw flags are pushed in pairs, in the order of G::Layers: entry k of both
            // lists belongs to layer k + 1.
            h.codes.push_back(e.Code);
            h.draws.push_back(i % 3 != 0);
        }
        G::RasterSettings.reset();
        for (int j = 1; j <= 20; ++j) {
            RasterSettingEntry r;
            r.Name = "画像" + std::to_string(j);
            G::RasterSettings.append(r);
            h.rasterDraws.push_back(j % 2);
        }
        return h;
    }();
    return host;
}

void BM_OpenTreeOf10000Layers(benchmark::State& state) {
    auto& host = layout();
    for (auto _ : state) {
        frmPrintLayer f(host);
        f.show();
        // show() leaves events in the queue; handling them here counts them in the opening time.
        QApplication::processEvents();
        benchmark::DoNotOptimize(f.Tree().Nodes().size());
    }
}

void BM_LayerIconsOf10000Layers(benchmark::State& state) {
    auto& host = layout();
    for (auto _ : state) benchmark::DoNotOptimize(modPrintLayer::BuildLayerIcons(host));
}

// The same nodes, texts and pictures straight into a QTreeWidget: what the widget itself costs.
void BM_BareTreeWidgetOfTheSameNodes(benchmark::State& state) {
    auto& host = layout();
    modPrintLayer::VisibilityTree tree;
    tree.SetNodeList(host);
    QPixmap picture(16, 16);
    // One shared icon serves all nodes, so drawing layer icons is no part of this figure.
    picture.fill(Qt::green);
    const QIcon icon(picture);
    for (auto _ : state) {
        QTreeWidget w;
        w.setHeaderHidden(true);
        w.setUniformRowHeights(true);
        std::vector<QTreeWidgetItem*> items;
        items.reserve(tree.Nodes().size());
        for (const auto& n : tree.Nodes()) {
            // A negative parent marks a top-level node. Otherwise it is an index into items, which
            // works only if Nodes() lists a parent before its children. The widget owns the items
            // and deletes them with itself.
            auto* item = n.parent < 0 ? new QTreeWidgetItem(&w)
                                      : new QTreeWidgetItem(items[static_cast<std::size_t>(n.parent)]);
            item->setText(0, QString::fromStdString(n.text));
            item->setIcon(0, icon);
            items.push_back(item);
        }
        items[0]->setExpanded(true);
        items[1]->setExpanded(true);
        w.show();
        QApplication::processEvents();
    }
}

void BM_ClickOnAllLayers(benchmark::State& state) {
    // One form serves all iterations, so each click starts from the state the click before it
    // left.
    frmPrintLayer f(layout());
    f.show();
    QApplication::processEvents();
    for (auto _ : state) ui::driver::clickNode(*f.xTreeView, "All");
}

void BM_ApplyWithoutTheMapRedraw(benchmark::State& state) {
    auto& host = layout();
    modPrintLayer::VisibilityTree tree;
    tree.SetNodeList(host);
    tree.Click(1);
    for (auto _ : state) {
        // Emptied each round, so that entries of one apply do not pile up into the next.
        host.calls.clear();
        tree.Apply(host);
    }
}

}  // namespace

BENCHMARK(BM_OpenTreeOf10000Layers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerIconsOf10000Layers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTreeWidgetOfTheSameNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickOnAllLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyWithoutTheMapRedraw)->Unit(benchmark::kMillisecond);

// Widgets and pixmaps need a live QApplication, hence this main instead of the library's own.
int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
