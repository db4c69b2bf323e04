#pragma once
// A layered text set read into memory: an index file naming one member file per layer,
// the layer table "layer.txt", and the member files (points, symbols, lines, polygons
// made of lines, circles, texts). Text is kept as the CP932 bytes of the files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::readers::textset {

enum TextSetType : int16_t {
    TypeUnknown = 0,
    TypePoint = 1,
    TypeLine = 2,
    TypePolygon = 3,
    TypeCircle = 4,
    TypeText = 5,
};

// The type of a member file's three-letter kind ("pnt", "arc", ...); TypeUnknown for others.
int16_t typeOfKind(std::string_view kind);

struct TextSetLayer {
    std::string code;
    std::string name;
    int16_t type = TypeUnknown;
    int32_t lineColor = 0;  // 0x00BBGGRR
    int32_t fillColor = 0;
};

// Kept small: a set may hold millions. The code, text and radius live in the set.
struct TextSetRecord {
    std::size_t firstPoint = 0;  // into the set's coordinate lists
    std::size_t pointCount = 0;
    std::size_t codeAt = 0;      // into the set's code bytes
    uint32_t codeSize = 0;
    int32_t datId = 0;
    int32_t lineTag = 0;
    uint32_t extra = 0;          // texts: their text; circles: their radius
    int16_t type = TypeUnknown;
};

class TextSet {
public:
    // Reads the set named by filePath (UTF-8; the index file is filePath + ".txt").
    // 0 on success; -1 when the index file or the layer table cannot be opened, in which
    // case what was read before stays, or when memory runs out, which leaves the set empty.
    int32_t open(const std::string& filePath);

    int16_t zoneNo() const { return zoneNo_; }
    std::size_t layerCount() const { return layers_.size(); }
    std::size_t dataCount() const { return records_.size(); }
    const std::vector<TextSetLayer>& layers() const { return layers_; }
    const std::vector<TextSetRecord>& records() const { return records_; }

    // Copies at most capacity points of record index into the caller's arrays (any of
    // them may be null); radii are 0 for every type but circles. Returns the number of
    // points copied, or -1 for an index out of range.
    int64_t copyPoints(std::size_t index, double* x, double* y, double* r, std::size_t capacity) const;
    const double* x(const TextSetRecord& rec) const { return xs_.data() + rec.firstPoint; }
    const double* y(const TextSetRecord& rec) const { return ys_.data() + rec.firstPoint; }
    std::string_view code(const TextSetRecord& rec) const { return std::string_view(codes_).substr(rec.codeAt, rec.codeSize); }
    // The text of a text record; empty for other types.
    std::string_view str(const TextSetRecord& rec) const;
    // The radius of a circle, which has a single point; 0 for other types.
    double radius(const TextSetRecord& rec) const;
    // What the set names and could not be read: member files (and the line files their
    // polygons are made of) that are missing, and lines of points, symbols, circles and
    // texts without their coordinates. Empty after a whole read.
    const std::vector<std::string>& unreadFiles() const { return unreadFiles_; }
    std::size_t unreadLines() const { return unreadLines_; }

    // Reads one member file (CP932 bytes of its kind) and appends its records.
    void readMemberFile(const std::filesystem::path& path, std::string_view kind);

private:
    int32_t openSet(const std::string& filePath);
    void readLayerTable(std::string_view content);
    void addPoint(double x, double y);
    void setCode(TextSetRecord& rec, std::string_view code);

    std::vector<TextSetLayer> layers_;
    std::vector<TextSetRecord> records_;
    std::vector<double> xs_, ys_;
    std::string codes_;
    std::vector<std::string> strs_;
    std::vector<double> radii_;
    std::vector<std::string> unreadFiles_;  // UTF-8 file names
    std::size_t unreadLines_ = 0;
    int16_t zoneNo_ = 0;
};

}  // namespace dorn::readers::textset
