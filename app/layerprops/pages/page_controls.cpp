/*
 * Builds the number boxes and the nine-way anchor choice of the property pages and turns their
 * contents into typed values. The numeric readers share one helper that throws on an empty box
 * before they convert, so a caller gets a value or an exception. The anchor functions share one
 * numbering, the button's place in the array.
 */
#include "app/layerprops/pages/page_controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QRadioButton>

#include "app/layerprops/sublayers/modStyleCatalog.h"
#include "common/ui/numberbox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn {

namespace {

double present(const ui::NumberBox& box) {
    const auto v = box.value();
    if (!v) throw vb::Error(vb::TypeMismatch);
    return *v;
}

}  // namespace

// The box is made without a parent, so the caller has to put it into a layout or under a widget
// that then owns it.
ui::NumberBox* NewNumberBox(const char* format, double min, double max) {
    auto* b = new ui::NumberBox;
    b->setFormat(format);
    b->setRange(min, max);
    return b;
}

ui::NumberBox* NewIntegerBox() { return NewNumberBox("####0", -32768, 32767); }

void AddAnchorButtons(QGroupBox* frame, std::array<QRadioButton*, 9>& buttons) {
    auto* grid = new QGridLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (int k = 0; k < 9; ++k) {
        auto*& b = buttons[static_cast<std::size_t>(k)];
        b = new QRadioButton(modStyleCatalog::kAnchors[k]);
        group->addButton(b, k);
        // Filled column by column: k = 5 gives row 2, column 1, the bottom of the middle column.
        grid->addWidget(b, k % 3, k / 3);
    }
}

void CheckAnchor(const std::array<QRadioButton*, 9>& buttons, int position) {
    QButtonGroup* group = buttons[0]->group();
    // An exclusive group refuses to uncheck its checked button. With exclusivity left on, a
    // position off 0-8 would leave the old choice standing.
    group->setExclusive(false);
    for (auto* b : buttons) b->setChecked(false);
    group->setExclusive(true);
    if (position >= 0 && position <= 8) buttons[static_cast<std::size_t>(position)]->setChecked(true);
}

std::optional<std::int16_t> CheckedAnchor(const std::array<QRadioButton*, 9>& buttons) {
    for (int k = 0; k < 9; ++k)
        if (buttons[static_cast<std::size_t>(k)]->isChecked()) return static_cast<std::int16_t>(k);
    return std::nullopt;
}

std::int16_t ReadInteger(const ui::NumberBox& box) { return vb::CInt(present(box)); }
std::int32_t ReadLong(const ui::NumberBox& box) { return vb::CLng(present(box)); }
double ReadDouble(const ui::NumberBox& box) { return present(box); }
vb::Currency ReadCurrency(const ui::NumberBox& box) { return vb::Currency::fromDouble(present(box)); }

// Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor ToQColor(std::int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }
std::int32_t FromQColor(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

}  // namespace dorn
