#include "app/printobjects/objects/picture_cache.h"

#include <QImageReader>

#include <list>
#include <system_error>

namespace dorn::printobjects {

namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path path;
    std::uintmax_t size = 0;
    fs::file_time_type time;
    QImage image;
};

// The most recently used first; a layout holds few pictures.
constexpr std::size_t kKept = 32;

std::list<Entry>& entries() {
    static std::list<Entry> list;
    return list;
}

}  // namespace

QImage LoadPicture(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return {};
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {};
    const fs::file_time_type time = fs::last_write_time(path, ec);
    if (ec) return {};
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->path != path) continue;
        if (it->size == size && it->time == time) {
            list.splice(list.begin(), list, it);
            return list.front().image;
        }
        list.erase(it);
        break;
    }
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(false);
    QImage image = reader.read();  // null when it cannot be decoded, kept so as not to try again
    list.push_front({path, size, time, image});
    if (list.size() > kKept) list.pop_back();
    return image;
}

void ClearPictureCache() { entries().clear(); }

}  // namespace dorn::printobjects
