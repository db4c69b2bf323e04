#pragma once
// The page of polygon and circle layers ("描画設定"): fill pattern and mode, outline mode,
// style, colour and width. A circle has no fill pattern to choose.

#include "app/layerprops/pages/FillControls.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"

namespace dorn {

class frmLayer0304Property : public LayerPropertyPage {
    Q_OBJECT
public:
    explicit frmLayer0304Property(PageHost& host, QWidget* parent = nullptr);

    FillControls fill{"輪郭線表示(&I)"};
    QComboBox* const cmbStyle = fill.cmbStyle;
    QCheckBox* const chkPgnMode = fill.chkPgnMode;
    QCheckBox* const chkFillMode = fill.chkFillMode;
    QComboBox* const cmbFillStyle = fill.cmbFillStyle;
    ColorSwatch* const picFillStyleColor = fill.picFillStyleColor;
    QGroupBox* fraC;
    QGroupBox* fraPgn;
    ui::NumberBox* imWeight;
    QPushButton* cmdCut;

protected:
    void LoadOwn(const LayerEntry& entry) override;
    void StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) override;
};

}  // namespace dorn
