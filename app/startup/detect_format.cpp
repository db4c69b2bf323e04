/*
 * Names the kind of map data a path stands for, or gives an empty string when it finds none. The
 * path is first stripped of quotes and, unless it contains a comma, matched to something that
 * exists on disk. Then the last part of the path decides: with a dot in it the extension is looked
 * up in a table, without one the name is compared with the patterns of known data folders.
 */
#include "app/startup/detect_format.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "app/startup/modFile.h"
#include "app/startup/modGlobal.h"
#include "common/text/filename.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"

namespace dorn::modImport {
namespace {

struct ExtensionKind {
    std::string_view extension;
    std::string_view kind;
};

constexpr ExtensionKind kExtensions[] = {
    {"sim", "SIMA"}, {"dm", "DM"},     {"dmf", "SIMADM"}, {"dxf", "DXF"},   {"shp", "SHP"},
    {"htf", "HTF"},  {"txt", "DNK"},   {"mif", "MIF"},    {"tem", "S1Km"},  {"sem", "S250m"},
    {"mem", "S50M"}, {"lem", "S5M"},   {"p21", "SXF"},    {"kvp", "kvp"},
};

// The exact spelling is tried first, and the error_code overload turns a file system error into
// "not found" instead of an exception.
bool exists(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    // Data sets written on Windows name their files without regard to case.
    return text::resolveNoCase(path).has_value();
}

// Characters from..from+count of the name, counted in characters as the run time does.
std::string mid(const std::string& s, std::size_t from, std::size_t count) {
    // A range that runs past the end is cut short, and one that starts there gives an empty
    // string.
    auto chars = vb::characters(s);
    std::string out;
    for (std::size_t i = from; i < chars.size() && i < from + count; ++i) out += chars[i];
    return out;
}

// The tests run in order and a later match replaces an earlier one. 533945 is six digits and stays
// 河川基盤, because its third and fourth characters are numeric too; 09LD123 has digits, letters and
// three closing digits and gives 数値地図2500.
std::string folderKind(const std::string& name) {
    const std::size_t len = vb::characters(name).size();
    const bool numeric = vb::IsNumeric(name);
    auto first2 = mid(name, 0, 2);
    auto chars34 = mid(name, 2, 2);
    auto last3 = len >= 3 ? mid(name, len - 3, 3) : name;
    auto last1 = len >= 1 ? mid(name, len - 1, 1) : name;
    std::string kind;
    if (len == 6 && numeric) kind = "河川基盤";
    if (vb::IsNumeric(first2) && !vb::IsNumeric(chars34) && vb::IsNumeric(last3)) kind = "数値地図2500";
    if (len == 5 && numeric) kind = "数値地図25000";
    // Text-set folders are named like 12ab3: two digits, two letters, a digit.
    if (len == 5 && !numeric && vb::IsNumeric(first2) && vb::IsNumeric(last1)) kind = "SDF";
    return kind;
}

}  // namespace

// The caller's path is changed as well: it loses its quotes, and it takes the resolved or slashed
// spelling once that one is known to exist.
std::string DetectFormat(std::string& path) {
    std::erase(path, '"');
    // Text with a comma skips the existence checks and is judged by its ending alone.
    if (path.find(',') == std::string::npos) {
        if (!path.empty() && path[0] == '.') {
            auto resolved = modFile::CanonicalizePath((modGlobal::AppPath() / path).string(), "");
            if (!exists(resolved)) return {};
            path = resolved;
        } else if (path.empty()) {
            return {};
        } else if (!exists(path)) {
            // A path written with "\" separators names the same file here with "/".
            std::string slashed = path;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (slashed == path || !exists(slashed)) return {};
            path = slashed;
        }
    }
    const std::string name = modFile::SplitPath(path);
    if (name.find('.') != std::string::npos) {
        const std::string ext = modFile::GetExtension(path);
        // The extension xml does not settle the kind, so a second detection takes the path itself.
        if (ext == "xml") return modFile::DetectXmlKind(path);
        for (const auto& e : kExtensions)
            if (ext == e.extension) return std::string(e.kind);
        // A dotted name with an unlisted extension ends here and is not tried against the folder
        // patterns.
        return {};
    }
    return folderKind(name);
}

}  // namespace dorn::modImport
