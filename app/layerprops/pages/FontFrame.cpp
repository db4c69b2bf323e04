/*
 * Edits the font settings of a layer: face, style, height, underline, strike-out, white edge and
 * anchor position. Fill puts the choices into the lists and must run before Load, which selects an
 * entry's values among them; Store writes the controls back. Style and height each have a text box
 * and a list kept in step by signal handlers, so setting one side is enough. The style number
 * holds both the list row and the white edge.
 */
#include "app/layerprops/pages/FontFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/startup/form_support.h"
#include "app/layerprops/pages/page_controls.h"
#include <cstdlib>

#include "common/ui/numberbox.h"
#include "common/vb/error.h"

namespace dorn {
namespace {
using dorn::form_units::q;
}  // namespace

FontFrame::FontFrame(QWidget* parent) : QGroupBox(parent) {
    lblFont1 = new QLabel("フォント(&F):");
    cmbFont = new QComboBox;
    lblFont1->setBuddy(cmbFont);
    lblFStyle = new QLabel("スタイル(&S):");
    txtFontStyle = new QLineEdit;
    lblFStyle->setBuddy(txtFontStyle);
    lstFontStyle = new QListWidget;
    lblHeight = new QLabel("高さ(&H):");
    imHeight = NewIntegerBox();
    lblHeight->setBuddy(imHeight);
    lstHeight = new QListWidget;
    chkWhite = new QCheckBox("白縁取り(&W)");
    chkULine = new QCheckBox("下線(&U)");
    chkStrike = new QCheckBox("取り消し線(&E)");
    lblFont = new QGroupBox("配置原点");
    AddAnchorButtons(lblFont, xOption3);
    lstFontStyle->setMaximumHeight(90);
    lstHeight->setMaximumHeight(90);

    // The grid belongs to the frame, and the widgets added to it become the frame's children,
    // which is why they are created without a parent above.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblFont1, 0, 0);
    grid->addWidget(cmbFont, 0, 1, 1, 3);
    grid->addWidget(lblFStyle, 1, 0);
    grid->addWidget(lblHeight, 1, 2);
    grid->addWidget(txtFontStyle, 2, 0, 1, 2);
    grid->addWidget(imHeight, 2, 2, 1, 2);
    grid->addWidget(lstFontStyle, 3, 0, 1, 2);
    grid->addWidget(lstHeight, 3, 2, 1, 2);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(chkWhite);
    boxes->addWidget(chkULine);
    boxes->addWidget(chkStrike);
    boxes->addStretch();
    grid->addLayout(boxes, 4, 0, 1, 2);
    grid->addWidget(lblFont, 4, 2, 1, 2);

    // The list and the box of each pair follow each other; a text or value without an
    // item leaves the list's selection as it is.
    connect(lstFontStyle, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) txtFontStyle->setText(lstFontStyle->item(row)->text());
    });
    // The text must equal an item exactly, letter case included. Comparing with the current item
    // first avoids selecting it again when the change came from the list.
    connect(txtFontStyle, &QLineEdit::textChanged, this, [this](const QString& text) {
        const auto found = lstFontStyle->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty() && lstFontStyle->currentItem() != found.front()) lstFontStyle->setCurrentItem(found.front());
    });
    connect(lstHeight, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) imHeight->setValue(lstHeight->item(row)->text().toInt());
    });
    // An empty box is ignored. Otherwise the first row of equal value is selected: typing 12
    // selects the item "12" if there is one, and that row's handler merely sets 12 again.
    connect(imHeight, &ui::NumberBox::Change, this, [this] {
        const auto v = imHeight->value();
        if (!v) return;
        for (int r = 0; r < lstHeight->count(); ++r)
            if (lstHeight->item(r)->text().toDouble() == *v) {
                if (lstHeight->currentRow() != r) lstHeight->setCurrentRow(r);
                return;
            }
    });
}

void FontFrame::Fill(const std::vector<std::string>& fonts) {
    fonts_ = fonts;
    // Clearing the combo box also removes the extra font that Load may have added. If added_ kept
    // its name, the next Load could remove a real font from the end of the list.
    added_.clear();
    cmbFont->clear();
    for (const auto& f : fonts) cmbFont->addItem(q(f));
    // Adding the first item to an empty combo box selects it, so the selection is taken back.
    cmbFont->setCurrentIndex(-1);
    lstFontStyle->clear();
    for (const char* s : kFontStyles) lstFontStyle->addItem(s);
    lstHeight->clear();
    for (int h : kFontHeights) lstHeight->addItem(QString::number(h));
}

void FontFrame::Load(const LayerEntry& e, const std::string& fontName, std::int32_t height) {
    CheckAnchor(xOption3, e.FontPos);

    cmbFont->setCurrentIndex(-1);
    if (!fontName.empty()) {
        int at = cmbFont->findText(q(fontName), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // At most one such font is kept, as the last item. The previous one is removed before the
        // new one is added, and loading the same missing font twice simply finds it again.
        if (at < 0) {
            // Not installed here: kept in the list so that an apply stores it back.
            if (!added_.empty()) cmbFont->removeItem(cmbFont->count() - 1);
            added_ = fontName;
            cmbFont->addItem(q(fontName));
            at = cmbFont->count() - 1;
        }
        cmbFont->setCurrentIndex(at);
    }

    lstFontStyle->setCurrentRow(-1);
    // Styles 0 to 3 are the plain rows and 4 to 7 the same rows with a white edge: 6 selects row 2
    // and ticks the box. A negative style selects no row.
    if (e.FontStyle >= 0) lstFontStyle->setCurrentRow(e.FontStyle % 4);
    imHeight->setValue(height);
    chkULine->setChecked(e.FontUline != 0);
    chkStrike->setChecked(e.FontStrike != 0);
    chkWhite->setChecked(e.FontStyle >= 4);
}

void FontFrame::Store(LayerEntry& e) const {
    // The height is checked and converted before the first assignment, so an empty box throws
    // while the entry is still unchanged.
    const auto height = imHeight->value();
    if (!height) throw vb::Error(vb::TypeMismatch);
    const std::int16_t size = vb::CInt(*height);
    // With no anchor button checked, the entry keeps its position.
    if (const auto pos = CheckedAnchor(xOption3)) e.FontPos = *pos;
    e.FontUline = chkULine->isChecked() ? 1 : 0;
    e.FontStrike = chkStrike->isChecked() ? 1 : 0;
    e.FontName = cmbFont->currentText().toStdString();
    // Reverses the split made in Load: row 1 with the white edge gives 5. Without a selected row
    // the old style stays, whatever the white box says.
    if (lstFontStyle->currentRow() >= 0) e.FontStyle = lstFontStyle->currentRow() + (chkWhite->isChecked() ? 4 : 0);
    e.FontSize = size;
}

}  // namespace dorn
