#pragma once
// The bridge from the project's layer table to the map control. The layer table is the
// master copy of every layer's style and visibility; the control only mirrors it, so every
// change of the table ends with ApplyLayerSettings, and every change of visibility alone
// with RefreshLayerVisibility.

#include <cstdint>
#include <string>

#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modBridge {

using mapcontrol::IKelvra4;

// Pushes styles, bitmaps, text styles, visibility, the label layer, the active and edit
// flags and (for all layers) the drawing order into the control. layerIndex > 0 applies
// that entry of Layers only, and then leaves every drawing index as it was. With redraw,
// drawing is suspended while the settings go in and the map is drawn once at the end.
// A member that refuses a setting is passed over; nothing is reported. A text layer's
// FontPos kOwnTextAnchor leaves each text's anchor and angle as they are.
void ApplyLayerSettings(IKelvra4& map, std::int32_t layerIndex, bool redraw);

// The one visibility rule: Draw, the zoom within [MinScale, MaxScale] (both inclusive) and
// not a label-only layer that has labels. Its label layer shows by Draw and the range.
bool LayerShown(const LayerEntry& entry, std::int32_t zoom);
bool LabelLayerShown(const LayerEntry& entry, std::int32_t zoom);
// The same rule with another switch in place of Draw (a print layout's own).
bool LayerShown(const LayerEntry& entry, bool draw, std::int32_t zoom);
bool LabelLayerShown(const LayerEntry& entry, bool draw, std::int32_t zoom);

// Re-applies only the display flags of every layer and label layer; MapDraw is on again
// afterwards whatever redraw says.
void RefreshLayerVisibility(IKelvra4& map, bool redraw);

// Creates or updates one class of a layer as a sub-layer of the control under its class
// number; class 9999 "その他" takes the layer's own style. A code missing from the layer
// table, or a class without a stored row, writes nothing. Database errors go to the caller.
void ReadSubLayerStyle(IKelvra4& map, const std::string& code, std::int32_t classNo, bool display);

// Rebuilds "<code>_LABEL" from A_<code>: one label (a space and the value) per row whose
// column `column` (1 = the first attribute column) is not empty, at a point of its
// feature. An empty or missing table leaves the label layer as it was. Ends by applying
// every layer's settings.
void BuildLabelLayer(IKelvra4& map, const std::string& code, std::int32_t column);

// Colours every point of every mesh of the layer on the ramp Color (at ZMin) to Color2 (at
// ZMax) and hands the colours to the control, one call per mesh.
void ColourMeshLayers(IKelvra4& map, const std::string& code);

// The colour of height z on the layer's ramp; Color2 where the ramp cannot tell (an empty
// range). A channel rising past 255 is 255, one falling below 0 is 0.
std::int32_t MeshRampColour(std::int32_t color, std::int32_t color2, double zMin, double zMax, double z);

}  // namespace dorn::modBridge
