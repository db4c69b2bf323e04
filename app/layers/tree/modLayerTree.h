#pragma once
// The layer tree as data: the project, "レイヤ", the groups taken from dotted layer names,
// the layers, the classes of classified layers and the rasters, each node with a picture
// that is also its visibility lamp. The panel only puts these nodes on screen.
//
// Keys: "Root", "All", "Feature." + a group path or a full layer name, a layer's key +
// "." + class number, "Feature.ラスタ" and "Feature.ラスタ." + a raster name.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modLayerTree {

using IKelvra4Ref = mapcontrol::IKelvra4&;

struct TreeNode {
    std::string key;
    std::string text;
    std::string parent;   // empty for the root
    std::string picture;  // empty: none
    bool expanded = false;
};

// Nodes in the order they were added; children stand in that order too.
class LayerTree {
public:
    // False, and nothing added, when the key is taken or the parent is missing.
    bool Add(const std::string& parent, const std::string& key, const std::string& text,
             const std::string& picture = {});
    const TreeNode* Find(const std::string& key) const;
    TreeNode* Find(const std::string& key);
    std::vector<std::string> Children(const std::string& key) const;
    // Positions in Nodes() of the children, without copying their keys.
    const std::vector<std::size_t>& ChildPositions(const std::string& key) const;
    bool HasChildren(const std::string& key) const;
    // Empty when the node is the first child.
    std::string PreviousSibling(const std::string& key) const;
    // Puts the node, with its subtree, directly before its previous sibling; false when it
    // is the first child (or unknown).
    bool MoveUp(const std::string& key);
    // Removes the node and everything below it.
    void Remove(const std::string& key);
    const std::vector<TreeNode>& Nodes() const { return nodes_; }
    bool Empty() const { return nodes_.empty(); }
    void Clear();
    std::string selected;  // key of the selected node, empty for none

private:
    std::vector<TreeNode> nodes_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::unordered_map<std::string, std::vector<std::size_t>> children_;
};

// An item of the sub-layer legend: a heading "[title]" keyed by the code, or a class.
struct LegendItem {
    std::string key;
    std::string text;
    std::string icon;  // empty for a heading
};

inline const std::string kPrefix = "Feature.";
inline const std::string kRasterKey = "Feature.ラスタ";

// "01", "05", "10".
std::string FormatTypeKey(std::int32_t kind);
// A key that ends with "Off", or does once its last one or two characters are removed.
bool IsOffKey(const std::string& picture);
// On: every picture that is not an off key; "lampGray" reads as both.
bool ReadsOn(const std::string& picture);
bool ReadsOff(const std::string& picture);
// "_L01Off3", "_L02Off"; classes "_S..".
std::string HiddenPicture(const LayerEntry& layer, bool forClass, std::int32_t style);
// The layer of a node (from the key's ninth character): index in Layers, 0 when none.
std::int32_t LayerOfNode(const std::string& key);

// Rebuilds the tree from Layers, the class tables and RasterSettings, keeping the
// selection (a class's layer for a class) and the expanded flags by position.
void RebuildTree(LayerTree& tree, std::vector<LegendItem>& legend);

// Layer indexes by name, as FindLayerIndexByName finds them (the first entry with a code),
// made once for work that looks up many names.
class LayerNameIndex {
public:
    LayerNameIndex();
    std::int32_t Find(const std::string& name) const;
    // The layer of a node (from the key's ninth character), 0 when none.
    std::int32_t OfNode(const std::string& key) const;

private:
    std::unordered_map<std::string, std::int32_t> byName_;
};

// Recomputes the lamps from the node's parent up to "All"; a classified layer's Draw
// follows its classes.
void RecalcParentLamp(LayerTree& tree, const std::string& key);
void RecalcParentLamp(LayerTree& tree, const std::string& key, const LayerNameIndex& names);

// The add-figure button for the selected node (or none).
void UpdateAddFigureButton(const LayerTree& tree, const std::string& key, MainServices& host);

// Switches a node on or off (explicit with show: the Show or Hide command), carrying the
// state down the subtree and into Layers, RasterSettings and the map. drawBeforeToggle is
// the panel's memory of the stored Draw flags, refilled here.
void ToggleNodeVisibility(LayerTree& tree, const std::string& key, bool explicitCommand, bool show, MainServices& host,
                          std::vector<bool>& drawBeforeToggle);

// The context menu of a node: items 1..16 of the panel's menu (0 unused).
struct ContextMenu {
    bool opens = false;
    bool enabled[17] = {};
    std::string caption[17];
};
ContextMenu ContextMenuFor(const LayerTree& tree, const std::string& key);

// What a node stands for when it is deleted: a layer (index), a raster layer or a group.
enum class NodeKind { Layer, Raster, Group };
NodeKind KindOfNode(const std::string& key, std::int32_t& layerIndex);
// The Layers entries with a code inside a group: whole segments of the path match the
// leading segments of the name (the group A holds A.B and A.B.C, not AB.C).
std::vector<std::int32_t> GroupMembers(const std::string& path);
// Removes one present layer: its rows of the three sub-layer tables and its attribute
// table A_<code> in one step of the project transaction, then its classes' colours and its
// data and label data in the map; its code (and that of its link definition) becomes empty.
// False, with the error box and nothing changed, when the database refuses.
bool DeleteLayer(IKelvra4Ref map, std::int32_t index);

// The layer positions of node, its later siblings and all their descendants, pre-order:
// order[counter] = the Layers index of each layer node met, counter raised each time.
void CollectLayerOrder(const LayerTree& tree, const std::string& key, std::vector<std::int32_t>& order,
                       std::int32_t& counter);
// Layers in the order the tree lists its layer nodes, then every entry that has no node
// (deleted ones included) in its old order; every entry stays exactly once.
void ReorderLayersByTree(const LayerTree& tree);

}  // namespace dorn::modLayerTree
