// The grid at the sizes of the data pane: 10^5 rows x 20 columns filled under the repaint
// switch, a two-key sort of those rows, and one page of scrolling.

#include <QApplication>
#include <cstdio>
#include <QFile>
#include <QScrollBar>
#include <memory>

#include "bench/support/process_memory.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/grid.h"

namespace {

using dorn::ui::CellRange;
using dorn::ui::Grid;

constexpr int kRows = 100000;
constexpr int kCols = 20;

using dorn::bench::statusMb;

std::unique_ptr<Grid> shownGrid() {
    auto g = std::make_unique<Grid>();
    g->resize(1000, 700);
    g->show();
    QApplication::processEvents();
    return g;
}

// Texts like an attribute table read from the database: a code of 37 values, a number,
// and names and numbers made from UTF-8 as the forms convert field values.
void fill(Grid& g) {
    QString codes[37];
    for (int i = 0; i < 37; ++i) codes[i] = QStringLiteral("区分%1").arg(i);
    g.setRedraw(false);
    g.setMaxCols(kCols);
    g.setMaxRows(kRows);
    g.setInteger(CellRange::column(2));
    char buf[64];
    for (int r = 1; r <= kRows; ++r) {
        g.setText(1, r, codes[r % 37]);
        g.setText(2, r, QString::number((r * 7919) % 100003));
        for (int c = 3; c <= kCols; ++c) {
            const int n = c % 2 ? std::snprintf(buf, sizeof buf, "値%d-%d", r, c) : std::snprintf(buf, sizeof buf, "%d.%02d", r * c, c);
            g.setText(c, r, QString::fromUtf8(buf, n));
        }
    }
    g.setRedraw(true);
}

void BM_Fill(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto g = shownGrid();
        state.ResumeTiming();
        fill(*g);
        g->viewport()->repaint();
        state.PauseTiming();
        state.counters["rss_MB"] = statusMb("VmRSS:");
        state.counters["peak_rss_MB"] = statusMb("VmHWM:");
        g.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SortTwoKeys(benchmark::State& state) {
    auto g = shownGrid();
    fill(*g);
    bool ascending = true;
    for (auto _ : state) {
        g->sortBlock(-1, -1, -1, -1, {{1, ascending}, {2, ascending}});
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortTwoKeys)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

void BM_ScrollOnePage(benchmark::State& state) {
    auto g = shownGrid();
    fill(*g);
    QScrollBar* bar = g->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        g->viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
