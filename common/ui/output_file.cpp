/*
 * Collects written bytes in a buffer, passes them to a temporary file and renames that over the
 * target on commit. The calls run open, then writes with seeks or patches between them, then
 * commit. The first failure is stored in error_, and flushBuffer, writeData and commit look at it
 * before they go on.
 */
#include "common/ui/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace dorn::ui {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// A link is written through: the file it names is the one replaced.
fs::path resolved(const fs::path& target) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path real = fs::weakly_canonical(target, ec);
    return ec ? target : real;
}

}  // namespace

OutputFile::OutputFile(const fs::path& target) : target_(resolved(target)) {}
OutputFile::OutputFile(const QString& target) : OutputFile(fs::path(target.toStdString())) {}

OutputFile::~OutputFile() {
    // The base class's close, so bytes still in the buffer are dropped along with the uncommitted
    // temporary.
    if (QIODevice::isOpen()) QIODevice::close();
}

bool OutputFile::fail() {
    if (error_.empty()) {
        error_ = whole::FailureText(temp_.error() ? temp_.error() : EIO);
        setErrorString(QString::fromStdString(error_));
    }
    return false;
}

bool OutputFile::open() {
    temp_.discard();
    buffer_.clear();
    error_.clear();
    committed_ = false;
    whole::SweepTemporaries({target_});
    if (!temp_.create(target_)) return fail();
    return QIODevice::open(QIODevice::WriteOnly);
}

bool OutputFile::flushBuffer() {
    if (failed()) return false;
    if (temp_.fd() < 0) return buffer_.empty();
    const bool ok = temp_.write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok || fail();
}

bool OutputFile::patch(qint64 offset, const QByteArray& bytes) {
    // A patch to bytes still in the buffer would otherwise be overwritten when they go out.
    if (!flushBuffer()) return false;
    return temp_.writeAt(std::uint64_t(offset), bytes.constData(), std::size_t(bytes.size())) || fail();
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (failed() || temp_.fd() < 0) return -1;
    // With 60000 bytes held, 10000 more pass the 65536 limit: the 60000 go out and the 10000 are
    // kept. A block of 65536 or more skips the buffer.
    if (buffer_.size() + std::size_t(size) > kBufferBytes) {
        if (!flushBuffer()) return -1;
        if (std::size_t(size) >= kBufferBytes) return temp_.write(data, std::size_t(size)) ? size : (fail(), -1);
    }
    buffer_.append(data, std::size_t(size));
    return size;
}

qint64 OutputFile::readData(char*, qint64) { return -1; }

bool OutputFile::seek(qint64 pos) {
    // The buffered bytes belong at the old position.
    if (!flushBuffer()) return false;
    if (::lseek(temp_.fd(), off_t(pos), SEEK_SET) < 0) {
        temp_.fail(errno);
        return fail();
    }
    return QIODevice::seek(pos);
}

qint64 OutputFile::size() const {
    struct stat st {};
    const qint64 onDisk = temp_.fd() >= 0 && ::fstat(temp_.fd(), &st) == 0 ? qint64(st.st_size) : 0;
    // pos() counts bytes still in the buffer, which the file's size leaves out.
    return std::max(onDisk, pos());
}

void OutputFile::close() {
    flushBuffer();
    QIODevice::close();
}

bool OutputFile::commit() {
    if (committed_) return true;
    // close writes out the last bytes, so it has to come before the test for failure.
    if (QIODevice::isOpen()) close();
    if (failed() || !temp_.commitTo(target_)) {
        temp_.discard();
        return fail();
    }
    committed_ = true;
    return true;
}

}  // namespace dorn::ui
