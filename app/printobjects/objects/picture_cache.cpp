#include "app/printobjects/objects/picture_cache.h"

#include <QImageReader>

#include <cmath>
#include <list>
#include <system_error>

namespace dorn::printobjects {

namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path path;
    std::uintmax_t size = 0;
    fs::file_time_type time;
    QSize asked;
    bool keepAspect = true;
    QImage image;
};

// The most recently used first; a layout holds few pictures.
constexpr std::size_t kKept = 32;

std::list<Entry>& entries() {
    static std::list<Entry> list;
    return list;
}

double pixelsOf(QSize s) { return double(s.width()) * s.height(); }

// The most pixels the reader decodes, at four bytes a pixel; 0 for no limit.
double pixelsAllowed() { return QImageReader::allocationLimit() * (1024.0 * 1024.0 / 4); }

// The size to read a picture of the given size at, empty for its own: never larger than it
// is, nor than the reader's limit takes. A picture over the limit is refused whole; the JPEG
// reader reads a half, a quarter or an eighth of it without the whole, so such a picture is
// read at the largest of those within the limit, or smaller.
QSize readSize(QSize native, QSize drawnAt, bool keepAspect) {
    if (!native.isValid()) return {};
    QSize want = native;
    if (drawnAt.isValid() && !drawnAt.isEmpty() &&
        (native.width() > drawnAt.width() || native.height() > drawnAt.height()))
        want = keepAspect ? native.scaled(drawnAt, Qt::KeepAspectRatio) : native.boundedTo(drawnAt);
    const double allowed = pixelsAllowed();
    if (allowed > 0 && pixelsOf(native) > allowed) {
        int d = 2;
        while (d < 8 && pixelsOf(native / d) > allowed) d *= 2;
        const QSize most = native / d;
        if (want.width() > most.width() || want.height() > most.height()) want = want.scaled(most, Qt::KeepAspectRatio);
    }
    want = QSize(std::max(1, want.width()), std::max(1, want.height()));
    return want == native ? QSize() : want;
}

QImage decode(const fs::path& path, QSize drawnAt, bool keepAspect) {
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(false);
    if (const QSize scaled = readSize(reader.size(), drawnAt, keepAspect); scaled.isValid())
        reader.setScaledSize(scaled);
    return reader.read();
}

}  // namespace

QSize DrawnSize(double widthTwips, double heightTwips, int dpi) {
    dpi = std::max(dpi, 300);
    const auto px = [dpi](double twips) { return static_cast<int>(std::ceil(std::abs(twips) * dpi / 1440.0)); };
    return {std::max(1, px(widthTwips)), std::max(1, px(heightTwips))};
}

QImage LoadPicture(const fs::path& path, QSize drawnAt, bool keepAspect) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return {};
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {};
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return {};
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->path != path || it->asked != drawnAt || it->keepAspect != keepAspect) continue;
        if (it->size == size && it->time == time) {
            list.splice(list.begin(), list, it);
            return list.front().image;
        }
        list.erase(it);
        break;
    }
    // Null when it cannot be decoded, kept so as not to try again.
    QImage image = decode(path, drawnAt, keepAspect);
    list.push_front({path, size, time, drawnAt, keepAspect, image});
    if (list.size() > kKept) list.pop_back();
    return image;
}

std::string PictureProblem(const fs::path& path) {
    std::error_code ec;
    const std::string shown = "\r\n" + path.string();
    if (path.empty() || !fs::is_regular_file(path, ec)) return "画像ファイルが見つかりません。" + shown;
    QImageReader reader(QString::fromStdString(path.string()));
    if (!reader.canRead()) return "画像ファイルとして読み込めません。" + shown;
    const QSize native = reader.size();
    // Read small: only whether it decodes at all is asked here.
    if (const QSize scaled = readSize(native, QSize(256, 256), true); scaled.isValid()) reader.setScaledSize(scaled);
    if (!reader.read().isNull()) return {};
    if (const double allowed = pixelsAllowed(); allowed > 0 && native.isValid() && pixelsOf(native) > allowed)
        return "画像が大きすぎるため読み込めません（" + std::to_string(native.width()) + " × " +
               std::to_string(native.height()) + " ピクセル）。" + shown;
    return "画像ファイルとして読み込めません。" + shown;
}

void ClearPictureCache() { entries().clear(); }

}  // namespace dorn::printobjects
