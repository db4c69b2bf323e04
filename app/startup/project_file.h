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
// vb::Error (13), and one of them or MaxGroupNo too large for its type raises vb::Error (6),
// naming the key and the file before anything is changed; the other numeric keys read a
// missing or unreadable value as their default, and one too large as their default too,
// which one box names with the key and the file. A stored name that no save could write
// (ProjectNameProblem) is replaced by WritableProjectName and named in that box as well.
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

// The project database that the DBPath value of projectFile names. A full path into another
// folder, while a database of that name lies beside the project file, gives the one beside
// it, and *beside is set: a copied project folder opens its own database, never the one
// it was copied from. Empty when the path is too long.
std::string ProjectDatabaseFile(const std::string& dbPath, const std::string& projectFile, bool* beside = nullptr);

// The scale bar and the zoom of a project file's view put on the map; the centre needs the
// window laid out and is the window's to move to.
void ApplyView(mapcontrol::IKelvra4& map, const ProjectView& view);

// The view the map shows now, as a save writes it: the map point at the control's centre
// (none without a control), the zoom, the scale bar and the open project's flags.
ProjectView CurrentView(mapcontrol::IKelvra4& map);

}  // namespace dorn::modFunc
