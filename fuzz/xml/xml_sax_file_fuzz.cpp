// Streaming reads of a file of any content, as the G-XML reader reads real files: the
// handler sees balanced elements, and a parse that succeeds has closed every element and
// was not aborted.
// The first byte picks the element at which the handler aborts (0: never).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/xml/sax_parser.h"
#include "fuzz/fuzz_support.h"

namespace {

class Checker : public dorn::xml::SaxHandler {
public:
    explicit Checker(int abortAt) : abortAt_(abortAt) {}
    void startDocument() override { started_ = true; }
    void startElement(std::string_view, std::string_view localName, std::string_view qName,
                      const std::vector<dorn::xml::SaxAttribute>& attributes) override {
        if (!started_ || localName.empty() || qName.size() < localName.size()) __builtin_trap();
        for (const auto& a : attributes) (void)a.value.size();
        ++depth_;
        if (++elements_ == abortAt_) abort();
    }
    void endElement(std::string_view, std::string_view, std::string_view) override {
        if (--depth_ < 0) __builtin_trap();
    }
    void characters(std::string_view text) override { chars_ += text.size(); }
    int depth() const { return depth_; }

private:
    int abortAt_;
    bool started_ = false;
    int depth_ = 0;
    int elements_ = 0;
    std::size_t chars_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto path = dorn::fuzzing::scratch() / "doc.xml";
    dorn::fuzzing::put(path, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    Checker handler(data[0] % 16);
    dorn::xml::ParseError error;
    const bool ok = dorn::xml::parseFile(path, handler, &error);
    if (ok && (handler.depth() != 0 || handler.aborted())) __builtin_trap();
    dorn::fuzzing::clearScratch();
    return 0;
}
