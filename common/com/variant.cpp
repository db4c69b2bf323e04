#include "common/com/variant.h"
#include "common/vb/dates.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/com/unknown.h"
#include "common/text/filename.h"

namespace dorn::com {

// ---- Date ------------------------------------------------------------------------------

namespace {

// Both limits are day serials, with the time of day as the fraction. changeType checks them when
// it makes a VT_DATE; the Variant(Date) constructor does not.
constexpr double kMinDate = -657434.0;  // 0100-01-01
constexpr double kMaxDate = 2958465.999999;  // 9999-12-31 23:59:59

}  // namespace

// Leaves out untouched when makeDate rejects the parts, so parseDate can pass its result straight
// on.
bool Date::fromParts(int year, int month, int day, int hour, int minute, int second, Date& out) {
    const auto d = vb::makeDate({year, month, day, hour, minute, second});
    if (!d) return false;
    out.value = d->serial;
    return true;
}

void Date::toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
    const vb::DateParts p = vb::dateParts(vb::Date{value});
    year = p.year, month = p.month, day = p.day, hour = p.hour, minute = p.minute, second = p.second;
}

// Picks one of three layouts: time alone, date with time, or date alone. Serial 0.5 gives
// "12:00:00", while serial 0 has no time and so prints as a date, not as an empty string.
std::string formatDate(Date d) {
    int y, mo, da, h, mi, s;
    d.toParts(y, mo, da, h, mi, s);
    char buf[48];
    bool hasTime = h || mi || s;
    // trunc drops the fraction, so any value strictly between -1 and 1 counts as day zero and
    // prints without a date.
    if (std::trunc(d.value) == 0 && hasTime)
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, s);
    else if (hasTime)
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", y, mo, da, h, mi, s);
    else
        std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", y, mo, da);
    return buf;
}

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads up to maxDigits digits from the front of s and consumes them. Extra digits stay in s, so
// the caller's separator test rejects them: with a limit of 4, "36526" yields 3652 and leaves "6".
// The callers' limits of 2 and 4 also keep v far from overflow. On failure s and out are
// unchanged.
bool parseUInt(std::string_view& s, int& out, size_t maxDigits) {
    size_t n = 0;
    int v = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
    if (n == 0) return false;
    s.remove_prefix(n);
    out = v;
    return true;
}

// "yyyy/mm/dd", "yyyy-mm-dd", either with " hh:mm[:ss]"; or "hh:mm[:ss]" alone.
bool parseDate(std::string_view s, Date& out) {
    s = trimBlanks(s);
    // Day zero of the serial count, so a time without a date becomes a pure fraction: "12:00"
    // gives 0.5.
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, sec = 0;
    std::string_view t = s;
    int a;
    // The first number may be a year or an hour; the character after it decides which.
    if (!parseUInt(t, a, 4)) return false;
    if (!t.empty() && (t[0] == '/' || t[0] == '-')) {
        char sep = t[0];
        y = a;
        t.remove_prefix(1);
        // The second separator must match the first, so "2024/01-05" is refused.
        if (!parseUInt(t, mo, 2) || t.empty() || t[0] != sep) return false;
        t.remove_prefix(1);
        if (!parseUInt(t, d, 2)) return false;
        t = trimBlanks(t);
        if (t.empty()) return Date::fromParts(y, mo, d, 0, 0, 0, out);
        if (!parseUInt(t, h, 2)) return false;
    } else {
        h = a;
    }
    // Also turns away a plain number such as "5", which has neither date separator nor colon. That
    // lets the VT_DATE case of changeType go on to read it as a serial.
    if (t.empty() || t[0] != ':') return false;
    t.remove_prefix(1);
    if (!parseUInt(t, mi, 2)) return false;
    if (!t.empty() && t[0] == ':') {
        t.remove_prefix(1);
        if (!parseUInt(t, sec, 2)) return false;
    }
    if (!trimBlanks(t).empty()) return false;
    return Date::fromParts(y, mo, d, h, mi, sec, out);
}

// A number written with '.', an optional sign and exponent, or "&H" hexadecimal.
bool parseNumber(std::string_view s, double& out) {
    s = trimBlanks(s);
    if (s.empty()) return false;
    // The size test demands at least one digit after the prefix; "&H" alone falls through to the
    // decimal parser and fails there.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
        uint32_t v = 0;
        auto r = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        // The whole text must be consumed, so "&H1G" is an error rather than 1.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
        // Up to four digits are a 16-bit Integer, up to eight a 32-bit Long, as VB reads them.
        size_t digits = s.size() - 2;
        if (digits > 8) return false;
        // The digit count, not the value, picks the width: "&HFFFF" is -1, but "&H0FFFF" has five
        // digits and is 65535.
        out = digits <= 4 ? static_cast<double>(static_cast<int16_t>(v))
                          : static_cast<double>(static_cast<int32_t>(v));
        return true;
    }
    // from_chars accepts a leading minus but no plus, so the plus is dropped here.
    if (s[0] == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
    // from_chars also reads words such as "inf" and "nan"; these are not numbers to a script.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace

// Writes v with at most the given number of significant digits and no trailing zeros, in fixed or
// exponent form, whichever the general format picks. With 15 digits 0.1 gives "0.1" and 1e20 gives
// "1E+20".
std::string formatDouble(double v, int digits) {
    // Catches negative zero too, which would otherwise print as "-0".
    if (v == 0) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::string s(buf, r.ptr);
    for (auto& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Currency is an integer count of ten-thousandths, so the text is exact and no double is involved:
// -12500 becomes "-1.2500" and then "-1.25".
std::string formatCurrency(Currency c) {
    // Negating in unsigned arithmetic keeps the lowest int64_t value valid; its positive
    // counterpart does not fit the signed type.
    uint64_t mag = c.scaled < 0 ? 0 - static_cast<uint64_t>(c.scaled) : static_cast<uint64_t>(c.scaled);
    char buf[40];
    int n = std::snprintf(buf, sizeof buf, "%s%llu.%04u", c.scaled < 0 ? "-" : "",
                          static_cast<unsigned long long>(mag / 10000), static_cast<unsigned>(mag % 10000));
    while (n > 0 && buf[n - 1] == '0') --n;
    // The point has stopped the zero stripping above, so 100000 goes from "10.0000" to "10." to
    // "10" and keeps the zero of its whole part.
    if (n > 0 && buf[n - 1] == '.') --n;
    return std::string(buf, static_cast<size_t>(n));
}

// The table is indexed by the base type number, so its order must follow the VT_ values. Flags are
// added around the name, as in "BYREF I4[]", and a number past the table prints as "VT" with its
// digits.
std::string varTypeName(VARTYPE vt) {
    static const char* names[] = {"EMPTY", "NULL",     "I2",    "I4",   "R4",     "R8",     "CY",
                                  "DATE",  "BSTR",     "DISPATCH", "ERROR", "BOOL", "VARIANT"};
    VARTYPE base = vt & VT_TYPEMASK;
    std::string s = base < std::size(names) ? names[base] : "VT" + std::to_string(base);
    if (vt & VT_ARRAY) s += "[]";
    if (vt & VT_BYREF) s = "BYREF " + s;
    return s;
}

// ---- Variant ---------------------------------------------------------------------------

Variant::Variant() noexcept = default;
// The integer, Boolean, currency and error types share the int64_t alternative, and R4, R8 and
// DATE share double. The tag alone tells them apart, so each constructor sets both.
Variant::Variant(int16_t v) : vt_(VT_I2), s_(int64_t{v}) {}
Variant::Variant(int32_t v) : vt_(VT_I4), s_(int64_t{v}) {}
Variant::Variant(float v) : vt_(VT_R4), s_(double{v}) {}
Variant::Variant(double v) : vt_(VT_R8), s_(v) {}
// Stores the VARIANT_BOOL constants rather than 0 and 1; fromBool keeps whatever raw value it is
// given.
Variant::Variant(bool v) : vt_(VT_BOOL), s_(int64_t{v ? VARIANT_TRUE : VARIANT_FALSE}) {}
Variant::Variant(std::string v) : vt_(VT_BSTR), s_(std::move(v)) {}
Variant::Variant(std::string_view v) : vt_(VT_BSTR), s_(std::string(v)) {}
// A null pointer becomes an empty string, since std::string cannot be built from null.
Variant::Variant(const char* v) : vt_(VT_BSTR), s_(std::string(v ? v : "")) {}
Variant::Variant(Currency v) : vt_(VT_CY), s_(v.scaled) {}
Variant::Variant(Date v) : vt_(VT_DATE), s_(v.value) {}
Variant::Variant(IDispatch* v) : vt_(VT_DISPATCH), s_(ComPtr<IDispatch>(v)) {}
Variant::Variant(const ComPtr<IDispatch>& v) : vt_(VT_DISPATCH), s_(v) {}
// The tag combines the array flag with the element type, so an array of I4 and an array of R8 are
// different types to changeType and to the comparison.
Variant::Variant(SafeArray v)
    : vt_(static_cast<VARTYPE>(VT_ARRAY | v.elementType())),
      s_(std::make_unique<SafeArray>(std::move(v))) {}

Variant Variant::null() {
    Variant v;
    v.vt_ = VT_NULL;
    return v;
}

Variant Variant::error(HRESULT code) {
    Variant v;
    v.vt_ = VT_ERROR;
    v.s_ = int64_t{code.value};
    return v;
}

Variant Variant::fromBool(VARIANT_BOOL raw) {
    Variant v;
    v.vt_ = VT_BOOL;
    v.s_ = int64_t{raw};
    return v;
}

// Holds a plain pointer to target and owns nothing, so target must outlive this reference and its
// copies. A value assigned through it keeps its own type.
Variant Variant::ref(Variant& target) {
    Variant v;
    v.vt_ = VT_BYREF | VT_VARIANT;
    v.s_ = RefTarget{&target};
    return v;
}

// Points straight at the end of target's reference chain and records the type found there now.
// assign later converts to that recorded type, even if the target has changed type since.
Variant Variant::typedRef(Variant& target) {
    Variant v;
    v.vt_ = static_cast<VARTYPE>(VT_BYREF | target.deref().type());
    v.s_ = RefTarget{&target.deref()};
    return v;
}

// Copies an array in depth, because its unique_ptr cannot be shared. A reference copies its
// pointer, so both copies write to the same target.
Variant::Variant(const Variant& o) : vt_(o.vt_) {
    if (auto* a = std::get_if<std::unique_ptr<SafeArray>>(&o.s_))
        s_ = std::make_unique<SafeArray>(**a);
    else if (auto* r = std::get_if<RefTarget>(&o.s_))
        s_ = *r;
    else
        std::visit(
            [this](const auto& x) {
                using X = std::decay_t<decltype(x)>;
                // The array case was handled above, but visit compiles this lambda for every
                // alternative, and assigning a unique_ptr from a const one would not compile.
                if constexpr (!std::is_same_v<X, std::unique_ptr<SafeArray>>) s_ = x;
            },
            o.s_);
}

// The source is reset to VT_EMPTY with monostate, since a moved-from string or array pointer under
// its old tag would break the accessors.
Variant::Variant(Variant&& o) noexcept : vt_(std::exchange(o.vt_, VT_EMPTY)), s_(std::move(o.s_)) {
    o.s_ = std::monostate{};
}

Variant& Variant::operator=(const Variant& o) {
    if (this != &o) {
        // Copying first means a failed allocation leaves this value intact, and o may be an
        // element of the array that is about to be replaced.
        Variant copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Variant& Variant::operator=(Variant&& o) noexcept {
    if (this != &o) {
        // o may live inside what this holds (an element of this array): take it first.
        Storage s = std::move(o.s_);
        // All reads and writes of o come before s_ is replaced: with v = std::move(element of v),
        // replacing s_ destroys the array and o with it.
        VARTYPE vt = std::exchange(o.vt_, VT_EMPTY);
        o.s_ = std::monostate{};
        s_ = std::move(s);
        vt_ = vt;
    }
    return *this;
}

Variant::~Variant() = default;

VARTYPE Variant::type() const { return vt_; }


// The typed accessors do not convert. A value of another type, including a reference to the right
// one, reads as zero, so callers use deref or changeType first.
int16_t Variant::i2() const { return vt_ == VT_I2 ? static_cast<int16_t>(std::get<int64_t>(s_)) : 0; }
int32_t Variant::i4() const { return vt_ == VT_I4 ? static_cast<int32_t>(std::get<int64_t>(s_)) : 0; }
float Variant::r4() const { return vt_ == VT_R4 ? static_cast<float>(std::get<double>(s_)) : 0.0f; }
double Variant::r8() const { return vt_ == VT_R8 ? std::get<double>(s_) : 0.0; }
VARIANT_BOOL Variant::boolVal() const {
    return vt_ == VT_BOOL ? static_cast<VARIANT_BOOL>(std::get<int64_t>(s_)) : VARIANT_FALSE;
}
// Returns a reference into this value, valid until it is changed or destroyed; on another type it
// refers to a shared empty string.
const std::string& Variant::bstr() const {
    static const std::string empty;
    return vt_ == VT_BSTR ? std::get<std::string>(s_) : empty;
}
Currency Variant::cy() const { return vt_ == VT_CY ? Currency{std::get<int64_t>(s_)} : Currency{}; }
Date Variant::date() const { return vt_ == VT_DATE ? Date{std::get<double>(s_)} : Date{}; }
IDispatch* Variant::dispatch() const {
    return vt_ == VT_DISPATCH ? std::get<ComPtr<IDispatch>>(s_).get() : nullptr;
}
HRESULT Variant::scode() const {
    return vt_ == VT_ERROR ? HRESULT(static_cast<int32_t>(std::get<int64_t>(s_))) : S_OK;
}
const SafeArray& Variant::array() const {
    static const SafeArray empty;
    if (auto* a = std::get_if<std::unique_ptr<SafeArray>>(&s_)) return **a;
    return empty;
}
// Unlike the const overload, this one can change the value: whatever non-array it held is
// discarded.
SafeArray& Variant::array() {
    if (auto* a = std::get_if<std::unique_ptr<SafeArray>>(&s_)) return **a;
    // Not an array: become an empty array of variants rather than hand out a stray.
    *this = Variant(SafeArray());
    return *std::get<std::unique_ptr<SafeArray>>(s_);
}

Variant* Variant::target() const {
    if (auto* r = std::get_if<RefTarget>(&s_)) return r->target;
    return nullptr;
}

// Follows references for at most 16 steps, so a variant that refers to itself cannot loop forever.
// If the limit is hit the result is still a reference, which changeType reports as E_POINTER.
const Variant& Variant::deref() const {
    const Variant* v = this;
    for (int i = 0; i < 16 && v->isByRef() && v->target(); ++i) v = v->target();
    return *v;
}

Variant& Variant::deref() { return const_cast<Variant&>(static_cast<const Variant*>(this)->deref()); }

// Writes to this value itself, or through it when it is a reference. For a typed reference the
// value is converted first: "12" assigned to a reference to an I4 stores I4 12, while "abc"
// returns DISP_E_TYPEMISMATCH and the target keeps its old value.
HRESULT Variant::assign(const Variant& value) {
    if (!isByRef()) {
        *this = value.deref();
        return S_OK;
    }
    Variant* t = target();
    if (!t) return E_POINTER;
    VARTYPE want = vt_ & ~VT_BYREF;
    // An untyped reference imposes no type, so the end of the chain takes the value with the
    // value's own type.
    if (want == VT_VARIANT) return t->deref().assign(value);
    Variant converted;
    HRESULT hr = value.changeType(want, converted);
    if (FAILED(hr)) return hr;
    t->deref() = std::move(converted);
    return S_OK;
}

// ---- coercion --------------------------------------------------------------------------

namespace {

// Gives the numeric reading of a value. Null, errors, objects and arrays have none and return
// DISP_E_TYPEMISMATCH.
HRESULT toDouble(const Variant& v, double& out) {
    switch (v.type()) {
    case VT_EMPTY: out = 0; return S_OK;
    case VT_I2: out = v.i2(); return S_OK;
    case VT_I4: out = v.i4(); return S_OK;
    case VT_R4: out = v.r4(); return S_OK;
    case VT_R8: out = v.r8(); return S_OK;
    case VT_CY: out = v.cy().toDouble(); return S_OK;
    case VT_DATE: out = v.date().value; return S_OK;
    // True is -1, as in VB, so a Boolean converted to a number and back keeps its meaning.
    case VT_BOOL: out = v.boolean() ? -1 : 0; return S_OK;
    case VT_BSTR: {
        // Tries a number first, then the Boolean words, then a date. The order is unambiguous
        // because parseNumber must consume the whole text: "2024/01/05" stops at the slash and
        // goes on to parseDate.
        if (parseNumber(v.bstr(), out)) return S_OK;
        std::string_view t = trimBlanks(v.bstr());
        if (text::equalsNoCase(t, "true")) { out = -1; return S_OK; }
        if (text::equalsNoCase(t, "false")) { out = 0; return S_OK; }
        Date d;
        if (parseDate(t, d)) { out = d.value; return S_OK; }
        return DISP_E_TYPEMISMATCH;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

// Converts to a whole number within lo and hi, both inclusive, rounding halves to the even
// neighbour.
HRESULT toInteger(const Variant& v, double lo, double hi, int64_t& out) {
    if (v.type() == VT_I2 || v.type() == VT_I4 || v.type() == VT_BOOL || v.type() == VT_EMPTY) {
        double d;
        toDouble(v, d);
        if (d < lo || d > hi) return DISP_E_OVERFLOW;
        out = static_cast<int64_t>(d);
        return S_OK;
    }
    if (v.type() == VT_CY) {
        // Round the four decimals half to even in integer arithmetic.
        int64_t s = v.cy().scaled;
        // Division truncates toward zero, so r carries the sign of the amount. 2.5 is 25000, with
        // q 2 and r 5000, and stays 2; 3.5 has an odd q and becomes 4; -1.5 has q -1 and becomes
        // -2.
        int64_t q = s / 10000, r = s % 10000;
        if (r > 5000 || (r == 5000 && (q & 1))) ++q;
        if (r < -5000 || (r == -5000 && (q & 1))) --q;
        if (q < lo || q > hi) return DISP_E_OVERFLOW;
        out = q;
        return S_OK;
    }
    double d;
    HRESULT hr = toDouble(v, d);
    if (FAILED(hr)) return hr;
    d = std::nearbyint(d);  // the default rounding mode: half to even
    // Tested after rounding, so for an I2 32767.4 fits and 32767.5 overflows. Written as a
    // negation so that NaN, which fails both comparisons, is refused before the cast.
    if (!(d >= lo && d <= hi)) return DISP_E_OVERFLOW;
    out = static_cast<int64_t>(d);
    return S_OK;
}

HRESULT toText(const Variant& v, std::string& out) {
    switch (v.type()) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_I2: out = std::to_string(v.i2()); return S_OK;
    case VT_I4: out = std::to_string(v.i4()); return S_OK;
    // Seven digits are what a float can hold; with 15 the float 0.1 would show as
    // 0.100000001490116.
    case VT_R4: out = formatDouble(v.r4(), 7); return S_OK;
    case VT_R8: out = formatDouble(v.r8(), 15); return S_OK;
    case VT_CY: out = formatCurrency(v.cy()); return S_OK;
    case VT_DATE: out = formatDate(v.date()); return S_OK;
    case VT_BOOL: out = v.boolean() ? "True" : "False"; return S_OK;
    case VT_BSTR: out = v.bstr(); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

}  // namespace

// Converts the value behind any references to type vt. Each branch finishes its work before it
// assigns out, so a failed conversion leaves out alone and out may be this same variant.
HRESULT Variant::changeType(VARTYPE vt, Variant& out) const {
    const Variant& v = deref();
    if (v.isByRef()) return E_POINTER;  // a dangling or too deep reference chain
    // An exact type match is copied without a round trip through double or text, so a Currency or
    // an error code stays exact.
    if (vt == VT_VARIANT || vt == v.vt_) {
        out = v;
        return S_OK;
    }
    if (vt & VT_ARRAY) {
        if (!v.isArray()) return DISP_E_TYPEMISMATCH;
        SafeArray a;
        // Converts element by element, and one bad element fails the whole array. An array and a
        // single value do not convert into each other.
        HRESULT hr = v.array().convertTo(vt & VT_TYPEMASK, a);
        if (FAILED(hr)) return hr;
        out = Variant(std::move(a));
        return S_OK;
    }
    if (v.isArray()) return DISP_E_TYPEMISMATCH;
    // Null does not quietly become 0, False or an empty string; even VT_EMPTY is refused.
    if (v.vt_ == VT_NULL && vt != VT_NULL) return DISP_E_TYPEMISMATCH;
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_EMPTY: out = Variant(); return S_OK;
    case VT_NULL: out = Variant::null(); return S_OK;
    case VT_I2: {
        int64_t i;
        hr = toInteger(v, -32768, 32767, i);
        if (SUCCEEDED(hr)) out = Variant(static_cast<int16_t>(i));
        return hr;
    }
    case VT_I4: {
        int64_t i;
        hr = toInteger(v, -2147483648.0, 2147483647.0, i);
        if (SUCCEEDED(hr)) out = Variant(static_cast<int32_t>(i));
        return hr;
    }
    case VT_R4: {
        double d;
        hr = toDouble(v, d);
        if (FAILED(hr)) return hr;
        // Must come before the cast, because converting a double beyond the float range is
        // undefined. 1e39 overflows here.
        if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out = Variant(static_cast<float>(d));
        return S_OK;
    }
    case VT_R8: {
        double d;
        hr = toDouble(v, d);
        if (SUCCEEDED(hr)) out = Variant(d);
        return hr;
    }
    case VT_CY: {
        double d;
        hr = toDouble(v, d);
        if (FAILED(hr)) return hr;
        // Scales to ten-thousandths and rounds there: 1.23456 becomes 12345.6, then 12346, which
        // is 1.2346.
        d = std::nearbyint(d * 10000.0);
        // The limit is 2 to the 63rd as a double. The strict comparison keeps the cast in range,
        // and the negated form also refuses NaN.
        if (!(std::fabs(d) < 9.2233720368547758e18)) return DISP_E_OVERFLOW;
        out = Variant(Currency{static_cast<int64_t>(d)});
        return S_OK;
    }
    case VT_DATE: {
        Date dt;
        if (v.vt_ == VT_BSTR) {
            // Text is tried as a date first and then as a serial number: "36526" is no date in the
            // accepted forms, so it is read as day 36526. The words "true" and "false" are refused
            // here, although a Boolean value converts.
            if (!parseDate(v.bstr(), dt)) {
                double d;
                if (!parseNumber(v.bstr(), d)) return DISP_E_TYPEMISMATCH;
                dt.value = d;
            }
        } else {
            hr = toDouble(v, dt.value);
            if (FAILED(hr)) return hr;
        }
        if (dt.value < kMinDate || dt.value > kMaxDate) return DISP_E_OVERFLOW;
        out = Variant(dt);
        return S_OK;
    }
    case VT_BOOL: {
        if (v.vt_ == VT_BSTR) {
            std::string_view t = trimBlanks(v.bstr());
            if (text::equalsNoCase(t, "true")) { out = Variant(true); return S_OK; }
            if (text::equalsNoCase(t, "false")) { out = Variant(false); return S_OK; }
        }
        double d;
        hr = toDouble(v, d);
        // Compares without rounding, so 0.5 is True even though it becomes 0 as an integer.
        if (SUCCEEDED(hr)) out = Variant(d != 0);
        return hr;
    }
    case VT_BSTR: {
        std::string s;
        hr = toText(v, s);
        if (SUCCEEDED(hr)) out = Variant(std::move(s));
        return hr;
    }
    case VT_DISPATCH:
        // An empty value reads as Nothing; nothing else is an object.
        if (v.vt_ == VT_EMPTY) {
            // The cast selects the IDispatch* constructor; a bare nullptr would also match const
            // char*.
            out = Variant(static_cast<IDispatch*>(nullptr));
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VT_ERROR: return DISP_E_TYPEMISMATCH;
    default: return DISP_E_BADVARTYPE;
    }
}

// Compares without coercion, so I2 1 and I4 1 differ. Arrays compare by content rather than by
// pointer, and references are equal when they point at the same variant, whatever it holds.
bool operator==(const Variant& a, const Variant& b) {
    if (a.vt_ != b.vt_) return false;
    if (a.isArray()) return a.array() == b.array();
    if (a.isByRef()) return a.target() == b.target();
    return a.s_ == b.s_;
}

// ---- SafeArray -------------------------------------------------------------------------

namespace {
// The initial element of a new or grown array. It carries the element type itself, so an I4 array
// starts with I4 zeros; an array of variants starts with empty values.
Variant zeroOf(VARTYPE vt) {
    switch (vt) {
    case VT_I2: return Variant(int16_t{0});
    case VT_I4: return Variant(int32_t{0});
    case VT_R4: return Variant(0.0f);
    case VT_R8: return Variant(0.0);
    case VT_CY: return Variant(Currency{});
    case VT_DATE: return Variant(Date{});
    case VT_BSTR: return Variant(std::string());
    case VT_DISPATCH: return Variant(static_cast<IDispatch*>(nullptr));
    case VT_ERROR: return Variant::error(S_OK);
    case VT_BOOL: return Variant(false);
    default: return Variant();
    }
}
}  // namespace

// Masks off the array and reference flags, so elements are single values.
SafeArray::SafeArray(VARTYPE elementType, size_t count, int32_t lowerBound)
    : elementType_(elementType & VT_TYPEMASK), lowerBound_(lowerBound), elements_(count, zeroOf(elementType & VT_TYPEMASK)) {}

HRESULT SafeArray::get(int32_t index, Variant& out) const {
    // The subtraction is done in 64 bits: index 2147483647 with lower bound -1 would overflow 32.
    // With lower bound 1 and three elements, indexes 1 to 3 map to offsets 0 to 2.
    int64_t off = int64_t{index} - lowerBound_;
    if (off < 0 || off >= static_cast<int64_t>(elements_.size())) return DISP_E_BADINDEX;
    out = elements_[static_cast<size_t>(off)];
    return S_OK;
}

HRESULT SafeArray::put(int32_t index, const Variant& value) {
    int64_t off = int64_t{index} - lowerBound_;
    if (off < 0 || off >= static_cast<int64_t>(elements_.size())) return DISP_E_BADINDEX;
    Variant v;
    // Keeps each element in the array's type: "7" put into an I4 array is stored as I4 7. In an
    // array of variants the value keeps its type, but a reference is replaced by a copy of what it
    // refers to.
    HRESULT hr = value.changeType(elementType_, v);
    if (FAILED(hr)) return hr;
    elements_[static_cast<size_t>(off)] = std::move(v);
    return S_OK;
}

// Shrinking drops elements from the end and growing adds zero values there; the lower bound stays,
// so existing indexes keep their elements.
void SafeArray::resize(size_t count) { elements_.resize(count, zeroOf(elementType_)); }

HRESULT SafeArray::convertTo(VARTYPE elementType, SafeArray& out) const {
    // Builds the result apart from out, so a failing element leaves out unchanged and out may be
    // this array.
    SafeArray r(elementType, 0, lowerBound_);
    r.elements_.reserve(elements_.size());
    for (const auto& e : elements_) {
        Variant v;
        HRESULT hr = e.changeType(r.elementType_, v);
        if (FAILED(hr)) return hr;
        r.elements_.push_back(std::move(v));
    }
    out = std::move(r);
    return S_OK;
}

bool operator==(const SafeArray& a, const SafeArray& b) {
    return a.elementType_ == b.elementType_ && a.lowerBound_ == b.lowerBound_ && a.elements_ == b.elements_;
}

// ---- variantTo -------------------------------------------------------------------------

namespace {
// Shared body of the variantTo overloads. The getter must match vt, since an accessor of another
// type would return zero without an error.
template <class T, class Get>
HRESULT convert(const Variant& v, VARTYPE vt, T& out, Get get) {
    Variant c;
    HRESULT hr = v.changeType(vt, c);
    if (SUCCEEDED(hr)) out = get(c);
    return hr;
}
}  // namespace

HRESULT variantTo(const Variant& v, int16_t& out) { return convert(v, VT_I2, out, [](const Variant& c) { return c.i2(); }); }
HRESULT variantTo(const Variant& v, int32_t& out) { return convert(v, VT_I4, out, [](const Variant& c) { return c.i4(); }); }
HRESULT variantTo(const Variant& v, float& out) { return convert(v, VT_R4, out, [](const Variant& c) { return c.r4(); }); }
HRESULT variantTo(const Variant& v, double& out) { return convert(v, VT_R8, out, [](const Variant& c) { return c.r8(); }); }
HRESULT variantTo(const Variant& v, bool& out) { return convert(v, VT_BOOL, out, [](const Variant& c) { return c.boolean(); }); }
HRESULT variantTo(const Variant& v, std::string& out) {
    // Text is copied straight from the source, which saves the intermediate Variant and a second
    // copy of the string.
    if (v.deref().type() == VT_BSTR) {
        out = v.deref().bstr();
        return S_OK;
    }
    return convert(v, VT_BSTR, out, [](const Variant& c) { return c.bstr(); });
}
HRESULT variantTo(const Variant& v, Currency& out) { return convert(v, VT_CY, out, [](const Variant& c) { return c.cy(); }); }
HRESULT variantTo(const Variant& v, Date& out) { return convert(v, VT_DATE, out, [](const Variant& c) { return c.date(); }); }
// An empty value succeeds with a null pointer, so the caller must test out as well as the result.
HRESULT variantTo(const Variant& v, ComPtr<IDispatch>& out) {
    return convert(v, VT_DISPATCH, out, [](const Variant& c) { return ComPtr<IDispatch>(c.dispatch()); });
}
// Takes the array as it is, with its element type and lower bound; convertTo is the way to change
// the elements.
HRESULT variantTo(const Variant& v, SafeArray& out) {
    const Variant& d = v.deref();
    if (!d.isArray()) return DISP_E_TYPEMISMATCH;
    out = d.array();
    return S_OK;
}
// Strips the reference, so out gets its own copy and later writes to the source do not reach it.
HRESULT variantTo(const Variant& v, Variant& out) {
    out = v.deref();
    return S_OK;
}

}  // namespace dorn::com
