#include "app/startup/project/modProject.h"

#include <QApplication>
#include <QBuffer>
#include <QWidget>
#include <QByteArray>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sqlite3.h>

#include "app/layers/bridge/modSubLayerColor.h"
#include "app/startup/attribute_table.h"
#include "app/startup/drawing_off.h"
#include "app/startup/wait_view.h"
#include "app/startup/modDB.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/layer_templates.h"
#include "app/startup/layer_table.h"
#include "app/startup/project_file.h"
#include "app/startup/modGlobal.h"
#include "app/startup/form_support.h"
#include "app/startup/project/modNewDocument.h"
#include "app/startup/project/project_lock.h"
#include "app/startup/project/save_commit.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/filename.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/format.h"
#include "mapcontrol/files/file_set.h"
#include "mapcontrol/store/store_types.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "common/whole/set_commit.h"
#include "app/startup/main_services.h"
#include "app/startup/project_events.h"

namespace dorn::modProject {
namespace fs = std::filesystem;
using save_commit::SaveStep;
namespace G = modGlobal;

namespace {

// The Save As chooser's file kinds, in the file chooser's form.
const char* const kProjectFilter = "KELVRA ﾌﾟﾛｼﾞｪｸﾄ ﾌｧｲﾙ (*.kvp) (*.kvp);;全てのファイル (*.*) (*.*)";


bool existsNoCase(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return false;
    if (fs::exists(path, ec)) return true;
    return text::resolveNoCase(path).has_value();
}

// Whether the folders of a and b are one folder as the system reaches it: each relative to
// the working folder, ".." and links resolved.
bool sameFolder(const fs::path& a, const fs::path& b) {
    const auto reached = [](const fs::path& path) {
        std::error_code ec;
        const fs::path folder = fs::absolute(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec);
        const fs::path real = fs::weakly_canonical(folder, ec);
        return ec ? folder.lexically_normal() : real;
    };
    const fs::path fa = reached(a), fb = reached(b);
    std::error_code ec;
    return fa == fb || fs::equivalent(fa, fb, ec);
}

// Whether a and b are one file, however each is spelt: the same file on disk, or for one not
// there, the same name in the same folder.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) || (a.filename() == b.filename() && sameFolder(a, b));
}

// Whether the map data sets of the bases a and b (a folder and a base name) are one set: the
// same base in the same folder. With twins, also a base that differs only in letter case,
// which the lookup of a set missing its members may take for the set.
bool sameSet(const std::string& a, const std::string& b, bool twins) {
    const fs::path pa(a), pb(b);
    const std::string na = pa.filename().string(), nb = pb.filename().string();
    return (twins ? text::equalsNoCase(na, nb) : na == nb) && sameFolder(pa, pb);
}

// The open's wait view pumped by a long class assignment, its lines left alone.
class WaitFeedback : public dorn::Feedback {
public:
    explicit WaitFeedback(dorn::Feedback& wait) : wait_(wait) {}
    void setMessage(const std::string&) override {}
    void pump(bool) override { wait_.pump(); }

private:
    dorn::Feedback& wait_;
};

bool isTemplateFile(const std::string& path) {
    if (path.empty()) return true;
    const fs::path templ = G::AppPath() / "dorn.ini";
    std::error_code ec;
    return path == templ.string() || fs::weakly_canonical(path, ec) == fs::weakly_canonical(templ, ec);
}

// The name made safe to stand as a file name in the project folder.
std::string safeFileName(std::string name) {
    modFile::SanitizeName(name);
    if (name.empty() || name == "." || name == "..") name = "project";
    return name;
}

// Whether the file name is one of the members of the file set of stem.
bool isMapMember(const std::string& fileName, const std::string& stem) {
    return mapcontrol::files::IsMemberName(stem, fileName);
}

// Everything a save stages, moves and removes.
struct Staging {
    fs::path projectStage;  // beside the project file
    fs::path mapStage;      // beside the map data (may be the same folder)
    std::vector<save_commit::Move> moves;
    std::error_code failure;  // of the staging folder that could not be made
    fs::path failedFolder;

    void clean() const {
        std::error_code ec;
        fs::remove_all(projectStage, ec);
        if (!mapStage.empty()) fs::remove_all(mapStage, ec);
    }
};

// Prepares the staging folders for a save of projectFile (the final name) with its map
// data at mapFile; leftovers of an earlier attempt go first.
bool makeStaging(Staging& s, const fs::path& projectFile, const fs::path& mapFile) {
    s.projectStage = save_commit::StageDirOf(projectFile.parent_path(), projectFile);
    s.mapStage = save_commit::StageDirOf(mapFile.parent_path(), projectFile);
    s.clean();
    for (const fs::path& stage : {s.projectStage, s.mapStage}) {
        fs::create_directories(stage, s.failure);
        if (!s.failure) continue;
        s.failedFolder = stage.parent_path();
        return false;
    }
    return true;
}

// What the user is told when the staging folders cannot be made: a folder that is there
// but takes no new entry is no folder that "cannot be made".
std::string stagingFailure(const Staging& s) {
    std::error_code ec;
    const auto e = s.failure;
    const bool refused = e == std::errc::permission_denied || e == std::errc::operation_not_permitted ||
                         e == std::errc::read_only_file_system;
    if (refused && fs::is_directory(s.failedFolder, ec))
        return "保存先のフォルダに書き込めません。(" + s.failedFolder.string() + ")";
    return "保存用のフォルダを作成できません。(" + s.failedFolder.string() + ")\n" + whole::FailureText(e.value());
}

// Stages the project file, the thumbnail and the map data; adds their moves. Shows the
// message of a failing step.
bool stageFiles(ProjectHost& host, Staging& s, const std::string& sourceProjectFile, const fs::path& projectFile,
                const fs::path& mapFile, bool mapWasNamed, bool leaveMap) {
    // Project file: the current one is the base, so keys the program does not know stay.
    const fs::path stagedProject = s.projectStage / projectFile.filename();
    {
        int err = 0;
        if (save_commit::faultAt(SaveStep::ProjectFile)) err = EACCES;
        std::error_code ec;
        const fs::path base = fs::exists(sourceProjectFile, ec) ? fs::path(sourceProjectFile) : G::AppPath() / "dorn.ini";
        // The staging folder is the temporary: a plain copy, then the project file's own save.
        if (!err && !fs::copy_file(base, stagedProject, fs::copy_options::overwrite_existing, ec)) err = ec.value();
        std::string why;
        if (!err) {
            try {
                errno = 0;
                modFile::SaveProjectFile(stagedProject.string(), modFunc::CurrentView(Services()->map()));
                save_commit::Sync(stagedProject);
            } catch (const vb::Error& e) {
                // A text the file's code page cannot hold says so in its own words; a failed
                // write names the system's reason.
                if (e.number() == vb::InvalidCall) why = e.description();
                else err = errno ? errno : EIO;
            } catch (const std::exception&) {
                err = errno ? errno : EIO;
            }
        }
        if (err) why = whole::FailureText(err);
        if (!why.empty()) {
            ShowMessage("プロジェクトファイルを保存できません。(" + projectFile.string() + ")\n" + why, ui::Critical,
                        G::MainTitle);
            return false;
        }
    }
    s.moves.push_back({stagedProject, projectFile});

    // Thumbnail.
    const std::string bmpName = safeFileName(G::ProjName) + ".bmp";
    const fs::path stagedBmp = s.projectStage / bmpName;
    {
        QImage picture = Services()->DrawMapView();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const bool drawn = !save_commit::faultAt(SaveStep::Thumbnail) && !picture.isNull() &&
                           picture.save(&buffer, "BMP");
        int err = 0;
        if (!drawn || !whole::WriteWholeFile(stagedBmp, std::string_view(bytes.constData(), std::size_t(bytes.size())), &err)) {
            ShowMessage("サムネイル画像を保存できません。(" + (projectFile.parent_path() / bmpName).string() + ")\n" +
                            (drawn ? whole::FailureText(err) : std::string("地図を描けませんでした。")),
                        ui::Critical, G::MainTitle);
            return false;
        }
    }
    s.moves.push_back({stagedBmp, projectFile.parent_path() / bmpName});
    // A set the open could not read is not the map's to write or take away.
    if (leaveMap) return true;

    // Map data: the control writes the whole set into the staging folder. An empty map has
    // none; the set the project named before goes with the save.
    const fs::path stagedMap = s.mapStage / mapFile.filename();
    const std::string stem = mapFile.stem().string();
    std::vector<std::string> members;
    std::error_code ec;
    if (!host.mapHoldsLayers() && !save_commit::faultAt(SaveStep::MapData)) {
        if (!mapWasNamed) return true;
    } else {
        whole::ClearLastFailure();
        const bool written = !save_commit::faultAt(SaveStep::MapData) && Services()->map().KvrPutGFileB(stagedMap.string(), "");
        if (written) {
            for (const auto& entry : fs::directory_iterator(s.mapStage, ec)) {
                const std::string name = entry.path().filename().string();
                if (!isMapMember(name, stem)) continue;
                save_commit::Sync(entry.path());
                members.push_back(name);
            }
        }
        if (!written || members.empty()) {
            const int err = whole::LastFailure();
            ShowMessage("地図データを保存できません。(" + mapFile.string() + ")\n" +
                            (err ? whole::FailureText(err) : std::string("地図データをファイルに書ける形にできません。")),
                        ui::Critical, G::MainTitle);
            return false;
        }
    }
    for (const std::string& name : members) s.moves.push_back({s.mapStage / name, mapFile.parent_path() / name});
    // Members of the old set that the new one lacks (or spells otherwise) go.
    for (const auto& entry : fs::directory_iterator(mapFile.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (!isMapMember(name, stem) || std::find(members.begin(), members.end(), name) != members.end()) continue;
        s.moves.push_back({fs::path(), entry.path()});
    }
    return true;
}

// Copies the open database, with what its transaction holds, into a new file: the pages
// are read through the connection itself, so its uncommitted changes come along.
// The copy is whole under its name or not there: a kill during it leaves only a temporary.
bool copyDatabase(dao::Database& from, const fs::path& to, int& err) {
    err = 0;
    if (save_commit::faultAt(SaveStep::CopyDatabase)) {
        err = EIO;
        return false;
    }
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(from.handle(), "main", &size, 0);
    if (!bytes) {
        err = ENOMEM;
        return false;
    }
    const bool ok = whole::WriteWholeFile(
        to, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)), &err);
    sqlite3_free(bytes);
    return ok;
}


// The layer table written into a database file of its own (a copy that commits at once),
// with the open project's database standing aside meanwhile.
bool saveLayerTableInto(const fs::path& file, const std::string& projectFile) {
    dao::Workspace ws;
    dao::OpenOptions alone;
    alone.joinWorkspaceTransactions = false;
    std::shared_ptr<dao::Database> copy;
    try {
        copy = ws.OpenDatabase(file, alone);
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }
    std::swap(G::ProjDb, copy);
    const bool saved = modFunc::SaveLayerTable(projectFile);
    std::swap(G::ProjDb, copy);
    copy->Close();
    ws.Close();
    return saved;
}

// The project state that Save As changes, kept to be put back when it fails.
struct NamedState {
    std::string ProjFilePath, ProjName, DbPath, MapFilePath;
    bool IsUnnamedProject = false;
    static NamedState current() {
        return {G::ProjFilePath, G::ProjName, G::DbPath, G::MapFilePath, G::IsUnnamedProject};
    }
    void restore() const {
        G::ProjFilePath = ProjFilePath;
        G::ProjName = ProjName;
        G::DbPath = DbPath;
        G::MapFilePath = MapFilePath;
        G::IsUnnamedProject = IsUnnamedProject;
    }
};

void beginAgainIfNone() {
    try {
        if (G::DbWorkspace && G::DbWorkspace->TransactionLevel() == 0) G::DbWorkspace->BeginTrans();
    } catch (...) {
    }
}

std::string captionOf() { return G::ProjName + (G::ProjName.empty() ? "" : " - ") + G::MainTitle; }

// The open project's lock, and whether it was opened while another process held it.
struct OpenState {
    std::unique_ptr<project_lock::Lock> lock;
    bool readOnly = false;
    // The map data set that the project names and the open could not read (its base, and the
    // body looked for): no save writes, replaces or removes any member of it.
    std::string unreadMap, unreadBody;
};
OpenState& openState() {
    static OpenState state;
    return state;
}

// The project is open in another process: told, and false.
bool refuseOpenElsewhere(const project_lock::Result& attempt, const std::string& projectFile, const std::string& what) {
    if (attempt.state != project_lock::State::OpenElsewhere) return false;
    ShowMessage(projectFile + "\nは別の Dorn で開かれているため、" + what, ui::Exclamation, G::MainTitle);
    return true;
}

}  // namespace

bool IsReadOnly() { return openState().readOnly; }

namespace {

// Whether mapFile, where a save writes the map data, names the set the open could not read;
// with twins, also a set whose name differs from it only in case.
bool leavesUnreadMap(const fs::path& mapFile, bool twins = false) {
    const std::string& unread = openState().unreadMap;
    return !unread.empty() && sameSet(mapcontrol::files::WriteNameOf(mapFile.string()).base, unread, twins);
}

void tellMapLeft() {
    ShowMessage("プロジェクトを保存しました。\n地図データは開いたときに読み込めなかったため、書き込まずにそのまま残しています。\n(" +
                    openState().unreadBody + ")",
                ui::Information, G::MainTitle);
}

// A map that holds layers now would be written over the set the open could not read.
bool refuseOverUnreadMap(ProjectHost& host, const fs::path& mapFile, const std::string& what,
                         const std::string& instead) {
    // A twin would be written beside the set, whose missing members the open then looks up in
    // the twin's: refused as the set itself is.
    if (!leavesUnreadMap(mapFile, true) || !host.mapHoldsLayers()) return false;
    ShowMessage("地図データを開いたときに読み込めなかったため、" + what + "できません。\n保存すると、読み込めなかった地図データが失われます。" +
                    instead + "保存してください。(" + openState().unreadBody + ")",
                ui::Exclamation, G::MainTitle);
    return true;
}

}  // namespace

std::vector<std::string> ProjectFilesOf(const std::string& projectFile) {
    using modFunc::ProjectSibling;
    return {projectFile, ProjectSibling(projectFile, ".mdb"), ProjectSibling(projectFile, ".kvb"),
            ProjectSibling(projectFile, ".bmp")};
}

std::string ExistingProjectFile(const std::string& projectFile) {
    for (const std::string& f : ProjectFilesOf(projectFile))
        if (existsNoCase(f)) return f;
    return {};
}

std::string ResolveMapFile() {
    if (G::MapFilePath.empty()) {
        const std::string name = safeFileName(G::ProjName) + ".kvb";
        G::MapFilePath = ".\\" + name;
        return modFile::GetDirPart(G::ProjFilePath) + name;
    }
    return modFunc::ProjectKeyFile(G::MapFilePath, G::ProjFilePath);
}

bool IsProjectOpen() { return G::ProjDb && !G::ProjFilePath.empty() && !isTemplateFile(G::ProjFilePath); }

// ---------------------------------------------------------------------------------------
// Creation

bool CreateProject(const std::string& name, const std::string& projectFile, std::int16_t coordCode,
                   std::int16_t datum) {
    if (const std::string existing = ExistingProjectFile(projectFile); !existing.empty()) {
        ShowMessage(existing + " は既に存在するので作成できません。\r\n削除するか、名前を変えて再試行してください。",
                   ui::Information, G::MainTitle);
        return false;
    }
    auto attempt = project_lock::TryLock(projectFile);
    if (refuseOpenElsewhere(attempt, projectFile, "作成できません。")) return false;
    const fs::path app = G::AppPath();
    const std::string dbFile = modFunc::ProjectSibling(projectFile, ".mdb");
    std::vector<fs::path> made;
    std::shared_ptr<dao::Database> sysDb;
    bool openedHere = false;
    // A half-made project is taken away again, so that a second try is not refused.
    auto undo = [&] {
        modDB::CloseDb(sysDb);
        if (openedHere) modDB::CloseDb(G::ProjDb);
        G::Layers.reset();
        std::error_code ec;
        for (const fs::path& f : made) fs::remove(f, ec);
    };
    auto write = [&](std::string_view section, std::string_view key, const std::string& value) {
        if (!modFunc::WriteIniValue(projectFile, section, key, value))
            throw vb::Error(vb::PermissionDenied, "プロジェクトファイルに書き込めません。(" + projectFile + ")");
    };
    try {
        fs::copy_file(app / "dorn.ini", projectFile, fs::copy_options::overwrite_existing);
        made.push_back(projectFile);
        write("Project", "Name", name);
    } catch (const fs::filesystem_error& e) {
        modFunc::ShowErrorMessage(e.code().message() + " (" + projectFile + ")", vb::PathFileAccess);
        undo();
        return false;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        undo();
        return false;
    }

    std::error_code ec;
    fs::copy_file(app / "dorn.mdb", dbFile, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        if (ec == std::errc::permission_denied)
            ShowMessage("プロジェクトを作成できません", ui::Critical, G::MainTitle);
        else
            modFunc::ShowErrorMessage(ec.message() + " (" + dbFile + ")", vb::PathFileAccess);
        undo();
        return false;
    }
    made.push_back(dbFile);

    try {
        // Relative, so that a copy of the whole folder writes into its own database.
        write("Project", "DBPath", modFile::BesideProject(fs::path(dbFile).filename().string()));
        if (coordCode == 0) {
            write("Project", "CenterX", "3180000");
            write("Project", "CenterY", "4400000");
        }
        if (!modDB::OpenDb(dbFile, G::ProjDb, modDB::ConnectString())) {
            undo();
            return false;
        }
        openedHere = true;
        if (!modDB::OpenDb(modDB::SystemDbPath(), sysDb, modDB::ConnectString())) {
            undo();
            return false;
        }
        modFunc::LoadLayerTemplates("EDIT", "");
        if (!modFunc::SaveLayerTable(projectFile)) {
            undo();
            return false;
        }
        for (LayerEntry& layer : G::Layers) {
            if (layer.Code.empty()) continue;
            auto rs = sysDb->OpenRecordset("SELECT [Field] FROM [T_DAT] WHERE [Type]='EDIT' AND [LCode]=? ORDER BY [No]",
                                           dao::RecordsetType::ForwardOnly, {dao::Value(layer.Code)});
            if (!rs->Eof()) {
                std::vector<std::string> names = vb::Split(modFunc::NullToDefault(rs->Get(0), dao::Value(""))
                                                               .toString(),
                                                           ",");
                modFunc::CreateAttributeTable(*G::ProjDb, layer.Code, names);
            }
            layer.HasAttrTable = modFunc::CheckAttributeTable(layer.Code);
            rs->Close();
        }
        modDB::CloseDb(sysDb);

        // The project's icon beside it, when the template names one; failures change nothing.
        const std::string icon = modFunc::ReadIniValue((app / "dorn.ini").string(), "MainWindow", "Icon");
        if (!icon.empty()) {
            const std::string source = modFile::CanonicalizePath(app.string() + "/" + modFile::NativePath(icon), "");
            const std::string target =
                modFile::CanonicalizePath(modFile::GetDirPart(projectFile) + modFile::NativePath(icon), "");
            if (!source.empty() && !target.empty())
                fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        }

        write("Project", "CoodType", std::to_string(coordCode));
        write("Project", "Datum", std::to_string(datum));
        G::LinkNames.reset();
        G::LinkTables.reset();
        G::IsProjectLoading = false;
        openState().lock = std::move(attempt.lock);
        openState().readOnly = false;
        openState().unreadMap.clear();
        openState().unreadBody.clear();
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        undo();
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Opening

namespace {

// The n of a key "prefix<n>" (prefix in any case, n written as a whole number is), or 0.
std::size_t numberedKey(std::string_view key, std::string_view prefix) {
    if (key.size() <= prefix.size() || !text::equalsNoCase(key.substr(0, prefix.size()), prefix)) return 0;
    const std::string_view digits = key.substr(prefix.size());
    if (digits.size() > 9 || digits.front() == '0') return 0;
    std::size_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + std::size_t(c - '0');
    }
    return n;
}

void readLinks(const std::string& projectFile) {
    G::LinkNames.reset();
    G::LinkTables.reset();
    G::LinkDefinitions.reset();
    for (const LayerEntry& layer : G::Layers) {
        const std::string& code = layer.Code;
        if (code.empty()) continue;
        // The section read once, each key taken as a read of it alone finds it (the first of
        // its name): a link may hold hundreds of thousands of keys.
        const auto entries = modFunc::ReadIniSection(projectFile, code);
        if (entries.empty()) continue;
        std::string name, table, file, isEdit, categories;
        std::vector<const std::string*> lnk, atr;  // by the number of the key; nullptr: none
        {
            std::string* const fixed[] = {&name, &table, &file, &isEdit, &categories};
            const std::string_view fixedKeys[] = {"Name", "Table", "File", "IsEdit", "CategoryName"};
            bool seen[5] = {};
            for (const auto& [key, value] : entries) {
                bool matched = false;
                for (std::size_t k = 0; k < 5 && !matched; ++k)
                    if (text::equalsNoCase(key, fixedKeys[k])) {
                        matched = true;
                        if (!std::exchange(seen[k], true)) *fixed[k] = value;
                    }
                if (matched) continue;
                for (auto* keys : {&lnk, &atr}) {
                    const std::size_t n = numberedKey(key, keys == &lnk ? "LnkKey" : "AtrKey");
                    // Past as many keys as the section holds, no run from 1 reaches it.
                    if (n == 0 || n > entries.size()) continue;
                    if (keys->size() <= n) keys->resize(n + 1, nullptr);
                    if (!(*keys)[n]) (*keys)[n] = &value;
                }
            }
        }
        if (name.empty()) continue;
        G::LinkNames.append(name);
        G::LinkTables.append(table);
        LinkDefinition d;
        d.Code = code;
        d.Name = name;
        d.Table = table;
        d.File = file;
        d.IsEdit = isEdit;
        if (!categories.empty()) {
            std::string rest = categories;
            for (;;) {
                const auto at = rest.find("\",\"");
                d.CategoryName.append(rest.substr(0, at));
                if (at == std::string::npos) break;
                rest = rest.substr(at + 3);
            }
        }
        const std::string none;
        for (std::size_t j = 1; j < lnk.size() && lnk[j] && !lnk[j]->empty(); ++j) {
            d.AtrKey.append(j < atr.size() && atr[j] ? *atr[j] : none);
            d.LnkKey.append(*lnk[j]);
        }
        G::LinkDefinitions.append(std::move(d));
    }
}

// Loads every registered raster at opening; the n-th row keeps slot n, a missing image
// leaves its slot empty, so slots and raster settings stay in step.
void loadRasters(mapcontrol::IKelvra4& map, const std::string& projectFile) {
    auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_ラスタ] ORDER BY [No]", dao::RecordsetType::Dynaset);
    if (rs->Eof()) return;
    rs->MoveLast();
    const auto count = static_cast<std::int32_t>(rs->RecordCount());
    map.KvrTermRast();
    map.KvrInitRast(count + 100);
    if (G::RasterDrawMode) return;
    rs->MoveFirst();
    auto num = [&](const char* f) { return modFunc::NullToDefault(rs->Get(f)).toDouble(); };
    for (std::int32_t slot = 1; !rs->Eof(); rs->MoveNext(), ++slot) {
        const std::string path =
            modFile::CanonicalizePath(modFunc::NullToDefault(rs->Get("FileName"), dao::Value("")).toString(), projectFile);
        if (!existsNoCase(path)) continue;
        const std::string file = text::resolveNoCase(path).value_or(path).string();
        map.KvrLoadRast(slot, file);
        map.KvrSetRastCP1(slot, vb::CLng(num("ImgX1")), vb::CLng(num("ImgY1")), num("GISX1"), num("GISY1"));
        map.KvrSetRastCP2(slot, vb::CLng(num("ImgX2")), vb::CLng(num("ImgY2")), num("GISX2"), num("GISY2"));
        map.KvrCalcCorrect2Rast(slot);
        map.KvrRastSetDispMode(slot, true);
    }
}

// The project file's key names the set the open found, body, in the spelling on disk: its last
// part replaced, where that names it.
void nameTheSetRead(const std::string& body, const std::string& projectFile) {
    const std::string& key = G::MapFilePath;
    const std::size_t folder = key.find_last_of("\\/");
    const std::string named =
        key.substr(0, folder == std::string::npos ? 0 : folder + 1) + fs::path(body).filename().string();
    if (modFunc::ProjectKeyFile(named, projectFile) == body) G::MapFilePath = named;
}

// Whether a layer's attribute table holds a row: the project had figures, so its map data
// set was written and cannot be missing.
bool attributeRowsExist() {
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& layer = G::Layers[i];
        if (layer.Code.empty() || !layer.HasAttrTable) continue;
        auto rs = G::ProjDb->OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + layer.Code),
                                           dao::RecordsetType::ForwardOnly);
        if (!rs->Eof()) return true;
    }
    return false;
}

}  // namespace

bool OpenProject(const std::string& name, const std::string& projectFile) {
    (void)name;
    openState().unreadMap.clear();
    openState().unreadBody.clear();
    auto read = [&](std::string_view section, std::string_view key) {
        return modFunc::ReadIniValue(projectFile, section, key);
    };
    const auto wait = ShowWait(Services()->ownerWindow(), "只今、読み込み中です。しばらくお待ちください．．．");
    try {
        // The zoom bounds and the raster mode came with the project file's keys.
        // A file of another folder is read, or written, only with the user told where: said
        // once for the database and the map data.
        std::string elsewhere;
        const auto db = modFunc::ResolveProjectPath(read("Project", "DBPath"), projectFile);
        const std::string& dbFile = db.file;
        if (!modDB::OpenDb(dbFile, G::ProjDb, modDB::ConnectString(), openState().readOnly)) return false;
        if (db.where == modFunc::ProjectPath::Beside) {
            // The next save writes the path relative to the project file.
            G::DbPath = modFile::BesideProject(fs::path(dbFile).filename().string());
            elsewhere = "プロジェクトファイルに書かれたデータベースは別のフォルダのものです。\n" + db.stored +
                        "\nプロジェクトと同じフォルダのデータベースを開きます。\n" + dbFile;
        } else if (db.where == modFunc::ProjectPath::Outside) {
            elsewhere = "プロジェクトファイルに書かれたデータベースは別のフォルダのものです。\n" + db.stored +
                        "\nこのデータベースを開きます。保存すると、このデータベースに書き込みます。";
        }

        const std::string key = modFunc::KeyFromProjectFolder(read("Project", "KVFile"));
        auto map = modFunc::ResolveProjectPath(key, projectFile);
        // A path ending in "dorn" names the single-file form, which has no reader here:
        // nothing is loaded for it, and it never reaches the file-set reader.
        const bool singleFile = map.file.size() >= 4 && map.file.ends_with("dorn");
        // A set of the name beside the project, any member of it, is the project's own as a
        // file of the name is: no save of the other folder's set writes over it. Its members
        // are looked up as the reader looks them up, the base as spelt, whatever the key's
        // extension: a case twin's body is no member of it, found as a file of the name is.
        if (map.where != modFunc::ProjectPath::Inside && !singleFile && !map.file.empty()) {
            const fs::path folder = fs::path(projectFile).parent_path();
            const std::string beside = (folder / fs::path(map.stored).filename()).string();
            const std::string body = mapcontrol::files::BodyNamed(beside);
            std::error_code ec;
            const bool there = fs::exists(body, ec);
            const bool own = there || mapcontrol::files::AnyMemberOnDisk(mapcontrol::files::WriteNameOf(body).base);
            map.where = own ? modFunc::ProjectPath::Beside : modFunc::ProjectPath::Outside;
            // The key a save writes spells the body as it is on disk.
            map.file = there ? body : own ? beside : map.stored;
        }
        const std::string mapFile =
            map.file.empty() || singleFile ? map.file : mapcontrol::files::BodyNamed(map.file);
        // The body as the reader looks its members up (the set's base as spelt, the extension
        // in any case): a twin's body, of a base in another case, is no body of this set.
        std::error_code ec;
        const bool mapThere = !mapFile.empty() && (singleFile ? existsNoCase(mapFile) : fs::exists(mapFile, ec));
        const auto named = mapcontrol::files::ReadNameOf(map.file);
        if (map.where == modFunc::ProjectPath::Inside) {
            G::MapFilePath = key;
            // Found spelt otherwise than the key (in another case, or without the body's
            // extension), or the set whose body is missing so found: the save writes the set it
            // read, or leaves the one it could not, never a second one.
            if (!singleFile && !mapFile.empty() &&
                (mapThere || mapcontrol::files::AnyMemberOnDisk(mapcontrol::files::WriteNameOf(mapFile).base)) &&
                !(named && named->base == mapcontrol::files::ReadNameOf(mapFile)->base))
                nameTheSetRead(mapFile, projectFile);
        } else {
            // The save writes the map data beside the project file, never into the other folder.
            const std::string name =
                fs::path(named ? mapcontrol::files::SetNameOnDisk(map.file) : mapFile).filename().string();
            G::MapFilePath = modFile::BesideProject(name);
            const std::string said = elsewhere.empty() ? "" : "\n\n";
            if (map.where == modFunc::ProjectPath::Beside)
                elsewhere += said + "プロジェクトファイルに書かれた地図データは別のフォルダのものです。\n" + map.stored +
                             "\nプロジェクトと同じフォルダの地図データを開きます。\n" + mapFile;
            else if (mapThere)
                elsewhere += said + "プロジェクトファイルに書かれた地図データは別のフォルダのものです。\n" + map.stored +
                             "\nこの地図データを読み込み、保存はプロジェクトと同じフォルダに書き込みます。\n" +
                             (fs::path(projectFile).parent_path() / name).string();
        }
        if (!elsewhere.empty()) ShowMessage(elsewhere, ui::Information, G::MainTitle);
        const auto tellMap = [&](const std::string& next, int style) {
            ShowMessage("地図データを読み込めません。\n(" + mapFile + ")\n" + next, style, G::MainTitle);
        };
        if (mapThere) {
            wait->setText(mapFile);
            wait->pump(true);
            if (!singleFile && !Services()->map().KvrGetGFileB(mapFile)) {
                // An open that went on with part of the map, or none of it, would save that
                // over the file set.
                tellMap("ファイルが壊れているか読み取れないため、プロジェクトを開けません。", ui::Critical);
                return false;
            }
        }
        wait->setText("");

        // A partial layer table must never reach the stored one: the open stops.
        if (!modFunc::LoadLayerTable()) return false;
        // A project that never had figures has no set; one whose figures have rows, or whose
        // set has other members there, had one. Its body gone, the project opens without it,
        // told, and no save touches the set: put back, it opens again.
        if (!mapFile.empty() && !mapThere &&
            (mapcontrol::files::AnyMemberOnDisk(mapcontrol::files::WriteNameOf(mapFile).base) ||
             attributeRowsExist())) {
            tellMap("ファイルが見つからないため、地図データなしで開きます。保存しても地図データのファイルは変更しません。",
                    ui::Exclamation);
            openState().unreadMap =
                mapcontrol::files::WriteNameOf(modFunc::ProjectKeyFile(G::MapFilePath, projectFile)).base;
            openState().unreadBody = mapFile;
        }

        loadRasters(Services()->map(), projectFile);
        Services()->RefreshRasterVisibility();
        readLinks(projectFile);

        WaitFeedback feedback(*wait);
        auto& layers = G::Layers;
        std::int32_t listed = 0, offMap = 0;
        for (std::int32_t i = 1; i <= layers.UBound(); ++i) {
            if (layers[i].Code.empty()) continue;
            ++listed;
            if (!Services()->map().KvrHasLayer(layers[i].Code)) ++offMap;
            Services()->map().KvrSetLayIndex(layers[i].Code, layers[i].Index);
            // Styling is drawn, not stored: a class table that cannot be read leaves the
            // layer in its own style rather than stopping the open.
            try {
                if (layers[i].IsSubLayer) {
                    modSubLayerColor::PaintColor(Services()->map(), i);
                    modSubLayerColor::SetColor(Services()->map(), i, feedback);
                } else {
                    modSubLayerColor::ClearColor(Services()->map(), i);
                }
            } catch (const std::exception&) {
            }
        }
        Services()->map().KvrSortLayer();
        Services()->SetSelectionEnabled();
        if (listed > mapcontrol::kMaxLayers && offMap > 0) {
            auto count = [](std::int32_t n) { return vb::Format(static_cast<double>(n), "#,##0"); };
            ShowMessage("地図に開けるレイヤは" + count(mapcontrol::kMaxLayers) + "個までのため、このプロジェクトのレイヤ" +
                            count(listed) + "個のうち" + count(offMap) + "個は開いていません。",
                        ui::Exclamation, G::MainTitle);
        }
        return true;
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        if (QWidget* owner = Services()->ownerWindow()) owner->setEnabled(true);
        return false;
    }
}

namespace {

// Whether the project file can be opened at all; false, told, when it is no file.
bool projectFileThere(const std::string& projectFile) {
    std::error_code ec;
    if (fs::is_regular_file(projectFile, ec)) return true;
    const std::string why = fs::is_directory(projectFile, ec) ? "はファイルではなくフォルダです。"
                            : fs::exists(projectFile, ec)      ? "はファイルではありません。"
                                                               : "が見つかりません。";
    ShowMessage(projectFile + " " + why + "\nプロジェクトを開けません。", ui::Critical, G::MainTitle);
    return false;
}

// Takes the project's lock; when another process holds it the user chooses to open the
// project read-only or not at all. False: not to be opened.
bool claimProject(const std::string& projectFile) {
    // Opened again by this process, which holds its lock already.
    if (openState().lock && sameFile(openState().lock->file(), project_lock::LockFileOf(projectFile))) return true;
    auto attempt = project_lock::TryLock(projectFile);
    openState().readOnly = attempt.state == project_lock::State::OpenElsewhere;
    if (openState().readOnly &&
        ShowMessage(projectFile + "\nこのプロジェクトは別の Dorn で開かれています。\n読み取り専用で開きますか？\n"
                                  "（読み取り専用では上書き保存できません。「いいえ」を選ぶと開きません。）",
                    ui::YesNo | ui::Exclamation, G::MainTitle) != ui::ResYes) {
        openState().readOnly = false;
        return false;
    }
    openState().lock = std::move(attempt.lock);
    return true;
}

}  // namespace

bool OpenExistingProject(const std::string& name, const std::string& projectFile, ProjectView* shown) {
    bool ok = projectFileThere(projectFile) && claimProject(projectFile);
    // A save in progress in the other process is its own to finish.
    const auto recovery =
        ok && !openState().readOnly ? save_commit::RecoverProjectSave(projectFile) : save_commit::Recovery::Nothing;
    if (recovery == save_commit::Recovery::Failed) {
        ok = false;
        ShowMessage("前回の保存を完了できないため、プロジェクトを開けません。\n(" + projectFile + ")", ui::Critical,
                   G::MainTitle);
    } else if (ok) {
        // Said once: the save's leftovers are gone now.
        if (recovery == save_commit::Recovery::Undone)
            ShowMessage("前回の保存は完了していなかったため、その前に保存した状態で開きます。\n(" + projectFile + ")",
                        ui::Information, G::MainTitle);
        try {
            if (const auto view = modFunc::LoadProjectFile(projectFile)) {
                modFunc::ApplyView(Services()->map(), *view);
                if (shown) *shown = *view;
                if (shown && openState().readOnly) shown->caption += " [読み取り専用]";
            }
            DrawingOff drawingOff(Services()->map());
            ok = OpenProject(name, projectFile);
        } catch (const std::exception& e) {
            modFunc::ShowErrorMessage(e);
            ok = false;
        }
    }
    if (ok) {
        G::ProjFilePath = projectFile;
        return true;
    }
    // Nothing of the failed project stays open, and nothing names a project to save into.
    CloseDocument();
    G::ProjFilePath.clear();
    G::ProjName.clear();
    G::IsUnnamedProject = false;
    dorn::SetModified(false);
    return false;
}

// ---------------------------------------------------------------------------------------
// Saving

namespace {

// Why a move of the save failed, naming its file.
struct MoveFailure {
    int err = 0;
    fs::path at;
    std::string text() const { return "(" + at.string() + ")\n" + whole::FailureText(err ? err : EIO); }
};

bool applyMoves(const std::vector<save_commit::Move>& moves, MoveFailure& why) {
    if (save_commit::faultAt(SaveStep::Moves)) {
        why = {EIO, moves.empty() ? fs::path() : moves.front().to};
        return false;
    }
    return whole::ApplyMoves(moves, &why.err, &why.at);
}

// After the decision: the moves, the journal emptied, the staging folders gone.
bool finishMoves(dao::Database& db, const Staging& s, MoveFailure& why) {
    if (!applyMoves(s.moves, why)) return false;
    try {
        save_commit::ClearJournal(db);
    } catch (const std::exception&) {
        why = {EIO, fs::path(db.Name())};
        return false;
    }
    s.clean();
    return true;
}

// The open database file was removed or renamed since it was opened: a commit would go into
// a file no name reaches, and the files staged beside it would name a database that is gone.
bool databaseMoved(dao::Database& db) {
    int moved = 0;
    return sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// A folder standing under one of the save's file names would stop the moves part way, after
// the decision, and leave a project that cannot be opened: the save is refused before.
bool refuseFolderInTheWay(const std::vector<save_commit::Move>& moves) {
    for (const save_commit::Move& m : moves) {
        std::error_code ec;
        if (!fs::is_directory(m.to, ec)) continue;
        ShowMessage("同じ名前のフォルダがあるため保存できません。(" + m.to.string() + ")", ui::Critical, G::MainTitle);
        return true;
    }
    return false;
}

bool refuseWithoutProject() {
    if (IsProjectOpen()) return false;
    ShowMessage("保存するプロジェクトが開かれていません。", ui::Critical, G::MainTitle);
    return true;
}

}  // namespace

bool SaveProject(ProjectHost& host) {
    if (refuseWithoutProject()) return false;
    if (openState().readOnly) {
        ShowMessage("このプロジェクトは読み取り専用で開いているため、上書き保存できません。\n"
                    "名前を付けて保存してください。(" + G::ProjFilePath + ")",
                    ui::Exclamation, G::MainTitle);
        return false;
    }
    if (G::IsUnnamedProject) {
        const std::string oldFile = G::ProjFilePath;
        if (!SaveProjectAs(host)) return false;
        if (G::ProjFilePath != oldFile) SaveRecentFile();
        return true;
    }
    dao::Database& db = *G::ProjDb;
    if (databaseMoved(db)) {
        // The edits stay in the open transaction, for Save As to take elsewhere.
        ShowMessage("データベースファイルが移動または削除されたため保存できません。\n名前を付けて保存してください。(" +
                       modFunc::ProjectKeyFile(G::DbPath, G::ProjFilePath) + ")",
                   ui::Critical, G::MainTitle);
        return false;
    }
    const fs::path projectFile(G::ProjFilePath);
    const bool mapWasNamed = !G::MapFilePath.empty();
    const fs::path mapFile(ResolveMapFile());
    if (refuseOverUnreadMap(host, mapFile, "上書き保存", "名前を付けて")) return false;
    const bool leaveMap = leavesUnreadMap(mapFile);
    const auto wait = ShowWait(Services()->ownerWindow(), "保存処理中です。しばらくお待ちください．．．");
    wait->setText(G::MapFilePath);
    wait->pump(true);
    Hourglass hourglass;

    // A save of this session whose moves failed is finished before anything new is staged.
    try {
        if (auto pending = save_commit::ReadJournal(db); !pending.empty()) {
            MoveFailure why;
            if (!whole::ApplyMoves(pending, &why.err, &why.at)) {
                ShowMessage("前回の保存を完了できません。" + why.text(), ui::Critical, G::MainTitle);
                return false;
            }
        }
    } catch (const std::exception& e) {
        modFunc::ShowErrorMessage(e);
        return false;
    }

    Staging s;
    if (!makeStaging(s, projectFile, mapFile)) {
        ShowMessage(stagingFailure(s), ui::Critical, G::MainTitle);
        return false;
    }
    if (!stageFiles(host, s, G::ProjFilePath, projectFile, mapFile, mapWasNamed, leaveMap) ||
        refuseFolderInTheWay(s.moves)) {
        s.clean();
        return false;
    }
    // The layer table and the list of moves go into the transaction that the commit ends.
    bool journalWritten = false;
    try {
        if (save_commit::faultAt(SaveStep::LayerTable)) vb::raise(vb::PermissionDenied);
        if (!modFunc::SaveLayerTable(G::ProjFilePath)) {
            s.clean();
            return false;
        }
        save_commit::WriteJournal(db, s.moves);
        journalWritten = true;
        if (save_commit::faultAt(SaveStep::Commit))
            throw dao::Error(dao::err::Generic, "データベースをコミットできません。");
        G::DbWorkspace->CommitTrans();
    } catch (const std::exception& e) {
        // Nothing is committed: the moves are taken back out of the transaction.
        if (journalWritten) {
            try {
                save_commit::ClearJournal(db);
            } catch (...) {
            }
        }
        beginAgainIfNone();
        s.clean();
        if (journalWritten) {
            ShowMessage("データベースを保存できません。\n" + std::string(e.what()), ui::Critical, G::MainTitle);
        } else {
            modFunc::ShowErrorMessage(e);
        }
        return false;
    }
    MoveFailure why;
    const bool finished = finishMoves(db, s, why);
    beginAgainIfNone();
    if (!finished) {
        ShowMessage("保存を完了できません。" + why.text() + "\n次に保存するか開くときに完了します。", ui::Critical,
                    G::MainTitle);
        return false;
    }
    dorn::SetModified(false);
    if (leaveMap) tellMapLeft();
    return true;
}

bool SaveProjectAs(ProjectHost& host) {
    if (refuseWithoutProject()) return false;
    // An unnamed project lies in the program folder, which is no place for the user's files.
    const std::string start = G::IsUnnamedProject ? modNewDocument::ProjectStartFolder() : G::ProjFilePath;
    std::optional<std::string> chosen = Services()->chooseSaveFile("", start, kProjectFilter);
    if (!chosen || chosen->empty()) return false;
    modNewDocument::RememberProjectFolder(*chosen);
    std::string newFile = *chosen;
    // The names below are cut from the extension, so a typed name gets it.
    if (!modFunc::IsProjectFileName(newFile)) newFile += ".kvp";
    if (sameFile(newFile, G::ProjFilePath) && !G::IsUnnamedProject) return SaveProject(host);
    const fs::path projectFile(newFile);
    const std::string newDb = modFunc::ProjectSibling(newFile, ".mdb");
    const std::string title = projectFile.filename().string();
    // The file's name becomes the project's name.
    if (const std::string problem = modFunc::ProjectNameProblem(modFunc::ProjectSibling(title, "")); !problem.empty()) {
        ShowMessage(problem + "\n別の名前で保存してください。", ui::Exclamation, G::MainTitle);
        return false;
    }
    auto newLock = project_lock::TryLock(projectFile);
    if (refuseOpenElsewhere(newLock, newFile, "その名前では保存できません。")) return false;

    const auto wait = ShowWait(Services()->ownerWindow(), "保存処理中です。しばらくお待ちください．．．");
    Hourglass hourglass;
    const NamedState old = NamedState::current();
    auto fail = [&](Staging* s, const std::string& message) {
        if (s) s->clean();
        old.restore();
        if (!message.empty()) ShowMessage(message, ui::Critical, G::MainTitle);
        return false;
    };

    // The new project's state, in force while its files are staged.
    const std::string sourceProjectFile = G::ProjFilePath;
    G::ProjFilePath = newFile;
    G::ProjName = modFunc::ProjectSibling(title, "");
    G::IsUnnamedProject = false;
    G::DbPath = modFile::BesideProject(G::ProjName + ".mdb");
    G::MapFilePath = ".\\" + safeFileName(G::ProjName) + ".kvb";
    const fs::path mapFile(ResolveMapFile());
    if (refuseOverUnreadMap(host, mapFile, "この名前では保存", "別の名前で")) return fail(nullptr, "");
    const bool leaveMap = leavesUnreadMap(mapFile);

    Staging s;
    if (!makeStaging(s, projectFile, mapFile)) return fail(&s, stagingFailure(s));
    if (!stageFiles(host, s, sourceProjectFile, projectFile, mapFile, false, leaveMap)) return fail(&s, "");
    // The layer table is rewritten in the open transaction, then the database with its
    // pending edits is copied; the old database itself is not committed. A database open
    // read-only takes no write: it is copied first, and the layer table goes into the copy.
    const fs::path stagedDb = s.projectStage / fs::path(newDb).filename();
    const bool readOnly = openState().readOnly;
    int copyErr = 0;
    const auto copyFailure = [&] { return "データベースを複製できません。(" + newDb + ")\n" + whole::FailureText(copyErr); };
    if (readOnly && !copyDatabase(*G::ProjDb, stagedDb, copyErr)) return fail(&s, copyFailure());
    if (save_commit::faultAt(SaveStep::LayerTable) ||
        !(readOnly ? saveLayerTableInto(stagedDb, newFile) : modFunc::SaveLayerTable(newFile)))
        return fail(&s, save_commit::faultAt(SaveStep::LayerTable) ? "レイヤ情報を保存できません。" : "");
    if (!readOnly && !copyDatabase(*G::ProjDb, stagedDb, copyErr)) return fail(&s, copyFailure());
    // Files of a project that stood under the chosen name and are not replaced go.
    for (const std::string& f : ProjectFilesOf(newFile)) {
        std::error_code ec;
        const bool replaced = std::any_of(s.moves.begin(), s.moves.end(), [&](const auto& m) { return m.to == f; });
        if (!replaced && f != newDb && fs::exists(f, ec)) s.moves.push_back({fs::path(), f});
    }
    s.moves.push_back({stagedDb, newDb});
    if (refuseFolderInTheWay(s.moves)) return fail(&s, "");
    // The decision: the list of moves committed into the copy.
    try {
        if (save_commit::faultAt(SaveStep::Commit)) throw dao::Error(dao::err::Generic, "データベースをコミットできません。");
        save_commit::WriteJournalIn(stagedDb, s.moves);
    } catch (const std::exception& e) {
        return fail(&s, "データベースを保存できません。\n" + std::string(e.what()));
    }
    if (MoveFailure why; !applyMoves(s.moves, why)) {
        old.restore();
        ShowMessage("保存を完了できません。" + why.text() + "\n" + newFile + " を次に開くときに完了します。", ui::Critical,
                    G::MainTitle);
        return false;
    }
    // The old project stays as it was last saved; the new one is opened.
    modDB::CloseDb(G::ProjDb);
    try {
        save_commit::ClearJournalIn(newDb);
    } catch (const std::exception&) {
        // Emptied at the next open.
    }
    s.clean();
    if (!modDB::OpenDb(newDb, G::ProjDb, modDB::ConnectString())) {
        // The copy is saved on disk with the edits; the old project is opened again so that
        // a project stays open.
        old.restore();
        if (!modDB::OpenDb(modFunc::ProjectDatabaseFile(old.DbPath, old.ProjFilePath), G::ProjDb,
                           modDB::ConnectString(), readOnly))
            G::ProjFilePath.clear();
        return false;
    }
    // The new project is this process's; the old one is left to whoever opens it next.
    openState().lock = std::move(newLock.lock);
    openState().readOnly = false;
    // The new project names a set of its own, unless it is the one left unread.
    if (!leaveMap) openState().unreadMap.clear();
    emit Events().projectRenamed(captionOf());
    emit Events().layersChanged();
    SaveRecentFile();
    dorn::SetModified(false);
    if (leaveMap) tellMapLeft();
    return true;
}

// ---------------------------------------------------------------------------------------
// Closing and the recent list

void CloseDocument() {
    mapcontrol::IKelvra4& map = Services()->map();
    map.KvrTermRast();
    map.KvrTerm();
    emit Events().projectClosed();
    map.KvrDelLayDat("BUFLAYER");
    if (G::ProjDb) {
        try {
            if (G::ProjDb->TableExists("A_BUFLAYER")) G::ProjDb->DropTable("A_BUFLAYER");
        } catch (...) {
        }
    }
    modDB::CloseDb(G::ProjDb);
    openState() = OpenState{};
    G::Layers.reset();
    Services()->SetRunMode(0);
    G::SelectionFilterOn = false;
}

void SaveRecentFile() {
    const std::string ini = (G::AppPath() / "dornsys.ini").string();
    std::int32_t i = 1;
    for (std::string entry = modFunc::ReadIniValue(ini, "File", "FilePath1"); !entry.empty();
         entry = modFunc::ReadIniValue(ini, "File", "FilePath" + std::to_string(i))) {
        ++i;
        if (entry == G::ProjFilePath) return;
    }
    modFunc::WriteIniValue(ini, "File", "FilePath" + std::to_string(i), G::ProjFilePath);
}

std::optional<std::string> ClickProgramPath(const std::string& dataClickExe) {
    if (dataClickExe.empty() || dataClickExe == "." || dataClickExe == ".." ||
        dataClickExe.find_first_of("/\\:") != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(G::AppPath(), ec);
    const auto found = text::resolveNoCase(folder / dataClickExe);
    if (!found || !fs::is_regular_file(*found, ec)) return std::nullopt;
    const fs::path real = fs::weakly_canonical(*found, ec);
    if (ec || real.parent_path() != folder) return std::nullopt;
    return real.string();
}

}  // namespace dorn::modProject
