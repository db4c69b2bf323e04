#pragma once
// The totals engines: a list of the records of a table that meet conditions, and the
// group-by count and sum, each written into the result grid (row 0 the captions). The
// dialog gathers what the user chose and calls them; nothing here touches its widgets.
//
// A target is the attribute table A_<code> of a layer (the fields offered start at the
// third, after [Group] and [DatID]) or a linked table (every column, captioned by the
// link definition). A field chosen in a list is named by its position there, never by
// its caption, so a caption that differs from the column's name still reads its column.
//
// Values are read by the locale-free rules of common/vb; a Null is listed, grouped and
// matched with "＝" as 0.

#include <string>
#include <string_view>
#include <vector>

#include "common/dao/dao.h"

namespace dorn::ui {
class Grid;
}

namespace dorn::modTotals {

enum class TargetMode : int { Attribute = 0, Link = 1 };

// The operators of a condition, in the order the dialog offers them.
inline constexpr const char* kOperators[] = {"＝", "＜", "＞", "≦", "≧"};
bool IsRangeOperator(std::string_view op);

// One row of the condition grid: the 0-based position of the field in the dialog's
// field list (-1 when none is chosen), the operator and the value.
struct Condition {
    int item = -1;
    std::string op;
    std::string value;
};

// One condition on one field value. "＝" matches the value's text with the "*" patterns
// (a Null's text is "0"); the range operators compare a date with a date and a number
// with a number (both as doubles); a value that is neither, Null among them, fails them. Any other operator holds. A
// value that cannot be read as the field's kind raises vb::Error (13).
bool TestCondition(const dao::Value& value, std::string_view op, std::string_view conditionValue);

// Whether a value may stand in a range condition: a number, Null, an empty text, or a
// text that reads as a date.
bool IsRangeValue(const dao::Value& value);
bool IsRangeText(std::string_view text);

// Whether every value of the table's field at fieldIndex (0-based, in table order) may
// stand in a range condition; stops at the first that may not.
bool FieldAllowsRanges(dao::Database& db, std::string_view table, int fieldIndex);
// Whether a value of the field cannot be summed: attribute mode allows numbers, blanks
// and dates, link mode numbers and blanks only.
bool FieldHasUnsuitableSumData(dao::Database& db, std::string_view table, int fieldIndex, TargetMode mode);

// The records of the table meeting every condition, in the order the database returns
// them. Attribute mode lists the fields from the third on under their names and returns
// false, with an empty grid and no message, for a table that cannot be opened or has no
// records; link mode lists every column under GetLinkColumnCaption(code, c), never lists
// a record whose condition field holds the empty text, and returns true for an empty
// table (the captions of the grid then stay). Other failures show the error box, keep
// the rows written and return false. Painting is off during the fill.
bool RunConditionList(dao::Database& db, std::string_view table, std::string_view code, TargetMode mode,
                      const std::vector<Condition>& conditions, ui::Grid& result);

// A field chosen for grouping or totalling: its 1-based position k in the dialog's field
// lists (attribute mode: the table's field k + 1; link mode: the column k - 1) and the
// caption the result shows for it.
struct TotalField {
    int position = 0;
    std::string caption;
};

// Groups the records by the grouping fields, in ascending order of their values, one
// result row a group. The count adds a column "(Count)" with the number of records of
// each group; the sum a column per totalled field. Attribute mode groups in memory: a Null
// groups with "0", groups are ordered by their texts, and a totalled text adds its
// leading number. Link mode groups in the database: a Null is a group of its own shown as
// 0, and each totalled value is rounded to seven decimals before it is added. False for
// an attribute table without records (no message); a link-mode sum whose query would be
// longer than kMaxSumQueryLength characters is refused with its message. Other failures
// show the error box and return false.
bool RunGroupCount(dao::Database& db, std::string_view table, TargetMode mode, const std::vector<TotalField>& groups,
                   ui::Grid& result);
bool RunGroupSum(dao::Database& db, std::string_view table, TargetMode mode, const std::vector<TotalField>& groups,
                 const std::vector<TotalField>& sums, ui::Grid& result);

inline constexpr std::size_t kMaxSumQueryLength = 450;
// The grouping query of a link-mode sum over the named columns; the sums are named
// tmp_ and the field's position.
std::string GroupSumQuery(std::string_view table, const std::vector<std::string>& groupColumns,
                          const std::vector<std::string>& sumColumns, const std::vector<TotalField>& sums);
// The length the limit is measured in: characters, not bytes.
std::size_t QueryLength(std::string_view sql);

}  // namespace dorn::modTotals
