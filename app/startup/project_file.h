#pragma once
// The project file (.kvp) read into the project state.

#include <optional>
#include <string>

#include "app/startup/project_view.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modFunc {

// Reads the project file into the project state: names and titles, coordinate settings,
// database and map file paths, sheet and raster settings; empties LinkDefinitions (the
// link sections are read when the project opens); returns what the window shows of it
// (the window shows it once the project is open). An empty path changes nothing and gives
// nothing. A Datum or CoodType that is missing or not a number raises vb::Error (13)
// naming the key before anything is changed; the other numeric keys read a missing or
// unreadable value as their default.
std::optional<ProjectView> LoadProjectFile(const std::string& file);

// The scale bar and the zoom of a project file's view put on the map; the centre needs the
// window laid out and is the window's to move to.
void ApplyView(mapcontrol::IKelvra4& map, const ProjectView& view);

// The view the map shows now, as a save writes it: the map point at the control's centre
// (none without a control), the zoom, the scale bar and the open project's flags.
ProjectView CurrentView(mapcontrol::IKelvra4& map);

}  // namespace dorn::modFunc
