#pragma once
// The import of one SXF drawing (".p21") through the outside reader KelvraSXf.V2Import: one
// map layer per drawing layer and kind of figure met, named <file>.<drawing layer>.<kind>
// and coded "SXF" and a running layer number, every figure one feature, coordinates as the
// reader gives them, no attributes.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modImport {

inline constexpr const char* kSxfProgId = "KelvraSXf.V2Import";

// layers is reset to one empty entry, the layers made follow it (Code, Name, Type, Draw
// from the drawing layer's display flag, Index 200). False without a message when the
// reader cannot open the file; false after the error box for any failure of the reader.
bool ImportSxf(mapcontrol::IKelvra4& map, const std::string& path, std::int32_t groupNo, std::int32_t firstLayerNo,
               std::vector<LayerEntry>& layers);

}  // namespace dorn::modImport
