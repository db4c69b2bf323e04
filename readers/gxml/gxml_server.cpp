// KelvraGXml: the G-XML reader, KelvraGXml.KelvraCnvGXml.

#include "common/com/server.h"
#include "readers/gxml/gxml_converter.h"

namespace {
// Joins the G-XML family's registered identity with a factory. Each call of the lambda makes a new
// converter and hands it out as IDispatch.
dorn::com::ClassInfo gxmlClass() {
    const auto& id = dorn::readers::converterIdentity(dorn::readers::ConverterFamily::GXml);
    return {id.clsid, id.progId, id.coclass, [] {
                return dorn::com::ComPtr<dorn::com::IDispatch>(dorn::readers::gxml::makeGXmlConverter());
            }};
}
}  // namespace

DORN_COM_SERVER(gxmlClass())
