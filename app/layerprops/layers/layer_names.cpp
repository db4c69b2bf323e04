/*
 * Takes apart and rebuilds layer paths whose parts are joined by dots, such as "A.B.x" for layer x
 * in group A.B. The functions share no state and work on text alone, without looking at the
 * project. GroupPrefixOf and LeafOf cut at the last dot, so their results joined give back the
 * whole name, while the group functions compare part by part.
 */
#include "app/layerprops/layers/layer_names.h"

#include <algorithm>
#include <unordered_set>

namespace dorn::layerNames {

namespace {

// Empty parts are kept: "A..B" gives three and an empty text gives one. The views point into the
// given text and must not outlive it.
std::vector<std::string_view> splitDots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// A decimal text plus one, as long as it needs to be.
std::string increment(std::string digits) {
    // Works on the text from the right, carrying over each 9, so no length of number overflows:
    // "199" becomes "200", and "99" becomes "00" and then "100".
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

}  // namespace

std::string GroupPrefixOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(0, dot + 1));
}

std::string LeafOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

// Whole parts are compared, so "AB.x" does not lie under "A", while a group does lie under itself.
// The group is given without a closing dot, which would add an empty part to match.
bool LiesUnder(std::string_view path, std::string_view group) {
    const auto p = splitDots(path);
    const auto g = splitDots(group);
    return p.size() >= g.size() && std::equal(g.begin(), g.end(), p.begin());
}

std::string RewriteGroup(std::string_view name, std::string_view oldGroup, std::string_view newGroup) {
    if (!LiesUnder(name, oldGroup)) return std::string(name);
    // The match guarantees that the name begins with the old group's text, so the cut leaves
    // nothing or a rest starting with a dot: "A.B.x" moved from "A.B" to "C" becomes "C.x".
    return std::string(newGroup).append(name.substr(oldGroup.size()));
}

// "x" becomes "x[2]" and "x[9]" becomes "x[10]"; leading zeros go, so "x[007]" becomes "x[8]".
// Brackets that are empty or hold anything but digits belong to the name: "x[a]" becomes
// "x[a][2]".
std::string BumpName(std::string_view name) {
    if (name.size() >= 3 && name.back() == ']') {
        const auto open = name.rfind('[');
        if (open != std::string_view::npos && open + 2 < name.size()) {
            const auto digits = name.substr(open + 1, name.size() - open - 2);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                std::string number = increment(std::string(digits));
                number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
                return std::string(name.substr(0, open + 1)).append(number).append("]");
            }
        }
    }
    return std::string(name).append("[2]");
}

// Each bump raises the number, so the search ends after finitely many taken names: with "x" and
// "x[2]" taken, "x" becomes "x[3]".
std::string UniqueName(std::string candidate, const std::vector<std::string>& names) {
    std::unordered_set<std::string_view> taken;
    for (const auto& n : names)
        if (!n.empty()) taken.insert(n);
    while (taken.count(candidate)) candidate = BumpName(candidate);
    return candidate;
}

// Each group appears once, in order of first sight and after its parent: "A.B.x" followed by "A.y"
// gives "A" and "A.B". Names without a group, or whose only dot comes first, add nothing.
std::vector<std::string> GroupList(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& name : names) {
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) continue;
        const auto parts = splitDots(std::string_view(name).substr(0, dot));
        std::string path;
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (k) path += '.';
            path.append(parts[k]);
            if (seen.insert(path).second) out.push_back(path);
        }
    }
    return out;
}

std::string RasterNameOfKey(std::string_view key) {
    if (key.substr(0, kRasterKeyHead.size()) != kRasterKeyHead) return {};
    return std::string(key.substr(kRasterKeyHead.size()));
}

std::string ParentPrefixOfKey(std::string_view key) {
    std::string prefix = GroupPrefixOf(key);
    static constexpr std::string_view kFeature = "Feature.";
    // The search resumes where the text was removed, because what followed has moved up to that
    // place. "Feature.A.x" has the prefix "Feature.A." and ends as "A.".
    for (auto at = prefix.find(kFeature); at != std::string::npos; at = prefix.find(kFeature, at))
        prefix.erase(at, kFeature.size());
    return prefix;
}

}  // namespace dorn::layerNames
