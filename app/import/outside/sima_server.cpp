// KelvraSm: the SIMA reader, KelvraSm.KelvraCnvDm.

#include "app/import/outside/converters.h"
#include "common/com/server.h"

namespace {
dorn::com::ClassInfo simaClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::Sima);
    return {id.clsid, id.progId, id.coclass,
            [] { return dorn::com::ComPtr<dorn::com::IDispatch>(dorn::import::outside::makeSimaConverter()); }};
}
}  // namespace

DORN_COM_SERVER(simaClass())
