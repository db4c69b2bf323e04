#pragma once
// The index as a body's whole read checks it: its group entries in memory, its datum entries
// read from the file as the body's records come to them, a window of them at a time, so that
// the read holds no more of the index than its group table and the window.

#include "mapcontrol/files/file_set.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace dorn::mapcontrol::files::detail {

class IndexFileEntries {
public:
    IndexFileEntries() = default;
    ~IndexFileEntries();
    IndexFileEntries(const IndexFileEntries&) = delete;
    IndexFileEntries& operator=(const IndexFileEntries&) = delete;

    // Opens the index and reads its counts and group entries. False when it cannot be read,
    // or a count or group entry is one no index of a body has: negative, beyond the file, or
    // group entries that do not take the datum entries one after another.
    bool open(const std::filesystem::path& path);
    const std::vector<IndexGroupEntry>& groups() const { return groups_; }
    // The number of datum entries.
    std::size_t size() const { return count_; }
    // Datum entry i, asked for in ascending order; nullptr past the last or when the file no
    // longer gives it.
    const IndexDatumEntry* at(std::size_t i) { return i - start_ < have_ ? &window_[i - start_] : refill(i); }

private:
    const IndexDatumEntry* refill(std::size_t i);

    int fd_ = -1;
    std::vector<IndexGroupEntry> groups_;
    std::uint64_t first_ = 0;  // where datum entry 0 lies in the file
    std::size_t count_ = 0;
    std::unique_ptr<IndexDatumEntry[]> window_;
    std::size_t start_ = 0;  // the entry window_[0] holds
    std::size_t have_ = 0;
};

// Whether the group entries take count datum entries one after another, as the writer lays
// them out.
bool laidOut(std::span<const IndexGroupEntry> groups, std::size_t count);

}  // namespace dorn::mapcontrol::files::detail
