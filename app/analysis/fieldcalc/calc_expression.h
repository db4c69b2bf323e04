#pragma once
// The field calculator's expressions, parsed by a small grammar of our own and evaluated
// here with the value rules of common/vb, so the user's text never becomes SQL.
//
// Grammar: [field] references, numbers, "text" (with "" for a quote) and #date# literals,
// Null, True (-1) and False (0),
// the operators ^, unary -, * /, \, Mod, + -, &, = <> < > <= >=, Not, And, Or (in that
// order of binding), parentheses, the functions of the dialog's four lists plus IIf and
// Nz, and the pseudo-fields $[GisArea], $[GisLength], $[GisPosX], $[GisPosY], by those
// exact names. Field names and function names ignore letter case; anything else is an
// error, raised as vb::Error with its description.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/vb/dates.h"

namespace dorn::fieldcalc {

// A value of an expression. Comparisons and logic give numbers (-1 true, 0 false), as the
// database engine gave them.
struct CalcValue {
    enum Kind { Null, Number, Text, Date } kind = Null;
    // The type of a Number, where the operators tell types apart. A Single is written with 7
    // digits. A Currency keeps + and - in its range and to four decimals, and * as well when
    // the other number is no Double. A Whole is a number of the integer types (an integer
    // literal or field, a comparison's or logic's result): times a Currency it is Currency.
    enum Type : unsigned char { Double, Single, Currency, Whole };
    double num = 0;    // Number; Date as its serial
    std::string text;  // Text
    Type type = Double;  // of a Number

    static CalcValue null() { return {}; }
    static CalcValue number(double d, Type t = Double) { return {Number, d, {}, t}; }
    static CalcValue singleNumber(float f) { return {Number, f, {}, Single}; }
    static CalcValue string(std::string s) { return {Text, 0, std::move(s)}; }
    static CalcValue date(vb::Date d) { return {Date, d.serial, {}}; }
    bool isNull() const { return kind == Null; }
};

// A Number without the rest of a value, for the paths that need no other.
struct TypedNumber {
    double num = 0;
    CalcValue::Type type = CalcValue::Double;
};

// CStr of the value: numbers with 15 significant digits (a Single with 7, a Currency with
// its four decimals), dates in the general form, Null "".
std::string ToText(const CalcValue& v);

enum class Pseudo { Area, Length, PosX, PosY };
inline constexpr int kPseudoCount = 4;
// "$[GisArea]" ...
const char* PseudoName(Pseudo p);

class Node;

class Expression {
public:
    // fields: the names of the table's columns (the reference "ID" also finds [DatID] when
    // no column has that name).
    Expression(std::string_view text, const std::vector<std::string>& fields);
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Column positions (into fields) the expression reads, each once.
    const std::vector<int>& fieldsUsed() const { return used_; }
    bool uses(Pseudo p) const { return pseudo_[static_cast<int>(p)]; }

    // row[k] is the value of column fieldsUsed()[k]; pseudo[p] of each pseudo-field used.
    CalcValue Evaluate(const std::vector<CalcValue>& row, const double pseudo[kPseudoCount]) const;
    // True for numbers, fields, pseudo-fields, unary minus, + - and * only. Such an
    // expression over fields that all hold numbers is EvaluateNumber(those numbers), the
    // number Evaluate gives.
    bool plain() const { return plain_; }
    TypedNumber EvaluateNumber(const TypedNumber* fields, const double pseudo[kPseudoCount]) const;

private:
    std::unique_ptr<Node> root_;
    std::vector<int> used_;
    bool pseudo_[kPseudoCount] = {false, false, false, false};
    bool plain_ = false;  // numbers and + - * only
};

// The dialog's cleaning: four passes, each trimming blanks at both ends and replacing one
// sequence by a blank (CR LF, CR, LF, tab); then a leading "=" dropped.
std::string CleanExpression(std::string_view text);

// ---- the function library (also used on its own by the tests) ----
// Calls the function by name (any letter case) with evaluated arguments; throws vb::Error
// for an unknown name, a wrong count or a value the function refuses.
CalcValue CallFunction(std::string_view name, const std::vector<CalcValue>& args);
bool IsFunctionName(std::string_view name);

}  // namespace dorn::fieldcalc
