#pragma once
// Streaming XML reading: the parser calls a handler for each start tag, end tag and run
// of text, and its error handler for each error. A fatal error ends the parse.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/xml/xml_document.h"

namespace dorn::xml {

struct SaxAttribute {
    std::string qName;      // as written, "prefix:local"
    std::string localName;
    std::string uri;        // the namespace, empty when none
    std::string value;
};

class SaxHandler {
public:
    virtual ~SaxHandler() = default;

    virtual void startDocument() {}
    virtual void endDocument() {}
    virtual void startElement(std::string_view uri, std::string_view localName, std::string_view qName,
                              const std::vector<SaxAttribute>& attributes) {
        (void)uri, (void)localName, (void)qName, (void)attributes;
    }
    virtual void endElement(std::string_view uri, std::string_view localName, std::string_view qName) {
        (void)uri, (void)localName, (void)qName;
    }
    // Text, possibly in several runs; blanks between elements included.
    virtual void characters(std::string_view text) { (void)text; }

    // The error handler: a recoverable error, then (for a document that is not
    // well-formed) the fatal one that ends the parse.
    virtual void error(const ParseError& e) { (void)e; }
    virtual void fatalError(const ParseError& e) { (void)e; }

    // Called from any callback: the parse stops after it and fails.
    void abort() { aborted_ = true; }
    bool aborted() const { return aborted_; }

private:
    friend class SaxRun;
    bool aborted_ = false;
};

// Parses the file (no validation, no network, external entities not loaded) and returns
// true when the whole document was read without a fatal error or an abort. On failure
// error holds the first fatal error (or "aborted").
bool parseFile(const std::filesystem::path& path, SaxHandler& handler, ParseError* error = nullptr);
bool parseMemory(std::string_view bytes, SaxHandler& handler, ParseError* error = nullptr);

}  // namespace dorn::xml
