#pragma once
// Opening the kind pages: which page a layer kind has, and the modal showing over the
// main window. The pages are forms: these live with their base, frmLayerPropertyPage.

#include <cstdint>
#include <memory>

class QWidget;

namespace dorn {
class LayerPropertyPage;
class PageHost;
}  // namespace dorn

namespace dorn::modLayerPages {

// The kind page of a layer kind, loaded with Layers(layerIndex); null for a kind without
// one (ellipses and anything unknown).
std::unique_ptr<LayerPropertyPage> CreateFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner);

// Loads and shows the kind page modally; false when the kind has none.
bool ShowFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner);

}  // namespace dorn::modLayerPages
