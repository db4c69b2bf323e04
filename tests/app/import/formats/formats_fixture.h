#pragma once
// The import tests' world with every reader library registered, the shipped system
// database in the program folder, and PROJ's cct as the reference for positions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/text/cp932.h"
#include "tests/app/import/import_fixture.h"

namespace dorn::testing {

inline const std::string kZone9Jgd =
    "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80";
inline const std::string kZone9Tokyo =
    "+proj=tmerc +lat_0=36 +lon_0=139.833333333333333 +k=0.9999 +x_0=0 +y_0=0 +a=6377397.155 +rf=299.152813";
inline std::string tky2jgdShift() {
    return "+proj=hgridshift +grids=" + (test::sharedDataDir() / "TKY2JGD.tif").string();
}

// cct's two output values for input (u, v), longitude or easting first; nullopt when PROJ
// is missing.
inline std::optional<std::pair<double, double>> cct(const std::string& steps, double u, double v) {
    std::ostringstream cmd;
    cmd.precision(15);
    cmd << "echo '" << u << " " << v << " 0 0' | cct -d 10 +proj=pipeline " << steps << " 2>/dev/null";
    std::istringstream out(firstLine(cmd.str()));
    double a = 0, b = 0;
    if (!(out >> a >> b)) return std::nullopt;
    return std::make_pair(a, b);
}

// JGD2000 zone 9 easting and northing of a JGD2000 latitude and longitude.
inline std::optional<std::pair<double, double>> zone9(double lat, double lon) {
    return cct("+step " + kZone9Jgd, lon, lat);
}

inline bool haveCct() { return !firstLine("command -v cct").empty(); }

inline std::string cp932(const std::string& utf8) { return text::utf8ToCp932(utf8).value_or(utf8); }

class FormatsFixture : public ImportFixture {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        for (const char* lib : {"libKelvraGXml.so", "libKelvraDm.so", "libKelvraSimaDm.so", "libOmbrel.so", "libSerrat.so"})
            ASSERT_EQ(registry.regsvr(lib), 0) << lib;
        std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dornsys.mdb", appDir / "dornsys.mdb");
    }
    // The shift grid in the program folder, for the imports that load it themselves.
    bool gridInProgramFolder() {
        const auto par = test::sharedDataDir() / "TKY2JGD.par";
        if (!std::filesystem::exists(par)) return false;
        std::filesystem::copy_file(par, appDir / "TKY2JGD.par", std::filesystem::copy_options::overwrite_existing);
        return true;
    }
    // The points of a feature of the control, in map coordinates; empty when it has none.
    std::vector<std::pair<double, double>> points(const std::string& code, int group, int id) {
        std::int32_t type = 0, tag = 0, m = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, m, active) || m < 1) return {};
        std::vector<double> x(static_cast<std::size_t>(m)), y(x.size()), z(x.size());
        if (!map.KvrGetDatPntEx(code, group, id, x, y, z)) return {};
        std::vector<std::pair<double, double>> out;
        for (std::size_t k = 0; k < x.size(); ++k) out.emplace_back(x[k], y[k]);
        return out;
    }
    std::pair<double, double> point(const std::string& code, int group, int id, int k = 0) {
        const auto p = points(code, group, id);
        return static_cast<std::size_t>(k) < p.size() ? p[static_cast<std::size_t>(k)] : std::pair<double, double>(NAN, NAN);
    }
};

}  // namespace dorn::testing
