#include "common/ui/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace dorn::ui {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

// Best effort: a folder whose entry cannot be synced still has its rename.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A link is written through: the file it names is the one replaced.
fs::path resolved(const fs::path& target) {
    std::error_code ec;
    if (!fs::is_symlink(target, ec)) return target;
    const fs::path real = fs::weakly_canonical(target, ec);
    return ec ? target : real;
}

fs::path journalOf(const fs::path& first) {
    return first.parent_path() / std::string(".").append(first.stem().string()).append(".commit");
}

bool writeAll(int fd, const char* data, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        data += w;
        n -= std::size_t(w);
    }
    return true;
}

}  // namespace

fs::path PartOf(const fs::path& target) {
    return target.parent_path() /
           std::string(".").append(target.stem().string()).append(".part").append(target.extension().string());
}

std::string WriteFailureText(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT: return "ディスクの空き容量が足りません。";
        case EACCES:
        case EPERM: return "この場所に書き込む権限がありません。";
        case EROFS: return "読み取り専用の場所には書き込めません。";
        case ENOENT:
        case ENOTDIR: return "保存先のフォルダがありません。";
        case EISDIR: return "同じ名前のフォルダがあります。";
        case EFBIG: return "ファイルが大きすぎます。";
        case ENAMETOOLONG: return "ファイル名が長すぎます。";
        case EIO: return "書き込み中に入出力エラーが起きました。";
        default: return std::string("書き込みに失敗しました（").append(std::strerror(err)).append("）。");
    }
}

OutputFile::OutputFile(const fs::path& target) : target_(resolved(target)), part_(PartOf(target_)) {}
OutputFile::OutputFile(const QString& target) : OutputFile(fs::path(target.toStdString())) {}

OutputFile::~OutputFile() {
    if (QIODevice::isOpen()) QIODevice::close();
    if (!committed_) discard();
}

bool OutputFile::open() {
    discard();
    error_.clear();
    committed_ = false;
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail(errno);
        return false;
    }
    // The file replaced keeps its permissions.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
    return QIODevice::open(QIODevice::WriteOnly);
}

void OutputFile::fail(int err) {
    if (!error_.empty()) return;
    error_ = WriteFailureText(err);
    setErrorString(QString::fromStdString(error_));
}

bool OutputFile::flushBuffer() {
    if (failed() || fd_ < 0) return !failed() && buffer_.empty();
    int err = 0;
    const bool ok = writeAll(fd_, buffer_.data(), buffer_.size(), err);
    buffer_.clear();
    if (!ok) fail(err);
    return ok;
}

bool OutputFile::patch(qint64 offset, const QByteArray& bytes) {
    if (!flushBuffer()) return false;
    const char* p = bytes.constData();
    std::size_t n = std::size_t(bytes.size());
    off_t at = offset;
    while (n > 0) {
        const ssize_t w = ::pwrite(fd_, p, n, at);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
            return false;
        }
        p += w;
        at += w;
        n -= std::size_t(w);
    }
    return true;
}

qint64 OutputFile::writeData(const char* data, qint64 size) {
    if (failed() || fd_ < 0) return -1;
    if (buffer_.size() + std::size_t(size) > kBufferBytes) {
        if (!flushBuffer()) return -1;
        if (std::size_t(size) >= kBufferBytes) {
            int err = 0;
            if (!writeAll(fd_, data, std::size_t(size), err)) {
                fail(err);
                return -1;
            }
            return size;
        }
    }
    buffer_.append(data, std::size_t(size));
    return size;
}

qint64 OutputFile::readData(char*, qint64) { return -1; }

bool OutputFile::seek(qint64 pos) {
    if (!flushBuffer()) return false;
    if (::lseek(fd_, off_t(pos), SEEK_SET) < 0) {
        fail(errno);
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 OutputFile::size() const {
    struct stat st {};
    const qint64 onDisk = fd_ >= 0 && ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
    return std::max(onDisk, pos());
}

void OutputFile::close() {
    flushBuffer();
    QIODevice::close();
}

bool OutputFile::commit() {
    if (committed_) return true;
    if (QIODevice::isOpen()) close();
    if (fd_ < 0 && !failed()) fail(EBADF);
    if (fd_ >= 0) {
        flushBuffer();
        // Some file systems tell of a full disk only when the data goes out.
        if (!failed() && ::fsync(fd_) != 0) fail(errno);
        if (::close(fd_) != 0) fail(errno);
        fd_ = -1;
    }
    if (!failed()) {
        std::error_code ec;
        fs::rename(part_, target_, ec);
        if (ec) fail(ec.value());
    }
    if (failed()) {
        discard();
        return false;
    }
    committed_ = true;
    syncFolder(target_.parent_path());
    return true;
}

void OutputFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    std::error_code ec;
    fs::remove(part_, ec);
}

bool CommitSet(const std::vector<fs::path>& targets, std::string& error) {
    if (targets.empty()) return true;
    auto removeParts = [&] {
        std::error_code ec;
        for (const fs::path& t : targets) fs::remove(PartOf(t), ec);
    };
    for (const fs::path& t : targets) {
        const int fd = ::open(PartOf(t).c_str(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::fsync(fd) == 0;
        const int err = errno;
        if (fd >= 0) ::close(fd);
        if (!ok) {
            error = WriteFailureText(err);
            removeParts();
            return false;
        }
    }
    // The journal, whole before any rename, is the moment the set is replaced.
    std::string names;
    for (const fs::path& t : targets) names.append(t.filename().string()).append("\n");
    OutputFile journal(journalOf(targets.front()));
    if (!journal.open() || journal.write(names.data(), qint64(names.size())) != qint64(names.size()) ||
        !journal.commit()) {
        error = journal.error();
        removeParts();
        return false;
    }
    FinishSet(targets);
    std::error_code ec;
    if (fs::exists(journalOf(targets.front()), ec)) {
        error = WriteFailureText(EIO);
        return false;
    }
    return true;
}

void FinishSet(const std::vector<fs::path>& targets) {
    if (targets.empty()) return;
    const fs::path folder = targets.front().parent_path();
    const fs::path journal = journalOf(targets.front());
    std::error_code ec;
    fs::remove(PartOf(journal), ec);  // a journal killed while it was written never counted
    if (!fs::exists(journal, ec)) {
        // A write killed before its journal: the earlier set stands.
        for (const fs::path& t : targets) fs::remove(PartOf(t), ec);
        return;
    }
    std::ifstream in(journal, std::ios::binary);
    bool done = true;
    for (std::string name; std::getline(in, name);) {
        if (name.empty()) continue;
        const fs::path to = folder / name;
        if (!fs::exists(PartOf(to), ec)) continue;  // renamed before the kill
        fs::rename(PartOf(to), to, ec);
        if (ec) done = false;
    }
    in.close();
    syncFolder(folder);
    if (done) {
        fs::remove(journal, ec);
        syncFolder(folder);
    }
}

}  // namespace dorn::ui
