/*
 * Converts text between CP932 and UTF-8 through iconv. The strict functions go through convert,
 * which uses a descriptor of the calling thread and fails on input that iconv rejects or maps
 * irreversibly. The kept form sits on top: cp932ToUtf8Kept looks characters up in a table made
 * from those same strict conversions and moves bytes that would not round-trip to plane 16,
 * utf8ToCp932 turns them back into bytes, and keptToDisplay into characters. The cutting functions
 * at the end fit text to a byte limit.
 */
#include "common/text/cp932.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <memory>

#include "common/text/utf8.h"

namespace dorn::text {
namespace {

// iconv_open is costly; one descriptor per direction and thread is reused.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input; on failure reports the offset of the bad byte.
    bool run(std::string_view in, std::string& out, std::size_t& badOffset, int& err) {
        // All-null arguments put the descriptor back in its initial state, so nothing left by an
        // earlier failed run reaches this text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        // A first guess that may fall short: 100 half-width katakana bytes get 216 bytes but need
        // 300 in UTF-8, so the buffer is doubled once to 432.
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t written = 0;
        while (srcLeft > 0) {
            // Taken anew on each pass, because the resize below can move the buffer.
            char* dst = out.data() + written;
            std::size_t dstLeft = out.size() - written;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            written = out.size() - dstLeft;
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
                    // iconv has already moved src and srcLeft past what it converted, so the loop
                    // goes on from there and keeps the output written so far.
                    out.resize(out.size() * 2);
                    continue;
                }
                err = errno;
                badOffset = in.size() - srcLeft;
                return false;
            }
            if (r > 0) {  // irreversible conversions mean a lossy mapping: refuse them
                err = EILSEQ;
                badOffset = in.size() - srcLeft;
                return false;
            }
        }
        out.resize(written);
        return true;
    }

private:
    iconv_t cd_;
};

Converter& toUtf8() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}
Converter& fromUtf8() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// Pure ASCII comes back as it is, even when iconv has no converter. On failure the result is
// nullopt and error, if given, is filled; on success error is left untouched.
std::optional<std::string> convert(Converter& c, std::string_view in, ConvertError* error,
                                   const char* what) {
    if (isAscii(in)) return std::string(in);
    if (!c.valid()) {
        if (error) *error = {0, "iconv has no CP932 converter"};
        return std::nullopt;
    }
    std::string out;
    std::size_t bad = 0;
    int err = 0;
    if (!c.run(in, out, bad, err)) {
        if (error) {
            error->offset = bad;
            error->message = std::string(err == EINVAL ? "incomplete " : "invalid ") + what +
                             " at byte " + std::to_string(bad);
        }
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::string> cp932ToUtf8(std::string_view cp932, ConvertError* error) {
    return convert(toUtf8(), cp932, error, "CP932 input");
}

namespace {

// The highest pair, FC FC, gives U+10FCFC, which lies below kKeptBytes, so one comparison tells
// pairs from single bytes.
constexpr char32_t kKeptPairs = 0x100000;
constexpr char32_t kKeptBytes = 0x10FF00;

// Plane-16 code points start with F4 80..8F in UTF-8.
bool mayHoldKept(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xF4 && static_cast<unsigned char>(s[i + 1]) < 0x90) return true;
    return false;
}

// The kept code point at s[i] (4 bytes, F4 8x xx xx), or 0.
char32_t keptAt(std::string_view s, std::size_t i) {
    if (i + 4 > s.size() || static_cast<unsigned char>(s[i]) != 0xF4) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]),
               b3 = static_cast<unsigned char>(s[i + 3]);
    if (b1 < 0x80 || b1 > 0x8F || (b2 & 0xC0) != 0x80 || (b3 & 0xC0) != 0x80) return 0;
    // F4 88 85 80 gives 0x100000 | 0x8000 | 0x140 | 0 = U+108140, the pair 81 40.
    const char32_t c = 0x100000 | (char32_t(b1 & 0x0F) << 12) | (char32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
    // Values cp932ToUtf8Kept cannot produce, a byte below 0x80 or a pair without a lead byte, are
    // not taken as kept and are left to the ordinary conversion.
    if (c >= kKeptBytes) return (c & 0xFF) >= 0x80 ? c : 0;
    return isCp932LeadByte(static_cast<unsigned char>((c >> 8) & 0xFF)) ? c : 0;
}

// What every single byte and every pair decodes to, and whether that character encodes back
// to the same bytes. Made once from iconv, so that it agrees with the strict conversions.
class Cp932Table {
public:
    static const Cp932Table& get() {
        static const std::unique_ptr<Cp932Table> t(new Cp932Table());
        return *t;
    }
    // Entry: code point, with kForeign set when it does not encode back to these bytes;
    // 0 when the bytes decode to nothing.
    static constexpr std::uint32_t kForeign = 0x80000000u;
    std::uint32_t single(unsigned char b) const { return single_[b]; }
    std::uint32_t pair(unsigned char lead, unsigned char trail) const { return pairs_[lead * 256u + trail]; }

private:
    // The parentheses zero the array, so pairs skipped below read as decoding to nothing.
    Cp932Table() : pairs_(new std::uint32_t[65536]()) {
        for (int b = 0; b < 256; ++b)
            single_[b] = isCp932LeadByte(static_cast<unsigned char>(b)) ? 0 : entry(std::string(1, char(b)));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isCp932LeadByte(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (trail != 0x7F) pairs_[lead * 256 + trail] = entry({char(lead), char(trail)});
        }
    }
    // Decodes the bytes, encodes the result and compares. A character that encodes to other bytes,
    // or to nothing, still keeps its code point but carries kForeign.
    static std::uint32_t entry(const std::string& bytes) {
        auto u = convert(toUtf8(), bytes, nullptr, "CP932 input");
        if (!u || u->empty()) return 0;
        auto back = convert(fromUtf8(), *u, nullptr, "text for CP932");
        const std::uint32_t c = decodeOne(*u);
        if (c == 0) return 0;
        return (back && *back == bytes) ? c : (c | kForeign);
    }
    // Expects non-empty, well-formed UTF-8. E3 81 82 has length 3 and builds 0x3, 0xC1, then
    // 0x3042.
    static std::uint32_t decodeOne(const std::string& u) {
        const auto c0 = static_cast<unsigned char>(u[0]);
        const std::size_t len = c0 < 0x80 ? 1 : c0 < 0xE0 ? 2 : c0 < 0xF0 ? 3 : 4;
        if (u.size() != len) return 0;  // more than one character: no use to us
        std::uint32_t c = len == 1 ? c0 : len == 2 ? (c0 & 0x1F) : len == 3 ? (c0 & 0x0F) : (c0 & 0x07);
        for (std::size_t i = 1; i < len; ++i) c = (c << 6) | (static_cast<unsigned char>(u[i]) & 0x3F);
        return c;
    }
    std::array<std::uint32_t, 256> single_{};
    std::unique_ptr<std::uint32_t[]> pairs_;
};

bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace

// Text between kept code points goes through iconv in runs, and each kept one is written as its
// bytes directly, since iconv would not give those bytes back.
std::optional<std::string> utf8ToCp932(std::string_view utf8, ConvertError* error) {
    if (!mayHoldKept(utf8)) return convert(fromUtf8(), utf8, error, "text for CP932");
    std::string out;
    std::size_t from = 0;
    const auto flush = [&](std::size_t to) -> bool {
        if (to == from) return true;
        auto part = convert(fromUtf8(), utf8.substr(from, to - from), error, "text for CP932");
        if (!part) {
            // convert counts from the start of the run, while the caller needs an offset into the
            // whole text.
            if (error) error->offset += from;
            return false;
        }
        out += *part;
        return true;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t k = keptAt(utf8, i);
        if (!k) {
            // Single steps are enough: F4 never occurs as a continuation byte, so no kept code
            // point is found inside another character.
            ++i;
            continue;
        }
        if (!flush(i)) return std::nullopt;
        if (k >= kKeptBytes) {
            out.push_back(static_cast<char>(k & 0xFF));
        } else {
            out.push_back(static_cast<char>((k >> 8) & 0xFF));
            out.push_back(static_cast<char>(k & 0xFF));
        }
        i += 4;
        from = i;
    }
    if (!flush(utf8.size())) return std::nullopt;
    return out;
}

std::string cp932ToUtf8Kept(std::string_view cp932) {
    if (isAscii(cp932)) return std::string(cp932);
    const Cp932Table& t = Cp932Table::get();
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    for (std::size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        if (isCp932LeadByte(b)) {
            // At the end of the input the trail becomes 0, which isTrailByte refuses, so the lead
            // byte is kept alone.
            const auto trail = i + 1 < cp932.size() ? static_cast<unsigned char>(cp932[i + 1]) : 0;
            if (isTrailByte(trail)) {
                const std::uint32_t e = t.pair(b, trail);
                if (e != 0 && !(e & Cp932Table::kForeign))
                    appendUtf8(out, e);
                else
                    appendUtf8(out, kKeptPairs + b * 256u + trail);
                i += 2;
                continue;
            }
            // A lead byte without its trail byte stands alone; what follows is read anew.
            appendUtf8(out, kKeptBytes + b);
            ++i;
            continue;
        }
        const std::uint32_t e = t.single(b);
        if (e != 0 && !(e & Cp932Table::kForeign))
            appendUtf8(out, e);
        else
            appendUtf8(out, kKeptBytes + b);
        ++i;
    }
    return out;
}

std::string keptToDisplay(std::string_view kept) {
    if (!mayHoldKept(kept)) return std::string(kept);
    const Cp932Table& t = Cp932Table::get();
    std::string out;
    out.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size();) {
        const char32_t k = keptAt(kept, i);
        if (!k) {
            out.push_back(kept[i++]);
            continue;
        }
        const std::uint32_t e = k >= kKeptBytes ? t.single(static_cast<unsigned char>(k & 0xFF))
                                                : t.pair(static_cast<unsigned char>((k >> 8) & 0xFF),
                                                         static_cast<unsigned char>(k & 0xFF));
        // Foreign duplicates are drawn as their real character; the mark matters only for giving
        // the bytes back.
        const std::uint32_t c = e & ~Cp932Table::kForeign;
        appendUtf8(out, c != 0 ? c : 0xFFFD);
        i += 4;
    }
    return out;
}

std::string cp932ToUtf8Lossy(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    while (!cp932.empty()) {
        ConvertError err;
        auto good = cp932ToUtf8(cp932, &err);
        if (good) {
            out += *good;
            break;
        }
        if (err.offset > 0) out += *cp932ToUtf8(cp932.substr(0, err.offset));
        out += "\xEF\xBF\xBD";
        // Only one byte is dropped, so the next one gets a fresh try: if decoding 41 81 20 stops
        // at offset 1, the result is A, U+FFFD and a space.
        cp932.remove_prefix(err.offset + 1);
    }
    return out;
}

std::optional<std::size_t> cp932ByteLength(std::string_view utf8) {
    if (isAscii(utf8)) return utf8.size();
    auto bytes = utf8ToCp932(utf8);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

// Walks from the start because a trail byte can have the value of a lead byte, so the cut place
// alone does not tell. 82 A0 82 A2 with a limit of 3 gives 82 A0. The result points into the
// input.
std::string_view cutCp932(std::string_view cp932, std::size_t maxBytes) {
    if (cp932.size() <= maxBytes) return cp932;
    std::size_t i = 0;
    while (i < maxBytes) {
        std::size_t len = isCp932LeadByte(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
        if (i + len > maxBytes) break;
        i += len;
    }
    return cp932.substr(0, i);
}

std::string cutUtf8ToCp932Bytes(std::string_view utf8, std::size_t maxBytes) {
    std::size_t bytes = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        if (i + len > utf8.size()) break;
        std::size_t cost = 1;
        if (c >= 0x80) {
            // Measured one character at a time through utf8ToCp932, so a kept single byte costs 1.
            // With a limit of 2, an A followed by a two-byte character gives just the A.
            auto enc = utf8ToCp932(utf8.substr(i, len));
            cost = enc ? enc->size() : 2;
        }
        if (bytes + cost > maxBytes) break;
        bytes += cost;
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace dorn::text
