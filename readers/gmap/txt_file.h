#pragma once
// TXT: comma-separated control-point lists (records Z02, Z03, A01, A02, S01).

#include <string_view>

#include "readers/common/reader_model.h"

namespace dorn::readers::gmap {

// Appends the control points of a TXT text to the model. Lines of other record types,
// and A02 lines without an A01 to extend, are skipped.
void readTxt(std::string_view content, ReaderModel& model);

}  // namespace dorn::readers::gmap
