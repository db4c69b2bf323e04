#pragma once
// One elevation-mesh reader object: the coordinate settings, the shift grid and the last
// ".lem" header, and the read of one mesh file into the caller's arrays.

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>

#include "common/geodesy/shift_grid.h"
#include "readers/elevation/lem_header.h"
#include "readers/elevation/mesh_format.h"

namespace dorn::elevation {

inline constexpr std::int32_t kGetFileOk = -1;
inline constexpr std::int32_t kGetFileFailed = 0;

// The caller's arrays; a read never writes past the shortest of them.
struct MeshArrays {
    std::span<double> x, y, z;
    std::span<std::int32_t> useFlag;
    std::size_t capacity() const;
};

class MeshImport {
public:
    // CoordType 0 latitude/longitude (X = (lon - 100) * 80000, Y = lat * 120000), 1..19 plane
    // rectangular zone, 20 and above UTM zone CoordType + 31. Datums 0 Tokyo, 1 JGD2000; the
    // grid is loaded from paramFile when the file's datum is Tokyo and the project's JGD2000.
    void SetCoordType(std::int16_t coordType, std::int16_t fileDatum, std::int16_t projectDatum,
                      const std::string& paramFile);

    // kGetFileOk after a read (also one that ended early), kGetFileFailed when the name has
    // none of the four extensions, the file cannot be opened, a ".lem" has no usable header,
    // or the coordinates cannot be made (a datum shift without a grid, a zone or datum
    // without constants). On failure the arrays are untouched.
    std::int32_t GetFile(const std::string& fileName, const std::string& headerFileName,
                         MeshArrays out);

    // The rows of an open mesh file of the given kind; GetFile's read once the file is open.
    void readStream(std::istream& in, MeshKind kind, MeshArrays out);

    // The ".lem" positioning, as a header file read by GetFile sets it.
    void setLemHeader(const std::optional<LemHeader>& h) { header_ = h; }

    // Points written by the last GetFile.
    std::size_t pointsRead() const { return points_; }
    const geodesy::ShiftGrid& grid() const { return grid_; }
    bool shiftApplies() const { return fileDatum_ == 0 && projectDatum_ == 1; }

    // The shift and projection of one point; nullopt when the settings cannot be served.
    std::optional<std::pair<double, double>> TransformPoint(double lat, double lon) const;

private:
    bool settingsUsable() const;
    std::size_t parseRow(const MeshFormat& f, std::string_view row, MeshArrays& out, std::size_t m) const;

    std::int32_t coordType_ = 0;
    // Unset until SetCoordType: no shift, and only latitude/longitude output needs no datum.
    std::int32_t fileDatum_ = -1;
    std::int32_t projectDatum_ = -1;
    geodesy::ShiftGrid grid_;
    std::optional<LemHeader> header_;
    std::size_t points_ = 0;
};

}  // namespace dorn::elevation
