#pragma once
// The DM reader object behind both DM libraries: the open file, the parsed layers and
// the record state, with the lifecycle the converter protocol drives.

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "readers/common/reader_model.h"
#include "readers/dm/dm_records.h"

namespace dorn::readers::dm {

class DmReader {
public:
    explicit DmReader(Flavour flavour);
    ~DmReader();
    DmReader(const DmReader&) = delete;
    DmReader& operator=(const DmReader&) = delete;

    Flavour flavour() const { return flavour_; }

    // Drops all layers and layer names, resets the record state, FileXyType 0 and the
    // file type. The current indexes stay as they were.
    void init();
    // False when the file cannot be opened for reading; any file still open is closed.
    bool openFile(const std::filesystem::path& path);
    // Parses the open file to its end, appending to what is held; no open file reads nothing.
    void readFile();
    void closeFile();
    // The SIMA-DM library empties its tables here; the plain DM library keeps them.
    void term();

    // Parses bytes as if they were the rest of an open file.
    void readBytes(std::string_view bytes);

    bool isOpen() const { return file_ != nullptr; }
    ReaderModel& model() { return model_; }
    const ReaderModel& model() const { return model_; }
    const std::vector<LayerNameEntry>& layerNames() const { return records_.layerNames(); }

private:
    Flavour flavour_;
    ReaderModel model_;
    DmRecords records_;
    std::FILE* file_ = nullptr;
};

}  // namespace dorn::readers::dm
