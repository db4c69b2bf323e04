/*
 * Opens regular files and brings their bytes into a heap buffer with positional reads.
 * loadDataFile runs the whole path: openDataFile checks the descriptor, sizeDataFile allocates
 * from fstat's size, and fillTo pulls chunks through readAt. A parser can instead call
 * sizeDataFile and then alternate fillTo with release, which advance filled_ and released_ through
 * the same buffer. Failures come back as -1, nullopt or a short count, with text in *error when it
 * is given.
 */
#include "readers/common/data_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorn::readers {

namespace {

// Shared by the whole process; fillTo loads it anew for each chunk, so a change takes effect from
// the next one.
std::atomic<void (*)(std::size_t)> chunkHook{nullptr};

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

void setDataFileChunkHook(void (*hook)(std::size_t)) { chunkHook = hook; }

int openDataFile(const std::filesystem::path& path, std::string* error) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setError(error, "cannot open " + path.string() + ": " + std::strerror(errno));
        return -1;
    }
    // The check is made on the open descriptor, not the path, so it holds for the very file that
    // will be read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, path.string() + " is not a regular file");
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void DataBytes::release(std::size_t upTo) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<std::uintptr_t>(bytes_.get());
    // Whole pages only: the ones that hold bytes still to be read stay.
    const std::uintptr_t from = (base + released_ + page - 1) / page * page;
    // With 4096-byte pages, base 4112 and upTo 10000, from is 8192 and to is 12288; released_
    // becomes 8176, so the next call starts at 12288.
    const std::uintptr_t to = (base + std::min(upTo, size_)) / page * page;
    if (to > from) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        released_ = to - base;
    }
}

std::optional<DataBytes> sizeDataFile(int fd, std::string* error) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "not a regular file");
        return std::nullopt;
    }
    try {
        return DataBytes(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        setError(error, "the file is too large to read");
        return std::nullopt;
    }
}

std::size_t readAt(int fd, char* out, std::size_t n, std::uint64_t offset, int* error) {
    std::size_t got = 0;
    if (error) *error = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && error) *error = errno;
        // Zero means end of file and leaves *error at 0, which is how fillTo tells a shortened
        // file from a failed read.
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::size_t DataBytes::fillTo(int fd, std::size_t upTo, std::string* error) {
    constexpr std::size_t kChunk = std::size_t(1) << 20;
    upTo = std::min(upTo, size_);
    while (filled_ < upTo) {
        // Bounded by size_, not upTo, so the result may exceed the request: asking for 10 bytes of
        // a 3 MiB file reads 1 MiB.
        const std::size_t want = std::min(kChunk, size_ - filled_);
        int failed = 0;
        const std::size_t n = readAt(fd, bytes_.get() + filled_, want, filled_, &failed);
        filled_ += n;
        if (n > 0)
            if (auto hook = chunkHook.load()) hook(filled_);
        if (n == want) continue;
        setError(error, failed ? std::string("the file cannot be read: ") + std::strerror(failed)
                               : std::string("the file was cut short while it was read"));
        break;
    }
    return filled_;
}

std::optional<DataBytes> readDataFile(int fd, std::string* error) {
    auto bytes = sizeDataFile(fd, error);
    if (!bytes) return std::nullopt;
    // An empty file passes: 0 < 0 is false, giving an empty DataBytes.
    if (bytes->fillTo(fd, bytes->size(), error) < bytes->size()) return std::nullopt;
    return bytes;
}

std::optional<DataBytes> loadDataFile(const std::filesystem::path& path, std::string* error) {
    const int fd = openDataFile(path, error);
    if (fd < 0) return std::nullopt;
    auto bytes = readDataFile(fd, error);
    ::close(fd);
    return bytes;
}

}  // namespace dorn::readers
