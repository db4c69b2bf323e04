#pragma once
// The G-XML reader behind the converter protocol. Each object keeps its own reader and
// its layers for its whole life.

#include "readers/common/converter_protocol.h"
#include "readers/gxml/gxml_reader.h"

namespace dorn::readers::gxml {

class GXmlSource : public ConverterSource {
public:
    bool init() override { return reader_.init(); }
    bool openFile(const std::string& path) override { return reader_.openFile(path); }
    bool readFile() override { return reader_.readFile(); }
    bool closeFile() override { return reader_.closeFile(); }
    bool term() override { return reader_.term(); }
    ReaderModel& model() override { return reader_.model(); }
    GXmlReader& reader() { return reader_; }

private:
    GXmlReader reader_;
};

// A new object of KelvraGXml.KelvraCnvGXml with a reader of its own.
com::ComPtr<ConverterObject> makeGXmlConverter();

}  // namespace dorn::readers::gxml
