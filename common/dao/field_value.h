#pragma once
// A value as a field of a given type stores it, for callers that write rows through their
// own statements.

#include "common/dao/dao.h"

namespace dorn::dao {

// The value a field of this type and size stores when given v, as Recordset::Set converts
// it: ConversionError when it cannot, TooFewSpaceInField for text longer than the field.
Value ConvertForField(const Value& v, DataType type, int size);

}  // namespace dorn::dao
