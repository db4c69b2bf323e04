#pragma once
// Byte layouts of the native map data file set. Little-endian, packed, 32-bit integers,
// 64-bit doubles, fixed-width texts that end at their first NUL.

#include "mapcontrol/store/store_types.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::files::detail {

static_assert(std::endian::native == std::endian::little, "the file layouts are read by plain copies");

inline constexpr std::size_t kHeaderSize = 40;
inline constexpr std::string_view kBodyHeader = "Dorn Data Binary Version ";
inline constexpr std::string_view kLayerHeader = "Dorn Layer Data Binary Version ";
inline constexpr std::string_view kManageHeader = "Dorn Data Manage Version ";
inline constexpr std::string_view kIndexHeader = "Dorn Data Index Version ";
inline constexpr std::string_view kTextHeader = "Dorn Data Text Version ";

inline constexpr std::size_t kCodeField = 51;
inline constexpr std::size_t kDatumHeader100 = 81;
inline constexpr std::size_t kDatumHeader110 = 86;
inline constexpr std::size_t kPointSize = 24;
inline constexpr std::size_t kMeshBlock = 9;
inline constexpr std::size_t kLabelBlock = 115;
inline constexpr std::size_t kFontField = 65;
inline constexpr std::size_t kLayerRecord100 = 1388;
inline constexpr std::size_t kLayerRecord110 = 1412;
inline constexpr std::size_t kManageRecord = 583;
inline constexpr std::size_t kIndexGroupEntry = 91;
inline constexpr std::size_t kIndexDatumEntry = 20;

inline bool isV110(std::string_view version) { return version == "1.10"; }

// Little-endian reads at a byte offset the caller has checked.
inline std::int32_t getI32(const char* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint32_t getU32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline double getF64(const char* p) {
    double v;
    std::memcpy(&v, p, 8);
    return v;
}
// A fixed-width text field up to its first NUL (the whole field when it has none).
inline std::string_view getText(const char* p, std::size_t width) {
    const void* nul = std::memchr(p, 0, width);
    return {p, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : width};
}

// Whether two texts of a few bytes, such as a record's code, are equal: a call to compare
// them costs more than a record's check against its index.
inline bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Appends little-endian values to a file image.
class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out_(out) {}
    void i32(std::int32_t v) { raw(&v, 4); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    // The text (already cut to fit) and NULs up to the field width.
    void text(std::string_view s, std::size_t width) {
        out_.append(s.data(), s.size());
        out_.append(width - s.size(), '\0');
    }
    void zeros(std::size_t n) { out_.append(n, '\0'); }
    void bytes(std::string_view s) { out_.append(s.data(), s.size()); }
    void raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::size_t size() const { return out_.size(); }

private:
    std::string& out_;
};

// The 40-byte header: header text, version, NULs.
inline void putHeader(std::string& out, std::string_view headerText, std::string_view version) {
    ByteWriter w(out);
    w.bytes(headerText);
    w.bytes(version);
    w.zeros(kHeaderSize - headerText.size() - version.size());
}

bool headerTextMatches(std::string_view file, std::string_view headerText);

}  // namespace dorn::mapcontrol::files::detail
