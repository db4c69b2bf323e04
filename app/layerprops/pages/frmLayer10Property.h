#pragma once
// The page of mesh layers ("描画設定"): the colour ramp from Color to Color2 over ZMin to
// ZMax, the fill pattern and mode, and the cell frame.

#include "app/layerprops/pages/FillControls.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"

namespace dorn {

class frmLayer10Property : public LayerPropertyPage {
    Q_OBJECT
public:
    explicit frmLayer10Property(PageHost& host, QWidget* parent = nullptr);

    FillControls fill{"枠線表示(&I)"};
    QComboBox* const cmbStyle = fill.cmbStyle;
    QCheckBox* const chkPgnMode = fill.chkPgnMode;
    QCheckBox* const chkFillMode = fill.chkFillMode;
    QComboBox* const cmbFillStyle = fill.cmbFillStyle;
    ColorSwatch* const picFillStyleColor = fill.picFillStyleColor;
    QGroupBox* fraColor;
    QGroupBox* fraPgn;
    ColorSwatch* picColor2;
    ui::NumberBox* imZMin;
    ui::NumberBox* imZMax;

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) override;
};

}  // namespace dorn
