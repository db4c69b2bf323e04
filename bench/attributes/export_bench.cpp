// The exports and the lens at the sizes a city's layers reach: the coordinate CSV of
// 10^5 features x 100 points, the same layer as a shapefile with 5 attribute fields read in
// one ordered scan, a shapefile of 2 x 10^5 polygons with holes, and one lens drawing of
// 400 x 300 pixels over 10^5 polygons in view beside the control's own redraw of that view.

#include <QApplication>
#include <algorithm>
#include <filesystem>

#include "app/attributes/export/modExport.h"
#include "app/mainwindow/lens/frmZoom.h"
#include "app/startup/modGlobal.h"
#include "bench/support/qt_bench_main.h"
#include "bench/support/scratch_database.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "common/ui/numberbox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace {

using namespace dorn;
namespace G = modGlobal;

constexpr int kFeatures = 100000;
constexpr int kPoints = 100;
constexpr int kFields = 5;

struct Scene : bench::ScratchDatabase {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    LayerEntry lines;

    Scene() : ScratchDatabase("dorn_export_bench") {
        ctrl->setPixelMetric(3780);
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        G::ProjCoordType = 9;
        G::ProjMaxGroupNo = 0;
        // Lines of 100 points each, far from the polygons the lens looks at.
        ctrl->KvrAddLayer("0001", 0, mapcontrol::LTypeLine, 1);
        std::vector<double> x(kPoints), y(kPoints), z(kPoints, 0.0);
        for (int f = 1; f <= kFeatures; ++f) {
            for (int k = 0; k < kPoints; ++k) {
                x[std::size_t(k)] = 1e6 + f * 3.25 + k * 0.5;
                y[std::size_t(k)] = -2e5 + f * 1.125 - k * 0.75;
            }
            ctrl->KvrAddDatEx("0001", 0, f, 0, x, y, z);
        }
        lines.Code = "0001";
        lines.Name = "道路";
        lines.Type = 2;
        lines.FileType = "SHP";
        std::string create = "CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER";
        std::string marks = "?, ?";
        for (int c = 1; c <= kFields; ++c) {
            create += ", [項目" + std::to_string(c) + "] VARCHAR(255)";
            marks += ", ?";
        }
        db->Execute(create + ")");
        db->Execute("CREATE INDEX [A_0001$Key] ON [A_0001] ([Group], [DatID])");
        std::vector<dao::Value> v(kFields + 2);
        for (int f = 1; f <= kFeatures; ++f) {
            v[0] = 0;
            v[1] = f;
            for (int c = 1; c <= kFields; ++c) v[std::size_t(c + 1)] = "値" + std::to_string(f * c);
            db->Execute("INSERT INTO [A_0001] VALUES (" + marks + ")", v);
        }
        // 10^5 small squares over 4000 x 3000 map units around the origin.
        ctrl->KvrAddLayer("0002", 0, mapcontrol::LTypePolygon, 2);
        int id = 0;
        for (int r = 0; r < 250 && id < kFeatures; ++r)
            for (int c = 0; c < 400 && id < kFeatures; ++c) {
                const double x0 = -2000 + c * 10.0, y0 = -1500 + r * 12.0;
                const std::vector<double> px = {x0, x0 + 6, x0 + 6, x0}, py = {y0, y0, y0 + 6, y0 + 6};
                const std::vector<double> pz(4, 0.0);
                ctrl->KvrAddDatEx("0002", 0, ++id, 0, px, py, pz);
            }
        for (const char* code : {"0001", "0002"}) {
            ctrl->KvrSetLayDspMode(code, true);
            ctrl->KvrSetLayColor(code, 0x0000FF);
        }
        ctrl->KvrSortLayer();
        ctrl->paintOffscreen();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_CoordinateCsv(benchmark::State& state) {
    Scene& s = scene();
    const auto path = s.dir / "coords.csv";
    for (auto _ : state) modExport::WriteCoordinateCsv(*s.ctrl, path, s.lines, false);
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_CoordinateCsv)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_Shapefile(benchmark::State& state) {
    Scene& s = scene();
    const auto path = (s.dir / "roads.shp").string();
    for (auto _ : state) {
        modExport::RemoveShapefile(path);
        modExport::ExportLayerShapefile(*s.ctrl, s.db.get(), s.lines, path, false);
    }
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_Shapefile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// 2 x 10^5 parcels of a 12-point outer ring and two square holes each, the outer ring
// clockwise and the holes the other way (as a shapefile gives them) in half of them and
// turned round in the other half; a layer of its own without an attribute table.
struct Parcels {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    std::filesystem::path dir = bench::ScratchFolder("dorn_export_bench_parcels");
    LayerEntry layer;
    static constexpr int kParcels = 200000;

    Parcels() {
        ctrl->KvrInit();
        G::ProjCoordType = 9;
        G::ProjMaxGroupNo = 0;
        ctrl->KvrAddLayer("0003", 0, mapcontrol::LTypePolygon, 3);
        std::vector<double> x, y, z;
        for (int id = 1; id <= kParcels; ++id) {
            const double x0 = (id % 500) * 12.0, y0 = (id / 500) * 12.0;
            x.clear();
            y.clear();
            // Outer: 10 x 10 with points along its edges, clockwise.
            const double ox[] = {0, 0, 0, 5, 10, 10, 10, 10, 10, 7, 3};
            const double oy[] = {0, 4, 10, 10, 10, 7, 5, 2, 0, 0, 0};
            for (int k = 0; k < 11; ++k) x.push_back(x0 + ox[k]), y.push_back(y0 + oy[k]);
            x.push_back(x0), y.push_back(y0);
            for (double hx : {2.0, 6.0}) {  // 2 x 2 holes, counter-clockwise
                const double sx[] = {0, 2, 2, 0, 0}, sy[] = {0, 0, 2, 2, 0};
                for (int k = 0; k < 5; ++k) x.push_back(x0 + hx + sx[k]), y.push_back(y0 + 4 + sy[k]);
            }
            if (id % 2 == 0) {  // every ring of this one turned round
                std::reverse(x.begin(), x.begin() + 12), std::reverse(y.begin(), y.begin() + 12);
                for (int b : {12, 17})
                    std::reverse(x.begin() + b, x.begin() + b + 5), std::reverse(y.begin() + b, y.begin() + b + 5);
            }
            z.assign(x.size(), 0.0);
            ctrl->KvrAddDatEx("0003", 0, id, 0, x, y, z);
        }
        layer.Code = "0003";
        layer.Name = "筆";
        layer.Type = 3;
        layer.FileType = "SHP";
    }
};

void BM_ShapefilePolygonsWithHoles(benchmark::State& state) {
    static Parcels p;
    const auto path = (p.dir / "parcels.shp").string();
    for (auto _ : state) {
        modExport::RemoveShapefile(path);
        modExport::ExportLayerShapefile(*p.ctrl, nullptr, p.layer, path, false);
    }
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_ShapefilePolygonsWithHoles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SetLens(benchmark::State& state) {
    Scene& s = scene();
    mainwindow::frmZoom lens(*s.ctrl, {});
    lens.showOwnedBy(nullptr);
    lens.resize(400 + 8, 300 + 54);  // a picture of 400 x 300 pixels
    // The whole field of squares in view: 4000 units over 400 pixels of 3780 a metre.
    lens.ZoomValue->setValue(4000.0 * lens.ZoomPic->image.dotsPerMeterX() / 400);
    double dx = 0;
    for (auto _ : state) {
        lens.DrawLens(dx, 0);
        dx = dx == 0 ? 0.5 : 0;
    }
    state.counters["px"] = lens.ZoomPic->image.width() * lens.ZoomPic->image.height();
}
BENCHMARK(BM_SetLens)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

// The floor the lens stands on: the control redrawing its own 400 x 300 window over the
// same field of squares at the same scale.
void BM_MapRedrawPeer(benchmark::State& state) {
    Scene& s = scene();
    s.ctrl->put_Zoom(static_cast<std::int32_t>(4000.0 * 3780 / 400));
    s.ctrl->KvrMapJumpToXY(0, 0);
    s.ctrl->paintOffscreen();
    for (auto _ : state) s.ctrl->KvrReDraw();
}
BENCHMARK(BM_MapRedrawPeer)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
