#pragma once
// A small store that uses every field the file set carries.

#include "mapcontrol/store/map_data_store.h"

namespace dorn::mapcontrol::testing {

// Layers "ROAD" (lines, slot 0), "MESH" (mesh, slot 1), "NAME" (text, slot 2) and "EMPTY"
// (points, slot 3). Groups: ROAD/1 with origin (1000, 2000) and path "a/road.arc", two lines,
// the second with a label; MESH/2 with no path but origin (-5, 7.5), one 2 x 3 mesh datum;
// NAME/1 one labelled point datum (id 7 at (100, 200)) and a datum with no points;
// EMPTY/9 in use without data.
void fillSampleStore(CMapDataStore& s);

}  // namespace dorn::mapcontrol::testing
