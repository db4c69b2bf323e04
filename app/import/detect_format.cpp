/*
 * Decides from a path's name what kind of data it is and which import settings that kind starts
 * from. DetectFormat first settles on a path that exists, then goes by the extension when the last
 * name holds a dot and by the pattern of digits when it does not. FolderNameFits tests one given
 * kind on the same breakdown of the name, made by parts. UnopenableReason words the case of no
 * kind for the user, and PresetImportOptions writes straight into the settings of modGlobal.
 */
#include "app/import/detect_format.h"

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

// Compared exactly with what GetExtension returns, so an entry has no dot. xml is missing here
// because DetectFormat hands it to DetectXmlKind before it reaches the table.
constexpr ExtensionKind kExtensions[] = {
    {"sim", "SIMA"}, {"dm", "DM"},     {"dmf", "SIMADM"}, {"dxf", "DXF"},   {"shp", "SHP"},
    {"htf", "HTF"},  {"txt", "DNK"},   {"mif", "MIF"},    {"tem", "S1Km"},  {"sem", "S250m"},
    {"mem", "S50M"}, {"lem", "S5M"},   {"p21", "SXF"},    {"kvp", "kvp"},
};

bool exists(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    // Data sets written on Windows name their files without regard to case.
    return text::resolveNoCase(path).has_value();
}

// Characters from..from+count of the name, counted in characters as the run time does.
std::string mid(const std::string& s, std::size_t from, std::size_t count) {
    auto chars = vb::characters(s);
    std::string out;
    for (std::size_t i = from; i < chars.size() && i < from + count; ++i) out += chars[i];
    return out;
}

// The parts of a folder name the kind rules look at.
struct FolderName {
    std::size_t length;
    bool numeric;
    bool first2Numeric, chars34Numeric, last3Numeric, last1Numeric;
};

// Counts characters, not bytes, and tests a name of fewer than three characters whole for
// last3Numeric. 12ab3 is cut into 12, ab, ab3 and 3, so only first2Numeric and last1Numeric are
// true.
FolderName parts(const std::string& name) {
    const std::size_t len = vb::characters(name).size();
    return {len,
            vb::IsNumeric(name),
            vb::IsNumeric(mid(name, 0, 2)),
            vb::IsNumeric(mid(name, 2, 2)),
            vb::IsNumeric(len >= 3 ? mid(name, len - 3, 3) : name),
            vb::IsNumeric(len >= 1 ? mid(name, len - 1, 1) : name)};
}

bool riverBaseMap(const FolderName& n) { return n.length == 6 && n.numeric; }
bool digitalMap25000(const FolderName& n) { return n.length == 5 && n.numeric; }
// Text-set folders are named like 12ab3: two digits, two letters, a digit.
bool textSet(const FolderName& n) { return n.length == 5 && !n.numeric && n.first2Numeric && n.last1Numeric; }

// A later match overwrites an earlier one, so the order of the tests settles a name that fits two.
// 523945 passes the first and fails the second, as its 39 is numeric; 12ab345 passes only the
// second, being seven characters long.
std::string folderKind(const std::string& name) {
    const FolderName n = parts(name);
    std::string kind;
    if (riverBaseMap(n)) kind = "河川基盤";
    if (n.first2Numeric && !n.chars34Numeric && n.last3Numeric) kind = "数値地図2500";
    if (digitalMap25000(n)) kind = "数値地図25000";
    if (textSet(n)) kind = "SDF";
    return kind;
}

}  // namespace

std::string DetectFormat(std::string& path) {
    std::erase(path, '"');
    if (path.find(',') == std::string::npos) {
        if (!path.empty() && path[0] == '.') {
            // path is replaced only when the resolved one exists. Otherwise the caller keeps the
            // relative path, which UnopenableReason joins to AppPath once more.
            auto resolved = modFile::CanonicalizePath((modGlobal::AppPath() / modFile::NativePath(path)).string(), "");
            if (!exists(resolved)) return {};
            path = resolved;
        } else if (path.empty()) {
            return {};
        } else if (!exists(path)) {
            // A path written with "\" separators names the same file here with "/"; only
            // tried when the path as written names nothing.
            std::string slashed = path;
            std::replace(slashed.begin(), slashed.end(), '\\', '/');
            if (slashed == path || !exists(slashed)) return {};
            path = slashed;
        }
    }
    const std::string name = modFile::SplitPath(path);
    // A dot anywhere in the last name leads to the extension rules, for a folder too, so the
    // folder kinds need a name without one.
    if (name.find('.') != std::string::npos) {
        const std::string ext = modFile::GetExtension(path);
        if (ext == "xml") return modFile::DetectXmlKind(path);
        for (const auto& e : kExtensions)
            if (ext == e.extension) return std::string(e.kind);
        return {};
    }
    return folderKind(name);
}

std::string UnopenableReason(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string slashed = modFile::NativePath(path);
    const bool relative = !path.empty() && path[0] == '.';
    // lexically_normal folds the dots in the text alone, so a path that does not exist can still
    // be shown.
    const fs::path shown = (relative ? modGlobal::AppPath() / slashed : fs::path(slashed)).lexically_normal();
    if (path.find(',') != std::string::npos) return path + "\r\nはテキストセットのフォルダの並びではありません。";
    if (fs::is_directory(shown, ec))
        return shown.string() + "\r\nは取り込める種類のフォルダではありません（フォルダ名で種類を判定します）。";
    // Ignores case as exists does, so a file found under other letters is reported as unsupported,
    // not as missing.
    if (fs::exists(shown, ec) || text::resolveNoCase(shown).has_value())
        return shown.string() + "\r\nは開くことのできない種類のファイルです。";
    return shown.string() + "\r\nが見つかりません。";
}

bool FolderNameFits(const std::string& name, const std::string& kind) {
    const FolderName n = parts(name);
    if (kind == "河川基盤") return riverBaseMap(n);
    if (kind == "数値地図25000") return digitalMap25000(n);
    // Digits in the third and fourth place are accepted here but not in folderKind: 1234b567 fits,
    // though DetectFormat gives it no kind.
    if (kind == "数値地図2500") return !n.numeric && n.first2Numeric && n.last3Numeric;
    if (kind == "SDF") return textSet(n);
    return false;
}

bool IsFolderKind(const std::string& kind) {
    return kind == "河川基盤" || kind == "数値地図2500" || kind == "数値地図25000" || kind == "SDF";
}

bool PresetImportOptions(const std::string& kind) {
    namespace G = modGlobal;
    if (kind == "河川基盤") {
        G::ImportDatumIsWorld = 0;
        // The preset is 0, so the user is asked only when the project's datum is 1.
        return G::ProjDatum == 1;
    }
    if (kind == "数値地図2500" || kind == "SDF") {
        G::ImportDatumIsWorld = 1;
        // ImportCoordType keeps its earlier value here; the next branch sets it.
        return false;
    }
    if (kind == "数値地図25000" || kind == "JPGIS") {
        G::ImportDatumIsWorld = 1;
        G::ImportCoordType = 0;
        return false;
    }
    // The remaining kinds start from the project's datum. S1Km is asked about only when that is 1,
    // DXF in either case.
    G::ImportDatumIsWorld = G::ProjDatum;
    if (kind == "S1Km" || kind == "S250m" || kind == "S50M" || kind == "S5M" || kind == "S10m" || kind == "HTF")
        return G::ProjDatum == 1;
    return true;
}

}  // namespace dorn::modImport
