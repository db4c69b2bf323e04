#pragma once
// Array arguments of the dispatch interface.
//
// In-arrays: a VARIANT holding a one-dimensional array of the member's element type or of
// VARIANTs (each converted). Empty arrays, arrays of other types, arrays nested in a VARIANT
// array and, for a member's later arrays, bounds other than the first array's are refused.
// Out-arrays of the older members: the caller's whole array by reference, whose size is
// checked before anything is written (a plain variable counts as one element).

#include <cstdint>
#include <string>
#include <vector>

#include "common/com/variant.h"

namespace dorn::mapcontrol {

struct ArrayShape {
    std::int32_t lower = 0;
    std::size_t size = 0;
    bool operator==(const ArrayShape&) const = default;
};

// shape receives the array's bounds; with first given, the bounds must equal it.
bool readDoubleArray(const com::Variant& arg, std::vector<double>& out, ArrayShape& shape,
                     const ArrayShape* first = nullptr);
bool readLongArray(const com::Variant& arg, std::vector<std::int32_t>& out, ArrayShape& shape,
                   const ArrayShape* first = nullptr);
// Booleans (VT_BOOL, or VARIANTs whose 16-bit value is not 0) as 1 and 0.
bool readFlagArray(const com::Variant& arg, std::vector<std::uint8_t>& out, ArrayShape& shape);
// Colours (VT_I4, or VARIANTs taken as 32-bit integers).
bool readColorArray(const com::Variant& arg, std::vector<std::uint32_t>& out, ArrayShape& shape);
// Strings (VT_BSTR only); an empty array is allowed.
bool readStringArray(const com::Variant& arg, std::vector<std::string>& out);

// How many elements the caller's out-array holds.
std::size_t outCapacity(const com::Variant& v);
// Writes values from the first element on; the caller checked the capacity.
void writeOut(com::Variant& v, const std::vector<double>& values);
void writeOut(com::Variant& v, const std::vector<std::int32_t>& values);
void writeOut(com::Variant& v, const std::vector<std::string>& values);
// Replaces the array the caller's variable holds with a 0-based I4 array of values; with no
// values the variable keeps what it held.
void PutLongArray(com::Variant& v, const std::vector<std::int32_t>& values);

}  // namespace dorn::mapcontrol
