#pragma once
// The dotted names of the layer tree: a layer's Name is its group path and its own name
// joined by "."; groups exist only as the beginnings of layer names. Plain functions over
// names, so that add, copy, rename and move agree on them.

#include <string>
#include <string_view>
#include <vector>

namespace dorn::layerNames {

// The tree key of a raster layer is this, ".", and the raster's stored name.
inline constexpr std::string_view kRasterGroup = "ラスタ";
inline constexpr std::string_view kRasterKeyHead = "Feature.ラスタ.";

// Everything up to and including the last "."; empty when there is none.
std::string GroupPrefixOf(std::string_view name);
// The part after the last "."; the whole name when there is none.
std::string LeafOf(std::string_view name);

// Part-wise: path lies under group when splitting both at "." gives group's parts as the
// first parts of path (exact, case-sensitive). 道路.国道.R1 lies under 道路 and under
// 道路.国道, not under 道.
bool LiesUnder(std::string_view path, std::string_view group);

// The name of a layer whose group oldGroup is renamed to newGroup: newGroup and the rest
// of the name, for a name that lies under oldGroup; other names come back unchanged.
std::string RewriteGroup(std::string_view name, std::string_view oldGroup, std::string_view newGroup);

// One step of the unique-name rule: a name ending in "[n]" (n the whole number in the
// brackets) gets "[n+1]", any other name gets "[2]" appended.
std::string BumpName(std::string_view name);

// The candidate, bumped until no name of the list equals it (exact, case-sensitive).
// Empty names in the list are passed over.
std::string UniqueName(std::string candidate, const std::vector<std::string>& names);

// The destination groups of a move, from the layer names in table order: each group path
// once, after its parent, in the order the names first mention it. Names without a group
// part are passed over.
std::vector<std::string> GroupList(const std::vector<std::string>& names);

// The stored raster name of a raster node's key: all of the text after "Feature.ラスタ."
// (a name may hold "."); empty for another key.
std::string RasterNameOfKey(std::string_view key);

// For a group node's key: the parent path with every "Feature." removed ("道路." for the
// key of 道路.国道, empty for a top-level group) and the group's own name.
std::string ParentPrefixOfKey(std::string_view key);

}  // namespace dorn::layerNames
