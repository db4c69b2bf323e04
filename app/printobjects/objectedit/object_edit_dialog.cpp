/*
 * Carries an editor dialog from its first showing to OK: showEvent runs Load, Load calls the
 * derived Form_Load once, and cmdApply_Click closes the dialog only when WriteObject returns true.
 * changed_ is set on that path alone, and EditObject returns it to the opener. The free functions
 * move colours and font attributes between the objects and the choosing dialogs.
 */
#include "app/printobjects/objectedit/object_edit_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "app/layerprops/sublayers/color_swatch.h"
#include "app/printobjects/editors/editor_common.h"
#include "app/printobjects/objects/PrintFont.h"
#include "app/startup/modFunc.h"
#include "common/ui/button_row.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {
// One probe serves all editors; as a local static it is built at the first call.
LoadProbe& probe() {
    static LoadProbe p;
    return p;
}
}  // namespace

LoadProbe setLoadProbe(LoadProbe p) { return std::exchange(probe(), std::move(p)); }

// An exception from the probe leaves through Form_Load and is caught in Load like a real failure.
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
    // Set before Form_Load runs, so that a showing during the load or its error box cannot start a
    // second one, and a failed load is not repeated.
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
    // Before the load the controls do not yet hold the object's values, so nothing may be written
    // from them.
    if (!loaded_ || !cmdApply->isEnabled() || !WriteObject()) return;
    changed_ = true;
    accept();
}

namespace objectedit {

bool PickColor(QWidget* owner, ColorSwatch& box) {
    const auto chosen = ui::chooseColor(owner, printobjects::ToQColor(box.color()));
    if (!chosen || !chosen->isValid()) return false;
    box.setColor(printobjects::FromQColor(*chosen));
    return true;
}

ui::FontChoice FontChoiceOf(const printobjects::PrintFont& font) {
    return {QString::fromStdString(font.Name), font.Size, font.Bold, font.Italic, font.Underline, font.Strikethrough};
}

void SetFont(printobjects::PrintFont& font, const ui::FontChoice& choice) {
    font.Name = choice.name.toStdString();
    // A size of 10.00004, for instance, is stored as 10.
    font.Size = vb::Currency::fromDouble(choice.size).toDouble();  // four decimals
    font.Bold = choice.bold;
    font.Italic = choice.italic;
    font.Underline = choice.underline;
    font.Strikethrough = choice.strikethrough;
}

}  // namespace objectedit
}  // namespace dorn
