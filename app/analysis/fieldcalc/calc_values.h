#pragma once
// The operators and conversions of expression values (Variant rules): Null carries through
// arithmetic, & treats Null as empty text, numeric text converts where a number is wanted.

#include <string>

#include "app/analysis/fieldcalc/calc_expression.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::fieldcalc {

// A number from a number, a date's serial or numeric text; TypeMismatch otherwise.
double ToNumber(const CalcValue& v);
// A date from a date, a number (as serial) or date text; TypeMismatch otherwise.
vb::Date ToDate(const CalcValue& v);
// Non-zero numbers are true.
bool IsTrue(const CalcValue& v);

CalcValue Negate(const CalcValue& a);
CalcValue Not(const CalcValue& a);
// "And", "Or": bitwise on whole numbers, with Null where the result depends on it.
CalcValue Logic(const std::string& op, const CalcValue& a, const CalcValue& b);
// + - * / of two numbers, for every path that evaluates them: Overflow for a result that
// leaves the Double range (0 / 0 too), DivisionByZero for any other x / 0.
inline double DoubleArith(char op, double x, double y) {
    switch (op) {
    case '+': return vb::CheckedDouble(x + y);
    case '-': return vb::CheckedDouble(x - y);
    case '*': return vb::CheckedDouble(x * y);
    default:
        if (y == 0 && x != 0) vb::raise(vb::DivisionByZero);
        return vb::CheckedDouble(x / y);
    }
}
// + - * / of two typed numbers, and unary minus, for every path that evaluates them (the
// operators, their shortcut for two numbers and the run over stored numbers). A Currency
// operand takes them to Currency as the scripts' types rank it: above Double for + and -,
// below it for *, never for /; there a result out of Currency's range is Overflow.
TypedNumber CurrencyArith(char op, TypedNumber a, TypedNumber b);
inline TypedNumber NumberArith(char op, TypedNumber a, TypedNumber b) {
    if (a.type == CalcValue::Currency || b.type == CalcValue::Currency) [[unlikely]]
        return CurrencyArith(op, a, b);
    const double r = DoubleArith(op, a.num, b.num);
    // Integers stay whole, as Integer and Long values did until they left Long's range.
    const bool whole = a.type == CalcValue::Whole && b.type == CalcValue::Whole && op != '/' &&
                       r >= -2147483648.0 && r <= 2147483647.0;
    return {r, whole ? CalcValue::Whole : CalcValue::Double};
}
TypedNumber NumberNegate(TypedNumber a);
// ^ * / \ Mod + - & = <> < > <= >=
CalcValue Arith(const std::string& op, const CalcValue& a, const CalcValue& b);

}  // namespace dorn::fieldcalc
