#pragma once
// SIMA common-format files (*.sim): comma-separated records, each led by its record code.
//
//   G00,version,site name,...            header; served whole by GetHeaderFile
//   A00 ... A99                          the coordinate section
//   A01,point no,point name,X,Y,height   coordinate record: X northing, Y easting, metres
//   D00,lot no,lot name,...              a lot begins
//   B01,point no,point name              one corner of the lot, a coordinate by its number
//   D99                                  the lot ends
//
// Coordinates become layer 0 (points, attributes 点番号, 点名, 標高); lots become layer 1
// (polygons, attributes 画地番号, 画地名), each ring closed. A corner is found by its
// point number, else by its point name; a lot left with fewer than three corners is not
// a polygon and is skipped. Every other record is skipped. A coordinate section without its
// A99, or a lot without its D99, at the end means the file stops short: the model's
// shortfall says what was read. Records that make nothing (a coordinate that does not
// parse, a section whose end record is missing before the next, a corner outside a lot, a
// lot left with fewer than three corners) are counted in the model's unread.

#include <string>
#include <string_view>

#include "readers/common/reader_model.h"

namespace dorn::import::outside {

// False with *error when the text holds neither a G00 header nor a coordinate or lot record.
bool readSima(std::string_view content, readers::ReaderModel& model, std::string* error);

}  // namespace dorn::import::outside
