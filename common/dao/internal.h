#pragma once
// Helpers shared by the files of this library only.

#include <sqlite3.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include <string_view>

#include "common/dao/dao.h"

namespace dorn::dao {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Database::Cache {
    // Prepared statements by their text: program dialect and native SQLite apart.
    using Map = std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>>;
    Map dialect;
    Map native;
    std::set<Recordset*> recordsets;
    std::map<std::string, std::string> aliases;  // file path -> schema name
    std::vector<bool> levelIsSavepoint;
    // The schema the cached statements were described against.
    sqlite3_stmt* schemaVersion = nullptr;
    std::int64_t knownSchema = -1;
    // Names of the tables and views of the main schema, ASCII letters folded as NOCASE
    // folds them, as of namesSchema; a rollback may take the version back, so it drops them.
    std::unordered_set<std::string, TextHash, std::equal_to<>> tableNames;
    std::int64_t namesSchema = -1;
    int nextAlias = 0;
};

}  // namespace dorn::dao

namespace dorn::dao::detail {

// IIf is SQLite's own; Nz, Val, Format and the program's Like are added here.
void registerFunctions(sqlite3* db);

DataType typeFromDecl(std::string_view decl, int* size);
std::string declFor(const FieldDef& field);

// The value a field of this type stores when given v; throws ConversionError when it
// cannot, TooFewSpaceInField when text is longer than the field.
Value coerce(const Value& v, DataType type, int size);

// Characters (code points) of UTF-8 text.
std::size_t charCount(std::string_view utf8);

bool equalsNoCase(std::string_view a, std::string_view b);
// s with its letters lowered as equalsNoCase folds them.
std::string lower(std::string_view s);
// True when s, past leading white space, starts with word as a whole word (no letter,
// digit or '_' follows it), without regard to case.
bool startsWithWord(std::string_view s, std::string_view word);

// The error of an engine result that concerns the database file itself (read-only, full
// disk, input and output, format, opening), in the user's words and naming the file;
// nullopt for any other result. openedReadOnly: the connection was asked to be read-only.
std::optional<Error> fileError(int extendedCode, const std::string& file, bool openedReadOnly);

Value columnValue(sqlite3_stmt* stmt, int col);
void bindValue(sqlite3_stmt* stmt, int index, const Value& v);

}  // namespace dorn::dao::detail
