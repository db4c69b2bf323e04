/*
 * Gives the layout editor its shared helpers, chiefly for temporary picture copies.
 * CopyPictureToTemp names a copy by time stamp, lets FreeStampName find a free name and records
 * the result in one process-wide list; TempPictureCopies shows that list, and
 * RemoveTempPictureCopies deletes its files and empties it. The rest are small independent helpers
 * for a menu, an index check and drawing failures that are logged once.
 */
#include "app/printobjects/objects/print_routines.h"

#include <QCursor>
#include <QMenu>
#include <QtGlobal>

#include <set>
#include <system_error>
#include <utility>

#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modFunc {

std::string MakeTimeStamp(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyyMMddHmmss")).toStdString();
}

QAction* ShowSubMenuAtCursor(QMenu& menu) { return menu.exec(QCursor::pos()); }

}  // namespace dorn::modFunc

namespace dorn::printobjects {

namespace fs = std::filesystem;

namespace {
std::vector<fs::path>& copies() {
    static std::vector<fs::path> list;
    return list;
}
}  // namespace

fs::path FreeStampName(const fs::path& dir, const std::string& stamp, const std::string& ext) {
    std::error_code ec;
    fs::path p = dir / fs::path(stamp + ext);
    // exists follows a link, so a link whose target is gone looks free; is_symlink catches it and
    // the name is passed over.
    for (int n = 1; fs::exists(p, ec) || fs::is_symlink(p, ec); ++n) p = dir / fs::path(stamp + "_" + std::to_string(n) + ext);
    return p;
}

std::optional<fs::path> CopyPictureToTemp(const fs::path& source, const QDateTime& now) {
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return std::nullopt;
    const fs::path dir = fs::path(modGlobal::PrintImgDir) / "temp";
    fs::create_directories(dir, ec);
    const std::string ext = QString::fromStdString(source.extension().string()).toLower().toStdString();
    // Taken once for all attempts. A second picture of the same type chosen within the same second
    // gets the same stamp, and so the suffix _1.
    const std::string stamp = modFunc::MakeTimeStamp(now);
    // copy_file without overwrite refuses a name taken meanwhile: try the next one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = FreeStampName(dir, stamp, ext);
        ec.clear();
        if (fs::copy_file(source, target, fs::copy_options::none, ec)) {
            copies().push_back(target);
            return target;
        }
        if (!fs::exists(target)) return std::nullopt;  // a failure other than a taken name
    }
    return std::nullopt;
}

const std::vector<fs::path>& TempPictureCopies() { return copies(); }

void RemoveTempPictureCopies() {
    std::error_code ec;
    for (const fs::path& p : copies()) fs::remove(p, ec);
    copies().clear();
}

bool RefuseNegativeIndex(int first, int second) {
    if (first >= 0 && second >= 0) return false;
    ShowMessage(vb::errorDescription(vb::SubscriptOutOfRange), ui::Critical);
    return true;
}

bool LogDrawFailure(const std::string& className, const std::string& message) {
    static std::set<std::pair<std::string, std::string>> logged;
    // emplace reports false when this pair of class and message is already in the set, which lasts
    // as long as the program runs.
    if (!logged.emplace(className, message).second) return false;
    qWarning("%s: drawing step skipped: %s", className.c_str(), message.c_str());
    return true;
}

}  // namespace dorn::printobjects
