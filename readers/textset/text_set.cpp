#include "readers/textset/text_set.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "readers/textset/arc_lookup.h"
#include "readers/textset/textset_fields.h"

namespace dorn::readers::textset {

namespace fs = std::filesystem;

int16_t typeOfKind(std::string_view kind) {
    if (kind == "pnt" || kind == "sym") return TypePoint;
    if (kind == "arc") return TypeLine;
    if (kind == "pgn") return TypePolygon;
    if (kind == "cir") return TypeCircle;
    if (kind == "str") return TypeText;
    return TypeUnknown;
}

namespace {

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) return std::nullopt;
    content.resize(static_cast<std::size_t>(size));
    in.seekg(0, std::ios::beg);
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (!in && !in.eof()) return std::nullopt;
    content.resize(static_cast<std::size_t>(in.gcount()));
    return content;
}

bool startsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The last count characters of a CP932 text, and the text without them.
std::string_view lastChars(std::string_view s, std::size_t count) {
    const auto starts = cp932CharStarts(s);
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
    while (start <= utf8.size()) {
        std::size_t sep = utf8.find_first_of("\\/", start);
        if (sep == std::string::npos) sep = utf8.size();
        const std::string part = utf8.substr(start, sep - start);
        start = sep + 1;
        if (part.empty() || part == ".") continue;
        if (auto found = text::findFileNoCase(path, part))
            path = *found;
        else
            path /= part;
    }
    return path;
}

int32_t lineTagOf(std::string_view lineClass) {
    const int32_t n = leadingInt(lineClass);
    if (n < 113) return n == 6 ? 1 : 0;
    return lineClass.size() >= 7 && lineClass[6] == '1' ? 1 : 0;
}

int32_t rgbOf(std::string_view r, std::string_view g, std::string_view b) {
    auto low8 = [](std::string_view f) { return static_cast<uint32_t>(leadingInt(f)) & 0xFFu; };
    return static_cast<int32_t>(low8(r) | (low8(g) << 8) | (low8(b) << 16));
}

}  // namespace

int32_t TextSet::open(const std::string& filePath) {
    layers_.clear();
    records_.clear();
    xs_.clear();
    ys_.clear();
    rs_.clear();

    const std::size_t cut = filePath.find_last_of("\\/");
    const fs::path folder = cut == std::string::npos ? fs::path() : fs::path(filePath.substr(0, cut));
    const std::string name = cut == std::string::npos ? filePath : filePath.substr(cut + 1);
    const std::string indexName = name + ".txt";
    const fs::path indexPath = text::findFileNoCase(folder, indexName).value_or(folder / indexName);
    const auto index = readWholeFile(indexPath);
    if (!index) return -1;

    const auto lines = splitLines(*index);
    if (lines.size() >= 7) {
        const std::string_view zoneLine = lines[6];
        const std::size_t comma = zoneLine.find(',');
        const int32_t zone = comma == std::string_view::npos ? 0 : leadingInt(zoneLine.substr(0, comma));
        zoneNo_ = static_cast<int16_t>(std::clamp<int32_t>(zone, INT16_MIN, INT16_MAX));
    }
    for (std::size_t i = 10; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view component = line.substr(lastComponentStart(line));
        const auto starts = cp932CharStarts(component);
        if (starts.size() < 2 || component.find('.', starts[1]) == std::string_view::npos) continue;
        const std::string kind = asciiLower(lastChars(line, 3));
        TextSetLayer layer;
        layer.code = std::string(withoutLastChars(component, 4));
        layer.type = typeOfKind(kind);
        layers_.push_back(std::move(layer));
        readMemberFile(memberPath(folder, line), kind);
    }

    const auto tablePath = text::findFileNoCase(folder, "layer.txt");
    const auto table = tablePath ? readWholeFile(*tablePath) : std::nullopt;
    if (!table) return -1;
    readLayerTable(*table);
    return 0;
}

void TextSet::readLayerTable(std::string_view content) {
    std::unordered_map<std::string_view, std::vector<std::size_t>> byCode;
    for (std::size_t i = 0; i < layers_.size(); ++i) byCode[layers_[i].code].push_back(i);
    for (std::string_view line : splitLines(content)) {
        const Fields f(line);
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

void TextSet::addPoint(double x, double y, double r) {
    xs_.push_back(x);
    ys_.push_back(y);
    rs_.push_back(r);
}

void TextSet::readMemberFile(const fs::path& path, std::string_view kind) {
    const auto content = readWholeFile(path);
    if (!content) return;
    const int16_t type = typeOfKind(kind);
    if (type == TypeUnknown) return;
    const auto lines = splitLines(*content);
    if (lines.empty()) return;
    const Fields header(lines[0]);
    const double x0 = leadingDouble(header[8]), y0 = leadingDouble(header[9]);

    std::optional<std::string> companion;
    if (type == TypePolygon) {
        std::string arcName = path.filename().string();
        arcName.replace(arcName.size() - std::min<std::size_t>(3, arcName.size()), 3, "arc");
        const auto arcPath = text::findFileNoCase(path.parent_path(), arcName);
        if (arcPath) companion = readWholeFile(*arcPath);
        if (!companion) return;
    }

    // Where the point fields sit in the single-line kinds.
    std::size_t fx = 4, fy = 5;
    if (kind == "sym") fx = 8, fy = 9;
    if (type == TypeText) fx = 9, fy = 10;

    if (type == TypePoint || type == TypeCircle || type == TypeText) {
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const Fields f(lines[i]);
            if (f.blank() || !f.has(fy)) continue;
            TextSetRecord rec;
            rec.code = std::string(f[1]);
            rec.datId = leadingInt(f[2]);
            rec.type = type;
            if (type == TypeText) rec.str = std::string(f[11]);
            rec.firstPoint = xs_.size();
            rec.pointCount = 1;
            addPoint(leadingDouble(f[fx]) + x0, leadingDouble(f[fy]) + y0,
                     type == TypeCircle ? leadingDouble(f[6]) : 0.0);
            records_.push_back(std::move(rec));
        }
        return;
    }

    std::optional<ArcLookup> lookup;
    if (type == TypePolygon) lookup.emplace(*companion, x0, y0);
    std::optional<TextSetRecord> current;
    auto finish = [&] {
        if (current && xs_.size() > current->firstPoint) {
            current->pointCount = xs_.size() - current->firstPoint;
            records_.push_back(std::move(*current));
        }
        current.reset();
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Fields f(lines[i]);
        if (f.blank()) continue;
        const std::string_view first = f[1];
        const bool body = startsWithDigit(first) || (type == TypePolygon && first.starts_with('-'));
        if (!body) {
            finish();
            current.emplace();
            current->code = std::string(first);
            current->datId = leadingInt(f[2]);
            current->type = type;
            current->lineTag = type == TypeLine ? lineTagOf(f[3]) : 0;
            current->firstPoint = xs_.size();
            continue;
        }
        if (!current) continue;  // no header yet: the points belong to no feature
        if (type == TypeLine) {
            if (f.has(2)) addPoint(leadingDouble(f[1]) + x0, leadingDouble(f[2]) + y0, 0.0);
        } else {
            const bool reversed = first.starts_with('-');
            const std::string_view id = reversed ? first.substr(1) : first;
            if (!id.empty() && lookup->append(id, reversed, xs_, ys_)) rs_.resize(xs_.size(), 0.0);
        }
    }
    finish();
}

int64_t TextSet::copyPoints(std::size_t index, double* x, double* y, double* r, std::size_t capacity) const {
    if (index >= records_.size()) return -1;
    const TextSetRecord& rec = records_[index];
    const std::size_t n = std::min(rec.pointCount, capacity);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t at = rec.firstPoint + k;
        if (x) x[k] = xs_[at];
        if (y) y[k] = ys_[at];
        if (r) r[k] = rec.type == TypeCircle ? rs_[at] : 0.0;
    }
    return static_cast<int64_t>(n);
}

}  // namespace dorn::readers::textset
