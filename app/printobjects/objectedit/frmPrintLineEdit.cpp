/*
 * Lets the user change one line object's pen style, width and colour. The constructor builds the
 * controls and loads the line into them at once; the line itself is first touched in
 * cmdApply_Click, after the width has been parsed. That method then calls the change callback,
 * sets m_isOk and closes the dialog, and EditLineObject reads the flag once exec returns. The list
 * of styles counts from 1 while LineType counts from 0, so the two are shifted by one wherever
 * they meet.
 */
#include "app/printobjects/objectedit/frmPrintLineEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <stdexcept>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objectedit/frmPrintRectEdit.h"
#include "app/printobjects/objects/clsLine.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"
#include "common/ui/dialogs.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

using printobjects::q;
using printobjects::s;

namespace objectedit {

// "7.5" gives 7.5, "99" stays 99 and "100" gives 0, while "-1" is refused. Text that is empty or
// not a number returns a result with neither a weight nor a refusal, which callers take as no
// change.
LineWidthText ParseLineWidth(const std::string& text) {
    if (text.empty() || !vb::IsNumeric(text)) return {};
    const double v = vb::Val(text);
    if (v < 0) return {std::nullopt, true};
    return {v > 99 ? 0.0f : float(v), false};
}

}  // namespace objectedit

frmPrintLineEdit::frmPrintLineEdit(printobjects::clsLine* line, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_line(line), changed_(std::move(changed)) {
    setWindowTitle("ラインの編集 ");
    Frame1 = new QGroupBox("ライン設定");
    cmbImg = new ui::ImageCombo(nullptr, QSize(111, 18));
    cmbPt = new QComboBox;
    cmbPt->setEditable(true);
    picColor = new ColorSwatch;
    cmdApply = new QPushButton("OK");
    cmdApply->setDefault(true);
    cmdCancel = new QPushButton("キャンセル");
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(new QLabel("ｽﾀｲﾙ"), 0, 0);
    grid->addWidget(cmbImg, 0, 1);
    grid->addWidget(new QLabel("幅"), 1, 0);
    grid->addWidget(cmbPt, 1, 1);
    grid->addWidget(new QLabel("色"), 2, 0);
    grid->addWidget(picColor, 2, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Frame1);
    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));
    connect(cmbImg, qOverload<int>(&QComboBox::activated), this, [this](int) { cmbImg_Click(); });
    connect(picColor, &ColorSwatch::Click, this, [this] { picColor_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Loading happens here and not when the dialog is shown, so the line has to be passed to the
    // constructor; setting m_line later wouldn't fill the controls.
    Form_Load();
}

frmPrintLineEdit::~frmPrintLineEdit() = default;

void frmPrintLineEdit::Form_Load() {
    try {
        // The pictures go in first, because selecting a style needs its item to be in the list.
        for (const QImage& pic : objectedit::PenStylePictures(cmbImg->iconSize())) cmbImg->addPicture(pic, pic);
        if (!m_line) throw vb::Error(91);
        // The styles 0 to 4 match the items 1 to 5; a value outside that range stops the load with
        // an error.
        if (m_line->LineType < 0 || m_line->LineType > 4)
            throw vb::Error(vb::InvalidCall);
        cmbImg->setSelectedItem(m_line->LineType + 1);
        // The list is filled after the text; Qt would show its first item, so the text goes back.
        cmbPt->addItems({"1", "2", "3", "5", "7.5", "10"});
        // Has to come before the text is set: dropping the current index also clears the edit
        // field.
        cmbPt->setCurrentIndex(-1);
        cmbPt->setEditText(q(vb::CStrSingle(m_line->Weight)));
        picColor->setColor(m_line->Color);
        // Setting the item from code doesn't fire the activated signal, so the width box's state
        // is brought into line by hand.
        cmbImg_Click();
    } catch (const std::exception& e) {
        // After the message the dialog still opens, with whatever was loaded before the error.
        modFunc::ShowErrorMessage(e);
    }
    m_isOk = false;
}

// Item 1 is LineType 0, the one style whose width can be edited.
void frmPrintLineEdit::cmbImg_Click() { cmbPt->setEnabled(cmbImg->selectedItem() == 1); }

void frmPrintLineEdit::picColor_Click() {
    // A cancelled colour dialog leaves the swatch as it is.
    if (const auto c = ui::chooseColor(this, printobjects::ToQColor(picColor->color())); c && c->isValid())
        picColor->setColor(printobjects::FromQColor(*c));
}

bool frmPrintLineEdit::cmdApply_Click() {
    if (!m_line) return false;
    // Parsed before anything is written, so a refused width leaves style and colour unchanged too.
    // The text is read even while the box is disabled.
    const auto width = objectedit::ParseLineWidth(cmbPt->currentText().toStdString());
    if (width.refused) {
        ui::MsgBox(objectedit::kNegativeWidthMessage, ui::Exclamation, modGlobal::MainTitle);
        return false;
    }
    if (width.weight) m_line->Weight = *width.weight;
    // With no style selected, the line keeps the one it has.
    if (const int item = cmbImg->selectedItem(); item > 0) m_line->LineType = std::int16_t(item - 1);
    m_line->Color = picColor->color();
    // Runs after all three values are in the line, so the callback sees the finished state.
    if (changed_) changed_();
    m_isOk = true;
    accept();
    return true;
}

bool EditLineObject(QWidget* owner, printobjects::clsLine& line, const std::function<void()>& changed) {
    frmPrintLineEdit dlg(&line, changed, owner);
    dlg.exec();
    // The dialog object outlives exec, so its flag can still be read here.
    return dlg.m_isOk;
}

}  // namespace dorn
