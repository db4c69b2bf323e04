// KelvraDXF: the DXF reader, KelvraDXF.KelvraCnvDXF.

#include "app/import/outside/converters.h"
#include "app/import/outside/dxf_file.h"
#include "app/import/outside/outside_reader.h"
#include "common/com/server.h"
#include "common/text/cp932.h"

namespace {

using Source = dorn::readers::ReaderSource<dorn::import::outside::OutsideReader>;

// Why a file was refused is served as what could not be read after the failed ReadFile, so
// that the import can name the reason.
class DxfSource : public Source {
public:
    DxfSource() : Source(&dorn::import::outside::readDxf) {}
    bool readFile() override {
        if (Source::readFile()) return true;
        model().unread = dorn::text::utf8ToCp932(reader().lastError()).value_or(std::string());
        return false;
    }
};

dorn::com::ClassInfo dxfClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::Dxf);
    return {id.clsid, id.progId, id.coclass, [] {
                return dorn::com::ComPtr<dorn::com::IDispatch>(
                    dorn::readers::makeConverter(dorn::readers::ConverterFamily::Dxf, std::make_shared<DxfSource>()));
            }};
}

}  // namespace

DORN_COM_SERVER(dxfClass())
