#pragma once
// Line-by-line reading of a text file held in memory. A line ends at LF, CR LF or a
// lone CR, as the files come from both Windows and Unix tools.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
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

// Brings in the bytes of a text read in step with its use: asked for how many should be
// in, it answers how many are, fewer only where the text can be read no further.
using TextSupply = std::function<std::size_t(std::size_t)>;

// A text held whole, or one whose bytes a supply brings in as they are come to; one whose
// supply fails ends where its bytes do.
class SuppliedText {
public:
    explicit SuppliedText(std::string_view text, TextSupply supply = {})
        : text_(text), supply_(std::move(supply)), in_(supply_ ? 0 : text.size()) {}

    // The bytes in, at least up to n where the text has them.
    std::string_view upTo(std::size_t n) {
        n = std::min(n, text_.size());
        if (in_ < n) {
            in_ = supply_(n);
            if (in_ < n) text_ = text_.substr(0, in_);  // read no further: the text ends here
        }
        return text_.substr(0, in_);
    }
    // The bytes in, with at least one more than `from` where the text has any.
    std::string_view past(std::size_t from) { return upTo(from + 1); }
    std::string_view in() const { return text_.substr(0, in_); }
    // The whole size; less once the supply has failed.
    std::size_t size() const { return text_.size(); }

private:
    std::string_view text_;
    TextSupply supply_;
    std::size_t in_;
};

// The first line end at or after from, taking in more of the text until one is found or the
// text is all in.
inline std::size_t findSuppliedLineEnd(SuppliedText& text, std::size_t from) {
    for (;;) {
        const std::string_view in = text.in();
        const std::size_t end = findLineEnd(in, from);
        if (end != std::string_view::npos || in.size() >= text.size()) return end;
        from = in.size();
        if (text.past(from).size() <= from) return std::string_view::npos;
    }
}

class TextLines {
public:
    explicit TextLines(std::string_view text, TextSupply supply = {}) : text_(text, std::move(supply)) {}

    // The next line without its line end; false at the end of the text.
    bool next(std::string_view& line) {
        if (pos_ >= text_.past(pos_).size()) return false;
        ++lineNumber_;
        const std::size_t start = pos_;
        const std::size_t end = findSuppliedLineEnd(text_, start);
        const std::string_view in = text_.in();
        if (end == std::string_view::npos) {
            line = in.substr(start);
            pos_ = in.size();
            return true;
        }
        line = in.substr(start, end - start);
        pos_ = end + 1;
        if (in[end] == '\r') {
            const std::string_view after = text_.past(pos_);
            if (pos_ < after.size() && after[pos_] == '\n') ++pos_;
        }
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
    SuppliedText text_;
    std::size_t pos_ = 0;
    std::size_t lineNumber_ = 0;
};

}  // namespace dorn::readers::gmap
