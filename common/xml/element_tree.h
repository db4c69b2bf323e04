#pragma once
// A read-only element tree built in one streaming pass: elements, their attributes and
// their text, with parents, children and siblings. Much lighter than Document (no XPath,
// no comments or processing instructions) for readers that walk big documents.
// Whitespace-only text between elements is not part of the tree. Text is UTF-8.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/xml/xml_document.h"

namespace dorn::xml {

class ElementTree {
public:
    class Node {
    public:
        Node() = default;
        bool isNull() const { return tree_ == nullptr; }
        explicit operator bool() const { return tree_ != nullptr; }
        bool isElement() const;
        bool operator==(const Node& o) const { return tree_ == o.tree_ && index_ == o.index_; }

        // A number unique to the node within its tree.
        uint32_t id() const { return tree_ ? index_ : UINT32_MAX; }
        // The qualified name of an element as written; "#text" for text.
        std::string_view name() const;
        std::optional<std::string_view> attribute(std::string_view name) const;
        Node parent() const;
        Node firstChild() const;
        Node nextSibling() const;
        std::vector<Node> childNodes() const;
        // The first child element of that name, compared exactly.
        Node child(std::string_view name) const;
        // The text of the node and everything below it, without the blanks around it.
        std::string text() const;

    private:
        friend class ElementTree;
        Node(const ElementTree* tree, uint32_t index) : tree_(tree), index_(index) {}
        const ElementTree* tree_ = nullptr;
        uint32_t index_ = 0;
    };

    // Reads the whole file (no validation, no network, external entities not loaded);
    // any error leaves the tree empty and returns false.
    bool load(const std::filesystem::path& path, ParseError* error = nullptr);
    bool loadXml(std::string_view bytes, ParseError* error = nullptr);
    void clear();
    bool isLoaded() const { return !nodes_.empty(); }

    Node documentElement() const { return nodes_.empty() ? Node() : Node(this, 0); }
    // Every element of that qualified name ("*": every element), in document order.
    std::vector<Node> getElementsByTagName(std::string_view name) const;

private:
    friend class TreeBuilder;
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kText = UINT32_MAX;
    struct Item {
        uint32_t name = kText;  // index into names_, or kText
        uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, next = kNone;
        uint32_t attrBegin = 0, attrCount = 0;
        uint64_t textBegin = 0, textLength = 0;  // text nodes: their content in text_
    };
    struct Attr {
        uint32_t name;
        uint64_t begin, length;  // the value in text_
    };
    Node node(uint32_t i) const { return i == kNone ? Node() : Node(this, i); }
    std::string_view slice(uint64_t begin, uint64_t length) const {
        return std::string_view(text_).substr(begin, length);
    }
    bool finish(bool ok);
    void reserveFor(std::uintmax_t bytes);

    std::vector<Item> nodes_;
    std::vector<Attr> attrs_;
    std::string text_;
    std::vector<std::string> names_;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> nameIds_;
};

}  // namespace dorn::xml
