#pragma once
// The HTF, TXT and MIF/MID reader behind the converter protocol. The library keeps one
// reader per process: every object sees and replaces the same content.

#include <memory>

#include "readers/common/converter_protocol.h"
#include "readers/gmap/gmap_reader.h"

namespace dorn::readers::gmap {

using GmapSource = ReaderSource<GmapReader>;

// The process-wide reader of the library.
std::shared_ptr<GmapSource> processSource();

// A new object of KelvraGmap.KelvraCnvGmap.
com::ComPtr<ConverterObject> makeGmapConverter();

}  // namespace dorn::readers::gmap
