// KelvraDXF: the DXF reader, KelvraDXF.KelvraCnvDXF.

#include "app/import/outside/converters.h"
#include "common/com/server.h"

namespace {
// Ids come from the shared converter identity of the Dxf family, and the lambda makes a converter
// only when it is called.
dorn::com::ClassInfo dxfClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::Dxf);
    return {id.clsid, id.progId, id.coclass,
            [] { return dorn::com::ComPtr<dorn::com::IDispatch>(dorn::import::outside::makeDxfConverter()); }};
}
}  // namespace

DORN_COM_SERVER(dxfClass())
