#pragma once
// Output files (PDF, pictures, CSV) as a device for Qt's writers: written into a temporary
// of their own beside the target (the whole-file writer) and put in place only when whole,
// so that a kill, a full disk or a failed write leaves the earlier file as it was, two
// writers of one target never share a file, and the user is told why a write failed.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <filesystem>
#include <string>

#include "common/whole/whole_file.h"

namespace dorn::ui {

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

    // A fresh temporary opened for writing (those of killed writes of the target removed
    // first); false with error() when it cannot be made.
    bool open();
    // Everything written, synced and closed, then renamed over the target; false with
    // error() and the temporary removed when any step failed, the target untouched.
    bool commit();
    // Buffered bytes out to the file; false once a write failed.
    bool flushBuffer();
    // Bytes written over the file at an offset, whatever the device's position or state.
    bool patch(qint64 offset, const QByteArray& bytes);

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temp_.path(); }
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
    // Opened only by open() above, which chooses the mode itself.
    using QIODevice::open;
    // The failure of the temporary, in words; false.
    bool fail();

    std::filesystem::path target_;
    whole::Temporary temp_;
    std::string buffer_;
    std::string error_;
    bool committed_ = false;
};

}  // namespace dorn::ui
