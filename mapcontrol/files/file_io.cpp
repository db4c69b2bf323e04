/*
 * Reads a whole file, or its first bytes, into a buffer that the caller's lambda supplies. Both
 * readFile overloads go through readInto, which takes the size from fstat, asks for the buffer
 * once and loops until it is full or the file ends. Each overload then sets its size from the
 * count really read.
 */
#include "mapcontrol/files/file_io.h"

#include "common/text/filename.h"

#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorn::mapcontrol::files::detail {

namespace fs = std::filesystem;

fs::path existingSpelling(const fs::path& path) {
    if (auto found = dorn::text::resolveNoCase(path)) return *found;
    return path;
}

namespace {

// Opens the file, has the buffer of the size it gives (or of maxBytes) made by alloc, and
// reads into it; the number of bytes read goes to got.
template <class Alloc>
ReadStatus readInto(const fs::path& path, std::size_t maxBytes, Alloc alloc, std::size_t& got) {
    got = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Only a file that isn't there counts as Missing, which the version check accepts for the
    // manage file; a refused open is Failed.
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    // A directory can be opened read-only too, and only a regular file's size says how much there
    // is to read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    std::size_t want = static_cast<std::size_t>(st.st_size);
    // With maxBytes 40, a 1,000-byte file gives 40 bytes and a 12-byte file gives 12, so callers
    // must check the length they got.
    if (maxBytes < want) want = maxBytes;
    char* buffer = nullptr;
    try {
        buffer = alloc(want);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    while (got < want) {
        const ssize_t n = ::read(fd, buffer + got, want - got);
        if (n < 0) {
            // A signal came before any byte was read; the same read is tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            got = 0;
            return ReadStatus::Failed;
        }
        if (n == 0) break;  // the file shrank meanwhile
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ReadStatus::Ok;
}

}  // namespace

ReadStatus readFile(const fs::path& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    std::size_t got = 0;
    const ReadStatus s = readInto(
        path, maxBytes,
        [&](std::size_t n) {
            out.resize(n);
            return out.data();
        },
        got);
    // Cuts off what a shrunken file did not fill; after a failure got is 0 and out ends empty.
    out.resize(got);
    return s;
}

ReadStatus readFile(const fs::path& path, FileBytes& out) {
    out = FileBytes{};
    std::size_t got = 0;
    const ReadStatus s = readInto(
        path, std::string::npos,
        [&](std::size_t n) {
            out.data.reset(new char[n > 0 ? n : 1]);  // left unfilled: the read writes it
            return out.data.get();
        },
        got);
    out.size = got;
    if (s != ReadStatus::Ok) out = FileBytes{};
    return s;
}

}  // namespace dorn::mapcontrol::files::detail
