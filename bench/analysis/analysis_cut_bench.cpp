// The cutting tools at size, on the real control with the wait window as the feedback:
// a 100,000-vertex line cut into 1,000 pieces (and how often the map redrew meanwhile), a
// cutter over 1,000 of 100,000 polygons with shapely's STRtree and difference beside it,
// and one figure of 1,000 rings split into its polygons.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/analysis/cut/modLineCut.h"
#include "app/analysis/cut/modPolygonCut.h"
#include "app/analysis/cut/wait_feedback.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "common/dao/dao.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace G = dorn::modGlobal;
using namespace dorn;
using namespace dorn::mapcontrol;

namespace {

// A control showing the map, a project database, and layer entries of the given codes.
struct Project {
    // Members go in reverse order once the destructor body has run, so the control and the owner
    // are gone before the directory and its files are removed.
    QTemporaryDir dir;
    QWidget owner;
    com::ComPtr<CKelvra4Ctrl> ctrl = com::makeObject<CKelvra4Ctrl>();

    Project() {
        ctrl->setPixelMetric(1000);
        ctrl->resize(600, 400);
        ctrl->KvrInit();
        ctrl->paintOffscreen();
        // The layer table and the database are globals, not members, so only one Project can be
        // alive at a time: a second would replace the first one's layers and database.
        G::Layers.reset();
        G::ProjMaxGroupNo = 1;
        G::ProjDb = dao::Database::Create(dir.filePath("p.mdb").toStdString());
    }
    ~Project() {
        // The database lies in dir, so it is let go here, before the member destructors delete
        // that directory.
        G::ProjDb.reset();
        G::Layers.reset();
    }
    // Registers a layer and gives its index in G::Layers, which the cutting tools take as their
    // target. With table set, it also makes the attribute table A_ plus the code, indexed on the
    // pair that ties a row to its figure.
    std::int32_t layer(const std::string& code, std::int16_t type, bool table) {
        LayerEntry e;
        e.Code = code;
        e.Name = code;
        e.Type = type;
        e.Draw = true;
        e.IsEdit = true;
        e.IsActive = true;
        e.HasAttrTable = table;
        if (table) {
            G::ProjDb->Execute("CREATE TABLE [A_" + code + "] ([Group] INTEGER, [DatID] INTEGER, [名称] TEXT, [種別] TEXT)");
            G::ProjDb->Execute("CREATE INDEX [A_" + code + "$GroupDatID] ON [A_" + code + "] ([Group], [DatID])");
        }
        return G::Layers.append(e);
    }
    void show(double cx, double cy, std::int32_t zoom) {
        ctrl->put_Zoom(zoom);
        ctrl->KvrMapJumpToXY(cx, cy);
    }
};

void BM_LineCut100kInto1000(benchmark::State& state) {
    Project p;
    const std::int32_t li = p.layer("L", LTypeLine, true);
    std::vector<double> x, y, z;
    for (int i = 0; i < 100000; ++i) {
        x.push_back(i * 0.1);
        y.push_back(std::sin(i * 0.01) * 50);
    }
    z.assign(x.size(), 0);
    p.ctrl->KvrAddLayer("L", 1, LTypeLine, 1);
    p.ctrl->KvrAddDatEx("L", 1, 1, 0, x, y, z);
    G::ProjDb->Execute("INSERT INTO [A_L] VALUES (1, 1, '本線', '道路')");
    p.show(5000, 0, 20000000);
    double length = 0;
    for (std::size_t i = 1; i < x.size(); ++i) length += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    // A thousand pieces of length / 1000.5 use up 1000 / 1000.5, about 99.95 %, of the line. The
    // half piece left over keeps rounding in the running sum from pushing the last cut past the
    // end.
    const std::vector<double> lengths(1000, length / 1000.5);
    int redraws = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        // A second clock beside the benchmark's own, because the redraw rate needs the seconds
        // inside the loop. It starts before the feedback is made, so the wait window's opening
        // counts.
        t.start();
        analysis::WaitFeedback feedback(&p.owner);
        const auto r = analysis::modLineCut::CutLine(*p.ctrl, G::ProjDb.get(), li, {"L", 1, 1}, lengths, feedback);
        seconds += t.elapsed() / 1000.0;
        redraws += r.redraws;
        if (r.pieceIds.size() != 1000) state.SkipWithError("not 1,000 pieces");
        state.PauseTiming();
        // Each iteration cuts figure 1 again, so the pieces and their rows are taken out, untimed,
        // and only the row of DatID 1 stays.
        for (std::int32_t id : r.pieceIds) p.ctrl->KvrDelDat("L", 1, id);
        G::ProjDb->Execute("DELETE FROM [A_L] WHERE [DatID] <> 1");
        state.ResumeTiming();
    }
    state.counters["redraws_per_s"] = redraws / seconds;
}
BENCHMARK(BM_LineCut100kInto1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100,000 octagons on a 400 x 250 grid of 10-unit cells; the cutter a disc over about 1,000.
constexpr int kCols = 400, kRows = 250;
// The disc sits at the middle of the 4000 x 2500 grid. Its area, pi * 178 * 178, is about 99,500,
// or some 995 cells of 100 square units.
constexpr double kDiscX = 2000, kDiscY = 1250, kDiscR = 178;

void octagon(int i, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    const double cx = (i % kCols) * 10.0 + 5, cy = (i / kCols) * 10.0 + 5;
    for (int k = 0; k <= 8; ++k) {
        // k % 8 brings the ninth vertex back to angle 0, so it equals the first to the last bit
        // and the ring is closed; cos and sin of 2 pi could differ by rounding. The radius of 4.5
        // in a 10-unit cell leaves a gap of 1 between neighbours.
        const double a = (k % 8) * M_PI / 4;
        x.push_back(cx + 4.5 * std::cos(a));
        y.push_back(cy + 4.5 * std::sin(a));
    }
}

void disc(std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int k = 0; k <= 720; ++k) {
        const double a = (k % 720) * M_PI / 360;
        x.push_back(kDiscX + kDiscR * std::cos(a));
        y.push_back(kDiscY + kDiscR * std::sin(a));
    }
}

// Seconds shapely takes for the same work: tree, query, the pairs that share area, their
// differences; nothing when it is not installed.
double shapelySeconds(const char* script) {
    // Looks in /usr/bin alone, not along PATH. Every failure, including a script that exits with
    // an error because shapely is absent, gives -1, which the caller tells from a real time by its
    // sign.
    const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    if (python.isEmpty()) return -1;
    QProcess p;
    p.start(python, {"-c", QString::fromUtf8(script)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    return p.readAllStandardOutput().trimmed().toDouble();
}

void BM_Difference1000Of100k(benchmark::State& state) {
    int affected = 0;
    // Declared outside the loop so that a used project is torn down in the next paused stretch or
    // after the last iteration, never in timed code.
    std::unique_ptr<Project> project;
    for (auto _ : state) {
        state.PauseTiming();
        // The old project must go before the new one is made: its destructor clears the global
        // database and layers, and would otherwise clear those the new constructor had just set.
        project.reset();
        project = std::make_unique<Project>();
        Project& p = *project;
        const std::int32_t target = p.layer("T", LTypePolygon, true);
        p.layer("C", LTypePolygon, false);
        std::vector<double> x, y, z;
        p.ctrl->KvrAddLayer("T", 1, LTypePolygon, 1);
        // One transaction for all 100,000 rows; without it each INSERT would be committed on its
        // own.
        G::ProjDb->BeginTrans();
        for (int i = 0; i < kCols * kRows; ++i) {
            octagon(i, x, y);
            z.assign(x.size(), 0);
            p.ctrl->KvrAddDatEx("T", 1, i + 1, 0, x, y, z);
            G::ProjDb->Execute("INSERT INTO [A_T] VALUES (1, ?, ?, '区画')", {i + 1, std::to_string(i)});
        }
        G::ProjDb->CommitTrans();
        disc(x, y);
        z.assign(x.size(), 0);
        p.ctrl->KvrAddLayer("C", 0, LTypePolygon, 2);
        p.ctrl->KvrAddDatEx("C", 0, 1, 0, x, y, z);
        p.show(kDiscX, kDiscY, 2000000);
        state.ResumeTiming();
        analysis::WaitFeedback feedback(&p.owner);
        const auto r = analysis::modPolygonCut::DifferencePolygons(*p.ctrl, G::ProjDb.get(), target, {{"C", 0, 1}}, feedback);
        affected = r.replaced + r.removed;
    }
    state.counters["figures_cut"] = affected;
    // Static, so the script runs once per process however often this function is called. It
    // carries its own copies of the grid, octagon and disc numbers, which must change together
    // with the constants above. Its clock starts after the figures are built, and the relate
    // pattern keeps only pairs whose interiors meet.
    static const double peer = shapelySeconds(
        "import math, time\n"
        "from shapely.geometry import Polygon\n"
        "from shapely.strtree import STRtree\n"
        "def octagon(i):\n"
        "    cx, cy = (i % 400) * 10.0 + 5, (i // 400) * 10.0 + 5\n"
        "    return Polygon([(cx + 4.5 * math.cos(k * math.pi / 4), cy + 4.5 * math.sin(k * math.pi / 4)) for k in range(8)])\n"
        "figs = [octagon(i) for i in range(100000)]\n"
        "cut = Polygon([(2000 + 178 * math.cos(k * math.pi / 360), 1250 + 178 * math.sin(k * math.pi / 360)) for k in range(720)])\n"
        "t = time.perf_counter()\n"
        "tree = STRtree(figs)\n"
        "out = [f.difference(cut) for f in tree.query(cut) if f.relate_pattern(cut, 'T********')]\n"
        "print(time.perf_counter() - t)\n");
    if (peer >= 0) state.counters["shapely_ms"] = peer * 1000;
}
BENCHMARK(BM_Difference1000Of100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// 250 sets of an outer ring, its hole, an island in the hole and a ring alone: 1,000 rings,
// 500 polygons.
void BM_Split1000Rings(benchmark::State& state) {
    Project p;
    const std::int32_t target = p.layer("N", LTypePolygon, true);
    p.layer("S", LTypePolygon, false);
    std::vector<double> x, y;
    auto square = [&](double x0, double y0, double s) {
        // Appends one closed ring of five vertices to the shared arrays, so all the rings end up
        // in a single figure. Every ring is wound the same way, so a hole differs from an outer
        // ring only by its nesting.
        x.insert(x.end(), {x0, x0 + s, x0 + s, x0, x0});
        y.insert(y.end(), {y0, y0, y0 + s, y0 + s, y0});
    };
    for (int k = 0; k < 250; ++k) {
        // Sets stand in 25 columns and 10 rows, 100 units apart: k = 26 starts at (100, 100).
        // Within a set the squares span 0 to 60, 10 to 50, 20 to 40 and, apart from them, 70 to 90
        // across.
        const double ox = (k % 25) * 100.0, oy = (k / 25) * 100.0;
        square(ox, oy, 60);
        square(ox + 10, oy + 10, 40);
        square(ox + 20, oy + 20, 20);
        square(ox + 70, oy, 20);
    }
    const std::vector<double> z(x.size(), 0);
    p.ctrl->KvrAddLayer("S", 1, LTypePolygon, 1);
    p.ctrl->KvrAddDatEx("S", 1, 1, 0, x, y, z);
    p.show(1250, 500, 5000000);
    std::size_t made = 0;
    for (auto _ : state) {
        analysis::WaitFeedback feedback(&p.owner);
        const auto r = analysis::modPolygonCut::SplitPolygons(*p.ctrl, G::ProjDb.get(), target, {{"S", 1, 1}},
                                                              {"甲", "乙"}, false, feedback);
        made = r.newIds.size();
        state.PauseTiming();
        // Empties the target layer and its table, untimed, so each iteration splits the untouched
        // source into an empty layer.
        p.ctrl->KvrDelLayDat("N");
        G::ProjDb->Execute("DELETE FROM [A_N]");
        state.ResumeTiming();
    }
    state.counters["polygons"] = double(made);
}
BENCHMARK(BM_Split1000Rings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Needs a QApplication, since Project holds a QWidget as the owner of the wait window.
int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
