#include "common/text/cp932.h"

#include <cerrno>
#include <iconv.h>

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
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.clear();
        out.resize(in.size() * 2 + 16);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t written = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + written;
            std::size_t dstLeft = out.size() - written;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            written = out.size() - dstLeft;
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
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

std::optional<std::string> utf8ToCp932(std::string_view utf8, ConvertError* error) {
    return convert(fromUtf8(), utf8, error, "text for CP932");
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
