#pragma once
// The features selected on the map as the filter of the attribute lists: the feature list
// with one marker per layer, and the rows of linked tables that belong to those features
// with one marker per linked layer (SelectionLayerList, SelectionLinkList).

#include <span>

#include "app/mainwindow/modFigures.h"

namespace dorn::modSelection {

// Fills both lists from the active features, in the map's drawing order, and turns the
// filter on. With no active feature both lists are emptied, so the filter shows nothing
// rather than a selection made earlier. Database failures reach the caller.
void BuildSelectionLists(std::span<const modFigures::Figure> active);

// Empties both lists and turns the filter off.
void ClearSelectionLists();

}  // namespace dorn::modSelection
