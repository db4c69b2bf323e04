#include "app/printobjects/objectedit/object_edit_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "app/printobjects/objects/PrintFont.h"
#include "app/startup/modFunc.h"
#include "common/ui/button_row.h"
#include "common/ui/page_document.h"

namespace dorn {

namespace {
LoadProbe& probe() {
    static LoadProbe p;
    return p;
}
}  // namespace

LoadProbe setLoadProbe(LoadProbe p) { return std::exchange(probe(), std::move(p)); }

void ObjectEditDialog::LoadStep(const char* step) {
    if (probe()) probe()(step);
}

ObjectEditDialog::ObjectEditDialog(QWidget* parent) : QDialog(parent) {
    cmdApply = new QPushButton("OK");
    cmdCancel = new QPushButton("キャンセル");
    cmdApply->setDefault(true);
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void ObjectEditDialog::arrange(QWidget* frame) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));
}

void ObjectEditDialog::Load() {
    if (loaded_) return;
    loaded_ = true;
    try {
        Form_Load();
    } catch (const std::exception& err) {
        // The controls hold only part of the object: OK would write the rest over it.
        modFunc::ShowErrorMessage(err);
        cmdApply->setEnabled(false);
    }
}

void ObjectEditDialog::showEvent(QShowEvent* event) {
    Load();
    QDialog::showEvent(event);
}

void ObjectEditDialog::cmdApply_Click() {
    if (!loaded_ || !cmdApply->isEnabled() || !WriteObject()) return;
    changed_ = true;
    accept();
}

ColorBox::ColorBox(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setMinimumSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    setColor(0xFFFFFF);
}

void ColorBox::setColor(std::int32_t bgr) {
    color_ = bgr & 0xFFFFFF;
    QPalette p = palette();
    p.setColor(QPalette::Window, objectedit::ColorOf(color_));
    setPalette(p);
}

void ColorBox::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

namespace objectedit {

std::int32_t BgrOf(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }
QColor ColorOf(std::int32_t bgr) { return ui::colorOfBgr(std::uint32_t(bgr)); }

bool PickColor(QWidget* owner, ColorBox& box) {
    const auto chosen = ui::chooseColor(owner, ColorOf(box.color()));
    if (!chosen || !chosen->isValid()) return false;
    box.setColor(BgrOf(*chosen));
    return true;
}

QPushButton* FontButton() {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(QStringLiteral("serif"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("A"));
    p.end();
    auto* b = new QPushButton;
    b->setIcon(QIcon(pm));
    b->setToolTip(QStringLiteral("フォント"));
    return b;
}

ui::FontChoice FontChoiceOf(const printobjects::PrintFont& font) {
    return {QString::fromStdString(font.Name), font.Size, font.Bold, font.Italic, font.Underline, font.Strikethrough};
}

void SetFont(printobjects::PrintFont& font, const ui::FontChoice& choice) {
    font.Name = choice.name.toStdString();
    font.Size = choice.size;
    font.Bold = choice.bold;
    font.Italic = choice.italic;
    font.Underline = choice.underline;
    font.Strikethrough = choice.strikethrough;
}

bool ChooseFontFor(QWidget* owner, printobjects::PrintFont& font) {
    const auto chosen = ui::chooseFont(owner, FontChoiceOf(font));
    if (!chosen) return false;
    SetFont(font, *chosen);
    return true;
}

}  // namespace objectedit
}  // namespace dorn
