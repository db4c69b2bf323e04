#pragma once
// A DM file is read line by line, each read taking at most 85 bytes; the rest of a longer
// line is the next read. The line end (LF or CR LF) belongs to no read.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace dorn::readers::dm {

inline constexpr std::size_t kMaxRead = 85;

// A file read as text ends at its first Ctrl-Z, as DOS-era DM files expect; what follows
// is no data.
inline constexpr char kEndOfText = '\x1A';

inline std::string_view untilEndOfText(std::string_view data, bool* found = nullptr) {
    auto z = data.find(kEndOfText);
    if (found) *found = z != std::string_view::npos;
    return z == std::string_view::npos ? data : data.substr(0, z);
}

// Hands every complete read of data to handle(std::string_view) and returns the number of
// bytes consumed. Unless final, a tail that may still grow into a longer read is left for
// the next call, so chunks can be fed as they arrive.
template <class Handle>
std::size_t splitReads(std::string_view data, bool final, Handle&& handle) {
    std::size_t pos = 0;
    const std::size_t n = data.size();
    while (pos < n) {
        // Up to 85 content bytes plus CR LF decide whether the read ends at a line end.
        std::size_t window = n - pos < kMaxRead + 2 ? n - pos : kMaxRead + 2;
        const void* lf = std::memchr(data.data() + pos, '\n', window);
        if (lf) {
            std::size_t end = static_cast<const char*>(lf) - data.data();
            std::size_t len = end - pos;
            if (len > 0 && data[end - 1] == '\r') --len;
            if (len <= kMaxRead) {
                handle(data.substr(pos, len));
                pos = end + 1;
                continue;
            }
        } else {
            if (!final && window < kMaxRead + 2) break;  // the line may still end in this read
            if (final && pos + window == n) {             // last line, without a line end
                std::size_t len = window;
                if (data[n - 1] == '\r') --len;
                if (len <= kMaxRead) {
                    handle(data.substr(pos, len));
                    pos = n;
                    continue;
                }
            }
        }
        handle(data.substr(pos, kMaxRead));
        pos += kMaxRead;
    }
    return pos;
}

}  // namespace dorn::readers::dm
