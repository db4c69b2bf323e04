#include "readers/gmap/mid_file.h"

#include <cstring>

#include "common/text/cp932.h"
#include "readers/gmap/text_lines.h"

namespace dorn::readers::gmap {

namespace {

// A quote is never the second byte of a CP932 character, nor of a UTF-8 one, so the
// parity of the quotes on a line tells whether a field is still open at its end.
bool oddQuotes(const char* p, const char* end) {
    bool odd = false;
    while ((p = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p))))) {
        odd = !odd;
        ++p;
    }
    return odd;
}

constexpr bool isCp932TrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

}  // namespace

bool MidFile::atEnd() {
    for (std::size_t from = pos_;;) {
        const std::string_view in = text_.past(from);
        if (in.find_first_not_of(" \t\r\n\x1a", from) != std::string_view::npos) return false;
        if (in.size() >= text_.size() || in.size() <= from) return true;
        from = in.size();
    }
}

bool MidFile::lineLeft() {
    const std::string_view in = text_.upTo(pos_ + 2);
    if (pos_ >= in.size()) return false;
    return !(in[pos_] == '\x1a' && pos_ + 1 == text_.size());
}

std::string_view MidFile::nextRow() {
    if (pos_ >= text_.past(pos_).size()) return {};
    const std::size_t start = pos_;
    bool open = false;
    for (;;) {
        const std::size_t lineStart = pos_;
        const std::size_t end = findSuppliedLineEnd(text_, lineStart);
        const std::string_view in = text_.in();
        const std::size_t lineEnd = end == std::string_view::npos ? in.size() : end;
        if (oddQuotes(in.data() + lineStart, in.data() + lineEnd)) open = !open;
        if (end == std::string_view::npos) {
            pos_ = in.size();
            return in.substr(start);
        }
        pos_ = end + 1;
        if (in[end] == '\r') {
            const std::string_view after = text_.past(pos_);
            if (pos_ < after.size() && after[pos_] == '\n') ++pos_;
        }
        if (!open) return text_.in().substr(start, end - start);
        // The line end belongs to the open value; the row goes on with the next line.
    }
}

void splitMidRow(std::string_view row, std::string_view delimiter, std::vector<std::string>& values, bool cp932) {
    values.clear();
    if (row.empty()) return;
    std::string field;
    bool quoted = false;
    std::size_t i = 0;
    while (i < row.size()) {
        const char c = row[i];
        // A lead byte pairs only with a byte that can follow it: a damaged lead byte before
        // a quote or a line end leaves them to their own meaning.
        if (cp932 && text::isCp932LeadByte(static_cast<unsigned char>(c)) && i + 1 < row.size() &&
            isCp932TrailByte(static_cast<unsigned char>(row[i + 1]))) {
            field += c;
            field += row[i + 1];
            i += 2;
            continue;
        }
        if (c == '"') {
            if (quoted && i + 1 < row.size() && row[i + 1] == '"') {
                field += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
            continue;
        }
        if (!quoted && !delimiter.empty() && row.substr(i).starts_with(delimiter)) {
            values.push_back(std::move(field));
            field.clear();
            i += delimiter.size();
            continue;
        }
        field += c;
        ++i;
    }
    values.push_back(std::move(field));
}

}  // namespace dorn::readers::gmap
