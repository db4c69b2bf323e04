#pragma once
// Rows of numbers from a reference table under tests/data/geodesy; '#' starts a comment line.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_paths.h"

namespace dorn::test {

inline std::vector<std::vector<double>> readTable(const std::string& name) {
    std::ifstream in(dataDir() / "geodesy" / name);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::vector<double> row;
        double v;
        while (ls >> v) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace dorn::test
