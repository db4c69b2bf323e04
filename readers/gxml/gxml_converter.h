#pragma once
// The G-XML reader behind the converter protocol. Each object keeps its own reader and
// its layers for its whole life.

#include "readers/common/converter_protocol.h"
#include "readers/gxml/gxml_reader.h"

namespace dorn::readers::gxml {

using GXmlSource = ReaderSource<GXmlReader>;

// A new object of KelvraGXml.KelvraCnvGXml with a reader of its own.
com::ComPtr<ConverterObject> makeGXmlConverter();

}  // namespace dorn::readers::gxml
