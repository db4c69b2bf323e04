// Opening a large project: 1,000 to 10,000 layers (the map control's limit), each with its
// attribute table, and 100,000 features in the map data; the same with a layer's link to an
// external table of 0 or 200,000 key pairs; and saving it back.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>

#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project_events.h"
#include "bench/support/first_run.h"
#include "bench/support/qt_bench_main.h"
#include "common/com/dispatch.h"
#include "common/text/cp932.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/test_services.h"

namespace {

using namespace dorn;
namespace fs = std::filesystem;
namespace G = modGlobal;

constexpr int kFeatures = 100000;

struct Host : ProjectHost, dorn::test::TestServices {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    Host() {
        setMap(ctrl.get());
        ctrl->resize(400, 300);
        ctrl->KvrInit();
        // A closed project's map is made ready for the next one, as the window does.
        QObject::connect(&Events(), &ProjectEvents::projectClosed, &follows, [this] { ctrl->KvrInit(); });
    }
    QObject follows;
    bool mapHoldsLayers() override { return ctrl->store().layerCount() > 0; }
    QImage DrawMapView() override {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    NewDocumentChoice chooseDocument(std::int16_t) override { return {}; }
};

// The program folder, made once for every project of the run.
struct ProgramFolder {
    fs::path dir = fs::temp_directory_path() / ("lifecycle_bench_" + std::to_string(getpid()));
    ProgramFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : {"dorn.ini", "dorn.mdb", "dornsys.mdb"}) fs::copy_file(fs::path(DORN_BIN_DIR) / f, dir / f);
        G::SetAppPath(dir);
        modDB::OpenDb(modDB::SystemDbPath(), G::SystemDb, modDB::ConnectString());
    }
    ~ProgramFolder() {
        modDB::CloseDb(G::SystemDb);
        fs::remove_all(dir);
    }
};

const fs::path& programFolder() {
    static ProgramFolder folder;
    return folder.dir;
}

// A saved project of the given number of layers, made once.
struct BigProject {
    std::string file;
    ui::MessageBoxRecorder quiet;

    explicit BigProject(int layers) {
        const fs::path work = programFolder() / ("work" + std::to_string(layers));
        fs::create_directories(work);
        file = (work / "大規模.kvp").string();
        Host host;
        modProject::CreateProject("大規模", file, 9, 1);
        if (const auto view = modFunc::LoadProjectFile(file)) modFunc::ApplyView(host.map(), *view);
        G::ProjFilePath = file;
        for (int i = 1; i <= layers; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "L%05d", i);
            LayerEntry e;
            e.Code = code;
            e.Name = "群" + std::to_string(i % 40) + "." + code;
            e.Type = static_cast<std::int16_t>(1 + i % 3);
            e.Draw = true;
            e.Index = i;
            e.MaxScale = vb::Currency::fromDouble(1e6);
            G::Layers.append(e);
            G::ProjDb->Execute(std::string("CREATE TABLE [A_") + code + "] ([Group] INTEGER, [DatID] INTEGER, [名称] TEXT)");
            host.map().KvrAddLayer(code, 1, e.Type, i);
        }
        for (int f = 0; f < kFeatures; ++f) {
            char code[16];
            std::snprintf(code, sizeof code, "L%05d", 1 + f % layers);
            const double x = f % 1000, y = f / 1000.0;
            std::vector<double> xs{x, x + 1, x + 1}, ys{y, y, y + 1}, zs{0, 0, 0};
            host.map().KvrAddDatEx(code, 1, f + 1, 0, xs, ys, zs);
        }
        if (!modProject::SaveProject(host)) std::abort();
        modProject::CloseDocument();
    }
};

BigProject& project(int layers) {
    static std::map<int, std::unique_ptr<BigProject>> made;
    auto& p = made[layers];
    if (!p) p = std::make_unique<BigProject>(layers);
    return *p;
}

// Opens p and closes it again for each iteration, timing the opens; after each open,
// check() names what is missing, or nothing.
template <class Check>
void timeOpens(benchmark::State& state, Host& host, const BigProject& p, const std::string& name, Check check) {
    bench::FirstRun first(state, name);
    for (auto _ : state) {
        first.start();
        host.ctrl->KvrInit();
        if (!modProject::OpenExistingProject("大規模", p.file)) {
            state.SkipWithError("open failed");
            break;
        }
        first.stop();
        state.PauseTiming();
        if (const char* missing = check()) {
            state.SkipWithError(missing);
            break;
        }
        modProject::CloseDocument();
        state.ResumeTiming();
    }
}

// Argument: the number of layers.
void BM_OpenProject(benchmark::State& state) {
    const int kLayers = static_cast<int>(state.range(0));
    BigProject& p = project(kLayers);
    Host host;
    timeOpens(state, host, p, __func__ + std::to_string(kLayers), [&] {
        std::int64_t loaded = 0;
        for (const LayerEntry& l : G::Layers) loaded += host.map().KvrGetLayDatCnt(l.Code, 1);
        return loaded == kFeatures ? nullptr : "features missing";
    });
    state.counters["layers"] = kLayers;
    state.counters["features"] = kFeatures;
}
BENCHMARK(BM_OpenProject)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The project file of p with a link section of the given number of key pairs for its first
// layer, the file as it was put back afterwards.
class LinkSection {
public:
    LinkSection(const BigProject& p, int pairs) : file_(p.file), saved_(readAll(p.file)) {
        std::string section = "[L00001]\r\nName=台帳\r\nTable=台帳\r\nFile=.\\台帳.mdb\r\nIsEdit=0\r\n";
        for (int k = 1; k <= pairs; ++k) {
            const std::string n = std::to_string(k);
            section += "AtrKey" + n + "=名称" + n + "\r\nLnkKey" + n + "=KEY" + n + "\r\n";
        }
        // In the project file's code page.
        write(saved_ + text::utf8ToCp932(section).value());
    }
    ~LinkSection() { write(saved_); }

private:
    static std::string readAll(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& bytes) const { std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes; }
    std::string file_, saved_;
};

// Argument: the number of LnkKey/AtrKey pairs in the link section of one of 1,000 layers.
void BM_OpenProjectLinkKeys(benchmark::State& state) {
    const int pairs = static_cast<int>(state.range(0));
    BigProject& p = project(1000);
    const LinkSection links(p, pairs);
    Host host;
    timeOpens(state, host, p, __func__ + std::to_string(pairs), [&] {
        const bool read = pairs == 0 ? G::LinkDefinitions.UBound() == 1 && G::LinkDefinitions[1].LnkKey.UBound() == 0
                                     : G::LinkDefinitions.UBound() == 1 &&
                                           G::LinkDefinitions[1].LnkKey.UBound() == pairs &&
                                           G::LinkDefinitions[1].AtrKey[pairs] == "名称" + std::to_string(pairs);
        return read ? nullptr : "link keys missing";
    });
    state.counters["pairs"] = pairs;
}
BENCHMARK(BM_OpenProjectLinkKeys)->Arg(0)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveProject(benchmark::State& state) {
    BigProject& p = project(2000);
    Host host;
    if (!modProject::OpenExistingProject("大規模", p.file)) state.SkipWithError("open failed");
    for (auto _ : state) {
        if (!modProject::SaveProject(host)) state.SkipWithError("save failed");
    }
    modProject::CloseDocument();
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
