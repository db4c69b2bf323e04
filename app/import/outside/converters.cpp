#include "app/import/outside/converters.h"

#include "app/import/outside/dxf_file.h"
#include "app/import/outside/outside_reader.h"
#include "app/import/outside/sima_file.h"

namespace dorn::import::outside {

namespace {
using Source = readers::ReaderSource<OutsideReader>;
}

com::ComPtr<readers::ConverterObject> makeSimaConverter() {
    return readers::makeConverter(readers::ConverterFamily::Sima, std::make_shared<Source>(&readSima));
}

com::ComPtr<readers::ConverterObject> makeDxfConverter() {
    return readers::makeConverter(readers::ConverterFamily::Dxf, std::make_shared<Source>(&readDxf));
}

}  // namespace dorn::import::outside
