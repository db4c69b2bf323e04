/*
 * Converts ids between their 16 bytes and their text form, two hex digits per byte in the same
 * order, so parse() turns what toString() writes back into the same id.
 */
#include "common/com/guid.h"

namespace dorn::com {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Guid> Guid::parse(std::string_view t) {
    if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
    if (t.size() != 36) return std::nullopt;
    Guid g;
    size_t b = 0;
    for (size_t i = 0; i < t.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        // Reading t[i + 1] stays in range because the length is 36 and each group between dashes
        // has an even number of digits. "C0" gives 12 * 16 + 0 = 192; a stray dash gives -1 and
        // fails.
        int hi = hexValue(t[i]), lo = hexValue(t[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        g.bytes[b++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return g;
}

std::string Guid::toString() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    s += '}';
    return s;
}

bool Guid::isNil() const {
    for (auto b : bytes)
        if (b) return false;
    return true;
}

}  // namespace dorn::com
