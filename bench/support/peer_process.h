#pragma once
// A peer program (ogr2ogr, sqlite3, cat) run through QProcess beside the program's own
// work, its output thrown away: the same job done by the tool a GIS user would reach for.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/first_run.h"
#include "bench/support/scratch_folder.h"

namespace dorn::bench {

inline bool havePeer(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

// Runs program with args (stdin from inputFile when given); false when it cannot start,
// fails or runs over ten minutes.
inline bool runPeer(const char* program, const QStringList& args, const std::string& inputFile = {}) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (!inputFile.empty()) p.setStandardInputFile(QString::fromStdString(inputFile));
    p.start(QString::fromUtf8(program), args);
    if (!p.waitForStarted(30000)) return false;
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The benchmark's loop over one peer run, the first run kept as first_ms; output (when
// given) is removed before each run so that every run writes it anew.
inline void timePeer(benchmark::State& state, const std::string& key, const char* program, const QStringList& args,
                     const std::filesystem::path& output = {}) {
    if (!havePeer(program)) {
        state.SkipWithError((std::string(program) + " is not installed").c_str());
        return;
    }
    FirstRun first(state, key);
    for (auto _ : state) {
        if (!output.empty()) std::filesystem::remove(output);
        first.start();
        if (!runPeer(program, args)) {
            state.SkipWithError((std::string(program) + " failed").c_str());
            break;
        }
        first.stop();
    }
}

#ifdef DORN_PEAK_RSS
// The peer's own peak memory in MB in its last run by timePeerPeak, or 0 when it could not be
// measured.
inline double& peerPeak() {
    static double mb = 0;
    return mb;
}

// timePeer with each run started through peak_rss.
inline void timePeerPeak(benchmark::State& state, const std::string& key, const char* program,
                         const QStringList& args, const std::filesystem::path& output = {}) {
    const std::string found = QStandardPaths::findExecutable(QString::fromUtf8(program)).toStdString();
    if (found.empty()) {
        state.SkipWithError((std::string(program) + " is not installed").c_str());
        return;
    }
    const std::filesystem::path report = ScratchPath("peer-peak.txt");
    QStringList wrapped{QString::fromStdString(report.string()), QString::fromStdString(found)};
    wrapped += args;
    peerPeak() = 0;
    timePeer(state, key, DORN_PEAK_RSS, wrapped, output);
    std::ifstream in(report);
    long kb = 0;
    if (in >> kb) peerPeak() = static_cast<double>(kb) / 1024;
}
#endif

}  // namespace dorn::bench
