/*
 * Turns the text of a raster list or map CSV into CsvImage values. ReadCsvLines decodes a file
 * into UTF-8 lines, SplitFields cuts a line at its commas, and the two line readers pick fields by
 * position. MapCsvLayoutOf has to see the header line first, since ReadMapCsvLine needs the column
 * positions it chooses. A required field that is absent throws instead of counting as 0.
 */
#include "app/layers/rasters/modRasterCsv.h"

#include <fstream>
#include <sstream>

#include "app/startup/modFile.h"
#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modRasterCsv {
namespace {

const MapCsvLayout kLayouts[] = {
    {1, 19, 22, 31, 34, 47, 48, 51, 52},
    {2, 18, 21, 30, 33, 46, 47, 50, 51},
    {3, 18, 21, 30, 33, 46, 47, 50, 51},
    {4, 23, 26, 35, 38, 51, 52, 55, 56},
};

const std::string& field(const std::vector<std::string>& f, int i) {
    // The negative test comes first, because the cast would turn -1 into a huge index.
    if (i < 0 || static_cast<std::size_t>(i) >= f.size()) throw vb::Error(vb::SubscriptOutOfRange);
    return f[static_cast<std::size_t>(i)];
}

double number(const std::vector<std::string>& f, int i) { return vb::CDbl(field(f, i)); }

// Joins three neighbouring fields, degrees, minutes and seconds: 35, 30 and 36 give 35 + 0.5 +
// 0.01 = 35.51.
double angle(const std::vector<std::string>& f, int first) {
    return number(f, first) + number(f, first + 1) / 60 + number(f, first + 2) / 3600;
}

// The first n characters (not bytes) of a UTF-8 text.
std::string leadingChars(const std::string& s, std::size_t n) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are stepped over without
    // counting. A shorter text comes back whole.
    std::size_t i = 0;
    for (std::size_t count = 0; i < s.size() && count < n; ++count) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return s.substr(0, i);
}

// Without a match the path is returned as built, so a missing image can still be registered.
std::string resolved(const std::string& path) {
    const auto found = text::resolveNoCase(path);
    return found ? found->string() : path;
}

}  // namespace

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty fields are kept, so positions stay true: "a,,b" gives three fields, and an empty line
    // gives one empty field.
    while (true) {
        const auto comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

std::optional<MapCsvLayout> MapCsvLayoutOf(const std::string& headerLine) {
    const auto f = SplitFields(headerLine);
    // A header with a single field reads as an empty second heading and matches no layout.
    const std::string f1 = f.size() > 1 ? f[1] : std::string();
    if (f.size() == 65 && f1 == "本図・分図ﾌﾗｸﾞ") return kLayouts[0];
    if (f.size() == 73 && f1 == "図名(漢字)") return kLayouts[1];
    if (f.size() == 60 && f1 == "図名(漢字)") return kLayouts[2];
    if (f.size() == 133) return kLayouts[3];
    return std::nullopt;
}

CsvImage ReadMapCsvLine(const std::string& line, const MapCsvLayout& l, const std::string& csvDir) {
    const auto f = SplitFields(line);
    CsvImage img;
    const std::string& sheet = field(f, 0);
    img.a1 = angle(f, l.lat1);
    img.b1 = angle(f, l.lon1);
    img.a2 = angle(f, l.lat2);
    img.b2 = angle(f, l.lon2);
    img.pixels = std::array<double, 4>{number(f, l.px1), number(f, l.py1), number(f, l.px2), number(f, l.py2)};
    // The directory is joined as it stands and must end in a separator. Sheet "ABCD12" becomes
    // "ABCD/ABCD12.TIF" below it.
    img.path = resolved(modFile::NativePath(csvDir) + leadingChars(sheet, 4) + "/" + sheet + ".TIF");
    return img;
}

CsvImage ReadListLine(const std::string& line, const std::string& listDir) {
    const auto f = SplitFields(line);
    if (f.size() < 5) throw vb::Error(vb::SubscriptOutOfRange);
    CsvImage img;
    img.path = resolved(modFile::NativePath(listDir) + modFile::NativePath(f[0]));
    img.a1 = number(f, 1);
    img.b1 = number(f, 2);
    img.a2 = number(f, 3);
    img.b2 = number(f, 4);
    // Pixel positions are fields 7 to 10; a line with eight to ten fields throws, while one with
    // five to seven simply has none.
    if (f.size() > 7) img.pixels = std::array<double, 4>{number(f, 7), number(f, 8), number(f, 9), number(f, 10)};
    return img;
}

std::vector<std::string> ReadCsvLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw vb::Error(vb::FileNotFound);
    std::ostringstream all;
    all << in.rdbuf();
    const std::string utf8 = text::cp932ToUtf8Lossy(all.str());
    std::vector<std::string> lines;
    std::string line;
    for (char c : utf8) {
        if (c == '\n') {
            // Binary reading keeps the carriage return of a Windows line end, so it is removed
            // here. Blank lines stay in the result as empty strings.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace dorn::modRasterCsv
