#pragma once
// Format(value, pattern) for numbers and dates, locale-free ("." decimal point, ","
// grouping). Number patterns: "0" and "#" digits, ".", "," (grouping, or thousands
// scaling before the point), "%", "E+0"/"E-0" exponents, "\" and "..." literals, and up
// to four ";" sections (positive; negative; zero; Null). Halves round
// away from zero on the 15-digit decimal form of the value. Date patterns: yyyy yy m mm
// d dd h hh n nn s ss AM/PM, with "/" and ":" as written.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/vb/dates.h"

namespace dorn::vb {

std::string Format(double value, std::string_view pattern, int firstDay = 1, int firstWeek = 1);
std::string Format(Date value, std::string_view pattern, int firstDay = 1, int firstWeek = 1);
// A text that reads as a number or a date is formatted as one; any other text is returned
// as it is, unless the pattern is a text pattern.
std::string Format(std::string_view value, std::string_view pattern, int firstDay = 1, int firstWeek = 1);

// True when the pattern holds date parts and no digit placeholders.
bool isDatePattern(std::string_view pattern);

// A pattern read once, for formatting many values with it (a query's rows): the same
// texts as Format with that pattern.
class FormatPattern {
public:
    explicit FormatPattern(std::string_view pattern, int firstDay = 1, int firstWeek = 1);
    ~FormatPattern();
    FormatPattern(FormatPattern&&) noexcept;
    FormatPattern& operator=(FormatPattern&&) noexcept;
    // isDatePattern of the pattern.
    bool isDate() const;
    // A text pattern: every value is formatted as its text.
    bool isText() const;
    std::string text(std::string_view value) const;
    // The text of Null: a text pattern's second section as for empty text, a number
    // pattern's fourth; nullopt where the pattern has no section for it.
    std::optional<std::string> null() const;
    std::string operator()(double value) const;
    std::string operator()(Date value) const;
    // The number Val reads from (*this)(value), worked out without the text, for a pattern
    // of "0" digits and a point alone ("0.0000000") and a value below 1e15 in magnitude;
    // nullopt otherwise.
    std::optional<double> number(double value) const;

private:
    struct Compiled;
    std::unique_ptr<const Compiled> c_;
};

}  // namespace dorn::vb
