#pragma once
// The large files of the outside-reader benchmarks: a shapefile of 100,000 polygons of 50
// vertices (5 million) with 10 fields, a DXF drawing of closed polylines of 50 MB, and a
// small DXF file of self-inserting blocks.

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace dorn::bench {

inline void writeBigShapefile(const std::filesystem::path& shp) {
    SHPHandle h = SHPCreate(shp.c_str(), SHPT_POLYGON);
    DBFHandle dbf = DBFCreateEx(shp.c_str(), "CP932");
    for (int f = 0; f < 10; ++f)
        DBFAddField(dbf, std::string("F").append(std::to_string(f)).c_str(), f % 2 ? FTDouble : FTString, 16, f % 2 ? 3 : 0);
    std::vector<double> x(50), y(50);
    for (int i = 0; i < 100000; ++i) {
        for (int k = 0; k < 49; ++k) {
            const double a = k * 6.283185307179586 / 49;
            x[k] = -30000 + (i % 1000) * 10.0 + 4 * std::cos(a);
            y[k] = 12000 + (i / 1000) * 10.0 - 4 * std::sin(a);  // clockwise: an outer ring
        }
        x[49] = x[0];
        y[49] = y[0];
        SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 50, x.data(), y.data(), nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
        for (int f = 0; f < 10; ++f) {
            if (f % 2)
                DBFWriteDoubleAttribute(dbf, i, f, i * 0.5 + f);
            else
                DBFWriteStringAttribute(dbf, i, f, std::string("値").append(std::to_string(i)).c_str());
        }
    }
    SHPClose(h);
    DBFClose(dbf);
}

inline std::string bigDxfText() {
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    s.reserve(52u << 20);
    char buf[64];
    for (int i = 0; s.size() < (50u << 20); ++i) {
        s.append("0\nLWPOLYLINE\n8\nLAYER").append(std::to_string(i % 7)).append("\n90\n20\n70\n1\n");
        for (int k = 0; k < 20; ++k) {
            std::snprintf(buf, sizeof buf, "10\n%.4f\n20\n%.4f\n", -30000.0 + (i % 997) * 0.37 + k, 12000.0 + k * 1.25);
            s += buf;
        }
    }
    s += "0\nENDSEC\n0\nEOF\n";
    return s;
}

// About 1 KB of blocks that insert themselves ten times over, directly and through each
// other: each is drawn once where it is met, 60 points in all.
inline std::string selfInsertingDxfText() {
    std::string t = "0\nSECTION\n2\nBLOCKS\n";
    for (const char* name : {"A", "B"}) {
        t += std::string("0\nBLOCK\n8\n0\n2\n") + name + "\n10\n0\n20\n0\n0\nPOINT\n8\n0\n10\n1\n20\n1\n";
        for (int k = 0; k < 10; ++k)
            t += std::string("0\nINSERT\n8\n0\n2\n") + (k % 2 ? "A" : "B") + "\n10\n" + std::to_string(k) + "\n20\n0\n";
        t += "0\nENDBLK\n";
    }
    t += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < 10; ++k) t += "0\nINSERT\n8\nL\n2\nA\n10\n" + std::to_string(k * 100) + "\n20\n0\n";
    return t + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace dorn::bench
