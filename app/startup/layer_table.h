#pragma once
// The layer table T_レイヤ of the project database, read into Layers and written back.

#include <string>
#include <string_view>

namespace dorn::modFunc {

// The layer table. LoadLayerTable rebuilds Layers from T_レイヤ of ProjDb, each row at
// the slot of its No; false after an error (the error box shown), and the table of that
// database then refuses to be saved until a load succeeds, so a partial Layers never
// replaces the stored rows. SaveLayerTable rewrites T_レイヤ from the entries with a
// code, numbered 1, 2, ... in array order, all or nothing: false, with the error box,
// leaves the stored table as it was; false without a message for the template settings
// file of the program folder.
bool LoadLayerTable();
bool SaveLayerTable(const std::string& projectFile);
// Whether ProjDb holds the table A_<code>, the name compared exactly. Never shows a box.
bool CheckAttributeTable(std::string_view code);

}  // namespace dorn::modFunc
