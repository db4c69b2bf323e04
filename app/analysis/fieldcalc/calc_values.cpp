#include "app/analysis/fieldcalc/calc_values.h"

#include <cmath>
#include <cstdint>

#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::fieldcalc {

namespace {
CalcValue boolean(bool b) { return CalcValue::number(b ? -1 : 0); }

std::int32_t whole(const CalcValue& v) { return vb::CLng(ToNumber(v)); }

// Text compares with text as text; otherwise as numbers.
int compare(const CalcValue& a, const CalcValue& b) {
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
    case CalcValue::Number: return v.single ? vb::CStrSingle(static_cast<float>(v.num)) : vb::CStr(v.num);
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

bool IsTrue(const CalcValue& v) { return !v.isNull() && ToNumber(v) != 0; }

CalcValue Negate(const CalcValue& a) {
    if (a.isNull()) return a;
    return CalcValue::number(-ToNumber(a));
}

CalcValue Not(const CalcValue& a) {
    if (a.isNull()) return a;
    return CalcValue::number(~whole(a));
}

CalcValue Logic(const std::string& op, const CalcValue& a, const CalcValue& b) {
    if (op == "And") {
        if (a.isNull() || b.isNull()) {
            const CalcValue& other = a.isNull() ? b : a;
            if (!other.isNull() && whole(other) == 0) return CalcValue::number(0);
            return CalcValue::null();
        }
        return CalcValue::number(whole(a) & whole(b));
    }
    if (a.isNull() || b.isNull()) {
        const CalcValue& other = a.isNull() ? b : a;
        if (!other.isNull() && whole(other) == -1) return CalcValue::number(-1);
        return CalcValue::null();
    }
    return CalcValue::number(whole(a) | whole(b));
}

CalcValue Arith(const std::string& op, const CalcValue& a, const CalcValue& b) {
    if (op == "&") {
        if (a.isNull() && b.isNull()) return CalcValue::null();
        return CalcValue::string(ToText(a) + ToText(b));
    }
    if (a.isNull() || b.isNull()) return CalcValue::null();
    if (op == "+") {
        if (a.kind == CalcValue::Text && b.kind == CalcValue::Text) return CalcValue::string(a.text + b.text);
        const double s = DoubleArith('+', ToNumber(a), ToNumber(b));
        if (a.kind == CalcValue::Date || b.kind == CalcValue::Date) return CalcValue::date(vb::Date{s});
        return CalcValue::number(s);
    }
    if (op == "-") {
        const double s = DoubleArith('-', ToNumber(a), ToNumber(b));
        if (a.kind == CalcValue::Date && b.kind != CalcValue::Date) return CalcValue::date(vb::Date{s});
        return CalcValue::number(s);
    }
    if (op == "*" || op == "/") {
        const double x = ToNumber(a);
        return CalcValue::number(DoubleArith(op[0], x, ToNumber(b)));
    }
    if (op == "\\" || op == "Mod") {
        const std::int32_t x = whole(a), y = whole(b);
        if (y == 0) vb::raise(vb::DivisionByZero);
        if (x == INT32_MIN && y == -1) vb::raise(vb::Overflow);
        return CalcValue::number(op == "Mod" ? x % y : x / y);
    }
    if (op == "^") {
        const double r = std::pow(ToNumber(a), ToNumber(b));
        if (std::isnan(r)) vb::raise(vb::InvalidCall);
        return CalcValue::number(vb::CheckedDouble(r));
    }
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
