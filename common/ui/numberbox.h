#pragma once
// The number input box of the forms: a value with a display pattern, a range, an empty
// state the caller tests, and spin events that leave the new value to the handler.

#include <QAbstractSpinBox>
#include <optional>

namespace dorn::ui {

class NumberBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);

    // The pattern the value is typed and shown in ("#0", "####0", "########0.00",
    // "#########0.####;;"): its decimals bound what can be typed, its whole digits give the
    // range until setRange is called.
    void setFormat(const QString& pattern);
    QString format() const { return format_; }
    // How the value shows while the box has no focus; the format when left empty.
    void setDisplayFormat(const QString& pattern);
    int decimals() const { return decimals_; }

    void setRange(double min, double max);
    double minimum() const { return min_; }
    double maximum() const { return max_; }

    // The value; nullopt when the box is empty.
    std::optional<double> value() const { return value_; }
    bool isEmpty() const { return !value_; }
    // Sets the value, rounded to the decimals. A value outside the range is refused: the
    // box keeps its value and false is returned. Raises Change when the value changes.
    bool setValue(double v);
    // Empties the box (raises Change when it held a value).
    void clear() override;

    // Spin arrows beside the box; up and down keys raise the spin events either way.
    void setSpinButtons(bool on);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    void stepBy(int steps) override;

signals:
    // The value changed, by the user or by code.
    void Change();
    // A spin arrow or key; the handler sets the new value itself.
    void SpinUp();
    void SpinDown();

protected:
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void typed(const QString& text);
    void showValue();
    QString render(const QString& pattern) const;

    QString format_ = QStringLiteral("#########0");
    QString display_;
    int decimals_ = 0;
    double min_ = -999999999, max_ = 999999999;
    bool rangeSet_ = false;
    std::optional<double> value_;
};

}  // namespace dorn::ui
