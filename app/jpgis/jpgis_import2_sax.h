#pragma once
// The streaming reader of second-generation JPGIS files: one feature type per file, the
// first element after "dataset" fixing it and naming the layer. Nothing of the document
// is kept but the current feature and the records built so far.

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/jpgis/jpgis_records.h"
#include "common/xml/sax_parser.h"

namespace dorn::jpgis {

// The parser's error handler: it neither shows nor stops anything (a fatal error ends the
// parse by itself and the parse call fails); it keeps the first fatal error so that the
// failure can be reported with its text and place.
class jpgis_import2_sax_err {
public:
    void fatalError(const xml::ParseError& e);
    void error(const xml::ParseError& e);
    void ignorableWarning(const xml::ParseError& e);

    bool hasFatal() const { return hasFatal_; }
    const xml::ParseError& firstFatal() const { return firstFatal_; }

private:
    bool hasFatal_ = false;
    xml::ParseError firstFatal_;
};

class jpgis_import2_sax : public xml::SaxHandler, public JpgisReader {
public:
    // Set before the parse.
    bool ReadStopped = false;
    std::filesystem::path SourcePath;
    JpgisProgress* Progress = nullptr;
    jpgis_import2_sax_err* ErrorHandler = nullptr;

    // Read while parsing.
    long EventCount = 0;
    long FileLineTotal = 0;

    void startDocument() override;
    void startElement(std::string_view uri, std::string_view localName, std::string_view qName,
                      const std::vector<xml::SaxAttribute>& attributes) override;
    void endElement(std::string_view uri, std::string_view localName, std::string_view qName) override;
    void characters(std::string_view text) override;
    void error(const xml::ParseError& e) override;
    void fatalError(const xml::ParseError& e) override;

private:
    // Text is gathered until the next tag, the parser cutting it wherever it likes.
    void takeText();
    void endFeature();
    static std::string idOf(const std::vector<xml::SaxAttribute>& attributes, const std::string& current);

    std::string FeatureName;
    std::string FeatureId;
    bool AfterDataset = false;
    bool InPos = false;
    bool InPolygon = false;
    bool IsLine = false;
    bool InCoordinate = false;
    bool ValuePending = false;
    std::vector<std::string> PositionTexts;
    // Where each ring of the current feature begins in PositionTexts.
    std::vector<std::size_t> RingStarts;
    std::vector<std::pair<std::string, std::string>> AttrPairs;
    std::string text_;
    long featureNumber_ = 0;
    long lastServed_ = 0;
};

// Lines of a text file, a line ending at LF, CR or CR LF and a last line without an end
// counting; 0 for an empty file, -1 for an empty path or a file that cannot be read. The
// window is served between blocks: big files take a while.
long CountFileLines(const std::filesystem::path& path, JpgisProgress* progress = nullptr);

}  // namespace dorn::jpgis
