#pragma once
// HTF: headed point, line, area and text records, one line each, coordinates below.

#include <string_view>

#include "readers/common/reader_model.h"

namespace dorn::readers::gmap {

// Appends the records of an HTF text to the model and sets its file type. Malformed
// lines give empty texts or 0 values; nothing is refused.
void readHtf(std::string_view content, ReaderModel& model);

}  // namespace dorn::readers::gmap
