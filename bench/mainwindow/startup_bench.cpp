// Start-up to a shown main window: the checks and folders of the program start, the system
// database, the window with its map control, line types and toolbar bands, until the
// window is exposed. A program folder of its own, with the shipped line.dat.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <QApplication>
#include <QWindow>

#include "app/mainwindow/frmMain.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "app/startup/modMain.h"
#include "bench/support/qt_bench_main.h"
#include "common/ui/messagebox.h"
#include "bench/support/scratch_folder.h"

namespace {

void copyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void BM_StartupToVisibleWindow(benchmark::State& state) {
    const auto dir = dorn::bench::ScratchFolder("dorn-startup-bench");
    copyFile(std::filesystem::path(DORN_SOURCE_DIR) / "data" / "line.dat", dir / "line.dat");
    copyFile(std::filesystem::path(DORN_SOURCE_DIR) / "data" / "dornsys.ini", dir / "dornsys.ini");
    std::ofstream(dir / "dorn.ini") << "[Project]\r\nName=\r\n";
    dorn::modGlobal::SetAppPath(dir);
    // Without the system database the start shows a box and goes on; nobody answers it here.
    auto previous = dorn::ui::setMessageBoxHandler([](const dorn::ui::MessageBoxRequest& r) {
        return dorn::ui::defaultAnswer(r.style);
    });
    for (auto _ : state) {
        std::unique_ptr<dorn::mainwindow::frmMain> window;
        dorn::modMain::Main("", [&] {
            window = std::make_unique<dorn::mainwindow::frmMain>();
            dorn::SetServices(window.get());
            window->Load();
            window->show();
        });
        while (!window->windowHandle() || !window->windowHandle()->isExposed()) QApplication::processEvents();
        QApplication::processEvents();
        state.PauseTiming();
        dorn::SetServices(nullptr);
        window.reset();
        dorn::modMain::ReleaseInstanceLock();
        state.ResumeTiming();
    }
    dorn::ui::setMessageBoxHandler(previous);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToVisibleWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return dorn::bench::runOffscreen<QApplication>(argc, argv); }
