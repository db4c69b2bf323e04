#pragma once
// Texts about the open project shared by the project dialogs: its coordinate system and
// datum as the user reads them, the main window's caption, and renaming.

#include <cstdint>
#include <string>

namespace dorn::modProjInfo {

// 0 "緯度経度座標系", 1..19 "平面直角座標系 第<c>系", 20 and above "UTM座標系 第<c + 31>系".
std::string CoordSystemText(std::int16_t coordType);
// 0 "旧日本測地系(Tokyo_Bessel)", any other value "世界測地系(JGD2000_GRS80)".
std::string DatumText(std::int16_t datum);
// The project name, " - " when it is not empty, then the main title.
std::string MainCaption(const std::string& projName, const std::string& mainTitle);

// Renames the open project. The name becomes part of the thumbnail's file name at the next
// save, so characters that a file name cannot hold are replaced (SanitizeName). Marks the
// project modified in every case; true when ProjName changed.
bool ApplyProjectName(const std::string& typed);

}  // namespace dorn::modProjInfo
