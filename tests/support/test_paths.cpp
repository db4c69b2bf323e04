/*
 * Works out the test folders from build-time macros, with relative fallbacks that depend on the
 * working directory, and handles scratch folders and whole-file binary reads and writes.
 */
#include "tests/support/test_paths.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace dorn::test {

std::filesystem::path dataDir() {
#ifdef DORN_TEST_DATA
    return DORN_TEST_DATA;
#else
    return "tests/data";
#endif
}

std::filesystem::path sharedDataDir() {
#ifdef DORN_SHARED_DATA
    return DORN_SHARED_DATA;
#else
    return "../shared/data";
#endif
}

std::filesystem::path binDir() {
#ifdef DORN_BIN_DIR
    return DORN_BIN_DIR;
#else
    return "build/bin";
#endif
}

std::filesystem::path outputDir() {
    // With the fallback, build/bin gives build/tests/output.
    const auto dir = binDir().parent_path() / "tests" / "output";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

TempDir::TempDir() {
    // The process id separates programs running at once, the counter the folders within one.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("dorn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A killed process may have left a folder under a reused id.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace dorn::test
