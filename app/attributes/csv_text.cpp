/*
 * Converts between field lists and comma-separated text. Reading takes two steps: Records or Lines
 * cuts the text into pieces, and SplitLine takes one piece apart. Records follows the quotes but
 * leaves them in place, since SplitLine needs them to find the fields. Both cutters return views
 * into the given text, which must outlive them.
 */
#include "app/attributes/csv_text.h"

namespace dorn::csv {

std::string QuoteField(std::string_view field) {
    // A field without these characters, an empty one included, goes out unchanged; a"b becomes
    // "a""b".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string JoinLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        line += QuoteField(fields[i]);
    }
    return line;
}

std::vector<std::string> SplitLine(std::string_view line) {
    std::vector<std::string> fields;
    if (line.empty()) return fields;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // Tested before the quote state is switched: in "a""b",c the doubled quote adds one
            // quote and skips a character, the next quote closes, and the fields are a"b and c.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.push_back(std::move(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma after it, so it is added here; "a," therefore gives "a" and an
    // empty field.
    fields.push_back(std::move(field));
    return fields;
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::size_t stop = end;
        // The start test keeps an empty line from looking at the character before it: "a\r\n\nb"
        // gives "a", "" and "b".
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.push_back(text.substr(start, stop - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string_view> Records(std::string_view text) {
    std::vector<std::string_view> records;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;  // "" inside quotes turns twice
        } else if (text[i] == '\n' && !quoted) {
            std::size_t stop = i;
            if (stop > start && text[stop - 1] == '\r') --stop;
            records.push_back(text.substr(start, stop - start));
            start = i + 1;
        }
    }
    // Text ending in a line feed leaves nothing here, so it adds no empty record.
    if (start < text.size()) {
        std::size_t stop = text.size();
        // If a quote is still open, a final CR belongs to the field and is kept.
        if (!quoted && stop > start && text[stop - 1] == '\r') --stop;
        records.push_back(text.substr(start, stop - start));
    }
    return records;
}

}  // namespace dorn::csv
