#pragma once
// The layer templates of a data kind from the system database.

#include <string_view>

namespace dorn::modFunc {

// The layer templates of a data kind ("DM", "河川基盤", "数値地図2500", "数値地図25000",
// "HTF", "EDIT", "JPGIS") from the system database. LoadLayerTemplates appends every
// template row to Layers in No order, once per project: false when the project has
// layers of the kind already (their attribute-table flags refreshed), for another kind,
// when a non-empty code is not among the templates, or after an error (box shown).
bool LoadLayerTemplates(std::string_view kind, std::string_view code);
// Whether the kind has templates and, for a non-empty code, a template of that code.
bool LayerTemplateExists(std::string_view kind, std::string_view code);

}  // namespace dorn::modFunc
