#pragma once
// Small synthetic elevation-mesh files written by the tests.

#include <cstdio>
#include <functional>
#include <string>

namespace dorn::test {

// A value field of 5 characters; -9999 for no data.
inline std::string meshValue(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%5d", v);
    return b;
}

// ".mem": a header line laid out as GDAL's JDEM driver reads it (dates, size and the
// corners of second-level square 533945), then `rows` rows of 200 values, CR LF ends.
inline std::string memText(int rows, const std::function<int(int w, int j)>& value,
                           const std::string& code = "533945") {
    std::string header = code + "00000" + "1995" + "1996" + "1997" + "200" + "200" + "0354000" +
                         "1393730" + "0354500" + "1394500";
    header.resize(1009, ' ');
    std::string s = header + "\r\n";
    for (int w = 1; w <= rows; ++w) {
        char num[16];
        std::snprintf(num, sizeof num, "%3d", w);
        s += code + num;
        for (int j = 0; j < 200; ++j) s += meshValue(value(w, j));
        s += "\r\n";
    }
    return s;
}

// ".tem"/".sem" header: the fallback code, padding to column 225, one presence digit per row.
inline std::string presenceHeader(const std::string& code, const std::string& presence) {
    std::string h = code;
    h.resize(225, ' ');
    return h + presence;
}

}  // namespace dorn::test
