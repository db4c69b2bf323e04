#pragma once
// The HTF, TXT and MIF/MID reader behind the converter protocol. The library keeps one
// reader per process: every object sees and replaces the same content.

#include <memory>

#include "readers/common/converter_protocol.h"
#include "readers/gmap/gmap_reader.h"

namespace dorn::readers::gmap {

class GmapSource : public ConverterSource {
public:
    bool init() override { return reader_.init(); }
    bool openFile(const std::string& path) override { return reader_.openFile(path); }
    bool readFile() override { return reader_.readFile(); }
    bool closeFile() override { return reader_.closeFile(); }
    bool term() override { return reader_.term(); }
    ReaderModel& model() override { return reader_.model(); }
    GmapReader& reader() { return reader_; }

private:
    GmapReader reader_;
};

// The process-wide reader of the library.
std::shared_ptr<GmapSource> processSource();

// A new object of KelvraGmap.KelvraCnvGmap.
com::ComPtr<ConverterObject> makeGmapConverter();

}  // namespace dorn::readers::gmap
