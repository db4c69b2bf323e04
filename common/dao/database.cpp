#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

#include "common/dao/internal.h"
#include "common/dao/sql_dialect.h"

namespace dorn::dao {

using detail::bindValue;
using detail::columnValue;
using detail::equalsNoCase;
using detail::lower;
using detail::startsWithWord;

// Links of attached tables live in this table of the file that uses them.
static constexpr const char* kLinkTable = "dorn_links";

// Shared by a Workspace and the databases it opened. The pointers in dbs own nothing:
// Database::Close, which the destructor also calls, takes its own entry out, so none outlives its
// database.
struct WorkspaceState {
    // Transactions now open on the workspace. A joining database opened later begins this many to
    // catch up.
    int level = 0;
    std::vector<Database*> dbs;
};


namespace {

constexpr const char* kRoomyCacheKb = "-524288";

}  // namespace

// ---------------------------------------------------------------------------- opening

Database::~Database() { Close(); }

// Opens the connection, sets it up and attaches the linked files. The cache comes first because
// execNative and prepareNative already use it during the setup.
void Database::openFile(const std::string& path, const OpenOptions& options, bool create) {
    cache_ = std::make_unique<Cache>();
    std::error_code ec;
    // With an error_code, a path that can't be examined counts as not being a file instead of
    // raising a filesystem exception. A directory is turned away here too.
    if (!create && !std::filesystem::is_regular_file(path, ec))
        throw Error(err::FileNotFound, "ファイル '" + path + "' が見つかりません。");
    if (create && std::filesystem::exists(path, ec))
        throw Error(3204, "データベースは既に存在します。");
    // NOMUTEX drops SQLite's lock on the connection, so two threads must not use one Database at
    // the same time.
    int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
    // A failed open usually still yields a handle, which has to be closed. Its message is copied
    // first because the text belongs to the handle.
    if (rc != SQLITE_OK) {
        std::string msg = h ? sqlite3_errmsg(h) : "";
        sqlite3_close_v2(h);
        throw Error(err::InvalidPath, "データベース '" + path + "' を開けません。" + msg);
    }
    // From here Close can release the handle, which the catch block below relies on.
    db_ = h;
    name_ = path;
    joinWorkspace_ = options.joinWorkspaceTransactions;
    readOnly_ = options.readOnly;
    // Text in double quotes is never taken for a string.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 2 seconds for another connection's lock before SQLITE_BUSY comes back, which
    // fail reports as err::Locked.
    sqlite3_busy_timeout(db_, 2000);
    detail::registerFunctions(db_);
    try {
        // Pages of a transaction stay in memory until commit unless it outgrows a roomy
        // cache (which also keeps a large transaction from searching the cache for a page
        // to reuse on every write) or a PageSpill asks for less. Spilling can only be
        // allowed outside a transaction, so it is allowed here, once.
        execNative("PRAGMA cache_spill=ON");
        execNative(std::string("PRAGMA cache_size=") + kRoomyCacheKb);
        // Reading the schema tells a database from any other file.
        auto* st = prepareNative("SELECT count(*) FROM sqlite_schema");
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW) fail(rc);
        // SQLite leaves a new file empty until the first change. Creating and dropping a table
        // makes it write a real database header.
        if (create) {
            execNative("CREATE TABLE dorn_init(x)");
            execNative("DROP TABLE dorn_init");
        }
        reattachLinks();
    } catch (...) {
        // The caller gets no usable object from a failed open, so statements and handle are
        // released before the error goes on.
        Close();
        throw;
    }
}

std::shared_ptr<Database> Database::Create(const std::filesystem::path& path) {
    std::shared_ptr<Database> db(new Database());
    db->openFile(path.string(), {}, true);
    return db;
}

void Database::requireOpen() const {
    if (!db_) throw Error(err::DatabaseClosed, "データベースは閉じられています。");
}

// Reads the number SQLite changes with each schema change, or -1 when it can't be read. The
// statement is kept outside the two statement maps, so clearStatementCache leaves it alone, and it
// is reset at once so that it holds no read lock.
std::int64_t Database::schemaVersion() {
    if (!cache_->schemaVersion)
        sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &cache_->schemaVersion, nullptr);
    std::int64_t v = -1;
    if (cache_->schemaVersion && sqlite3_step(cache_->schemaVersion) == SQLITE_ROW)
        v = sqlite3_column_int64(cache_->schemaVersion, 0);
    if (cache_->schemaVersion) sqlite3_reset(cache_->schemaVersion);
    return v;
}

// Emptying the names is not enough: namesSchema goes to -1 so that the next TableExists reads them
// again. The cache is null until openFile has run.
void Database::forgetTableNames() const {
    if (!cache_) return;
    cache_->tableNames.clear();
    cache_->namesSchema = -1;
}

// May finalize the cached statements, so a pointer obtained from prepare before this call must not
// be used after it.
void Database::refreshForSchema() {
    const std::int64_t v = schemaVersion();
    // A statement prepared before a table changed would still list its old columns.
    if (v != cache_->knownSchema) {
        clearStatementCache();
        cache_->knownSchema = v;
    }
}

// Pointers handed out by prepare are dead after this. The maps themselves stay in place, so a
// reference to one of them remains valid.
void Database::clearStatementCache() {
    if (!cache_) return;
    for (auto* m : {&cache_->dialect, &cache_->native}) {
        for (auto& [k, s] : *m) sqlite3_finalize(s);
        m->clear();
    }
}

// Recordsets close first, while the connection still works, and the loop walks a copy so that the
// set may shrink meanwhile. Statements are finalized before the handle is closed, since SQLite
// keeps a connection alive while it has any. A second call finds db_ null and does nothing.
void Database::Close() {
    if (!db_) return;
    for (Recordset* rs : std::set<Recordset*>(cache_->recordsets)) rs->Close();
    clearStatementCache();
    sqlite3_finalize(cache_->schemaVersion);
    cache_->schemaVersion = nullptr;
    // Closing with a transaction pending rolls it back.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    level_ = 0;
    // The workspace holds a bare pointer to this object, which must be gone before the object is
    // destroyed.
    if (workspace_) {
        auto& v = workspace_->dbs;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        workspace_.reset();
    }
}

// --------------------------------------------------------------------------- errors

void Database::fail(int rc, std::string_view context) const {
    forgetTableNames();  // the engine may have rolled the transaction back
    // The message and extended code are copied before anything else can run on the connection and
    // replace them.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "";
    int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    std::string ctx = context.empty() ? std::string() : " (" + std::string(context) + ")";
    // Returns what follows the prefix in the message: "no such table: Orders" gives "Orders". An
    // empty result means the prefix was not found.
    auto after = [&](std::string_view prefix) {
        auto p = msg.find(prefix);
        return p == std::string::npos ? std::string() : msg.substr(p + prefix.size());
    };
    // Constraint failures can only be told apart by the extended code: a duplicate and a missing
    // value share the same low byte.
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_ROWID:
        throw Error(err::DuplicateKey, "インデックスまたは主キーに重複する値があるため、変更できません。" + ctx);
    case SQLITE_CONSTRAINT_NOTNULL:
        throw Error(err::NullNotAllowed, "フィールドに Null 値は入力できません。" + ctx);
    default: break;
    }
    // The low byte holds the primary code, so variants fall together: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF is 5, SQLITE_BUSY.
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Error(err::Locked, "ほかの処理がロックしているため、更新できません。" + ctx);
    default: break;
    }
    // The engine's result may be the plain code while the connection holds the extended one.
    if (auto e = detail::fileError((ext & 0xFF) == (rc & 0xFF) ? ext : rc, name_, readOnly_))
        throw Error(e->Number(), e->Description() + ctx);
    // SQLite gives the remaining cases the same general error code, so the wording of its message
    // decides from here on.
    if (auto t = after("no such table: "); !t.empty())
        throw Error(err::TableNotFound, "テーブル '" + t + "' が見つかりません。");
    // A name that is no column is reported as a parameter that got no value.
    if (auto c = after("no such column: "); !c.empty())
        throw Error(err::TooFewParameters, "パラメータが少なすぎます。'" + c + "' は見つかりません。");
    if (msg.find("already exists") != std::string::npos)
        throw Error(err::TableExists, "既に存在します: " + msg);
    if (auto c = after("duplicate column name: "); !c.empty())
        throw Error(err::DuplicateField, "フィールド '" + c + "' は既に存在します。");
    if (msg.find("cannot drop") != std::string::npos && msg.find("column") != std::string::npos)
        throw Error(err::FieldInIndex, "インデックスに含まれるフィールドは削除できません。" + ctx);
    if (msg.find("syntax error") != std::string::npos || msg.find("incomplete input") != std::string::npos ||
        msg.find("unrecognized token") != std::string::npos)
        throw Error(err::SyntaxError, "クエリ式の構文エラーです: " + msg + ctx);
    // Ends in a throw whatever the code was, so callers need no return after fail.
    throw Error(err::Generic, msg.empty() ? "データベースのエラーです。" + ctx : msg + ctx);
}

// Describes codes that concern the file itself; nullopt tells the caller to look for another
// cause. The two extended codes are tested first because masking would hide them:
// SQLITE_READONLY_DIRECTORY is 1544, and 1544 & 0xFF is 8, plain SQLITE_READONLY.
std::optional<Error> detail::fileError(int code, const std::string& file, bool openedReadOnly) {
    const std::string where = "(" + file + ")";
    switch (code) {
    case SQLITE_READONLY_DIRECTORY:
        return Error(err::NotUpdatable, "データベースのフォルダに書き込めないため、保存も変更もできません。" + where);
    case SQLITE_READONLY_DBMOVED:
        return Error(err::NotUpdatable, "データベースファイルが移動または削除されたため、書き込めません。" + where);
    default: break;
    }
    switch (code & 0xFF) {
    case SQLITE_READONLY:
        if (openedReadOnly)
            return Error(err::NotUpdatable, "データベースは読み取り専用で開かれているため、書き込めません。" + where);
        return Error(err::NotUpdatable,
                     "データベースに書き込めません。ファイルかそのフォルダが読み取り専用です。" + where);
    case SQLITE_PERM:
        return Error(err::NotUpdatable, "データベースに書き込む権限がありません。" + where);
    case SQLITE_FULL:
        return Error(err::DiskFull, "ディスクがいっぱいのため、データベースに書き込めません。" + where);
    case SQLITE_IOERR:
        return Error(err::InvalidPath, "データベースファイルを読み書きできません。" + where);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Error(err::BadFormat, "データベースの形式が正しくありません。" + where);
    case SQLITE_CANTOPEN:
        return Error(err::InvalidPath, "データベースを開けません。" + where);
    default: return std::nullopt;
    }
}

// ------------------------------------------------------------------------ statements

sqlite3_stmt* Database::prepareNative(const std::string& sql) { return prepare(sql, false); }

// Cached statements are only ever used from one call to the next; nothing keeps one
// across a call that may prepare, so the cache may be emptied whenever it grows.
sqlite3_stmt* Database::prepare(std::string_view sql, bool translate) {
    requireOpen();
    // The key is the text as the caller wrote it, before translation. Two maps are needed because
    // the same text can compile to different SQL with and without translation.
    auto& map = translate ? cache_->dialect : cache_->native;
    // A hit comes back as its last user left it, so callers reset it or go through bindAll before
    // stepping.
    if (auto it = map.find(sql); it != map.end()) return it->second;
    std::string text = translate ? translateSql(sql) : std::string(sql);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) fail(rc);
    // Text holding only blanks or comments compiles without an error but gives no statement.
    if (!st) throw Error(err::SyntaxError, "クエリが空です。");
    // SQLite compiles the first statement only and points tail at the rest. "SELECT 1; " passes,
    // while "SELECT 1; SELECT 2" is refused instead of having its second half silently ignored.
    for (const char* p = tail; p && p < text.data() + text.size(); ++p) {
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
            sqlite3_finalize(st);
            throw Error(err::SyntaxError, "SQL ステートメントの後に文字があります。");
        }
    }
    // Clearing comes before the insert, otherwise the new statement would be finalized with the
    // others. The two maps together hold at most 257 entries.
    if (cache_->dialect.size() + cache_->native.size() > 256) clearStatementCache();
    map.emplace(std::string(sql), st);
    return st;
}

// The reset must come first, since SQLite refuses to bind to a statement that is part way through
// its rows. Too few values is an error; surplus ones are ignored.
void Database::bindAll(sqlite3_stmt* st, const std::vector<Value>& params) {
    sqlite3_reset(st);
    int n = sqlite3_bind_parameter_count(st);
    if (static_cast<int>(params.size()) < n)
        throw Error(err::TooFewParameters, "パラメータが少なすぎます。" + std::to_string(n) + " 個必要です。");
    // SQLite numbers parameters from 1 and the vector from 0.
    for (int i = 0; i < n; ++i) bindValue(st, i + 1, params[i]);
}

// Steps the statement to its end, throwing away any rows, and returns the number of rows changed.
std::int64_t Database::run(sqlite3_stmt* st, const std::vector<Value>& params) {
    bindAll(st, params);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Resetting a failed statement reports the same error again, so fail still finds the right
        // message. It also keeps the cached statement from staying active.
        sqlite3_reset(st);
        fail(rc);
    }
    affected_ = sqlite3_changes64(db_);
    sqlite3_reset(st);
    return affected_;
}

std::int64_t Database::execNative(const std::string& sql, const std::vector<Value>& params) {
    return run(prepare(sql, false), params);
}

// The link table is only created by the first AttachTable, so its absence means there are no
// links; querying it then would throw.
bool Database::isLink(std::string_view name) {
    if (!TableExists(kLinkTable)) return false;
    auto* st = prepareNative(std::string("SELECT 1 FROM ") + kLinkTable + " WHERE name=? COLLATE NOCASE");
    bindAll(st, {Value(name)});
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    return found;
}

std::int64_t Database::Execute(std::string_view sql, const std::vector<Value>& params) {
    requireOpen();
    // DROP TABLE of an attached table removes the link, not the other file's table.
    if (startsWithWord(sql, "drop")) {
        std::string t = translateSql(sql);
        std::string_view rest = t;
        auto pos = lower(t).find("table");
        if (pos != std::string::npos) {
            // Skips the five letters of "table"; what remains after trimming blanks and semicolons
            // is taken as the name.
            rest = std::string_view(t).substr(pos + 5);
            while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
            while (!rest.empty() && (std::isspace(static_cast<unsigned char>(rest.back())) || rest.back() == ';'))
                rest.remove_suffix(1);
            std::string name(rest);
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
                std::string unq;
                // A doubled quote inside the name stands for one, so the second is skipped: "a""b"
                // becomes a"b. The outer quotes are left out by the loop's bounds.
                for (std::size_t i = 1; i + 1 < name.size(); ++i) {
                    unq += name[i];
                    if (name[i] == '"') ++i;
                }
                name = unq;
            }
            // Anything that is not a link falls through and runs as ordinary SQL from the caller's
            // own text.
            if (isLink(name)) {
                dropLink(name);
                affected_ = 0;
                return 0;
            }
        }
    }
    return run(prepare(sql, true), params);
}

// ---------------------------------------------------------------------- transactions

void Database::BeginTrans() {
    requireOpen();
    // SQLite can't nest BEGIN, so inner levels are savepoints. Autocommit is checked as well
    // because a Savepoint object or an executed BEGIN may have opened a transaction while level_
    // is 0. On an idle connection two calls run BEGIN and then SAVEPOINT dorn_level_2.
    bool savepoint = level_ > 0 || !sqlite3_get_autocommit(db_);
    if (savepoint)
        execNative("SAVEPOINT dorn_level_" + std::to_string(level_ + 1));
    else
        execNative("BEGIN");
    // Recorded only after the statement worked, so a failed begin changes nothing. The vector
    // keeps one entry per level, and its last entry tells how to end the current one.
    cache_->levelIsSavepoint.push_back(savepoint);
    ++level_;
}

void Database::CommitTrans() {
    requireOpen();
    if (level_ == 0) throw Error(err::NotInTransaction, "BeginTrans なしで CommitTrans が呼ばれました。");
    if (sqlite3_get_autocommit(db_)) {
        // The engine ended the transaction itself after an error.
        level_ = 0;
        cache_->levelIsSavepoint.clear();
        throw Error(err::Generic, "トランザクションは既に取り消されています。");
    }
    // Releasing a savepoint only merges its changes into the enclosing transaction; they can still
    // be undone until that one commits.
    if (cache_->levelIsSavepoint.back())
        execNative("RELEASE dorn_level_" + std::to_string(level_));
    else
        execNative("COMMIT");
    // The level drops only on success. If COMMIT fails because the file is busy, the transaction
    // is still counted and can be committed again or rolled back.
    cache_->levelIsSavepoint.pop_back();
    --level_;
}

void Database::Rollback() {
    requireOpen();
    // A rollback also turns the schema version back. A later change could reach the same number
    // with other tables, and the kept names would then wrongly look current.
    forgetTableNames();
    if (level_ == 0) throw Error(err::NotInTransaction, "BeginTrans なしで Rollback が呼ばれました。");
    // Unlike in CommitTrans, the level is given up before the statement runs, so it counts as
    // closed even if the rollback throws.
    bool sp = cache_->levelIsSavepoint.back();
    cache_->levelIsSavepoint.pop_back();
    --level_;
    // The engine has already undone the whole transaction, which is what the caller wanted, so the
    // outer levels are cleared too and no error is raised.
    if (sqlite3_get_autocommit(db_)) {
        level_ = 0;
        cache_->levelIsSavepoint.clear();
        return;
    }
    // level_ is already lowered, so the closing savepoint's number is level_ + 1. ROLLBACK TO
    // undoes the changes but leaves the savepoint in place; RELEASE removes it.
    if (sp) {
        std::string n = std::to_string(level_ + 1);
        execNative("ROLLBACK TO dorn_level_" + n);
        execNative("RELEASE dorn_level_" + n);
    } else {
        execNative("ROLLBACK");
    }
}

// Undoes everything done during its lifetime unless Release is called. The counter keeps names
// distinct, so nested objects don't hit each other's savepoint. With no transaction open,
// SAVEPOINT starts one, and releasing it commits.
Savepoint::Savepoint(Database& db) : db_(db) {
    static int counter = 0;
    name_ = "dorn_sp_" + std::to_string(++counter);
    db_.execNative("SAVEPOINT " + name_);
}

// Errors are swallowed because this often runs while another exception is already on its way, and
// a second one would end the program.
Savepoint::~Savepoint() {
    if (done_ || !db_.IsOpen()) return;
    db_.forgetTableNames();
    try {
        db_.execNative("ROLLBACK TO " + name_);
        db_.execNative("RELEASE " + name_);
    } catch (...) {
    }
}

// done_ is set last, so if RELEASE throws, the destructor still rolls the changes back.
void Savepoint::Release() {
    if (done_) return;
    db_.execNative("RELEASE " + name_);
    done_ = true;
}

// Lowers the cache limit to 8192 KiB, 8 MiB, while the object lives, so a large transaction writes
// pages to disk instead of holding them in memory. The destructor restores the roomy size.
PageSpill::PageSpill(Database& db) : db_(db) {
    db_.requireOpen();
    // Pages spill only once the cache is full.
    db_.execNative("PRAGMA cache_size=-8192");
}

PageSpill::~PageSpill() {
    if (!db_.IsOpen()) return;
    try {
        db_.execNative(std::string("PRAGMA cache_size=") + kRoomyCacheKb);
    } catch (...) {
    }
}

// VACUUM can't run inside a transaction. Testing autocommit too catches one that was not opened
// through BeginTrans.
void Database::Compact() {
    requireOpen();
    if (level_ > 0 || !sqlite3_get_autocommit(db_))
        throw Error(err::Generic, "トランザクション中はデータベースを最適化できません。");
    execNative("VACUUM");
}

// --------------------------------------------------------------------- table schema

namespace {

// NOCASE folds ASCII letters only.
std::string foldAscii(std::string_view s) {
    // Has to fold exactly as NOCASE does, or lookups in the name set would disagree with the
    // engine. Bytes of non-ASCII letters pass through unchanged.
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// Asked once per recordset and more, so the names are kept until the schema changes.
bool Database::TableExists(std::string_view name) {
    requireOpen();
    const std::int64_t v = schemaVersion();
    // A version that can't be read never counts as current, so the names are then read afresh each
    // time.
    if (v < 0 || v != cache_->namesSchema) {
        forgetTableNames();
        // Views count as tables here. An unqualified sqlite_schema is the main file's, so tables
        // of attached files are not included.
        auto* st = prepareNative("SELECT name FROM sqlite_schema WHERE type IN ('table','view')");
        sqlite3_reset(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            cache_->tableNames.insert(foldAscii(text ? std::string_view(text, sqlite3_column_bytes(st, 0)) : ""));
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) fail(rc);
        // Set only after a complete read; on an error fail has already dropped the partial list.
        cache_->namesSchema = v;
    }
    return cache_->tableNames.count(foldAscii(name)) != 0;
}

namespace {

// One row of the link table: path is also the key into the cache's aliases, and source is the
// table's name in that file.
struct LinkRow {
    std::string name, path, source;
};

}  // namespace

// Returns a copy of the rows, so callers may change or delete links while looping over the result.
static std::vector<LinkRow> readLinks(Database& db) {
    std::vector<LinkRow> links;
    if (!db.TableExists(kLinkTable)) return links;
    auto rs = db.OpenRecordset(std::string("SELECT name, path, source FROM ") + kLinkTable, RecordsetType::Snapshot);
    for (; !rs->Eof(); rs->MoveNext())
        links.push_back({rs->Get(0).toString(), rs->Get(1).toString(), rs->Get(2).toString()});
    return links;
}

// Attachments belong to the connection and are lost when it closes, so each open repeats them from
// the stored rows. Links to the same file share one attachment and alias.
void Database::reattachLinks() {
    for (const auto& l : readLinks(*this)) {
        if (cache_->aliases.count(l.path)) continue;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(l.path, ec)) continue;  // reported when the table is used
        std::string alias = "link" + std::to_string(++cache_->nextAlias);
        // The path is bound as a value and needs no quoting. The alias is recorded only once the
        // file is really attached.
        execNative("ATTACH DATABASE ? AS " + quoteIdentifier(alias), {Value(l.path)});
        cache_->aliases[l.path] = alias;
    }
}

void Database::AttachTable(std::string_view name, const std::filesystem::path& file, std::string_view source) {
    requireOpen();
    // SQL refers to a linked table by its bare name, which SQLite looks up in the attached files.
    // Nothing maps one name to another, so both must match apart from case.
    if (!equalsNoCase(name, source))
        throw Error(err::Generic, "リンクテーブルの名前は元のテーブル名と同じにしてください。");
    // A table of that name in the main file would be found first and hide the linked one.
    if (TableExists(name)) throw Error(err::TableExists, "テーブル '" + std::string(name) + "' は既に存在します。");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Error(err::InvalidPath, "'" + file.string() + "' は正しいパスではありません。");
    // The absolute, normalized path makes different spellings of one location share a key:
    // "data/../x.db" and "x.db" give the same text and thus one attachment.
    std::string path = std::filesystem::absolute(file, ec).lexically_normal().string();
    if (!cache_->aliases.count(path)) {
        std::string alias = "link" + std::to_string(++cache_->nextAlias);
        execNative("ATTACH DATABASE ? AS " + quoteIdentifier(alias), {Value(path)});
        cache_->aliases[path] = alias;
    }
    const std::string& alias = cache_->aliases[path];
    auto* st = prepareNative("SELECT 1 FROM " + quoteIdentifier(alias) +
                             ".sqlite_schema WHERE type IN ('table','view') AND name=? COLLATE NOCASE");
    bindAll(st, {Value(source)});
    bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    if (!found) throw Error(err::TableNotFound, "テーブル '" + std::string(source) + "' が見つかりません。");
    execNative(std::string("CREATE TABLE IF NOT EXISTS ") + kLinkTable +
            " (name TEXT PRIMARY KEY COLLATE NOCASE, path TEXT NOT NULL, source TEXT NOT NULL)");
    // The primary key ignores case, so a second link of the same name fails here as a duplicate
    // key.
    execNative(std::string("INSERT INTO ") + kLinkTable + " (name, path, source) VALUES (?, ?, ?)",
            {Value(name), Value(path), Value(source)});
}

void Database::RefreshLink(std::string_view name, const std::filesystem::path& file) {
    requireOpen();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Error(err::InvalidPath, "'" + file.string() + "' は正しいパスではありません。");
    std::string path = std::filesystem::absolute(file, ec).lexically_normal().string();
    std::string old;
    for (const auto& l : readLinks(*this))
        if (equalsNoCase(l.name, name)) old = l.path;
    if (old.empty()) throw Error(err::ItemNotFound, "リンクテーブル '" + std::string(name) + "' がありません。");
    // An unchanged path is only skipped when its file is attached. If the file was missing when
    // the database was opened, this call goes on and attaches it now.
    if (old == path && cache_->aliases.count(path)) return;
    execNative(std::string("UPDATE ") + kLinkTable + " SET path=? WHERE name=? COLLATE NOCASE", {Value(path), Value(name)});
    // The row was updated first, so reading the links again shows whether another one still needs
    // the old file. Only an unused file is detached.
    if (auto it = cache_->aliases.find(old); it != cache_->aliases.end()) {
        bool used = false;
        for (const auto& l : readLinks(*this)) used = used || l.path == old;
        if (!used) {
            try {
                execNative("DETACH DATABASE " + quoteIdentifier(it->second));
                cache_->aliases.erase(it);
            } catch (const Error&) {
                // Still in use by this transaction; it goes with the connection.
            }
        }
    }
    if (!cache_->aliases.count(path)) {
        std::string alias = "link" + std::to_string(++cache_->nextAlias);
        execNative("ATTACH DATABASE ? AS " + quoteIdentifier(alias), {Value(path)});
        cache_->aliases[path] = alias;
    }
}

// Removes the link's row and detaches its file if no other link uses it. The other file's table is
// not touched.
void Database::dropLink(const std::string& name) {
    std::string path;
    for (const auto& l : readLinks(*this))
        if (equalsNoCase(l.name, name)) path = l.path;
    execNative(std::string("DELETE FROM ") + kLinkTable + " WHERE name=? COLLATE NOCASE", {Value(name)});
    bool used = false;
    for (const auto& l : readLinks(*this)) used = used || l.path == path;
    if (auto it = cache_->aliases.find(path); !used && it != cache_->aliases.end()) {
        // If the detach fails, the alias stays in the map. That matches the connection, where the
        // file is still attached and can be reused.
        try {
            execNative("DETACH DATABASE " + quoteIdentifier(it->second));
            cache_->aliases.erase(it);
        } catch (const Error&) {
        }
    }
}

namespace {

// Steps a statement of the schema reads with its text bound to the parameters in order.
struct SchemaQuery {
    // Stays null when the SQL can't be prepared; next then returns false, so such a query looks
    // like one without rows.
    sqlite3_stmt* st = nullptr;
    // Uses a statement of its own rather than a cached one, so nothing prepared meanwhile can
    // finalize it while it is being stepped.
    SchemaQuery(sqlite3* h, const std::string& sql, const std::vector<std::string>& params) {
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        for (std::size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, static_cast<int>(i) + 1, params[i].c_str(), -1, SQLITE_TRANSIENT);
    }
    ~SchemaQuery() { sqlite3_finalize(st); }
    // Copies are forbidden because both would finalize the same statement.
    SchemaQuery(const SchemaQuery&) = delete;
    SchemaQuery& operator=(const SchemaQuery&) = delete;
    bool next() { return st && sqlite3_step(st) == SQLITE_ROW; }
};

}  // namespace

// Fields and indexes of the tables of one schema that `where` picks from its sqlite_schema
// (as m), each one's definition named by its entry there: one query for the fields, one
// for the indexes and one for their columns, however many tables there are.
static void readFields(Database& db, const std::string& schema, const std::string& where,
                       const std::vector<std::string>& params, std::vector<TableDef>& defs) {
    // The caller passes defs with the names already filled in; rows are matched to them by exact
    // spelling, and this adds the fields and indexes.
    auto* h = db.handle();
    const std::string from = " FROM " + quoteIdentifier(schema) + ".sqlite_schema AS m";
    // The schema name takes ?1 in all three queries, so parameters inside `where` must start at
    // ?2.
    const std::vector<std::string> withSchema = [&] {
        std::vector<std::string> v{schema};
        v.insert(v.end(), params.begin(), params.end());
        return v;
    }();
    std::unordered_map<std::string, std::size_t> at;
    for (std::size_t i = 0; i < defs.size(); ++i) at.emplace(defs[i].Name, i);
    std::vector<std::vector<std::pair<int, std::string>>> pk(defs.size());
    {
        SchemaQuery q(h, "SELECT m.name, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk" + from +
                             ", pragma_table_info(m.name, ?1) AS p WHERE " + where + " ORDER BY m.rowid, p.cid",
                      withSchema);
        while (q.next()) {
            const auto it = at.find(columnValue(q.st, 0).toString());
            // `where` may pick tables the caller did not list; their rows are passed over.
            if (it == at.end()) continue;
            FieldDef f;
            f.Name = columnValue(q.st, 1).toString();
            f.Type = detail::typeFromDecl(columnValue(q.st, 2).toString(), &f.Size);
            f.Required = sqlite3_column_int(q.st, 3) != 0;
            Value d = columnValue(q.st, 4);
            if (!d.IsNull()) f.DefaultValue = d;
            // p.pk is the column's place in the primary key, counted from 1, or 0 outside it. For
            // a key on (b, a), b has 1 and a has 2, whatever their order in the table.
            if (int k = sqlite3_column_int(q.st, 5); k > 0) pk[it->second].emplace_back(k, f.Name);
            defs[it->second].Fields.push_back(std::move(f));
        }
    }
    // The columns of every index, by the index's internal name.
    std::unordered_map<std::string, std::vector<std::string>> columns;
    {
        // Collected before the indexes themselves so that each can take its columns in one lookup;
        // c.seqno keeps them in index order.
        SchemaQuery q(h, "SELECT i.name, c.name" + from + ", pragma_index_list(m.name, ?1) AS i" +
                             ", pragma_index_info(i.name, ?1) AS c WHERE " + where + " ORDER BY m.rowid, i.seq, c.seqno",
                      withSchema);
        while (q.next()) columns[columnValue(q.st, 0).toString()].push_back(columnValue(q.st, 1).toString());
    }
    std::vector<bool> pkIndex(defs.size(), false);
    {
        SchemaQuery q(h, "SELECT m.name, i.name, i.\"unique\", i.origin" + from +
                             ", pragma_index_list(m.name, ?1) AS i WHERE " + where + " ORDER BY m.rowid, i.seq DESC",
                      withSchema);
        while (q.next()) {
            const auto it = at.find(columnValue(q.st, 0).toString());
            if (it == at.end()) continue;
            TableDef& def = defs[it->second];
            IndexDef ix;
            std::string internal = columnValue(q.st, 1).toString();
            ix.Unique = sqlite3_column_int(q.st, 2) != 0;
            std::string origin = columnValue(q.st, 3).toString();
            ix.Primary = origin == "pk";
            // SQLite generates a name for a primary key's index, so a fixed one is shown instead.
            ix.Name = ix.Primary ? "PrimaryKey" : internal;
            // Takes off the table prefix that CreateIndex adds: for table Orders, "Orders$ByDate"
            // has '$' at position 6 and becomes "ByDate". The length test demands at least one
            // character after the '$'; other indexes keep their full name.
            if (!ix.Primary && internal.size() > def.Name.size() + 1 && internal[def.Name.size()] == '$' &&
                equalsNoCase(std::string_view(internal).substr(0, def.Name.size()), def.Name))
                ix.Name = internal.substr(def.Name.size() + 1);
            if (ix.Primary) pkIndex[it->second] = true;
            if (auto c = columns.find(internal); c != columns.end()) ix.Fields = c->second;
            def.Indexes.push_back(std::move(ix));
        }
    }
    // An INTEGER PRIMARY KEY is the rowid itself and has no index of its own.
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (pkIndex[i] || pk[i].empty()) continue;
        // The pairs were gathered in table order; sorting by their number gives the order of the
        // key.
        std::sort(pk[i].begin(), pk[i].end());
        IndexDef ix;
        ix.Name = "PrimaryKey";
        ix.Primary = ix.Unique = true;
        for (auto& [k, n] : pk[i]) ix.Fields.push_back(n);
        // Goes to the front, ahead of the indexes already read.
        defs[i].Indexes.insert(defs[i].Indexes.begin(), std::move(ix));
    }
}

namespace {

// The tables of the file itself: not the engine's, nor the list of links.
const std::string kOwnTables = "m.type='table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' AND m.name <> 'dorn_links'";

}  // namespace

// A link's definition: its source's fields and indexes when its file is attached (aliases:
// file path -> schema name).
static TableDef linkDef(Database& db, const LinkRow& l, const std::map<std::string, std::string>& aliases) {
    // When the file is not attached, the definition still carries name, path and source but has no
    // fields or indexes.
    TableDef d;
    d.Name = l.name;
    d.Attributes = dbAttachedTable;
    d.Connect = ";DATABASE=" + l.path + ";";
    d.SourceTableName = l.source;
    if (auto it = aliases.find(l.path); it != aliases.end()) {
        // The source as its file spells it, which the link's name may not.
        std::vector<TableDef> source(1);
        // readFields matches names exactly, so a link to "orders" must first be resolved to the
        // "Orders" its file holds.
        SchemaQuery spelled(db.handle(), "SELECT m.name FROM " + quoteIdentifier(it->second) +
                                             ".sqlite_schema AS m WHERE m.type IN ('table','view') AND m.name = ?1 COLLATE NOCASE",
                            {l.source});
        source[0].Name = spelled.next() ? columnValue(spelled.st, 0).toString() : l.source;
        // The table name is ?2 because readFields binds the schema as ?1.
        readFields(db, it->second, "m.name = ?2", {source[0].Name}, source);
        d.Fields = std::move(source[0].Fields);
        d.Indexes = std::move(source[0].Indexes);
    }
    return d;
}

std::vector<TableDef> Database::TableDefs() {
    requireOpen();
    std::vector<TableDef> defs;
    {
        // The names are collected completely and the statement reset before further queries run,
        // since later prepares may empty the statement cache.
        auto* st = prepareNative("SELECT name FROM sqlite_schema AS m WHERE " + kOwnTables);
        bindAll(st, {});
        while (sqlite3_step(st) == SQLITE_ROW) {
            TableDef d;
            d.Name = columnValue(st, 0).toString();
            defs.push_back(std::move(d));
        }
        sqlite3_reset(st);
        readFields(*this, "main", kOwnTables, {}, defs);
    }
    for (const auto& l : readLinks(*this)) defs.push_back(linkDef(*this, l, cache_->aliases));
    // Sorting comes last so that linked tables are mixed in among the file's own.
    std::sort(defs.begin(), defs.end(), [](const TableDef& a, const TableDef& b) { return lower(a.Name) < lower(b.Name); });
    return defs;
}

// The one table's definition, without reading every other table's.
TableDef Database::GetTableDef(std::string_view name) {
    requireOpen();
    const std::string wanted(name);
    std::vector<TableDef> defs;
    {
        // Here the name is ?1, as no schema is bound in this query. The exact spelling it returns
        // is what readFields needs below.
        SchemaQuery q(handle(), "SELECT m.name FROM sqlite_schema AS m WHERE " + kOwnTables + " AND m.name = ?1 COLLATE NOCASE",
                      {wanted});
        while (q.next())
            if (std::string found = columnValue(q.st, 0).toString(); equalsNoCase(found, name)) {
                defs.emplace_back();
                defs.back().Name = std::move(found);
            }
    }
    if (!defs.empty()) {
        readFields(*this, "main", kOwnTables + " AND m.name = ?2", {defs.front().Name}, defs);
        return std::move(defs.front());
    }
    // Links are tried only after the file's own tables, so an own table wins if both exist.
    for (const auto& l : readLinks(*this))
        if (equalsNoCase(l.name, name)) return linkDef(*this, l, cache_->aliases);
    throw Error(err::ItemNotFound, "コレクションに '" + std::string(name) + "' がありません。");
}

// The reference points into Fields and lasts only as long as this TableDef stays unchanged.
// RenameField and DeleteField also call it just for the error on a missing field.
const FieldDef& TableDef::field(std::string_view name) const {
    for (const auto& f : Fields)
        if (equalsNoCase(f.Name, name)) return f;
    throw Error(err::ItemNotFound, "コレクションに '" + std::string(name) + "' がありません。");
}

const IndexDef& TableDef::index(std::string_view name) const {
    for (const auto& i : Indexes)
        if (equalsNoCase(i.Name, name)) return i;
    throw Error(err::ItemNotFound, "コレクションに '" + std::string(name) + "' がありません。");
}

// Null means the table has no primary key. The pointer goes into Indexes, so changing that vector
// can invalidate it.
const IndexDef* TableDef::primaryIndex() const {
    for (const auto& i : Indexes)
        if (i.Primary) return &i;
    return nullptr;
}

// Builds one column's clause, shared by CREATE TABLE and ADD COLUMN so both declare a field alike.
static std::string columnDef(const FieldDef& f) {
    std::string s = quoteIdentifier(f.Name) + " " + detail::declFor(f);
    if (f.Required) s += " NOT NULL";
    if (f.DefaultValue) {
        const Value& d = *f.DefaultValue;
        // Only text is quoted: the number 5 gives DEFAULT 5, a null gives DEFAULT NULL.
        s += " DEFAULT " + (d.isText() ? quoteText(d.toString()) : d.IsNull() ? std::string("NULL") : d.toString());
    }
    return s;
}

static std::string indexColumns(const IndexDef& ix) {
    std::string s = "(";
    for (std::size_t i = 0; i < ix.Fields.size(); ++i) {
        if (i) s += ", ";
        s += quoteIdentifier(ix.Fields[i]);
    }
    return s + ")";
}

void Database::CreateTable(const TableDef& def) {
    requireOpen();
    if (def.Fields.empty()) throw Error(3264, "フィールドがありません。");
    if (TableExists(def.Name)) throw Error(err::TableExists, "テーブル '" + def.Name + "' は既に存在します。");
    std::string sql = "CREATE TABLE " + quoteIdentifier(def.Name) + " (";
    for (std::size_t i = 0; i < def.Fields.size(); ++i) {
        if (i) sql += ", ";
        sql += columnDef(def.Fields[i]);
    }
    const IndexDef* pk = def.primaryIndex();
    // The key has to be part of CREATE TABLE, as SQLite can't add one to an existing table;
    // CreateIndex therefore refuses a primary index.
    if (pk) sql += ", PRIMARY KEY " + indexColumns(*pk);
    sql += ")";
    // Makes the table and its indexes one step: if an index fails, the exception leaves sp
    // unreleased and its destructor removes the table as well.
    Savepoint sp(*this);
    execNative(sql);
    for (const auto& ix : def.Indexes)
        if (!ix.Primary) CreateIndex(def.Name, ix);
    sp.Release();
}

void Database::CreateIndex(std::string_view table, const IndexDef& ix) {
    requireOpen();
    if (ix.Fields.empty()) throw Error(3264, "インデックスにフィールドがありません。");
    if (ix.Primary) throw Error(err::Generic, "主キーはテーブルを作るときに指定してください。");
    // Index names are per database in SQLite and per table in the files the program
    // reads, so the table's name goes in front.
    std::string name = std::string(table) + "$" + (ix.Name.empty() ? ix.Fields.front() : ix.Name);
    // An index without a name takes its first field's: one on Date in table Orders becomes
    // Orders$Date. readFields removes the prefix again.
    execNative(std::string(ix.Unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + quoteIdentifier(name) + " ON " +
            quoteIdentifier(table) + " " + indexColumns(ix));
}

void Database::DropTable(std::string_view name) {
    requireOpen();
    // Links are checked first, so dropping a linked table only forgets the link and leaves the
    // other file's data alone.
    for (const auto& l : readLinks(*this)) {
        if (equalsNoCase(l.name, name)) {
            dropLink(l.name);
            return;
        }
    }
    if (!TableExists(name)) throw Error(err::TableNotFound, "テーブル '" + std::string(name) + "' が見つかりません。");
    execNative("DROP TABLE " + quoteIdentifier(name));
}

// If the table already has rows, SQLite refuses a required field that has no default other than
// Null.
void Database::AppendField(std::string_view table, const FieldDef& field) {
    requireOpen();
    execNative("ALTER TABLE " + quoteIdentifier(table) + " ADD COLUMN " + columnDef(field));
}

void Database::RenameField(std::string_view table, std::string_view from, std::string_view to) {
    requireOpen();
    // The comparison is exact, so a rename that only changes letter case still goes to the engine.
    if (from == to) {
        GetTableDef(table).field(from);  // still an error when the field is missing
        return;
    }
    execNative("ALTER TABLE " + quoteIdentifier(table) + " RENAME COLUMN " + quoteIdentifier(from) + " TO " +
               quoteIdentifier(to));
}

void Database::DeleteField(std::string_view table, std::string_view field) {
    requireOpen();
    auto def = GetTableDef(table);
    // Called only for its error when the field doesn't exist.
    def.field(field);
    // The primary key is among the indexes, so its fields are refused here too. Checking first
    // allows an error that names the field.
    for (const auto& ix : def.Indexes)
        for (const auto& f : ix.Fields)
            if (equalsNoCase(f, field))
                throw Error(err::FieldInIndex, "インデックスに含まれるフィールド '" + std::string(field) + "' は削除できません。");
    execNative("ALTER TABLE " + quoteIdentifier(table) + " DROP COLUMN " + quoteIdentifier(field));
}

// ------------------------------------------------------------------------- workspace

Workspace::Workspace() : state_(std::make_shared<WorkspaceState>()) {}

Workspace::~Workspace() { Close(); }

// The caller owns the returned database; the workspace only notes its address. If openFile throws,
// nothing has been registered.
std::shared_ptr<Database> Workspace::OpenDatabase(const std::filesystem::path& path, const OpenOptions& options) {
    std::shared_ptr<Database> db(new Database());
    db->openFile(path.string(), options, false);
    db->workspace_ = state_;
    state_->dbs.push_back(db.get());
    // Brings the newcomer level with the others: with two workspace transactions open it begins
    // two, so later commits and rollbacks match up.
    if (db->joinWorkspace_)
        for (int i = 0; i < state_->level; ++i) db->BeginTrans();
    return db;
}

void Workspace::BeginTrans() {
    std::vector<Database*> begun;
    try {
        for (Database* db : state_->dbs) {
            if (!db->joinWorkspace_) continue;
            db->BeginTrans();
            begun.push_back(db);
        }
    } catch (...) {
        // All databases begin or none do. Errors from undoing are ignored so that the one that
        // caused this reaches the caller, and the workspace level has not been raised yet.
        for (Database* db : begun) {
            try { db->Rollback(); } catch (...) {}
        }
        throw;
    }
    ++state_->level;
}

void Workspace::CommitTrans() {
    if (state_->level == 0) throw Error(err::NotInTransaction, "BeginTrans なしで CommitTrans が呼ばれました。");
    // A database may have ended its own transaction already, and level 0 would make CommitTrans
    // throw. Commits run one after another, and an error stops the loop with the workspace level
    // unchanged.
    for (Database* db : state_->dbs)
        if (db->joinWorkspace_ && db->level_ > 0) db->CommitTrans();
    --state_->level;
}

// Goes on past a failing database so that the rest are still rolled back, then lowers the level
// and throws the first error.
void Workspace::Rollback() {
    if (state_->level == 0) throw Error(err::NotInTransaction, "BeginTrans なしで Rollback が呼ばれました。");
    std::optional<Error> first;
    for (Database* db : state_->dbs) {
        if (!db->joinWorkspace_ || db->level_ == 0) continue;
        try {
            db->Rollback();
        } catch (const Error& e) {
            if (!first) first = e;
        }
    }
    --state_->level;
    if (first) throw *first;
}

int Workspace::TransactionLevel() const { return state_->level; }

// Loops over a copy because each Database::Close erases its own entry from dbs. Pending
// transactions are rolled back, and callers still holding a database find it closed.
void Workspace::Close() {
    for (Database* db : std::vector<Database*>(state_->dbs)) db->Close();
    state_->level = 0;
}

}  // namespace dorn::dao
