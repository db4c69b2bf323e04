#include "readers/gmap/gmap_reader.h"

#include <unistd.h>

#include <optional>

#include "common/text/filename.h"
#include "readers/common/data_file.h"
#include "readers/gmap/htf_file.h"
#include "readers/gmap/mif_file.h"
#include "readers/gmap/txt_file.h"

namespace dorn::readers::gmap {

namespace {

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
    error_.clear();
    fd_ = openDataFile(path, &error_);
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
    std::string readError;
    auto file = readDataFile(fd_, &readError);
    if (!file) {
        error_ = "the file cannot be read: " + readError;
        return false;
    }
    const std::string_view content = *file;
    if (htf) {
        readHtf(content, model_);
    } else if (txt) {
        readTxt(content, model_);
    } else {
        std::optional<DataBytes> mid;
        int midFd = -1;
        if (auto companion = companionOf(path_)) {
            if (midFd = openDataFile(*companion, nullptr); midFd >= 0) {
                mid = readDataFile(midFd, &readError);
                if (!mid) {
                    ::close(midFd);
                    error_ = "the MID file cannot be read: " + readError;
                    return false;
                }
            }
        }
        std::optional<std::string_view> midView;
        if (mid) midView = *mid;
        // The files are read once from start to end: their memory goes as the model grows,
        // which keeps where each object is in them and reads it again when it is asked for.
        const bool ok = readMif(
            content, midView, model_, &error_,
            [&](std::size_t mifOffset, std::size_t midOffset) {
                file->release(mifOffset);
                if (mid) mid->release(midOffset);
            },
            MifFiles{fd_, midFd});
        if (midFd >= 0) ::close(midFd);
        if (!ok) {
            std::string shortfall = std::move(model_.shortfall);  // of a pair refused
            init();
            model_.shortfall = std::move(shortfall);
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
    model_.pooled.clear();
    return true;
}

}  // namespace dorn::readers::gmap
