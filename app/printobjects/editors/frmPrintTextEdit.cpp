/*
 * Edits a text object through controls and working copies of its two fonts. The constructor builds
 * the controls and ends with Form_Load, which reads the object; the click handlers then change
 * only controls and copies. cmdApply_Click checks the frame width first and writes everything back
 * in one go, so the object is either fully updated or untouched.
 */
#include "app/printobjects/editors/frmPrintTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/clsText.h"
#include "app/startup/modGlobal.h"
#include "common/ui/button_row.h"
#include "common/ui/dialogs.h"
#include "common/ui/messagebox.h"
#include "common/vb/numbers.h"

namespace dorn {

using printobjects::q;
using printobjects::s;

// Rounds halves to the even neighbour: "2.5" gives 2 and "0.6" gives 1.
std::optional<std::int32_t> ParseBorderWidth(const QString& text) {
    const auto v = vb::parseNumber(s(text));
    // The finite test is needed because NaN would pass both comparisons. The limit applies before
    // rounding, so 100.4 is refused although it would round to 100.
    if (!v || !std::isfinite(*v) || *v <= 0 || *v > 100) return std::nullopt;
    const auto whole = std::int32_t(vb::roundHalfEven(*v));
    // Catches small positive widths that round away, such as 0.5, which becomes 0.
    if (whole < 1) return std::nullopt;
    return whole;
}

namespace {
// A label whose access key goes to its box.
QLabel* labelFor(const char* text, QWidget* buddy) {
    auto* l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}
}  // namespace

// Keeps a pointer to the text, which must therefore outlive the dialog.
frmPrintTextEdit::frmPrintTextEdit(printobjects::clsText& text, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), m_Text(&text), changed_(std::move(changed)) {
    setWindowTitle("テキストの編集 ");
    setModal(true);
    chkTitle = new QCheckBox("タイトルを表示する(&D)");
    txtTitle = new QLineEdit;
    // The limit holds for a title set by Form_Load as well as for typed text.
    txtTitle->setMaxLength(127);
    cmdFont[0] = printobjects::MakeFontButton();
    cmdFont[1] = printobjects::MakeFontButton();
    txtText = new QPlainTextEdit;
    picTextColor = new ColorSwatch;
    picBackColor = new ColorSwatch;
    chkBorder = new QCheckBox("枠を表示する(&B)");
    picBorderColor = new ColorSwatch;
    cmbPt = new QComboBox;
    // Widths outside the list can be typed, so the text has to go through ParseBorderWidth on OK.
    cmbPt->setEditable(true);
    cmdApply = new QPushButton("OK");
    cmdApply->setDefault(true);
    cmdCancel = new QPushButton("キャンセル");

    auto* title = new QGroupBox("タイトル");
    auto* titleRows = new QVBoxLayout(title);
    titleRows->addWidget(chkTitle);
    auto* titleLine = new QHBoxLayout;
    titleLine->addWidget(txtTitle, 1);
    titleLine->addWidget(cmdFont[0]);
    titleRows->addLayout(titleLine);

    auto* body = new QGroupBox("項目");
    auto* bodyRows = new QHBoxLayout(body);
    bodyRows->addWidget(txtText, 1);
    bodyRows->addWidget(cmdFont[1], 0, Qt::AlignTop);

    auto* border = new QGroupBox;
    auto* borderGrid = new QGridLayout(border);
    borderGrid->addWidget(chkBorder, 0, 0, 1, 2);
    borderGrid->addWidget(labelFor("枠の色(&C)", picBorderColor), 1, 0);
    borderGrid->addWidget(picBorderColor, 1, 1);
    borderGrid->addWidget(labelFor("幅(&O)", cmbPt), 2, 0);
    borderGrid->addWidget(cmbPt, 2, 1);

    auto* colours = new QGroupBox("設定");
    auto* colourGrid = new QGridLayout(colours);
    colourGrid->addWidget(labelFor("文字色(&T)", picTextColor), 0, 0);
    colourGrid->addWidget(picTextColor, 0, 1);
    colourGrid->addWidget(labelFor("背景色(&B)", picBackColor), 1, 0);
    colourGrid->addWidget(picBackColor, 1, 1);
    colourGrid->setRowStretch(2, 1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(border, 1);
    lower->addWidget(colours, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(title);
    top->addWidget(body, 1);
    top->addLayout(lower);
    top->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));
    resize(420, 420);

    // clicked is not sent by setChecked, so Form_Load calls the handler itself to set the first
    // state.
    connect(chkTitle, &QCheckBox::clicked, this, [this] { chkTitle_Click(); });
    // The index is captured by value; each button keeps its own number after the loop has ended.
    for (int i = 0; i < 2; ++i) connect(cmdFont[i], &QToolButton::clicked, this, [this, i] { cmdFont_Click(i); });
    for (ColorSwatch* box : {picTextColor, picBackColor, picBorderColor})
        connect(box, &ColorSwatch::Click, this, [this, box] { picColor_Click(box); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    Form_Load();
}

frmPrintTextEdit::~frmPrintTextEdit() = default;

void frmPrintTextEdit::Form_Load() {
    const printobjects::clsText& t = *m_Text;
    // A missing font leaves the working copy at the defaults; the rest still loads.
    titleFont_ = std::make_shared<printobjects::PrintFont>(t.TitleFont ? *t.TitleFont : printobjects::PrintFont{});
    // A separate copy, so choosing a font changes nothing in the object before OK.
    textFont_ = std::make_shared<printobjects::PrintFont>(t.TextFont ? *t.TextFont : printobjects::PrintFont{});
    chkTitle->setChecked(t.ShowTitle);
    txtTitle->setText(q(t.TitleText));
    // The box breaks lines with LF; a text stored with CR LF goes back with CR LF.
    crlf_ = t.Text.find("\r\n") != std::string::npos;
    txtText->setPlainText(q(t.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    chkBorder->setChecked(t.ShowBorder);
    picBackColor->setColor(t.BackColor);
    picBorderColor->setColor(t.BorderColor);
    picTextColor->setColor(t.TextColor);
    cmbPt->addItems({"1", "2", "3", "5", "7.5", "10"});
    // Filling an empty combo box selects its first item. Dropping that selection lets the edit
    // text show the stored width even when it is not in the list, for example 4.
    cmbPt->setCurrentIndex(-1);
    cmbPt->setEditText(QString::number(t.BorderWidth));
    // Brings the title box and its font button in line with the check box just loaded.
    chkTitle_Click();
}

// Only enables or disables. The title text stays in the box and is stored on OK even when the
// title is switched off.
void frmPrintTextEdit::chkTitle_Click() {
    const bool on = chkTitle->isChecked();
    txtTitle->setEnabled(on);
    cmdFont[0]->setEnabled(on);
}

// Index 0 is the title's font, the other button the body's; the choice goes into the working copy.
void frmPrintTextEdit::cmdFont_Click(int index) {
    printobjects::ChooseFontInto(this, index == 0 ? *titleFont_ : *textFont_);
}

// Shared by the three swatches. A cancelled or invalid choice leaves the swatch's colour alone.
void frmPrintTextEdit::picColor_Click(ColorSwatch* box) {
    if (const auto c = ui::chooseColor(this, printobjects::ToQColor(box->color())); c && c->isValid())
        box->setColor(printobjects::FromQColor(*c));
}

bool frmPrintTextEdit::cmdApply_Click() {
    // The width is the one value that can be unusable: checked before anything is written.
    const auto width = ParseBorderWidth(cmbPt->currentText());
    if (!width) {
        ui::MsgBox("枠の幅は 1 から 100 までのポイント数で指定してください。", ui::Exclamation,
                   modGlobal::MainTitle);
        // The dialog stays open with the focus on the width, ready to be corrected.
        cmbPt->setFocus();
        return false;
    }
    printobjects::clsText& t = *m_Text;
    modFunc::CopyFont(titleFont_.get(), t.TitleFont);
    modFunc::CopyFont(textFont_.get(), t.TextFont);
    t.ShowTitle = chkTitle->isChecked();
    t.TitleText = s(txtTitle->text());
    t.ShowBorder = chkBorder->isChecked();
    QString body = txtText->toPlainText();
    // The box returns bare LF breaks, so no CR is doubled. One CR LF in the loaded text is enough
    // to set crlf_, so a text with mixed breaks is stored with CR LF throughout.
    if (crlf_) body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    t.Text = s(body);
    t.BackColor = picBackColor->color();
    t.BorderColor = picBorderColor->color();
    t.TextColor = picTextColor->color();
    t.BorderWidth = *width;
    // Comes after the last assignment, so the callback sees the complete new state.
    if (changed_) changed_();
    accept();
    return true;
}

// cmdApply_Click accepts only after writing, so Accepted means the object was rewritten, even if
// with equal values.
bool EditTextObject(QWidget* owner, printobjects::clsText& text, const std::function<void()>& changed) {
    frmPrintTextEdit dlg(text, changed, owner);
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace dorn
