/*
 * Takes the main window's project commands from the user's choice to a project on the map. New,
 * open and start-up go through modProject to create or open the files, then apply the layer
 * settings and load the rasters, and end in finishOpen, which tells the windows by events. They
 * share the globals ProjFilePath, IsProjectLoading and IsUnnamedProject, which failing returns put
 * back by hand. Closing the program runs the other way: save question, document, databases, and
 * last the unnamed project's files.
 */
#include "app/startup/project/modProjectCommands.h"

#include <QApplication>

#include <filesystem>
#include <optional>

#include "app/import/detect_format.h"
#include "app/import/open_data_file.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/drawing_off.h"
#include "app/startup/wait_view.h"
#include "app/startup/modDB.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/modProject.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"
#include "app/startup/main_services.h"
#include "app/startup/project_events.h"

namespace dorn::modProjectCommands {
namespace fs = std::filesystem;
namespace G = modGlobal;

// The extension has to stay four characters long with its dot: ProjectFilesOf cuts that many off
// to find the .mdb, .kvb and .bmp, so the file of UnnamedDatabaseFile is among those creation
// checks for.
std::string UnnamedProjectFile() { return (G::AppPath() / (std::string(kUnnamedName) + ".tmp")).string(); }
std::string UnnamedDatabaseFile() { return (G::AppPath() / (std::string(kUnnamedName) + ".mdb")).string(); }

namespace {

const std::string kLayerSetting = "レイヤ設定中です。しばらくお待ちください．．．";

// The common end of every road that opened or created a project: the window shows `shown`.
void finishOpen(const ProjectView& shown) {
    Services()->SetRunMode(0);
    // Lowered before the events go out, so their receivers already find loading ended.
    G::IsProjectLoading = false;
    const ProjectReading reading;
    emit Events().projectOpened(shown);
    emit Events().layersChanged();
}

// Reads a fresh project's file and puts its scale bar and zoom on the map; nullopt (the
// message shown, the project closed) when the file cannot be read.
std::optional<ProjectView> readFreshProject(const std::string& projectFile) {
    try {
        ProjectView shown;
        // No view without an error is not a failure: the caller then gets a default ProjectView,
        // and the map keeps its scale bar and zoom.
        if (const auto view = modFunc::LoadProjectFile(projectFile)) {
            modFunc::ApplyView(Services()->map(), *view);
            shown = *view;
        }
        return shown;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        modProject::CloseDocument();
        return std::nullopt;
    }
}

// CreateProject refuses when one of these files exists, so this has to run before it. The error
// code keeps a failed removal from throwing; a file that stays shows up as a refused creation.
void removeUnnamedFiles() {
    std::error_code ec;
    for (const std::string& f : modProject::ProjectFilesOf(UnnamedProjectFile())) fs::remove(f, ec);
    fs::remove(UnnamedDatabaseFile(), ec);
}

// A data file named on the command line starts from the settings a file of its kind dropped
// on the layer tree starts from, and the user is asked where the drop asks; false when the
// user cancelled. What is no data file is handed on for the import to report.
bool presetCommandLineImport(const std::string& path) {
    std::string cleaned = path;
    std::string kind;
    try {
        kind = modImport::DetectFormat(cleaned);
    } catch (const std::exception&) {
        return true;
    }
    if (kind.empty() || kind == "kvp") return true;
    // False comes back only when the kind has presets, the question was asked and the user
    // cancelled it.
    return !modImport::PresetImportOptions(kind) || Services()->AskLoadOptions(kind, cleaned);
}

}  // namespace

bool ConfirmSaveChanges(ProjectHost& host) {
    if (!G::IsModified) return true;
    const int answer = ShowMessage(G::ProjName + " への変更を保存しますか？", ui::YesNoCancel | ui::Information, G::MainTitle);
    if (answer == ui::ResCancel) return false;
    if (answer == ui::ResNo) return true;
    const auto wait = ShowWait(Services()->ownerWindow(), "只今、終了処理中です。しばらくお待ちください．．．");
    return modProject::SaveProject(host);
}

void NewOrOpenDocument(ProjectHost& host, modRasterView::RasterView& view, std::int16_t mode) {
    if (!ConfirmSaveChanges(host)) return;
    // From here to finishOpen each return has to lower this flag itself; a new early return must
    // do the same.
    G::IsProjectLoading = true;
    const NewDocumentChoice choice = host.chooseDocument(mode);
    if (choice.Path.empty()) {
        G::IsProjectLoading = false;
        return;
    }
    const auto wait = ShowWait(Services()->ownerWindow(), "只今、読み込み中です。しばらくお待ちください．．．");
    modProject::CloseDocument();
    // Held in an optional so that it can be released before the layer settings are applied, yet
    // also goes on each early return.
    std::optional<DrawingOff> drawingOff(std::in_place, Services()->map());

    ProjectView shown;
    if (choice.IsNew) {
        // A project that could not be made is not loaded, styled or saved.
        if (!modProject::CreateProject(choice.Name, choice.Path, choice.Cood, choice.Datum)) {
            G::ProjFilePath.clear();
            G::IsProjectLoading = false;
            return;
        }
        const auto read = readFreshProject(choice.Path);
        if (!read) {
            G::ProjFilePath.clear();
            G::IsProjectLoading = false;
            return;
        }
        shown = *read;
        drawingOff.reset();
        modBridge::ApplyLayerSettings(Services()->map(), 0, true);
        // The flag and the path are set before the save: SaveProject sends an unnamed project
        // through SaveProjectAs, which would ask for a file again, and it refuses while the
        // current project file names no project.
        G::IsUnnamedProject = false;
        G::ProjFilePath = choice.Path;
        modProject::SaveProject(host);
    } else {
        // A failed open has already closed everything and emptied the project path, so only the
        // flag is left to lower.
        if (!modProject::OpenExistingProject(choice.Name, choice.Path, &shown)) {
            G::IsProjectLoading = false;
            return;
        }
    }
    wait->setMessage(kLayerSetting);
    wait->setText("");
    wait->pump(true);
    modRasterView::InitRasterMode(*Services(), view);
    wait->pump(true);
    drawingOff.reset();
    modBridge::ApplyLayerSettings(Services()->map(), 0, true);
    G::IsUnnamedProject = false;
    finishOpen(shown);
}

void FileOpenNew(ProjectHost& /*host*/, modRasterView::RasterView& view, const std::string& commandLine) {
    const std::string& cmd = commandLine;
    const auto wait = ShowWait(Services()->ownerWindow(), "只今、読み込み中です。しばらくお待ちください．．．");
    std::error_code ec;
    if (!cmd.empty() && modFunc::IsProjectFileName(cmd) && fs::is_regular_file(cmd, ec)) {
        G::IsProjectLoading = true;
        // A project whose database is not there is handed on like a data file.
        const std::string db = modFunc::ProjectDatabaseFile(modFunc::ReadIniValue(cmd, "Project", "DBPath"), cmd);
        std::shared_ptr<dao::Database> probe;
        // The probe only shows whether the database can be opened. It is closed at once because
        // OpenExistingProject opens the database itself, after taking the project's lock.
        if (modDB::OpenDb(db, probe, modDB::ConnectString())) {
            modDB::CloseDb(probe);
            std::optional<DrawingOff> drawingOff(std::in_place, Services()->map());
            ProjectView shown;
            if (!modProject::OpenExistingProject("", cmd, &shown)) {
                ShowMessage("起動に失敗しました。", ui::Critical, "エラー");
                G::IsProjectLoading = false;
                return;
            }
            G::ProjFilePath = cmd;
            wait->setMessage(kLayerSetting);
            wait->setText("");
            drawingOff.reset();
            modBridge::ApplyLayerSettings(Services()->map(), 0, true);
            modRasterView::InitRasterMode(*Services(), view);
            finishOpen(shown);
            return;
        }
        // cmd is kept, so the fresh project below still tries to import this file.
        G::IsProjectLoading = false;
    }

    // The unnamed project, made afresh: what an earlier run left goes first.
    const std::string tmpFile = UnnamedProjectFile();
    G::IsUnnamedProject = true;
    removeUnnamedFiles();
    const std::string templ = (G::AppPath() / "dorn.ini").string();
    const std::int16_t coordCode = vb::CInt(vb::Val(modFunc::ReadIniValue(templ, "Project", "CoodType")));
    const std::int16_t datum = vb::CInt(vb::Val(modFunc::ReadIniValue(templ, "Project", "Datum")));
    modProject::CloseDocument();
    std::optional<DrawingOff> drawingOff(std::in_place, Services()->map());
    if (!modProject::CreateProject(kUnnamedName, tmpFile, coordCode, datum)) {
        G::IsUnnamedProject = false;
        G::ProjFilePath.clear();
        return;
    }
    const auto shown = readFreshProject(tmpFile);
    if (!shown) {
        G::IsUnnamedProject = false;
        G::ProjFilePath.clear();
        return;
    }
    // Set before InitRasterMode runs, since the image paths of the raster rows are resolved with
    // it.
    G::ProjFilePath = tmpFile;
    // Cancelling the options skips the import alone; the unnamed project still opens.
    if (!cmd.empty() && presetCommandLineImport(cmd)) {
        modImport::OpenDataFile(Services()->map(), Services()->ownerWindow(), cmd);
        emit Events().contentChanged();
        G::AbortRequested = false;
        modImport::ShowImportedData(Services()->map());
    }
    drawingOff.reset();
    modBridge::ApplyLayerSettings(Services()->map(), 0, true);
    wait->pump(true);
    modRasterView::InitRasterMode(*Services(), view);
    finishOpen(*shown);
}

bool QueryUnload(ProjectHost& host) {
    // Events still waiting run before IsModified is read, so a change they make is asked about
    // too.
    QApplication::processEvents();
    if (!ConfirmSaveChanges(host)) return true;
    modProject::CloseDocument();
    QApplication::processEvents();
    CloseWait();
    // Closed after the document, whose transaction has to be rolled back while its database is
    // still open.
    if (G::DbWorkspace) {
        G::DbWorkspace->Close();
        G::DbWorkspace.reset();
    }
    modDB::CloseDb(G::SystemDb);
    std::error_code ec;
    fs::remove(UnnamedDatabaseFile(), ec);
    fs::remove(UnnamedProjectFile(), ec);
    return false;
}

// Raster settings are numbered from 1, as rasterOf in modRasterView.cpp reads them, so an upper
// bound of 0 means that none is registered.
bool RasterCommandEnabled() { return G::RasterSettings.UBound() > 0; }

}  // namespace dorn::modProjectCommands
