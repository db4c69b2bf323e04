/*
 * Builds the page that layer types 3 and 4 share. FillControls supplies the pattern, mode and
 * outline widgets, and the page adds the width box and the thinning button. The base class calls
 * LoadOwn from LoadPage and StoreOwn from cmdApply_Click, where next is a copy, so a width that
 * cannot be read leaves the layer untouched.
 */
#include "app/layerprops/pages/frmLayer0304Property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/numberbox.h"

namespace dorn {

frmLayer0304Property::frmLayer0304Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "描画設定", PageTraits{}, parent) {
    imWeight = NewIntegerBox();
    cmdCut = thinningButton();
    auto* form = new QFormLayout;
    addRow(form, "色:", picColor);
    addRow(form, "ｽﾀｲﾙ:", cmbStyle);
    body()->addLayout(form);
    fraC = new QGroupBox;
    auto* outline = new QFormLayout(fraC);
    addRow(outline, "輪郭線ｽﾀｲﾙ:", cmbFillStyle);
    addRow(outline, "輪郭線色:", picFillStyleColor);
    addRow(outline, "輪郭線幅:", imWeight);
    fraPgn = new QGroupBox;
    auto* modes = new QVBoxLayout(fraPgn);
    modes->addWidget(chkPgnMode);
    modes->addWidget(chkFillMode);
    outline->addRow(fraPgn);
    body()->addWidget(fraC);
    body()->addWidget(cmdCut);
    connect(picFillStyleColor, &ColorSwatch::Click, this, [this] { pickColour(picFillStyleColor); });
}

void frmLayer0304Property::LoadOwn(const LayerEntry& e) {
    fill.Load(e);
    cmbStyle->setEnabled(e.Type != 4);
    imWeight->setValue(e.Width);
}

void frmLayer0304Property::StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) {
    next.Width = ReadInteger(*imWeight);
    // Raised but never cleared here, because the apply may already have set it for a changed layer
    // colour.
    if (fill.Store(before, next)) treeChanged = true;
}

}  // namespace dorn
