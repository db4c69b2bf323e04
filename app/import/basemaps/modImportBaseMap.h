#pragma once
// The imports of the folder kinds whose files are read by outside readers created by
// ProgID: the river base map ("河川基盤", KelvraKiban), Digital Map 2500 ("数値地図2500")
// and Digital Map 25000 ("数値地図25000"). Features go into the group under the layer
// codes of the system database's T_DAT or of the reader; the kind's layer templates are
// appended by the dispatcher afterwards, so no layer records are returned. Attribute
// files are read in a pass of their own into A_<code>, a re-import into the same group
// replacing that group's rows.
//
// A file that cannot be read is skipped, the rest of the folder is imported, and the
// files skipped are named in one message at the end.

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modImport {

inline constexpr const char* kRiverBaseMapProgId = "KelvraKiban.KelvraCnvKiban";
inline constexpr const char* kDigitalMap2500ProgId = "KelvraDigMap2500.KelvraCnvDigMap2500";
inline constexpr const char* kDigitalMap25000ProgId = "KelvraDigMap25000.KelvraCnvDigMap25000";

// A folder named by its six-digit grid-square code; positions inside that square. Sets
// ImportCoordType to 0 (latitude and longitude) for good. False when the system database
// cannot be opened, after an error, or when the user aborts.
bool ImportRiverBaseMap(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                        const std::string& kind, std::int32_t groupNo);

// A folder whose name's first two of seven characters give the plane zone, with the
// theme sub-folders GYOUSEI, KIJUNTEN, MIZU, OTHERS, ROAD and TATEMONO (in any case).
// False, without a message, when the zone reads as 0.
bool ImportDigitalMap2500(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                          const std::string& kind, std::int32_t groupNo);

// Every "*.sal" file of the folder, latitude and longitude, texts as point features with
// their label.
bool ImportDigitalMap25000(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                           const std::string& kind, std::int32_t groupNo);

// Puts the three procedures and ImportSxf into the dispatcher's table.
void RegisterBaseMapImports();

}  // namespace dorn::modImport
