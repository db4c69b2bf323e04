#pragma once
// The field calculator's procedures: the function lists, what each button inserts and
// where, the preview of current values, and the evaluation of an expression over a
// layer's attribute table, as a test of the first 100 features or as a run that writes
// every result in one savepoint.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dorn {
class Feedback;
namespace dao {
class Database;
}
namespace mapcontrol {
class IKelvra4;
}
}  // namespace dorn

namespace dorn::modFieldCalc {

inline constexpr int kPreviewRows = 100;

struct FunctionEntry {
    const char* name;
    const char* syntax;  // the status-bar text
};
// Category 0 "数値", 1 "文字", 2 "日付", 3 "ＧＩＳ".
std::span<const FunctionEntry> FunctionList(int category);

// What the buttons insert.
QString FunctionInsertText(int category, const QString& name);
QString FieldInsertText(const QString& name);
// Operator buttons 0..4: " * ", " / ", " + ", " - ", " & ".
QString OperatorInsertText(int index);

// The text with ins put in at the caret (characters before it); the caret after it. A
// selection is not replaced.
struct Inserted {
    QString text;
    int caret = 0;
};
Inserted InsertAtCaret(const QString& text, int caret, const QString& ins);

// The field's current values of the first 100 rows in [Group], [DatID] order (Null as
// ""), and the number of rows; nullopt when the table has no row or cannot be read.
struct CurrentValues {
    std::int64_t rowCount = 0;
    std::vector<std::string> values;
};
std::optional<CurrentValues> ReadCurrentValues(dao::Database& db, const std::string& code, const std::string& field);

struct CalcResult {
    bool ok = false;
    std::int64_t rows = 0;             // rows walked (test: at most 100)
    std::vector<std::string> results;  // the calculated texts of the first 100 rows
    std::string error;                 // the error's description when not ok
};
// Evaluates the expression (cleaned first) for every row of A_<code> in [Group], [DatID]
// order. A run (test false) writes each result into the field as a value of the field's
// type, all in one savepoint: any error rolls every row back.
CalcResult Calculate(dao::Database& db, mapcontrol::IKelvra4& map, const std::string& code, const std::string& field,
                     const std::string& expression, bool test, Feedback& feedback);

// "<n>件更新されました。"
std::string UpdatedMessage(std::int64_t rows);

}  // namespace dorn::modFieldCalc
