/*
 * Carries text between UTF-8, the code pages iconv can open and the CP932 that the reader model
 * holds. UTF-8 is the middle step: codePageToModelText calls codePageToUtf8 and hands the result
 * to toModelText. Text that is all ASCII is passed on as it is, without converting. The only state
 * kept between calls is one iconv converter per thread, which is reopened when another code page
 * is asked for.
 */
#include "readers/gmap/model_text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "common/text/cp932.h"

namespace dorn::readers::gmap {

std::string toModelText(std::string_view utf8) {
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(utf8);
    // The whole text is tried in one call first. Only when that fails is it taken character by
    // character, so that a single character without a CP932 form costs one "?" and not the rest of
    // the text.
    if (auto cp932 = text::utf8ToCp932(utf8)) return *cp932;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone gives the length: 0x41 takes 1 byte, 0xC3 takes 2, 0xE3 takes 3 and
        // 0xF0 takes 4.
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A sequence cut off by the end of the text is held to the bytes left, so i ends exactly
        // at the size.
        n = std::min(n, utf8.size() - i);
        if (auto one = text::utf8ToCp932(utf8.substr(i, n))) out += *one;
        else out += '?';
        i += n;
    }
    return out;
}

bool isNonAsciiUtf8(std::string_view s) {
    bool nonAscii = false;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        std::size_t n = 0;
        // Bounds for the second byte only. The narrower ones below shut out overlong forms (E0 80,
        // F0 80), surrogates (ED A0) and values above U+10FFFF (F4 90).
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) n = 2, lo = 0xA0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) n = 2;
        else if (c == 0xED) n = 2, hi = 0x9F;
        else if (c == 0xF0) n = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) n = 3, hi = 0x8F;
        else return false;
        for (std::size_t k = 1; k <= n; ++k) {
            // A sequence cut short makes the whole text malformed: E3 81 at the end gives false.
            if (i + k >= s.size()) return false;
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return false;
        }
        i += n + 1;
    }
    // Pure ASCII ends here with false, so false does not mean malformed.
    return nonAscii;
}

const char* mifCharsetCodePage(std::string_view charset) {
    // The names MIF writers put in the Charset clause, as the common readers decode them.
    static constexpr std::array<std::pair<std::string_view, const char*>, 42> table{{
        {"WindowsLatin1", "CP1252"},       {"WindowsLatin2", "CP1250"},      {"WindowsArabic", "CP1256"},
        {"WindowsCyrillic", "CP1251"},     {"WindowsGreek", "CP1253"},       {"WindowsHebrew", "CP1255"},
        {"WindowsTurkish", "CP1254"},      {"WindowsTradChinese", "CP950"},  {"WindowsSimpChinese", "CP936"},
        {"WindowsKorean", "CP949"},        {"WindowsBalticRim", "CP1257"},   {"WindowsVietnamese", "CP1258"},
        {"WindowsThai", "CP874"},          {"MacRoman", "MACINTOSH"},        {"ISO8859_1", "ISO-8859-1"},
        {"ISO8859_2", "ISO-8859-2"},       {"ISO8859_3", "ISO-8859-3"},      {"ISO8859_4", "ISO-8859-4"},
        {"ISO8859_5", "ISO-8859-5"},       {"ISO8859_6", "ISO-8859-6"},      {"ISO8859_7", "ISO-8859-7"},
        {"ISO8859_8", "ISO-8859-8"},       {"ISO8859_9", "ISO-8859-9"},      {"ISO8859_10", "ISO-8859-10"},
        {"ISO8859_13", "ISO-8859-13"},     {"ISO8859_14", "ISO-8859-14"},    {"ISO8859_15", "ISO-8859-15"},
        {"PackedEUCJapanese", "EUC-JP"},   {"CodePage437", "CP437"},         {"CodePage850", "CP850"},
        {"CodePage852", "CP852"},          {"CodePage855", "CP855"},         {"CodePage857", "CP857"},
        {"CodePage860", "CP860"},          {"CodePage861", "CP861"},         {"CodePage862", "CP862"},
        {"CodePage863", "CP863"},          {"CodePage864", "CP864"},         {"CodePage865", "CP865"},
        {"CodePage866", "CP866"},          {"CodePage869", "CP869"},         {"WindowsJapanese", nullptr},
    }};
    // Folds A to Z only, whatever the locale.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [name, codePage] : table)
        if (name.size() == charset.size() &&
            std::equal(name.begin(), name.end(), charset.begin(), [&](char a, char b) { return lower(a) == lower(b); }))
            return codePage;
    return nullptr;
}

std::optional<std::string> codePageToUtf8(std::string_view bytes, std::string_view codePage) {
    // Opening a converter is costly and a file asks for one code page value after value:
    // the last one is kept for the thread.
    struct Cached {
        std::string name;
        iconv_t cd = reinterpret_cast<iconv_t>(-1);
        // Set even when iconv_open failed, so a code page without a converter is not looked up
        // again for every value.
        bool opened = false;
        ~Cached() {
            if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        }
    };
    // One per thread, because a converter holds conversion state and cannot be shared by threads
    // running at once.
    thread_local Cached cached;
    if (!cached.opened || cached.name != codePage) {
        if (cached.cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cached.cd);
        cached.name = std::string(codePage);
        cached.cd = iconv_open("UTF-8", cached.name.c_str());
        cached.opened = true;
    }
    iconv_t cd = cached.cd;
    // Comes before the ASCII shortcut, so even ASCII bytes give nothing when the code page has no
    // converter.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    // Puts the converter back in its initial state, as an earlier call may have stopped in the
    // middle of a sequence.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // No UTF-8 character is longer than 4 bytes.
    std::string utf8(bytes.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(bytes.data());
    std::size_t srcLeft = bytes.size();
    char* dst = utf8.data();
    std::size_t dstLeft = utf8.size();
    // iconv moves src and dst past what it converted before it stops, so each round resumes at the
    // byte that failed. With one unmapped byte between "a" and "b" the result is "a?b".
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte the code page does not hold.
        ++src;
        --srcLeft;
        if (dstLeft == 0) break;
        *dst++ = '?';
        --dstLeft;
    }
    utf8.resize(utf8.size() - dstLeft);
    return utf8;
}

std::string codePageToModelText(std::string_view bytes, const char* codePage) {
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    // Without a converter the bytes go into the model unchanged, not as "?".
    const std::optional<std::string> utf8 = codePageToUtf8(bytes, codePage);
    return utf8 ? toModelText(*utf8) : std::string(bytes);
}

}  // namespace dorn::readers::gmap
