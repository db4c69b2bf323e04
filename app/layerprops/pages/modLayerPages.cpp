/*
 * Maps the Type number of an entry in the global layer array to a newly built page, fills that
 * page and, on request, runs it as a modal dialog. The showing function leaves the checks to the
 * creating one, so a null page is its one sign that there is nothing to show.
 */
#include "app/layerprops/pages/modLayerPages.h"

#include "app/layerprops/pages/frmLayer01Property.h"
#include "app/layerprops/pages/frmLayer02Property.h"
#include "app/layerprops/pages/frmLayer0304Property.h"
#include "app/layerprops/pages/frmLayer05Property.h"
#include "app/layerprops/pages/frmLayer10Property.h"

namespace dorn::modLayerPages {

std::unique_ptr<LayerPropertyPage> CreateFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner) {
    // Element 0 is refused like an index past the end. The test has to stand before the subscript
    // below.
    if (layerIndex < 1 || layerIndex > modGlobal::Layers.UBound()) return nullptr;
    std::unique_ptr<LayerPropertyPage> page;
    switch (modGlobal::Layers[static_cast<std::size_t>(layerIndex)].Type) {
    case 1: page = std::make_unique<frmLayer01Property>(host, owner); break;
    case 2: page = std::make_unique<frmLayer02Property>(host, owner); break;
    case 3:
    case 4: page = std::make_unique<frmLayer0304Property>(host, owner); break;
    case 5: page = std::make_unique<frmLayer05Property>(host, owner); break;
    case 10: page = std::make_unique<frmLayer10Property>(host, owner); break;
    default: return nullptr;
    }
    // LoadPage takes no argument, so the index must be in place before it runs.
    page->LayerIndex = layerIndex;
    page->LoadPage();
    return page;
}

bool ShowFeaturePage(PageHost& host, std::int32_t layerIndex, QWidget* owner) {
    auto page = CreateFeaturePage(host, layerIndex, owner);
    if (!page) return false;
    // The unique_ptr keeps the page alive through the modal loop. True says that a page was shown,
    // not how it was closed.
    page->exec();
    return true;
}

}  // namespace dorn::modLayerPages
