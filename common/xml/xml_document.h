#pragma once
// XML documents as a tree: load a file, walk its nodes, find elements by name or XPath.
// Text is UTF-8. Whitespace-only text between elements is not part of the tree, so a
// node's first child and next sibling are the neighbours a reader of the markup sees.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace dorn::xml {

// Where a document could not be read.
struct ParseError {
    std::string message;
    int line = 0;
    int column = 0;
};

// A node of a Document; a light handle, valid while its document lives. A null node
// answers empty values and null neighbours.
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode* node) : node_(node) {}

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool isElement() const;
    bool operator==(const Node& o) const { return node_ == o.node_; }

    // The qualified name of an element as written ("gml:Point"); "#text", "#comment",
    // "#cdata-section" for other nodes.
    std::string name() const;
    // The attribute of that qualified name, nullopt when the element has none.
    std::optional<std::string> attribute(std::string_view name) const;

    Node parent() const;
    Node firstChild() const;
    Node nextSibling() const;
    std::vector<Node> childNodes() const;
    // The first child element of that name, compared exactly; null when there is none.
    Node child(std::string_view name) const;

    // The text of the node and everything below it, without the blanks around it.
    std::string text() const;

    _xmlNode* raw() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Reads and parses the file (synchronously, no validation, no network, external
    // entities not loaded). Any error leaves the document empty and returns false.
    bool load(const std::filesystem::path& path, ParseError* error = nullptr);
    bool loadXml(std::string_view bytes, ParseError* error = nullptr);
    void clear();
    bool isLoaded() const { return doc_ != nullptr; }

    Node documentElement() const;
    // Every element of that qualified name ("*": every element), in document order.
    std::vector<Node> getElementsByTagName(std::string_view name) const;

    // Namespaces for the prefixes used in XPath expressions.
    void setNamespace(std::string prefix, std::string uri);
    // The nodes an XPath expression selects, in document order; nullopt for a bad
    // expression (with the reason in error) or an expression that gives no node set.
    std::optional<std::vector<Node>> selectNodes(std::string_view xpath, std::string* error = nullptr) const;
    Node selectSingleNode(std::string_view xpath) const;

private:
    bool adopt(_xmlDoc* doc, ParseError* error);
    _xmlDoc* doc_ = nullptr;
    std::vector<std::pair<std::string, std::string>> namespaces_;
};

}  // namespace dorn::xml
