/*
 * Translates the figures selected on the map into the two global lists that filter the attribute
 * views. Each build starts from empty lists, adds one entry per feature and its linked row, then
 * closes with the per-layer markers.
 */
#include "app/mainwindow/modSelection.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "app/attributes/modLinkKeys.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"

namespace dorn::modSelection {

using namespace modGlobal;

void BuildSelectionLists(std::span<const modFigures::Figure> active) {
    SelectionFilterOn = true;
    SelectionLinkList.reset();
    SelectionLayerList.reset();
    std::vector<std::string> codes;
    // A feature of several figures is listed once, however many of them are selected.
    std::set<std::tuple<std::string, std::int32_t, std::int32_t>> listed;
    for (const auto& f : active) {
        if (!listed.insert({f.code, f.group, f.id}).second) continue;
        SelectionLayerList.append({f.code, f.group, f.id});
        std::string table, name, where, key;
        if (modLinkKeys::FindLinkedRow(f.code, f.id, f.group, table, name, where, key)) {
            bool known = false;
            // A linked row counts only if its table is among the loaded link tables; the shorter
            // of the two parallel tables limits the search.
            for (std::int32_t i = 1; i <= LinkNames.UBound() && i <= LinkTables.UBound(); ++i)
                if (LinkTables[static_cast<std::size_t>(i)] == table) known = true;
            // The matching row's primary-key text, as the finder read it.
            if (known) SelectionLinkList.append({table, key});
        }
        if (std::find(codes.begin(), codes.end(), f.code) == codes.end()) codes.push_back(f.code);
    }
    // Markers follow all features, in the order the layers first appeared. Group 0 with id 0, or
    // an empty key, tells a marker from a real entry.
    for (const auto& c : codes) {
        SelectionLayerList.append({c, 0, 0});
        const std::int32_t li = modFunc::FindLinkDefinition(c);
        if (li != 0) SelectionLinkList.append({LinkDefinitions[static_cast<std::size_t>(li)].Table, ""});
    }
}

void ClearSelectionLists() {
    SelectionLinkList.reset();
    SelectionLayerList.reset();
    SelectionFilterOn = false;
}

}  // namespace dorn::modSelection
