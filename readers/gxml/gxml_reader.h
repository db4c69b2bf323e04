#pragma once
// The G-XML reader: a document object made by init(), loaded by openFile(), walked by
// readFile(), released by closeFile(). The layers stay for the reader's whole life.

#include <filesystem>
#include <optional>

#include "common/xml/element_tree.h"
#include "readers/common/reader_model.h"
#include "readers/gxml/gxml_document.h"

namespace dorn::readers::gxml {

class GXmlReader {
public:
    GXmlReader() : layers_(model_) { model_.fileType = "TYPE_G-XML"; }

    bool init();
    // False when there is no document object (no init()) or the file cannot be loaded.
    bool openFile(const std::filesystem::path& path);
    bool readFile();
    bool closeFile();
    bool term() { return true; }

    ReaderModel& model() { return model_; }
    const ReaderModel& model() const { return model_; }
    // Why the last openFile() failed.
    const xml::ParseError& lastError() const { return error_; }

    // GetLayerInfo: 1 red, 2 green, 3 blue, 4 line pattern, 5 face pattern; -1 otherwise.
    int32_t layerInfo(int32_t layer, int32_t infoType) const;

private:
    ReaderModel model_;
    GXmlLayers layers_;
    std::optional<xml::ElementTree> doc_;
    xml::ParseError error_;
};

}  // namespace dorn::readers::gxml
