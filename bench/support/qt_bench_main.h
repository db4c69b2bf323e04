#pragma once
// The main of a benchmark program that draws: an offscreen Qt application of kind App
// (QGuiApplication, or QApplication for widgets) around the benchmark run, in which a
// message box that no handler answers ends the run with its text.

#include <benchmark/benchmark.h>

#include <QByteArray>

#include "common/ui/messagebox.h"

namespace dorn::bench {

template <class App>
int runOffscreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    ui::abortOnUnansweredBoxes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace dorn::bench
