#pragma once
// The page of text (annotation) layers ("描画設定"): the font frame, applied to every text
// of the layer.

#include "app/layerprops/pages/frmLayerPropertyPage.h"

namespace dorn {

class FontFrame;

class frmLayer05Property : public LayerPropertyPage {
    Q_OBJECT
public:
    explicit frmLayer05Property(PageHost& host, QWidget* parent = nullptr);

    FontFrame* fraFont;

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) override;
};

}  // namespace dorn
