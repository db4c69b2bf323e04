/*
 * Edits the four page margins and the two switches for showing them and their frame line. The
 * opener fills the m_ fields, LoadSettings carries them into the controls, and cmdApply_Click
 * reads the controls back into the same fields before handing them to the host. After an apply the
 * fields hold what was applied, and the next apply falls back on that for an emptied box.
 */
#include "app/printobjects/settings/frmPrintMargin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "common/ui/numberbox.h"
#include "common/vb/numbers.h"

namespace dorn {

frmPrintMargin::frmPrintMargin(PageSettingsHost& host, QWidget* parent) : SettingsDialog(parent), host_(host) {
    setWindowTitle("余白設定");
    chkWhite = new QCheckBox("余白を表示する(&W)");
    chkWhite->setChecked(true);
    chkBorder = new QCheckBox("枠線を表示する(&B)");
    chkBorder->setChecked(true);
    Frame1 = new QGroupBox("設定");
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(chkWhite, 0, 0, 1, 3);
    grid->addWidget(chkBorder, 1, 0, 1, 3);
    // Pointers to the members let one loop create the boxes. Both arrays must keep the same order:
    // k = 2 makes imLeft with the caption "左" in grid row 4.
    ui::NumberBox** boxes[] = {&imTop, &imBottom, &imLeft, &imRight};
    const char* captions[] = {"上", "下", "左", "右"};
    for (int k = 0; k < 4; ++k) {
        auto* box = settings::MakeNumberBox("##0.0", 0, 100, 0);
        *boxes[k] = box;
        Label1[k] = new QLabel("mm");
        Caption[k] = new QLabel(captions[k]);
        grid->addWidget(Caption[k], 2 + k, 0);
        grid->addWidget(box, 2 + k, 1);
        grid->addWidget(Label1[k], 2 + k, 2);
    }
    arrange(Frame1);
    connect(chkWhite, &QCheckBox::toggled, this, [this] { chkWhite_Click(); });
}

void frmPrintMargin::LoadSettings() {
    chkWhite->setChecked(m_MarginShow);
    chkBorder->setChecked(m_MarginType);
    // A stored margin outside what the boxes take opens at the nearest bound, so that an
    // apply never writes the boxes' design values over the layout.
    settings::SetClamped(*imLeft, m_Left);
    settings::SetClamped(*imRight, m_Right);
    settings::SetClamped(*imTop, m_Top);
    settings::SetClamped(*imBottom, m_Bottom);
    // toggled fires only on a change and the box starts out checked, so loading a shown margin
    // would not run the handler by itself.
    chkWhite_Click();
}

void frmPrintMargin::chkWhite_Click() {
    const bool on = chkWhite->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(imTop), static_cast<QWidget*>(imLeft), static_cast<QWidget*>(imRight),
                       static_cast<QWidget*>(imBottom), static_cast<QWidget*>(chkBorder)})
        w->setEnabled(on);
    for (QLabel* l : Label1) l->setEnabled(on);
    for (QLabel* l : Caption) l->setEnabled(on);
}

void frmPrintMargin::cmdApply_Click() {
    m_MarginType = chkBorder->isChecked();
    m_MarginShow = chkWhite->isChecked();
    // Whole millimetres, halves to even; an emptied box keeps the margin it opened with.
    auto whole = [](const ui::NumberBox& box, std::int32_t kept) {
        return box.value() ? vb::CLng(*box.value()) : kept;
    };
    // A box at 12.5 gives a margin of 12, one at 13.5 gives 14.
    m_Left = whole(*imLeft, m_Left);
    m_Right = whole(*imRight, m_Right);
    m_Top = whole(*imTop, m_Top);
    m_Bottom = whole(*imBottom, m_Bottom);
    // The order here is left, right, top, bottom, unlike the boxes on screen. The host must have
    // the values before it redraws.
    host_.SetMargins({m_Left, m_Right, m_Top, m_Bottom, m_MarginType, m_MarginShow});
    host_.RedrawObject(true);
    host_.SetDirty();
}

}  // namespace dorn
