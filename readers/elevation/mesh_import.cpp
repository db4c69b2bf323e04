#include "readers/elevation/mesh_import.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/geodesy/grid_square.h"
#include "common/geodesy/plane_rect.h"
#include "common/geodesy/utm.h"
#include "common/text/filename.h"
#include "readers/common/data_file.h"

namespace dorn::elevation {

namespace {

// Reads one line of at most limit - 1 characters (the limit counts the terminator); CR LF
// ends a line as LF does, as text mode read it. truncated is set when the line went on.
bool readLine(std::istream& in, std::size_t limit, std::string& line, bool& truncated) {
    line.clear();
    truncated = false;
    if (!in.good()) return false;
    const std::size_t keep = limit - 1;
    std::streambuf* sb = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r' && sb->sgetc() == '\n') {
            sb->sbumpc();
            break;
        }
        if (line.size() < keep) {
            line.push_back(static_cast<char>(c));
        } else {
            truncated = true;
        }
    }
    return any;
}

// Columns [pos, pos + len) of a row, empty past its end.
std::string_view columns(std::string_view row, std::size_t pos, std::size_t len) {
    return pos < row.size() ? row.substr(pos, len) : std::string_view{};
}

}  // namespace

std::size_t MeshArrays::capacity() const {
    return std::min({x.size(), y.size(), z.size(), useFlag.size()});
}

void MeshImport::SetCoordType(std::int16_t coordType, std::int16_t fileDatum, std::int16_t projectDatum,
                              const std::string& paramFile) {
    coordType_ = coordType;
    fileDatum_ = fileDatum;
    projectDatum_ = projectDatum;
    if (!paramFile.empty() && shiftApplies()) grid_.LoadShiftGrid(paramFile);
}

bool MeshImport::settingsUsable() const {
    if (shiftApplies() && !grid_.loaded()) return false;
    return TransformPoint(36.0, 138.0).has_value();
}

std::optional<std::pair<double, double>> MeshImport::TransformPoint(double lat, double lon) const {
    if (shiftApplies()) {
        if (!grid_.loaded()) return std::nullopt;
        // Points the grid has no value for stay where they are.
        if (const auto s = grid_.ShiftTokyoToJgd(lat, lon)) {
            lat = s->lat;
            lon = s->lon;
        }
    }
    if (coordType_ == 0) return std::pair{(lon - 100) * 80000, lat * 120000};
    if (coordType_ < 20) {
        const auto p = geodesy::LatLonToPlaneRect(lat, lon, coordType_, projectDatum_);
        if (!p) return std::nullopt;
        return std::pair{p->y, p->x};
    }
    const auto p = geodesy::LatLonToUtm(lat, lon, coordType_ + 31, projectDatum_);
    if (!p) return std::nullopt;
    return std::pair{p->easting, p->northing};
}

std::size_t MeshImport::parseRow(const MeshFormat& f, std::string_view row, MeshArrays& out,
                                 std::size_t m) const {
    const std::size_t n = std::min(valueCount(f, row), out.capacity() - m);
    long code = 0, w = 0;
    double latLem = 0;
    if (f.kind == MeshKind::Lem) {
        // Rows count from 1 at the north edge, like the other formats.
        const long r = fieldInteger(columns(row, 0, 10));
        latLem = header_->originLat - (static_cast<double>(r) - 0.5) * header_->stepLat;
    } else {
        code = fieldInteger(columns(row, 0, 6));
        w = fieldInteger(columns(row, 6, 3));
    }
    for (std::size_t jj = 0; jj < n; ++jj) {
        const long j = static_cast<long>(jj);
        geodesy::LatLon g{};
        // The second-level square of a grid-square row's point: none where the row's code
        // names no square or its steps would carry into the next first-level one.
        std::optional<long> square;
        switch (f.kind) {
            case MeshKind::Tem:
                square = geodesy::SecondLevelStep(code, (80 - w) / 10, j / 10);
                g = geodesy::MeshToLatLon(code + j / 10 + 10 * ((80 - w) / 10), 500 + 1000 * (j % 10),
                                          9500 - 1000 * ((w - 1) % 10));
                break;
            case MeshKind::Sem:
                square = geodesy::SecondLevelStep(code, (320 - w) / 40, j / 40);
                g = geodesy::MeshToLatLon(code + j / 40 + 10 * ((320 - w) / 40), 125 + 250 * (j % 40),
                                          9875 - 250 * ((w - 1) % 40));
                break;
            case MeshKind::Mem:
                square = geodesy::SecondLevelStep(code, 0, 0);
                g = geodesy::MeshToLatLon(code, 25 + 50 * static_cast<double>(j),
                                          10025 - 50 * static_cast<double>(w));
                break;
            case MeshKind::Lem:
                square = 0;
                g = {latLem, header_->originLon + (static_cast<double>(j) + 0.5) * header_->stepLon};
                break;
        }
        // settingsUsable() was checked before the read, so every point transforms.
        const auto xy = TransformPoint(g.lat, g.lon).value_or(std::pair{0.0, 0.0});
        const std::size_t k = m + jj;
        out.x[k] = xy.first;
        out.y[k] = xy.second;
        // Without its square the value would stand on another one.
        const auto v = square ? parseMeshValue(columns(row, f.firstValue + jj * kValueWidth, kValueWidth))
                              : std::nullopt;
        out.z[k] = v ? *v : -1.0;
        out.useFlag[k] = v ? 1 : 0;
    }
    return n;
}

std::int32_t MeshImport::GetFile(const std::string& fileName, const std::string& headerFileName,
                                 MeshArrays out) {
    points_ = 0;
    const auto kind = meshKindOfName(std::filesystem::path(fileName).filename().string());
    if (!kind) return kGetFileFailed;
    if (!headerFileName.empty()) {
        // A header that cannot be read leaves no positioning rather than the previous one.
        header_ = ReadMeshHeader(headerFileName);
    }
    const MeshFormat& f = meshFormat(*kind);
    if (f.kind == MeshKind::Lem && !header_) return kGetFileFailed;
    if (!settingsUsable()) return kGetFileFailed;
    const auto path = text::resolveNoCase(fileName);
    if (!path) return kGetFileFailed;
    // Regular files only, read whole: a FIFO or a device never ends.
    auto bytes = readers::loadDataFile(*path, nullptr);
    if (!bytes) return kGetFileFailed;
    readers::DataBytesStream in(*bytes);
    readStream(in, f.kind, out);
    return kGetFileOk;
}

void MeshImport::readStream(std::istream& in, MeshKind kind, MeshArrays out) {
    points_ = 0;
    const MeshFormat& f = meshFormat(kind);
    if ((f.kind == MeshKind::Lem && !header_) || !settingsUsable()) return;
    std::string header, fallback;
    bool truncated = false;
    if (f.presenceHeader) {
        readLine(in, f.lineLimit, header, truncated);
        fallback = header.substr(0, 6);
    } else if (f.kind == MeshKind::Mem) {
        readLine(in, f.lineLimit, header, truncated);
    }
    const std::size_t cap = std::min(out.capacity(), static_cast<std::size_t>(f.rows) * f.width);
    out = MeshArrays{out.x.first(cap), out.y.first(cap), out.z.first(cap), out.useFlag.first(cap)};
    std::string row;
    std::size_t m = 0;
    for (int i = 1; i <= f.rows && m < cap; ++i) {
        // A row the header marks "0" has no line; its points get positions but no values.
        // Rows past the end of a short header count as present.
        const std::size_t at = kPresenceColumn + static_cast<std::size_t>(i) - 1;
        const bool present = !f.presenceHeader || at >= header.size() || header[at] != '0';
        bool longLine = false;
        if (present) {
            if (!readLine(in, f.lineLimit, row, longLine)) break;
        } else {
            char num[16];
            std::snprintf(num, sizeof num, "%3d", i);
            row = fallback;
            row.resize(6, ' ');
            row += num;
            for (int k = 0; k < f.width; ++k) row += "-9999";
        }
        if (row.empty()) break;
        m += parseRow(f, row, out, m);
        if (longLine) break;
    }
    points_ = m;
}

}  // namespace dorn::elevation
