#pragma once
// ShapefileReader as an automation class reached by class id, its members called by
// dispatch id; the arrays a member fills are the caller's, sized by the caller.

#include "common/com/dispatch.h"
#include "common/com/guid.h"

namespace dorn::import::outside {

inline constexpr const char* kShapefileReaderClsid = "{8B51BF41-D9B9-4C83-96B1-601B93819B51}";
inline constexpr const char* kShapefileReaderIid = "{9DE34751-B124-4121-B19F-CED22986BC31}";

com::ComPtr<com::IDispatch> makeShapefileReaderObject();

}  // namespace dorn::import::outside
