/*
 * Edits visibility, angle and border of one north arrow through the pointer its opener sets.
 * Form_Load copies the arrow into the controls and cmdApply_Click copies them back and redraws; in
 * between the arrow is not touched. chkNorth decides whether the other controls can be used.
 */
#include "app/printobjects/settings/frmPrintNorth.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/printobjects/objects/clsNorth.h"
#include "app/startup/modFunc.h"
#include "common/ui/numberbox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

frmPrintNorth::frmPrintNorth(PageSettingsHost& host, QWidget* parent) : SettingsDialog(parent), host_(host) {
    setWindowTitle("方位設定 ");
    chkNorth = new QCheckBox("方位を表示する(&D)");
    // The check box stands in the frame's title, where it covers the frame's own caption.
    Frame1 = new QGroupBox;
    Label1 = new QLabel("角度");
    imAngle = settings::MakeNumberBox("####0", 0, 359, 0);
    chkBorder = new QCheckBox("枠を表示する(&B)");
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(chkNorth, 0, 0, 1, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(imAngle, 1, 1);
    grid->addWidget(chkBorder, 2, 0, 1, 2);
    arrange(Frame1);
    connect(chkNorth, &QCheckBox::toggled, this, [this] { chkNorth_Click(); });
    // The box starts unchecked and no signal has fired yet, so the dependent controls are greyed
    // here.
    chkNorth_Click();
}

void frmPrintNorth::Form_Load() {
    try {
        // A missing arrow takes the same path as a failed read: the message is shown and the apply
        // is disabled.
        if (!m_North) throw vb::Error(91);
        chkNorth->setChecked(m_North->Show);
        // An angle outside 0-359 opens at the nearest bound, 400 as 359.
        settings::SetClamped(*imAngle, m_North->Angle());
        chkBorder->setChecked(m_North->ShowBorder);
    } catch (const std::exception& err) {
        // Nothing loaded must not be written back over the arrow.
        modFunc::ShowErrorMessage(err);
        cmdApply->setEnabled(false);
    }
    // Called directly because setChecked emits toggled only when the state changes.
    chkNorth_Click();
}

void frmPrintNorth::chkNorth_Click() {
    const bool on = chkNorth->isChecked();
    Label1->setEnabled(on);
    imAngle->setEnabled(on);
    chkBorder->setEnabled(on);
}

void frmPrintNorth::cmdApply_Click() {
    if (!m_North) return;
    m_North->Show = chkNorth->isChecked();
    m_North->ShowBorder = chkBorder->isChecked();
    // An emptied angle box leaves the angle as it was.
    if (imAngle->value()) m_North->setAngle(vb::CInt(*imAngle->value()));
    host_.RedrawObject(true);
    host_.SetDirty();
}

}  // namespace dorn
