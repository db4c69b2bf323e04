/*
 * Turns the events of an XML parse into a tree held in flat arrays and answers queries on it. load
 * and loadXml empty the tree, reserve room and run a TreeBuilder over the input; finish then keeps
 * the result or drops it. Nodes link to each other by index, while names are stored once and
 * attribute values and text share one string. A Node is just a tree pointer and an index, so it
 * must not be used after the tree is cleared or loaded again.
 */
#include "common/xml/element_tree.h"

#include "common/xml/sax_parser.h"

#include <algorithm>

namespace dorn::xml {

namespace {

// True for an empty string too. Only XML's four white space characters count, so a no-break space
// is text.
bool isBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// open_ holds the elements started but not yet ended, innermost last; its back is the parent of
// whatever is appended next. pending_ gathers the current run of text until a tag ends it.
class TreeBuilder : public SaxHandler {
public:
    explicit TreeBuilder(ElementTree& t) : t_(t) {}

    void startElement(std::string_view, std::string_view, std::string_view qName,
                      const std::vector<SaxAttribute>& attributes) override {
        // Text before this tag becomes a node first, so it precedes the new element among its
        // siblings.
        flushText();
        ElementTree::Item item;
        item.name = nameId(qName);
        item.attrBegin = static_cast<uint32_t>(t_.attrs_.size());
        item.attrCount = static_cast<uint32_t>(attributes.size());
        for (const SaxAttribute& a : attributes) {
            // The start is the length of text_ before the value is added: with 10 characters
            // stored, "red" gets start 10 and length 3. An element's attributes are pushed
            // together, so attrBegin and attrCount are enough to find them.
            t_.attrs_.push_back(ElementTree::Attr{nameId(a.qName), t_.text_.size(), a.value.size()});
            t_.text_ += a.value;
        }
        // Appended before it is opened, or the element would become its own parent.
        const uint32_t index = append(item);
        open_.push_back(index);
    }
    void endElement(std::string_view, std::string_view, std::string_view) override {
        // Must come before the pop, so that the last text still belongs to the element being
        // closed.
        flushText();
        if (!open_.empty()) open_.pop_back();
    }
    // A parser may deliver one run in several pieces; joined here, they become one node and are
    // tested for blanks as a whole.
    void characters(std::string_view text) override { pending_ += text; }

private:
    // An id is the name's position in names_, so names_ and nameIds_ must grow together.
    uint32_t nameId(std::string_view name) {
        auto it = t_.nameIds_.find(name);
        if (it != t_.nameIds_.end()) return it->second;
        const uint32_t id = static_cast<uint32_t>(t_.names_.size());
        t_.names_.emplace_back(name);
        t_.nameIds_.emplace(std::string(name), id);
        return id;
    }
    // Links the item as the last child of the innermost open element. If parent 0 has child 1 and
    // node 4 is added, node 1 gets next = 4 and the parent's lastChild becomes 4, while firstChild
    // stays 1. The reference p is used only before push_back, which may move the array.
    uint32_t append(ElementTree::Item item) {
        const uint32_t index = static_cast<uint32_t>(t_.nodes_.size());
        if (!open_.empty()) {
            const uint32_t parent = open_.back();
            item.parent = parent;
            ElementTree::Item& p = t_.nodes_[parent];
            if (p.lastChild == ElementTree::kNone) p.firstChild = index;
            else t_.nodes_[p.lastChild].next = index;
            p.lastChild = index;
        }
        t_.nodes_.push_back(item);
        return index;
    }
    // Text runs only inside an element, and only when there is more than blanks.
    void flushText() {
        // Text that is kept retains its outer blanks; text() trims them later.
        if (!pending_.empty() && !open_.empty() && !isBlank(pending_)) {
            ElementTree::Item item;
            item.textBegin = t_.text_.size();
            item.textLength = pending_.size();
            t_.text_ += pending_;
            append(item);
        }
        // Dropped blanks are cleared as well, or they would join the next run.
        pending_.clear();
    }

    ElementTree& t_;
    std::vector<uint32_t> open_;
    std::string pending_;
};

// Swapping with empty objects gives back the memory of the two large buffers, which clear() would
// normally keep.
void ElementTree::clear() {
    std::vector<Item>().swap(nodes_);
    attrs_.clear();
    std::string().swap(text_);
    names_.clear();
    nameIds_.clear();
}

// A parse that failed midway leaves no partial tree behind.
bool ElementTree::finish(bool ok) {
    if (!ok || nodes_.empty()) {
        clear();
        return false;
    }
    return true;
}

// Rough sizes of typical markup: growing the arrays step by step would copy them often.
void ElementTree::reserveFor(std::uintmax_t bytes) {
    const std::uintmax_t cap = std::uintmax_t(1) << 32;
    // The cap bounds the reservation for huge inputs to about 89 million nodes and 2 GiB of text.
    // A 4800-byte file reserves 100 nodes and 2400 characters; larger needs still grow the arrays.
    bytes = std::min(bytes, cap);
    nodes_.reserve(static_cast<std::size_t>(bytes / 48));
    text_.reserve(static_cast<std::size_t>(bytes / 2));
}

bool ElementTree::load(const std::filesystem::path& path, ParseError* error) {
    clear();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // An unknown size only costs the reservation; the parse is tried anyway.
    if (!ec) reserveFor(size);
    TreeBuilder builder(*this);
    const bool ok = parseFile(path, builder, error);
    // finish rejects a tree without nodes even when the parse succeeded, so the caller is given a
    // reason here.
    if (ok && nodes_.empty() && error) *error = ParseError{"the document has no root element", 0, 0};
    return finish(ok);
}

bool ElementTree::loadXml(std::string_view bytes, ParseError* error) {
    clear();
    reserveFor(bytes.size());
    TreeBuilder builder(*this);
    const bool ok = parseMemory(bytes, builder, error);
    if (ok && nodes_.empty() && error) *error = ParseError{"the document has no root element", 0, 0};
    return finish(ok);
}

std::vector<ElementTree::Node> ElementTree::getElementsByTagName(std::string_view name) const {
    std::vector<Node> out;
    const bool all = name == "*";
    uint32_t id = kText;
    if (!all) {
        auto it = nameIds_.find(name);
        // A name that was never stored occurs nowhere in the document, which saves the scan.
        // Otherwise the scan compares ids instead of strings.
        if (it == nameIds_.end()) return out;
        id = it->second;
    }
    // Nodes are stored in the order their start tags came: document order.
    for (uint32_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name != kText && (all || nodes_[i].name == id)) out.push_back(Node(this, i));
    return out;
}

bool ElementTree::Node::isElement() const { return tree_ && tree_->nodes_[index_].name != kText; }

// The view of an element's name points into the tree's names_ and ends with them.
std::string_view ElementTree::Node::name() const {
    if (!tree_) return {};
    const uint32_t n = tree_->nodes_[index_].name;
    return n == kText ? std::string_view("#text") : std::string_view(tree_->names_[n]);
}

// An absent attribute gives nullopt, an empty one an empty value. If a name were stored twice, the
// first would win.
std::optional<std::string_view> ElementTree::Node::attribute(std::string_view name) const {
    if (!isElement()) return std::nullopt;
    const Item& item = tree_->nodes_[index_];
    for (uint32_t k = 0; k < item.attrCount; ++k) {
        const Attr& a = tree_->attrs_[item.attrBegin + k];
        if (tree_->names_[a.name] == name) return tree_->slice(a.begin, a.length);
    }
    return std::nullopt;
}

ElementTree::Node ElementTree::Node::parent() const {
    return tree_ ? tree_->node(tree_->nodes_[index_].parent) : Node();
}

ElementTree::Node ElementTree::Node::firstChild() const {
    return tree_ ? tree_->node(tree_->nodes_[index_].firstChild) : Node();
}

ElementTree::Node ElementTree::Node::nextSibling() const {
    return tree_ ? tree_->node(tree_->nodes_[index_].next) : Node();
}

// The loop relies on the Node after the last sibling testing false.
std::vector<ElementTree::Node> ElementTree::Node::childNodes() const {
    std::vector<Node> out;
    for (Node c = firstChild(); c; c = c.nextSibling()) out.push_back(c);
    return out;
}

// Looks at direct children only and returns the first match. The isElement test keeps "#text" from
// matching text nodes.
ElementTree::Node ElementTree::Node::child(std::string_view name) const {
    for (Node c = firstChild(); c; c = c.nextSibling())
        if (c.isElement() && c.name() == name) return c;
    return Node();
}

std::string ElementTree::Node::text() const {
    if (!tree_) return {};
    std::string out;
    // Descendants are stored after the node, up to the next node that is not below it.
    const auto& nodes = tree_->nodes_;
    // Climbs the parent links to the top. With a(0) holding b(1), b's text(2) and c(3), the text
    // of b takes in node 2 and stops at 3, whose only ancestor is 0.
    auto below = [&](uint32_t i) {
        for (uint32_t p = i; p != kNone; p = nodes[p].parent)
            if (p == index_) return true;
        return false;
    };
    for (uint32_t i = index_; i < nodes.size() && (i == index_ || below(i)); ++i)
        if (nodes[i].name == kText) out += tree_->slice(nodes[i].textBegin, nodes[i].textLength);
    const std::size_t b = out.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    // Only the ends are trimmed: for " a  b " the first and last kept positions are 1 and 4, so 4
    // characters remain, inner blanks included.
    return out.substr(b, out.find_last_not_of(" \t\r\n") - b + 1);
}

}  // namespace dorn::xml
