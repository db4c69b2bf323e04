/*
 * Lays out the text layer's colour and font frame on the shared page, and moves font settings
 * between the frame and a layer entry of type 5.
 */
#include "app/layerprops/pages/frmLayer05Property.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "app/layerprops/pages/FontFrame.h"
#include "app/layerprops/sublayers/frmLayerSubLayer.h"

namespace dorn {

frmLayer05Property::frmLayer05Property(PageHost& host, QWidget* parent)
    : LayerPropertyPage(host, "描画設定", PageTraits{false, false}, parent) {
    fraFont = new FontFrame;
    auto* form = new QFormLayout;
    addRow(form, "色:", picColor);
    body()->addLayout(form);
    body()->addWidget(fraFont);
}

void frmLayer05Property::LoadOwn(const LayerEntry& e) {
    fraFont->setVisible(e.Type == 5);
    if (e.Type != 5) return;
    fraFont->Fill(modGlobal::ScreenFontNames);
    fraFont->Load(e, e.FontName, e.FontSize);
}

void frmLayer05Property::StoreOwn(const LayerEntry& before, LayerEntry& next, bool&) {
    // Tests the stored type, as LoadOwn does, so a frame that was never filled is never written
    // back.
    if (before.Type == 5) fraFont->Store(next);
}

}  // namespace dorn
