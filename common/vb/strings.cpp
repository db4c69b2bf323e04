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

namespace {
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
}

std::string LTrim(std::string_view s) {
    for (;;) {
        if (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        else if (s.starts_with(kIdeographicSpace)) s.remove_prefix(kIdeographicSpace.size());
        else break;
    }
    return std::string(s);
}

std::string RTrim(std::string_view s) {
    for (;;) {
        if (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        else if (s.ends_with(kIdeographicSpace)) s.remove_suffix(kIdeographicSpace.size());
        else break;
    }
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

namespace {

char32_t decodeOne(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = charLen(b);
    if (i + n > s.size()) n = s.size() - i;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

// Half-width katakana U+FF66..U+FF9D as their full-width letters.
constexpr char32_t kHalfKana[] = {
    U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ', U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ',
    U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ',
    U'ト', U'ナ', U'ニ', U'ヌ', U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ',
    U'モ', U'ヤ', U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン'};

bool takesVoicedMark(char32_t k) {
    return (k >= U'カ' && k <= U'チ' && (k - U'カ') % 2 == 0) || k == U'ツ' || k == U'テ' || k == U'ト' ||
           (k >= U'ハ' && k <= U'ホ' && (k - U'ハ') % 3 == 0) || k == U'ウ';
}

// Folds s; origins, when given, receives the 1-based character of s each folded
// character came from.
std::u32string fold(std::string_view s, std::vector<std::size_t>* origins) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t charIndex = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t c = decodeOne(s, i);
        ++charIndex;
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFF01 - 0x21;
        else if (c == 0x3000) c = 0x20;
        else if (c >= 0xFF66 && c <= 0xFF9D) c = kHalfKana[c - 0xFF66];
        else if (c == 0xFF9E || c == 0xFF9F) {
            // A half-width voiced or semi-voiced mark joins the letter before it where that
            // letter has such a form; elsewhere it stands as the full-width mark.
            const bool semi = c == 0xFF9F;
            if (!out.empty()) {
                char32_t& prev = out.back();
                if (!semi && takesVoicedMark(prev)) {
                    prev = prev == U'ウ' ? U'ヴ' : prev + 1;
                    continue;
                }
                if (semi && prev >= U'ハ' && prev <= U'ホ' && (prev - U'ハ') % 3 == 0) {
                    prev += 2;
                    continue;
                }
            }
            c = semi ? U'゜' : U'゛';
        } else if (c == 0xFF61) c = U'。';
        else if (c == 0xFF62) c = U'「';
        else if (c == 0xFF63) c = U'」';
        else if (c == 0xFF64) c = U'、';
        else if (c == 0xFF65) c = U'・';
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        out.push_back(c);
        if (origins) origins->push_back(charIndex);
    }
    return out;
}

}  // namespace

std::u32string TextCompareFold(std::string_view s) { return fold(s, nullptr); }

std::size_t InStrText(std::string_view s, std::string_view find) {
    if (find.empty()) return 1;
    std::vector<std::size_t> origins;
    const auto folded = fold(s, &origins);
    const auto at = folded.find(fold(find, nullptr));
    return at == std::u32string::npos ? 0 : origins[at];
}

}  // namespace dorn::vb

