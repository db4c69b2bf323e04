/*
 * Reads names, attribute values and texts out of a libxml2 tree and words the place where a read
 * failed. The walks over whole subtrees use an explicit stack or the parent links instead of
 * recursion, so deep nesting does not use up the call stack. ReadFailure gets its text from
 * describe, which in turn builds on qualifiedName and attributeByLocalName.
 */
#include "app/jpgis/jpgis_dom.h"

#include <vector>

namespace dorn::jpgis::dom {

namespace {
const char* str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
}  // namespace

// The buffer is cleared and refilled, so a caller can reuse one string over a whole walk.
void qualifiedName(const xmlNode* n, std::string& out) {
    out.clear();
    if (n->ns && n->ns->prefix) out.append(str(n->ns->prefix)).append(":");
    out.append(str(n->name));
}

std::size_t childCount(xmlNode* n) {
    std::size_t k = 0;
    for (xmlNode* c = firstChild(n); c; c = nextSibling(c)) ++k;
    return k;
}

std::string attributeValue(const xmlAttr* a) {
    if (!a) return {};
    const xmlNode* c = a->children;
    // A lone text child is the common case and is copied directly. Anything else, such as an
    // entity reference among the text, is put together by libxml2 in a buffer that this function
    // must free.
    if (c && !c->next && c->type == XML_TEXT_NODE) return c->content ? str(c->content) : "";
    xmlChar* v = xmlNodeListGetString(a->doc, a->children, 1);
    std::string out = v ? str(v) : "";
    xmlFree(v);
    return out;
}

const xmlAttr* attributeByLocalName(const xmlNode* n, std::string_view local) {
    for (const xmlAttr* a = firstAttribute(n); a; a = a->next)
        if (a->name && std::string_view(str(a->name)) == local) return a;
    return nullptr;
}

std::string joinedText(xmlNode* n) {
    std::string out;
    if (!n) return out;
    std::vector<xmlNode*> stack{n};
    while (!stack.empty()) {
        xmlNode* c = stack.back();
        stack.pop_back();
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) {
                if (!out.empty()) out += ' ';
                out += str(c->content);
            }
            continue;
        }
        // The start node is let through even when it is no element, so a document node can be
        // searched too. Comments and processing instructions below it are dropped.
        if (c->type != XML_ELEMENT_NODE && c != n) continue;
        std::vector<xmlNode*> kids;
        for (xmlNode* k = c->children; k; k = k->next) kids.push_back(k);
        // The stack hands back the last node pushed first, so the children go on in reverse to
        // come off in document order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

// For an element holding <b>1</b> and <c>2</c> on separate lines the result is "1,2". Without
// nested elements the text is returned whole, commas and inner blanks included.
std::string valueText(xmlNode* n) {
    bool nested = false;
    for (xmlNode* c = n ? n->children : nullptr; c && !nested; c = c->next) nested = c->type == XML_ELEMENT_NODE;
    if (!nested) return text(n);
    std::string out;
    bool first = true;
    std::vector<xmlNode*> stack{n};
    while (!stack.empty()) {
        xmlNode* c = stack.back();
        stack.pop_back();
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            std::string_view t = c->content ? str(c->content) : "";
            const char* blanks = " \t\r\n";
            const std::size_t b = t.find_first_not_of(blanks);
            // Layout between the elements is skipped here; otherwise each line break would add an
            // empty item to the list.
            if (b == std::string_view::npos) continue;
            t = t.substr(b, t.find_last_not_of(blanks) - b + 1);
            if (!first) out += ',';
            out += t;
            first = false;
            continue;
        }
        if (c->type != XML_ELEMENT_NODE) continue;
        std::vector<xmlNode*> kids;
        for (xmlNode* k = c->children; k; k = k->next) kids.push_back(k);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

xmlNode* FindParentOfElement(xmlNode* node, std::string_view name) {
    if (!node) return nullptr;
    // Iterative: a crafted document may nest deeper than the stack allows.
    xmlNode* c = node->children;
    while (c) {
        if (c->type == XML_ELEMENT_NODE) {
            // The node itself is never tested, but it is the result when one of its own children
            // matches.
            if (localName(c) == name) return c->parent;
            if (c->children) {
                c = c->children;
                continue;
            }
        }
        // Climbs until an ancestor has a next sibling. Reaching the start node means its subtree
        // is used up, and stopping there keeps the search out of that node's siblings.
        while (c && !c->next) {
            c = c->parent;
            if (c == node) return nullptr;
        }
        if (c) c = c->next;
    }
    return nullptr;
}

std::string describe(const xmlNode* n) {
    if (!n) return "the document";
    std::string s;
    if (n->type == XML_ELEMENT_NODE) {
        std::string q;
        qualifiedName(n, q);
        s = "<" + q + ">";
        if (const xmlAttr* id = attributeByLocalName(n, "id")) s += " id \"" + attributeValue(id) + "\"";
    } else {
        s = "a text node";
    }
    const long line = xmlGetLineNo(n);
    // libxml2 keeps the line in a 16-bit field, so 65535 can stand for any later line and is left
    // out of the message.
    if (line > 0 && line < 65535) s += " (line " + std::to_string(line) + ")";
    return s;
}

// The place is turned into text at once and no node pointer is kept, so the exception can outlive
// the tree.
ReadFailure::ReadFailure(const std::string& what, const xmlNode* at) : std::runtime_error(describe(at) + ": " + what) {}

}  // namespace dorn::jpgis::dom
