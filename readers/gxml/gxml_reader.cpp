/*
 * Guards each step of the reader by the state of its document object, while the layers gathered by
 * readFile are kept apart from it.
 */
#include "readers/gxml/gxml_reader.h"

namespace dorn::readers::gxml {

bool GXmlReader::init() {
    // A repeated call keeps the present document.
    if (!doc_) doc_.emplace();
    return true;
}

bool GXmlReader::openFile(const std::filesystem::path& path) {
    error_ = {};
    if (!doc_) {
        error_.message = "no document object";
        return false;
    }
    return doc_->load(path, &error_);
}

bool GXmlReader::readFile() {
    if (!doc_ || !doc_->isLoaded()) return false;
    return layers_.read(*doc_);
}

bool GXmlReader::closeFile() {
    // After this, openFile fails until init is called again.
    doc_.reset();
    return true;
}

int32_t GXmlReader::layerInfo(int32_t layer, int32_t infoType) const {
    // The negative test must precede the cast, which would turn -1 into a huge index.
    if (layer < 0 || static_cast<std::size_t>(layer) >= model_.layers.size()) return -1;
    const LayerStyle& s = model_.layers[static_cast<std::size_t>(layer)].style;
    switch (infoType) {
    case 1: return s.red;
    case 2: return s.green;
    case 3: return s.blue;
    case 4: return s.linePattern;
    case 5: return s.facePattern;
    default: return -1;
    }
}

}  // namespace dorn::readers::gxml
