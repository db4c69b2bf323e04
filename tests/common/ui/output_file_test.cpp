// Output files written whole or not at all: the temporary beside the target, a set put in
// place as one, a PDF killed while it is written, and writes onto a full file system.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <map>
#include <cstdlib>
#include <random>
#include <thread>

#include "common/ui/output_file.h"
#include "common/ui/page_document.h"
#include "common/whole/whole_file.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/pdf_probes.h"
#include "tests/support/test_paths.h"

namespace dorn::ui {
namespace {

namespace fs = std::filesystem;
using test::filesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

bool put(OutputFile& out, const std::string& bytes) {
    return out.open() && out.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && out.commit();
}

TEST(OutputFile, ReplacesTheTargetOnlyWhenWhole) {
    TempDir dir;
    const fs::path target = dir / "a.csv";
    writeFile(target, "earlier");
    ::chmod(target.c_str(), 0640);
    {
        // Gone without a commit: the earlier file stays and the temporary goes.
        OutputFile out(target);
        ASSERT_TRUE(out.open());
        out.write("half", 4);
        EXPECT_TRUE(fs::exists(out.temporary()));
        EXPECT_TRUE(whole::IsTemporaryOf(target, out.temporary().filename().string())) << out.temporary();
    }
    EXPECT_EQ(readFile(target), "earlier");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"a.csv"});

    // Bigger than the buffer, in one piece and in small ones.
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = char('a' + i % 26);
    OutputFile whole(target);
    ASSERT_TRUE(whole.open());
    EXPECT_EQ(whole.write("head", 4), 4);
    EXPECT_EQ(whole.write(big.data(), qint64(big.size())), qint64(big.size()));
    for (int k = 0; k < 1000; ++k) whole.write("0123456789", 10);
    ASSERT_TRUE(whole.commit()) << whole.error();
    EXPECT_EQ(readFile(target), "head" + big + [] {
        std::string s;
        for (int k = 0; k < 1000; ++k) s += "0123456789";
        return s;
    }());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file replaced keeps its permissions";
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"a.csv"});

    // A link is written through and stays a link.
    fs::create_directory(dir / "real");
    writeFile(dir / "real" / "b.csv", "old");
    fs::create_symlink(dir / "real" / "b.csv", dir / "link.csv");
    OutputFile linked(dir / "link.csv");
    ASSERT_TRUE(put(linked, "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(readFile(dir / "real" / "b.csv"), "new");
}

// A page whose PDF is large whatever the compression: a picture of noise.
void noisePage(PageDocument& doc, int side, std::uint32_t seed) {
    doc.startDoc();
    doc.endDoc();
    QImage noise(side, side, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < side; ++x) line[x] = 0xFF000000u | (rng() & 0xFFFFFFu);
    }
    doc.drawPicture(noise, 1440, 1440, 8000, 8000);
}

bool wholePdf(const fs::path& file) {
    const std::string bytes = readFile(file);
    const auto tail = bytes.rfind("%%EOF");
    return tail != std::string::npos && tail + 8 >= bytes.size() &&
           test::pdfPageSizePoints(QString::fromStdString(file.string())).first > 0;
}

const char* const kKillVar = "DORN_PDF_KILL";

// The child of the test below: writes the page of the seed to the PDF named, after it made
// the file "ready" beside it.
TEST(PdfOutputChild, DISABLED_WritesAPdf) {
    const char* task = std::getenv(kKillVar);
    if (!task) GTEST_SKIP();
    const std::string t(task);
    const fs::path target = t.substr(t.find('|') + 1);
    PageDocument doc;
    noisePage(doc, 1000, std::uint32_t(std::stoul(t.substr(0, t.find('|')))));
    writeFile(target.parent_path() / "ready", "");
    ASSERT_TRUE(doc.writePdf(QString::fromStdString(target.string())));
}

// A child writes a PDF over the earlier one and is killed at a random moment of the write:
// the file under the name is the earlier one or the new one, whole, and the next write
// leaves no temporary behind.
TEST(PdfOutput, AKilledWriteLeavesTheEarlierFileOrTheNewOneWhole) {
    ASSERT_TRUE(test::havePoppler());
    TempDir dir;
    const fs::path target = dir / "map.pdf";
    const QString path = QString::fromStdString(target.string());
    PageDocument earlier, next;
    noisePage(earlier, 1000, 1);
    noisePage(next, 1000, 2);
    ASSERT_TRUE(earlier.writePdf(path));
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    ASSERT_TRUE(next.writePdf(path));
    const long writeTime = long(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
    ASSERT_TRUE(earlier.writePdf(path));

    std::mt19937 rng(20261224);
    std::map<std::string, int> outcomes;
    std::string onDisk = readFile(target);
    int seed = 1;
    for (int round = 0; round < 16; ++round) {
        // Most kills fall inside the write, some after it.
        const auto delay = std::chrono::microseconds(std::uniform_int_distribution<long>(0, writeTime * 5 / 4)(rng));
        const test::ChildEnd end = test::runSelf("PdfOutputChild.DISABLED_WritesAPdf",
                                                 std::string(kKillVar) + "=" + std::to_string(3 - seed) + "|" +
                                                     target.string(),
                                                 dir / "ready", delay);
        fs::remove(dir / "ready");
        const std::string now = readFile(target);
        std::string got;
        if (now == onDisk) got = "earlier";
        else if (wholePdf(target)) got = "new";
        else got = "damaged";
        ++outcomes[(end.killed ? "killed, " : "finished, ") + got];
        ASSERT_NE(got, "damaged") << "round " << round;
        if (!end.killed) {
            EXPECT_EQ(end.exitCode, 0);
        }
        if (got == "new") {
            onDisk = now;
            seed = 3 - seed;
        }
    }
    std::string summary;
    for (const auto& [k, n] : outcomes) summary += k + ": " + std::to_string(n) + "; ";
    std::printf("write %ld us; %s\n", writeTime, summary.c_str());
    EXPECT_GT(outcomes["killed, earlier"], 0) << "no kill fell inside a write";
    // A temporary a kill left is the next write's, which leaves none.
    ASSERT_TRUE(next.writePdf(path));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"map.pdf"});
}

const char* const kRaceVar = "DORN_PDF_RACE";

// The child of the test below: writes the page of its seed to the PDF named, once the file
// "go" is there; first once to a file of its own, so that the parent knows the size of its
// PDF. Says in "said<seed>" what it was told.
TEST(PdfOutputChild, DISABLED_WritesWithAnother) {
    const char* task = std::getenv(kRaceVar);
    if (!task) GTEST_SKIP();
    const std::string t(task);
    const std::string seed = t.substr(0, t.find('|'));
    const fs::path target = t.substr(t.find('|') + 1);
    const fs::path dir = target.parent_path();
    PageDocument doc;
    noisePage(doc, seed == "1" ? 600 : 450, std::uint32_t(std::stoul(seed)));
    ASSERT_TRUE(doc.writePdf(QString::fromStdString((dir / ("own" + seed + ".pdf")).string())));
    writeFile(dir / ("ready" + seed), "");
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(dir / "go") && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::string why;
    const bool written = doc.writePdf(QString::fromStdString(target.string()), &why);
    writeFile(dir / ("said" + seed), written ? "written" : why);
}

// Two processes write one PDF at the same moment, again and again: each is told its file was
// written, and the file under the name is one of the two whole, with no temporary beside it.
TEST(PdfOutput, TwoProcessesWritingOneTargetEachPutTheirOwnFile) {
    ASSERT_TRUE(test::havePoppler());
    std::map<std::string, int> outcomes;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        const fs::path target = dir / "map.pdf";
        pid_t pids[2];
        for (int k = 0; k < 2; ++k) {
            pids[k] = test::spawnSelf("PdfOutputChild.DISABLED_WritesWithAnother",
                                      std::string(kRaceVar) + "=" + std::to_string(k + 1) + "|" + target.string());
            ASSERT_GT(pids[k], 0);
        }
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(fs::exists(dir / "ready1") && fs::exists(dir / "ready2")) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        writeFile(dir / "go", "");
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(readFile(dir / "said1"), "written");
        EXPECT_EQ(readFile(dir / "said2"), "written");
        ASSERT_TRUE(wholePdf(target));
        const auto size = fs::file_size(target);
        const std::string whose = size == fs::file_size(dir / "own1.pdf")   ? "first"
                                  : size == fs::file_size(dir / "own2.pdf") ? "second"
                                                                            : "neither";
        EXPECT_NE(whose, "neither") << size;
        ++outcomes[whose];
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"go", "map.pdf", "own1.pdf", "own2.pdf", "ready1",
                                                                  "ready2", "said1", "said2"}));
    }
    std::string summary;
    for (const auto& [k, n] : outcomes) summary += k + ": " + std::to_string(n) + "; ";
    std::printf("the file on disk: %s\n", summary.c_str());
}

// The PDF written onto a file system with 0, 8, 64 and 128 KB left: refused with the reason,
// the earlier file as it was, no temporary.
TEST(PdfOutput, AFullDiskKeepsTheEarlierFileAndSaysWhy) {
    TempDir dir;
    PageDocument earlier, big;
    earlier.startDoc();
    earlier.endDoc();
    earlier.drawRect(1440, 1440, 2880, 2880);
    noisePage(big, 400, 3);
    for (const std::size_t kb : {0, 8, 64, 128}) {
        const fs::path folder = dir / ("free" + std::to_string(kb));
        const fs::path target = folder / "map.pdf";
        const QString path = QString::fromStdString(target.string());
        std::string before;
        const test::FullDisk full(folder, kb * 1024, [&] {
            ASSERT_TRUE(earlier.writePdf(path));
            before = readFile(target);
        });
        std::string why;
        EXPECT_FALSE(big.writePdf(path, &why)) << kb << " KB";
        if (full.tmpfs()) {
            EXPECT_EQ(why, "ディスクの空き容量が足りません。") << kb << " KB";
        } else {
            EXPECT_FALSE(why.empty()) << kb << " KB";
        }
        EXPECT_EQ(readFile(target), before) << kb << " KB";
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"map.pdf"}) << kb << " KB";
    }
}

}  // namespace
}  // namespace dorn::ui
