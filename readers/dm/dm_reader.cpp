/*
 * Feeds a file or a byte string to the record parser in reads and leaves the result in the model.
 * Opening, reading and closing do not clear what is held, so content and record state such as the
 * origin carry over from file to file unless init is called between them. Both reading paths stop
 * at the first Ctrl-Z and end with finish and checkEnd.
 */
#include "readers/dm/dm_reader.h"

#include <cstring>
#include <string>
#include <unistd.h>

#include "readers/common/data_file.h"

#include "readers/dm/dm_lines.h"

namespace dorn::readers::dm {

DmReader::DmReader(Flavour flavour) : flavour_(flavour), records_(flavour, model_) { init(); }

DmReader::~DmReader() { closeFile(); }

void DmReader::init() {
    records_.reset();
    model_.clear();
    model_.fileType = flavour_ == Flavour::SimaDm ? "TYPE_SIMADM" : "TYPE_DM";
}

bool DmReader::openFile(const std::filesystem::path& path) {
    closeFile();
    // Regular files only: a FIFO would block and a device never ends.
    const int fd = openDataFile(path, nullptr);
    if (fd < 0) return false;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    file_ = f;
    return true;
}

void DmReader::readFile() {
    if (!file_) return;
    constexpr std::size_t chunk = 1 << 20;
    std::string buffer(chunk + 2 * kMaxRead, '\0');
    std::size_t kept = 0;
    auto handle = [this](std::string_view line) { records_.handle(line); };
    for (;;) {
        if (buffer.size() < kept + chunk) buffer.resize(kept + chunk);
        std::size_t got = std::fread(buffer.data() + kept, 1, chunk, file_);
        bool ended = false;
        std::string_view fresh = untilEndOfText(std::string_view(buffer.data() + kept, got), &ended);
        std::size_t have = kept + fresh.size();
        // A short read marks the end. A file of exactly one chunk needs a second, empty read,
        // which flushes the kept tail.
        bool final = got < chunk || ended;
        std::size_t used = splitReads(std::string_view(buffer.data(), have), final, handle);
        kept = have - used;
        if (final) break;
        // At most 86 undecided bytes move to the front, so the next chunk continues them.
        std::memmove(buffer.data(), buffer.data() + used, kept);
    }
    records_.finish();
    records_.checkEnd();
}

void DmReader::readBytes(std::string_view bytes) {
    splitReads(untilEndOfText(bytes), true, [this](std::string_view line) { records_.handle(line); });
    records_.finish();
    records_.checkEnd();
}

void DmReader::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void DmReader::term() {
    // The origin, scale and element context survive this call; init is what resets them.
    if (flavour_ != Flavour::SimaDm) return;
    model_.layers.clear();
    records_.clearLayerNames();
}

}  // namespace dorn::readers::dm
