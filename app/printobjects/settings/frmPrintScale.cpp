/*
 * Edits one scale bar through the pointer its opener sets: visibility, border, grid count and two
 * fonts. Form_Load copies the fonts into working_ and the rest into the controls; cmdFont_Click
 * changes a working font, and cmdApply_Click carries everything to the bar and redraws. The index
 * of a font button is also the index of its working font.
 */
#include "app/printobjects/settings/frmPrintScale.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "app/printobjects/objects/clsScale.h"
#include "app/startup/modFunc.h"
#include "common/ui/dialogs.h"
#include "common/ui/numberbox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

frmPrintScale::frmPrintScale(PageSettingsHost& host, QWidget* parent) : SettingsDialog(parent), host_(host) {
    setWindowTitle("縮尺表示設定");
    chkTitle = new QCheckBox("縮尺を表示する(&D)");
    chkBorder = new QCheckBox("枠を表示する(&B)");
    chkBorder->setChecked(true);
    lblScale = new QLabel("グリッド数");
    imGrid = settings::MakeNumberBox("#0", 1, 10, 5);
    imGrid->setSpinButtons(true);
    cmdFont[0] = new QPushButton("縮尺表示フォントの設定(&S)");
    cmdFont[1] = new QPushButton("単位表示フォントの設定(&P)");
    Frame1 = new QGroupBox("タイトル");
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(chkTitle, 0, 0, 1, 2);
    grid->addWidget(lblScale, 1, 0);
    grid->addWidget(imGrid, 1, 1);
    grid->addWidget(cmdFont[0], 2, 0, 1, 2);
    grid->addWidget(cmdFont[1], 3, 0, 1, 2);
    grid->addWidget(chkBorder, 4, 0, 1, 2);
    arrange(Frame1);
    connect(chkTitle, &QCheckBox::toggled, this, [this] { chkTitle_Click(); });
    // k is captured by value, so each button keeps its own index after the loop has ended.
    for (int k = 0; k < 2; ++k) connect(cmdFont[k], &QPushButton::clicked, this, [this, k] { cmdFont_Click(k); });
    chkTitle_Click();
}

void frmPrintScale::Form_Load() {
    try {
        if (!m_Scale) throw vb::Error(91);
        // Slot 1 belongs to GridFont and slot 0 to ScaleFont; cmdApply_Click must use the same
        // pairing, or the two fonts would change places.
        modFunc::CopyFont(m_Scale->GridFont.get(), working_[1]);
        modFunc::CopyFont(m_Scale->ScaleFont.get(), working_[0]);
        LoadSettings();
    } catch (const std::exception& err) {
        // Nothing loaded must not be written back over the bar.
        modFunc::ShowErrorMessage(err);
        cmdApply->setEnabled(false);
    }
    // Needed when the loaded state equals the one the box already had, as toggled does not fire
    // then.
    chkTitle_Click();
}

// m_Scale must be set; Form_Load checks it before calling.
void frmPrintScale::LoadSettings() {
    // A stored count outside 1-10 opens at the nearest bound.
    settings::SetClamped(*imGrid, m_Scale->Grid());
    chkTitle->setChecked(m_Scale->Show);
    chkBorder->setChecked(m_Scale->ShowBorder);
}

void frmPrintScale::chkTitle_Click() {
    const bool on = chkTitle->isChecked();
    lblScale->setEnabled(on);
    imGrid->setEnabled(on);
    cmdFont[0]->setEnabled(on);
    cmdFont[1]->setEnabled(on);
}

void frmPrintScale::cmdFont_Click(int index) {
    auto& font = working_[index];
    // The slot can be empty here, and the font dialog needs a font to take its first values from.
    if (!font) font = std::make_shared<printobjects::PrintFont>();
    ui::FontChoice preset;
    preset.bold = font->Bold;
    preset.italic = font->Italic;
    preset.name = QString::fromStdString(font->Name);
    preset.size = font->Size;
    preset.strikethrough = font->Strikethrough;
    preset.underline = font->Underline;
    const auto chosen = ui::chooseFont(this, preset);
    // A cancelled choice returns before any chosen value is written to the working font.
    if (!chosen) return;
    font->Bold = chosen->bold;
    font->Italic = chosen->italic;
    font->Name = chosen->name.toStdString();
    font->Size = static_cast<float>(chosen->size);
    font->Strikethrough = chosen->strikethrough;
    font->Underline = chosen->underline;
}

void frmPrintScale::cmdApply_Click() {
    if (!m_Scale) return;
    // An empty slot leaves the bar's own font in place.
    if (working_[1]) modFunc::CopyFont(working_[1].get(), m_Scale->GridFont);
    if (working_[0]) modFunc::CopyFont(working_[0].get(), m_Scale->ScaleFont);
    m_Scale->ShowBorder = chkBorder->isChecked();
    // An emptied box keeps the bar's present count.
    if (imGrid->value()) m_Scale->setGrid(vb::CInt(*imGrid->value()));
    m_Scale->Show = chkTitle->isChecked();
    // The bar takes over the host's current zoom as a whole number, ahead of the redraw below.
    m_Scale->Zoom = vb::CLng(host_.Zoom().toDouble());
    host_.RedrawObject(true);
    host_.SetDirty();
}

}  // namespace dorn
