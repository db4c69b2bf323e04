/*
 * Turns the array arguments of dispatch calls into vectors and writes results back into the
 * caller's variables. The number, flag and colour readers share one template that checks element
 * type and bounds, converts each element and hands the vector over only when the whole array was
 * good; strings take a stricter path of their own. A member that takes parallel arrays passes the
 * shape from its first read to the later ones, so that equal indexes belong together. For results,
 * outCapacity has to be asked before writeOut, which stops at the end of the caller's array
 * without reporting it.
 */
#include "mapcontrol/view/control/array_args.h"

namespace dorn::mapcontrol {

using com::SafeArray;
using com::Variant;
using com::VARTYPE;

namespace {

// Reads every element through conv(element, isVariantArray, out) -> bool.
template <class T, class Conv>
bool readArray(const Variant& arg, VARTYPE vt, std::vector<T>& out, ArrayShape& shape, const ArrayShape* first,
               Conv conv) {
    const Variant& d = arg.deref();
    if (!d.isArray()) return false;
    const SafeArray& a = d.array();
    const VARTYPE et = a.elementType();
    // The type test is on the array, not on its values: readDoubleArray refuses an array of VT_I4,
    // but takes an array of VARIANTs that hold VT_I4 and converts each one.
    if (et != vt && et != com::VT_VARIANT) return false;
    // The shape is set before the remaining checks, so after a refusal it may already describe the
    // refused array, while out still holds what it held.
    shape = {a.lowerBound(), a.size()};
    if (shape.size == 0) return false;
    // The lower bound counts as well as the size: with a first array of 0 to 2, a second of 1 to 3
    // is refused although both have three elements.
    if (first && !(shape == *first)) return false;
    // Elements are gathered in a local vector and moved to out at the end, so a conversion that
    // fails halfway leaves no partial result with the caller.
    std::vector<T> r;
    r.reserve(a.size());
    for (const Variant& e0 : a.elements()) {
        const Variant& e = e0.deref();
        if (e.isArray()) return false;  // an array inside the array: more than one dimension
        T v{};
        // The converter is told whether the element came from a VARIANT array; of the readers
        // below only readFlagArray acts on it.
        if (!conv(e, et == com::VT_VARIANT, v)) return false;
        r.push_back(v);
    }
    out = std::move(r);
    return true;
}

}  // namespace

bool readDoubleArray(const Variant& arg, std::vector<double>& out, ArrayShape& shape, const ArrayShape* first) {
    return readArray(arg, com::VT_R8, out, shape, first, [](const Variant& e, bool, double& v) {
        return com::SUCCEEDED(com::variantTo(e, v));
    });
}

bool readLongArray(const Variant& arg, std::vector<std::int32_t>& out, ArrayShape& shape, const ArrayShape* first) {
    return readArray(arg, com::VT_I4, out, shape, first, [](const Variant& e, bool, std::int32_t& v) {
        return com::SUCCEEDED(com::variantTo(e, v));
    });
}

bool readFlagArray(const Variant& arg, std::vector<std::uint8_t>& out, ArrayShape& shape) {
    return readArray(arg, com::VT_BOOL, out, shape, nullptr, [](const Variant& e, bool fromVariant, std::uint8_t& v) {
        // An element of a VT_BOOL array is read directly. One from a VARIANT array goes through a
        // 16-bit integer instead, so that numbers work as flags too: -1 and 2 both give 1, and 0
        // gives 0.
        if (!fromVariant) {
            v = e.boolVal() != 0 ? 1 : 0;
            return true;
        }
        std::int16_t i = 0;
        if (com::FAILED(com::variantTo(e, i))) return false;
        v = i != 0 ? 1 : 0;
        return true;
    });
}

bool readColorArray(const Variant& arg, std::vector<std::uint32_t>& out, ArrayShape& shape) {
    return readArray(arg, com::VT_I4, out, shape, nullptr, [](const Variant& e, bool, std::uint32_t& v) {
        std::int32_t i = 0;
        if (com::FAILED(com::variantTo(e, i))) return false;
        // The cast keeps the 32 bits as they are, so -1 becomes 0xFFFFFFFF; negative values are
        // not refused here.
        v = static_cast<std::uint32_t>(i);
        return true;
    });
}

// No shape is given back or compared, so a caller that pairs the strings with another array has to
// check out.size() itself.
bool readStringArray(const Variant& arg, std::vector<std::string>& out) {
    const Variant& d = arg.deref();
    // An array of VARIANTs is refused even when each one holds a string, unlike in the numeric
    // readers.
    if (!d.isArray() || d.array().elementType() != com::VT_BSTR) return false;
    std::vector<std::string> r;
    r.reserve(d.array().size());
    for (const Variant& e : d.array().elements()) r.push_back(e.bstr());
    out = std::move(r);
    return true;
}

std::size_t outCapacity(const Variant& v) {
    if (v.isArray()) return v.array().size();
    // An empty or missing argument has room for nothing, so a capacity check for one or more
    // values fails on it.
    return v.isEmpty() || v.isMissing() ? 0 : 1;
}

namespace {
// Elements past the last value keep what the caller had in them. A variable that is no array takes
// the first value alone, and with no values it is left untouched.
template <class T>
void writeOutT(Variant& v, const std::vector<T>& values) {
    if (v.isArray()) {
        SafeArray& a = v.array();
        // The loop counts from 0 while put takes the array's own index: with a lower bound of 1,
        // values[0] goes to index 1.
        for (std::size_t k = 0; k < values.size() && k < a.size(); ++k)
            (void)a.put(a.lowerBound() + static_cast<std::int32_t>(k), Variant(values[k]));
    } else if (!values.empty()) {
        (void)v.assign(Variant(values[0]));
    }
}
}  // namespace

void writeOut(Variant& v, const std::vector<double>& values) { writeOutT(v, values); }
void writeOut(Variant& v, const std::vector<std::int32_t>& values) { writeOutT(v, values); }
void writeOut(Variant& v, const std::vector<std::string>& values) { writeOutT(v, values); }

void PutLongArray(com::Variant& v, const std::vector<std::int32_t>& values) {
    if (values.empty()) return;
    // The assignment goes through deref so that it reaches the caller's variable. The old array is
    // replaced as a whole, so its size does not matter: three values put over an array of ten
    // leave an array of three.
    v.deref() = com::Variant(com::SafeArray::from(values));
}

}  // namespace dorn::mapcontrol
