/*
 * Writes geometry to the .mif and attributes to the .mid in one loop, one object and one row per
 * pass, because the two formats are matched by order alone. Everything derives from the counter i,
 * so each run writes the same content.
 */
#pragma once
// The 50 MB MIF/MID pair the reader and import benchmarks read: points, polylines and
// two-ring regions in turn, with three attributes each.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace dorn::bench {

inline void writeMifPair(const std::filesystem::path& mif) {
    std::filesystem::path mid = mif;
    // The second file lies beside the first, under the same name.
    mid.replace_extension(".mid");
    std::ofstream m(mif, std::ios::binary), d(mid, std::ios::binary);
    m << "Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\n"
         "CoordSys Earth Projection 8, 104, \"m\", 139.8333333333, 36, 0.9999, 0, 0\n"
         "Columns 3\n  ID Integer\n  NAME Char(40)\n  VALUE Float\nData\n\n";
    char buf[128];
    std::size_t bytes = 0;
    for (int i = 0; bytes < 50u * 1000 * 1000; ++i) {
        // 997 and 991 are both prime, so a pair of x and y comes back only after 988,027 objects.
        const double x = -30000 + (i % 997) * 17.25, y = 12000 + (i % 991) * 13.5;
        std::string s;
        switch (i % 3) {
            case 0:
                std::snprintf(buf, sizeof buf, "Point %.3f %.3f\n    Symbol (35,0,12)\n", x, y);
                s = buf;
                break;
            case 1:
                s = "Pline 12\n";
                for (int k = 0; k < 12; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + k * 1.5, y - k * 0.75);
                    s += buf;
                }
                s += "    Pen (1,2,0)\n";
                break;
            default:
                s = "Region 2\n  9\n";
                for (int k = 0; k < 9; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + (k % 3) * 10.0, y + (k / 3) * 10.0);
                    s += buf;
                }
                s += "  5\n";
                for (int k = 0; k < 5; ++k) {
                    std::snprintf(buf, sizeof buf, "%.3f %.3f\n", x + 2 + (k % 2), y + 2 + (k / 2) % 2);
                    s += buf;
                }
                s += "    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n";
                break;
        }
        m << s;
        // The name holds the delimiter inside its quotes, so a reader must not split there: i =
        // 250 gives "name 250, block 2" and 125.0000.
        std::snprintf(buf, sizeof buf, "%d,\"name %d, block %d\",%.4f\n", i, i, i / 100, i * 0.5);
        d << buf;
        // Counts both files but not the header; the loop ends after the object that reaches
        // 50,000,000.
        bytes += s.size() + std::strlen(buf);
    }
}

}  // namespace dorn::bench
