#pragma once
// The DM reader behind the converter protocol. Both DM libraries keep one reader per
// process: every object of a library sees and replaces the same content.

#include <memory>

#include "readers/common/converter_protocol.h"
#include "readers/dm/dm_reader.h"

namespace dorn::readers::dm {

class DmSource : public ConverterSource {
public:
    explicit DmSource(Flavour flavour) : reader_(flavour) {}
    bool init() override {
        reader_.init();
        return true;
    }
    bool openFile(const std::string& path) override { return reader_.openFile(path); }
    bool readFile() override {
        reader_.readFile();
        return true;
    }
    bool closeFile() override {
        reader_.closeFile();
        return true;
    }
    bool term() override {
        reader_.term();
        return true;
    }
    ReaderModel& model() override { return reader_.model(); }
    DmReader& reader() { return reader_; }

private:
    DmReader reader_;
};

// The process-wide reader of a library.
std::shared_ptr<DmSource> processSource(Flavour flavour);

// A new object of KelvraDm.KelvraCnvDm (Flavour::Dm) or KelvraSimaDm.KelvraCnvSimaDm.
com::ComPtr<ConverterObject> makeDmConverter(Flavour flavour);

}  // namespace dorn::readers::dm
