#include "app/startup/modMain.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <QFontDatabase>
#include <QList>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include "app/import/detect_format.h"
#include "app/startup/main_services.h"
#include "app/startup/modDB.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "common/vb/random.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ini/ini_file.h"
#include "common/vb/error.h"
#include "common/text/filename.h"
#include "common/ui/messagebox.h"

namespace dorn::modMain {
namespace {

std::unique_ptr<QLockFile>& instanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

std::string& commandLineSlot() {
    static std::string text;
    return text;
}

// One lock a user and program folder, so that two installs, or two users of one, never
// stop each other. A folder where no lock can be made does not stop the start.
bool acquireInstanceLock() {
    auto& lock = instanceLock();
    if (lock) return true;
    const auto file = modGlobal::AppPath() / (".dorn-" + std::to_string(::getuid()) + ".lock");
    auto candidate = std::make_unique<QLockFile>(QString::fromStdString(file.string()));
    candidate->setStaleLockTime(0);  // stale only when its process is gone
    if (candidate->tryLock(0)) {
        lock = std::move(candidate);
        return true;
    }
    return candidate->error() != QLockFile::LockFailedError;
}

bool fileExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

bool folderHoldsAFile(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) return true;
    return false;
}

// Folder creation has no error handling of its own in the start-up; a failure is shown,
// with the setting that named the folder (whence), and the start goes on (only the work
// that needs the folder fails later).
void makeDirsShown(const std::string& path, const std::string& whence = {}) {
    try {
        modFile::MakeDirs(path);
    } catch (const vb::Error& e) {
        modFunc::ShowErrorMessage(e.description() + whence, e.number());
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
    }
}

// A folder (or anything else that is no file) under the name of a settings file.
bool standsInForAFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec) && !ini::IsSettingsFile(p);
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i) text += ' ';
        text += arguments[i];
    }
    return text;
}

const std::string& CommandLine() { return commandLineSlot(); }

bool HoldsInstanceLock() { return instanceLock() != nullptr; }
void ReleaseInstanceLock() { instanceLock().reset(); }

std::vector<std::string> CollectVerticalFontNames(const std::vector<std::string>& families,
                                                  const std::function<bool(const std::string&)>& writesJapanese) {
    std::vector<std::string> names(1);
    std::size_t next = 0;
    auto store = [&](std::string name) {
        if (next < names.size()) names[next] = std::move(name);
        else names.push_back(std::move(name));
        ++next;
    };
    for (const auto& f : families)
        if (!f.empty() && f[0] == '@') store(f);
    if (writesJapanese)
        for (const auto& f : families)
            if (!f.empty() && f[0] != '@' && writesJapanese(f)) store("@" + f);
    return names;
}

std::vector<std::string> CollectScreenFontNames(const std::vector<std::string>& families) {
    std::vector<std::string> names;
    for (const auto& f : families)
        if (!f.empty() && f[0] != '@') names.push_back(f);
    return names;
}

std::string ResolvePrintImgDir(const std::string& setting, const std::string& settingsFile) {
    // An empty setting would resolve to the file-system root; the program folder is meant.
    std::string dir = modFile::CanonicalizePath(setting.empty() ? std::string(".") : setting, settingsFile);
    if (dir.empty()) dir = modFile::GetDirPart(settingsFile);
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

StartResult Main(const std::string& commandLine, const std::function<void()>& showMainWindow) {
    // 1. One instance only.
    if (!acquireInstanceLock()) return StartResult::SecondInstance;

    // 2. The command line names something the program opens (or nothing).
    commandLineSlot() = commandLine;
    bool valid = true;
    std::string refusal;
    if (!commandLine.empty()) {
        std::string path = commandLine;
        try {
            valid = !modImport::DetectFormat(path).empty();
            if (!valid) refusal = modImport::UnopenableReason(path);
            // What follows opens the file the check found, named by its full path: a project is
            // then one file however a save or a lock spells it, whatever folder the start was in.
            // A list of folders is no path.
            std::error_code ec;
            const auto full = std::filesystem::absolute(path, ec);
            if (valid && path.find(',') == std::string::npos && !ec) commandLineSlot() = full.string();
        } catch (const std::exception& e) {
            valid = false;
            refusal = path + "\r\n" + e.what();
        } catch (...) {
            valid = false;
            refusal = path;
        }
    }

    // 3. Vertical fonts, and the screen fonts that the font boxes list.
    std::vector<std::string> families;
    for (const QString& f : QFontDatabase::families()) families.push_back(f.toStdString());
    modGlobal::ScreenFontNames = CollectScreenFontNames(families);
    modGlobal::VerticalFontNames = CollectVerticalFontNames(families, [](const std::string& f) {
        return QFontDatabase::writingSystems(QString::fromStdString(f)).contains(QFontDatabase::Japanese);
    });

    // 4.
    if (!valid) {
        ShowMessage("起動に失敗しました。\r\n" + refusal, ui::Critical, "ｴﾗｰ");
        return StartResult::Refused;
    }

    // 5-7. Paths.
    const auto app = modGlobal::AppPath();
    modGlobal::BmpDir = (app / "bmp").string() + "/";
    const std::string sysIni = (app / "dornsys.ini").string();
    if (standsInForAFile(sysIni))
        ShowMessage(sysIni + " はファイルではないため、設定を読み書きできません。\r\n既定の設定で起動します。",
                    ui::Exclamation, "KELVRA");
    modGlobal::PrintImgDir = ResolvePrintImgDir(modFunc::ReadIniValue(sysIni, "Kelvra", "PrintImg"), sysIni);
    modGlobal::ProjFilePath = (app / "dorn.ini").string();
    modGlobal::AbortRequested = false;

    // 8-9. The files without which no project can be built.
    const auto lineDat = app / "line.dat";
    if (!fileExists(lineDat)) {
        ShowMessage(lineDat.string() + "がありません。", ui::Critical, "KELVRA");
        return StartResult::Refused;
    }
    if (!fileExists(modGlobal::ProjFilePath)) {
        ShowMessage(modGlobal::ProjFilePath + (standsInForAFile(modGlobal::ProjFilePath) ? "はファイルではありません。"
                                                                                         : "がありません。"),
                    ui::Critical, "KELVRA");
        return StartResult::Refused;
    }

    // 10-12. Folders and the marker file.
    if (!folderHoldsAFile(modGlobal::BmpDir)) makeDirsShown(modGlobal::BmpDir);
    const std::string work = modGlobal::PrintImgDir + "temp";
    std::error_code ec;
    if (!std::filesystem::is_directory(work, ec))
        makeDirsShown(work, "\r\n(" + sysIni + " の [Kelvra] PrintImg が決める作業フォルダ)");
    { std::ofstream marker(std::filesystem::path(work) / kMarkerFileName, std::ios::binary | std::ios::trunc); }

    // 13. Empty global tables.
    modGlobal::Layers.reset();
    modGlobal::RasterSettings.reset();
    modGlobal::SelectionLinkList.reset();
    modGlobal::SelectionLayerList.reset();

    // 14-15. The database workspace and the system database (start-up goes on without it).
    modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
    modDB::OpenDb(modDB::SystemDbPath(), modGlobal::SystemDb, modDB::ConnectString());

    // 16.
    vb::Randomize();

    // 17.
    if (showMainWindow) showMainWindow();
    return StartResult::Started;
}

}  // namespace dorn::modMain
