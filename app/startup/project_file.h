#pragma once
// The project file (.kvp) read into the project state.

#include <optional>
#include <string>

#include "app/startup/project_window.h"

namespace dorn::modFunc {

// Reads the project file into the project state: names and titles, coordinate settings,
// database and map file paths, sheet and raster settings; empties LinkDefinitions (the
// link sections are read when the project opens); returns what the window shows of it
// (ProjectWindow::showProject puts it there). An empty path changes nothing and gives
// nothing. A Datum or CoodType that is missing or not a number raises vb::Error (13)
// naming the key before anything is changed; the other numeric keys read a missing or
// unreadable value as their default.
std::optional<ProjectView> LoadProjectFile(const std::string& file);

}  // namespace dorn::modFunc
