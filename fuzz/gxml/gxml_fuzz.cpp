/*
 * Loads the input as an XML tree and reads it twice through one GXmlLayers into one model; input
 * that does not load ends the run early.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/xml/element_tree.h"
#include "readers/gxml/gxml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dorn::xml::ElementTree doc;
    if (!doc.loadXml(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    dorn::readers::ReaderModel model;
    dorn::readers::gxml::GXmlLayers layers(model);
    layers.read(doc);
    layers.read(doc);  // a second document joins the layers of the first
    return 0;
}
