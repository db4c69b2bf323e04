/*
 * Turns the project's coordinate type, datum and name into display text, and stores a new project
 * name in the global state.
 */
#include "app/startup/dialogs/modProjInfo.h"

#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"

namespace dorn::modProjInfo {

std::string CoordSystemText(std::int16_t c) {
    if (c == 0) return "緯度経度座標系";
    if (c >= 1 && c <= 19) return "平面直角座標系 第" + std::to_string(c) + "系";
    // Type 20 is shown as zone 51 and type 24 as zone 55; a negative type falls through to the
    // empty text.
    if (c >= 20) return "UTM座標系 第" + std::to_string(c + 31) + "系";
    return "";
}

std::string DatumText(std::int16_t datum) {
    return datum == 0 ? "旧日本測地系(Tokyo_Bessel)" : "世界測地系(JGD2000_GRS80)";
}

std::string MainCaption(const std::string& projName, const std::string& mainTitle) {
    return projName.empty() ? mainTitle : projName + " - " + mainTitle;
}

bool ApplyProjectName(const std::string& typed) {
    std::string name = typed;
    modFile::SanitizeName(name);
    // Compared after the replacement of characters, so a name that cleans up to the current one
    // counts as unchanged.
    const bool changed = name != modGlobal::ProjName;
    if (changed) modGlobal::ProjName = name;
    emit Events().contentChanged();
    return changed;
}

}  // namespace dorn::modProjInfo
