#include "common/geodesy/shift_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "common/geodesy/grid_square.h"
#include "common/text/filename.h"

namespace dorn::geodesy {

namespace {

constexpr double kNoValue = -9999.0;
constexpr double kSecondToDegree = 0.0002777777777777778;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next whitespace-separated field of line from pos.
std::string_view nextField(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && !isBlank(line[pos])) ++pos;
    return line.substr(start, pos - start);
}

template <typename T>
bool parseField(std::string_view f, T& out) {
    if (!f.empty() && f.front() == '+') f.remove_prefix(1);
    const auto r = std::from_chars(f.data(), f.data() + f.size(), out);
    return r.ec == std::errc{} && r.ptr == f.data() + f.size();
}

}  // namespace

double Bilinear(double sw, double se, double nw, double ne, double fx, double fy) {
    return sw + fx * (se - sw) + fy * (nw - sw) + fx * fy * (ne - se - nw + sw);
}

int ShiftGrid::LoadShiftGrid(const std::filesystem::path& path) {
    if (loaded()) return 1;
    const auto found = text::resolveNoCase(path);
    if (!found) return 1;
    std::ifstream in(*found, std::ios::binary);
    if (!in) return 1;
    return loadFrom(in);
}

int ShiftGrid::loadFrom(std::istream& in) {
    if (loaded()) return 1;
    std::string line;
    for (int i = 0; i < 2; ++i)
        if (!std::getline(in, line)) return 1;
    std::vector<Entry> entries;
    bool sorted = true;
    while (std::getline(in, line)) {
        std::size_t pos = 0;
        Entry e{};
        // Lines that do not hold a code and two shifts are not entries.
        if (!parseField(nextField(line, pos), e.code) || !parseField(nextField(line, pos), e.dB) ||
            !parseField(nextField(line, pos), e.dL))
            continue;
        if (!entries.empty() && e.code <= entries.back().code) sorted = false;
        entries.push_back(e);
    }
    if (!sorted) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.code < b.code; });
        entries.erase(std::unique(entries.begin(), entries.end(),
                                  [](const Entry& a, const Entry& b) { return a.code == b.code; }),
                      entries.end());
    }
    if (entries.empty()) return 1;
    entries_ = std::move(entries);
    return 0;
}

// Index of code at or after from, or size() when absent. Neighbour codes lie a few entries
// after the south-west one, so the search gallops forward from there before it bisects.
std::size_t ShiftGrid::find(std::int32_t code, std::size_t from) const {
    const std::size_t n = entries_.size();
    std::size_t lo = from, step = 1, hi = from;
    while (hi < n && entries_[hi].code < code) {
        lo = hi + 1;
        hi = from + step;
        step *= 2;
    }
    hi = std::min(hi + 1, n);
    const auto it = std::lower_bound(entries_.begin() + static_cast<std::ptrdiff_t>(std::min(lo, n)),
                                     entries_.begin() + static_cast<std::ptrdiff_t>(hi), code,
                                     [](const Entry& e, std::int32_t c) { return e.code < c; });
    if (it == entries_.end() || it->code != code) return n;
    return static_cast<std::size_t>(it - entries_.begin());
}

bool ShiftGrid::corners(const GridSquareCell& cell, const Entry* (&c)[4]) const {
    const NeighbourCells nb = NeighbourMeshCodes(cell);
    const std::size_t n = entries_.size();
    const std::size_t sw = find(cell.code, 0);
    if (sw == n) return false;
    // Every neighbour has a larger code than the south-west square.
    const std::size_t se = find(nb.east.code, sw);
    const std::size_t nw = find(nb.north.code, sw);
    const std::size_t ne = find(nb.northEast.code, std::max(se == n ? sw : se, nw == n ? sw : nw));
    if (se == n || nw == n || ne == n) return false;
    c[0] = &entries_[sw];
    c[1] = &entries_[se];
    c[2] = &entries_[nw];
    c[3] = &entries_[ne];
    for (const Entry* e : c)
        if (e->dB == kNoValue || e->dL == kNoValue) return false;
    return true;
}

std::optional<ShiftSeconds> ShiftGrid::InterpolateShift(double lat, double lon) const {
    if (!(lat >= 20 && lat <= 46 && lon >= 120 && lon <= 154) || entries_.empty()) return std::nullopt;
    const auto cell = LatLonToMeshCode(lat, lon);
    if (!cell) return std::nullopt;
    const Entry* c[4];
    if (!corners(*cell, c)) return std::nullopt;
    const double fx = cell->lonFraction, fy = cell->latFraction;
    return ShiftSeconds{Bilinear(c[0]->dB, c[1]->dB, c[2]->dB, c[3]->dB, fx, fy),
                        Bilinear(c[0]->dL, c[1]->dL, c[2]->dL, c[3]->dL, fx, fy)};
}

std::optional<LatLon> ShiftGrid::ShiftTokyoToJgd(double lat, double lon) const {
    const auto s = InterpolateShift(lat, lon);
    if (!s) return std::nullopt;
    return LatLon{lat + s->dB * kSecondToDegree, lon + s->dL * kSecondToDegree};
}

// The Tokyo point whose shift by this square's corners lands on (lat, lon), when it lies
// in the square. The square's bilinear surface is followed past its edges while iterating,
// so steps that stray into squares without data do not stop the search.
std::optional<LatLon> ShiftGrid::inverseInSquare(const GridSquareCell& cell, double lat, double lon) const {
    const Entry* c[4];
    if (!corners(cell, c)) return std::nullopt;
    const int aa = cell.aabb / 100, bb = cell.aabb % 100;
    const double south = aa * 80 + (cell.cd / 10) * 10 + cell.ef / 10;  // in 1/120 degree
    const double west = (cell.cd % 10) * 10 + cell.ef % 10;              // in 1/80 degree past BB
    LatLon t{lat, lon};
    double fx = 0, fy = 0;
    for (int i = 0; i < 20; ++i) {
        fy = t.lat * 120 - south;
        fx = (t.lon - (bb + 100)) * 80 - west;
        const LatLon next{lat - Bilinear(c[0]->dB, c[1]->dB, c[2]->dB, c[3]->dB, fx, fy) * kSecondToDegree,
                          lon - Bilinear(c[0]->dL, c[1]->dL, c[2]->dL, c[3]->dL, fx, fy) * kSecondToDegree};
        const bool done = std::fabs(next.lat - t.lat) < 1e-12 && std::fabs(next.lon - t.lon) < 1e-12;
        t = next;
        if (done) break;
    }
    fy = t.lat * 120 - south;
    fx = (t.lon - (bb + 100)) * 80 - west;
    constexpr double kEdge = 1e-9;  // about a micrometre: a point on the edge belongs to both squares
    if (fx < -kEdge || fx > 1 + kEdge || fy < -kEdge || fy > 1 + kEdge) return std::nullopt;
    return t;
}

std::optional<LatLon> ShiftGrid::ShiftJgdToTokyo(double lat, double lon) const {
    // The shift varies slowly (well under a second of arc per grid square), so
    // t = p - shift(t) converges in a few steps.
    LatLon t{lat, lon};
    bool served = true;
    for (int i = 0; i < 10; ++i) {
        const auto s = InterpolateShift(t.lat, t.lon);
        if (!s) {
            served = false;
            break;
        }
        const LatLon next{lat - s->dB * kSecondToDegree, lon - s->dL * kSecondToDegree};
        const bool done = std::fabs(next.lat - t.lat) < 1e-12 && std::fabs(next.lon - t.lon) < 1e-12;
        t = next;
        if (done) break;
    }
    if (served) return t;
    // A step fell in a square with a corner missing: the JGD2000 point itself lies some
    // hundred metres from the Tokyo one, often across a coast. The shift is under 30" in
    // latitude and 45" in longitude, so the Tokyo point lies in the point's own square or
    // in one next to it; each that has data is solved on its own.
    if (!(lat >= 19 && lat <= 47 && lon >= 119 && lon <= 155) || entries_.empty()) return std::nullopt;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const auto cell = LatLonToMeshCode(lat + dy / 120.0, lon + dx / 80.0);
            if (!cell) continue;
            if (auto found = inverseInSquare(*cell, lat, lon)) return found;
        }
    return std::nullopt;
}

}  // namespace dorn::geodesy
