// Opening a stored layout and writing it out: LoadPrintData of 200 objects holding 5,000
// table cells, beside the sqlite3 program running the same SELECTs (.timer on, its own
// figures printed once); and the PDF command of an A4 page with 100,000 features, the map
// frame drawn again at 300 dots an inch, beside a plain QPainter program drawing the same
// lines into a page picture written by QPdfWriter.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/print/layout/frmPrintMain_file.h"
#include "app/printobjects/objects/clsLegend.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/clsTable.h"
#include "app/printobjects/objects/clsText.h"
#include "bench/print/print_project.h"
#include "bench/support/peer_process.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/dialogs.h"

using namespace dorn;
using namespace dorn::printobjects;
namespace G = modGlobal;
namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kNo = 100;

// 200 objects: two 50 x 50 tables (5,000 cells), and legends, lines, texts and
// rectangles with their child rows; saved and committed, so the file holds them.
std::string storeLayout(bench::Project& p) {
    for (int t = 0; t < 2; ++t) {
        auto& table = p.add<clsTable>();
        table.CreateTable(50, 50);
        for (int r = 1; r <= 50; ++r)
            for (int c = 1; c <= 50; ++c) table.SetText(c, r, std::to_string(r * c));
    }
    for (int i = 0; i < 50; ++i) {
        auto& l = p.add<clsLegend>();
        for (int k = 0; k < 5; ++k) l.AddList("項目" + std::to_string(k), IconFill, 0, 0xFF, "");
    }
    for (int i = 0; i < 50; ++i) {
        auto& l = p.add<clsLine>();
        for (int k = 0; k < 10; ++k) l.AddXY(float(100 * k), float(50 * i));
    }
    for (int i = 0; i < 50; ++i) p.add<clsText>().Text = "本文";
    for (int i = 0; i < 48; ++i) p.add<clsRect>();
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    if (!p.editor.SavePrintLayout(kNo, false)) return {};
    G::DbWorkspace->CommitTrans();
    G::DbWorkspace->BeginTrans();
    // The loader's statements, in its order, for the sqlite3 program.
    const std::string n = std::to_string(kNo);
    std::string sql = ".timer on\nSELECT * FROM [T_印刷] WHERE [No]=" + n + ";\n";
    sql += "SELECT [Code], [Draw], [Raster] FROM [T_印刷レイヤ] WHERE [No]=" + n + ";\n";
    for (const char* t : {"T_印刷凡例", "T_印刷テキスト", "T_印刷表", "T_印刷画像", "T_印刷写真票", "T_印刷ライン",
                          "T_印刷矩形", "T_印刷方位", "T_印刷縮尺"})
        sql += std::string("SELECT * FROM [") + t + "] WHERE [No]=" + n + ";\n";
    for (std::int32_t i = 1; i <= p.editor.m_Layout.Objects.UBound(); ++i) {
        const std::string k = std::to_string(i);
        const std::string kind = p.editor.m_Layout.Objects[static_cast<std::size_t>(i)]->ClassName();
        if (kind == "Table") sql += "SELECT * FROM [T_印刷表項目] WHERE [No]=" + n + " AND [Index]=" + k + ";\n";
        if (kind == "Legend")
            sql += "SELECT * FROM [T_印刷凡例項目] WHERE [No]=" + n + " AND [Index]=" + k + " ORDER BY [Row];\n";
        if (kind == "Line")
            sql += "SELECT * FROM [T_印刷ライン座標] WHERE [No]=" + n + " AND [Index]=" + k + " ORDER BY [PtIndex];\n";
    }
    const fs::path script = fs::path(G::ProjDb->Name()).parent_path() / "load.sql";
    std::ofstream(script) << sql;
    return script.string();
}

void BM_LoadPrintData_200Objects_5000Cells(benchmark::State& state) {
    bench::Project p("load");
    if (storeLayout(p).empty()) return state.SkipWithError("the layout was not saved");
    for (auto _ : state)
        if (!p.editor.LoadPrintData(kNo)) return state.SkipWithError("the layout did not load");
    state.counters["objects"] = p.editor.m_Layout.Objects.UBound();
}
BENCHMARK(BM_LoadPrintData_200Objects_5000Cells)->Unit(benchmark::kMillisecond);

// The same SELECTs in the sqlite3 program, start-up included; its own timer figures are
// printed once so the statements' time can be read apart from the start.
void BM_Sqlite3Cli_SameSelects(benchmark::State& state) {
    if (!bench::havePeer("sqlite3")) return state.SkipWithError("no sqlite3 program");
    bench::Project p("loadcli");
    const std::string script = storeLayout(p);
    if (script.empty()) return state.SkipWithError("the layout was not saved");
    const QString db = QString::fromStdString(G::ProjDb->Name());
    {
        QProcess once;
        once.setStandardInputFile(QString::fromStdString(script));
        once.start("sqlite3", {db});
        once.waitForFinished(60000);
        double real = 0;
        for (const QString& line : QString::fromUtf8(once.readAllStandardOutput()).split('\n'))
            if (line.startsWith("Run Time: real ")) real += line.mid(15).section(' ', 0, 0).toDouble();
        state.counters["cli_statements_ms"] = real * 1000;
    }
    for (auto _ : state)
        if (!bench::runPeer("sqlite3", {db}, script)) return state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_Sqlite3Cli_SameSelects)->Unit(benchmark::kMillisecond);

void BM_PdfA4_300dpi_100k(benchmark::State& state) {
    bench::Project p("pdf");
    bench::addFeatures(*p.ctrl);
    // As the layout list opens the editor: the main map lent, not drawing its own window.
    modPrint::BorrowMainMap(p.services);
    p.editor.m_Layout.Visibility = modPrint::LoadPrintLayers(false, 0);
    p.editor.Load();
    p.editor.Redraw();
    const QString path = QString::fromStdString((fs::path(G::ProjDb->Name()).parent_path() / "page.pdf").string());
    ui::DialogRecorder dialogs;
    for (auto _ : state) {
        dialogs.answer(ui::DialogAnswer::withPath(path));
        if (!modPrintFile::mnuPrintPDF_Click(p.editor)) return state.SkipWithError("no PDF");
    }
    state.counters["pdf_bytes"] = double(fs::file_size(path.toStdString()));
    p.editor.m_Dirty = false;
    p.editor.Unload();
}
BENCHMARK(BM_PdfA4_300dpi_100k)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

// The peer: a plain QPainter program drawing the same lines with the map's round pen, in the
// colour the map gives a new line layer, into an A4 image at 300 dots an inch, written by
// QPdfWriter. (In black its picture would hold far more contrast for the PDF's JPEG.)
void BM_PlainQPainterPdfA4_300dpi_100k(benchmark::State& state) {
    const fs::path dir = bench::ScratchPath("plainpdf");
    fs::create_directories(dir);
    const QString path = QString::fromStdString((dir / "page.pdf").string());
    std::vector<std::vector<QPointF>> lines;
    lines.reserve(100000);
    // Map units to pixels of the frame: the A4 page at zoom 10000 holds 2100 x 2970 of them.
    const double sx = 2480.0 / 2100, sy = 3508.0 / 2970;
    bench::forEachFeature([&](int, const std::vector<double>& xs, const std::vector<double>& ys) {
        std::vector<QPointF>& l = lines.emplace_back();
        for (std::size_t k = 0; k < xs.size(); ++k) l.emplace_back((xs[k] + 1050) * sx, (1485 - ys[k]) * sy);
    });
    for (auto _ : state) {
        QImage frame(2480, 3508, QImage::Format_RGB32);
        frame.fill(Qt::white);
        frame.setDotsPerMeterX(11811);
        frame.setDotsPerMeterY(11811);
        {
            QPainter painter(&frame);
            // The map's pen for a line of size 1 at 300 dots an inch: three pixels, round ends.
            painter.setPen(QPen(QColor(0xDC, 0xDC, 0xDC), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (const auto& l : lines) painter.drawPolyline(l.data(), int(l.size()));
        }
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        painter.drawImage(QRectF(0, 0, 2480, 3508), frame);
        if (!painter.end()) return state.SkipWithError("no PDF");
    }
    state.counters["pdf_bytes"] = double(fs::file_size(path.toStdString()));
}
BENCHMARK(BM_PlainQPainterPdfA4_300dpi_100k)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::runOffscreen<QApplication>(argc, argv); }
