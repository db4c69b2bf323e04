#pragma once
// Prints everything a converter reader serves, read through its dispatch interface by
// member name, as the main program reads it: the lifecycle results, the reader-wide
// values, then every layer with its attribute names, records (points, circle, line type,
// attribute values) and texts. Members a reader lacks are left out.

#include <ostream>
#include <string>

#include "common/com/unknown.h"

namespace dorn::readers {

// The shortest text that strtod reads back to the very same double, -0 included; locale-free,
// with "E" before an exponent.
std::string shortestDouble(double v);

// Returns false when a lifecycle call fails with an error (the dump still goes on).
bool dumpReader(com::IDispatch* reader, const std::string& path, std::ostream& out);

}  // namespace dorn::readers
