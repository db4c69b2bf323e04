#include "common/vb/strings.h"

#include "common/vb/error.h"

namespace dorn::vb {
namespace {

std::size_t charLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;  // a stray continuation byte counts as one character
}

// Byte offset of the character with the 0-based index n (s.size() when past the end).
std::size_t offsetOf(std::string_view s, std::size_t n) {
    std::size_t i = 0;
    while (n > 0 && i < s.size()) {
        i += charLen(static_cast<unsigned char>(s[i]));
        --n;
    }
    return i < s.size() ? i : s.size();
}

std::size_t indexOfOffset(std::string_view s, std::size_t off) { return Len(s.substr(0, off)); }

}  // namespace

std::size_t Len(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += charLen(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

std::string Left(std::string_view s, std::size_t n) { return std::string(s.substr(0, offsetOf(s, n))); }

std::string Right(std::string_view s, std::size_t n) {
    std::size_t len = Len(s);
    return n >= len ? std::string(s) : std::string(s.substr(offsetOf(s, len - n)));
}

std::string Mid(std::string_view s, std::size_t start) {
    if (start == 0) raise(InvalidCall);
    return std::string(s.substr(offsetOf(s, start - 1)));
}

std::string Mid(std::string_view s, std::size_t start, std::size_t length) {
    if (start == 0) raise(InvalidCall);
    std::size_t b = offsetOf(s, start - 1);
    std::string_view rest = s.substr(b);
    return std::string(rest.substr(0, offsetOf(rest, length)));
}

std::size_t InStr(std::size_t start, std::string_view s, std::string_view find) {
    if (start == 0) raise(InvalidCall);
    if (start > Len(s)) return find.empty() && start == Len(s) + 1 ? start : 0;
    std::size_t b = offsetOf(s, start - 1);
    std::size_t at = s.find(find, b);
    return at == std::string_view::npos ? 0 : indexOfOffset(s, at) + 1;
}

std::size_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

std::size_t InStrRev(std::string_view s, std::string_view find) {
    if (find.empty()) return Len(s);
    std::size_t at = s.rfind(find);
    return at == std::string_view::npos ? 0 : indexOfOffset(s, at) + 1;
}

std::string LCase(std::string_view s) {
    std::string o(s);
    for (char& c : o)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return o;
}

std::string UCase(std::string_view s) {
    std::string o(s);
    for (char& c : o)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return o;
}

std::string LTrim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return std::string(s);
}

std::string RTrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::vector<std::string> Split(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    if (delimiter.empty()) return {std::string(s)};
    std::size_t pos = 0;
    while (true) {
        std::size_t at = s.find(delimiter, pos);
        if (at == std::string_view::npos) {
            out.emplace_back(s.substr(pos));
            return out;
        }
        out.emplace_back(s.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
}

std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = charLen(static_cast<unsigned char>(s[i]));
        if (i + n > s.size()) n = s.size() - i;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace dorn::vb
