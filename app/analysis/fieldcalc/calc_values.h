#pragma once
// The operators and conversions of expression values (Variant rules): Null carries through
// arithmetic, & treats Null as empty text, numeric text converts where a number is wanted.

#include <string>

#include "app/analysis/fieldcalc/calc_expression.h"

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
// ^ * / \ Mod + - & = <> < > <= >=
CalcValue Arith(const std::string& op, const CalcValue& a, const CalcValue& b);

}  // namespace dorn::fieldcalc
