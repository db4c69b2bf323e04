#pragma once
// The automation value: what travels through a dispatch call as an argument or result.
//
//   Variant()               VT_EMPTY            Variant::null()        VT_NULL
//   Variant(int16_t)        VT_I2               Variant(int32_t / int) VT_I4
//   Variant(float)          VT_R4               Variant(double)        VT_R8
//   Variant(bool)           VT_BOOL (held as VARIANT_BOOL: True -1, False 0)
//   Variant(std::string)    VT_BSTR (UTF-8 text; the BSTR of the interface)
//   Variant(Date{...})      VT_DATE             Variant(Currency{...}) VT_CY
//   Variant(IDispatch*)     VT_DISPATCH (holds a reference); Variant(nullptr) is Nothing
//   Variant(SafeArray)      VT_ARRAY | element type (one dimension, any lower bound)
//   Variant::error(hr)      VT_ERROR; Variant::missing() is the "argument left out" value
//   Variant::ref(v)         VT_BYREF | VT_VARIANT: refers to the caller's variable v
//   Variant::typedRef(v)    VT_BYREF | v.type(): a variable of fixed type (writes coerce)
//
// Copies are deep (an array is copied with its elements); move a large array instead.
// A by-reference value does not own its target: the target must outlive it.
// changeType() is the coercion automation callers rely on (VariantChangeType): numbers
// round half to even, out-of-range gives DISP_E_OVERFLOW, text that is no number
// DISP_E_TYPEMISMATCH; numbers are read and written with '.' whatever the locale.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/com/comptr.h"
#include "common/com/hresult.h"

namespace dorn::com {

class IDispatch;
class SafeArray;

using VARTYPE = uint16_t;
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,  // only as an array element type or by reference
    VT_TYPEMASK = 0x0FFF,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

using VARIANT_BOOL = int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Fixed point with four decimals: the value times 10000.
struct Currency {
    int64_t scaled = 0;
    double toDouble() const { return static_cast<double>(scaled) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

// Days since 1899-12-30; the fraction is the time of day.
struct Date {
    double value = 0;
    // From a calendar date and time; out-of-range parts give false.
    static bool fromParts(int year, int month, int day, int hour, int minute, int second, Date& out);
    void toParts(int& year, int& month, int& day, int& hour, int& minute, int& second) const;
    friend bool operator==(Date, Date) = default;
};

// "I4", "BSTR", "R8[]" (an array of R8), "VARIANT" ...
std::string varTypeName(VARTYPE vt);

class Variant {
public:
    Variant() noexcept;
    Variant(int16_t v);
    Variant(int32_t v);
    Variant(float v);
    Variant(double v);
    Variant(bool v);
    Variant(std::string v);
    Variant(std::string_view v);
    Variant(const char* v);
    Variant(Currency v);
    Variant(Date v);
    Variant(IDispatch* v);
    Variant(std::nullptr_t) : Variant(static_cast<IDispatch*>(nullptr)) {}  // Nothing
    Variant(const ComPtr<IDispatch>& v);
    Variant(SafeArray v);
    static Variant null();
    static Variant error(HRESULT code);
    static Variant missing() { return error(DISP_E_PARAMNOTFOUND); }
    static Variant fromBool(VARIANT_BOOL raw);  // any non-zero raw value is kept as given
    static Variant ref(Variant& target);
    static Variant typedRef(Variant& target);

    Variant(const Variant& o);
    Variant(Variant&& o) noexcept;
    Variant& operator=(const Variant& o);
    Variant& operator=(Variant&& o) noexcept;
    ~Variant();

    // The type with its VT_BYREF and VT_ARRAY bits.
    VARTYPE type() const;
    bool isEmpty() const { return vt_ == VT_EMPTY; }
    bool isNull() const { return vt_ == VT_NULL; }
    bool isByRef() const { return vt_ & VT_BYREF; }
    bool isArray() const { return vt_ & VT_ARRAY; }
    bool isMissing() const { return vt_ == VT_ERROR && scode() == DISP_E_PARAMNOTFOUND; }

    // The held value; the type must be the accessor's own (plain, not by reference);
    // another type answers the type's zero.
    int16_t i2() const;
    int32_t i4() const;
    float r4() const;
    double r8() const;
    VARIANT_BOOL boolVal() const;
    bool boolean() const { return boolVal() != 0; }
    const std::string& bstr() const;
    Currency cy() const;
    Date date() const;
    IDispatch* dispatch() const;
    HRESULT scode() const;
    const SafeArray& array() const;
    SafeArray& array();

    // The variable a by-reference value refers to (nullptr for other values).
    Variant* target() const;
    // This value, or what a by-reference value (or a chain of them) refers to.
    const Variant& deref() const;
    Variant& deref();
    // Stores through a by-reference value (coercing for a typed reference); a plain
    // value is simply replaced.
    HRESULT assign(const Variant& value);

    // Coerces the value (following references) to the plain type vt, which may carry
    // VT_ARRAY. VT_VARIANT gives the value itself.
    HRESULT changeType(VARTYPE vt, Variant& out) const;

    // Same type and same value (arrays element by element; dispatch by identity).
    friend bool operator==(const Variant& a, const Variant& b);

private:
    struct RefTarget {
        Variant* target;
        friend bool operator==(RefTarget, RefTarget) = default;
    };
    using Storage = std::variant<std::monostate, int64_t, double, std::string, ComPtr<IDispatch>,
                                 std::unique_ptr<SafeArray>, RefTarget>;
    VARTYPE vt_ = VT_EMPTY;
    Storage s_;
};

// One-dimensional array with a lower bound. Every element has the element type (any
// type when the element type is VT_VARIANT); put() coerces to it.
class SafeArray {
public:
    SafeArray() = default;
    explicit SafeArray(VARTYPE elementType, size_t count = 0, int32_t lowerBound = 0);
    template <class T>
    static SafeArray from(const std::vector<T>& values, int32_t lowerBound = 0);

    VARTYPE elementType() const { return elementType_; }
    int32_t lowerBound() const { return lowerBound_; }
    // lowerBound - 1 for an empty array, as UBound answers.
    int32_t upperBound() const { return lowerBound_ + static_cast<int32_t>(elements_.size()) - 1; }
    size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }

    // By index (lowerBound .. upperBound): DISP_E_BADINDEX outside.
    HRESULT get(int32_t index, Variant& out) const;
    HRESULT put(int32_t index, const Variant& value);
    // By offset from the first element, unchecked; keep the element type when writing.
    const Variant& operator[](size_t offset) const { return elements_[offset]; }
    Variant& operator[](size_t offset) { return elements_[offset]; }
    const std::vector<Variant>& elements() const { return elements_; }
    // Grows with zero elements of the element type, or shrinks (ReDim Preserve).
    void resize(size_t count);
    // Every element coerced to T (see variantTo); the first failure is returned.
    template <class T>
    HRESULT toVector(std::vector<T>& out) const;
    // The array with its elements coerced to another element type.
    HRESULT convertTo(VARTYPE elementType, SafeArray& out) const;

    friend bool operator==(const SafeArray& a, const SafeArray& b);

private:
    VARTYPE elementType_ = VT_VARIANT;
    int32_t lowerBound_ = 0;
    std::vector<Variant> elements_;
};

// C++ types that convert to and from a Variant: int16_t (I2), int32_t (I4), float (R4),
// double (R8), bool (BOOL), std::string (BSTR), Currency (CY), Date (DATE),
// ComPtr<IDispatch> (DISPATCH), SafeArray (any array), Variant (anything) and
// std::vector<T> of those (an array, any lower bound).
template <class T>
struct VariantType;
template <> struct VariantType<int16_t> { static constexpr VARTYPE vt = VT_I2; };
template <> struct VariantType<int32_t> { static constexpr VARTYPE vt = VT_I4; };
template <> struct VariantType<float> { static constexpr VARTYPE vt = VT_R4; };
template <> struct VariantType<double> { static constexpr VARTYPE vt = VT_R8; };
template <> struct VariantType<bool> { static constexpr VARTYPE vt = VT_BOOL; };
template <> struct VariantType<std::string> { static constexpr VARTYPE vt = VT_BSTR; };
template <> struct VariantType<Currency> { static constexpr VARTYPE vt = VT_CY; };
template <> struct VariantType<Date> { static constexpr VARTYPE vt = VT_DATE; };
template <> struct VariantType<ComPtr<IDispatch>> { static constexpr VARTYPE vt = VT_DISPATCH; };
template <> struct VariantType<Variant> { static constexpr VARTYPE vt = VT_VARIANT; };
template <> struct VariantType<SafeArray> { static constexpr VARTYPE vt = VT_ARRAY | VT_VARIANT; };
template <class T>
struct VariantType<std::vector<T>> { static constexpr VARTYPE vt = VT_ARRAY | VariantType<T>::vt; };

// Coerces v (following references) into out; out is unchanged on failure.
HRESULT variantTo(const Variant& v, int16_t& out);
HRESULT variantTo(const Variant& v, int32_t& out);
HRESULT variantTo(const Variant& v, float& out);
HRESULT variantTo(const Variant& v, double& out);
HRESULT variantTo(const Variant& v, bool& out);
HRESULT variantTo(const Variant& v, std::string& out);
HRESULT variantTo(const Variant& v, Currency& out);
HRESULT variantTo(const Variant& v, Date& out);
HRESULT variantTo(const Variant& v, ComPtr<IDispatch>& out);
HRESULT variantTo(const Variant& v, SafeArray& out);  // DISP_E_TYPEMISMATCH unless an array
HRESULT variantTo(const Variant& v, Variant& out);    // the value, references followed
template <class T>
HRESULT variantTo(const Variant& v, std::vector<T>& out) {
    const Variant& d = v.deref();
    if (!d.isArray()) return DISP_E_TYPEMISMATCH;
    return d.array().toVector(out);
}

inline Variant toVariant(const Variant& v) { return v; }
inline Variant toVariant(const SafeArray& a) { return Variant(a); }
template <class T>
Variant toVariant(const T& v) { return Variant(v); }
template <class T>
Variant toVariant(const std::vector<T>& v) { return Variant(SafeArray::from(v)); }

template <class T>
SafeArray SafeArray::from(const std::vector<T>& values, int32_t lowerBound) {
    SafeArray a(VariantType<T>::vt, 0, lowerBound);
    a.elements_.reserve(values.size());
    for (const auto& v : values) a.elements_.push_back(toVariant(v));
    return a;
}

template <class T>
HRESULT SafeArray::toVector(std::vector<T>& out) const {
    std::vector<T> r;
    r.reserve(elements_.size());
    for (const auto& e : elements_) {
        T t{};
        HRESULT hr = variantTo(e, t);
        if (FAILED(hr)) return hr;
        r.push_back(std::move(t));
    }
    out = std::move(r);
    return S_OK;
}

// Text forms, locale-independent: "3", "2.5", "True", "2024/01/31 12:00:00".
std::string formatDouble(double v, int significantDigits = 15);
std::string formatDate(Date d);
std::string formatCurrency(Currency c);

}  // namespace dorn::com
