/*
 * Implements the helpers import procedures share: reporting errors, finding files, rewriting
 * polygon points, drawing colours and keeping the window responsive. An import typically feeds
 * converted points to one of the polygon writers, then calls FeatureDone after each figure and
 * stops when it returns true. Refusals are thrown as exceptions and turned into a message box by
 * ReportImportError. The polygon writers keep working buffers per thread, and the pump reads a
 * global abort flag.
 */
#include "app/import/import_support.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "app/startup/main_services.h"
#include "app/startup/modDB.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "common/rings/polygon_rings.h"
#include "common/ui/messagebox.h"
#include "common/vb/random.h"
#include "readers/common/polygon_points.h"

namespace dorn::modImport {

namespace fs = std::filesystem;

void ReportImportError(const std::exception& error) {
    if (auto* refusal = dynamic_cast<const ImportRefusal*>(&error)) {
        ShowMessage(refusal->what(), ui::Exclamation, modGlobal::MainTitle);
        return;
    }
    modFunc::ShowErrorMessage(error);
}

void RefuseEmptyImport(mapcontrol::IKelvra4& map, const std::vector<LayerEntry>& layers, std::int32_t group,
                       const std::string& path) {
    // One figure in one layer is enough to pass. Entries with an empty code are skipped, so a list
    // holding only a blank entry is refused, as is an empty one.
    for (const LayerEntry& layer : layers)
        if (!layer.Code.empty() && map.KvrGetLayDatCnt(layer.Code, group) > 0) return;
    throw ImportRefusal(path + "には取り込める図形がありません。");
}

std::string SkippedKindsMessage(const std::string& path, const std::vector<std::pair<std::string, std::int64_t>>& skipped) {
    if (skipped.empty()) return {};
    std::string text = "次のデータは取り込めないため取り込みませんでした。\n" + path;
    for (const auto& [kind, count] : skipped) text += "\n" + kind + " " + std::to_string(count) + " 件";
    return text;
}

std::string FourDigits(std::int32_t n) {
    std::string s = std::to_string(n);
    return s.size() < 4 ? std::string(4 - s.size(), '0') + s : s;
}

bool SystemDbScope::open() { return modDB::OpenDb(modDB::SystemDbPath(), db, modDB::ConnectString()); }

// The check covers a scope that was never opened or whose open left no database.
SystemDbScope::~SystemDbScope() {
    if (db) modDB::CloseDb(db);
}

bool IsFolderPath(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

namespace {

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wildcard match over bytes; a multi-byte character meets "?" only as one byte, which the
// patterns of the import kinds ("*.mif") never ask for.
bool matches(std::string_view pattern, std::string_view name) {
    // The star and mark positions remember the last "*" and where in the name its run ends, which
    // is all the backtracking needs.
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" takes one more byte and matching resumes behind it. With
            // "*.mif" and "a.b.MIF", the first dot matches but "b" fails against "m", so the star
            // grows until the second dot fits.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so the match holds only if nothing but stars was left in the
    // pattern.
    return p == pattern.size();
}

}  // namespace

std::vector<fs::path> ListFolderFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<fs::path> files;
    std::error_code ec;
    // The error code forms do not throw: a folder that cannot be opened gives an empty list, and
    // an error midway ends the listing with the files found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (matches(pattern, it->path().filename().string())) files.push_back(it->path());
    }
    // Letters in any case side by side, as a folder listing shows them.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string x = a.filename().string(), y = b.filename().string();
        const bool less = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                                       [](char p, char q) { return fold(p) < fold(q); });
        const bool more = std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(),
                                                       [](char p, char q) { return fold(p) < fold(q); });
        // Names equal but for case fall back to byte order, putting "A.mif" before "a.mif";
        // without this their order would depend on the directory listing.
        return less || (!more && x < y);
    });
    return files;
}

std::string LastPathElement(std::string_view path) { return modFile::GetFileName(path); }

namespace {
// The list as given, while the one written takes its place.
thread_local std::vector<double> givenX, givenY;
}  // namespace

void WritePolygonAsRead(std::vector<double>& x, std::vector<double>& y) {
    struct XY {
        double x, y;
    };
    // Kept between calls so that a run of polygons does not allocate for each one.
    thread_local std::vector<XY> list;
    const std::size_t n = std::min(x.size(), y.size());
    list.resize(n);
    for (std::size_t i = 0; i < n; ++i) list[i] = {x[i], y[i]};
    // A served polygon that returns to its first point nowhere is the one ring of a format
    // that leaves its closing point out, as the base maps do: it is that ring, so closed.
    if (n > 1 && rings::ClosesNowhere(static_cast<int>(n), [&](int i, int j) {
            return list[std::size_t(i)].x == list[std::size_t(j)].x && list[std::size_t(i)].y == list[std::size_t(j)].y;
        }))
        list.push_back(list.front());
    // The list may change length here, so x and y are resized from it afterwards, not from n.
    rings::RewriteRings(list);
    x.resize(list.size());
    y.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) x[i] = list[i].x, y[i] = list[i].y;
}

void WritePolygonAsOneRing(std::vector<double>& x, std::vector<double>& y) {
    std::vector<double>& gx = givenX;
    std::vector<double>& gy = givenY;
    // Swapping hands over the points without copying them and leaves x and y free for the output,
    // so the ring is read from one pair of vectors while the other is written.
    gx.swap(x);
    gy.swap(y);
    readers::PolygonArrays out(x, y);
    out.ring(gx, gy);
    out.finish();
}

namespace {

// Round half to even, as the program's CInt does.
std::int32_t nearest(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

std::int32_t rgb(std::int32_t r, std::int32_t g, std::int32_t b) { return r | (g << 8) | (b << 16); }

}  // namespace

std::int32_t RandomLineColour(const std::function<double()>& rnd) {
    // Declarators in one statement are evaluated left to right, which keeps red first; drawing
    // inside the call to rgb would leave the order open. A draw of 0.5 gives 127.5, rounded to the
    // even 128.
    const double r = rnd(), g = rnd(), b = rnd();
    return rgb(nearest(r * 255), nearest(g * 255), nearest(b * 255));
}

std::int32_t RandomAreaColour(const std::function<double()>& rnd) {
    const double r = rnd(), g = rnd(), b = rnd();
    // Half the range plus 127 keeps areas light: a draw of 0 gives 127 and one of 0.5 gives 191.
    return rgb(nearest(r * 128 + 127), nearest(g * 128 + 127), nearest(b * 128 + 127));
}

double DefaultRandom() { return vb::Rnd(); }

ImportPump::ImportPump(std::chrono::milliseconds interval) : interval_(interval), last_(Clock::now()) {}

void ImportPump::Pump() {
    const auto now = Clock::now();
    // The gap is measured before events run and last_ is read again after them, so time spent in
    // event handlers does not count as a gap. Without a Qt application the pump still counts and
    // times itself.
    longest_ = std::max<std::chrono::nanoseconds>(longest_, now - last_);
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    ++pumps_;
    last_ = Clock::now();
}

bool ImportPump::FeatureDone() {
    ++features_;
    // The clock is read on the next line anyway, so Tick can start a new run of 256 points.
    ticks_ = 0;
    if (Clock::now() - last_ >= interval_) Pump();
    if (FeatureObserver) FeatureObserver(features_);
    // Read last, so a stop requested by an event handled in this pump, or by the observer, takes
    // effect with this feature.
    return modGlobal::ImportAbortRequested;
}

}  // namespace dorn::modImport
