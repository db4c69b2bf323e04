#pragma once
// Adding, copying, renaming and moving layers, and renaming groups and raster layers, on
// the project's layer table, the map control and the project database. The dialogs of
// this folder only gather the names; every check and change is here, so that each either
// changes nothing and says why, or does all of its work.

#include <cstdint>
#include <optional>
#include <string>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modLayerManage {

using mapcontrol::IKelvra4;

// Whether a layer of the table has this code (exact).
bool CodeInUse(const std::string& code);
// The refusal shown when a new layer's code is taken already.
std::string CodeInUseMessage(const std::string& code);

// The names of the table's layers in index order, entries without a code or name left out.
std::vector<std::string> LayerNames();

// Appends an entry for a new empty layer, with the defaults of an added layer, the name
// groupPrefix + leaf made unique; gives its index. The code must be free.
std::int32_t AppendNewLayerRecord(IKelvra4& map, const LayerEntry& record, const std::string& groupPrefix,
                                  const std::string& fileType);

// Re-sends every layer's drawing index and sorts the control's layers.
void ResortLayers(IKelvra4& map);

// A new empty vector layer in group prefix (kind 1 to 4), under a group number of its own.
// nullopt with the refusal shown when the code is taken (nothing changed); else its index.
std::optional<std::int32_t> AddLayer(IKelvra4& map, const std::string& code, std::int16_t type,
                                     const std::string& groupPrefix, const std::string& leaf, std::int32_t color);

// A new raster layer at position index of the raster settings, switched on, 1 to 200000.
void AddRasterLayer(std::int32_t index, const std::string& name);

// The layer at sourceIndex copied under code: its features group by group (group numbers,
// data ids, line tags and points kept, a polygon's rings written again by the ring writer),
// its attribute table with every row and its entry
// (no classes and no labels, HasAttrTable as the table was copied). The name groupPrefix + leaf is
// made unique. nullopt, with the refusal or the error shown, when the code is taken or
// the table copy failed: then nothing is changed. Else the new index.
std::optional<std::int32_t> CopyLayer(IKelvra4& map, dao::Database& db, std::int32_t sourceIndex,
                                      const std::string& code, const std::string& groupPrefix,
                                      const std::string& leaf);

// A copy of A_<source> as A_<target> with all rows, in one savepoint. False when the
// source has no table (nothing made); raises the database error, nothing made, on failure.
bool CopyAttributeRows(dao::Database& db, const std::string& sourceCode, const std::string& targetCode);

// The refusal text, or "" after the change was made. Each one saves the layer table and
// marks the project as modified when it changed something.
std::string RenameLayer(std::int32_t layerIndex, const std::string& newLeaf);
std::string RenameGroup(const std::string& nodeKey, const std::string& newLeaf);
std::string RenameRaster(const std::string& nodeKey, const std::string& newName);
std::string MoveLayer(std::int32_t layerIndex, const std::string& destinationGroup);

// The raster position of a stored raster name; 0 when none has it.
std::int32_t FindRaster(const std::string& name);

}  // namespace dorn::modLayerManage
