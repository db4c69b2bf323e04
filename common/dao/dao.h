#pragma once
// Database access for the program's databases: workspaces, databases, recordsets and
// table definitions over SQLite 3, with the member names the program's modules use.
//
// SQL text is written in the program's dialect: [bracketed] names, "double-quoted" and
// 'single-quoted' text literals, #date# literals, True/False as -1/0, & for
// concatenation, DELETE * FROM, Like with * ? # [..] wildcards, and the functions IIf,
// Nz, Val and Format. sql_dialect.h turns it into SQLite in one place. User values go in
// through ? parameters, never pasted into the text; a name taken from data goes into SQL
// text as bracketName(name), which holds any character.
//
// Failures raise dorn::dao::Error, which carries the error number callers test for
// (3078 missing table, 3022 duplicate key, 3265 missing item, ...) and a description.
//
// Durability: a database is opened in rollback-journal mode. A transaction's pages stay in
// memory until CommitTrans unless they outgrow the cache (512 MB, or 8 MB under a
// PageSpill); pages written out before are first kept in the journal, so closing or
// rolling back leaves the file as it was, and a process killed inside a transaction
// leaves the last committed state for the next open to find.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace dorn::dao {

// Error numbers raised by this layer.
namespace err {
inline constexpr int Generic = 3000;
inline constexpr int TableExists = 3010;
inline constexpr int NoCurrentRecord = 3021;
inline constexpr int DuplicateKey = 3022;
inline constexpr int FileNotFound = 3024;
inline constexpr int NotInTransaction = 3034;
inline constexpr int InvalidPath = 3044;
inline constexpr int TooFewParameters = 3061;
inline constexpr int SyntaxError = 3075;
inline constexpr int TableNotFound = 3078;
inline constexpr int InvalidOperation = 3219;
inline constexpr int UpdateWithoutEdit = 3020;
inline constexpr int TooFewSpaceInField = 3163;
inline constexpr int RecordDeleted = 3167;
inline constexpr int DuplicateField = 3191;
inline constexpr int Locked = 3260;
inline constexpr int ItemNotFound = 3265;
inline constexpr int FieldInIndex = 3280;
inline constexpr int NullNotAllowed = 3314;
inline constexpr int NotUpdatable = 3027;
inline constexpr int BadFormat = 3343;
inline constexpr int DiskFull = 3183;
inline constexpr int ConversionError = 3421;
inline constexpr int DatabaseClosed = 3420;
}  // namespace err

class Error : public std::runtime_error {
public:
    Error(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int Number() const { return number_; }
    std::string Description() const { return what(); }

private:
    int number_;
};

// Field types, numbered as the program stores and compares them (Field.Type).
enum class DataType : int {
    Boolean = 1,
    Byte = 2,
    Integer = 3,  // 16-bit
    Long = 4,     // 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,    // sized, at most 255 characters
    LongBinary = 11,
    Memo = 12,
};

// A field value: Null, a whole number, a real number or UTF-8 text. Dates are text
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss"; Yes/No fields hold -1 and 0.
class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(std::int64_t(b ? -1 : 0)) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(long i) : v_(std::int64_t(i)) {}
    Value(long long i) : v_(std::int64_t(i)) {}
    Value(unsigned i) : v_(std::int64_t(i)) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(float f) : v_(double(f)) {}
    Value(double d) : v_(d) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    bool IsNull() const { return v_.index() == 0; }
    bool isInteger() const { return v_.index() == 1; }
    bool isReal() const { return v_.index() == 2; }
    bool isText() const { return v_.index() == 3; }

    // C-locale conversions; Null gives 0 or "". Text that is not a number gives 0.
    std::int64_t toInt() const;
    double toDouble() const;
    std::string toString() const;
    // Yes/No reading: Null and 0 are false.
    bool toBool() const { return toInt() != 0 || (isReal() && toDouble() != 0); }

    const std::variant<std::monostate, std::int64_t, double, std::string>& raw() const { return v_; }
    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

// A value as SQLite holds it (a column read, a function's argument), read once.
Value ValueOf(sqlite3_value* v);

// ---------------------------------------------------------------------------------
// Table definitions

struct FieldDef {
    FieldDef() = default;
    FieldDef(std::string name, DataType type = DataType::Text, int size = 0, bool required = false)
        : Name(std::move(name)), Type(type), Size(size), Required(required) {}
    std::string Name;
    DataType Type = DataType::Text;
    int Size = 0;           // Text: characters (0 means 255); ignored for others
    bool Required = false;  // NOT NULL
    std::optional<Value> DefaultValue;
};

struct IndexDef {
    IndexDef() = default;
    IndexDef(std::string name, std::vector<std::string> fields, bool primary = false, bool unique = false)
        : Name(std::move(name)), Fields(std::move(fields)), Primary(primary), Unique(unique || primary) {}
    std::string Name;
    std::vector<std::string> Fields;
    bool Primary = false;
    bool Unique = false;
};

inline constexpr std::int64_t dbSystemObject = static_cast<std::int32_t>(0x80000002);
inline constexpr std::int64_t dbAttachedTable = 0x40000000;

struct TableDef {
    std::string Name;
    std::vector<FieldDef> Fields;
    std::vector<IndexDef> Indexes;
    std::int64_t Attributes = 0;
    // Attached tables: ";DATABASE=<path>;" and the table's name in that file.
    std::string Connect;
    std::string SourceTableName;

    // Throw ItemNotFound (3265) when absent; names compare without regard to case.
    const FieldDef& field(std::string_view name) const;
    const IndexDef& index(std::string_view name) const;
    // The primary index, when the table has one.
    const IndexDef* primaryIndex() const;
};

// ---------------------------------------------------------------------------------

enum class RecordsetType {
    Table,        // a whole table, updatable
    Dynaset,      // a table or a SELECT; updatable when every column comes from one table
    Snapshot,     // read-only copy
    ForwardOnly,  // read-only, MoveNext only; rows are read as they are needed
};

class Database;
class Workspace;
struct WorkspaceState;

namespace detail {
// The current row of a statement being stepped, each column read from SQLite the first
// time it is asked for and kept until the statement steps again: a walk pays for the
// columns it looks at only.
class StepRow {
public:
    void open(sqlite3_stmt* stmt, std::size_t columns);
    // To be called after each step.
    void moved() { std::fill(read_.begin(), read_.end(), 0); }
    const Value& peek(std::size_t index);
    // The column's text without a copy when the value is text; nullopt otherwise.
    std::optional<std::string_view> text(std::size_t index);
    // text of the columns first .. first + count - 1.
    void texts(std::size_t first, std::size_t count, std::optional<std::string_view>* out);

private:
    // What read_ says of a column since the step: not read, read as values_, or a text
    // read as texts_ (a walk tests a field and then shows it: it is asked for twice).
    enum : char { kUnread, kValue, kText };
    std::optional<std::string_view> readText(std::size_t index);
    sqlite3_stmt* stmt_ = nullptr;
    std::vector<Value> values_;
    std::vector<std::string_view> texts_;
    std::vector<char> read_;
};
}  // namespace detail

// One cursor over rows. Dynasets, tables and snapshots hold their rows in memory
// (keyed by rowid when updatable); forward-only recordsets step the statement.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // Exact count of the rows (deleted ones excluded) whatever the position.
    std::int64_t RecordCount() const;

    // Criteria are an expression in the program's dialect over the recordset's fields,
    // e.g. "[No]=3" or "Code='a''b'". NoMatch tells whether the last Find found a row;
    // when it did not, the current row stays where it was.
    void FindFirst(std::string_view criteria);
    void FindNext(std::string_view criteria);
    void FindLast(std::string_view criteria);
    void FindPrevious(std::string_view criteria);
    bool NoMatch() const { return noMatch_; }

    // Fields of the current row (or of the row being added or edited).
    int FieldCount() const;
    const std::string& FieldName(int index) const;
    DataType FieldType(int index) const;
    int FieldSize(int index) const;
    // Case-insensitive; "table.field" picks a column of a join by its table. Throws
    // ItemNotFound (3265) for a missing field.
    int FieldIndex(std::string_view name) const;
    bool HasField(std::string_view name) const;
    Value Get(int index) const;
    Value Get(std::string_view name) const { return Get(FieldIndex(name)); }
    // Get without the copy, for walks that read every value once: the reference holds
    // until the recordset moves, changes or closes.
    const Value& Peek(int index) const;
    // The text of Peek(index) when it is text, else nullopt; a forward-only walk hands out
    // the text where SQLite holds it, without making a Value of it. Holds as Peek's does.
    std::optional<std::string_view> PeekText(int index) const {
        if (onForwardRow(index)) return fwdRow_.text(static_cast<std::size_t>(index));
        return keptText(index);
    }
    // PeekText of the fields first .. first + count - 1 into texts, for walks that show
    // every field: one call a row.
    void PeekTexts(int first, int count, std::optional<std::string_view>* texts) const;
    // Between AddNew/Edit and Update only. The value is converted to the field's type
    // (text to number as the program expects; ConversionError when it does not fit).
    void Set(int index, const Value& value);
    void Set(std::string_view name, const Value& value) { Set(FieldIndex(name), value); }

    bool Updatable() const { return updatable_; }
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    void Close();

private:
    friend class Database;
    struct Column {
        std::string name;
        std::string origin;  // column of the base table
        std::string table;   // table the column comes from, for "table.field" names
        DataType type = DataType::Text;
        int size = 0;
        bool typed = false;  // from a declared type
    };
    struct Row {
        std::int64_t rowid = 0;
        std::vector<Value> values;
        bool loaded = true;
        bool deleted = false;
    };
    enum class EditMode { None, Add, Edit };

    Recordset(Database* db, RecordsetType type);
    void describe(sqlite3_stmt* stmt, int first);
    void load(sqlite3_stmt* stmt, bool withRowid);
    void requireOpen() const;
    void requireCurrent() const;
    Row& currentRow();
    const Row& currentRow() const;
    void ensureLoaded(Row& row) const;
    void skipDeleted(int direction);
    bool stepForward();
    std::optional<std::string_view> keptText(int index) const;
    // The row of a forward-only walk is never deleted nor edited.
    bool onForwardRow(int index) const {
        return fwd_ && !fwdDone_ && mode_ == EditMode::None && index >= 0 &&
               static_cast<std::size_t>(index) < cols_.size();
    }
    void find(std::string_view criteria, bool fromStart, int direction);
    bool findByKey(const std::string& expr, std::int64_t start, int direction);

    Database* db_;
    RecordsetType type_;
    std::string table_;  // base table when updatable
    std::vector<Column> cols_;
    mutable std::deque<Row> rows_;  // grows without moving the rows it holds
    std::int64_t pos_ = -1;  // -1 before first (BOF); rows_.size() after last (EOF)
    bool updatable_ = false;
    bool noMatch_ = true;
    EditMode mode_ = EditMode::None;
    std::vector<Value> buffer_;
    std::vector<bool> dirty_;
    std::unordered_map<std::int64_t, std::int64_t> rowIndex_;  // rowid -> row, built for Find
    bool rowIndexBuilt_ = false;
    std::vector<bool> insertMask_;
    std::string insertSql_;
    mutable std::int64_t live_ = 0;  // rows not deleted
    int aliasCol_ = -1;              // the column that is the rowid, if any
    sqlite3_stmt* fwd_ = nullptr;    // forward-only
    mutable detail::StepRow fwdRow_;
    bool fwdDone_ = false;
    std::int64_t fwdCount_ = 0;
};

// A forward walk over a SELECT's rows that reads a column only when it is asked for, for
// walks that look at a few columns of most rows and at the rest of a few. A value is read
// while the walk stands on its row and stays the same until Next. A reader lives within
// the use of its database, never past its closing.
class RowReader {
public:
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the first row, then to each next one; false past the last.
    bool Next();
    // The column's value on the current row.
    const Value& Peek(int index);
    int FieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& FieldName(int index) const { return names_[static_cast<std::size_t>(index)]; }
    // The column named so (ASCII letters in any case); ItemNotFound (3265) when none is.
    int FieldIndex(std::string_view name) const;
    // True when the column is a table's column whose values ORDER BY sorts as CompareStored
    // does (its collation is BINARY).
    bool OrdersAsStored(int index) const;

private:
    friend class Database;
    RowReader(Database* db, sqlite3_stmt* stmt);
    Database* db_;
    sqlite3_stmt* stmt_;
    std::vector<std::string> names_;
    detail::StepRow row_;
};

// The order in which ORDER BY sorts stored values under the BINARY collation: Null first,
// then numbers by value, then text by its bytes; below 0, 0 or above 0.
int CompareStored(const Value& a, const Value& b);

struct OpenOptions {
    bool readOnly = false;
    // False keeps the database out of the workspace's transactions (the system database).
    bool joinWorkspaceTransactions = true;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // A new empty database file; error 3204 when the file exists.
    static std::shared_ptr<Database> Create(const std::filesystem::path& path);

    // The path as opened.
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return db_ != nullptr; }

    // Runs one statement; ? parameters are bound from params in order. Returns the
    // number of rows changed. Text after the statement's end is refused, so nothing
    // spliced into a name or a literal can start a second statement.
    std::int64_t Execute(std::string_view sql, const std::vector<Value>& params = {});
    std::int64_t RecordsAffected() const { return affected_; }

    // Source: a table name, as it is or as one [bracketed] name with ]] for ] (quoted
    // here, any characters allowed), or a SELECT text. A name is looked up first, so a
    // table opens whatever word its name begins with. SQL that would change data is
    // refused with InvalidOperation (3219) and nothing of it runs.
    std::unique_ptr<Recordset> OpenRecordset(std::string_view source,
                                             RecordsetType type = RecordsetType::Dynaset,
                                             const std::vector<Value>& params = {});

    // A SELECT text as a RowReader; SQL that would change data is refused as by
    // OpenRecordset.
    std::unique_ptr<RowReader> OpenReader(std::string_view select, const std::vector<Value>& params = {});

    // Table definitions, read afresh from the file each call (attached tables included,
    // internal tables left out).
    std::vector<TableDef> TableDefs();
    // Throws ItemNotFound (3265) when there is no such table.
    TableDef GetTableDef(std::string_view name);
    bool TableExists(std::string_view name);
    void CreateTable(const TableDef& def);
    void DropTable(std::string_view name);  // a local table, or the link of an attached one
    void AppendField(std::string_view table, const FieldDef& field);
    void RenameField(std::string_view table, std::string_view from, std::string_view to);
    void DeleteField(std::string_view table, std::string_view field);
    void CreateIndex(std::string_view table, const IndexDef& index);

    // A table of another database file, reached under the name `name` (which must equal
    // the source table's name, as the program links them) inside this connection's
    // transactions. The link is kept in the file and re-made on every open.
    void AttachTable(std::string_view name, const std::filesystem::path& file,
                     std::string_view sourceTable);
    void RefreshLink(std::string_view name, const std::filesystem::path& file);

    // Transactions of this connection; nested levels are savepoints.
    void BeginTrans();
    void CommitTrans();
    void Rollback();
    int TransactionLevel() const { return level_; }

    // Compaction: rewrites the file (outside any transaction only).
    void Compact();

    // Rolls back what is not committed, then closes. Safe to call twice.
    void Close();

    sqlite3* handle() const { return db_; }

private:
    friend class Recordset;
    friend class RowReader;
    friend class Workspace;
    friend class Savepoint;
    friend class PageSpill;
    Database() = default;
    void openFile(const std::string& path, const OpenOptions& options, bool create);
    sqlite3_stmt* prepare(std::string_view sql, bool translate);
    sqlite3_stmt* prepareNative(const std::string& sql);
    std::int64_t run(sqlite3_stmt* stmt, const std::vector<Value>& params);
    std::int64_t execNative(const std::string& sql, const std::vector<Value>& params = {});
    bool isLink(std::string_view name);
    std::optional<std::string> sourceTable(std::string_view source);
    void bindAll(sqlite3_stmt* stmt, const std::vector<Value>& params);
    void requireOpen() const;
    [[noreturn]] void fail(int rc, std::string_view context = {}) const;
    void reattachLinks();
    void dropLink(const std::string& name);
    void clearStatementCache();
    void refreshForSchema();
    std::int64_t schemaVersion();
    void forgetTableNames() const;

    sqlite3* db_ = nullptr;
    std::string name_;
    int level_ = 0;
    std::int64_t affected_ = 0;
    bool joinWorkspace_ = true;
    bool readOnly_ = false;
    std::shared_ptr<WorkspaceState> workspace_;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// Guards a step of work: rolls back to the savepoint unless Release() was called.
class Savepoint {
public:
    explicit Savepoint(Database& db);
    ~Savepoint();
    void Release();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

private:
    Database& db_;
    std::string name_;
    bool done_ = false;
};

// While it lives, pages a transaction writes beyond a small cache go out to the database
// file, its journal keeping what a rollback needs: a bulk write such as an import then does
// not hold every page it wrote in memory until the project is saved.
class PageSpill {
public:
    explicit PageSpill(Database& db);
    ~PageSpill();
    PageSpill(const PageSpill&) = delete;
    PageSpill& operator=(const PageSpill&) = delete;

private:
    Database& db_;
};

// The default workspace: its transaction covers every database opened through it that
// joins workspace transactions, including those opened while it is pending.
class Workspace {
public:
    Workspace();
    ~Workspace();
    std::shared_ptr<Database> OpenDatabase(const std::filesystem::path& path,
                                           const OpenOptions& options = {});
    void BeginTrans();
    void CommitTrans();  // NotInTransaction (3034) when none is pending
    void Rollback();     // NotInTransaction (3034) when none is pending
    int TransactionLevel() const;
    // Closes every database still open through the workspace.
    void Close();

private:
    std::shared_ptr<WorkspaceState> state_;
};

}  // namespace dorn::dao
