/*
 * Copies finished records out by index, turns position text into coordinates and writes the log of
 * failed reads. The record lists are protected, so a derived reader fills them and the Get methods
 * copy from them. Both position parsers go through nextField and toNumber and so accept the same
 * number forms. logFailure keeps every entry in memory and passes it on to ErrLogOut only when a
 * log file is set.
 */
#include "app/jpgis/jpgis_records.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>
#include <unistd.h>

#include "readers/common/polygon_points.h"

namespace dorn::jpgis {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The next field of a blank-separated text, or an empty view at its end.
std::string_view nextField(std::string_view text, std::size_t& at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    const std::size_t begin = at;
    while (at < text.size() && !isBlank(text[at])) ++at;
    return text.substr(begin, at - begin);
}

// The whole field must be a number: "35.5m" fails because characters are left over. An empty field
// fails too, which is how the parsers notice a missing partner.
bool toNumber(std::string_view field, double& out) {
    // std::from_chars does not accept a leading plus, so "+35.5" is read as "35.5".
    if (field.starts_with('+')) field.remove_prefix(1);
    if (field.empty()) return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out);
    return ec == std::errc() && end == field.data() + field.size();
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
    return buf;
}

void copyShape(const JpgisShape& s, std::vector<double>& X, std::vector<double>& Y, std::vector<std::string>& AtrValues,
               std::vector<std::string>& AtrNames) {
    X = s.X;
    Y = s.Y;
    AtrValues = s.AtrValues;
    AtrNames = s.AtrNames;
}

}  // namespace

void JpgisReader::GetPoint(long index, double& X, double& Y, std::vector<std::string>& AtrValues,
                           std::vector<std::string>& AtrNames) const {
    // A negative index becomes a huge unsigned value in the cast, so at() throws for it as well.
    const JpgisPoint& p = points_.at(static_cast<std::size_t>(index));
    X = p.X;
    Y = p.Y;
    AtrValues = p.AtrValues;
    AtrNames = p.AtrNames;
}

void JpgisReader::GetLine(long index, std::vector<double>& X, std::vector<double>& Y,
                          std::vector<std::string>& AtrValues, std::vector<std::string>& AtrNames) const {
    copyShape(lines_.at(static_cast<std::size_t>(index)), X, Y, AtrValues, AtrNames);
}

void JpgisReader::GetPolygon(long index, std::vector<double>& X, std::vector<double>& Y,
                             std::vector<std::string>& AtrValues, std::vector<std::string>& AtrNames) const {
    copyShape(polygons_.at(static_cast<std::size_t>(index)), X, Y, AtrValues, AtrNames);
}

void WritePolygonRings(std::vector<double>& X, std::vector<double>& Y, std::span<const std::size_t> starts) {
    // The points are moved aside first because the writer gets X and Y themselves as its output.
    const std::vector<double> x = std::move(X), y = std::move(Y);
    const std::size_t n = std::min(x.size(), y.size());
    readers::PolygonArrays out(X, Y);
    std::size_t from = 0;
    auto ring = [&](std::size_t to) {
        // Skips empty stretches, so a listed 0 or a repeated start adds no ring. With 10 points
        // and starts {0, 4}, 0 gives nothing, 4 gives points 0 to 3, and the closing call gives 4
        // to 9.
        if (to <= from) return;
        out.ring(std::span<const double>(x).subspan(from, to - from), std::span<const double>(y).subspan(from, to - from));
        from = to;
    };
    // A start beyond the points is cut to n, which keeps subspan within range.
    for (std::size_t s : starts) ring(std::min(s, n));
    ring(n);
    out.finish();
}

void JpgisReader::logFailure(const std::filesystem::path& source, const std::string& text) {
    logEntries_.push_back(text);
    if (!logFile_.empty()) ErrLogOut(logFile_, timeStamp() + " : JPGIS Import Err : " + source.string() + " : " + text, true);
}

// X and Y are set only after both numbers were read, so they keep their old values on false.
bool parsePosition(std::string_view text, double& X, double& Y) {
    std::size_t at = 0;
    double y = 0, x = 0;
    if (!toNumber(nextField(text, at), y) || !toNumber(nextField(text, at), x)) return false;
    X = x;
    Y = y;
    return true;
}

bool parsePositionList(std::string_view text, std::vector<double>& X, std::vector<double>& Y) {
    std::size_t at = 0;
    for (;;) {
        const std::string_view first = nextField(text, at);
        if (first.empty()) return true;
        double y = 0, x = 0;
        if (!toNumber(first, y) || !toNumber(nextField(text, at), x)) return false;
        Y.push_back(y);
        X.push_back(x);
    }
}

bool isSkippedProperty(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kSkipped{"fid", "lfSpanFr", "lfSpanTo",
                                                               "devDate", "orgGILvl", "orgMDId"};
    return std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
}

bool ErrLogOut(const std::filesystem::path& fileName, const std::string& text, bool append) {
    std::ofstream out(fileName, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    if (!out) return false;
    out << text << "\r\n";
    // Closing writes out the buffered text, so the test after it also sees an error that appears
    // only then.
    out.close();
    return !out.fail();
}

std::filesystem::path importErrorLogPath(const std::filesystem::path& programDir) {
    if (!programDir.empty() && ::access(programDir.c_str(), W_OK) == 0) return programDir / "ImportErr.log";
    std::filesystem::path state;
    // A variable that is set but empty counts as not set; the temporary folder is the last resort.
    if (const char* s = std::getenv("XDG_STATE_HOME"); s && *s) state = s;
    else if (const char* h = std::getenv("HOME"); h && *h) state = std::filesystem::path(h) / ".local" / "state";
    else state = std::filesystem::temp_directory_path();
    state /= "dorn";
    std::error_code ec;
    // With the error code a folder that cannot be created does not throw; the path is still
    // returned, and ErrLogOut then gives false.
    std::filesystem::create_directories(state, ec);
    return state / "ImportErr.log";
}

}  // namespace dorn::jpgis
