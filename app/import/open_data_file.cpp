/*
 * Brings one bare path into the open project. The format is detected first, and only a known one
 * opens the wait view and goes on to ImportByFormat. OpenDataFile does not call ShowImportedData,
 * so a caller with several paths can fit and draw the map once after the last.
 */
#include "app/import/open_data_file.h"

#include "app/import/detect_format.h"
#include "app/import/modImport.h"
#include "app/startup/modFile.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/wait_view.h"
#include "app/startup/modGlobal.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"

namespace dorn::modImport {

bool OpenDataFile(mapcontrol::IKelvra4& map, QWidget* owner, const std::string& path) {
    if (OpenDataFileStandIn) return OpenDataFileStandIn(path);
    std::string cleaned = path;
    const std::string format = DetectFormat(cleaned);
    if (format.empty()) {
        TellUnopenable(cleaned);
        return false;
    }
    const auto wait = ShowWait(owner, "只今、描画中です。しばらくお待ちください．．．", true);
    wait->setText(modFile::GetFileName(cleaned));
    // Must be set before the import runs, because RegisterImportedLayers reads it when deciding
    // whether a layer has an attribute table.
    modGlobal::ImportAttributes = true;  // data opened this way always bring their attributes
    const bool ok = ImportByFormat(map, cleaned, format, 0, 0, *wait);
    if (!ok && !modGlobal::AbortRequested)
        ShowMessage(std::string(cleaned).append("は読み込めませんでした。"), ui::Exclamation, modGlobal::MainTitle);
    return ok;
}

void TellUnopenable(const std::string& path) {
    ShowMessage(UnopenableReason(path), ui::Exclamation, modGlobal::MainTitle);
}

void ShowImportedData(mapcontrol::IKelvra4& map) {
    map.KvrDspFit();
    modBridge::ApplyLayerSettings(map, 0, true);
}

}  // namespace dorn::modImport
