#pragma once
// Line-by-line reading of a text file held in memory. A line ends at LF, CR LF or a
// lone CR, as the files come from both Windows and Unix tools.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace dorn::readers::gmap {

// Where the first line end (LF or CR) at or after from is in text, npos for none. Two
// searches for one byte each (find_first_of looks every byte up in its set), in steps, so
// that a file of lone CRs is not searched to its end for an LF at every line.
inline std::size_t findLineEnd(std::string_view text, std::size_t from) {
    constexpr std::size_t kStep = 256;
    while (from < text.size()) {
        const char* const begin = text.data() + from;
        const std::size_t n = std::min(kStep, text.size() - from);
        const void* lf = std::memchr(begin, '\n', n);
        const std::size_t upTo = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : n;
        if (const void* cr = std::memchr(begin, '\r', upTo))
            return from + static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
        if (lf) return from + upTo;
        from += n;
    }
    return std::string_view::npos;
}

class TextLines {
public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        ++lineNumber_;
        const std::size_t start = pos_;
        std::size_t end = findLineEnd(text_, start);
        if (end == std::string_view::npos) {
            line = text_.substr(start);
            pos_ = text_.size();
            return true;
        }
        line = text_.substr(start, end - start);
        pos_ = end + 1;
        if (text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        return true;
    }

    bool atEnd() const { return pos_ >= text_.size(); }
    // Where the next line starts.
    std::size_t position() const { return pos_; }
    // Bytes not read yet: an upper bound of what the rest of the file can still hold.
    std::size_t remaining() const { return text_.size() - pos_; }
    // 1-based number of the line last returned.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

}  // namespace dorn::readers::gmap
