/*
 * Reads just enough of an image file to tell its pixel size. GetImageSize picks the format by the
 * leading bytes, not by the file's extension, and passes the path on to that format's function,
 * which opens the file again and reads its own part of the header. The format functions can also
 * be called directly; a missing file then gives zeros, while one that exists but can't be opened
 * raises ReadError.
 */
#include "app/printobjects/imagesize/modImageSize.h"

#include <QImageReader>
#include <QString>

#include <array>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace dorn::modImageSize {
namespace {

namespace fs = std::filesystem;

// With the error code, a failed lookup counts as a missing file instead of throwing. A folder does
// exist, so it passes here and is refused by the read functions.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::u8path(path), ec);
}

// The first n bytes; what lies past the end of a short file reads as 0.
template <std::size_t N>
std::array<std::uint8_t, N> readHead(const std::string& path) {
    std::array<std::uint8_t, N> bytes{};
    std::error_code ec;
    // Tested before opening, since some systems let a folder be opened as a stream and fail only
    // at the read.
    if (fs::is_directory(fs::u8path(path), ec)) throw ReadError(path + ": is a folder");
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) throw ReadError(path + ": cannot be read");
    in.read(reinterpret_cast<char*>(bytes.data()), N);
    return bytes;
}

std::vector<std::uint8_t> readAll(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(fs::u8path(path), ec)) throw ReadError(path + ": is a folder");
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in) throw ReadError(path + ": cannot be read");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowest byte first: 64, 1, 0, 0 gives 320. Each byte is widened to unsigned before the shift, so
// a set top bit yields a negative number without overflowing a signed shift.
std::int32_t le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                     std::uint32_t(p[3]) << 24);
}

std::int32_t be32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                     std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]));
}

}  // namespace

void GetBmpSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    if (!fileExists(path)) {
        width = 0;
        height = 0;
        return;
    }
    // The 14-byte file header and the 40-byte info header make 54 bytes; width lies at offset 18
    // and height at 22.
    const auto head = readHead<54>(path);
    width = le32(&head[18]);
    height = le32(&head[22]);
}

ImageSizeInfo GetGifSize(const std::string& path) {
    if (!fileExists(path)) return {};
    const auto b = readHead<13>(path);
    if (b[0] != 'G' || b[1] != 'I' || b[2] != 'F') return {};
    // Width and height are stored low byte first, so 64 and 1 make 320. The low three bits of byte
    // 10 hold the colour depth less one: 7 means 8 bits.
    return {2, b[7] * 256 + b[6], b[9] * 256 + b[8], (b[10] & 7) + 1};
}

ImageSizeInfo GetJpegSize(const std::string& path) {
    if (!fileExists(path)) return {};
    const auto b = readAll(path);
    const std::size_t n = b.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8) return {};
    // From here p stands on the 0xFF that opens a segment, the first one right after the two-byte
    // start marker.
    std::size_t p = 2;
    while (p + 4 < n) {
        if (b[p] != 0xFF) return {};
        const std::uint8_t m = b[p + 1];
        // These markers open a frame header, the segment that holds the size. Other segments, such
        // as 0xC4 with its Huffman tables, are stepped over.
        if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC9 && m <= 0xCB)) {
            if (p + 8 >= n) return {};  // frame header cut off by the end of the file
            // The frame header stores the height before the width, both high byte first.
            return {3, b[p + 7] * 256 + b[p + 8], b[p + 5] * 256 + b[p + 6], 24};
        }
        // The stored length counts its own two bytes but not the two of the marker, hence the
        // extra 2. A length of 16 at p = 2 leads to p = 20.
        p += std::size_t(b[p + 2]) * 256 + b[p + 3] + 2;
    }
    return {};
}

ImageSizeInfo GetPngSize(const std::string& path) {
    if (!fileExists(path)) return {};
    const auto b = readHead<29>(path);
    if (b[0] != 0x89 || b[1] != 'P' || b[2] != 'N' || b[3] != 'G') return {};
    const int bitDepth = b[24];
    const int colourType = b[25];
    int depth = 0;
    // Grey and palette images use one sample per pixel and RGB three, so 8 bits give 8 or 24. The
    // types with alpha leave the depth at 0.
    if (colourType == 0 || colourType == 3) depth = bitDepth;
    else if (colourType == 2) depth = bitDepth * 3;
    return {4, be32(&b[16]), be32(&b[20]), depth};
}

bool GetImageSize(const std::string& path, std::int32_t& width, std::int32_t& height) {
    if (!fileExists(path)) return false;
    const auto b = readHead<4>(path);
    ImageSizeInfo info;
    if (b[0] == 'B' && b[1] == 'M') {
        // GetBmpSize writes straight into the caller's variables, so this branch returns by itself
        // and leaves info unused.
        GetBmpSize(path, width, height);
        // A top-down bitmap stores its height negative; its size is the same.
        if (height < 0) height = -height;
        return width > 0 && height > 0;
    } else if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') {
        info = GetGifSize(path);
    } else if (b[0] == 0xFF && b[1] == 0xD8) {
        info = GetJpegSize(path);
    } else if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        info = GetPngSize(path);
    } else {
        // Other formats (TIFF above all): the image reader knows their size from the header.
        QImageReader reader(QString::fromStdString(path));
        const QSize size = reader.size();
        width = size.isValid() ? size.width() : 0;
        height = size.isValid() ? size.height() : 0;
        return false;
    }
    width = info.Width;
    height = info.Height;
    // A header with the format's signature but no size is no size.
    return width > 0 && height > 0;
}

}  // namespace dorn::modImageSize
