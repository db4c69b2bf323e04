/*
 * Moves a layer's fill and outline settings between a LayerEntry and a set of controls. The
 * constructor makes the controls without a parent, so the page that uses them must place them in
 * its own layout.
 */
#include "app/layerprops/pages/FillControls.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/layerprops/sublayers/color_swatch.h"
#include "app/layerprops/sublayers/modStyleCatalog.h"

namespace dorn {
namespace {

namespace S = modStyleCatalog;

void fillList(QComboBox* box, S::Catalog list, std::int16_t stored) {
    box->clear();
    for (const auto& t : S::Texts(list)) box->addItem(QString::fromStdString(t));
    const int at = S::PositionOf(list, stored);
    // A stored code that the catalogue lacks leaves nothing selected, and chosen() then hands that
    // code back unchanged.
    box->setCurrentIndex(at >= 0 && at < box->count() ? at : -1);
}

// The chosen position; with none chosen the stored value stays.
std::int16_t chosen(const QComboBox* box, S::Catalog list, std::int16_t stored) {
    const int at = box->currentIndex();
    return at < 0 ? stored : S::CodeAt(list, at);
}

}  // namespace

FillControls::FillControls(const QString& outlineCaption) {
    cmbStyle = new QComboBox;
    chkPgnMode = new QCheckBox("透過する(&P)");
    chkFillMode = new QCheckBox(outlineCaption);
    cmbFillStyle = new QComboBox;
    picFillStyleColor = new ColorSwatch;
}

void FillControls::Load(const LayerEntry& e) {
    fillList(cmbStyle, S::Catalog::FillPattern, e.Style);
    chkPgnMode->setChecked(!e.PgnMode);
    chkFillMode->setChecked(!e.FillMode);
    fillList(cmbFillStyle, S::Catalog::OutlineStyle, e.PgnStyle);
    picFillStyleColor->setColor(e.PgnColor);
}

// The fields of next are written before the comparison, so before and next must be separate
// entries; with one object for both, the result would be false every time. A change of Style alone
// also gives false.
bool FillControls::Store(const LayerEntry& before, LayerEntry& next) const {
    next.Style = chosen(cmbStyle, S::Catalog::FillPattern, before.Style);
    next.PgnMode = !chkPgnMode->isChecked();
    next.FillMode = !chkFillMode->isChecked();
    next.PgnStyle = chosen(cmbFillStyle, S::Catalog::OutlineStyle, before.PgnStyle);
    next.PgnColor = picFillStyleColor->color();
    return next.PgnColor != before.PgnColor || next.FillMode != before.FillMode;
}

}  // namespace dorn
