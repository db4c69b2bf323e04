/*
 * Keeps an optional number and the text that shows it in step. Typing reaches the value through
 * typed, code through setValue or clear, and showValue writes the text back, in the input format
 * while the box has focus and in the display format otherwise. Change follows a new value from
 * either side, while the spin signals only ask the handler for one.
 */
#include "common/ui/numberbox.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <cmath>

#include "common/ui/number_input.h"
#include "common/vb/format.h"

namespace dorn::ui {
namespace {

// Whole digits and decimals of the first section of a pattern.
void digitsOf(const QString& pattern, int& whole, int& decimals) {
    const QString first = pattern.section(QLatin1Char(';'), 0, 0);
    const int dot = first.indexOf(QLatin1Char('.'));
    auto count = [](QStringView s) {
        int n = 0;
        for (QChar c : s) n += c == QLatin1Char('0') || c == QLatin1Char('#');
        return n;
    };
    whole = count(dot < 0 ? QStringView(first) : QStringView(first).left(dot));
    decimals = dot < 0 ? 0 : count(QStringView(first).mid(dot + 1));
}

}  // namespace

NumberBox::NumberBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(NoButtons);
    setFormat(format_);
    // textEdited comes from the user's edits alone, so the setText in showValue does not come back
    // here.
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberBox::typed);
}

void NumberBox::setFormat(const QString& pattern) {
    format_ = pattern;
    int whole = 0;
    digitsOf(pattern, whole, decimals_);
    // A range given by setRange outlives later formats. Otherwise "####0.00" has 5 whole digits
    // and 2 decimals, which gives 100000 - 0.01 = 99999.99 at most.
    if (!rangeSet_) {
        max_ = std::pow(10.0, std::clamp(whole, 1, 15)) - std::pow(10.0, -decimals_);
        min_ = -max_;
    }
    showValue();
}

void NumberBox::setDisplayFormat(const QString& pattern) {
    display_ = pattern;
    showValue();
}

void NumberBox::setRange(double min, double max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    rangeSet_ = true;
}

bool NumberBox::setValue(double v) {
    // NaN would pass the range test below, as both its comparisons are false for it.
    if (!std::isfinite(v)) return false;
    const double scale = std::pow(10.0, decimals_);
    // Rounded before the range test: with no decimals and a maximum of 99, 99.4 becomes 99 and is
    // taken.
    const double rounded = std::round(v * scale) / scale;
    if (rounded < min_ || rounded > max_) return false;
    const bool change = value_ != rounded;
    value_ = rounded;
    showValue();
    if (change) emit Change();
    return true;
}

void NumberBox::clear() {
    const bool change = value_.has_value();
    value_.reset();
    lineEdit()->clear();
    if (change) emit Change();
}

void NumberBox::setSpinButtons(bool on) { setButtonSymbols(on ? UpDownArrows : NoButtons); }

QString NumberBox::render(const QString& pattern) const {
    if (!value_) return {};
    QString t = QString::fromStdString(vb::Format(*value_, pattern.toStdString()));
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);  // "#0.##" of a whole number
    return t;
}

void NumberBox::showValue() {
    const bool editing = hasFocus();
    lineEdit()->setText(render(editing || display_.isEmpty() ? format_ : display_));
}

QValidator::State NumberBox::validate(QString& input, int&) const {
    return validateNumberInput(input, decimals_, min_, max_);
}

void NumberBox::fixup(QString& input) const { input = render(format_); }

void NumberBox::typed(const QString& text) {
    QString t = text;
    int pos = 0;
    // An unfinished "-" leaves the last value in place, for showValue to bring back when the focus
    // goes.
    if (validate(t, pos) != QValidator::Acceptable) return;
    std::optional<double> v;
    if (!t.isEmpty()) v = t.toDouble();
    if (v == value_) return;
    value_ = v;
    emit Change();
}

void NumberBox::stepBy(int steps) {
    // One signal a step, so a key that moves ten steps raises it ten times.
    for (int i = 0; i < std::abs(steps); ++i) {
        if (steps > 0)
            emit SpinUp();
        else
            emit SpinDown();
    }
}

QAbstractSpinBox::StepEnabled NumberBox::stepEnabled() const {
    return isReadOnly() ? StepNone : StepUpEnabled | StepDownEnabled;
}

void NumberBox::focusInEvent(QFocusEvent* e) {
    QAbstractSpinBox::focusInEvent(e);
    if (!display_.isEmpty()) showValue();
}

void NumberBox::focusOutEvent(QFocusEvent* e) {
    QAbstractSpinBox::focusOutEvent(e);
    showValue();  // an unfinished entry returns to the value
}

}  // namespace dorn::ui
