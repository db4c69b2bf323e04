// KelvraSimaDm: the DM reader with layer names, KelvraSimaDm.KelvraCnvSimaDm.

#include "common/com/server.h"
#include "readers/dm/dm_converter.h"

namespace {
// Joins the SimaDm family's identity with a factory. The DM converter is shared code, and the
// Flavour argument selects the variant each new object gets.
dorn::com::ClassInfo simaDmClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::SimaDm);
    return {id.clsid, id.progId, id.coclass, [] {
                return dorn::com::ComPtr<dorn::com::IDispatch>(
                    dorn::readers::dm::makeDmConverter(dorn::readers::dm::Flavour::SimaDm));
            }};
}
}  // namespace

DORN_COM_SERVER(simaDmClass())
