#pragma once
// Where tests find their fixtures and make scratch files.

#include <filesystem>
#include <string>

namespace dorn::test {

// tests/data/ of the source tree.
std::filesystem::path dataDir();
// ../shared/data/ beside the project; may be absent.
std::filesystem::path sharedDataDir();
// The program folder laid out by the build: read it, never write into it.
std::filesystem::path binDir();
// Where tests leave pictures for a person to look at: under the build folder, beside the
// test programs, made on first use.
std::filesystem::path outputDir();

// A fresh empty folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& bytes);

}  // namespace dorn::test
