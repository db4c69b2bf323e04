/*
 * Pairs a newly created G-XML source with the G-XML converter family.
 */
#include "readers/gxml/gxml_converter.h"

namespace dorn::readers::gxml {

com::ComPtr<ConverterObject> makeGXmlConverter() {
    return makeConverter(ConverterFamily::GXml, std::make_shared<GXmlSource>());
}

}  // namespace dorn::readers::gxml
