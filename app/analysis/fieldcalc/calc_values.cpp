/*
 * Converts the values of an expression to text, numbers and dates, and applies the operators to
 * them. Arith and Logic receive the operator as its text and settle Null before converting
 * anything. Numeric operands are then reduced to a TypedNumber, whose type decides whether the
 * result is a Currency, a Whole or a Double, and are wrapped into a value again. No state is kept
 * between calls, and values that cannot be used are raised as vb errors.
 */
#include "app/analysis/fieldcalc/calc_values.h"

#include <cmath>
#include <cstdint>

#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::fieldcalc {

namespace {
// True is -1, all bits set, so the bitwise Not, And and Or below also work as logic on comparison
// results.
CalcValue boolean(bool b) { return CalcValue::number(b ? -1 : 0, CalcValue::Whole); }
CalcValue wholeNumber(std::int32_t n) { return CalcValue::number(n, CalcValue::Whole); }

// A number's type as the operators see it: text converts to a Double.
TypedNumber operand(const CalcValue& v) {
    // Dates count as Double too; only a Number carries a type of its own.
    return {ToNumber(v), v.kind == CalcValue::Number ? v.type : CalcValue::Double};
}
CalcValue value(TypedNumber n) { return CalcValue::number(n.num, n.type); }

std::int32_t whole(const CalcValue& v) { return vb::CLng(ToNumber(v)); }

// Text compares with text as text; otherwise as numbers.
int compare(const CalcValue& a, const CalcValue& b) {
    // Two texts compare byte by byte, so case matters and "10" is less than "9". Against the
    // number 9 the same "10" is converted and is greater.
    if (a.kind == CalcValue::Text && b.kind == CalcValue::Text) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : c > 0;
    }
    const double x = ToNumber(a), y = ToNumber(b);
    return x < y ? -1 : x > y;
}
}  // namespace

std::string ToText(const CalcValue& v) {
    switch (v.kind) {
    case CalcValue::Null: return "";
    case CalcValue::Number:
        switch (v.type) {
        case CalcValue::Single: return vb::CStrSingle(static_cast<float>(v.num));
        case CalcValue::Currency: return vb::Currency::fromDouble(v.num).str();
        default: return vb::CStr(v.num);
        }
    case CalcValue::Text: return v.text;
    case CalcValue::Date: return vb::CStr(vb::Date{v.num});
    }
    return "";
}

double ToNumber(const CalcValue& v) {
    switch (v.kind) {
    case CalcValue::Number:
    case CalcValue::Date: return v.num;
    case CalcValue::Text: {
        // Number first, date second; ToDate tries them the other way round, so text that both
        // parsers accept is read according to what the caller needs.
        if (auto d = vb::parseNumber(v.text)) return *d;
        if (auto d = vb::parseDate(v.text)) return d->serial;
        vb::raise(vb::TypeMismatch);
    }
    case CalcValue::Null: vb::raise(vb::InvalidUseOfNull);
    }
    vb::raise(vb::TypeMismatch);
}

vb::Date ToDate(const CalcValue& v) {
    switch (v.kind) {
    case CalcValue::Number:
    case CalcValue::Date: return vb::Date{v.num};
    case CalcValue::Text: {
        if (auto d = vb::parseDate(v.text)) return *d;
        if (auto d = vb::parseNumber(v.text)) return vb::Date{*d};
        vb::raise(vb::TypeMismatch);
    }
    case CalcValue::Null: vb::raise(vb::InvalidUseOfNull);
    }
    vb::raise(vb::TypeMismatch);
}

// Null counts as false, but text that is neither number nor date still raises TypeMismatch.
bool IsTrue(const CalcValue& v) { return !v.isNull() && ToNumber(v) != 0; }

TypedNumber CurrencyArith(char op, TypedNumber a, TypedNumber b) {
    // Division gives a Double, and so does a product with a Double; sums and differences stay
    // Currency even with a Double. Currency 1.5 times Whole 3 is Currency 4.5, while times Double
    // 3 it is a Double.
    if (op == '/' || (op == '*' && (a.type == CalcValue::Double || b.type == CalcValue::Double)))
        return {DoubleArith(op, a.num, b.num), CalcValue::Double};
    // The other number becomes Currency first (Overflow when it cannot), as it did there.
    const vb::Currency x = vb::Currency::fromDouble(a.num), y = vb::Currency::fromDouble(b.num);
    // op must be one of the four signs: whatever is not + or - is multiplied here.
    const vb::Currency r = op == '+' ? x + y : op == '-' ? x - y : x * y;
    return {r.toDouble(), CalcValue::Currency};
}

TypedNumber NumberNegate(TypedNumber a) {
    switch (a.type) {
    case CalcValue::Currency: return {(-vb::Currency::fromDouble(a.num)).toDouble(), CalcValue::Currency};
    // The lowest 32-bit integer has no positive counterpart in that range, so its negation,
    // 2147483648, becomes a Double.
    case CalcValue::Whole: return {-a.num, a.num == -2147483648.0 ? CalcValue::Double : CalcValue::Whole};
    default: return {-a.num, CalcValue::Double};
    }
}

CalcValue Negate(const CalcValue& a) {
    if (a.isNull()) return a;
    return value(NumberNegate(operand(a)));
}

CalcValue Not(const CalcValue& a) {
    if (a.isNull()) return a;
    // Flips every bit: Not -1 is 0 and Not 0 is -1, but Not 5 is -6, which still counts as true.
    return wholeNumber(~whole(a));
}

CalcValue Logic(const std::string& op, const CalcValue& a, const CalcValue& b) {
    if (op == "And") {
        if (a.isNull() || b.isNull()) {
            const CalcValue& other = a.isNull() ? b : a;
            // With one side Null the result is known only when the other side decides it: Null And
            // 0 is 0, Null And 5 is Null.
            if (!other.isNull() && whole(other) == 0) return wholeNumber(0);
            return CalcValue::null();
        }
        return wholeNumber(whole(a) & whole(b));
    }
    // Any op other than "And" is taken as Or. Here -1 decides against a Null, since all its bits
    // are already set.
    if (a.isNull() || b.isNull()) {
        const CalcValue& other = a.isNull() ? b : a;
        if (!other.isNull() && whole(other) == -1) return wholeNumber(-1);
        return CalcValue::null();
    }
    return wholeNumber(whole(a) | whole(b));
}

CalcValue Arith(const std::string& op, const CalcValue& a, const CalcValue& b) {
    if (op == "&") {
        // Handled ahead of the general Null rule, because joining treats a single Null as empty
        // text: Null & "a" is "a".
        if (a.isNull() && b.isNull()) return CalcValue::null();
        return CalcValue::string(ToText(a) + ToText(b));
    }
    if (a.isNull() || b.isNull()) return CalcValue::null();
    if (op == "+" || op == "-" || op == "*" || op == "/") {
        // Two texts are joined, so "1" + "2" is "12"; with a number on one side both are added and
        // "1" + 2 is 3.
        if (op == "+" && a.kind == CalcValue::Text && b.kind == CalcValue::Text) return CalcValue::string(a.text + b.text);
        const TypedNumber x = operand(a), y = operand(b);
        // A date and a number sum to a date, and a date less a number is one.
        if (op == "+" && (a.kind == CalcValue::Date || b.kind == CalcValue::Date))
            return CalcValue::date(vb::Date{DoubleArith('+', x.num, y.num)});
        if (op == "-" && (a.kind == CalcValue::Date || b.kind == CalcValue::Date)) {
            const double s = DoubleArith('-', x.num, y.num);
            // A date on the right always gives a plain number, such as the days between two dates.
            return b.kind == CalcValue::Date ? CalcValue::number(s) : CalcValue::date(vb::Date{s});
        }
        return value(NumberArith(op[0], x, y));
    }
    if (op == "\\" || op == "Mod") {
        const std::int32_t x = whole(a), y = whole(b);
        if (y == 0) vb::raise(vb::DivisionByZero);
        // This quotient does not fit 32 bits, and C++ leaves both / and % undefined for it.
        if (x == INT32_MIN && y == -1) vb::raise(vb::Overflow);
        return wholeNumber(op == "Mod" ? x % y : x / y);
    }
    if (op == "^") {
        const double r = std::pow(ToNumber(a), ToNumber(b));
        // A negative base with a fractional exponent, such as -8 ^ 0.5, has no real result and
        // comes back from pow as NaN.
        if (std::isnan(r)) vb::raise(vb::InvalidCall);
        return CalcValue::number(vb::CheckedDouble(r));
    }
    // Null has already returned by now, so compare never sees one. An operator that matches none
    // of the tests below raises InvalidCall.
    const int c = compare(a, b);
    if (op == "=") return boolean(c == 0);
    if (op == "<>") return boolean(c != 0);
    if (op == "<") return boolean(c < 0);
    if (op == ">") return boolean(c > 0);
    if (op == "<=") return boolean(c <= 0);
    if (op == ">=") return boolean(c >= 0);
    vb::raise(vb::InvalidCall);
}

}  // namespace dorn::fieldcalc
