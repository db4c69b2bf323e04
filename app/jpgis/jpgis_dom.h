#pragma once
// Small helpers over the libxml2 tree of common/xml that the document-tree readers share:
// local names, attributes by position, the depth-first search for a parent, and a
// failure that carries the place where reading stopped.

#include <libxml/tree.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/xml/xml_document.h"

namespace dorn::jpgis::dom {

inline std::string_view localName(const xmlNode* n) {
    return n && n->type == XML_ELEMENT_NODE && n->name ? std::string_view(reinterpret_cast<const char*>(n->name))
                                                       : std::string_view();
}

// "prefix:local" as written.
void qualifiedName(const xmlNode* n, std::string& out);

// The children a reader of the markup sees: no whitespace-only text.
inline xmlNode* firstChild(xmlNode* n) { return n ? xml::Node(n).firstChild().raw() : nullptr; }
inline xmlNode* nextSibling(xmlNode* n) { return n ? xml::Node(n).nextSibling().raw() : nullptr; }
std::size_t childCount(xmlNode* n);

std::string attributeValue(const xmlAttr* a);
// The first attribute whose local name is that name; null when there is none.
const xmlAttr* attributeByLocalName(const xmlNode* n, std::string_view local);
inline const xmlAttr* firstAttribute(const xmlNode* n) {
    return n && n->type == XML_ELEMENT_NODE ? n->properties : nullptr;
}

// The text of a node and everything below it, trimmed.
inline std::string text(xmlNode* n) { return xml::Node(n).text(); }
// The texts below a node joined by single blanks, so that positions held in separate
// elements stay apart.
std::string joinedText(xmlNode* n);
// An attribute's value: the text of an element that holds only text, trimmed; of one that
// holds elements, their texts without the layout's blanks between them, joined by "," as
// the values of repeated elements are.
std::string valueText(xmlNode* n);

// Depth-first below node: the parent of the first element, in document order, whose
// local name is name; null when there is none.
xmlNode* FindParentOfElement(xmlNode* node, std::string_view name);

// A read that cannot go on; says what and where.
class ReadFailure : public std::runtime_error {
public:
    ReadFailure(const std::string& what, const xmlNode* at);
};

// "<name> id "x" (line n)" for messages.
std::string describe(const xmlNode* n);

}  // namespace dorn::jpgis::dom
