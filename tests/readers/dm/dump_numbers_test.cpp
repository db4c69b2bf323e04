// readerdump prints each double as the shortest text that reads back to it: a dump then
// tells apart values that differ in their last bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "common/com/variant.h"
#include "readers/dm/dm_converter.h"
#include "readers/tools/reader_dump.h"
#include "tests/readers/dm/dm_lines.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::dm {
namespace {

using com::Variant;

uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

double readBack(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return v;
}

TEST(DumpNumbers, ShortestTextReadsBackToTheSameBits) {
    const double cases[] = {
        6138142 / 1000.0 + 100000,  // 106138.14199999999, which 15 digits print as 106138.142
        0.1 + 0.2,
        1e-310,  // subnormal
        -0.0,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::lowest(),
        -12345.678,
        1e21,
        100000,
        0,
    };
    for (double v : cases) {
        const std::string s = shortestDouble(v);
        SCOPED_TRACE(s);
        EXPECT_EQ(bits(readBack(s)), bits(v));
        EXPECT_EQ(s.find_first_of(",e"), std::string::npos);  // no decimal comma, "E" for exponents
    }
    struct Text { double v; const char* text; };
    const Text texts[] = {{106138.14199999999, "106138.14199999999"}, {0.1 + 0.2, "0.30000000000000004"},
                          {-0.0, "-0"}, {100000, "100000"}, {35.5, "35.5"}, {1e-310, "1E-310"}};
    for (const Text& t : texts) EXPECT_EQ(shortestDouble(t.v), t.text);
}

// A DM file of plane points far from the origin: raw / 1000 + origin is rarely the double
// nearest to its decimal text.
std::string bigDmFile(int elements) {
    using namespace dorn::readers::dm::test;
    std::string out = columns({{0, "H"}}, 84) + "\r\nM\r\n" + columns({{0, num(100000) + num(-12000)}}, 44) +
                      num(1, 3) + "\r\n";
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<long>(1 + (seed >> 8) % 9999998);
    };
    for (int e = 0; e < elements; ++e) {
        out += columns({{0, "E2"}, {2, num(1 + e % 7, 4)}, {20, "2  0   "}, {27, num(0, 4)}}, 84) + "\r\n";
        for (int line = 0; line < 2; ++line) {
            std::string body;
            for (int p = 0; p < 6; ++p) body += num(next()) + num(next());
            out += body + "\r\n";
        }
    }
    return out;
}

TEST(DumpNumbers, WholeDumpOfALargeFileReadsBackToTheMembersValues) {
    dorn::test::TempDir dir;
    const auto file = dir / "big.dm";
    dorn::test::writeFile(file, bigDmFile(20000));  // 240,000 points, about 3.4 MB
    auto reader = makeDmConverter(Flavour::Dm);
    std::ostringstream out;
    ASSERT_TRUE(dumpReader(reader.get(), file.string(), out));

    com::IDispatch* d = reader.get();
    auto call = [&](const char* name, std::vector<Variant> args = {}) {
        com::DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(name, id), com::S_OK) << name;
        Variant r;
        d->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, args, &r, nullptr);
        return r;
    };
    auto put = [&](const char* name, int32_t value) {
        com::DISPID id = 0;
        ASSERT_EQ(d->GetIDsOfNames(name, id), com::S_OK);
        Variant v(value);
        d->Invoke(id, com::DISPATCH_PROPERTYPUT, std::span<Variant>(&v, 1), nullptr, nullptr);
    };
    // The dump's Term left the tables of the plain DM reader in place: read them again.
    std::istringstream lines(out.str());
    std::string line;
    int32_t layer = -1;
    std::size_t compared = 0, fifteenDigitsLost = 0, mismatches = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("layer ", 0) == 0) {
            layer = std::atoi(line.c_str() + 6);
            put("SetCurLayerIndex", layer);
        } else if (line.rfind("  data ", 0) == 0) {
            put("SetCurDataIndex", std::atoi(line.c_str() + 7));
        } else if (line.rfind("    point ", 0) == 0) {
            const int32_t m = std::atoi(line.c_str() + 10);
            std::istringstream values(line.substr(line.find(':') + 1));
            std::string x, y, z;
            values >> x >> y >> z;
            const char* members[] = {"GetDataX", "GetDataY", "GetDataZ"};
            const std::string* texts[] = {&x, &y, &z};
            for (int k = 0; k < 3; ++k) {
                double member = 0;
                com::variantTo(call(members[k], {Variant(m)}), member);
                if (bits(readBack(*texts[k])) != bits(member) && ++mismatches <= 5)
                    ADD_FAILURE() << line << ": " << members[k] << " answers " << shortestDouble(member);
                if (bits(readBack(com::formatDouble(member, 15))) != bits(member)) ++fifteenDigitsLost;
                ++compared;
            }
        }
    }
    EXPECT_GT(layer, 0);
    EXPECT_EQ(compared, 3u * 240000);
    EXPECT_EQ(mismatches, 0u);
    // Every coordinate is the nearest double of the decimal the file holds, so fifteen
    // digits give each one back (a quotient plus a sum left over a thousand that did not).
    EXPECT_EQ(fifteenDigitsLost, 0u);
}

}  // namespace
}  // namespace dorn::readers::dm
