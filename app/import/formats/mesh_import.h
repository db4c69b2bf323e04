#pragma once
// The grid-square value CSV reader: one value per standard grid square (second-level,
// third-level, half or quarter square codes), turned into the full rectangle of cells the
// codes span, row by row from south to north and west to east, each with its centre in
// project coordinates and its value, -999999 where the file names none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/startup/feedback.h"

namespace dorn::modImport {

class mesh_import {
public:
    // The most cells a grid may have: codes far apart would otherwise ask for gigabytes
    // (some 110 bytes a cell, as the import holds it). Any file may span kFreeCells; a file
    // spans more only with kCellsPerLine cells for each of its data lines, as a dense file
    // of a wide region does, and never more than kMaxCells.
    static constexpr std::int64_t kMaxCells = 20'000'000;
    static constexpr std::int64_t kFreeCells = 2'000'000;
    static constexpr std::int64_t kCellsPerLine = 64;
    static constexpr double kNoValue = -999999;
    // The cells given a value on more than one line that RepeatedCells names.
    static constexpr std::size_t kNamedRepeats = 10;

    // Reads the file and builds the grid; MeshCount, or 0 when the read did not complete
    // (the reason shown). The layer number and the flag have no effect.
    std::int32_t GetOrgMeshCsv(const std::string& path, std::int32_t layerNo, bool flag);

    // Where the file at hand is shown; none when null.
    Feedback* Progress = nullptr;

    // Copies of the grid's arrays, indexed 0 to MeshCount; MeshCount.
    std::int32_t GetMesh(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& Z) const;

    std::int32_t MeshMaxCols() const { return cols_; }
    std::int32_t MeshMaxRows() const { return rows_; }
    std::int32_t MeshCount() const { return count_; }
    double MeshMinValue() const { return min_; }
    double MeshMaxValue() const { return max_; }
    // Of the file read last, when a cell's value stands on more than one line (the last
    // kept): its path, then each such cell's code with those lines ("53394511 (1 行目、3 行目)"),
    // a count of the rest after the first ones; "" when none.
    const std::string& RepeatedCells() const { return repeated_; }

private:
    std::int32_t cols_ = 0, rows_ = 0, count_ = 0;
    double min_ = 0, max_ = 0;
    std::vector<double> x_, y_, z_;
    std::string repeated_;
};

}  // namespace dorn::modImport
