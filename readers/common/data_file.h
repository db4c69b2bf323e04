#pragma once
// Opening and reading the data files the readers are given.
//
// Only regular files are read: a FIFO would block the open or the read for ever and a
// device such as /dev/zero never ends, so both are refused at once. Files are read into
// memory rather than mapped, so a file that another program cuts short while it is read
// gives a read error instead of killing the process.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace dorn::readers {

// A descriptor open for reading on a regular file (links followed), or -1 with *error
// saying why. The open never blocks, whatever the path names.
int openDataFile(const std::filesystem::path& path, std::string* error);

// The whole content of a file opened by openDataFile, as long as fstat gives it now.
// nullopt with *error when a read fails or the file ends early (cut short meanwhile).
std::optional<std::string> readDataFile(int fd, std::string* error);

// Both in one; the descriptor is closed again.
std::optional<std::string> loadDataFile(const std::filesystem::path& path, std::string* error);

// Tests only: called after every chunk readDataFile takes, with the bytes read so far,
// so that a test can change the file at a point it chooses. Null for none.
void setDataFileChunkHook(void (*hook)(std::size_t bytesRead));

}  // namespace dorn::readers
