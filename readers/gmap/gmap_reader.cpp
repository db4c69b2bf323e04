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
    if (!mif) {
        auto file = readDataFile(fd_, &readError);
        if (!file) {
            error_ = "the file cannot be read: " + readError;
            return false;
        }
        if (htf) readHtf(*file, model_);
        else readTxt(*file, model_);
        return true;
    }
    // The pair is read in step with its parse, and its memory goes behind it: the model
    // keeps where each object is and reads it again when it is asked for.
    auto file = sizeDataFile(fd_, &readError);
    if (!file) {
        error_ = "the file cannot be read: " + readError;
        return false;
    }
    std::optional<DataBytes> mid;
    int midFd = -1;
    std::string midError;
    if (auto companion = companionOf(path_)) {
        if (midFd = openDataFile(*companion, nullptr); midFd >= 0) {
            mid = sizeDataFile(midFd, &midError);
            if (!mid) {
                ::close(midFd);
                error_ = "the MID file cannot be read: " + midError;
                return false;
            }
        }
    }
    std::optional<std::string_view> midView;
    if (mid) midView = std::string_view(mid->data(), mid->size());
    MifFiles files{fd_, midFd, [&](std::size_t upTo) { return file->fillTo(fd_, upTo, &readError); }, {}};
    if (mid) files.midSupply = [&](std::size_t upTo) { return mid->fillTo(midFd, upTo, &midError); };
    bool ok = readMif(
        std::string_view(file->data(), file->size()), midView, model_, &error_,
        [&](std::size_t mifOffset, std::size_t midOffset) {
            file->release(mifOffset);
            if (mid) mid->release(midOffset);
        },
        std::move(files));
    if (midFd >= 0) ::close(midFd);
    // A file that could not be read to its end is refused as when it was read whole first.
    if (!readError.empty() || !midError.empty()) {
        error_ = readError.empty() ? "the MID file cannot be read: " + midError : "the file cannot be read: " + readError;
        init();
        return false;
    }
    if (!ok) {
        std::string unread = std::move(model_.unread);  // why the file was refused
        init();
        model_.unread = std::move(unread);
        return false;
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
