#pragma once
// What ogrinfo reads of the texts of a DXF file, for tests that hold Dorn's texts against it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/com_registry.h"

namespace dorn::test {

// Layer, text, the point the label is anchored at (GDAL gives the first point and the
// offset to the second), its anchor as the map's labels number them (GDAL's bottom and
// baseline rows both bottom) and its angle in degrees.
struct OgrText {
    std::string layer, text;
    double x = 0, y = 0;
    int anchor = 2;
    double angle = 0;
};

inline std::vector<OgrText> ogrTexts(const std::filesystem::path& dxf) {
    const auto r = runCommand("ogrinfo -al -q '" + dxf.string() + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    std::vector<OgrText> out;
    std::istringstream lines(r.out);
    std::string line, layer, text;
    bool isText = false;
    double dx = 0, dy = 0, angle = 0;
    int anchor = 2;
    const std::regex point(R"(^  POINT (Z )?\((\S+) (\S+))"), p(R"([(,]p:(\d+))"), a(R"([(,]a:([-0-9.e]+))"),
        offset(R"(dx:([-0-9.e]+)g,dy:([-0-9.e]+)g)");
    while (std::getline(lines, line)) {
        std::smatch m;
        if (line.starts_with("OGRFeature(")) isText = false, dx = dy = angle = 0, anchor = 2;
        else if (line.starts_with("  Layer (String) = ")) layer = line.substr(19);
        else if (line.starts_with("  Text (String) = ")) isText = true, text = line.substr(18);
        else if (line.starts_with("  Style = LABEL(")) {
            if (std::regex_search(line, m, p)) {
                const int g = std::stoi(m[1]) - 1;  // 0-2 bottom, 3-5 middle, 6-8 top, 9-11 baseline
                anchor = g % 3 * 3 + (g / 3 == 1 ? 1 : g / 3 == 2 ? 0 : 2);
            }
            if (std::regex_search(line, m, a)) angle = std::stod(m[1]);
            if (std::regex_search(line, m, offset)) dx = std::stod(m[1]), dy = std::stod(m[2]);
        } else if (isText && std::regex_search(line, m, point)) {
            out.push_back({layer, text, std::stod(m[2]) + dx, std::stod(m[3]) + dy, anchor, angle});
        }
    }
    return out;
}

}  // namespace dorn::test
