/*
 * Gives the page settings dialogs their two buttons, their layout and a load that runs once. The
 * constructor creates and connects the buttons, arrange puts them under the frame it is given, and
 * the first show event calls Form_Load before the base class handles it.
 */
#include "app/printobjects/settings/settings_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "common/ui/button_row.h"
#include "common/ui/numberbox.h"

namespace dorn {

SettingsDialog::SettingsDialog(QWidget* parent) : QDialog(parent) {
    cmdApply = new QPushButton("更新(&A)");
    cmdCancel = new QPushButton("閉じる(&C)");
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void SettingsDialog::arrange(QWidget* frame) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(ui::ButtonRow({cmdApply, cmdCancel}));
}

void SettingsDialog::showEvent(QShowEvent* event) {
    if (!loaded_) {
        // Set before the call, so neither a show event during Form_Load nor one after a load that
        // threw starts it again.
        loaded_ = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

namespace settings {

ui::NumberBox* MakeNumberBox(const QString& format, double min, double max, double initial) {
    auto* box = new ui::NumberBox;
    box->setFormat(format);
    box->setRange(min, max);
    box->setValue(initial);
    return box;
}

void SetClamped(ui::NumberBox& box, double value) {
    if (std::isnan(value)) return;
    box.setValue(std::clamp(value, box.minimum(), box.maximum()));
}

}  // namespace settings
}  // namespace dorn
