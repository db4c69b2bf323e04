#pragma once
// The page layer visibility tree as data: the project, "レイヤ", the groups taken from the
// dotted layer names, the layers as leaves and a group of the registered rasters. Every
// node has a state (on, off, or gray for a group with both) and the picture that shows it.
//
// Layers and rasters are keyed by their index ("Layer.<i>", "Raster.<j>"), groups by their
// path ("Feature.<path>"): two layers or rasters of one name are two nodes, a layer whose
// name is also the path of a group is a leaf beside that group, and a group named like the
// raster group is a group of layers. Each group counts its children that read on and off,
// so that building, a switch and an apply stay linear in the layers.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/layers/tree/modLegendIcons.h"
#include "app/printobjects/settings/page_settings_host.h"

namespace dorn::modPrintLayer {

enum class Kind { Root, All, Group, Layer, RasterGroup, Raster };
enum class State { On, Off, Gray };

struct Node {
    std::string key;
    std::string text;
    std::string image;  // the key of its picture in the image list
    Kind kind = Kind::Group;
    State state = State::On;
    bool expanded = false;
    std::int32_t index = 0;   // Layers index of a layer, RasterSettings index of a raster
    std::int32_t parent = -1;  // position in Nodes(); -1 for the root
    std::vector<std::int32_t> children;
    std::int32_t on = 0, off = 0;  // children reading on and off; a gray child counts in both
    std::string onImage, offImage;  // of a layer
};

// Picture keys of the static images and the two placeholders.
inline constexpr const char* kPlaceholderOff = "_OtherOff";  // hidden layer of a kind without a picture

// The static pictures of the image list, in their order: lamps, the project, rasters, the
// hidden pictures per kind and point style, and the placeholder for other hidden layers.
const std::vector<modLegendIcons::Icon>& StaticImages();
// The picture of a shown layer whose symbol cannot be drawn.
const QImage& PlaceholderIcon();

// One 16-pixel icon per listed layer (an entry of the layout's array with a code), keyed by
// its code: the kind's picture, the S mark of a classified layer, the label mark. A layer
// whose bitmap symbol cannot be read is reported and gets the placeholder.
std::vector<modLegendIcons::Icon> BuildLayerIcons(const PageSettingsHost& host);

// The hidden picture of a layer: its kind's and point style's, the placeholder for others.
std::string OffImage(const LayerEntry& layer);

class VisibilityTree {
public:
    // Rebuilds the tree from Layers, RasterSettings and ProjName and the layout's arrays.
    void SetNodeList(const PageSettingsHost& host);

    const std::vector<Node>& Nodes() const { return nodes_; }
    // Position in Nodes(), -1 for a missing key.
    std::int32_t Find(const std::string& key) const;

    // Switches the node and everything below it on or off and the lamps above follow.
    // Gives the positions whose picture changed.
    std::vector<std::int32_t> SetNodeVisible(std::int32_t node, bool visible);
    // A click: an off or gray node switches on, an on node off; the root does nothing.
    std::vector<std::int32_t> Click(std::int32_t node);
    // The pop-up's items: show acts on an off or gray node, hide on an on or gray one.
    std::vector<std::int32_t> ShowItem(std::int32_t node);
    std::vector<std::int32_t> HideItem(std::int32_t node);

    // Writes the Draw flags of every layer and raster node into the layout's arrays, then
    // ClearRect, RedrawMap, RedrawObject forced and SetDirty.
    void Apply(PageSettingsHost& host) const;

private:
    std::int32_t add(std::int32_t parent, std::string key, std::string text, Kind kind, State state);
    void setState(std::int32_t node, State state, std::vector<std::int32_t>& changed);
    // A group and everything below it on or off.
    void setGroup(std::int32_t node, bool visible, std::vector<std::int32_t>& changed);
    void SetChildImages(std::int32_t node, bool visible, std::vector<std::int32_t>& changed);
    // Carries a node's change of state from old (none: a node just added) into its parent's
    // counts and lamp, and so on upwards to "レイヤ".
    void UpdateParentLamp(std::int32_t node, std::optional<State> old, std::vector<std::int32_t>& changed);
    std::string imageOf(const Node& n) const;

    std::vector<Node> nodes_;
    std::unordered_map<std::string, std::int32_t> byKey_;
};

// The pop-up of a node: none for the root and "レイヤ"; "全て…" captions for a group.
struct Popup {
    bool opens = false;
    std::string show, hide;
};
Popup PopupFor(const Node& node);

}  // namespace dorn::modPrintLayer
