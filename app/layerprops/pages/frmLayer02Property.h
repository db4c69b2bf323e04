#pragma once
// The page of line layers ("描画設定"): the line type, a position in LineTypeCodes, and
// the width.

#include "app/layerprops/pages/frmLayerPropertyPage.h"

namespace dorn::ui {
class ImageCombo;
}

namespace dorn {

class frmLayer02Property : public LayerPropertyPage {
    Q_OBJECT
public:
    explicit frmLayer02Property(PageHost& host, QWidget* parent = nullptr);

    ui::ImageCombo* cmbImg;
    ui::NumberBox* imWeight;
    QPushButton* cmdCut;

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) override;
};

}  // namespace dorn
