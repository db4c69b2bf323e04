/*
 * Judges a number while it is being typed: first the shape of the text, then sign and decimals,
 * and last the value against the range.
 */
#include "common/ui/number_input.h"

#include <QRegularExpression>

namespace dorn::ui {

QValidator::State validateNumberInput(const QString& input, int decimals, double min, double max) {
    if (input.isEmpty()) return QValidator::Acceptable;
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]*(\\.[0-9]*)?$"));
    if (!shape.match(input).hasMatch()) return QValidator::Invalid;
    if (input.startsWith(QLatin1Char('-')) && min >= 0) return QValidator::Invalid;
    const qsizetype dot = input.indexOf(QLatin1Char('.'));
    if (dot >= 0 && (decimals == 0 || input.size() - dot - 1 > decimals)) return QValidator::Invalid;
    bool ok = false;
    const double v = input.toDouble(&ok);
    if (!ok) return QValidator::Intermediate;  // "-" or "."
    // With a range of 10 to 99, "100" is refused, while "5" is intermediate because it can still
    // grow to 50.
    if ((v > max && v >= 0) || (v < min && v <= 0)) return QValidator::Invalid;
    return v < min || v > max ? QValidator::Intermediate : QValidator::Acceptable;
}

}  // namespace dorn::ui
