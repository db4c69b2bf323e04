#include "app/startup/modDB.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/text/filename.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"

namespace dorn::modDB {
namespace {

// The handles whose open began a workspace transaction; only their close rolls back.
// Told at open, so a project database named like the system one is never mistaken for it.
std::vector<std::weak_ptr<dao::Database>>& transactionHandles() {
    static std::vector<std::weak_ptr<dao::Database>> handles;
    return handles;
}

// Forgets the handle (and any that are gone); true when it had begun a transaction.
bool forgetHandle(const std::shared_ptr<dao::Database>& db) {
    bool found = false;
    auto& handles = transactionHandles();
    std::erase_if(handles, [&](const std::weak_ptr<dao::Database>& w) {
        auto p = w.lock();
        if (p == db) found = true;
        return !p || p == db;
    });
    return found;
}

bool isSystemDb(const std::filesystem::path& resolved) {
    std::error_code ec;
    auto a = std::filesystem::weakly_canonical(std::filesystem::absolute(resolved, ec), ec);
    auto b = std::filesystem::weakly_canonical(std::filesystem::absolute(SystemDbPath(), ec), ec);
    return text::equalsNoCase(a.string(), b.string());
}

}  // namespace

std::string SystemDbPath() { return (modGlobal::AppPath() / "dornsys.mdb").string(); }

std::string ConnectString() {
    const char* pwd = std::getenv("DORN_DB_PASSWORD");
    return std::string(";pwd=") + (pwd ? pwd : "");
}

bool OpenDb(const std::string& path, std::shared_ptr<dao::Database>& db, const std::string& connect, bool readOnly) {
    (void)connect;  // plain SQLite files have no password to apply
    std::error_code ec;
    auto found = text::resolveNoCase(path);
    if (!found || !std::filesystem::is_regular_file(*found, ec)) {
        ShowMessage("ＤＢが見つかりません！！\n(" + path + ")", ui::Critical);
        return false;
    }
    std::shared_ptr<dao::Database> opened;
    try {
        if (!modGlobal::DbWorkspace) modGlobal::DbWorkspace = std::make_shared<dao::Workspace>();
        const bool system = isSystemDb(*found);
        dao::OpenOptions options;
        options.readOnly = readOnly;
        options.joinWorkspaceTransactions = !system && !readOnly;
        opened = modGlobal::DbWorkspace->OpenDatabase(*found, options);
        if (!opened || !opened->IsOpen()) {
            ShowMessage("参照DBが正しくありません。(" + found->string() + ")", ui::Critical);
            return false;
        }
        // Reading the schema makes a file that is no database fail here, not at first use.
        opened->TableDefs();
        if (options.joinWorkspaceTransactions) {
            modGlobal::DbWorkspace->BeginTrans();
            transactionHandles().push_back(opened);
        }
        db = std::move(opened);
        return true;
    } catch (const std::exception& e) {
        // A half-opened handle is not left behind.
        if (opened) {
            try {
                opened->Close();
            } catch (...) {
            }
        }
        modFunc::ShowErrorMessage(e);
        return false;
    }
}

void CloseDb(std::shared_ptr<dao::Database>& db) {
    if (!db) return;
    if (forgetHandle(db) && modGlobal::DbWorkspace) {
        try {
            modGlobal::DbWorkspace->Rollback();
        } catch (...) {
            // Nothing pending (already committed and not begun again) is no error here.
        }
    }
    try {
        db->Close();
    } catch (...) {
    }
    db.reset();
}

}  // namespace dorn::modDB
