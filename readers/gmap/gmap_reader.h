#pragma once
// The reader of HTF, TXT and MIF/MID files: open a file, parse it whole by its extension,
// then serve the model.

#include <filesystem>
#include <string>

#include "readers/common/reader_model.h"

namespace dorn::readers::gmap {

class GmapReader {
public:
    GmapReader() = default;
    ~GmapReader();
    GmapReader(const GmapReader&) = delete;
    GmapReader& operator=(const GmapReader&) = delete;

    // Drops everything read; the current layer and data indexes stay.
    bool init();
    // Remembers the name (its extension chooses the format) and opens the file.
    bool openFile(const std::filesystem::path& path);
    // Parses the open file after init(): "HTF" and "TXT", or "MIF" with its "mid"
    // companion; another extension, no open file or a damaged MIF leave nothing. A MIF's
    // layers are read from its files again as they are asked for: the model keeps the two
    // open, past closeFile(), until it is cleared.
    bool readFile();
    bool closeFile();
    bool term();

    ReaderModel& model() { return model_; }
    const ReaderModel& model() const { return model_; }
    // Why the last readFile() failed; empty after a success.
    const std::string& lastError() const { return error_; }

private:
    ReaderModel model_;
    std::filesystem::path path_;
    int fd_ = -1;  // the file opened by openFile()
    std::string error_;
};

}  // namespace dorn::readers::gmap
