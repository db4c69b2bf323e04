/*
 * Builds the layer panel's tree from the global layer and raster tables and turns a change on one
 * node into new pictures, Draw flags and map refreshes. RebuildTree fills a LayerTree whose node
 * pictures double as state: a lamp, a layer code, a class icon or an "Off" key tells whether the
 * node is shown. ToggleNodeVisibility switches one node, passes the change down to its children,
 * then lets RecalcParentLamp settle the ancestors from their children. Layers are addressed by
 * 1-based index, an emptied Code marks a deleted entry, and ReorderLayersByTree renumbers the
 * table to follow the tree.
 */
#include "app/layers/tree/modLayerTree.h"

#include <algorithm>
#include <stdexcept>

#include "app/layers/bridge/modBridge.h"
#include "app/layers/bridge/modSubLayerColor.h"
#include "app/startup/modFunc.h"
#include "common/dao/dao.h"

namespace dorn::modLayerTree {
namespace {

namespace G = modGlobal;

// A string shorter than the prefix compares unequal, so short keys such as "All" need no length
// check first.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
    // The size test comes first because the subtraction is unsigned and would wrap for a string
    // shorter than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string lastSegment(const std::string& key) {
    const auto dot = key.rfind('.');
    return dot == std::string::npos ? key : key.substr(dot + 1);
}

// ASCII digits only, and an empty part is no number. A layer may have a numeric name too, so the
// two class tests below also look at the picture.
bool isNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A class node of a drawn layer: numeric last part and "_" from the picture's second
// character on.
bool classLike(const TreeNode& n) { return isNumber(lastSegment(n.key)) && n.picture.find('_', 1) != std::string::npos; }

// A class node whatever its layer's state, as the expanded flags skip it.
bool classNode(const TreeNode& n) { return isNumber(lastSegment(n.key)) && n.picture.find('_') != std::string::npos; }

// No range check here: callers pass 1..UBound(), and 0 stands for "no layer" throughout, so test
// an index before using it.
LayerEntry& layerAt(std::int32_t i) { return G::Layers[static_cast<std::size_t>(i)]; }

std::string nameOf(const std::string& key) { return key.size() > kPrefix.size() ? key.substr(kPrefix.size()) : std::string(); }

// The raster of a node: the last entry whose name is the key after "Feature.ラスタ.".
std::int32_t rasterOfNode(const std::string& key) {
    // Returns 0 when the node is no raster. The dot is part of the head, so the raster group node
    // itself also gives 0.
    const std::string head = kRasterKey + ".";
    if (!startsWith(key, head)) return 0;
    const std::string name = key.substr(head.size());
    std::int32_t found = 0;
    for (std::int32_t r = 1; r <= G::RasterSettings.UBound(); ++r)
        if (G::RasterSettings[static_cast<std::size_t>(r)].Name == name) found = r;
    return found;
}

// stoi throws when the last part does not start with a number. The callers run under tolerate, so
// such a key abandons that step and nothing more.
std::int32_t classNumber(const std::string& key) { return std::stoi(lastSegment(key)); }

// The style of a class row, for the hidden class picture; the layer's style without a row.
std::int32_t classStyle(const LayerEntry& layer, std::int32_t cls) {
    auto rs = G::ProjDb->OpenRecordset("SELECT [Style] FROM [T_サブレイヤ設定] WHERE [Code] = ? AND [Index] = ?",
                                       dao::RecordsetType::Snapshot, {layer.Code, cls});
    if (rs->Eof()) return layer.Style;
    return static_cast<std::int32_t>(rs->Get(0).toInt());
}

// Drops standard exceptions from a step whose failure must not stop the rest. Whatever f changed
// before it threw stays changed, so assign results before calls that may fail.
template <class F>
void tolerate(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Rebuilds the tree in one run and carries over the expanded flags and the selection. The flags
// are paired with nodes by order of creation, not by key, so each newly added node that is not a
// class must be followed by exactly one restore.
class Builder {
public:
    Builder(LayerTree& tree, std::vector<LegendItem>& legend) : tree_(tree), legend_(legend) {}
    // Snapshot of the layer names taken when the Builder is made, shared by the lamp
    // recalculations. It stays valid because run changes neither names nor codes.
    LayerNameIndex names_;

    void run() {
        const bool hadNodes = !tree_.Empty();
        std::string remembered;
        if (hadNodes && !tree_.selected.empty()) {
            // A selected class is remembered as its layer. "_S01Off" and a drawn icon like "X_3"
            // are classes; "_L01Off" has its underscore at position 0 only, so the search from 1
            // misses it and the layer's own key is kept.
            if (const auto* n = tree_.Find(tree_.selected))
                remembered = (startsWith(n->picture, "_S") || n->picture.find('_', 1) != std::string::npos) ? n->parent
                                                                                                              : n->key;
        }
        for (const auto& n : tree_.Nodes())
            if (!classNode(n)) recorded_.push_back(n.expanded);
        // Selection and flags must be read before this, since Clear empties both.
        tree_.Clear();
        legend_.clear();

        tree_.Add("", "Root", G::ProjName, "root");
        // Default for the first build; when flags were recorded, restore overwrites it on the next
        // line.
        tree_.Find("Root")->expanded = true;
        restore("Root");
        bool anyDrawn = false;
        for (const auto& e : G::Layers) anyDrawn |= !e.Code.empty() && e.Draw;
        tree_.Add("Root", "All", "レイヤ", anyDrawn ? "lampOn" : "lampOff");
        tree_.Find("All")->expanded = true;
        restore("All");

        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i)
            if (!layerAt(i).Code.empty()) walk(layerAt(i).Name);

        if (!G::RasterSettings.empty()) {
            // Add refuses the key if a layer group of the same name already made it; that node has
            // had its flag restored, so none is taken here.
            if (tree_.Add("All", kRasterKey, "ラスタ")) restore(kRasterKey);
            for (const auto& r : G::RasterSettings) {
                const std::string key = kRasterKey + "." + r.Name;
                // A second raster with the same name gets no node of its own.
                if (!tree_.Add(kRasterKey, key, r.Name, r.Show ? "RstOn" : "RstOff")) continue;
                restore(key);
                RecalcParentLamp(tree_, key, names_);
            }
        }
        tree_.selected.clear();
        // The remembered node may be gone from the new tree; then nothing is selected.
        if (hadNodes && !remembered.empty() && tree_.Find(remembered)) tree_.selected = remembered;
    }

private:
    // Takes the next recorded flag. On a first build, or once the old tree's flags are used up,
    // the node keeps the state it was created with.
    void restore(const std::string& key) {
        if (pos_ < recorded_.size()) tree_.Find(key)->expanded = recorded_[pos_++];
    }

    // Makes the missing nodes along one dotted name. "A.B.C" gives a node for "A" under "All",
    // then "A.B", then "A.B.C"; a later "A.B.D" finds the first two in place and adds just the
    // last.
    void walk(const std::string& name) {
        std::vector<std::string> segments;
        std::size_t start = 0;
        while (true) {
            const auto dot = name.find('.', start);
            segments.push_back(name.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        std::string key = kPrefix + segments[0];
        if (tree_.Add("All", key, segments[0])) restore(key);
        for (std::size_t s = 1; s < segments.size(); ++s) {
            // An empty part ends the walk, so "A..B" leaves only the node for "A".
            if (segments[s].empty()) break;
            const std::string parent = key;
            key = parent + "." + segments[s];
            if (!tree_.Add(parent, key, segments[s])) continue;
            restore(key);
            std::string last = key;
            // Looked up at each depth, since the path so far may itself be the full name of a
            // layer.
            const std::int32_t li = names_.Find(nameOf(key));
            if (li > 0) {
                const LayerEntry& layer = layerAt(li);
                tree_.Find(key)->picture = layer.Draw ? layer.Code : HiddenPicture(layer, false, layer.Style);
                if (layer.IsSubLayer) {
                    try {
                        addClasses(key, layer, last);
                    } catch (const dao::Error& err) {
                        // The layer's node is already in the tree, so a failed query costs its
                        // remaining classes and the build goes on.
                        modFunc::ShowErrorMessage(err);
                    }
                }
            }
            // Starts from the last class when there is one, so that the layer's own picture is
            // also worked out from its classes.
            RecalcParentLamp(tree_, last, names_);
        }
    }

    void addClasses(const std::string& key, const LayerEntry& layer, std::string& last) {
        auto head = G::ProjDb->OpenRecordset("SELECT [Title] FROM [T_サブレイヤ] WHERE [Code] = ?",
                                             dao::RecordsetType::Snapshot, {layer.Code});
        // Without a heading row the layer gets neither class nodes nor a legend block.
        if (head->Eof()) return;
        legend_.push_back({layer.Code, "[" + head->Get(0).toString() + "]", {}});
        auto rs = G::ProjDb->OpenRecordset("SELECT * FROM [T_サブレイヤ設定] WHERE [Code] = ? ORDER BY [Index]",
                                           dao::RecordsetType::Snapshot, {layer.Code});
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::string index = rs->Get("Index").toString();
            const std::string icon = layer.Code + "_" + index;
            const std::string classKey = key + "." + index;
            // Classes of a hidden layer get the "_S" key made with the layer's style. If the index
            // occurs twice, Add refuses the second row and last stays where it was.
            if (tree_.Add(key, classKey, rs->Get("Name").toString(),
                          layer.Draw ? icon : HiddenPicture(layer, true, layer.Style)))
                last = classKey;
            // The legend lists the class with its drawn icon even while the layer is hidden.
            legend_.push_back({icon, rs->Get("Name").toString(), icon});
        }
    }

    LayerTree& tree_;
    std::vector<LegendItem>& legend_;
    std::vector<bool> recorded_;
    std::size_t pos_ = 0;
};

// Pushes a toggled node's new picture down its subtree. What a child receives depends on its kind
// and on the parent's picture, which is "lampOn", "lampOff", a layer code, a raster picture or a
// hidden layer's key.
class Toggler {
public:
    Toggler(LayerTree& tree, MainServices& host, std::vector<bool>& drawBefore)
        : tree_(tree), host_(host), drawBefore_(drawBefore) {}
    LayerNameIndex names_;

    // The picture is taken by value: the recursion passes a node's own picture, which the lamp
    // recomputation after each child rewrites while its siblings are still to come.
    void subtree(const std::string& parentKey, std::string picture, bool force) {
        const TreeNode* parent = tree_.Find(parentKey);
        for (const std::string& childKey : tree_.Children(parentKey)) {
            TreeNode* child = tree_.Find(childKey);
            const std::int32_t li = names_.OfNode(childKey);
            if (li > 0) {
                LayerEntry& layer = layerAt(li);
                // Switching a group on brings back just the layers that were drawn before, unless
                // force is set. With layer 3 drawn and layer 4 not, a plain click shows 3 alone,
                // while the explicit command shows both. Switching off hides both.
                const bool state =
                    picture == "lampOn" && ((li < static_cast<std::int32_t>(drawBefore_.size()) && drawBefore_[li]) || force);
                child->picture = state ? layer.Code : HiddenPicture(layer, false, layer.Style);
                layer.Draw = state;
            } else if (parent->text == "ラスタ" || rasterOfNode(parentKey) > 0) {
                child->picture = picture == "lampOn" ? "RstOn" : "RstOff";
                // The min keeps substr from throwing on a key shorter than the raster prefix; the
                // name is then empty.
                const std::string name = childKey.substr(std::min(childKey.size(), kRasterKey.size() + 1));
                for (auto& r : G::RasterSettings)
                    if (r.Name == name) {
                        // The parent's picture may be "lampOn" or "RstOn", so only the ending is
                        // tested.
                        r.Show = endsWith(picture, "On") ? 1 : 0;
                        host_.RefreshRasterVisibility();
                    }
            } else if (nameOf(childKey).find('.') == std::string::npos) {
                child->picture = picture;  // a child of "All"
            } else if (IsOffKey(picture)) {
                if (picture != "lampOff") {
                    // A hidden layer's class.
                    const std::int32_t pl = names_.Find(nameOf(parentKey));
                    if (pl > 0) {
                        const LayerEntry& layer = layerAt(pl);
                        // Relies on the two-digit type: from "_L01Off3" the five characters at
                        // position 2 are "01Off", giving "_S01Off". The old style digits are cut
                        // off and put back for point layers alone.
                        child->picture = "_S" + picture.substr(2, 5) +
                                         (layer.Type == mapcontrol::LTypePoint ? std::to_string(layer.Style) : "");
                        const auto code = layer.Code;
                        const auto n = classNumber(childKey);
                        // A failed style read is dropped so that the tree still shows the new
                        // state.
                        tolerate([&] { modBridge::ReadSubLayerStyle(host_.map(), code, n, false); });
                    }
                } else {
                    child->picture = picture;
                }
            } else if (picture != "lampOn") {
                // A drawn layer's class: the picture is the layer's code.
                const auto n = classNumber(childKey);
                child->picture = picture + "_" + std::to_string(n);
                tolerate([&] { modBridge::ReadSubLayerStyle(host_.map(), picture, n, true); });
            } else {
                child->picture = picture;
            }
            // A leaf updates its ancestors at once; an inner node passes on its own new picture.
            // Halfway through, a layer being hidden may read as drawn again because later classes
            // are still on; the last leaf settles it. Each branch is tolerated separately, so a
            // failure in one leaves its siblings to be done.
            if (!tree_.HasChildren(childKey)) RecalcParentLamp(tree_, childKey, names_);
            else tolerate([&] { subtree(childKey, tree_.Find(childKey)->picture, force); });
        }
    }

private:
    LayerTree& tree_;
    MainServices& host_;
    std::vector<bool>& drawBefore_;
};

}  // namespace

// Adds the node as the last child of its parent. Returns false and changes nothing for a key
// already present or an unknown parent; an empty parent makes a top node.
bool LayerTree::Add(const std::string& parent, const std::string& key, const std::string& text,
                    const std::string& picture) {
    if (byKey_.count(key) || (!parent.empty() && !byKey_.count(parent))) return false;
    // The size before push_back is the position the new node will take.
    byKey_[key] = nodes_.size();
    nodes_.push_back({key, text, parent, picture, false});
    children_[parent].push_back(nodes_.size() - 1);
    return true;
}

const TreeNode* LayerTree::Find(const std::string& key) const {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &nodes_[it->second];
}

// The pointer goes into a vector: do not keep it across Add, Remove or Clear.
TreeNode* LayerTree::Find(const std::string& key) {
    auto it = byKey_.find(key);
    return it == byKey_.end() ? nullptr : &nodes_[it->second];
}

// Returns copies of the keys, so a caller can alter the tree while it loops over them.
std::vector<std::string> LayerTree::Children(const std::string& key) const {
    std::vector<std::string> out;
    auto it = children_.find(key);
    if (it != children_.end())
        for (auto i : it->second) out.push_back(nodes_[i].key);
    return out;
}

// Returns the stored list itself, in display order, without copying. It is good until the tree
// changes; a leaf gets a shared empty list.
const std::vector<std::size_t>& LayerTree::ChildPositions(const std::string& key) const {
    static const std::vector<std::size_t> none;
    auto it = children_.find(key);
    return it == children_.end() ? none : it->second;
}

bool LayerTree::HasChildren(const std::string& key) const {
    auto it = children_.find(key);
    // Remove can leave an empty list behind, so finding an entry is not enough.
    return it != children_.end() && !it->second.empty();
}

// Empty both for the first child and for an unknown key.
std::string LayerTree::PreviousSibling(const std::string& key) const {
    const TreeNode* n = Find(key);
    if (!n) return {};
    auto it = children_.find(n->parent);
    std::string prev;
    for (auto i : it->second) {
        if (nodes_[i].key == key) return prev;
        prev = nodes_[i].key;
    }
    return {};
}

// Swaps two entries of the parent's child list and leaves the nodes where they are, so positions
// stay valid: children at 4, 7, 9 become 7, 4, 9 when 7 moves up. The first child cannot move and
// gives false.
bool LayerTree::MoveUp(const std::string& key) {
    const TreeNode* n = Find(key);
    if (!n) return false;
    auto& siblings = children_[n->parent];
    const std::size_t at = byKey_[key];
    auto it = std::find(siblings.begin(), siblings.end(), at);
    if (it == siblings.begin() || it == siblings.end()) return false;
    std::iter_swap(it, it - 1);
    return true;
}

void LayerTree::Remove(const std::string& key) {
    // Needed before the marking below, where byKey_[k] would insert an entry for an unknown key.
    if (!Find(key)) return;
    std::vector<char> drop(nodes_.size(), 0);
    std::vector<std::string> pending{key};
    // Marks the node and its whole subtree before anything is moved.
    while (!pending.empty()) {
        const std::string k = pending.back();
        pending.pop_back();
        drop[byKey_[k]] = 1;
        for (auto c : ChildPositions(k)) pending.push_back(nodes_[c].key);
    }
    // Children keep their order; positions are renumbered.
    std::vector<TreeNode> kept;
    // Maps old positions to new: with five nodes and 1 and 2 dropped, 3 becomes 1 and 4 becomes 2.
    std::vector<std::size_t> newPos(nodes_.size(), 0);
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        if (!drop[i]) {
            newPos[i] = kept.size();
            kept.push_back(std::move(nodes_[i]));
        }
    std::unordered_map<std::string, std::vector<std::size_t>> children;
    for (auto& [parent, list] : children_) {
        // The lists still hold old positions, so they are filtered by drop and translated through
        // newPos before both tables are replaced together.
        auto& out = children[parent];
        for (auto i : list)
            if (!drop[i]) out.push_back(newPos[i]);
    }
    nodes_ = std::move(kept);
    children_ = std::move(children);
    byKey_.clear();
    for (std::size_t i = 0; i < nodes_.size(); ++i) byKey_[nodes_[i].key] = i;
    if (!selected.empty() && !byKey_.count(selected)) selected.clear();
}

void LayerTree::Clear() {
    nodes_.clear();
    byKey_.clear();
    children_.clear();
    selected.clear();
}

// Pads to two digits, 3 to "03" and 12 to "12"; the Toggler cuts hidden keys at fixed places and
// depends on it.
std::string FormatTypeKey(std::int32_t kind) { return kind < 10 && kind >= 0 ? "0" + std::to_string(kind) : std::to_string(kind); }

bool IsOffKey(const std::string& p) {
    // Hidden point keys carry a style number after "Off", so the ending is also tried with one and
    // two characters removed: "_S01Off12" matches at cut 2.
    for (std::size_t cut = 0; cut <= 2 && cut <= p.size(); ++cut)
        if (endsWith(p.substr(0, p.size() - cut), "Off")) return true;
    return false;
}

// A grey lamp counts as both on and off, which is how one mixed child makes its parent grey.
bool ReadsOn(const std::string& p) { return p == "lampGray" || !IsOffKey(p); }
bool ReadsOff(const std::string& p) { return p == "lampGray" || IsOffKey(p); }

// A type 3 that is not the point type gives "_L03Off" for a layer and "_S03Off" for a class; point
// keys also end in the style number.
std::string HiddenPicture(const LayerEntry& layer, bool forClass, std::int32_t style) {
    std::string key = (forClass ? "_S" : "_L") + FormatTypeKey(layer.Type) + "Off";
    if (layer.Type == mapcontrol::LTypePoint) key += std::to_string(style);
    return key;
}

std::int32_t LayerOfNode(const std::string& key) {
    if (key.size() <= kPrefix.size()) return 0;
    // Searches the current table at each call. Loops over many nodes use a LayerNameIndex instead.
    return modFunc::FindLayerIndexByName(key.substr(kPrefix.size()));
}

void RebuildTree(LayerTree& tree, std::vector<LegendItem>& legend) { Builder(tree, legend).run(); }

LayerNameIndex::LayerNameIndex() {
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& e = layerAt(i);
        // Deleted entries are left out, and emplace keeps the first of two equal names, so the
        // lowest index wins. Build a new index after names, codes or the order of the table
        // change.
        if (!e.Code.empty()) byName_.emplace(e.Name, i);
    }
}

std::int32_t LayerNameIndex::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? 0 : it->second;
}

std::int32_t LayerNameIndex::OfNode(const std::string& key) const {
    return key.size() <= kPrefix.size() ? 0 : Find(key.substr(kPrefix.size()));
}

void RecalcParentLamp(LayerTree& tree, const std::string& start) { RecalcParentLamp(tree, start, LayerNameIndex()); }

// Climbs from start and works out each parent from its children, ending once "All" has been
// updated. It also writes the Draw flag of the layers it passes, so it changes more than pictures.
void RecalcParentLamp(LayerTree& tree, const std::string& start, const LayerNameIndex& names) {
    std::string key = start;
    while (key != "All" && key != "Root") {
        const TreeNode* node = tree.Find(key);
        if (!node || node->parent.empty()) return;
        const std::string parentKey = node->parent;
        int on = 0, off = 0;
        for (std::size_t c : tree.ChildPositions(parentKey)) {
            const auto& p = tree.Nodes()[c].picture;
            // Children "lampGray" and "RstOff" give on = 1 and off = 2, hence a grey parent.
            on += ReadsOn(p);
            off += ReadsOff(p);
        }
        TreeNode* parent = tree.Find(parentKey);
        const std::int32_t li = startsWith(parentKey, kPrefix) ? names.OfNode(parentKey) : 0;
        if (li > 0) {
            LayerEntry& layer = layerAt(li);
            // A layer has no grey state: one class that reads on is enough to count it as drawn.
            parent->picture = on == 0 ? HiddenPicture(layer, false, layer.Style) : layer.Code;
            layer.Draw = on != 0;
        } else {
            parent->picture = on == 0 ? "lampOff" : off == 0 ? "lampOn" : "lampGray";
        }
        key = parentKey;
    }
}

void UpdateAddFigureButton(const LayerTree& tree, const std::string& key, MainServices& host) {
    const TreeNode* node = key.empty() ? nullptr : tree.Find(key);
    const std::int32_t li = node ? LayerOfNode(key) : 0;
    const std::int32_t kind = li > 0 ? layerAt(li).Type : 0;
    // Type 2, for instance, offers "add2", enabled while the node reads on and the layer is
    // editable.
    if (kind >= 1 && kind <= 4) {
        host.SetAddFigureButton("add" + std::to_string(kind), !IsOffKey(node->picture) && layerAt(li).IsEdit);
        if (host.RunMode() == 101) host.SetRunMode(-1);
    } else if (kind > 5) {
        // Types above 5 reset the run mode whatever it is; the other cases reset it only from 101.
        host.SetAddFigureButton({}, false);
        host.SetRunMode(-1);
    } else {
        host.SetAddFigureButton({}, false);
        if (host.RunMode() == 101) host.SetRunMode(-1);
    }
}

// Switches one node, then its subtree, then its ancestors, then the map. The order matters, since
// each stage reads the pictures or Draw flags left by the one before.
void ToggleNodeVisibility(LayerTree& tree, const std::string& key, bool explicitCommand, bool show, MainServices& host,
                          std::vector<bool>& drawBefore) {
    TreeNode* node = tree.Find(key);
    if (!node) return;
    try {
        // Filled from the layer table first, then overridden by the stored Draw value wherever the
        // project has a row for the code. Slot 0 is unused. A failure here returns before the tree
        // is touched.
        drawBefore.assign(static_cast<std::size_t>(G::Layers.UBound()) + 1, false);
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) drawBefore[i] = layerAt(i).Draw;
        if (G::ProjDb) {
            std::unordered_map<std::string, bool> stored;
            auto rs = G::ProjDb->OpenRecordset("SELECT [No], [Draw], [Code] FROM [T_レイヤ] ORDER BY [No]",
                                               dao::RecordsetType::ForwardOnly);
            for (; !rs->Eof(); rs->MoveNext()) stored.emplace(rs->Get(2).toString(), rs->Get(1).toBool());
            for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
                auto it = stored.find(layerAt(i).Code);
                if (!layerAt(i).Code.empty() && it != stored.end()) drawBefore[i] = it->second;
            }
        }
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return;
    }
    const std::int32_t li = LayerOfNode(key);
    const std::int32_t r = rasterOfNode(key);
    const std::string picture = node->picture;
    // The direction comes from the present picture. On a grey lamp a plain click switches off,
    // while the explicit show command switches on.
    const bool on = IsOffKey(picture) || (explicitCommand && show && picture == "lampGray");
    if (!on && startsWith(picture, "On")) return;
    std::string next;
    tolerate([&] {
        if (on) {
            if (r > 0) {
                next = "RstOn";
            } else if (li == 0 && startsWith(picture, "_S")) {
                // The layer is found by name because a hidden parent's picture is an "Off" key,
                // not a code.
                const std::string name = nameOf(key.substr(0, key.rfind('.')));
                const std::int32_t pl = modFunc::FindLayerIndexByName(name);
                if (pl <= 0) throw std::runtime_error("no layer");
                const auto n = classNumber(key);
                next = layerAt(pl).Code + "_" + std::to_string(n);
                modBridge::ReadSubLayerStyle(host.map(), layerAt(pl).Code, n, true);
            } else if (li > 0) {
                next = layerAt(li).Code;
            } else {
                next = "lampOn";
            }
        } else {
            if (r > 0) {
                next = "RstOff";
            } else if (li == 0 && picture.find('_', 1) != std::string::npos) {
                // A class that reads on has a drawn layer above it, whose picture is its code, so
                // the code is enough to find it.
                const TreeNode* parent = tree.Find(node->parent);
                const std::int32_t pl = parent ? modFunc::FindLayerIndexByCode(parent->picture) : -1;
                if (pl <= 0) throw std::runtime_error("no layer");
                const LayerEntry& layer = layerAt(pl);
                const auto n = classNumber(key);
                // A hidden point class shows its own stored style, where a rebuild uses the
                // layer's.
                next = HiddenPicture(layer, true, layer.Type == mapcontrol::LTypePoint ? classStyle(layer, n) : 0);
                modBridge::ReadSubLayerStyle(host.map(), layer.Code, n, false);
            } else if (li > 0) {
                next = HiddenPicture(layerAt(li), false, layerAt(li).Style);
            } else {
                next = "lampOff";
            }
        }
    });
    // Empty when no new picture could be worked out, as for a class whose layer was not found. If
    // just the style read failed, next was already set and the change stands.
    if (next.empty()) next = picture;
    node->picture = next;
    if (r > 0) {
        G::RasterSettings[static_cast<std::size_t>(r)].Show = on ? 1 : 0;
        tolerate([&] { host.RefreshRasterVisibility(); });
    }
    tolerate([&] { UpdateAddFigureButton(tree, key, host); });
    // Must follow the picture change, as Draw is derived from it: a layer is drawn when its node
    // shows its code.
    if (li > 0) layerAt(li).Draw = tree.Find(key)->picture == layerAt(li).Code;
    if (tree.HasChildren(key)) tolerate([&] { Toggler(tree, host, drawBefore).subtree(key, next, explicitCommand); });
    RecalcParentLamp(tree, key);
    // Comes last so that the map sees the Draw flags as the subtree and the ancestors have left
    // them.
    tolerate([&] { modBridge::RefreshLayerVisibility(host.map(), true); });
}

// Works out which of the items 1 to 16 are enabled and how they are captioned. "Root" and "All"
// open no menu, because their keys do not start with "Feature".
ContextMenu ContextMenuFor(const LayerTree& tree, const std::string& key) {
    ContextMenu m;
    const TreeNode* node = tree.Find(key);
    if (!node || !startsWith(key, "Feature")) return m;
    m.opens = true;
    for (int i : {1, 2, 3, 4, 10}) m.enabled[i] = true;
    const std::int32_t idx = LayerOfNode(key);
    const TreeNode* parent = tree.Find(node->parent);
    // A picture that is a layer's code means the layer is drawn, so the drawing settings and the
    // copy command are not offered for a hidden layer.
    if (modFunc::FindLayerIndexByCode(node->picture) > 0) {
        m.enabled[5] = true;
        if (idx > 0 && layerAt(idx).HasAttrTable && layerAt(idx).Type < 5)
            for (int i : {6, 7, 8, 9}) m.enabled[i] = true;
        for (int i : {12, 13, 6}) m.enabled[i] = true;
    } else if (parent && modFunc::FindLayerIndexByCode(parent->picture) > 0) {
        // For a class of a drawn layer, this adds the sub-layer editor.
        m.enabled[8] = true;
    }
    const bool hasDot = key.find('.') != std::string::npos;
    if (!startsWith(key, kRasterKey)) {
        if (hasDot && !classLike(*node)) {
            for (int i : {14, 11, 15, 12}) m.enabled[i] = true;
            // The first child has nothing above it to change places with.
            if (!tree.PreviousSibling(key).empty()) m.enabled[16] = true;
        }
    } else if (hasDot && key != kRasterKey) {
        for (int i : {5, 14, 11, 12}) m.enabled[i] = true;
    }
    // A lamp picture marks a group, which gets the captions for acting on everything below it.
    const bool group = startsWith(node->picture, "lamp");
    m.caption[1] = group ? "全て表示(&E)" : "表示(&E)";
    m.caption[2] = group ? "全て非表示(&H)" : "非表示(&H)";
    m.caption[4] = "レイヤプロパティ(&P)";
    m.caption[5] = "描画設定(&R)...";
    m.caption[6] = "属性項目設定(&A)";
    m.caption[7] = "外部属性データ設定(&L)...";
    m.caption[8] = "サブレイヤ設定(&S)...";
    m.caption[9] = "ラベル設定(&T)...";
    m.caption[11] = "レイヤ追加(&I)";
    m.caption[12] = group ? "階層グループ削除(&D)" : "レイヤ削除(&D)";
    m.caption[13] = "レイヤ複製(&C)";
    m.caption[14] = group ? "階層グループ名変更(&N)" : "レイヤ名変更(&N)";
    m.caption[15] = "階層グループの移動(&G)";
    m.caption[16] = "１つ上に移動(&U)";
    return m;
}

// The layer test goes first and fills layerIndex in each case. The raster group node reads as
// Raster, like the entries under it.
NodeKind KindOfNode(const std::string& key, std::int32_t& layerIndex) {
    layerIndex = LayerOfNode(key);
    if (layerIndex != 0) return NodeKind::Layer;
    if (startsWith(key, kRasterKey)) return NodeKind::Raster;
    return NodeKind::Group;
}

namespace {
// Keeps empty parts, so "A..B" gives three and an empty text gives one empty part.
std::vector<std::string> segmentsOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto dot = text.find('.', start);
        out.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return out;
        start = dot + 1;
    }
}
}  // namespace

std::vector<std::int32_t> GroupMembers(const std::string& path) {
    const auto group = segmentsOf(path);
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
        const LayerEntry& e = layerAt(i);
        if (e.Code.empty()) continue;
        const auto name = segmentsOf(e.Name);
        // Compares whole parts: the group "A.B" takes in "A.B" and "A.B.C" but not "A.BC", which a
        // plain prefix test would include.
        if (name.size() >= group.size() && std::equal(group.begin(), group.end(), name.begin())) out.push_back(i);
    }
    return out;
}

bool DeleteLayer(IKelvra4Ref map, std::int32_t index) {
    if (index < 1 || index > G::Layers.UBound() || layerAt(index).Code.empty()) return false;
    LayerEntry& layer = layerAt(index);
    // Copied because layer.Code is emptied below while the code is still needed.
    const std::string code = layer.Code;
    try {
        if (!G::ProjDb) throw std::runtime_error("プロジェクトのデータベースが開かれていません。");
        dao::Database& db = *G::ProjDb;
        dao::Savepoint step(db);
        for (const char* table : {"T_サブレイヤ", "T_サブレイヤ条件", "T_サブレイヤ設定"})
            db.Execute("DELETE FROM [" + std::string(table) + "] WHERE [Code] = ?", {code});
        if (layer.HasAttrTable && db.TableExists("A_" + code)) db.DropTable("A_" + code);
        // Reached once the deletes have succeeded. An exception before this is shown and returns
        // false with the map data and the table entry untouched.
        step.Release();
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return false;
    }
    tolerate([&] { modSubLayerColor::ClearColor(map, index); });
    map.KvrDelLayDat(code);
    map.KvrDelLayDat(code + "_LABEL");
    const std::int32_t link = modFunc::FindLinkDefinition(code);
    // The entry is emptied, not erased, so the other layers keep their indexes: deleting 2 of 3
    // leaves the third at 3. The tree is not changed here.
    layer.Code.clear();
    if (link > 0) G::LinkDefinitions[static_cast<std::size_t>(link)].Code.clear();
    return true;
}

// Writes the layer indexes met from key onwards, through its later siblings and their subtrees,
// parents before children. counter is the next slot to fill and ends one past the last; writing
// stops at the end of order.
void CollectLayerOrder(const LayerTree& tree, const std::string& key, std::vector<std::int32_t>& order,
                       std::int32_t& counter) {
    const TreeNode* node = tree.Find(key);
    if (!node) return;
    const LayerNameIndex names;
    // An explicit stack keeps deep trees off the call stack: (sibling list, position).
    struct Level {
        // Points into the tree's own lists, so the tree must not change during the walk.
        const std::vector<std::size_t>* siblings;
        std::size_t at;
    };
    const auto& first = tree.ChildPositions(node->parent);
    std::size_t start = 0;
    while (start < first.size() && tree.Nodes()[first[start]].key != key) ++start;
    std::vector<Level> stack{{&first, start}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.at >= level.siblings->size()) {
            stack.pop_back();
            continue;
        }
        // The position advances here, before the push below, which may move the stack and leave
        // level dangling.
        const TreeNode& n = tree.Nodes()[(*level.siblings)[level.at++]];
        const std::int32_t idx = names.OfNode(n.key);
        if (idx > 0 && counter >= 0 && static_cast<std::size_t>(counter) < order.size()) order[static_cast<std::size_t>(counter++)] = idx;
        const auto& kids = tree.ChildPositions(n.key);
        if (!kids.empty()) stack.push_back({&kids, 0});
    }
}

// Renumbers the table to the tree's order. If the tree meets layer 2 and then 1 in a table of
// three, the new order is 2, 1, 3.
void ReorderLayersByTree(const LayerTree& tree) {
    const std::int32_t ub = G::Layers.UBound();
    std::vector<std::int32_t> order(static_cast<std::size_t>(ub) + 1, -1);
    std::int32_t counter = 1;
    const auto& top = tree.ChildPositions("Root");
    if (!top.empty()) CollectLayerOrder(tree, tree.Nodes()[top.front()].key, order, counter);
    std::vector<char> placed(static_cast<std::size_t>(ub) + 1, 0);
    Table<LayerEntry> next;
    next.resize(ub);
    std::int32_t p = 1;
    for (; p < counter; ++p) {
        const auto idx = order[static_cast<std::size_t>(p)];
        next[static_cast<std::size_t>(p)] = layerAt(idx);
        placed[static_cast<std::size_t>(idx)] = 1;
    }
    // Entries the tree does not hold, deleted ones among them, follow in their old order, so the
    // table keeps its size and loses nothing.
    for (std::int32_t j = 1; j <= ub; ++j)
        if (!placed[static_cast<std::size_t>(j)]) next[static_cast<std::size_t>(p++)] = layerAt(j);
    // Layer indexes and LayerNameIndex objects obtained before this point no longer match the
    // table.
    G::Layers = std::move(next);
}

}  // namespace dorn::modLayerTree
