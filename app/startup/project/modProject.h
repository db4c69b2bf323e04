#pragma once
// The life of the open project: creation, opening, saving (also under a new name) and
// closing. A project is open while the project database is and the current project file
// names a project (not the template settings file); a failed open leaves none open, and
// saving refuses while none is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/startup/project_file.h"
#include "app/startup/project/project_host.h"

namespace dorn::modProject {

// The files a project file stands for: itself and <base>.mdb, .kvb, .bmp (base: the path
// without its last four characters). Creation refuses when any of them exists.
std::vector<std::string> ProjectFilesOf(const std::string& projectFile);
// The first of them that exists; empty when none does.
std::string ExistingProjectFile(const std::string& projectFile);

// Copies the templates to a new project file and database, writes its name, coordinate
// code and datum and its database's name relative to the project file, takes its lock,
// opens its database under the project transaction and adds the editable layer templates
// with their attribute tables. Refuses (and writes nothing) when a file
// of the project exists already; on a failure after the copies the files made are removed.
bool CreateProject(const std::string& name, const std::string& projectFile, std::int16_t coordCode,
                   std::int16_t datum);

// Opens the project whose file LoadProjectFile has just read: database with its
// transaction (read-only and outside it when IsReadOnly; the one beside the project file
// when the stored full path names another folder, said once), map data, layer table,
// rasters, links, display order and classes; a layer table longer than the map holds says
// how many of its layers are not on the map. False when the database, the map data or the
// layer table cannot be read (the message shown); the caller then closes what was opened
// (OpenExistingProject does).
bool OpenProject(const std::string& name, const std::string& projectFile);

// The whole road for an existing project file: refuses what is no file, takes the
// project's lock (when another process holds it the user is asked whether to open it
// read-only, or not at all), finishes or undoes a save a kill left (not when read-only),
// reads the project file and opens the project. On failure everything is closed and no
// project is open (the current project file is emptied). The file's scale bar and zoom are
// put on the map; the whole view it stores goes to `shown` for the window.
bool OpenExistingProject(const std::string& name, const std::string& projectFile, ProjectView* shown = nullptr);

// Whether a project is open, so that it may be saved.
bool IsProjectOpen();
// Whether the open project was opened read-only, because another process had it open: its
// database is only read, and nothing is written into its folder; it is saved only under
// another name (SaveProjectAs), which then opens the copy as this process's own.
bool IsReadOnly();

// Saves the open project as one commit: project file, thumbnail, map data, layer table,
// database. False, with a message, when no project is open, it is open read-only, or any
// step fails: nothing is committed then, the files on disk stay as at the last save,
// IsModified is kept and the transaction stays open. The unnamed project goes through SaveProjectAs.
bool SaveProject(ProjectHost& host);

// Saves the open project under a file chosen in the save dialog: the new project gets the
// pending edits, the old one stays as it was last saved. A file name that is no project
// name a save can write, or a project another process has open, is refused. False when
// cancelled or on any failure (the old project then stays open with its edits).
bool SaveProjectAs(ProjectHost& host);

// Drops the project without saving: map emptied, transaction rolled back, layer table
// emptied; projectClosed lets the windows go while the database is still open.
void CloseDocument();

// Appends the current project file to the recent list of dornsys.ini unless it is there.
void SaveRecentFile();

// The map data file of the project: MapFilePath resolved, or the project name (made safe
// for a file name) with ".kvb" beside the project file, stored relative when defaulted.
std::string ResolveMapFile();

// The program that the project's DataClickEXE names for clicked features: only a bare file
// name of an existing file directly in the program folder. A project file from elsewhere
// can name no other program (a path, "..", an absolute name give nullopt).
std::optional<std::string> ClickProgramPath(const std::string& dataClickExe);

}  // namespace dorn::modProject
