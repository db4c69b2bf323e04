#pragma once
// A program folder of its own (the shipped templates and databases), a real map control
// and a window-less main window for the project procedures.

#include <gtest/gtest.h>

#include <QImage>

#include <spawn.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/frmWait.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/project_host.h"
#include "app/startup/project/save_commit.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/layers_changed.h"
#include "tests/support/test_services.h"
#include "tests/support/test_paths.h"
#include "app/startup/project_events.h"
#include "app/startup/project_file.h"

extern char** environ;

namespace dorn::testing {

namespace G = modGlobal;
namespace fs = std::filesystem;

// Starts this test program again as another process that runs only the named (disabled)
// test, offscreen, with vars ("NAME=value") put into its environment in place of any of
// those names; its process id, or -1.
inline pid_t spawnTest(const std::string& test, const std::vector<std::string>& vars) {
    std::vector<std::string> env = vars;
    env.push_back("QT_QPA_PLATFORM=offscreen");
    auto replaced = [&](const std::string& e) {
        for (const std::string& v : env)
            if (e.substr(0, e.find('=') + 1) == v.substr(0, v.find('=') + 1)) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!replaced(*e)) env.push_back(*e);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string a1 = "--gtest_also_run_disabled_tests", a2 = "--gtest_filter=" + test;
    char* argv[] = {self.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    return posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// The process's working folder moved to dir while the object lives.
struct InFolder {
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& dir) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
};

// The main window as the project procedures see it: its two questions, the services and
// what it does on the project's events.
struct FakeHost : ProjectHost, test::TestServices {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = mapcontrol::testing::makeControl(200, 100);
    std::string caption;
    int nodeLists = 0, runModes = 0, initMaps = 0;
    bool thumbnailFails = false;
    std::optional<std::string> saveAs;  // the answer of the save dialog
    NewDocumentChoice document;         // the answer of the new-document dialog
    int dialogs = 0;
    QObject follows;

    FakeHost() {
        setMap(ctrl.get());
        ctrl->KvrInit();
        // A closed project's map is made ready for the next one, as the window does.
        QObject::connect(&Events(), &ProjectEvents::projectClosed, &follows, [this] {
            ++initMaps;
            ctrl->KvrInit();
        });
        QObject::connect(&Events(), &ProjectEvents::projectOpened, &follows,
                         [this](const ProjectView& view) { caption = view.caption; });
        QObject::connect(&Events(), &ProjectEvents::projectRenamed, &follows,
                         [this](const std::string& c) { caption = c; });
    }
    // What the window does with a project file's view and with a fresh map control.
    void showProject(const ProjectView& view) {
        caption = view.caption;
        modFunc::ApplyView(*ctrl, view);
    }
    void InitMapControl() { ctrl->KvrInit(); }
    void SetRunMode(std::int16_t) override { ++runModes; }
    // The tree rebuilt: the project's layersChanged event.
    LayersChangedRecorder treeFollows{[this] { ++nodeLists; }};
    bool mapHoldsLayers() override { return ctrl->store().layerCount() > 0; }
    QImage DrawMapView() override {
        if (thumbnailFails) return {};
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string& start,
                                              const std::string& filter) override {
        saveStart = start;
        saveFilter = filter;
        return saveAs;
    }
    std::string saveStart, saveFilter;
    NewDocumentChoice chooseDocument(std::int16_t) override {
        ++dialogs;
        return document;
    }
};

// A program folder in a scratch directory, the global state reset around each test.
class ProjectFixture : public ::testing::Test {
public:
    test::TempDir app;
    test::TempDir work;
    ui::MessageBoxRecorder boxes;

    void SetUp() override {
        for (const char* f : {"dorn.ini", "dorn.mdb", "dornsys.mdb"}) fs::copy_file(test::binDir() / f, app / f);
        G::SetAppPath(app.path());
        resetGlobals();
        modDB::OpenDb(modDB::SystemDbPath(), G::SystemDb, modDB::ConnectString());
    }
    void TearDown() override {
        save_commit::setFaultHook({});
        modDB::CloseDb(G::ProjDb);
        modDB::CloseDb(G::SystemDb);
        if (G::DbWorkspace) G::DbWorkspace->Close();
        G::DbWorkspace.reset();
        resetGlobals();
        G::SetAppPath({});
    }
    static void resetGlobals() {
        G::Layers.reset();
        G::LinkDefinitions.reset();
        G::LinkNames.reset();
        G::LinkTables.reset();
        G::RasterSettings.reset();
        G::ProjFilePath.clear();
        G::ProjName.clear();
        G::DbPath.clear();
        G::MapFilePath.clear();
        G::IsUnnamedProject = false;
        dorn::SetModified(false);
        G::IsProjectLoading = false;
        G::RasterDrawMode = false;
    }

    // Rows of a query on a database file, read by a connection of its own: what is on disk.
    static std::vector<std::string> onDisk(const fs::path& db, const std::string& sql) {
        dao::Workspace ws;
        dao::OpenOptions alone;
        alone.readOnly = true;
        alone.joinWorkspaceTransactions = false;
        auto d = ws.OpenDatabase(db, alone);
        std::vector<std::string> out;
        auto rs = d->OpenRecordset(sql, dao::RecordsetType::ForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::string row;
            for (int i = 0; i < rs->FieldCount(); ++i) {
                if (i) row += '|';
                row += rs->Get(i).toString();
            }
            out.push_back(row);
        }
        d->Close();
        ws.Close();
        return out;
    }
    // Every file of a folder (staging folders included) with its bytes.
    static std::vector<std::pair<std::string, std::string>> snapshot(const fs::path& dir) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            // The rollback journal of the open transaction, and the lock of the open project,
            // are no part of what was saved.
            if (!e.is_regular_file() || e.path().string().ends_with("-journal") || e.path().string().ends_with(".lock"))
                continue;
            out.emplace_back(fs::relative(e.path(), dir).string(), test::readFile(e.path()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace dorn::testing
