#pragma once
// The project file (.kvp) read into the project state.

#include <optional>
#include <string>
#include <string_view>

#include "app/startup/project_view.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modFunc {

// Reads the project file into the project state: names and titles, coordinate settings,
// database and map file paths, the zoom bounds, sheet and raster settings; empties
// LinkDefinitions (the link sections are read when the project opens); returns what the
// window shows of it (the window shows it once the project is open). An empty path changes
// nothing and gives nothing. A Datum or CoodType that is missing or not a number raises
// vb::Error (13), and one of them too large for its type, or a MaxGroupNo outside
// 0..kMaxGroupNo, raises vb::Error (6), naming the key and the file before anything is
// changed; the other numeric keys read a missing or unreadable value as their default, and
// one too large as their default too, which one box names with the key and the file. A
// stored name that no save could write (ProjectNameProblem) is replaced by
// WritableProjectName and named in that box as well.
std::optional<ProjectView> LoadProjectFile(const std::string& file);

// A project name becomes the file names of the thumbnail and the map data (three bytes a
// character at most, with the save's temporary suffixes within a file name's 255 bytes).
inline constexpr std::size_t kMaxProjectNameChars = 80;
// Why no save could write the name: a control character, a character the project file's
// code page lacks (named), or more than kMaxProjectNameChars characters. Empty when it can.
std::string ProjectNameProblem(std::string_view name);
// The name with control characters dropped, every other character the project file cannot
// hold replaced by "_", cut to kMaxProjectNameChars characters.
std::string WritableProjectName(std::string_view name);

// Whether the path names a project file: its extension is "kvp" in any case.
bool IsProjectFileName(std::string_view path);
// A file named after the project file: its path without the last four characters (the
// extension ".kvp" in whatever case), followed by ext (".mdb", ".bmp", ".kvb"; empty
// for the project's name from a file name).
std::string ProjectSibling(std::string_view projectFile, std::string_view ext);

// A project key that names a file (KVFile, DBPath) as the project's folder reads it: a
// relative value names a file from there whether or not it begins with "." (a program's
// working folder means nothing to its user), so "k" and "sub\k" become ".\k" and ".\sub\k".
// A full path, one of a drive ("C:\..."), and an empty value stay as stored.
std::string KeyFromProjectFolder(const std::string& value);
// The file that such a key of projectFile names, as the open reads it and a save writes it.
std::string ProjectKeyFile(const std::string& value, const std::string& projectFile);

// A file that a key of the project file names (the database, the map data), resolved
// against it. A path that leads out of the project's folder and the folders under it (a
// full path elsewhere, or a relative one through "..") is the project's only when no file
// of its name lies
// beside the project file: a copied project folder reads its own files, never those of
// the folder it was copied from.
struct ProjectPath {
    enum Where {
        Inside,   // in the project's folder: used as stored
        Beside,   // led out; the file of its name beside the project file is used
        Outside,  // led out and none beside: used as stored, elsewhere
    };
    std::string file;    // the file to use; empty when the value is empty or too long
    std::string stored;  // the value resolved as stored
    Where where = Inside;
};
ProjectPath ResolveProjectPath(const std::string& value, const std::string& projectFile);

// The project database that the DBPath value of projectFile names (ResolveProjectPath).
std::string ProjectDatabaseFile(const std::string& dbPath, const std::string& projectFile);

// The scale bar and the zoom of a project file's view put on the map; the centre needs the
// window laid out and is the window's to move to.
void ApplyView(mapcontrol::IKelvra4& map, const ProjectView& view);

// The view the map shows now, as a save writes it: the map point at the control's centre
// (none without a control), the zoom, the scale bar and the open project's flags.
ProjectView CurrentView(mapcontrol::IKelvra4& map);

}  // namespace dorn::modFunc
