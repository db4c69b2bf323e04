/*
 * Looks up folders and names for the control and turns what goes wrong into numbered errors.
 * ListFolder splits a folder's entries into folders and files, passes only the files through
 * matchPattern, and returns sorted paths; DisplayName reduces a path to its last component. Both
 * report trouble the same way: a Failure is built from its number, appended with LogError, and
 * signalled by the return value.
 */
#include "picturelist/m_Filmo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QString>

#include "common/vb/error.h"

namespace dorn::picturelist::m_Filmo {

namespace fs = std::filesystem;

namespace {

// Starts with one default entry, so back() in lastError has something to return before anything is
// logged. A later push_back may move the entries, so a reference to an entry must not be kept
// across LogError.
std::vector<ErrorEntry>& log() {
    static std::vector<ErrorEntry> entries(1);
    return entries;
}

// Case-folded code points, so that '?' stands for one character of any script.
std::u32string folded(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toCaseFolded().toStdU32String();
}

// Both views must already be case-folded, as the comparison is exact. For "*b" against "abb" the
// star takes 'a', the first 'b' matches but leaves a 'b' over, so the star takes that one too and
// the last 'b' completes the match.
bool match(std::u32string_view p, std::u32string_view n) {
    // Iterative match with one back-track point for the last '*'.
    size_t pi = 0, ni = 0, star = std::u32string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u32string_view::npos) {
            // Only the last star needs retrying: it takes one more character and matching restarts
            // just after it.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

// Entries whose names start with a dot are hidden on this platform, as hidden files were
// left out of the directory search.
bool hidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// Names that differ only in case are equal to the first comparison, so byte order decides: "A.bmp"
// comes before "a.bmp". Without this their order could vary with the order of the directory read.
bool byName(const std::string& a, const std::string& b) {
    const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

const std::vector<ErrorEntry>& errorLog() { return log(); }

void resetErrorLog() { log().assign(1, ErrorEntry{}); }

void LogError(std::int32_t code, const std::string& text) { log().push_back(ErrorEntry{code, text}); }

const ErrorEntry& lastError() { return log().back(); }

Failure failure(std::int32_t number) { return Failure{number, vb::errorDescription(number)}; }

Failure missingPathError(const std::string& path) {
    std::error_code ec;
    fs::path p(path);
    // A bare name such as "a.bmp" has an empty parent and so counts as a missing file; a root path
    // stands for its own folder.
    const fs::path parent = p.has_relative_path() ? p.parent_path() : p;
    if (!parent.empty() && !fs::is_directory(parent, ec)) return failure(vb::PathNotFound);
    return failure(vb::FileNotFound);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool matchPattern(std::string_view pattern, std::string_view name) {
    const std::u32string p = folded(pattern), n = folded(name);
    if (match(p, n)) return true;
    // "name.*" also finds "name": the extension may be missing.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, U".*") == 0 && n.find(U'.') == std::u32string::npos)
        return match(std::u32string_view(p).substr(0, p.size() - 2), n);
    return false;
}

std::int32_t ListFolder(const std::string& folder, const std::string& pattern, bool withFolders,
                        std::vector<std::string>& out) {
    out.clear();
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    std::error_code ec;
    if (base.empty() || !fs::is_directory(fs::path(base), ec)) {
        const Failure f = failure(vb::PathNotFound);
        LogError(f.number, f.description);
        return f.number;
    }
    std::vector<std::string> folders, files;
    fs::directory_iterator it(fs::path(base), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (hidden(name)) continue;
        // A code of its own for each entry: one whose type cannot be read is skipped, while ec
        // stays clear and the listing goes on.
        std::error_code e2;
        if (it->is_directory(e2)) {
            if (withFolders) folders.push_back(name);
        } else if (it->is_regular_file(e2) && matchPattern(pattern, name)) {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    for (const auto& n : folders) out.push_back(base + n);
    for (const auto& n : files) out.push_back(base + n);
    if (ec) {
        const Failure f = failure(vb::PathFileAccess);
        LogError(f.number, f.description);
        return f.number;
    }
    return 0;
}

std::string DisplayName(const std::string& path) {
    if (path.empty()) return "";
    std::error_code ec;
    fs::path p(path);
    if (!fs::exists(p, ec)) {
        const Failure f = missingPathError(path);
        LogError(f.number, f.description);
        return "";
    }
    // A folder written with a closing separator is still named by its last component.
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s).filename().string();
}

}  // namespace dorn::picturelist::m_Filmo
