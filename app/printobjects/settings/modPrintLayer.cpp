/*
 * Keeps the tree of groups, layers and rasters that decides what the layout's map shows, with no
 * widget in it. SetNodeList builds nodes_ from the host's arrays and the registered layers; links
 * between nodes are positions in that vector, and byKey_ finds a position by key. Groups count
 * their children that are on and off, so a change can climb through UpdateParentLamp without a
 * look at the siblings. A switch runs down through setGroup, then up, and collects the positions
 * whose picture changed. Apply writes the leaves back to the host.
 */
#include "app/printobjects/settings/modPrintLayer.h"

#include <algorithm>
#include <optional>

#include "app/layers/tree/modLayerTree.h"
#include "app/startup/modGlobal.h"

namespace dorn::modPrintLayer {
namespace {

namespace G = modGlobal;
using modLegendIcons::Icon;
using modLegendIcons::IconSurface;

// Pictures for layers that are switched off. OffImage accepts a key only if it is among the static
// images, so a new hidden picture must be listed here or its layers show the placeholder.
const char* const kOffKeys[] = {"_L01Off0", "_L01Off1", "_L01Off2", "_L01Off3", "_L01Off4", "_L01Off5", "_L01Off10",
                                "_L01Off99", "_L02Off", "_L03Off", "_L04Off", "_L05Off", "_L10Off", "_S01Off0",
                                "_S01Off1", "_S01Off2", "_S01Off3", "_S01Off4", "_S01Off5", "_S01Off10", "_S01Off99",
                                "_S02Off", "_S03Off", "_S04Off", "_S05Off"};

// A square with a cross: a picture that could not be had.
QImage placeholder(mapcontrol::COLORREF outline, mapcontrol::COLORREF cross) {
    IconSurface s(16, 0xFFFFFF);
    s.setPen(outline, 1);
    s.setFill(0xFFFFFF, 0);
    s.polygon({{3, 3}, {13, 3}, {13, 13}, {3, 13}, {3, 3}});
    s.line({{5, 5}, {12, 12}}, cross);
    s.line({{11, 5}, {4, 12}}, cross);
    return s.image();
}

std::vector<Icon> makeStatic() {
    std::vector<Icon> out;
    for (const char* key : {"lampOn", "lampOff", "lampGray", "root", "RstOn", "RstOff"})
        out.push_back({key, modLegendIcons::StockPicture(key)});
    for (const char* key : kOffKeys) out.push_back({key, modLegendIcons::StockPicture(key)});
    out.push_back({kPlaceholderOff, placeholder(0xA0A0A0, 0xA0A0A0)});
    return out;
}

// The map is built once from StaticImages and serves as a set: the zeros in it mean nothing, only
// the presence of a key counts.
bool isStaticKey(const std::string& key) {
    static const std::unordered_map<std::string, int> keys = [] {
        std::unordered_map<std::string, int> m;
        for (const auto& icon : StaticImages()) m.emplace(icon.key, 0);
        return m;
    }();
    return keys.count(key) != 0;
}

// The group segments of a dotted name and its own last one; empty segments are dropped.
std::vector<std::string> segments(const std::string& name) {
    // "A..B" gives A and B: the second dot is found at its own start, so that segment has no
    // length and is not stored.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto dot = name.find('.', start);
        const auto end = dot == std::string::npos ? name.size() : dot;
        if (end > start) out.push_back(name.substr(start, end - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // A name that is empty or made of dots alone comes back whole, so the result has at least one
    // element and callers may use back().
    if (out.empty()) out.push_back(name);
    return out;
}

const char* lamp(State s) { return s == State::On ? "lampOn" : s == State::Off ? "lampOff" : "lampGray"; }

bool isGroup(Kind k) { return k == Kind::All || k == Kind::Group || k == Kind::RasterGroup; }

State groupState(const Node& n) {
    // A gray child is counted in both on and off, so a group with one gray child has 1 and 1 and
    // turns gray itself. A group without children has 0 and 0 and reads as off.
    if (n.on == 0) return State::Off;
    return n.off == 0 ? State::On : State::Gray;
}

}  // namespace

const std::vector<Icon>& StaticImages() {
    static const std::vector<Icon> images = makeStatic();
    return images;
}

const QImage& PlaceholderIcon() {
    static const QImage image = placeholder(0x000000, 0x0000C0);
    return image;
}

std::string OffImage(const LayerEntry& layer) {
    const std::string key = modLayerTree::HiddenPicture(layer, layer.IsSubLayer, layer.Style);
    return isStaticKey(key) ? key : kPlaceholderOff;
}

std::vector<Icon> BuildLayerIcons(const PageSettingsHost& host) {
    std::vector<Icon> out;
    modLegendIcons::LayerIconStyle style;
    style.blackOutline = true;
    style.placeholder = PlaceholderIcon();
    IconSurface surface(16, 0xFFFFFF);
    // Positions start at 1, and the shorter of the two arrays sets the end, so neither is read
    // past its bound.
    const std::int32_t last = std::min(host.LayerUBound(), G::Layers.UBound());
    for (std::int32_t i = 1; i <= last; ++i) {
        const std::string& code = host.LayerCode(i);
        if (code.empty()) continue;
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
        // One style and one surface serve the whole loop, so the mark has to be set anew for each
        // layer.
        style.subLayerMark = e.IsSubLayer;
        // Stored under the layer's code, which SetNodeList puts into onImage; the two must stay
        // the same for the node to find its picture.
        out.push_back({code, modLegendIcons::LayerIcon(surface, e, style)});
    }
    return out;
}

std::int32_t VisibilityTree::Find(const std::string& key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? -1 : it->second;
}

std::string VisibilityTree::imageOf(const Node& n) const {
    switch (n.kind) {
    case Kind::Root: return "root";
    case Kind::Layer: return n.state == State::On ? n.onImage : n.offImage;
    case Kind::Raster: return n.state == State::On ? "RstOn" : "RstOff";
    default: return lamp(n.state);
    }
}

// Appends a node and returns its position, which stays valid until the next SetNodeList because
// nodes are never removed singly. The parent must already be in the tree. References into nodes_
// may dangle after a call, as the vector can move. The image is left empty, and the new node is
// not yet counted by its parent; UpdateParentLamp does that.
std::int32_t VisibilityTree::add(std::int32_t parent, std::string key, std::string text, Kind kind, State state) {
    const auto pos = static_cast<std::int32_t>(nodes_.size());
    Node n;
    n.key = std::move(key);
    n.text = std::move(text);
    n.kind = kind;
    n.state = state;
    n.parent = parent;
    // Must come before the move below, which empties n.key.
    byKey_.emplace(n.key, pos);
    nodes_.push_back(std::move(n));
    if (parent >= 0) nodes_[static_cast<std::size_t>(parent)].children.push_back(pos);
    return pos;
}

void VisibilityTree::SetNodeList(const PageSettingsHost& host) {
    nodes_.clear();
    byKey_.clear();
    // Takes the change lists that the shared methods fill; during a build nobody needs them, as
    // the pictures are set together at the end.
    std::vector<std::int32_t> ignored;
    const std::int32_t root = add(-1, "Root", G::ProjName, Kind::Root, State::On);
    nodes_[0].expanded = true;
    const std::int32_t all = add(root, "All", "レイヤ", Kind::All, State::Off);
    nodes_[1].expanded = true;

    // A layer added after the layout was opened has no entry in its array to write to; an
    // entry beyond Layers has no layer to show.
    const std::int32_t lastLayer = std::min(host.LayerUBound(), G::Layers.UBound());
    for (std::int32_t i = 1; i <= lastLayer; ++i) {
        if (host.LayerCode(i).empty()) continue;
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(i)];
        const auto parts = segments(e.Name);
        std::int32_t parent = all;
        std::string key = "Feature";
        // The last segment is the layer's own text, the ones before it are groups. "A.B.Road"
        // hangs under Feature.A and Feature.A.B, so a group B below another parent has a different
        // key and stays a separate node.
        for (std::size_t s = 0; s + 1 < parts.size(); ++s) {
            key += "." + parts[s];
            std::int32_t group = Find(key);
            if (group < 0) {
                // Off until its first child counts.
                group = add(parent, key, parts[s], Kind::Group, State::Off);
                // Counted as an off child right away. When a visible layer then joins, the climb
                // finds the group's old state Off, takes it from the parent's off count and adds
                // it to on.
                UpdateParentLamp(group, std::nullopt, ignored);
            }
            parent = group;
        }
        const State state = host.LayerDraw(i) ? State::On : State::Off;
        // The key holds the position and not the name, so two layers of the same name get separate
        // nodes.
        const std::int32_t leaf = add(parent, "Layer." + std::to_string(i), parts.back(), Kind::Layer, state);
        Node& n = nodes_[static_cast<std::size_t>(leaf)];
        n.index = i;
        n.onImage = host.LayerCode(i);
        n.offImage = OffImage(e);
        UpdateParentLamp(leaf, std::nullopt, ignored);
        ignored.clear();
    }

    // Likewise a raster registered later.
    const std::int32_t rasters = std::min(host.RasterUBound(), G::RasterSettings.UBound());
    if (rasters >= 1) {
        const std::int32_t group = add(all, "Raster", "ラスタ", Kind::RasterGroup, State::Off);
        UpdateParentLamp(group, std::nullopt, ignored);
        for (std::int32_t j = 1; j <= rasters; ++j) {
            const State state = host.RasterDraw(j) ? State::On : State::Off;
            const std::int32_t leaf = add(group, "Raster." + std::to_string(j),
                                          G::RasterSettings[static_cast<std::size_t>(j)].Name, Kind::Raster, state);
            nodes_[static_cast<std::size_t>(leaf)].index = j;
            UpdateParentLamp(leaf, std::nullopt, ignored);
        }
    }
    // Done last because a leaf gets its onImage and offImage after add, and groups may change
    // state with each further child.
    for (auto& n : nodes_) n.image = imageOf(n);
}

// Sets one node without touching its parent's counts. The position is reported only if the picture
// differs, so a node that keeps its look is not redrawn.
void VisibilityTree::setState(std::int32_t node, State state, std::vector<std::int32_t>& changed) {
    Node& n = nodes_[static_cast<std::size_t>(node)];
    n.state = state;
    std::string image = imageOf(n);
    if (image != n.image) {
        n.image = std::move(image);
        changed.push_back(node);
    }
}

// Carries a child's new state up to the "All" node. old is the state the parent has counted so
// far; without it the child is new and is only added. Call it once per change, after the node has
// its new state, or the counts drift.
void VisibilityTree::UpdateParentLamp(std::int32_t node, std::optional<State> old, std::vector<std::int32_t>& changed) {
    std::int32_t child = node;
    State now = nodes_[static_cast<std::size_t>(node)].state;
    while (true) {
        const Node& c = nodes_[static_cast<std::size_t>(child)];
        if (c.kind == Kind::All || c.kind == Kind::Root) return;
        const std::int32_t parent = c.parent;
        Node& p = nodes_[static_cast<std::size_t>(parent)];
        if (old) {
            // An unchanged state changes no count here or higher up, so the climb can stop.
            if (*old == now) return;
            // The comparisons count as 0 or 1. With two children on (on 2, off 0), switching one
            // off takes 1 from on and adds 1 to off; the result 1 and 1 makes the parent gray.
            p.on -= *old != State::Off;
            p.off -= *old != State::On;
        }
        p.on += now != State::Off;
        p.off += now != State::On;
        const State before = p.state;
        setState(parent, groupState(p), changed);
        // The parent is the child of the next round, so its state before and after becomes the
        // pair to compare.
        old = before;
        now = p.state;
        child = parent;
    }
}

void VisibilityTree::setGroup(std::int32_t node, bool visible, std::vector<std::int32_t>& changed) {
    SetChildImages(node, visible, changed);
    Node& n = nodes_[static_cast<std::size_t>(node)];
    const auto count = static_cast<std::int32_t>(n.children.size());
    // The children were set without UpdateParentLamp, so the counts are written outright: three
    // children shown give on 3 and off 0.
    n.on = visible ? count : 0;
    n.off = visible ? 0 : count;
    setState(node, groupState(n), changed);
}

// Goes down to the leaves by way of setGroup, which calls back here for nested groups, so inner
// groups have their counts in order before the outer one.
void VisibilityTree::SetChildImages(std::int32_t node, bool visible, std::vector<std::int32_t>& changed) {
    const State leaf = visible ? State::On : State::Off;
    // The children list is not changed below, so it can be walked by reference.
    for (std::int32_t c : nodes_[static_cast<std::size_t>(node)].children) {
        Node& n = nodes_[static_cast<std::size_t>(c)];
        if (isGroup(n.kind)) setGroup(c, visible, changed);
        else setState(c, leaf, changed);
    }
}

std::vector<std::int32_t> VisibilityTree::SetNodeVisible(std::int32_t node, bool visible) {
    std::vector<std::int32_t> changed;
    if (node < 0 || node >= static_cast<std::int32_t>(nodes_.size())) return changed;
    Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.kind == Kind::Root) return changed;
    // Kept before the switch: the parent's counts still include this state, and UpdateParentLamp
    // has to take it out.
    const State old = n.state;
    if (isGroup(n.kind)) setGroup(node, visible, changed);
    else setState(node, visible ? State::On : State::Off, changed);
    UpdateParentLamp(node, old, changed);
    return changed;
}

std::vector<std::int32_t> VisibilityTree::Click(std::int32_t node) {
    if (node < 0 || node >= static_cast<std::int32_t>(nodes_.size())) return {};
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    if (n.kind == Kind::Root) return {};
    // A gray group counts as not fully on, so a click shows all of it first and the next click
    // hides it.
    return SetNodeVisible(node, n.state != State::On);
}

std::vector<std::int32_t> VisibilityTree::ShowItem(std::int32_t node) {
    if (node < 0 || node >= static_cast<std::int32_t>(nodes_.size())) return {};
    // A gray group passes this test and is shown in full; one already on is left alone.
    if (nodes_[static_cast<std::size_t>(node)].state == State::On) return {};
    return SetNodeVisible(node, true);
}

std::vector<std::int32_t> VisibilityTree::HideItem(std::int32_t node) {
    if (node < 0 || node >= static_cast<std::int32_t>(nodes_.size())) return {};
    if (nodes_[static_cast<std::size_t>(node)].state == State::Off) return {};
    return SetNodeVisible(node, false);
}

void VisibilityTree::Apply(PageSettingsHost& host) const {
    const std::int32_t layers = host.LayerUBound(), rasters = host.RasterUBound();
    // Groups are skipped since their state follows from the leaves. A layer with an empty code has
    // no node, so its flag in the host stays as it was.
    for (const Node& n : nodes_) {
        if (n.kind == Kind::Layer && n.index <= layers) host.SetLayerDraw(n.index, n.state == State::On);
        else if (n.kind == Kind::Raster && n.index <= rasters) host.SetRasterDraw(n.index, n.state == State::On);
    }
    // The flags are written before this point, so that the redraws already work with the new ones.
    host.ClearRect();
    host.RedrawMap();
    host.RedrawObject(true);
    host.SetDirty();
}

Popup PopupFor(const Node& node) {
    // "All" can be clicked but gets no menu, like the root.
    if (node.kind == Kind::Root || node.kind == Kind::All) return {};
    if (isGroup(node.kind)) return {true, "全て表示(&E)", "全て非表示(&D)"};
    return {true, "表示(&E)", "非表示(&D)"};
}

}  // namespace dorn::modPrintLayer
