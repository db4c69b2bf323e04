// KelvraDm: the plain DM reader, KelvraDm.KelvraCnvDm.

#include "common/com/server.h"
#include "readers/dm/dm_converter.h"

namespace {
// The lambda captures nothing, so it stays valid after this function returns; each call makes a
// new object on top of the one shared reader.
dorn::com::ClassInfo dmClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::Dm);
    return {id.clsid, id.progId, id.coclass, [] {
                return dorn::com::ComPtr<dorn::com::IDispatch>(
                    dorn::readers::dm::makeDmConverter(dorn::readers::dm::Flavour::Dm));
            }};
}
}  // namespace

DORN_COM_SERVER(dmClass())
