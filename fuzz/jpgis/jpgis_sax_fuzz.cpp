// The streaming second-generation reader over the input as a document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/jpgis/jpgis_import2_sax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dorn::jpgis::jpgis_import2_sax handler;
    dorn::jpgis::jpgis_import2_sax_err errors;
    // The handler is given the address of errors, so this must be set before the parse and errors
    // must live until it ends.
    handler.ErrorHandler = &errors;
    dorn::xml::parseMemory(std::string_view(reinterpret_cast<const char*>(data), size), handler);
    double x, y;
    std::vector<double> xs, ys;
    std::vector<std::string> values, names;
    // The counts are read only after the parse has ended. A document that breaks off midway is
    // still walked, with whatever figures the handler holds by then.
    for (long i = 0; i < handler.PointCount(); ++i) handler.GetPoint(i, x, y, values, names);
    for (long i = 0; i < handler.LineCount(); ++i) handler.GetLine(i, xs, ys, values, names);
    for (long i = 0; i < handler.PolygonCount(); ++i) handler.GetPolygon(i, xs, ys, values, names);
    return 0;
}
