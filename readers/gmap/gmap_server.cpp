// KelvraGmap: the HTF, TXT and MIF/MID reader, KelvraGmap.KelvraCnvGmap.

#include "common/com/server.h"
#include "readers/gmap/gmap_converter.h"

namespace {
dorn::com::ClassInfo gmapClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::Gmap);
    return {id.clsid, id.progId, id.coclass, [] {
                return dorn::com::ComPtr<dorn::com::IDispatch>(dorn::readers::gmap::makeGmapConverter());
            }};
}
}  // namespace

DORN_COM_SERVER(gmapClass())
