/*
 * Works on UTF-8 text by character, with all positions 1-based on the way in and out. The slicing
 * and plain searching functions stay in bytes: they turn a character position into a byte offset,
 * cut or search there, and count characters back for the result. Text comparison and StrConv
 * instead decode to UTF-32, map code points one by one through shared kana helpers, and either
 * compare the folded form or encode the result back to UTF-8. The kana helpers lean on the code
 * point order of the katakana block.
 */
#include "common/vb/strings.h"

#include <array>

#include "common/text/utf8.h"
#include "common/vb/error.h"

namespace dorn::vb {
namespace {

// Length of a character judged from its lead byte alone. It never returns 0, so every loop that
// steps by it moves forward, even over malformed bytes.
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
    // A character cut short at the end of s can carry i past the end; clamping keeps the result
    // valid for substr.
    return i < s.size() ? i : s.size();
}

// Inverse of offsetOf for an off that lies on a character boundary: the number of whole characters
// before it.
std::size_t indexOfOffset(std::string_view s, std::size_t off) { return Len(s.substr(0, off)); }

}  // namespace

std::size_t Len(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += charLen(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

std::string Left(std::string_view s, std::size_t n) { return std::string(s.substr(0, offsetOf(s, n))); }

std::string Right(std::string_view s, std::size_t n) {
    // The comparison with len comes first because len - n is unsigned and would wrap for a larger
    // n. For a text of three 3-byte characters and n = 2, offsetOf(s, 1) is 3, so the last six
    // bytes are returned.
    std::size_t len = Len(s);
    return n >= len ? std::string(s) : std::string(s.substr(offsetOf(s, len - n)));
}

std::string Mid(std::string_view s, std::size_t start) {
    // Without this check start - 1 would wrap to a huge count. A start past the end is no error:
    // offsetOf clamps it and the result is empty.
    if (start == 0) raise(InvalidCall);
    return std::string(s.substr(offsetOf(s, start - 1)));
}

std::string Mid(std::string_view s, std::size_t start, std::size_t length) {
    if (start == 0) raise(InvalidCall);
    std::size_t b = offsetOf(s, start - 1);
    std::string_view rest = s.substr(b);
    // The length is counted from the start of rest, so one that runs past the end just takes what
    // is left.
    return std::string(rest.substr(0, offsetOf(rest, length)));
}

std::size_t InStr(std::size_t start, std::string_view s, std::string_view find) {
    if (start == 0) raise(InvalidCall);
    // An empty find still matches just behind the last character: with s = "abc", start 4 gives 4
    // and start 5 gives 0.
    if (start > Len(s)) return find.empty() && start == Len(s) + 1 ? start : 0;
    std::size_t b = offsetOf(s, start - 1);
    std::size_t at = s.find(find, b);
    // The byte offset found becomes a position by counting the characters before it. In "日本語", "語"
    // is found at byte 6, two characters precede it, and the result is 3.
    return at == std::string_view::npos ? 0 : indexOfOffset(s, at) + 1;
}

std::size_t InStr(std::string_view s, std::string_view find) { return InStr(1, s, find); }

std::size_t InStrRev(std::string_view s, std::string_view find) {
    // An empty find matches at the last character, which makes the result 0 for an empty text.
    if (find.empty()) return Len(s);
    std::size_t at = s.rfind(find);
    return at == std::string_view::npos ? 0 : indexOfOffset(s, at) + 1;
}

// Going byte by byte is enough, since every byte of a multi-byte UTF-8 character is 0x80 or above
// and so outside A to Z.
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

// Both kinds of space are tried on every pass, so any mixture of them is removed.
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

// The string RTrim returns lives until the end of the full expression, long enough for LTrim to
// copy out of its view.
std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

std::vector<std::string> Split(std::string_view s, std::string_view delimiter) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    // An empty delimiter would be found at pos again and again without advancing, so the text
    // comes back whole as one field.
    if (delimiter.empty()) return {std::string(s)};
    std::size_t pos = 0;
    while (true) {
        std::size_t at = s.find(delimiter, pos);
        if (at == std::string_view::npos) {
            // The remainder is added even when empty: "a,,b," split at "," gives "a", "", "b" and
            // "".
            out.emplace_back(s.substr(pos));
            return out;
        }
        out.emplace_back(s.substr(pos, at - pos));
        pos = at + delimiter.size();
    }
}

// The views point into the storage behind s and must not outlive it. A character cut short at the
// end becomes a shorter last piece.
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

// Decodes the character at i and moves i past it; i must be below s.size(). The lead byte gives
// its low bits and each further byte six more: E3 81 82 goes 0x3, 0xC1, 0x3042.
char32_t decodeOne(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = charLen(b);
    if (i + n > s.size()) n = s.size() - i;
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n;
    return cp;
}

// The full-width forms of the half-width katakana and marks U+FF61..U+FF9F.
constexpr char32_t kWideOfHalf[] = {
    U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ', U'ョ', U'ッ', U'ー',
    U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ',
    U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ', U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ',
    U'ム', U'メ', U'モ', U'ヤ', U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン', U'゛', U'゜'};
constexpr char32_t kHalfFirst = 0xFF61, kHalfLast = 0xFF9F, kHalfVoiced = 0xFF9E, kHalfSemiVoiced = 0xFF9F;

bool isHalfKana(char32_t c) { return c >= kHalfFirst && c <= kHalfLast; }
// c must satisfy isHalfKana, as it indexes the table directly.
char32_t wideOfHalf(char32_t c) { return kWideOfHalf[c - kHalfFirst]; }

// From カ to チ plain and voiced letters alternate, hence the even distance. The small ッ then shifts
// the parity, so ツ, テ and ト are named singly. ハ to ホ run in threes: plain, voiced, semi-voiced.
bool takesVoicedMark(char32_t k) {
    return (k >= U'カ' && k <= U'チ' && (k - U'カ') % 2 == 0) || k == U'ツ' || k == U'テ' || k == U'ト' ||
           (k >= U'ハ' && k <= U'ホ' && (k - U'ハ') % 3 == 0) || k == U'ウ';
}
bool takesSemiVoicedMark(char32_t k) { return k >= U'ハ' && k <= U'ホ' && (k - U'ハ') % 3 == 0; }

// The letter k with a half-width voiced or semi-voiced mark joined, or 0 where k has no such
// form.
char32_t joined(char32_t k, char32_t mark) {
    // The voiced form is the next code point and the semi-voiced one the second next, as in ハ, バ,
    // パ; ヴ lies apart from ウ and needs its own case.
    if (mark == kHalfVoiced && takesVoicedMark(k)) return k == U'ウ' ? U'ヴ' : k + 1;
    if (mark == kHalfSemiVoiced && takesSemiVoicedMark(k)) return k + 2;
    return 0;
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
        else if (isHalfKana(c)) {
            // A half-width mark joins the letter before it where that letter has such a
            // form; elsewhere it stands as the full-width mark.
            if (const char32_t j = out.empty() ? 0 : joined(out.back(), c)) {
                // No new character and no origin is added, so out and origins stay the same
                // length. "ｶﾞA" folds to ガ and a, with origins 1 and 3.
                out.back() = j;
                continue;
            }
            c = wideOfHalf(c);
        }
        // Runs after the width mapping so that full-width capitals are lowered too: Ａ becomes A,
        // then a.
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        out.push_back(c);
        if (origins) origins->push_back(charIndex);
    }
    return out;
}

std::u32string decoded(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) out.push_back(decodeOne(s, i));
    return out;
}

// The letter cases of the scripts code page 932 holds: ASCII, Latin-1, Greek, Cyrillic and
// full-width Latin.
char32_t upperOf(char32_t c) {
    // The gaps keep the division sign 0xF7 as it is and leave final sigma to its own case, since
    // 0x3C2 - 0x20 is no letter.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;
    return c;
}
char32_t lowerOf(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}
// Only white space and the null character end a word, so proper case turns "o'neil" into "O'neil".
bool separatesWords(char32_t c) { return c == ' ' || c == 0 || (c >= '\t' && c <= '\r') || c == 0x3000; }

std::u32string toWide(const std::u32string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (c == ' ') out.push_back(0x3000);
        else if (c >= 0x21 && c <= 0x7E) out.push_back(c - 0x21 + 0xFF01);
        else if (isHalfKana(c)) {
            const char32_t k = wideOfHalf(c), j = i + 1 < s.size() ? joined(k, s[i + 1]) : 0;
            out.push_back(j ? j : k);
            // Skips the mark already joined to its letter. Unlike in fold, a mark joins only a
            // half-width letter here; after a full-width one it becomes a separate ゛ or ゜.
            i += j != 0;
        } else out.push_back(c);
    }
    return out;
}

// For each full-width katakana or mark U+3000..U+30FF, its half-width form and the mark
// that follows it (0 for none); 0 where it has none.
struct Narrow {
    char32_t half = 0, mark = 0;
};
// Built once, on the first call, by running the widening table backwards, so both directions
// agree. ガ, at index 0xAC, holds ｶ with the voiced mark.
const std::array<Narrow, 0x100>& narrowForms() {
    static const auto table = [] {
        std::array<Narrow, 0x100> t{};
        for (char32_t h = kHalfFirst; h <= kHalfLast; ++h) {
            const char32_t w = wideOfHalf(h);
            t[w - 0x3000] = {h, 0};
            if (const char32_t v = joined(w, kHalfVoiced)) t[v - 0x3000] = {h, kHalfVoiced};
            if (const char32_t p = joined(w, kHalfSemiVoiced)) t[p - 0x3000] = {h, kHalfSemiVoiced};
        }
        return t;
    }();
    return table;
}

std::u32string toNarrow(const std::u32string& s) {
    std::u32string out;
    out.reserve(s.size());
    const auto& forms = narrowForms();
    for (const char32_t c : s) {
        if (c == 0x3000) out.push_back(' ');
        else if (c >= 0xFF01 && c <= 0xFF5E) out.push_back(c - 0xFF01 + 0x21);
        else if (c > 0x3000 && c <= 0x30FF && forms[c - 0x3000].half) {
            out.push_back(forms[c - 0x3000].half);
            // A voiced letter becomes two characters, so the result can be longer than s.
            if (forms[c - 0x3000].mark) out.push_back(forms[c - 0x3000].mark);
        } else out.push_back(c);
    }
    return out;
}

// Full-width hiragana and katakana one to the other; the letters with no counterpart (ヷ-ヺ)
// and half-width katakana stay.
void toKana(std::u32string& s, bool katakana) {
    for (char32_t& c : s) {
        // The two kana ranges lie 0x60 apart: あ 0x3042 and ア 0x30A2. The iteration marks ゝ and ゞ
        // shift by the same distance.
        if (katakana && ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E)) c += 0x60;
        else if (!katakana && ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE)) c -= 0x60;
    }
}

}  // namespace

std::u32string TextCompareFold(std::string_view s) { return fold(s, nullptr); }

std::size_t InStrText(std::string_view s, std::string_view find) {
    if (find.empty()) return 1;
    std::vector<std::size_t> origins;
    const auto folded = fold(s, &origins);
    const auto at = folded.find(fold(find, nullptr));
    // at counts folded characters, which are fewer than those of s once marks have joined, so
    // origins leads back to the position in s. A search for "ｶ" does not match within "ｶﾞ", which
    // folds to the single ガ.
    return at == std::u32string::npos ? 0 : origins[at];
}

std::string StrConv(std::string_view s, int conversion) {
    const int letterCase = conversion & 3, width = conversion & (vbWide | vbNarrow), kana = conversion & (vbKatakana | vbHiragana);
    // Upper and lower case together are not refused, because their sum 3 is vbProperCase.
    if ((conversion & ~63) || width == (vbWide | vbNarrow) || kana == (vbKatakana | vbHiragana)) raise(InvalidCall);
    std::u32string t = decoded(s);
    if (letterCase == vbProperCase) {
        bool start = true;
        for (char32_t& c : t) {
            c = start ? upperOf(c) : lowerOf(c);
            start = separatesWords(c);
        }
    } else if (letterCase)
        for (char32_t& c : t) c = letterCase == vbUpperCase ? upperOf(c) : lowerOf(c);
    // Half-width katakana change kana type only once widened, and hiragana narrow only once
    // made katakana: widen first, narrow last.
    if (width == vbWide) t = toWide(t);
    if (kana) toKana(t, kana == vbKatakana);
    // With katakana and narrow together, が becomes ガ in the step before and then ｶﾞ here.
    if (width == vbNarrow) t = toNarrow(t);
    std::string out;
    out.reserve(s.size());
    for (const char32_t c : t) text::appendUtf8(out, c);
    return out;
}

}  // namespace dorn::vb
