/*
 * Edits a two-colour ramp, the value range it covers, and the fill and frame settings of a type 10
 * layer. The ramp's first colour is the base class's picColor, which the base loads and stores,
 * while this page handles Color2, ZMin and ZMax. FillControls takes care of the rest.
 */
#include "app/layerprops/pages/frmLayer10Property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "common/ui/numberbox.h"

namespace dorn {

// Both traits are off: the page gets no chkActive or chkEdit, and its apply leaves the add-figure
// button alone.
frmLayer10Property::frmLayer10Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "描画設定", PageTraits{false, false}, parent) {
    picColor2 = new ColorSwatch;
    imZMin = NewNumberBox("#####0.##########", -1e15, 1e15);
    imZMax = NewNumberBox("#####0.##########", -1e15, 1e15);
    // Shown whole as the page always did, but a stored fraction is kept.
    for (auto* b : {imZMin, imZMax}) b->setDisplayFormat("#####0");
    fraColor = new QGroupBox("色");
    auto* ramp = new QGridLayout(fraColor);
    ramp->addWidget(new QLabel("色の階調"), 0, 0);
    ramp->addWidget(picColor, 0, 1);
    ramp->addWidget(new QLabel("～"), 0, 2);
    ramp->addWidget(picColor2, 0, 3);
    ramp->addWidget(new QLabel("分類する値の範囲"), 1, 0);
    ramp->addWidget(imZMin, 1, 1);
    ramp->addWidget(new QLabel("～"), 1, 2);
    ramp->addWidget(imZMax, 1, 3);
    body()->addWidget(fraColor);
    auto* form = new QFormLayout;
    addRow(form, "ｽﾀｲﾙ:", cmbStyle);
    addRow(form, "枠線ｽﾀｲﾙ:", cmbFillStyle);
    addRow(form, "枠線色:", picFillStyleColor);
    body()->addLayout(form);
    fraPgn = new QGroupBox;
    auto* modes = new QVBoxLayout(fraPgn);
    modes->addWidget(chkPgnMode);
    modes->addWidget(chkFillMode);
    body()->addWidget(fraPgn);
    // The base constructor connects only picColor, so each further swatch needs its own link to
    // the colour dialog.
    connect(picColor2, &ColorSwatch::Click, this, [this] { pickColour(picColor2); });
    connect(picFillStyleColor, &ColorSwatch::Click, this, [this] { pickColour(picFillStyleColor); });
}

void frmLayer10Property::LoadOwn(const LayerEntry& e) {
    fill.Load(e);
    picColor2->setColor(e.Color2);
    imZMax->setValue(e.ZMax);
    imZMin->setValue(e.ZMin);
}

void frmLayer10Property::StoreOwn(const LayerEntry& before, LayerEntry& next, bool& treeChanged) {
    if (fill.Store(before, next)) treeChanged = true;
    next.Color2 = picColor2->color();
    // ReadDouble may throw after some fields of next are already set; that is harmless, as
    // cmdApply_Click then drops the whole copy.
    next.ZMax = ReadDouble(*imZMax);
    next.ZMin = ReadDouble(*imZMin);
}

}  // namespace dorn
