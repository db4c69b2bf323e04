#pragma once
// The outside SIMA and DXF readers behind the converter protocol; each object has a reader of its own.

#include "readers/common/converter_protocol.h"

namespace dorn::import::outside {

com::ComPtr<readers::ConverterObject> makeSimaConverter();  // KelvraSm.KelvraCnvDm
com::ComPtr<readers::ConverterObject> makeDxfConverter();   // KelvraDXF.KelvraCnvDXF

}  // namespace dorn::import::outside
