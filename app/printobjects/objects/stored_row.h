#pragma once
// A page object's stored rows: the current row of a print table with typed reads that name
// the table and column in their errors, and the writing of rows and picture copies. Each
// object class reads and writes its own row and child rows through these.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/printobjects/objects/PrintFont.h"
#include "app/printobjects/objects/PrintObject.h"
#include "common/dao/dao.h"

namespace dorn::printobjects {

// The current row of one print table.
struct StoredRow {
    const dao::Recordset& rs;
    const char* table;
    dao::Value get(const char* column) const { return rs.Get(column); }
    std::string where(const char* column) const { return std::string(table) + " の列 " + column; }
};

// What a reader knows of the object it reads, and where it leaves word of an object it
// refuses.
struct ReadPlace {
    dao::Database* db = nullptr;
    std::int32_t no = 0, index = 0;
    const std::string* layoutName = nullptr;
    std::vector<std::string>* refused = nullptr;
};

// The pictures of a save: each copied into the print image folder under its name, or under
// a free name where another picture already holds it; the ones that could not be copied.
class PictureStore {
public:
    // The name to store for the picture at `path`; `path` becomes the path in the folder,
    // or stays as it is when the copy failed.
    std::string store(std::string& path);
    std::vector<std::string> failed() && { return std::move(failed_); }

private:
    std::vector<std::string> failed_;
};

namespace stored {

using dao::Value;
using Row = StoredRow;

// A column's value; a Null without a default ends the load.
double Double(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
std::int32_t Long(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
std::int16_t Integer(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
float Single(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
// Positions and sizes on the page and pen widths, brought into their range as they are read.
std::int32_t Position(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
std::int32_t Size(const Row& r, const char* column);
// A Long brought between lo and hi.
std::int32_t LongWithin(const Row& r, const char* column, double lo, double hi);
float PenPoints(const Row& r, const char* column, std::optional<Value> fallback = std::nullopt);
// A Null text reads as empty, a Null Boolean as False.
std::string Text(const Row& r, const char* column);
bool Boolean(const Row& r, const char* column);
// A stored picture name, always inside the print image folder.
std::string Picture(const Row& r, const char* column);
// The six columns of a font group, into the font the object already holds.
void ReadFont(const Row& r, const std::string& prefix, std::shared_ptr<PrintFont>& font);
void ReadBox(const Row& r, BoxObject& o);
// Within the numbers of the column's type; one beyond is refused naming table and column.
double bounded(double v, double lo, double hi);

struct Rows {
    std::unique_ptr<dao::Recordset> rs;
    const char* table;
    Row row() const { return {*rs, table}; }
};
// The rows of layout `no` (and object `index`) in the table, in `order`.
Rows Open(dao::Database& db, const char* table, std::int32_t no, std::optional<std::int32_t> index = {},
          const char* order = "");

// The database rows are written to while a save is under way.
class WriteTarget {
public:
    explicit WriteTarget(dao::Database& db);
    ~WriteTarget();
    WriteTarget(const WriteTarget&) = delete;
    WriteTarget& operator=(const WriteTarget&) = delete;

private:
    dao::Database* before_;
};
// One INSERT of the named columns, the values bound in order.
void insert(const char* table, std::initializer_list<const char*> columns, const std::vector<Value>& values);
// The six font columns: name, bold, italic, size, strikethrough, underline.
void addFont(std::vector<Value>& v, const PrintFont* f);

}  // namespace stored
}  // namespace dorn::printobjects

#define DORN_FONT_COLUMNS(p) p "Name", p "Bold", p "Italic", p "Size", p "Strikethru", p "Underline"
