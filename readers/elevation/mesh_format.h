#pragma once
// The four text formats of grid-square elevation meshes: what a row looks like and how
// many points a file holds.

#include <cstddef>
#include <optional>
#include <string_view>

namespace dorn::elevation {

enum class MeshKind { Tem = 1, Sem = 2, Mem = 3, Lem = 4 };

struct MeshFormat {
    MeshKind kind;
    std::size_t lineLimit;   // longest line read, terminator included
    int rows;                // rows read
    int width;               // values of a row
    std::size_t firstValue;  // 0-based column of the first value
    bool presenceHeader;     // header line with one presence digit per row
};

const MeshFormat& meshFormat(MeshKind kind);

// ".tem", ".sem", ".mem" or ".lem" anywhere in the file name, looked for in that order and
// without regard to case.
std::optional<MeshKind> meshKindOfName(std::string_view fileName);

inline constexpr std::size_t kValueWidth = 5;
// Column (0-based) of a row's presence digit in the header line, for row 1.
inline constexpr std::size_t kPresenceColumn = 225;

// One value field: nullopt for the no-data mark "-9999", otherwise its number times 0.1.
std::optional<double> parseMeshValue(std::string_view field);

// The leading decimal number of a field as the C library reads one: blanks, sign, digits,
// fraction; the rest is ignored and no digits at all read as 0.
double parseDecimal(std::string_view field);

// The leading integer of a fixed-width field (blanks first, then an optional sign); 0
// when there is none.
long fieldInteger(std::string_view field);

// Number of value fields in a row, at most the format's width.
std::size_t valueCount(const MeshFormat& f, std::string_view row);

}  // namespace dorn::elevation
