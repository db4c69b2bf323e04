#pragma once
// The fill and outline controls that the polygon and mesh pages share. PgnMode and
// FillMode are held negated against their boxes: a ticked "透過する" is PgnMode False (the
// control's mask fill), a ticked outline box is FillMode False (outline on).

#include <QString>

#include "app/startup/modGlobal.h"

class QCheckBox;
class QComboBox;

namespace dorn {

class ColorSwatch;

struct FillControls {
    QComboBox* cmbStyle;
    QCheckBox* chkPgnMode;
    QCheckBox* chkFillMode;
    QComboBox* cmbFillStyle;
    ColorSwatch* picFillStyleColor;

    // outlineCaption is the page's own word for the outline box.
    explicit FillControls(const QString& outlineCaption);
    void Load(const LayerEntry& entry);
    // Style, PgnMode, FillMode, PgnStyle and PgnColor into next; true when the outline
    // colour or the outline mode changed (the layer tree shows both).
    bool Store(const LayerEntry& before, LayerEntry& next) const;
};

}  // namespace dorn
