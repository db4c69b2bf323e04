#include "readers/gmap/gmap_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "common/text/filename.h"
#include "readers/gmap/htf_file.h"
#include "readers/gmap/mif_file.h"
#include "readers/gmap/txt_file.h"

namespace dorn::readers::gmap {

namespace {

// A whole file as bytes: mapped when it is a regular file (big MIF pairs are read once,
// front to back), read otherwise.
class FileBytes {
public:
    // The file stays the caller's to close.
    explicit FileBytes(int fd) {
        if (fd < 0) return;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                ::madvise(p, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
                map_ = p;
                size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        if (!map_) {
            char buf[65536];
            ssize_t n;
            ::lseek(fd, 0, SEEK_SET);
            while ((n = ::read(fd, buf, sizeof buf)) > 0) copy_.append(buf, static_cast<std::size_t>(n));
            if (n < 0) return;
        }
        ok_ = true;
    }
    ~FileBytes() {
        if (map_) ::munmap(map_, size_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    bool ok() const { return ok_; }
    std::string_view bytes() const {
        return map_ ? std::string_view(static_cast<const char*>(map_), size_) : std::string_view(copy_);
    }

private:
    void* map_ = nullptr;
    std::size_t size_ = 0;
    std::string copy_;
    bool ok_ = false;
};

// The companion of a MIF file: its name without the last three characters, then "mid",
// looked up without regard to case since data sets come from Windows.
std::optional<std::filesystem::path> companionOf(const std::filesystem::path& mif) {
    std::string name = mif.string();
    if (name.size() < 3) return std::nullopt;
    name.resize(name.size() - 3);
    name += "mid";
    return text::resolveNoCase(name);
}

}  // namespace

bool GmapReader::init() {
    model_.clear();
    return true;
}

GmapReader::~GmapReader() { closeFile(); }

bool GmapReader::openFile(const std::filesystem::path& path) {
    path_ = path;
    closeFile();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

bool GmapReader::readFile() {
    init();
    error_.clear();
    const std::string name = path_.string();
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    const bool htf = text::equalsNoCase(extension, "HTF");
    const bool txt = text::equalsNoCase(extension, "TXT");
    const bool mif = text::equalsNoCase(extension, "MIF");
    if (!htf && !txt && !mif) {
        error_ = "not an HTF, TXT or MIF file";
        return false;
    }
    if (fd_ < 0) {
        error_ = "no file is open";
        return false;
    }
    const FileBytes file(fd_);
    if (!file.ok()) {
        error_ = "the file cannot be read";
        return false;
    }
    const std::string_view content = file.bytes();
    if (htf) {
        readHtf(content, model_);
    } else if (txt) {
        readTxt(content, model_);
    } else {
        int midFd = -1;
        if (auto companion = companionOf(path_)) midFd = ::open(companion->c_str(), O_RDONLY | O_CLOEXEC);
        std::optional<FileBytes> mid;
        if (midFd >= 0) mid.emplace(midFd);
        std::optional<std::string_view> midView;
        if (mid && mid->ok()) midView = mid->bytes();
        const bool ok = readMif(content, midView, model_, &error_);
        mid.reset();
        if (midFd >= 0) ::close(midFd);
        if (!ok) {
            init();
            return false;
        }
    }
    return true;
}

bool GmapReader::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return true;
}

bool GmapReader::term() {
    model_.layers.clear();
    return true;
}

}  // namespace dorn::readers::gmap
