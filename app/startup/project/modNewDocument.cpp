/*
 * Keeps the recent-project list in the File section of dornsys.ini, judges whether a new project
 * may be created, and builds the preview texts of a listed one. The list functions all start from
 * RecentPaths, which reads the ini afresh, so no list is cached between calls. The start folder is
 * the one thing held in memory, shared by RememberProjectFolder and ProjectStartFolder.
 * CheckNewProject only looks at the disk; creating the files is left to the caller.
 */
#include "app/startup/project/modNewDocument.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <filesystem>

#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/modFile.h"
#include "app/startup/project_file.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project/modProject.h"
#include "common/ui/messagebox.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modNewDocument {
namespace fs = std::filesystem;
namespace G = modGlobal;

namespace {
std::string sysIni() { return (G::AppPath() / "dornsys.ini").string(); }
const char* kUnnamed = "新規プロジェクト.tmp";

std::string& lastProjectFolder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::string ProjectStartFolder() {
    std::error_code ec;
    // Tested again on each call, since the remembered folder may have been removed or unmounted
    // since it was stored.
    if (const std::string& last = lastProjectFolder(); !last.empty() && fs::is_directory(last, ec)) return last;
    if (!G::IsUnnamedProject && !G::ProjFilePath.empty()) {
        const fs::path own = fs::path(G::ProjFilePath).parent_path();
        if (fs::is_directory(own, ec) && !fs::equivalent(own, G::AppPath(), ec)) return own.string();
    }
    return QDir::homePath().toStdString();
}

void RememberProjectFolder(const std::string& fileOrFolder) {
    std::error_code ec;
    const fs::path p(fileOrFolder);
    // A file that does not exist yet, such as a name typed for saving, counts as a file and gives
    // its parent. A bare file name has no parent and leaves the remembered folder as it was.
    const fs::path folder = fs::is_directory(p, ec) ? p : p.parent_path();
    if (!folder.empty()) lastProjectFolder() = folder.string();
}

std::vector<std::string> RecentPaths() {
    std::vector<std::string> out;
    for (std::int32_t n = 1;; ++n) {
        std::string p = modFunc::ReadIniValue(sysIni(), "File", "FilePath" + std::to_string(n));
        // A gap ends the list: with FilePath1 and FilePath3 stored, only the first is returned.
        // Writers must therefore keep the numbers consecutive.
        if (p.empty()) break;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<RecentRow> LoadRecentList() {
    std::vector<RecentRow> rows;
    const auto paths = RecentPaths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::error_code ec;
        if (!fs::is_regular_file(paths[i], ec) || paths[i].find(kUnnamed) != std::string::npos) continue;
        // The key number is the place in the stored list, not in the rows: if the second of three
        // files is missing, the rows carry 1 and 3.
        rows.push_back({static_cast<std::int32_t>(i + 1), modFunc::ReadIniValue(paths[i], "Project", "Name"), paths[i]});
    }
    return rows;
}

void AddRecentFile(const std::string& path) {
    const auto paths = RecentPaths();
    for (const auto& p : paths)
        if (p == path) return;
    modFunc::WriteIniValue(sysIni(), "File", "FilePath" + std::to_string(paths.size() + 1), path);
}

void DeleteRecentFile(const std::string& path) {
    // Read before the next call removes the whole section, as the remaining entries are written
    // back from this copy.
    const auto paths = RecentPaths();
    modFunc::WriteIniValue(sysIni(), "File", std::nullopt, std::nullopt);
    std::int32_t n = 1;
    for (const auto& p : paths)
        if (p != path) modFunc::WriteIniValue(sysIni(), "File", "FilePath" + std::to_string(n++), p);
}

std::int32_t SelectedRow(std::int32_t rowCount) {
    const std::string s = modFunc::ReadIniValue(sysIni(), "File", "Selected");
    if (!vb::IsNumeric(s)) return 0;
    const double v = vb::Val(s);
    // With three rows, "3" gives 3, while "4" and "0" give 0. The range test precedes the cast, so
    // a huge stored number never reaches it.
    return v >= 1 && v <= rowCount ? static_cast<std::int32_t>(v) : 0;
}

void StoreSelectedRow(std::int32_t row) {
    modFunc::WriteIniValue(sysIni(), "File", "Selected", std::to_string(row));
}

NewProjectCheck CheckNewProject(const std::string& folder, const std::string& typedName, bool makeFolder) {
    NewProjectCheck r;
    std::error_code ec;
    // A refusal leaves the path empty; the name stays as cleaned if the check had got that far.
    auto refuse = [&](std::string message, int icon) {
        r.message = std::move(message);
        r.icon = icon;
        r.path.clear();
        return r;
    };
    if (folder.empty() || !fs::is_directory(folder, ec)) return refuse("保存先ﾌｫﾙﾀﾞが不正です。", ui::Exclamation);
    if (typedName.empty()) return refuse("ﾌﾟﾛｼﾞｪｸﾄ名が空白です。", ui::Exclamation);
    r.name = typedName;
    modFile::SanitizeName(r.name);
    if (const std::string problem = modFunc::ProjectNameProblem(r.name); !problem.empty())
        return refuse(problem, ui::Exclamation);
    const std::string again = "\r\n削除するか、名前を変えて再試行してください。";
    const std::string shown = folder + "\\" + r.name;
    const std::string dir = folder.ends_with('/') || folder.ends_with('\\') ? folder : folder + "/";
    // For folder /p and name A this gives /p/A/A.kvp with a folder of its own, else /p/A.kvp.
    const std::string projectFile = makeFolder ? dir + r.name + "/" + r.name + ".kvp" : dir + r.name + ".kvp";
    if (makeFolder) {
        if (fs::is_directory(dir + r.name, ec))
            return refuse(shown + "\\ は既に存在するので作成できません。" + again, ui::Information);
    } else if (fs::exists(projectFile, ec)) {
        return refuse(shown + ".kvp は既に存在するので作成できません。" + again, ui::Information);
    }
    // The companions would be replaced too: the database, the map data, the thumbnail.
    if (!makeFolder) {
        // This lookup also ignores letter case. With makeFolder it is not needed, because the
        // project's folder was just found not to exist.
        if (const std::string existing = modProject::ExistingProjectFile(projectFile); !existing.empty())
            return refuse(existing + " は既に存在するので作成できません。" + again, ui::Information);
    }
    // The name counts twice with makeFolder: a folder of 100 characters and a name of 6 make 111
    // without it, which passes, and 118 with it, which is refused.
    if (vb::characters(folder + "\\" + r.name + (makeFolder ? "\\" + r.name : "") + ".kvp").size() > 117)
        return refuse("プロジェクト名もしくは、パスが長すぎます。", ui::Information);
    r.path = projectFile;
    return r;
}

std::string SizeText(std::optional<std::uintmax_t> bytes) {
    if (!bytes) return "   ";
    // 20480000 bytes give 20 and show as "20"; 512000 give "0.5"; an empty file still shows "0.1".
    const double size = static_cast<double>(*bytes) / 1024000.0;
    if (size >= 10) return vb::Format(size, "0");
    if (size >= 0.1) return vb::Format(size, "0.0");
    return "0.1";
}

Preview ShowProjectPreview(const std::string& projectFile) {
    Preview p;
    std::error_code ec;
    if (projectFile.empty() || !fs::is_regular_file(projectFile, ec)) {
        p.sizeLine = "ファイルがありません。";
        return p;
    }
    const QFileInfo map(QString::fromStdString(modFunc::ProjectSibling(projectFile, ".kvb")));
    // Without map data the size stays blank and the date empty, but the preview goes on.
    const std::optional<std::uintmax_t> bytes =
        map.exists() ? std::optional<std::uintmax_t>(static_cast<std::uintmax_t>(map.size())) : std::nullopt;
    const std::string date = map.exists() ? map.lastModified().toString("yyyy/MM/dd").toStdString() : std::string();
    p.sizeLine = "Size：" + SizeText(bytes) + "MB  Update：" + date;
    if (const std::string bmp = modFunc::ProjectSibling(projectFile, ".bmp"); fs::is_regular_file(bmp, ec)) p.thumbnail = bmp;
    const std::string datum = modFunc::ReadIniValue(projectFile, "Project", "Datum");
    p.datumLine = vb::Val(datum) != 0 ? "[新] " : "[旧] ";
    const std::string cood = modFunc::ReadIniValue(projectFile, "Project", "CoodType");
    if (vb::IsNumeric(cood)) {
        const double c = vb::Val(cood);
        // The range is tested before the casts, which keeps them defined. A value such as 9.5 or
        // 26 leaves only the datum mark on the line.
        if (c >= 0 && c <= 25 && c == static_cast<int>(c)) p.datumLine += modProjInfo::CoordSystemText(static_cast<std::int16_t>(c));
    }
    return p;
}

}  // namespace dorn::modNewDocument
