#pragma once
// Importing one bare path (a data file named on the command line, or files and folders
// dropped on the layer tree) into the open project, behind the wait window; and the map's
// steps after any import.

#include <functional>
#include <string>

#include "mapcontrol/view/control/ikelvra4.h"

class QWidget;

namespace dorn::modImport {

// Imports the path as the kind DetectFormat names, with its attributes. A path of no known
// kind is told, as TellUnopenable tells it. A failed import says
// "<path>は読み込めませんでした。" unless the user stopped it. True when the
// import succeeded. The wait window is owned by owner; callers that import several paths
// keep a wait view of their own around the calls so that it stays up between them.
bool OpenDataFile(mapcontrol::IKelvra4& map, QWidget* owner, const std::string& path);
// Says that the path, of no kind DetectFormat knows, cannot be opened, naming it and why.
void TellUnopenable(const std::string& path);
// When set, takes the path in place of the import (tests that look at what the roads hand in).
inline std::function<bool(const std::string& path)> OpenDataFileStandIn;

// The map after an import, whichever road it came by: fitted to all its data, then every
// layer's settings applied and drawn once (after the outermost drawing-off scope). The
// caller announces layersChanged next.
void ShowImportedData(mapcontrol::IKelvra4& map);

}  // namespace dorn::modImport
