#include "app/import/outside/converters.h"

#include "app/import/outside/dxf_file.h"
#include "app/import/outside/outside_reader.h"
#include "app/import/outside/sima_file.h"
#include "common/text/cp932.h"

namespace dorn::import::outside {

namespace {

using Source = readers::ReaderSource<OutsideReader>;

// Why a file was refused is served as what could not be read after the failed ReadFile, so
// that the import can name the reason.
class DxfSource : public Source {
public:
    DxfSource() : Source(&readDxf) {}
    bool readFile() override {
        if (Source::readFile()) return true;
        model().unread = text::utf8ToCp932(reader().lastError()).value_or(std::string());
        return false;
    }
};

}  // namespace

com::ComPtr<readers::ConverterObject> makeSimaConverter() {
    return readers::makeConverter(readers::ConverterFamily::Sima, std::make_shared<Source>(&readSima));
}

com::ComPtr<readers::ConverterObject> makeDxfConverter() {
    return readers::makeConverter(readers::ConverterFamily::Dxf, std::make_shared<DxfSource>());
}

}  // namespace dorn::import::outside
