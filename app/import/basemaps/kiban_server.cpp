// KelvraKiban: the river base map reader, KelvraKiban.KelvraCnvKiban.

#include "app/import/basemaps/kiban_reader.h"
#include "common/com/server.h"

namespace {
dorn::com::ClassInfo kibanClass() {
    using namespace dorn::import::basemaps;
    // The lambda makes a new reader source per call, so two converters do not share an open file
    // or a model.
    return {dorn::com::Guid::of(kKibanClsid), kKibanProgId, "KelvraCnvKiban",
            [] { return dorn::com::ComPtr<dorn::com::IDispatch>(makeKibanConverter()); }};
}
}  // namespace

DORN_COM_SERVER(kibanClass())
