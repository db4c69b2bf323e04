// A document tree and an XPath expression of any shape: the first line is the expression,
// the rest the document. Every node the walk and the expression reach is read whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/xml/xml_document.h"

using dorn::xml::Document;
using dorn::xml::Node;

namespace {

// Reads every node once; the element count bounds the walk of deep documents.
void walk(Node n, int depth, int& budget) {
    for (; n && budget > 0; n = n.nextSibling(), --budget) {
        (void)n.name();
        (void)n.attribute("gml:id");
        if (depth < 64) walk(n.firstChild(), depth + 1, budget);
        if (n.parent().isNull() && depth > 0) __builtin_trap();  // a child always has its parent
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = in.find('\n');
    const std::string_view xpath = in.substr(0, std::min<std::size_t>(eol, 200));
    const std::string_view xml = eol == std::string_view::npos ? std::string_view{} : in.substr(eol + 1);
    Document doc;
    doc.setNamespace("gml", "http://www.opengis.net/gml");
    doc.setNamespace("jps", "http://zgate.gsi.go.jp/ch/jmp/");
    dorn::xml::ParseError error;
    if (!doc.loadXml(xml, &error)) {
        if (doc.isLoaded()) __builtin_trap();  // a failed load leaves the document empty
        return 0;
    }
    int budget = 5000;
    walk(doc.documentElement(), 0, budget);
    (void)doc.documentElement().text();
    const auto all = doc.getElementsByTagName("*");
    for (std::size_t i = 0; i < all.size() && i < 200; ++i) (void)all[i].childNodes();
    std::string why;
    if (const auto nodes = doc.selectNodes(xpath, &why)) {
        for (std::size_t i = 0; i < nodes->size() && i < 200; ++i) {
            (void)(*nodes)[i].name();
            (void)(*nodes)[i].text();
        }
    }
    (void)doc.selectSingleNode(xpath);
    return 0;
}
