/*
 * Edits one clsRect through a dialog: LoadObjectValues copies the shape into the controls, and
 * WriteObject, which the base class runs on OK, checks the width before it assigns the first
 * field. Both directions pass the stored width through usableWeight, so an unusable one is neither
 * shown nor written back. The style list counts its selection from 1 while LineType counts from 0,
 * so the two are shifted by one on the way in and out. EditRect lends the shape through m_Rect for
 * the length of the modal run.
 */
#include "app/printobjects/objectedit/frmPrintRectEdit.h"
#include "app/printobjects/objectedit/frmPrintLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

#include <cmath>

#include "app/layerprops/sublayers/frmLayerSubLayer.h"
#include "app/printobjects/objects/clsRect.h"
#include "common/ui/imagecombo.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {
// Bounds both the samples drawn and the LineType values accepted on load; the two must agree, or a
// style would have no list item.
constexpr int kStyles = 5;

// A width no line can have stands for a new shape's.
float usableWeight(const printobjects::clsRect& r) {
    // NaN, infinities and negative widths fall back to the default shape's width; zero is kept.
    return std::isfinite(r.Weight) && r.Weight >= 0 ? r.Weight : printobjects::clsRect().Weight;
}
}  // namespace

namespace objectedit {

// Replays a one-line page recording into each image, working in twips. For 150 by 16 pixels, y is
// 120 and the line runs from 120 to 2130, which the 1/15 scale turns into pixels 8 to 142 at
// height 8.
std::vector<QImage> PenStylePictures(QSize size) {
    std::vector<QImage> out;
    for (int style = 0; style < kStyles; ++style) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(1.0 / 15, 1.0 / 15);  // twips of a 96-dot screen
        ui::PageRecording sample;
        sample.start.penStyle = style;
        const double y = size.height() * 15 / 2.0, margin = 8 * 15;
        sample.commands.emplace_back(ui::PageCommand::Op::Line, margin, y, size.width() * 15 - margin, y);
        ui::replay(p, sample);
        // The painter has to let go of the image before the image is moved into the list.
        p.end();
        out.push_back(std::move(img));
    }
    return out;
}

}  // namespace objectedit

frmPrintRectEdit::frmPrintRectEdit(QWidget* parent) : ObjectEditDialog(parent) {
    setWindowTitle("矩形・楕円の編集 ");
    Frame1 = new QGroupBox("矩形・楕円設定");
    optType[0] = new QRadioButton("矩形");
    optType[1] = new QRadioButton("楕円");
    optType[0]->setChecked(true);
    lblStyle = new QLabel("ｽﾀｲﾙ");
    cmbImg = new ui::ImageCombo(nullptr, QSize(150, 16));
    Label1 = new QLabel("幅");
    cmbPt = new QComboBox;
    cmbPt->setEditable(true);
    // A width typed by hand is used as text and does not join the list.
    cmbPt->setInsertPolicy(QComboBox::NoInsert);
    cmbPt->setEditText("Combo1");
    lblColor = new QLabel("色");
    picColor = new ColorSwatch;
    chkFillInner = new QCheckBox("塗りつぶす");
    picFillColor = new ColorSwatch;
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(optType[0], 0, 0, 1, 2);
    grid->addWidget(optType[1], 0, 2);
    grid->addWidget(lblStyle, 1, 0);
    grid->addWidget(cmbImg, 1, 1, 1, 2);
    grid->addWidget(Label1, 2, 0);
    grid->addWidget(cmbPt, 2, 1);
    grid->addWidget(lblColor, 3, 0);
    grid->addWidget(picColor, 3, 1, 1, 2);
    grid->addWidget(chkFillInner, 4, 0, 1, 2);
    grid->addWidget(picFillColor, 4, 2);
    arrange(Frame1);
    // The activated signal comes from the user's choice, not from a selection set in code, which
    // is why LoadObjectValues calls cmbImg_Click itself.
    connect(cmbImg, &QComboBox::activated, this, [this] { cmbImg_Click(); });
    connect(picColor, &ColorSwatch::Click, this, [this] { objectedit::PickColor(this, *picColor); });
    connect(picFillColor, &ColorSwatch::Click, this, [this] { objectedit::PickColor(this, *picFillColor); });
}

void frmPrintRectEdit::Form_Load() {
    LoadObjectValues();
    m_isOk = false;
}

void frmPrintRectEdit::LoadObjectValues() {
    // Thrown inside the load, this reaches the handler in Load, which shows it and disables OK.
    if (!m_Rect) throw vb::Error(91, "オブジェクト変数または With ブロック変数が設定されていません。");
    const printobjects::clsRect& r = *m_Rect;
    LoadStep("styles");
    // Samples are added in style order, so item n + 1 shows style n.
    for (const QImage& sample : objectedit::PenStylePictures(cmbImg->iconSize())) cmbImg->addPicture(sample, sample);
    // A style the list does not hold opens on the solid line.
    cmbImg->setSelectedItem(r.LineType >= 0 && r.LineType < kStyles ? r.LineType + 1 : 1);
    LoadStep("width");
    const QString shown = QString::fromStdString(vb::CStrSingle(usableWeight(r)));
    cmbPt->setEditText(shown);
    LoadStep("colours");
    picColor->setColor(r.Color);
    (r.Mode == 0 ? optType[0] : optType[1])->setChecked(true);
    picFillColor->setColor(r.FillColor);
    chkFillInner->setChecked(r.FillInner);
    for (const char* w : {"1", "2", "3", "5", "7.5", "10"}) cmbPt->addItem(w);
    // Adding the first item to an empty combo box makes that item current and puts "1" into the
    // edit field, so the shape's width is set again.
    cmbPt->setEditText(shown);
    cmbImg_Click();
}

// Disabling the box leaves its text in place, and WriteObject still reads it, whatever the style.
void frmPrintRectEdit::cmbImg_Click() { cmbPt->setEnabled(cmbImg->selectedItem() == 1); }

// The refusal returns before any field of the shape is touched, so a refused width leaves the
// object as it was.
bool frmPrintRectEdit::WriteObject() {
    if (!m_Rect) return false;
    printobjects::clsRect& r = *m_Rect;
    float weight = usableWeight(r);
    // Empty or no number: the width stays.
    const auto width = objectedit::ParseLineWidth(cmbPt->currentText().toStdString());
    if (width.refused) {
        ui::MsgBox(objectedit::kNegativeWidthMessage, ui::Exclamation);
        return false;
    }
    if (width.weight) weight = *width.weight;
    r.Weight = weight;
    // No selection keeps the old style; otherwise item 3, for example, is stored as LineType 2.
    if (cmbImg->selectedItem() > 0) r.LineType = std::int16_t(cmbImg->selectedItem() - 1);
    r.Color = picColor->color();
    // The load shows any nonzero Mode as the ellipse, so OK stores such a value as 1.
    r.Mode = optType[0]->isChecked() ? 0 : 1;
    r.FillColor = picFillColor->color();
    r.FillInner = chkFillInner->isChecked();
    m_isOk = true;
    return true;
}

bool EditRect(QWidget* owner, printobjects::clsRect& rect) { return EditObject(owner, rect, &frmPrintRectEdit::m_Rect); }

}  // namespace dorn
