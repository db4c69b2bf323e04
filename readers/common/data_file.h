#pragma once
// Opening and reading the data files the readers are given.
//
// Only regular files are read: a FIFO would block the open or the read for ever and a
// device such as /dev/zero never ends, so both are refused at once. These helpers read files
// into memory and never map them, so a file that another program cuts short while it is read
// gives a read error instead of killing the process (a caller that maps a file itself, as
// the map control's body reader does, takes that risk on itself).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace dorn::readers {

// A descriptor open for reading on a regular file (links followed), or -1 with *error
// saying why. The open never blocks, whatever the path names.
int openDataFile(const std::filesystem::path& path, std::string* error);

// A file's bytes, in a buffer that is not filled before the read: files run to tens of MB.
class DataBytes {
public:
    DataBytes() = default;
    explicit DataBytes(std::size_t size) : bytes_(new char[size > 0 ? size : 1]), size_(size) {}
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    // Gives the memory of the bytes below upTo back to the system while the rest is read:
    // a parser that reads a large file once calls it as it goes. Those bytes must not be
    // read again (they read as zeros).
    void release(std::size_t upTo);
    // Reads on from fd, a chunk at a time, until upTo bytes (at most all) are in, and tells
    // how many are: a parser that reads a large file once asks for its bytes as it comes to
    // them, so that with release() behind it the file is never held whole. Fewer than asked
    // only when the file cannot be read on (cut short meanwhile, a read error): error says why.
    std::size_t fillTo(int fd, std::size_t upTo, std::string* error);
    std::size_t filled() const { return filled_; }
    operator std::string_view() const { return view(); }  // NOLINT: read as text
    friend bool operator==(const DataBytes& a, std::string_view b) { return a.view() == b; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    std::size_t released_ = 0;
    std::size_t filled_ = 0;
};

// A stream reading the bytes in place.
class DataBytesStream : private std::streambuf, public std::istream {
public:
    explicit DataBytesStream(DataBytes& bytes) : std::istream(static_cast<std::streambuf*>(this)) {
        setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
    }
};

// The whole content of a file opened by openDataFile, as long as fstat gives it now.
// nullopt with *error when a read fails or the file ends early (cut short meanwhile).
std::optional<DataBytes> readDataFile(int fd, std::string* error);

// Up to n bytes of fd from offset into out: as many as the file holds there, fewer only at
// its end or at a failed read, when *error (if given) is set to its errno, else to 0.
std::size_t readAt(int fd, char* out, std::size_t n, std::uint64_t offset, int* error = nullptr);

// A buffer the size fstat gives the file opened by openDataFile, nothing read yet: its
// bytes come in with fillTo. nullopt with *error when it is no regular file or too large.
std::optional<DataBytes> sizeDataFile(int fd, std::string* error);

// Both in one; the descriptor is closed again.
std::optional<DataBytes> loadDataFile(const std::filesystem::path& path, std::string* error);

// Tests only: called after every chunk readDataFile takes, with the bytes read so far,
// so that a test can change the file at a point it chooses. Null for none.
void setDataFileChunkHook(void (*hook)(std::size_t bytesRead));

}  // namespace dorn::readers
