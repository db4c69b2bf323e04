#pragma once
// The reader behind an outside converter library: open a file, parse it whole with the
// format's parser, then serve the model until the next init() or term().

#include <filesystem>
#include <string>
#include <string_view>

#include "readers/common/reader_model.h"

namespace dorn::import::outside {

// Fills the model from a file's bytes; false with *error when the file is not of the format.
using ParseFunction = bool (*)(std::string_view content, readers::ReaderModel& model, std::string* error);

class OutsideReader {
public:
    explicit OutsideReader(ParseFunction parse) : parse_(parse) {}
    ~OutsideReader();
    OutsideReader(const OutsideReader&) = delete;
    OutsideReader& operator=(const OutsideReader&) = delete;

    // Drops everything read.
    bool init();
    bool openFile(const std::filesystem::path& path);
    // Parses the whole open file; a failure leaves nothing read.
    bool readFile();
    bool closeFile();
    bool term();

    readers::ReaderModel& model() { return model_; }
    // Why the last openFile() or readFile() failed; empty after a success.
    const std::string& lastError() const { return error_; }

private:
    ParseFunction parse_;
    readers::ReaderModel model_;
    int fd_ = -1;
    std::string error_;
};

}  // namespace dorn::import::outside
