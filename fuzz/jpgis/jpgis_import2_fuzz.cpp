// The second-generation document-tree reader over the input as a file, attributes read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/jpgis/jpgis_import2.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto path = dorn::fuzzing::scratch() / "in.xml";
    // The reader takes a path, so the bytes go through the scratch folder; put truncates, so
    // nothing of a longer earlier input remains.
    dorn::fuzzing::put(path, std::string_view(reinterpret_cast<const char*>(data), size));
    dorn::jpgis::jpgis_import2 reader;
    reader.FileOpen(path, true);
    std::vector<double> xs, ys;
    std::vector<std::string> values, names;
    // The same vectors serve each call, so a getter also meets arrays still filled by the previous
    // figure.
    for (long i = 0; i < reader.LineCount(); ++i) reader.GetLine(i, xs, ys, values, names);
    for (long i = 0; i < reader.PolygonCount(); ++i) reader.GetPolygon(i, xs, ys, values, names);
    dorn::fuzzing::clearScratch();
    return 0;
}
