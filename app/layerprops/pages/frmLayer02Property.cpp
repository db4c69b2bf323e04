/*
 * Edits the line type and width of a layer and offers vertex thinning. LoadOwn rebuilds the
 * picture list from the map control on each load and selects the item for the stored style;
 * StoreOwn translates the item back into a style code. Items count from 1, and 0 means none
 * selected.
 */
#include "app/layerprops/pages/frmLayer02Property.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "common/ui/imagecombo.h"
#include "common/ui/numberbox.h"

namespace dorn {

namespace G = modGlobal;
namespace S = modStyleCatalog;

frmLayer02Property::frmLayer02Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "描画設定", PageTraits{}, parent) {
    cmbImg = new ui::ImageCombo;
    imWeight = NewIntegerBox();
    cmdCut = thinningButton();
    auto* form = new QFormLayout;
    addRow(form, "色:", picColor);
    addRow(form, "ｽﾀｲﾙ:", cmbImg);
    addRow(form, "線幅:", imWeight);
    body()->addLayout(form);
    body()->addWidget(cmdCut);
}

void frmLayer02Property::LoadOwn(const LayerEntry& e) {
    // A stored width of 0 is shown as 1, so the next apply stores 1.
    imWeight->setValue(e.Width == 0 ? 1 : e.Width);
    cmbImg->clear();
    // One item per line type: the array's last element holds none.
    const auto pictures = S::LineTypePictures(host().Map(), G::LineTypeCodes);
    // Written as k + 1 < size because size() - 1 would wrap around for an empty list.
    for (std::size_t k = 0; k + 1 < pictures.size(); ++k) cmbImg->addPicture(pictures[k], pictures[k]);
    // A style off the table selects none, and an apply then keeps it.
    cmbImg->setSelectedItem(0);
    cmbImg->setSelectedItem(S::LineTypeItem(e.Style));
}

void frmLayer02Property::StoreOwn(const LayerEntry&, LayerEntry& next, bool&) {
    next.Width = ReadInteger(*imWeight);
    if (const int item = cmbImg->selectedItem(); item > 0) next.Style = S::LineTypeStyle(item);
}

}  // namespace dorn
