/*
 * Opens queries as rows that callers walk, search and change. A forward-only Recordset and a
 * RowReader stand on one live statement and fetch values from its present row; other recordsets
 * read the whole result into memory at opening. If the columns come from one table, a dynaset or
 * table recordset also keeps each row's rowid, which Update, Delete and re-reading use to reach
 * the stored row. AddNew or Edit fills a buffer, Set changes it, and Update writes the fields that
 * were set. Deleted rows stay in memory as marked entries, because the current position and the
 * search index are row numbers.
 */
#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <set>

#include "common/dao/internal.h"
#include "common/dao/sql_dialect.h"

namespace dorn::dao {

using detail::bindValue;
using detail::columnValue;
using detail::equalsNoCase;
using detail::lower;
using detail::startsWithWord;

namespace {

// Also drops semicolons at the end. The checks for text after a statement rely on this: a last ";"
// leaves nothing, while a second statement leaves something. The result points into s and must not
// outlive it.
std::string_view trimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';')) s.remove_suffix(1);
    return s;
}

// Words of translated SQL outside literals and quoted names that make rows that are
// not rows of one table.
bool groupsRows(std::string_view sql) {
    // A lone aggregate such as Count(*) is not listed; OpenRecordset turns it away later, because
    // its column has no origin in a table.
    static const char* words[] = {"group", "union", "intersect", "except", "distinct", "join", "having"};
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            // Finds the closing quote. A doubled quote belongs to the text and is stepped over as
            // a pair, so 'it''s a union' is one literal and its words are not looked at.
            std::size_t j = i + 1;
            while (j < sql.size() && !(sql[j] == c && (j + 1 >= sql.size() || sql[j + 1] != c))) j += sql[j] == c ? 2 : 1;
            i = j + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            // The word is taken whole, underscores and digits included, so a column named group_id
            // does not count as group.
            std::string w = lower(sql.substr(i, j - i));
            for (const char* k : words)
                if (w == k) return true;
            i = j;
        } else {
            ++i;
        }
    }
    return false;
}

// A recordset only reads: SQL that would change data is refused as DAO refuses an
// action query.
[[noreturn]] void refuseChange() {
    throw Error(err::InvalidOperation, "操作が無効です。レコードセットには選択クエリだけを指定できます。");
}

[[noreturn]] void unsupported() {
    throw Error(3251, "この種類のオブジェクトでは、この操作は実行できません。");
}

}  // namespace

// ------------------------------------------------------------------------- opening

// DAO looks a source up as a table name before it reads it as SQL: the name as given, or
// the name a whole [bracketed] source spells. Nothing is trimmed from either.
std::optional<std::string> Database::sourceTable(std::string_view source) {
    // The name as given is tried first, so a table whose own name contains the brackets is found
    // before the one they would spell.
    if (TableExists(source) || isLink(source)) return std::string(source);
    if (auto name = bracketedName(source); name && (TableExists(*name) || isLink(*name))) return name;
    return std::nullopt;
}

std::unique_ptr<Recordset> Database::OpenRecordset(std::string_view source, RecordsetType type,
                                                   const std::vector<Value>& params) {
    requireOpen();
    refreshForSchema();
    // The constructor enters the recordset with the database. If a later step throws, the
    // destructor takes it out again through Close.
    std::unique_ptr<Recordset> rs(new Recordset(this, type));
    bool wantUpdates = type == RecordsetType::Dynaset || type == RecordsetType::Table;
    std::string plain, keyed, table;
    if (auto name = sourceTable(source)) {
        plain = "SELECT * FROM " + quoteIdentifier(*name);
        keyed = "SELECT _rowid_, * FROM " + quoteIdentifier(*name);
        table = *name;
    } else {
        // Text that is neither a known table nor starts like a query is reported as a missing
        // table, so a mistyped table name does not end as a syntax error.
        bool isQuery = startsWithWord(source, "select") || startsWithWord(source, "with") ||
                       (!trimView(source).empty() && trimView(source).front() == '(');
        if (!isQuery) {
            const std::string shown = bracketedName(source).value_or(std::string(source));
            throw Error(err::TableNotFound, "テーブル '" + shown + "' が見つかりません。");
        }
        plain = translateSql(source);
        std::string_view t = trimView(plain);
        // t is trimmed, so the word select fills its first 6 characters, and the rowid goes in as
        // the first column: SELECT a FROM t becomes SELECT _rowid_, a FROM t. Sources starting
        // with WITH or a bracket get no such form and open read-only.
        if (startsWithWord(t, "select") && !groupsRows(t))
            keyed = "SELECT _rowid_, " + std::string(t.substr(6));
    }

    // A forward-only recordset keeps its statement running until it is closed, so it prepares one
    // of its own instead of sharing a cached one.
    if (type == RecordsetType::ForwardOnly) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(db_, plain.c_str(), static_cast<int>(plain.size()), &st, &tail);
        if (rc != SQLITE_OK) fail(rc);
        // SQLite succeeds without making a statement when the text holds nothing but blanks or
        // comments.
        if (!st) throw Error(err::SyntaxError, "クエリが空です。");
        if (!trimView(tail ? std::string_view(tail) : std::string_view()).empty()) {
            sqlite3_finalize(st);
            throw Error(err::SyntaxError, "SQL ステートメントの後に文字があります。");
        }
        // Tested before the first step, so a statement that writes has changed nothing when it is
        // refused.
        if (!sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            refuseChange();
        }
        try {
            // Until fwd_ is set, no object owns st, so each way out by an error has to finalize it
            // here. From then on Close does it.
            bindAll(st, params);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        rs->fwd_ = st;
        rs->describe(st, 0);
        rs->fwdRow_.open(st, rs->cols_.size());
        // The one row only keeps pos_ valid: a forward walk's values are read through fwdRow_.
        rs->rows_.resize(1);
        rs->pos_ = 0;
        // Steps onto the first row at once, so Eof answers correctly right after opening.
        rs->stepForward();
        return rs;
    }

    // The rows' own statement first: a source that would change data is refused before
    // anything of it runs.
    sqlite3_stmt* st = prepare(plain, false);
    if (!sqlite3_stmt_readonly(st)) refuseChange();
    bool withRowid = false;
    if (wantUpdates && !keyed.empty()) {
        // Some sources cannot give a rowid, such as a WITHOUT ROWID table. Failing to prepare is
        // no error to the caller then: the recordset opens read-only on the plain statement.
        try {
            sqlite3_stmt* keyedSt = prepare(keyed, false);
            // Every column must come from the same table for the rows to be updatable.
            int n = sqlite3_column_count(keyedSt);
            std::string origin;
            // Column 0 is the rowid, so there must be at least one more. A computed column has no
            // origin and makes the rows read-only.
            bool ok = n > 1;
            for (int i = 1; i < n && ok; ++i) {
                const char* t = sqlite3_column_table_name(keyedSt, i);
                const char* c = sqlite3_column_origin_name(keyedSt, i);
                if (!t || !c) ok = false;
                else if (origin.empty()) origin = t;
                else if (origin != t) ok = false;
            }
            if (ok && sqlite3_stmt_readonly(keyedSt)) {
                st = keyedSt;
                withRowid = true;
                // For an SQL source the table's name is known from the columns alone.
                if (table.empty()) table = origin;
            }
        } catch (const Error&) {
        }
    }
    // Preparing may have emptied the statement cache; take the plain one afresh.
    if (!withRowid) st = prepare(plain, false);
    bindAll(st, params);
    // updatable_ and table_ must be set before describe runs, which needs both to find the column
    // that stands for the rowid.
    rs->updatable_ = withRowid;
    if (withRowid) rs->table_ = table;
    rs->describe(st, withRowid ? 1 : 0);
    rs->load(st, withRowid);
    return rs;
}

// Enters the recordset in the database's set; Close removes it, so the set does not keep pointers
// to recordsets that are gone.
Recordset::Recordset(Database* db, RecordsetType type) : db_(db), type_(type) {
    db_->cache_->recordsets.insert(this);
}

Recordset::~Recordset() { Close(); }

void Recordset::Close() {
    // A null db_ marks the recordset as closed, which makes a second Close, such as the
    // destructor's, do nothing.
    if (!db_) return;
    if (fwd_) sqlite3_finalize(fwd_);
    fwd_ = nullptr;
    db_->cache_->recordsets.erase(this);
    db_ = nullptr;
    rows_.clear();
    live_ = 0;
    mode_ = EditMode::None;
}

void Recordset::requireOpen() const {
    if (!db_) throw Error(err::DatabaseClosed, "レコードセットは閉じられています。");
}

// Records name, origin and type of each result column from first on; first is 1 when the rowid
// leads, so it does not become a field. Columns that are expressions keep an empty origin and
// table.
void Recordset::describe(sqlite3_stmt* st, int first) {
    int n = sqlite3_column_count(st);
    for (int i = first; i < n; ++i) {
        Column c;
        c.name = sqlite3_column_name(st, i) ? sqlite3_column_name(st, i) : "";
        if (const char* o = sqlite3_column_origin_name(st, i)) c.origin = o;
        if (const char* t = sqlite3_column_table_name(st, i)) c.table = t;
        if (const char* d = sqlite3_column_decltype(st, i)) {
            c.type = detail::typeFromDecl(d, &c.size);
            c.typed = true;
        }
        // Looks for the column declared INTEGER PRIMARY KEY, which in SQLite is another name for
        // the rowid. The declared type must be exactly that word; INT PRIMARY KEY is an ordinary
        // column. Update needs to know it, since writing it changes the rowid.
        if (updatable_ && !c.origin.empty()) {
            const char *decl = nullptr, *coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            const char* schema = sqlite3_column_database_name(st, i);
            if (sqlite3_table_column_metadata(db_->db_, schema, table_.c_str(), c.origin.c_str(), &decl, &coll,
                                              &notNull, &pk, &autoinc) == SQLITE_OK &&
                pk && decl && equalsNoCase(decl, "integer"))
                aliasCol_ = static_cast<int>(cols_.size());
        }
        cols_.push_back(std::move(c));
    }
}

// Reads the whole result into rows_. The values are copies, so the statement is free again
// afterwards.
void Recordset::load(sqlite3_stmt* st, bool withRowid) {
    const int first = withRowid ? 1 : 0;
    const int n = static_cast<int>(cols_.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Row r;
        if (withRowid) r.rowid = sqlite3_column_int64(st, 0);
        r.values.reserve(n);
        for (int i = 0; i < n; ++i) r.values.push_back(columnValue(st, i + first));
        rows_.push_back(std::move(r));
    }
    // The reset comes before the error check so that the cached statement is left ready for its
    // next use even when reading failed.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) db_->fail(rc);
    // Expressions have no declared type: take it from the first value.
    for (int i = 0; i < n; ++i) {
        // Rows are searched for the first value that is not Null. With 1.5 in the third row and
        // Null before it, the column becomes Double.
        if (cols_[i].typed) continue;
        for (const auto& r : rows_) {
            const Value& v = r.values[i];
            if (v.IsNull()) continue;
            cols_[i].type = v.isInteger() ? DataType::Long : v.isReal() ? DataType::Double : DataType::Text;
            if (cols_[i].type == DataType::Text) cols_[i].size = 255;
            break;
        }
    }
    // live_ counts the rows not deleted, while rows_ keeps its length when a row is deleted. An
    // empty result has position 0, and Eof and Bof both report true because live_ is 0.
    live_ = static_cast<std::int64_t>(rows_.size());
    pos_ = 0;
}

// Advances the live statement by one row and returns false at the end.
bool Recordset::stepForward() {
    int rc = sqlite3_step(fwd_);
    // Must follow each step: what was read from the previous row may point to memory that SQLite
    // reuses.
    fwdRow_.moved();
    if (rc == SQLITE_ROW) {
        ++fwdCount_;
        live_ = fwdCount_;
        return true;
    }
    // Set before a failure is thrown, so after an error the recordset stands at its end and is not
    // stepped again by MoveNext.
    fwdDone_ = true;
    if (rc != SQLITE_DONE) db_->fail(rc);
    return false;
}

// ---------------------------------------------------------------------- navigation

bool Recordset::Eof() const {
    requireOpen();
    // The statement already stands on the next row or has finished, so no look ahead is needed.
    if (fwd_) return fwdDone_;
    return live_ == 0 || pos_ >= static_cast<std::int64_t>(rows_.size());
}

bool Recordset::Bof() const {
    requireOpen();
    // In a forward walk there is no place before the first row, so this is true just for a result
    // without rows.
    if (fwd_) return fwdDone_ && fwdCount_ == 0;
    return live_ == 0 || pos_ < 0;
}

std::int64_t Recordset::RecordCount() const {
    requireOpen();
    // A forward walk knows the rows reached so far, not the total: after opening a result that has
    // rows it gives 1.
    return fwd_ ? fwdCount_ : live_;
}

// Walks on in the given direction past deleted rows, then keeps the position between -1, before
// the first row, and the row count, past the last. With row 2 of 5 deleted, moving forward from 1
// ends on 3.
void Recordset::skipDeleted(int direction) {
    const auto n = static_cast<std::int64_t>(rows_.size());
    while (pos_ >= 0 && pos_ < n && rows_[pos_].deleted) pos_ += direction;
    if (pos_ < 0) pos_ = -1;
    if (pos_ > n) pos_ = n;
}

void Recordset::MoveFirst() {
    requireOpen();
    if (fwd_) unsupported();
    // Moving discards changes that Update has not written; no error is raised for them.
    mode_ = EditMode::None;
    if (live_ == 0) throw Error(err::NoCurrentRecord, "カレント レコードがありません。");
    pos_ = 0;
    skipDeleted(1);
}

void Recordset::MoveLast() {
    requireOpen();
    if (fwd_) unsupported();
    mode_ = EditMode::None;
    if (live_ == 0) throw Error(err::NoCurrentRecord, "カレント レコードがありません。");
    pos_ = static_cast<std::int64_t>(rows_.size()) - 1;
    skipDeleted(-1);
}

void Recordset::MoveNext() {
    requireOpen();
    if (Eof()) throw Error(err::NoCurrentRecord, "カレント レコードがありません。");
    mode_ = EditMode::None;
    // pos_ stays 0 in a forward walk, so this returns before it would be advanced.
    if (fwd_) {
        stepForward();
        return;
    }
    ++pos_;
    skipDeleted(1);
}

void Recordset::MovePrevious() {
    requireOpen();
    if (fwd_) unsupported();
    if (Bof()) throw Error(err::NoCurrentRecord, "カレント レコードがありません。");
    mode_ = EditMode::None;
    // From past the end the position is the row count, so one step back reaches the last row.
    --pos_;
    skipDeleted(-1);
}

void Recordset::requireCurrent() const {
    if (Eof() || Bof()) throw Error(err::NoCurrentRecord, "カレント レコードがありません。");
    // After Delete the position stays on the deleted row. Reading it raises RecordDeleted until
    // the caller moves away.
    if (!fwd_ && rows_[pos_].deleted) throw Error(err::RecordDeleted, "レコードは削除されています。");
}

Recordset::Row& Recordset::currentRow() {
    requireCurrent();
    Row& r = fwd_ ? rows_.front() : rows_[pos_];
    ensureLoaded(r);
    // Tested again because ensureLoaded may just have found that the stored row no longer exists.
    if (r.deleted) throw Error(err::RecordDeleted, "レコードは削除されています。");
    return r;
}

const Recordset::Row& Recordset::currentRow() const { return const_cast<Recordset*>(this)->currentRow(); }

// Reads the row again by its rowid when it is marked as not loaded, as after Update. Defaults and
// changes made by the engine are seen that way, and rows that nobody looks at again cost no query.
void Recordset::ensureLoaded(Row& r) const {
    if (r.loaded) return;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        if (i) sql += ", ";
        // Uses the stored column's name, since a query may show it under an alias the table does
        // not know.
        sql += quoteIdentifier(cols_[i].origin);
    }
    sql += " FROM " + quoteIdentifier(table_) + " WHERE _rowid_=?";
    sqlite3_stmt* st = db_->prepareNative(sql);
    db_->bindAll(st, {Value(static_cast<long long>(r.rowid))});
    int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(st);
        db_->fail(rc);
    }
    r.values.clear();
    if (rc == SQLITE_ROW) {
        for (int i = 0; i < static_cast<int>(cols_.size()); ++i) r.values.push_back(columnValue(st, i));
    } else {
        // The stored row is gone. Values are filled with Null to keep one per column, and the
        // deleted test keeps live_ from being lowered twice for the same row.
        r.values.assign(cols_.size(), Value());
        if (!r.deleted) {
            r.deleted = true;
            --live_;
        }
    }
    sqlite3_reset(st);
    r.loaded = true;
}

// --------------------------------------------------------------------------- fields

int Recordset::FieldCount() const {
    requireOpen();
    return static_cast<int>(cols_.size());
}

// Shared by Recordset and RowReader; a negative index is refused too.
static void checkIndex(int index, std::size_t n) {
    if (index < 0 || static_cast<std::size_t>(index) >= n)
        throw Error(err::ItemNotFound, "コレクションに項目 " + std::to_string(index) + " がありません。");
}

const std::string& Recordset::FieldName(int index) const {
    requireOpen();
    checkIndex(index, cols_.size());
    return cols_[index].name;
}

DataType Recordset::FieldType(int index) const {
    requireOpen();
    checkIndex(index, cols_.size());
    return cols_[index].type;
}

int Recordset::FieldSize(int index) const {
    requireOpen();
    checkIndex(index, cols_.size());
    return cols_[index].size;
}

int Recordset::FieldIndex(std::string_view name) const {
    requireOpen();
    // The whole name is tried first, so a column whose own name has a dot is found. With duplicate
    // names the leftmost column wins.
    for (std::size_t i = 0; i < cols_.size(); ++i)
        if (equalsNoCase(cols_[i].name, name)) return static_cast<int>(i);
    // Splits at the last dot: [Orders].[Id] looks for field Id of table Orders. The table compared
    // is the stored one, not an alias given to it in the query.
    if (auto dot = name.rfind('.'); dot != std::string_view::npos) {
        auto unbracket = [](std::string_view s) { return bracketedName(s).value_or(std::string(s)); };
        const std::string t = unbracket(name.substr(0, dot)), f = unbracket(name.substr(dot + 1));
        for (std::size_t i = 0; i < cols_.size(); ++i)
            if (equalsNoCase(cols_[i].table, t) && equalsNoCase(cols_[i].name, f)) return static_cast<int>(i);
    }
    throw Error(err::ItemNotFound, "コレクションに '" + std::string(name) + "' がありません。");
}

bool Recordset::HasField(std::string_view name) const {
    try {
        FieldIndex(name);
        return true;
    } catch (const Error& e) {
        // Only a missing field becomes false. Other errors, such as a closed recordset, still
        // reach the caller.
        if (e.Number() != err::ItemNotFound) throw;
        return false;
    }
}

Value Recordset::Get(int index) const { return Peek(index); }

// The forward row is tried first because it is the most frequent route; when that does not apply,
// the full checks run and raise the fitting error.
const Value& Recordset::Peek(int index) const {
    if (onForwardRow(index)) return fwdRow_.peek(static_cast<std::size_t>(index));
    requireOpen();
    checkIndex(index, cols_.size());
    // Between AddNew or Edit and Update the buffer is read, so a value just set is seen before it
    // is stored.
    if (mode_ != EditMode::None) return buffer_[index];
    return currentRow().values[index];
}

// Gives no text for Null and for numbers. The view points into the kept value, so it ends with
// that value, as when the recordset moves on or is closed.
std::optional<std::string_view> Recordset::keptText(int index) const {
    const Value& v = Peek(index);
    if (!v.isText()) return std::nullopt;
    return std::string_view(std::get<std::string>(v.raw()));
}

void Recordset::PeekTexts(int first, int count, std::optional<std::string_view>* texts) const {
    // The row's range is checked once, not field by field: a list reads every field of
    // every row.
    if (count <= 0) return;
    // Testing both ends covers the fields between them. Otherwise each field goes through Peek,
    // which raises the proper error or reads the rows held in memory. texts must have room for
    // count entries.
    if (!onForwardRow(first) || !onForwardRow(first + count - 1)) {
        for (int i = 0; i < count; ++i) texts[i] = keptText(first + i);
        return;
    }
    fwdRow_.texts(static_cast<std::size_t>(first), static_cast<std::size_t>(count), texts);
}

void Recordset::Set(int index, const Value& value) {
    requireOpen();
    checkIndex(index, cols_.size());
    if (mode_ == EditMode::None)
        throw Error(err::UpdateWithoutEdit, "AddNew または Edit を実行せずに値を設定しました。");
    // Converts now rather than in Update, so a bad value fails at the field that caused it. If
    // coerce throws, the buffer and the mark for this field stay as they were.
    buffer_[index] = detail::coerce(value, cols_[index].type, cols_[index].size);
    dirty_[index] = true;
}

// ------------------------------------------------------------------------- changes

void Recordset::AddNew() {
    requireOpen();
    if (!updatable_) throw Error(err::NotUpdatable, "データベースまたはオブジェクトは読み取り専用です。");
    // A second AddNew or Edit before Update starts over and drops what was set. The buffer begins
    // as Null, but fields not set are left out of the INSERT and take the table's defaults.
    mode_ = EditMode::Add;
    buffer_.assign(cols_.size(), Value());
    dirty_.assign(cols_.size(), false);
}

void Recordset::Edit() {
    requireOpen();
    if (!updatable_) throw Error(err::NotUpdatable, "データベースまたはオブジェクトは読み取り専用です。");
    // currentRow throws when there is no usable row, and does so before mode_ changes, so a failed
    // Edit does not open an edit.
    buffer_ = currentRow().values;
    dirty_.assign(cols_.size(), false);
    mode_ = EditMode::Edit;
}

void Recordset::CancelUpdate() {
    requireOpen();
    // The mode alone decides whether the buffer counts, so its contents can stay until the next
    // AddNew or Edit.
    mode_ = EditMode::None;
}

void Recordset::Update() {
    requireOpen();
    if (mode_ == EditMode::None)
        throw Error(err::UpdateWithoutEdit, "AddNew または Edit を実行せずに Update を実行しました。");
    std::vector<Value> params;
    std::string sql;
    if (mode_ == EditMode::Add) {
        // Rows added one after another set the same fields: the statement text is kept.
        if (dirty_ != insertMask_ || insertSql_.empty()) {
            // Names and placeholders are gathered side by side. With fields A, B and C, and A and
            // C set, the lists are A, C and ?, ?. If nothing was set, the row is inserted with
            // DEFAULT VALUES.
            std::string names, marks;
            for (std::size_t i = 0; i < cols_.size(); ++i) {
                if (!dirty_[i]) continue;
                if (!names.empty()) {
                    names += ", ";
                    marks += ", ";
                }
                names += quoteIdentifier(cols_[i].origin);
                marks += "?";
            }
            insertSql_ = "INSERT INTO " + quoteIdentifier(table_) +
                         (names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
            insertMask_ = dirty_;
        }
        sqlite3_stmt* st = db_->prepareNative(insertSql_);
        sqlite3_reset(st);
        // k numbers the placeholders and grows for set fields alone, in the same column order in
        // which the names were written.
        int k = 0;
        for (std::size_t i = 0; i < cols_.size(); ++i)
            if (dirty_[i]) bindValue(st, ++k, buffer_[i]);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc != SQLITE_DONE) db_->fail(rc);
        Row r;
        // Must be read right after the insert, as a later insert on this connection replaces it.
        // The row is marked not loaded, so its first reading picks up the defaults.
        r.rowid = sqlite3_last_insert_rowid(db_->db_);
        r.loaded = false;
        // Adding a row does not make it current. With 3 rows and position 3, the recordset is at
        // Eof; after the append, position 3 would be the new row, so it is moved to 4. Any other
        // position stays.
        const bool atEnd = pos_ >= static_cast<std::int64_t>(rows_.size());
        // Taken before push_back, when the size is the number the new row will get.
        if (rowIndexBuilt_) rowIndex_[r.rowid] = static_cast<std::int64_t>(rows_.size());
        rows_.push_back(std::move(r));
        ++live_;
        if (atEnd) pos_ = static_cast<std::int64_t>(rows_.size());
    } else {
        Row& row = fwd_ ? rows_.front() : rows_[pos_];
        std::string set;
        for (std::size_t i = 0; i < cols_.size(); ++i) {
            if (!dirty_[i]) continue;
            if (!set.empty()) set += ", ";
            set += quoteIdentifier(cols_[i].origin) + "=?";
            params.push_back(buffer_[i]);
        }
        // An Edit in which no field was set writes nothing and simply ends.
        if (!set.empty()) {
            params.emplace_back(static_cast<long long>(row.rowid));
            sql = "UPDATE " + quoteIdentifier(table_) + " SET " + set + " WHERE _rowid_=?";
            // No row changed means that the rowid is no longer in the table. The exception leaves
            // the edit open, so the caller can still cancel it.
            if (db_->run(db_->prepareNative(sql), params) == 0)
                throw Error(err::RecordDeleted, "レコードは削除されています。");
            // Writing the INTEGER PRIMARY KEY changes the rowid. If row 5 gets key 9, a later read
            // by 5 would find nothing and take the row for deleted, so both the row and the search
            // index follow to 9.
            if (aliasCol_ >= 0 && dirty_[aliasCol_]) {
                rowIndex_.erase(row.rowid);
                row.rowid = buffer_[aliasCol_].toInt();
                if (rowIndexBuilt_) rowIndex_[row.rowid] = fwd_ ? 0 : pos_;
            }
            row.loaded = false;
        }
    }
    mode_ = EditMode::None;
}

void Recordset::Delete() {
    requireOpen();
    if (!updatable_) throw Error(err::NotUpdatable, "データベースまたはオブジェクトは読み取り専用です。");
    mode_ = EditMode::None;
    // currentRow refuses a row that is already deleted, so live_ is lowered once per row.
    Row& row = currentRow();
    db_->run(db_->prepareNative("DELETE FROM " + quoteIdentifier(table_) + " WHERE _rowid_=?"),
             {Value(static_cast<long long>(row.rowid))});
    // The row stays in rows_ with its mark: removing it would shift the rows behind it and make
    // the numbers in rowIndex_ wrong. MoveNext goes on from here.
    row.deleted = true;
    --live_;
}

// ---------------------------------------------------------------------------- find

void Recordset::find(std::string_view criteria, bool fromStart, int direction) {
    requireOpen();
    if (fwd_) unsupported();
    mode_ = EditMode::None;
    std::string expr = translateSql(criteria);
    const auto n = static_cast<std::int64_t>(rows_.size());
    // FindFirst starts at 0 and FindLast at n - 1. FindNext and FindPrevious start beside the
    // current row, so from row 4 they begin at 5 and at 3 and do not find row 4 again.
    const std::int64_t start = fromStart ? (direction > 0 ? 0 : n - 1) : pos_ + direction;
    if (updatable_ && findByKey(expr, start, direction)) return;
    // Only the fields the criteria can name are handed to the expression.
    std::string lexpr = lower(expr);
    // Keeps which column belongs to which placeholder. The search for names in the text may pick
    // up too many columns, for instance when a name appears inside a literal; that costs an extra
    // binding and does not change the result.
    std::vector<int> used;
    std::string inner;
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        if (lexpr.find(lower(cols_[i].name)) == std::string::npos &&
            lexpr.find(lower(quoteIdentifier(cols_[i].name))) == std::string::npos)
            continue;
        inner += inner.empty() ? "SELECT " : ", ";
        // Text compares without regard to case, as the stored columns do.
        bool text = cols_[i].type == DataType::Text || cols_[i].type == DataType::Memo;
        // Each row is put before the expression as a one-row table. For Name = 'x' the statement
        // becomes SELECT (Name = 'x') FROM (SELECT ? COLLATE NOCASE AS Name), and a fresh value is
        // bound for every row.
        inner += std::string(text ? "? COLLATE NOCASE" : "?") + " AS " + quoteIdentifier(cols_[i].name);
        used.push_back(static_cast<int>(i));
    }
    std::string sql = "SELECT (" + expr + ")" + (inner.empty() ? std::string() : " FROM (" + inner + ")");
    // Not from the cache: loading rows below may prepare statements of its own.
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int prc = sqlite3_prepare_v2(db_->db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    // Finalizes the statement on each way out from here, exceptions included.
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    if (prc != SQLITE_OK) db_->fail(prc);
    // Text left over after the expression would otherwise be ignored silently, so it is reported
    // as wrong criteria.
    if (!st || !trimView(tail ? std::string_view(tail) : std::string_view()).empty())
        throw Error(err::SyntaxError, "検索条件が正しくありません。");
    for (std::int64_t i = start; i >= 0 && i < n; i += direction) {
        Row& r = rows_[i];
        if (r.deleted) continue;
        ensureLoaded(r);
        // Loading can reveal that the stored row is gone, which the test above could not know.
        if (r.deleted) continue;
        sqlite3_reset(st);
        for (std::size_t k = 0; k < used.size(); ++k) bindValue(st, static_cast<int>(k) + 1, r.values[used[k]]);
        int rc = sqlite3_step(st);
        // As in a WHERE clause, Null does not count as a match and any number other than 0 does.
        bool hit = rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL && sqlite3_column_double(st, 0) != 0;
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) db_->fail(rc);
        if (hit) {
            pos_ = i;
            noMatch_ = false;
            return;
        }
    }
    noMatch_ = true;
}

// Rows of one table are searched by the engine, with the table's indexes, and the hits
// placed by their rowids: searches repeated for every feature stay cheap. False when the
// criteria name something the table does not have (an alias of the query).
bool Recordset::findByKey(const std::string& expr, std::int64_t start, int direction) {
    std::string sql = "SELECT _rowid_ FROM " + quoteIdentifier(table_) + " WHERE (" + expr + ")";
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int prc = sqlite3_prepare_v2(db_->db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(st, sqlite3_finalize);
    // Failing to prepare is not reported here: find then tries the expression against the
    // recordset's own field names and raises the error if that fails as well.
    if (prc != SQLITE_OK || !st) return false;
    if (!trimView(tail ? std::string_view(tail) : std::string_view()).empty())
        throw Error(err::SyntaxError, "検索条件が正しくありません。");
    // Built at the first search and kept up to date by Update. If a rowid was reused after a
    // delete, two rows carry it; the loop runs upward, so the one added later wins.
    if (!rowIndexBuilt_) {
        rowIndex_.clear();
        rowIndex_.reserve(rows_.size());
        for (std::size_t i = 0; i < rows_.size(); ++i) rowIndex_[rows_[i].rowid] = static_cast<std::int64_t>(i);
        rowIndexBuilt_ = true;
    }
    const auto n = static_cast<std::int64_t>(rows_.size());
    std::int64_t best = -1;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto it = rowIndex_.find(sqlite3_column_int64(st, 0));
        // The table may hold matches that the recordset does not, such as rows its query filtered
        // out or rows inserted elsewhere since.
        if (it == rowIndex_.end()) continue;
        std::int64_t i = it->second;
        if (i < 0 || i >= n || rows_[i].deleted) continue;
        // The engine returns hits in no fixed order, so all are read and the nearest is kept. With
        // hits at 7, 2 and 5 and a start of 3, forward keeps 5 and backward keeps 2.
        if (direction > 0 ? (i >= start && (best < 0 || i < best)) : (i <= start && i > best)) best = i;
    }
    if (rc != SQLITE_DONE) db_->fail(rc);
    noMatch_ = best < 0;
    if (best >= 0) pos_ = best;
    return true;
}

void Recordset::FindFirst(std::string_view c) { find(c, true, 1); }
void Recordset::FindNext(std::string_view c) { find(c, false, 1); }
void Recordset::FindLast(std::string_view c) { find(c, true, -1); }
void Recordset::FindPrevious(std::string_view c) { find(c, false, -1); }

// ---------------------------------------------------------------------- RowReader

std::unique_ptr<RowReader> Database::OpenReader(std::string_view select, const std::vector<Value>& params) {
    requireOpen();
    refreshForSchema();
    if (!startsWithWord(select, "select") && !startsWithWord(select, "with")) refuseChange();
    const std::string plain = translateSql(select);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, plain.c_str(), static_cast<int>(plain.size()), &st, &tail);
    if (rc != SQLITE_OK) fail(rc);
    if (!st) throw Error(err::SyntaxError, "クエリが空です。");
    // The reader owns the statement from here on, so the checks below can throw without finalizing
    // it themselves. This is why it is made before they run.
    std::unique_ptr<RowReader> reader(new RowReader(this, st));
    if (!trimView(tail ? std::string_view(tail) : std::string_view()).empty())
        throw Error(err::SyntaxError, "SQL ステートメントの後に文字があります。");
    if (!sqlite3_stmt_readonly(st)) refuseChange();
    bindAll(st, params);
    return reader;
}

RowReader::RowReader(Database* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        names_.emplace_back(name ? name : "");
    }
    row_.open(stmt, names_.size());
}

RowReader::~RowReader() { sqlite3_finalize(stmt_); }

bool RowReader::Next() {
    const int rc = sqlite3_step(stmt_);
    // Called whatever the step gave, since the previous row's values end with the step even if it
    // failed.
    row_.moved();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) db_->fail(rc);
    return false;
}

// The value is fetched when first asked for. The reference holds until Next, which makes way for
// the next row's value in the same place.
const Value& RowReader::Peek(int index) {
    checkIndex(index, names_.size());
    return row_.peek(static_cast<std::size_t>(index));
}

namespace detail {

// Sets up three lists with one entry per column: the fetched values, the text views, and a state
// telling which of the two holds the column, if either. Unread columns cost nothing.
void StepRow::open(sqlite3_stmt* stmt, std::size_t columns) {
    stmt_ = stmt;
    values_.assign(columns, Value());
    texts_.assign(columns, std::string_view());
    read_.assign(columns, kUnread);
}

const Value& StepRow::peek(std::size_t i) {
    // A column read before as a text view is fetched again here, because the caller needs a Value
    // that owns its text.
    if (read_[i] != kValue) {
        values_[i] = columnValue(stmt_, static_cast<int>(i));
        read_[i] = kValue;
    }
    return values_[i];
}

// Gives a column's text without copying it, as a view into SQLite's memory. Such a view is good
// until the statement steps or is reset; a caller that keeps the text longer must copy it.
inline std::optional<std::string_view> StepRow::readText(std::size_t i) {
    if (read_[i] == kText) return texts_[i];
    if (read_[i] == kUnread) {
        // One call into the statement, as columnValue makes, then the value's own accessors.
        sqlite3_value* v = sqlite3_column_value(stmt_, static_cast<int>(i));
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            read_[i] = kText;
            return texts_[i] = std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        }
        // Numbers, Null and blobs are kept as a Value, so asking again does not go back to the
        // statement.
        values_[i] = ValueOf(v);
        read_[i] = kValue;
    }
    // Blobs read as text too, as columnValue makes them.
    if (!values_[i].isText()) return std::nullopt;
    return std::string_view(std::get<std::string>(values_[i].raw()));
}

std::optional<std::string_view> StepRow::text(std::size_t i) { return readText(i); }

void StepRow::texts(std::size_t first, std::size_t count, std::optional<std::string_view>* out) {
    for (std::size_t k = 0; k < count; ++k) out[k] = readText(first + k);
}

}  // namespace detail

// True when the column comes straight from a table and that column's collation is BINARY, so its
// text sorts byte by byte, as CompareStored does. Computed columns and the NOCASE columns declFor
// declares give false.
bool RowReader::OrdersAsStored(int index) const {
    checkIndex(index, names_.size());
    const char* column = sqlite3_column_origin_name(stmt_, index);
    const char* table = sqlite3_column_table_name(stmt_, index);
    const char* schema = sqlite3_column_database_name(stmt_, index);
    const char *decl = nullptr, *collation = nullptr;
    int notNull = 0, pk = 0, autoinc = 0;
    return column && table &&
           sqlite3_table_column_metadata(db_->db_, schema, table, column, &decl, &collation, &notNull, &pk,
                                         &autoinc) == SQLITE_OK &&
           collation && equalsNoCase(collation, "BINARY");
}

// Orders values as SQLite does under the BINARY collation: Null first, then numbers, then text.
// Returns -1, 0 or 1.
int CompareStored(const Value& a, const Value& b) {
    auto rank = [](const Value& v) { return v.IsNull() ? 0 : v.isText() ? 2 : 1; };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return 0;
    if (ra == 2) {
        // std::string compares bytes as unsigned, so characters above ASCII sort after it, as they
        // do in the engine.
        const int c = std::get<std::string>(a.raw()).compare(std::get<std::string>(b.raw()));
        return c < 0 ? -1 : c > 0;
    }
    // Two integers are compared as they are, since going through a double would make large
    // neighbours equal.
    if (a.isInteger() && b.isInteger()) {
        const auto x = std::get<std::int64_t>(a.raw()), y = std::get<std::int64_t>(b.raw());
        return x < y ? -1 : x > y;
    }
    // For an integer against a real, long double keeps more digits where the platform gives it
    // more precision than double: there 9007199254740993 stays greater than 9007199254740992.0.
    const long double x = a.isInteger() ? static_cast<long double>(std::get<std::int64_t>(a.raw())) : a.toDouble();
    const long double y = b.isInteger() ? static_cast<long double>(std::get<std::int64_t>(b.raw())) : b.toDouble();
    return x < y ? -1 : x > y;
}

// The first of several equal names wins. Unlike Recordset::FieldIndex, a name in the form
// table.field is not taken apart here.
int RowReader::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (equalsNoCase(names_[i], name)) return static_cast<int>(i);
    throw Error(err::ItemNotFound, "コレクションに '" + std::string(name) + "' がありません。");
}

}  // namespace dorn::dao
