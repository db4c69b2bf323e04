/*
 * Parses the file behind fd_ into model_, which outlives the descriptor: closeFile() keeps the
 * model, while init(), term() and the start of readFile() empty it.
 */
#include "app/import/outside/outside_reader.h"

#include <unistd.h>

#include "readers/common/data_file.h"

namespace dorn::import::outside {

OutsideReader::~OutsideReader() { closeFile(); }

bool OutsideReader::init() {
    model_.clear();
    return true;
}

bool OutsideReader::openFile(const std::filesystem::path& path) {
    closeFile();
    error_.clear();
    fd_ = readers::openDataFile(path, &error_);
    return fd_ >= 0;
}

bool OutsideReader::readFile() {
    model_.clear();
    error_.clear();
    if (fd_ < 0) {
        error_ = "no file is open";
        return false;
    }
    std::string readError;
    const auto content = readers::readDataFile(fd_, &readError);
    if (!content) {
        error_ = "the file cannot be read: " + readError;
        return false;
    }
    if (!parse_(*content, model_, &error_)) {
        // Drops whatever the parser had added before it failed.
        model_.clear();
        return false;
    }
    return true;
}

bool OutsideReader::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    // With -1 a repeated close, such as the destructor's after term(), skips ::close().
    fd_ = -1;
    return true;
}

bool OutsideReader::term() {
    closeFile();
    model_.clear();
    return true;
}

}  // namespace dorn::import::outside
