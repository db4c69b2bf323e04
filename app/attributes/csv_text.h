#pragma once
// Comma-separated text as the program writes and reads it. A field that holds a comma, a
// double quote, CR or LF is written between double quotes with its quotes doubled; every
// other field is written as it is. Reading takes "" inside quotes as one quote.

#include <string>
#include <string_view>
#include <vector>

namespace dorn::csv {

std::string QuoteField(std::string_view field);
// The fields joined by single commas, each quoted as needed.
std::string JoinLine(const std::vector<std::string>& fields);
// One line (without its line end) into fields. A double quote switches the quote state
// and is dropped, except that "" inside quotes stands for one quote; a comma inside
// quotes belongs to the field. An empty line gives no field at all.
std::vector<std::string> SplitLine(std::string_view line);
// The lines of a text: ended by CR LF, or by a lone LF; a last line without an end counts.
std::vector<std::string_view> Lines(std::string_view text);
// The records of a text: as its lines, except that a CR LF or LF between quotes belongs to
// the field, as QuoteField writes one. Each record goes to SplitLine.
std::vector<std::string_view> Records(std::string_view text);

}  // namespace dorn::csv
