#pragma once
// Thematic classes of a layer in the map control. A classified layer's classes are the
// rows of T_サブレイヤ設定 (one per class, keyed by its Index) with conditions in
// T_サブレイヤ条件; the control draws each class as the sub-layer numbered by that same
// Index, and the catch-all class 9999 "その他" in the layer's own style. Sub-layer 0 is
// none: such a figure is drawn in the layer's style.

#include <cstdint>
#include <string>

#include "app/startup/feedback.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modSubLayerColor {

using mapcontrol::IKelvra4;

// Creates or updates the class sub-layers of Layers(i) from the stored classes, and the
// catch-all 9999. Figures keep their sub-layers; nothing is redrawn. A table that cannot
// be read ends it without a message.
void PaintColor(IKelvra4& map, std::int32_t i);

// Puts every figure of Layers(i) that has an attribute row into the first class whose
// conditions it meets, the rest into 9999; values from A_<code> (field 0 is the first
// column after the keys), or from the linked table when the classification's Type is not 0
// (field 0 is its second column, as the editor lists them; every figure whose link keys
// match a row is assigned). Sets IsSubLayer and redraws at the end; an empty or unreadable attribute
// table ends it with IsSubLayer unchanged and no redraw. Once the classification is read the
// feedback gets the wait message, then the classification's title as its message, and a forced
// pump; it is pumped while figures are assigned. The caller's view closes when its scope ends.
void SetColor(IKelvra4& map, std::int32_t i, Feedback& feedback);
void SetColor(IKelvra4& map, std::int32_t i);

// Puts every figure of a classified Layers(i) back into sub-layer 0 and clears
// IsSubLayer. Database errors go to the caller, IsSubLayer then unchanged.
void ClearColor(IKelvra4& map, std::int32_t i);

// One condition of a class: operator 0 "＝" (the * pattern), 1 <, 2 >, 3 ≦, 4 ≧; any other
// operator always holds. Values that read as dates compare as dates, then numbers as
// numbers (with their decimals); anything else, or data that does not convert, fails 1-4.
bool ConditionHolds(std::int32_t op, const std::string& value, const std::string& data);

}  // namespace dorn::modSubLayerColor
