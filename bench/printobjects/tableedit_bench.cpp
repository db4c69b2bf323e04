// The table editor on a 50 x 50 table, every cell with a text, a font of its own, colours
// and an alignment: opening it (the dialog built and its load run) and OK (the table
// rebuilt from the grid), beside a bare QTableWidget filled with the same cells.

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/tableedit/frmPrintTableEdit.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/fonts.h"

using namespace dorn;
using printobjects::clsTable;
using printobjects::PrintFont;

namespace {

// Table cells count from 1 to kSide in both directions, while QTableWidget counts from 0.
constexpr int kSide = 50;

// The column comes first in the arguments but last in the text: column 3, row 7 gives "項目7-3". The
// check after OK compares against the same function.
std::string cellText(int c, int r) { return "項目" + std::to_string(r) + "-" + std::to_string(c); }

void fill(clsTable& t) {
    t.CreateTable(kSide, kSide);
    for (int r = 1; r <= kSide; ++r) {
        // Heights cycle through 0.02, 0.03 and 0.01 from row 1 on; the column widths below cycle
        // through four values.
        t.SetRowHeightPt(r, float(r % 3 + 1) / 100);
        for (int c = 1; c <= kSide; ++c) {
            t.SetText(c, r, cellText(c, r));
            // A new font object per cell, 2,500 in all, with sizes 8 to 13, so no two cells share
            // one.
            auto f = std::make_shared<PrintFont>();
            f->Size = 8 + (c + r) % 6;
            f->Bold = (c + r) % 2 == 0;
            t.SetTextFont(c, r, f);
            t.SetCell(c, r, 0x000010 * (c % 16), 0xFFFFFF - r, std::int16_t((c + r) % 9));
        }
    }
    for (int c = 1; c <= kSide; ++c) t.SetColWidthPt(c, float(c % 4 + 1) / 100);
}

void BM_TableEditorOpens50x50(benchmark::State& state) {
    clsTable t;
    fill(t);
    for (auto _ : state) {
        frmPrintTableEdit f;
        // The dialog works on the caller's table through a plain pointer, which has to be set
        // before Load and must stay valid while the dialog lives.
        f.m_Table = &t;
        f.Load();
        benchmark::DoNotOptimize(f.ssList->text(kSide, kSide));
    }
}

void BM_TableEditorOk50x50(benchmark::State& state) {
    clsTable t;
    fill(t);
    // Built and loaded once, outside the loop, so only the OK click is timed. Each click writes to
    // the same table again.
    frmPrintTableEdit f;
    f.m_Table = &t;
    f.Load();
    for (auto _ : state) {
        f.cmdApply->click();
        benchmark::DoNotOptimize(t.GetText(kSide, kSide));
    }
    // fill already wrote this text, so comparing it would pass on an untouched table too;
    // changed() is asked as well for that reason.
    if (!f.changed() || t.GetText(kSide, kSide) != cellText(kSide, kSide)) state.SkipWithError("OK did not rebuild the table");
}

void BM_BareTableWidgetFilled50x50(benchmark::State& state) {
    clsTable t;
    fill(t);
    const QString family = QString::fromStdString(ui::substituteFontFamily("ＭＳ Ｐゴシック"));
    for (auto _ : state) {
        QTableWidget w(kSide, kSide);
        for (int r = 1; r <= kSide; ++r)
            for (int c = 1; c <= kSide; ++c) {
                auto* item = new QTableWidgetItem(QString::fromStdString(t.GetText(c, r)));
                const PrintFont& pf = *t.GetTextFont(c, r);
                QFont font(family);
                font.setPointSizeF(pf.Size);
                font.setBold(pf.Bold);
                item->setFont(font);
                std::int32_t tc, cc;
                std::int16_t a;
                t.GetCell(c, r, tc, cc, a);
                // Red is in the lowest byte and blue in the third. The background of row 50,
                // 0xFFFFCD, comes out as red 205, green 255, blue 255.
                item->setForeground(QColor(tc & 0xFF, tc >> 8 & 0xFF, tc >> 16 & 0xFF));
                item->setBackground(QColor(cc & 0xFF, cc >> 8 & 0xFF, cc >> 16 & 0xFF));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
                // The widget takes ownership of the item; the indexes shift from 1-based to
                // 0-based.
                w.setItem(r - 1, c - 1, item);
            }
        // The sizes are fractions scaled to pixels: a width of 0.02 becomes 80, and a height of
        // 0.02 becomes 40 in the next loop.
        for (int c = 1; c <= kSide; ++c) w.setColumnWidth(c - 1, int(t.GetColWidthPt(c) * 4000));
        for (int r = 1; r <= kSide; ++r) w.setRowHeight(r - 1, int(t.GetRowHeightPt(r) * 2000));
        benchmark::DoNotOptimize(w.item(kSide - 1, kSide - 1));
    }
}

}  // namespace

BENCHMARK(BM_TableEditorOpens50x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableEditorOk50x50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTableWidgetFilled50x50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
