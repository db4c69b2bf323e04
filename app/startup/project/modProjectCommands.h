#pragma once
// The project commands of the main window: new or open through the new-document dialog,
// the unsaved-changes question, the start-up project and the close of the program.

#include <cstdint>
#include <string>

#include "app/startup/project/modRasterView.h"
#include "app/startup/project/project_host.h"

namespace dorn::modProjectCommands {

// The unnamed start-up project in the program folder.
std::string UnnamedProjectFile();    // 新規プロジェクト.tmp
std::string UnnamedDatabaseFile();   // 新規プロジェクト.mdb
inline constexpr const char* kUnnamedName = "新規プロジェクト";

// True to go on giving up the project: nothing unsaved, No, or Yes and a save that
// succeeded. False for Cancel, or when the save failed (the project stays open).
bool ConfirmSaveChanges(ProjectHost& host);

// mode 0 new project, 1 open a project. A cancelled dialog leaves the open project as it
// is; a creation or open that fails leaves no project open.
void NewOrOpenDocument(ProjectHost& host, modRasterView::RasterView& view, std::int16_t mode);

// The start-up project: the project file named by commandLine, or else a fresh unnamed
// project, into which a data file named by commandLine is imported.
void FileOpenNew(ProjectHost& host, modRasterView::RasterView& view, const std::string& commandLine);

// The main window's close request; true to keep the window (the user cancelled).
bool QueryUnload(ProjectHost& host);

// The raster window command: whether it has anything to show.
bool RasterCommandEnabled();

}  // namespace dorn::modProjectCommands
