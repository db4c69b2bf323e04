#pragma once
// The import of the kinds a converter reader serves file by file: "DNK" and "DNS" control
// point lists and "MIF" (KelvraGmap), "SIMA", "DXF" and "GAU" (outside converters). The
// reader's layers become at most five map layers of the group, one per geometry type,
// coded <format> and the first layer number plus 0-4 in four digits, with their features,
// text labels, attribute tables and one attribute row per feature.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

// The reader's ProgID of a converter kind; empty for any other code.
std::string ConverterProgId(const std::string& format);

// path: a file, or a folder ending in "\" or "/" whose files of the kind ("*.sim",
// "*.dxf", "*.txt", "*.mif", in any case; "GAU" has no folder form) are read in name
// order. layers is reset to one empty entry; the layers made replace it and follow it in
// the order met (Code, Type and Index filled). False, after a message, for another code,
// a GAU folder, a missing file, a reader that cannot be made, or an Init, OpenFile or
// ReadFile that fails; false after Term when the user aborts (what was added stays for
// the caller to remove).
bool ImportByConverter(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                       bool attributes, dao::Database& db, std::int32_t groupNo, std::int32_t firstLayerNo,
                       std::vector<LayerEntry>& layers);

}  // namespace dorn::modImport
