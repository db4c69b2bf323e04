#pragma once
// The attribute search: the conditions of the search dialog run over the attribute tables
// of the layers or over their linked tables, and the hits become the program's condition
// selection (SelectionLayerList, SelectionLinkList).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/startup/feedback.h"

namespace dorn::dao {
class Database;
}

namespace dorn::modFind {

// Operator codes as the saved searches store them; None for an empty operator cell.
enum class Operator : int { None = -1, Equal = 0, Less = 1, Greater = 2, LessEqual = 3, GreaterEqual = 4 };

// "＝", "＜", "＞", "≦", "≧" and "" for None.
const char* OperatorSymbol(Operator op);
// The code of a symbol; None for any other text.
Operator OperatorOfSymbol(std::string_view symbol);

// One row of the condition grid as the search reads it.
struct Condition {
    std::string code;   // layer code (column 5)
    std::string field;  // field number as text (column 6)
    std::string op;     // operator symbol (column 3)
    std::string data;   // search data (column 4)
};

enum class DataKind { Attribute = 0, External = 1 };

// Whether the value passes one condition. The ordering operators compare dates as dates
// (the date reading comes first) and numbers as doubles; any other value fails them. "＝"
// is the wildcard match with the data as the pattern. A value that is a date or a number
// with data that cannot be read as one raises vb::Error TypeMismatch.
class CompiledCondition {
public:
    CompiledCondition(Operator op, std::string data);
    bool Test(std::string_view value) const;
    Operator op() const { return op_; }

private:
    Operator op_;
    std::string data_;
    std::optional<double> number_;
    std::optional<double> date_;
};

// Whether the column at the 0-based position of the table holds only dates, numbers, Null
// and empty texts (the ordering operators then apply); reading stops at the first other
// value. A table without rows counts as ordered. Database errors reach the caller.
bool IsOrderedField(dao::Database& db, std::string_view table, int position);

// Runs the search and rebuilds the selection lists from scratch: for every scanned layer
// with records a marker (code, 0, 0) and (table or "", ""), then one entry a hit. All
// conditions of a layer must hold; a layer without conditions is not scanned; Null values
// count as 0. Attribute data adds each hit's linked row; external data adds each hit's
// first feature. Each linked table and attribute table is read once per layer however many
// hits there are. Errors (a field number that is no number or lies outside the fields, data
// that cannot be converted, a linked table that cannot be read, a matching linked row
// without a primary-key value) reach the caller; the lists keep what was added so far.
// SelectionFilterOn is not touched. The wait scope, when given, pumps between records.
void RunSearch(dao::Database& db, DataKind kind, const std::vector<Condition>& conditions, Feedback* wait);

}  // namespace dorn::modFind
