#pragma once
// Files replaced whole or not at all: the one writer of the project save, the map data file
// set and the outputs.
//
// A write goes into a temporary of its own beside its target (".<stem>~<token><ext>", made
// with O_EXCL under a random token and locked with flock for as long as its writer holds
// it). Every write, the sync and the close are checked, and only then is it renamed over
// the target, so a kill, a full disk or a failed write leaves the earlier file as it
// was, and two processes writing one target never share a file. The target itself is never
// opened for writing nor cut short: a reader that maps it keeps the bytes it mapped. A
// temporary whose lock can be taken belongs to a write that was killed, and the next write
// of that target removes it. No Qt.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::whole {

// Why a write failed, for the user, from the system's error number.
std::string FailureText(int err);

// The error number of the last write of this thread that failed, for a caller told only
// that a write below it failed (the map data's save); 0 after ClearLastFailure.
int LastFailure();
void ClearLastFailure();
// Records a failure that no Temporary saw (a rename of a set, a journal read).
void NoteFailure(int err);

// The temporary of target under token; the temporaries of one write of a set share the
// token and so keep one stem (".roads~Ab3x9Q.shp", ".roads~Ab3x9Q.dbf").
std::filesystem::path TemporaryName(const std::filesystem::path& target, std::string_view token);
// Whether fileName (in target's folder) is a temporary of target under any token.
bool IsTemporaryOf(const std::filesystem::path& target, std::string_view fileName);

// One temporary, open for writing. Gone without commitTo, it is removed.
class Temporary {
public:
    Temporary() = default;
    ~Temporary() { discard(); }
    Temporary(Temporary&& other) noexcept;
    Temporary& operator=(Temporary&& other) noexcept;
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // A fresh temporary of target, under token (a new random one when empty), with the
    // permissions of the file it will replace. False with error() when it cannot be made, or
    // when a folder stands under the target's name.
    bool create(const std::filesystem::path& target, std::string_view token = {});

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& token() const { return token_; }
    bool failed() const { return err_ != 0; }
    // The system's error number of the first failure; 0 while none.
    int error() const { return err_; }
    // Keeps the first failure: later steps fail on it.
    void fail(int err);

    // The bytes appended whole; false once any write failed.
    bool write(const void* data, std::size_t n);
    // The bytes written whole at offset, wherever the file position is.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t n);
    // Data and size out to the disk (some file systems tell of a full disk only then).
    bool sync();
    // Synced, closed (both checked), renamed over target and the folder synced; false with
    // error() and the temporary removed when any step failed, the target untouched.
    bool commitTo(const std::filesystem::path& target);
    // Removes the temporary (unless committed) and closes it.
    void discard();
    // The file was renamed away by a set: nothing to remove any more.
    void released() { path_.clear(); }

private:
    int fd_ = -1;
    int lockFd_ = -1;  // holds the lock from the data's close to the rename
    int err_ = 0;
    std::filesystem::path path_;
    std::string token_;
};

// bytes written whole over target; false with *err (the system's error number).
bool WriteWholeFile(const std::filesystem::path& target, std::string_view bytes, int* err = nullptr);

// Removes the temporaries of the targets that no writer holds any more: those of killed
// writes. A temporary some live writer holds stays.
void SweepTemporaries(const std::vector<std::filesystem::path>& targets);

// Flushes a folder's entries (after renames) to the disk; best effort.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace dorn::whole
