/*
 * Reads a set into a few flat arrays shared by all its records. open wraps openSet, which takes
 * the index file, passes each member file it names to readMemberFile in order, and last fills in
 * layer names and colours from the layer table. Records hold offsets into the coordinate, code,
 * text and radius lists, not pointers, so they stay valid while those lists grow and move. Polygon
 * files bring no coordinates of their own: their lines are looked up in a companion "arc" file.
 * str, radius and copyPoints turn the offsets back into data.
 */
#include "readers/textset/text_set.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>

#include <unistd.h>

#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "readers/common/data_file.h"
#include "readers/textset/arc_lookup.h"
#include "readers/textset/textset_fields.h"

namespace dorn::readers::textset {

namespace fs = std::filesystem;

// The comparison is exact, so openSet lowers the case first. "pnt" and "sym" share a type, but
// readMemberFile still needs the kind to tell them apart, as their coordinates sit in different
// fields.
int16_t typeOfKind(std::string_view kind) {
    if (kind == "pnt" || kind == "sym") return TypePoint;
    if (kind == "arc") return TypeLine;
    if (kind == "pgn") return TypePolygon;
    if (kind == "cir") return TypeCircle;
    if (kind == "str") return TypeText;
    return TypeUnknown;
}

namespace {

// Raised when a file that opened cannot be read to its end (cut short meanwhile): the
// whole set fails rather than showing part of a layer.
struct ReadFailed {};

// A file's bytes, read into memory; nullopt when it cannot be opened or is no regular
// file (a missing member file is skipped, as before).
std::optional<readers::DataBytes> readWholeFile(const fs::path& path) {
    const int fd = readers::openDataFile(path, nullptr);
    if (fd < 0) return std::nullopt;
    auto bytes = readers::readDataFile(fd, nullptr);
    ::close(fd);
    // Thrown only after the descriptor is closed; open catches it and empties the set.
    if (!bytes) throw ReadFailed{};
    return bytes;
}

// Grows a vector geometrically to hold at least n more elements.
template <class T>
void reserveMore(std::vector<T>& v, std::size_t n) {
    // Reserving just what each file needs would move the whole list again for nearly every member
    // file. Doubling avoids that: with capacity 100, size 90 and n = 20 the new capacity is at
    // least 200, not 110.
    if (v.capacity() - v.size() < n) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The last count characters of a CP932 text, and the text without them.
std::string_view lastChars(std::string_view s, std::size_t count) {
    const auto starts = cp932CharStarts(s);
    // A text too short is returned whole here, while withoutLastChars returns nothing for it.
    if (starts.size() <= count) return s;
    return s.substr(starts[starts.size() - count]);
}
std::string_view withoutLastChars(std::string_view s, std::size_t count) {
    const auto starts = cp932CharStarts(s);
    if (starts.size() <= count) return {};
    return s.substr(0, starts[starts.size() - count]);
}

// A path inside the set's folder, written with "\" in CP932, as a path of ours; each
// component is found without regard to case, as the set was written on Windows.
fs::path memberPath(const fs::path& folder, std::string_view cp932Line) {
    std::string utf8 = text::cp932ToUtf8(cp932Line).value_or(text::cp932ToUtf8Lossy(cp932Line));
    // After decoding no "\" can be the trail byte of a character any more.
    fs::path path = folder;
    std::size_t start = 0;
    // The "<=" allows one more pass after a trailing separator; it finds an empty part and ends.
    while (start <= utf8.size()) {
        std::size_t sep = utf8.find_first_of("\\/", start);
        if (sep == std::string::npos) sep = utf8.size();
        const std::string part = utf8.substr(start, sep - start);
        start = sep + 1;
        // Since empty parts are dropped, a leading separator does not make the path absolute:
        // "\data\a.pnt" is still looked up under folder.
        if (part.empty() || part == ".") continue;
        // A component that is not found is added as written, so the path keeps a file name that
        // readMemberFile can report as unread.
        if (auto found = text::findFileNoCase(path, part))
            path = *found;
        else
            path /= part;
    }
    return path;
}

// Below 113 only class 6 gives 1. From 113 on the seventh character decides: "1130001" gives 1,
// "1130000" gives 0, and "113", being too short, gives 0.
int32_t lineTagOf(std::string_view lineClass) {
    const int32_t n = leadingInt(lineClass);
    if (n < 113) return n == 6 ? 1 : 0;
    return lineClass.size() >= 7 && lineClass[6] == '1' ? 1 : 0;
}

// Red goes in the lowest byte: 255, 128, 0 gives 0x000080FF. Only the low 8 bits of each number
// count, so 256 becomes 0; a missing field is 0 too.
int32_t rgbOf(std::string_view r, std::string_view g, std::string_view b) {
    auto low8 = [](std::string_view f) { return static_cast<uint32_t>(leadingInt(f)) & 0xFFu; };
    return static_cast<int32_t>(low8(r) | (low8(g) << 8) | (low8(b) << 16));
}

}  // namespace

int32_t TextSet::open(const std::string& filePath) {
    try {
        return openSet(filePath);
    } catch (const std::bad_alloc&) {
        // A set too large for memory (or a polygon file repeating huge lines) fails whole.
    } catch (const ReadFailed&) {
        // So does a set with a file cut short while it was read.
    }
    // The exception may have come halfway through a file, with records and lists out of step, so
    // all of them are dropped together.
    layers_.clear();
    records_.clear();
    xs_ = {};
    ys_ = {};
    codes_ = {};
    strs_.clear();
    radii_.clear();
    return -1;
}

int32_t TextSet::openSet(const std::string& filePath) {
    layers_.clear();
    records_.clear();
    xs_.clear();
    ys_.clear();
    codes_.clear();
    strs_.clear();
    radii_.clear();
    unreadFiles_.clear();
    unreadLines_ = 0;

    // The path is UTF-8, where no byte of a longer character equals a separator, so a plain byte
    // search will do. "/sets/town" gives folder "/sets" and index file "town.txt".
    const std::size_t cut = filePath.find_last_of("\\/");
    const fs::path folder = cut == std::string::npos ? fs::path() : fs::path(filePath.substr(0, cut));
    const std::string name = cut == std::string::npos ? filePath : filePath.substr(cut + 1);
    const std::string indexName = name + ".txt";
    const fs::path indexPath = text::findFileNoCase(folder, indexName).value_or(folder / indexName);
    const auto index = readWholeFile(indexPath);
    if (!index) return -1;

    const auto lines = splitLines(std::string_view(*index));
    if (lines.size() >= 7) {
        const std::string_view zoneLine = lines[6];
        // The zone is the number before the first comma, and 0 if the line has no comma. It is
        // clamped before the narrowing cast, so 40000 becomes 32767.
        const std::size_t comma = zoneLine.find(',');
        const int32_t zone = comma == std::string_view::npos ? 0 : leadingInt(zoneLine.substr(0, comma));
        zoneNo_ = static_cast<int16_t>(std::clamp<int32_t>(zone, INT16_MIN, INT16_MAX));
    }
    // Member files are named from the eleventh line on.
    for (std::size_t i = 10; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view component = line.substr(lastComponentStart(line));
        const auto starts = cp932CharStarts(component);
        // A member line needs a dot after the first character of its last component, which passes
        // over empty lines and names like ".pnt". The size test comes first because starts[1] must
        // exist. Searching bytes for the dot is correct in CP932, as trail bytes start at 0x40,
        // above ".".
        if (starts.size() < 2 || component.find('.', starts[1]) == std::string_view::npos) continue;
        const std::string kind = asciiLower(lastChars(line, 3));
        TextSetLayer layer;
        // For "maps\A01.PNT" the code is "A01" and the kind "pnt". The code keeps its case, and
        // the layer table must match it exactly.
        layer.code = std::string(withoutLastChars(component, 4));
        layer.type = typeOfKind(kind);
        // Added before the file is read, so a layer whose file is missing or of unknown kind still
        // keeps its place in the list.
        layers_.push_back(std::move(layer));
        readMemberFile(memberPath(folder, line), kind);
    }

    // Read last, because readLayerTable only completes layers that already exist.
    const auto tablePath = text::findFileNoCase(folder, "layer.txt");
    const auto table = tablePath ? readWholeFile(*tablePath) : std::nullopt;
    if (!table) return -1;
    readLayerTable(std::string_view(*table));
    return 0;
}

void TextSet::readLayerTable(std::string_view content) {
    // The keys are views of the layers' own code strings. They hold because the loop below changes
    // only names and colours and adds no layer. A code may belong to several layers, as with
    // A01.pnt and A01.arc, and its row then applies to each.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byCode;
    for (std::size_t i = 0; i < layers_.size(); ++i) byCode[layers_[i].code].push_back(i);
    for (std::string_view line : splitLines(content)) {
        const Fields f(line);
        // The first blank line ends the table; rows after it are not read.
        if (f.blank()) break;
        const auto it = byCode.find(f[1]);
        if (it == byCode.end()) continue;
        for (std::size_t i : it->second) {
            TextSetLayer& layer = layers_[i];
            layer.name = std::string(f[2]);
            layer.lineColor = rgbOf(f[4], f[5], f[6]);
            layer.fillColor = rgbOf(f[10], f[11], f[12]);
        }
    }
}

// The offset is taken before the append, so it marks where this code begins in the shared bytes.
void TextSet::setCode(TextSetRecord& rec, std::string_view code) {
    rec.codeAt = codes_.size();
    rec.codeSize = static_cast<uint32_t>(std::min<std::size_t>(code.size(), UINT32_MAX));
    codes_.append(code.substr(0, rec.codeSize));
}

// Both lists must grow together, since one firstPoint and pointCount serve for x and y alike.
void TextSet::addPoint(double x, double y) {
    xs_.push_back(x);
    ys_.push_back(y);
}

void TextSet::readMemberFile(const fs::path& path, std::string_view kind) {
    const int16_t type = typeOfKind(kind);
    // An unknown kind is passed over without opening the file or listing it as unread.
    if (type == TypeUnknown) return;
    const auto file = readWholeFile(path);
    if (!file) {
        unreadFiles_.push_back(path.filename().string());
        return;
    }
    const std::string_view content = std::string_view(*file);
    LineReader reader(content);
    std::string_view line;
    if (!reader.next(line)) return;
    const Fields header(line);
    // The first line holds the file's origin, which is added to its coordinates: with x0 = 1000 a
    // field "25.5" becomes 1025.5.
    const double x0 = leadingDouble(header[8]), y0 = leadingDouble(header[9]);

    std::optional<readers::DataBytes> companion;
    if (type == TypePolygon) {
        std::string arcName = path.filename().string();
        // Turns "A01.pgn" into "A01.arc"; the min covers names shorter than three bytes.
        arcName.replace(arcName.size() - std::min<std::size_t>(3, arcName.size()), 3, "arc");
        const auto arcPath = text::findFileNoCase(path.parent_path(), arcName);
        if (arcPath) companion = readWholeFile(*arcPath);
        // Without its line file a polygon file yields no records, and the name reported is that of
        // the line file.
        if (!companion) {
            unreadFiles_.push_back(arcPath ? arcPath->filename().string() : arcName);
            return;
        }
    } else {
        // A line holds at most one record or point: about one per 16 bytes or fewer.
        const std::size_t guess = static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
        reserveMore(xs_, guess);
        reserveMore(ys_, guess);
        // A line feature spans several rows, so the row count would greatly overstate its records
        // and codes; only points are reserved for that type.
        if (type != TypeLine) {
            reserveMore(records_, guess);
            if (codes_.capacity() - codes_.size() < guess * 8)
                codes_.reserve(std::max(codes_.size() + guess * 8, 2 * codes_.capacity()));
        }
    }

    if (type == TypePoint || type == TypeCircle || type == TypeText) {
        // Where the point fields sit in the single-line kinds.
        std::size_t fx = 4, fy = 5;
        if (kind == "sym") fx = 8, fy = 9;
        if (type == TypeText) fx = 9, fy = 10;
        while (reader.next(line)) {
            const Fields f(line);
            if (f.blank()) continue;
            // fy is the last coordinate field, so this one test covers both. A field that is
            // present but empty passes and reads as 0.
            if (!f.has(fy)) {
                ++unreadLines_;
                continue;
            }
            TextSetRecord& rec = records_.emplace_back();
            setCode(rec, f[1]);
            rec.datId = leadingInt(f[2]);
            rec.type = type;
            // Taken before addPoint below, so it is the index the new point will get. The extra
            // index is likewise read before its list grows.
            rec.firstPoint = xs_.size();
            rec.pointCount = 1;
            if (type == TypeText) {
                rec.extra = static_cast<uint32_t>(strs_.size());
                strs_.emplace_back(f[11]);
            } else if (type == TypeCircle) {
                rec.extra = static_cast<uint32_t>(radii_.size());
                radii_.push_back(leadingDouble(f[6]));
            }
            addPoint(leadingDouble(f[fx]) + x0, leadingDouble(f[fy]) + y0);
        }
        return;
    }

    std::optional<ArcLookup> lookup;
    // companion is declared earlier and so outlives the lookup built over its bytes.
    if (type == TypePolygon) lookup.emplace(std::string_view(*companion), x0, y0);
    TextSetRecord current;
    bool inFeature = false;
    // Closes the open feature; its point count is how far xs_ has grown since the header. A
    // feature that gained no points is dropped.
    auto finish = [&] {
        if (inFeature && xs_.size() > current.firstPoint) {
            current.pointCount = xs_.size() - current.firstPoint;
            records_.push_back(std::move(current));
        }
        inFeature = false;
    };
    while (reader.next(line)) {
        const Fields f(line);
        if (f.blank()) continue;
        const std::string_view first = f[1];
        // Decides between a header and a body row by the first field. In polygon files a "-" also
        // marks a body row, as it precedes the id of a line taken in reverse.
        const bool body = startsWithDigit(first) || (type == TypePolygon && first.starts_with('-'));
        if (!body) {
            finish();
            current = TextSetRecord{};
            setCode(current, first);
            current.datId = leadingInt(f[2]);
            current.type = type;
            current.lineTag = type == TypeLine ? lineTagOf(f[3]) : 0;
            current.firstPoint = xs_.size();
            inFeature = true;
            continue;
        }
        if (!inFeature) continue;  // no header yet: the points belong to no feature
        if (type == TypeLine) {
            // A row without a second field is passed over and not counted in unreadLines_.
            if (f.has(2)) addPoint(leadingDouble(f[1]) + x0, leadingDouble(f[2]) + y0);
        } else {
            const bool reversed = first.starts_with('-');
            const std::string_view id = reversed ? first.substr(1) : first;
            if (!id.empty()) lookup->append(id, reversed, xs_, ys_);
        }
    }
    // The last feature has no header after it to close it.
    finish();
}

std::string_view TextSet::str(const TextSetRecord& rec) const {
    // The type test matters because extra is 0 in points, lines and polygons, which would
    // otherwise return the first text of the set; in circles it indexes radii_.
    return rec.type == TypeText && rec.extra < strs_.size() ? std::string_view(strs_[rec.extra]) : std::string_view{};
}

double TextSet::radius(const TextSetRecord& rec) const {
    return rec.type == TypeCircle && rec.extra < radii_.size() ? radii_[rec.extra] : 0.0;
}

int64_t TextSet::copyPoints(std::size_t index, double* x, double* y, double* r, std::size_t capacity) const {
    if (index >= records_.size()) return -1;
    const TextSetRecord& rec = records_[index];
    // A record of 5 points with a capacity of 3 copies the first 3 and returns 3.
    const std::size_t n = std::min(rec.pointCount, capacity);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = rec.firstPoint + k;
        if (x) x[k] = xs_[at];
        if (y) y[k] = ys_[at];
        if (r) r[k] = radius(rec);
    }
    return static_cast<int64_t>(n);
}

}  // namespace dorn::readers::textset
