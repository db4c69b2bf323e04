#pragma once
// What every JPGIS reader hands the import: points, lines and polygons with their
// attributes, read back through one interface whatever reader filled them.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::jpgis {

// Coordinates as written: the first number of a position is Y (latitude), the second X
// (longitude).
struct JpgisPoint {
    std::string Id;
    double X = 0;
    double Y = 0;
    // Index-aligned; a feature without attributes holds one empty name and value.
    std::vector<std::string> AtrValues{std::string()};
    std::vector<std::string> AtrNames{std::string()};
};

struct JpgisShape {
    std::string Id;
    std::vector<double> X;
    std::vector<double> Y;
    std::vector<std::string> AtrValues{std::string()};
    std::vector<std::string> AtrNames{std::string()};
};

// The wait window as the readers see it. The implementation decides how often pump()
// really lets window messages run, so readers may call it freely.
class JpgisProgress {
public:
    virtual ~JpgisProgress() = default;
    virtual void setMessage(const std::string& text) = 0;
    // Value back to 0 and the bar's maximum.
    virtual void setRange(long maximum) = 0;
    virtual void setValue(long value) = 0;
    virtual void pump() = 0;
    virtual bool abortRequested() = 0;
};

// Record lists grow at their end without moving what they hold: a copy of a big list on
// growth would stall the window for a tenth of a second.
using PointList = std::deque<JpgisPoint>;
using ShapeList = std::deque<JpgisShape>;

// The read-back interface. Indexes run from 0 to count - 1; another index throws
// std::out_of_range.
class JpgisReader {
public:
    virtual ~JpgisReader() = default;

    const std::string& LayerName() const { return layerName_; }
    long PointCount() const { return static_cast<long>(points_.size()); }
    long LineCount() const { return static_cast<long>(lines_.size()); }
    long PolygonCount() const { return static_cast<long>(polygons_.size()); }

    void GetPoint(long index, double& X, double& Y, std::vector<std::string>& AtrValues,
                  std::vector<std::string>& AtrNames) const;
    void GetLine(long index, std::vector<double>& X, std::vector<double>& Y, std::vector<std::string>& AtrValues,
                 std::vector<std::string>& AtrNames) const;
    void GetPolygon(long index, std::vector<double>& X, std::vector<double>& Y, std::vector<std::string>& AtrValues,
                    std::vector<std::string>& AtrNames) const;

    // The records themselves, for tests and for callers that need no copies.
    const PointList& points() const { return points_; }
    const ShapeList& lines() const { return lines_; }
    const ShapeList& polygons() const { return polygons_; }

    // Where failures and skipped features are logged; empty: nowhere.
    void setLogFile(std::filesystem::path path) { logFile_ = std::move(path); }
    const std::filesystem::path& logFile() const { return logFile_; }
    // What was logged during the last read, one entry a line, without the time stamp.
    const std::vector<std::string>& logEntries() const { return logEntries_; }

protected:
    // Appends "<time> : JPGIS Import Err : <path> : <text>" to the log file.
    void logFailure(const std::filesystem::path& source, const std::string& text);

    std::string layerName_;
    PointList points_;
    ShapeList lines_;
    ShapeList polygons_;
    std::filesystem::path logFile_;
    std::vector<std::string> logEntries_;
};

// A position text split on runs of blanks (spaces, tabs, line ends): the first number is
// Y, the second X, further numbers are ignored. False when there are fewer than two
// fields or either of the first two is not a number.
bool parsePosition(std::string_view text, double& X, double& Y);

// Every position of a text holding several, taken in pairs (Y then X). False when a
// number is malformed or one is left without its partner.
bool parsePositionList(std::string_view text, std::vector<double>& X, std::vector<double>& Y);

// A polygon's positions written again by the ring rule's writer, its rings beginning at
// starts (ascending; the first ring begins at 0 whether listed or not), so that the import
// reads back each ring the file draws.
void WritePolygonRings(std::vector<double>& X, std::vector<double>& Y, std::span<const std::size_t> starts = {});

// Feature properties of the second generation that tell the record's life and origin,
// not the thing itself; they never become attributes.
bool isSkippedProperty(std::string_view name);

// Writes text as one line ending in CR LF, appended or from the start; false when the
// file cannot be written.
bool ErrLogOut(const std::filesystem::path& fileName, const std::string& text, bool append);

// The log of failed reads: ImportErr.log in the program folder when that folder can be
// written, else in the user's state folder ($XDG_STATE_HOME/dorn, ~/.local/state/dorn).
std::filesystem::path importErrorLogPath(const std::filesystem::path& programDir);

}  // namespace dorn::jpgis
