#pragma once
// Output files (PDF, pictures, CSV, shapefiles) are written beside their targets under a
// temporary name and put in place only when whole: a kill, a full disk or a failed write
// leaves the earlier file as it was, and the user is told why a write failed.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace dorn::ui {

// The temporary of a target: "." + its stem + ".part" + its extension in its folder, so that
// the files of a set keep one stem (".roads.part.shp", ".roads.part.dbf").
std::filesystem::path PartOf(const std::filesystem::path& target);

// Why a write failed, for the user, from the system's error number.
std::string WriteFailureText(int err);

// A file written at its temporary and put over its target by commit. Writes are buffered;
// the first failure is kept and every later write fails too. An uncommitted temporary goes
// with the object.
class OutputFile : public QIODevice {
public:
    explicit OutputFile(const std::filesystem::path& target);
    explicit OutputFile(const QString& target);
    ~OutputFile() override;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // A fresh temporary opened for writing; false with error() when it cannot be made.
    bool open();
    // Everything written, synced and closed, then renamed over the target; false with
    // error() and the temporary removed when any step failed, the target untouched.
    bool commit();
    // Buffered bytes out to the file; false once a write failed.
    bool flushBuffer();
    // Bytes written over the file at an offset, whatever the device's position or state.
    bool patch(qint64 offset, const QByteArray& bytes);

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return part_; }
    bool failed() const { return !error_.empty(); }
    // The reason of the first failure, for the user; empty while none.
    const std::string& error() const { return error_; }

    bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    qint64 size() const override;
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void fail(int err);
    void discard();

    std::filesystem::path target_, part_;
    int fd_ = -1;
    std::string buffer_;
    std::string error_;
    bool committed_ = false;
};

// Several temporaries (PartOf of each target, written and closed) put over their targets
// as one: a journal beside the first target (".<its stem>.commit") names the set before any
// rename, and FinishSet, run before the next write of that set, renames what a kill left
// undone. False with the reason in `error` when the set could not be put in place; the
// temporaries then go.
bool CommitSet(const std::vector<std::filesystem::path>& targets, std::string& error);
// Completes a set whose journal a killed commit left, or removes temporaries that never got
// one. The first target names the set.
void FinishSet(const std::vector<std::filesystem::path>& targets);

}  // namespace dorn::ui
