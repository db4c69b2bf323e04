/*
 * Wraps a libxml2 tree: Document owns the xmlDoc, and Node is a bare pointer into it. load and
 * loadXml parse with the same options and hand the result to adopt, which frees the former tree,
 * so nodes taken before a reload must not be used after it. firstChild and nextSibling step over
 * blank text through firstVisible, while child and getElementsByTagName walk the raw links because
 * they pick out elements anyway. Strings that libxml2 allocates are copied and freed within the
 * same method.
 */
#include "common/xml/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>

#include "common/xml/encodings.h"
#include "common/xml/xml_errors.h"

namespace dorn::xml {

namespace {

const char* str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

// Only the four XML blanks count, so a no-break or ideographic space makes the text visible. Null
// or empty content is blank.
bool isBlankText(const xmlNode* n) {
    if (n->type != XML_TEXT_NODE) return false;
    for (const xmlChar* p = n->content; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// Nodes of the tree as a reader sees it: no whitespace-only text, no DTD declarations.
bool visible(const xmlNode* n) {
    switch (n->type) {
    case XML_ELEMENT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
        return true;
    case XML_TEXT_NODE:
        return !isBlankText(n);
    default:
        return false;
    }
}

// Tests n itself first, so callers pass the first candidate, which may be null.
xmlNode* firstVisible(xmlNode* n) {
    while (n && !visible(n)) n = n->next;
    return n;
}

// "prefix:local" as written in the document.
void qualifiedName(const xmlNode* n, std::string& out) {
    out.clear();
    // An element in a default namespace has ns set but a null prefix, and keeps its plain local
    // name.
    if (n->ns && n->ns->prefix) {
        out += str(n->ns->prefix);
        out += ':';
    }
    out += str(n->name);
}

// Compares in place, without building the qualified name for each node visited. For "gml:Point"
// the sizes must give 3 + 1 + 5 = 9; a plain "Point" has 5 and does not match.
bool nameIs(const xmlNode* n, std::string_view name) {
    const std::string_view local(str(n->name));
    if (n->ns && n->ns->prefix) {
        const std::string_view prefix(str(n->ns->prefix));
        // The size test must stay first: it keeps the index of the colon within name.
        return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
               name[prefix.size()] == ':' && name.ends_with(local);
    }
    return name == local;
}

// NOCDATA turns CDATA sections into text nodes. COMPACT may keep short text inside the node
// itself, which suits a tree that is only read.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;

}  // namespace

bool Node::isElement() const { return node_ && node_->type == XML_ELEMENT_NODE; }

std::string Node::name() const {
    if (!node_) return {};
    switch (node_->type) {
    case XML_ELEMENT_NODE: {
        std::string n;
        qualifiedName(node_, n);
        return n;
    }
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    default: return node_->name ? str(node_->name) : std::string();
    }
}

std::optional<std::string> Node::attribute(std::string_view name) const {
    // properties exists only in element nodes; other node types must not reach the loop.
    if (!isElement()) return std::nullopt;
    for (xmlAttr* a = node_->properties; a; a = a->next) {
        const std::string_view local(str(a->name));
        bool match = false;
        if (a->ns && a->ns->prefix) {
            const std::string_view prefix(str(a->ns->prefix));
            match = name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) &&
                    name[prefix.size()] == ':' && name.ends_with(local);
        } else {
            match = name == local;
        }
        if (!match) continue;
        // The 1 asks for entities to be replaced by their text. An empty value can come back as
        // null, which becomes "", so a present but empty attribute differs from nullopt.
        xmlChar* v = xmlNodeListGetString(node_->doc, a->children, 1);
        std::string value = v ? str(v) : "";
        xmlFree(v);
        return value;
    }
    return std::nullopt;
}

// The parent of the root element is the document node, named "#document"; the parent of that is
// null.
Node Node::parent() const {
    if (!node_ || !node_->parent) return Node();
    return Node(node_->parent);
}

Node Node::firstChild() const {
    // An XPath result can be an attribute, whose value hangs below it as text nodes; it is shown
    // as having no children.
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return Node();
    return Node(firstVisible(node_->children));
}

Node Node::nextSibling() const {
    if (!node_ || node_->type == XML_ATTRIBUTE_NODE) return Node();
    return Node(firstVisible(node_->next));
}

std::vector<Node> Node::childNodes() const {
    std::vector<Node> out;
    for (Node c = firstChild(); c; c = c.nextSibling()) out.push_back(c);
    return out;
}

Node Node::child(std::string_view name) const {
    if (!node_) return Node();
    for (xmlNode* c = node_->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && nameIs(c, name)) return Node(c);
    return Node();
}

std::string Node::text() const {
    if (!node_) return {};
    xmlChar* content = xmlNodeGetContent(node_);
    std::string_view s = content ? str(content) : "";
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    std::string out;
    // Copies before xmlFree, since s only views content. For " ab " b is 1 and the last non-blank
    // is 2, giving length 2; all-blank text stays empty.
    if (b != std::string_view::npos) out = std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
    xmlFree(content);
    return out;
}

Document::Document() = default;

Document::~Document() { clear(); }

// The prefixes given to setNamespace survive, so they serve the next document as well.
void Document::clear() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
}

// Takes ownership of doc and frees it when refusing it. The old tree goes first, so a failed load
// leaves the document empty. For a null doc the caller has already filled error.
bool Document::adopt(_xmlDoc* doc, ParseError* error) {
    clear();
    if (!doc) return false;
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        if (error) *error = ParseError{"the document has no root element", 0, 0};
        return false;
    }
    doc_ = doc;
    return true;
}

bool Document::load(const std::filesystem::path& path, ParseError* error) {
    useCp932ForShiftJis();
    // Must be in place before the read, or the reason for a failure would be lost.
    ErrorCapture capture;
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, kParseOptions);
    if (!doc && error) *error = capture.first("cannot read " + path.string());
    return adopt(doc, error);
}

bool Document::loadXml(std::string_view bytes, ParseError* error) {
    useCp932ForShiftJis();
    ErrorCapture capture;
    xmlDoc* doc = nullptr;
    // xmlReadMemory takes an int size; larger input is not parsed and ends with the fallback
    // message.
    if (bytes.size() <= static_cast<std::size_t>(INT32_MAX))
        doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, kParseOptions);
    if (!doc && error) *error = capture.first("cannot parse the document");
    return adopt(doc, error);
}

Node Document::documentElement() const { return doc_ ? Node(xmlDocGetRootElement(doc_)) : Node(); }

std::vector<Node> Document::getElementsByTagName(std::string_view name) const {
    std::vector<Node> out;
    if (!doc_) return out;
    const bool all = name == "*";
    // Iterative walk in document order; deep documents must not exhaust the stack.
    xmlNode* n = xmlDocGetRootElement(doc_);
    while (n) {
        if (n->type == XML_ELEMENT_NODE && (all || nameIs(n, name))) out.emplace_back(n);
        // Only elements are entered: the child of an entity reference is the entity's declaration,
        // from which the climb would not lead back.
        if (n->children && n->type == XML_ELEMENT_NODE) {
            n = n->children;
            continue;
        }
        // Climbs until a sibling is left. In <a><b><c/></b><d/></a> it goes from c up to b and on
        // to d, then from d through a to the document node, which ends the walk.
        while (n && !n->next) {
            n = n->parent;
            if (n && n->type != XML_ELEMENT_NODE) n = nullptr;
        }
        if (n) n = n->next;
    }
    return out;
}

// Takes effect at the next selectNodes, which registers the pairs in order, so a later URI for the
// same prefix wins.
void Document::setNamespace(std::string prefix, std::string uri) {
    namespaces_.emplace_back(std::move(prefix), std::move(uri));
}

std::optional<std::vector<Node>> Document::selectNodes(std::string_view xpath, std::string* error) const {
    if (!doc_) {
        if (error) *error = "no document";
        return std::nullopt;
    }
    ErrorCapture capture;
    xmlXPathContext* ctx = xmlXPathNewContext(doc_);
    if (!ctx) return std::nullopt;
    for (const auto& [prefix, uri] : namespaces_)
        xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                           reinterpret_cast<const xmlChar*>(uri.c_str()));
    // libxml2 needs a terminated string, which a string_view does not promise.
    const std::string expr(xpath);
    xmlXPathObject* result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), ctx);
    std::optional<std::vector<Node>> out;
    if (result && result->type == XPATH_NODESET) {
        // Set before nodesetval is looked at: an expression that matches nothing gives an empty
        // vector, not nullopt.
        out.emplace();
        if (result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) out->emplace_back(result->nodesetval->nodeTab[i]);
    } else if (error) {
        *error = result ? "the expression gives no node set" : capture.first("bad XPath expression").message;
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctx);
    return out;
}

// A bad expression and one without matches both give a null node; use selectNodes to tell them
// apart.
Node Document::selectSingleNode(std::string_view xpath) const {
    auto nodes = selectNodes(xpath);
    return nodes && !nodes->empty() ? nodes->front() : Node();
}

}  // namespace dorn::xml
