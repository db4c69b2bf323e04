// Data files given to the readers: special files are refused at once, and a file cut
// short while it is read gives a read error, never a signal.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "readers/common/data_file.h"
#include "readers/dm/dm_reader.h"
#include "readers/elevation/lem_header.h"
#include "readers/elevation/mesh_import.h"
#include "readers/gmap/gmap_reader.h"
#include "readers/textset/text_set.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

// Special files under data-file names: a FIFO nobody writes to, a link to /dev/zero and a
// folder. Each name is made for every extension the readers look at.
struct SpecialFiles {
    TempDir dir;
    std::vector<std::filesystem::path> paths;
    explicit SpecialFiles(const std::string& name) {
        const auto fifo = dir / ("fifo." + name), zero = dir / ("zero." + name), folder = dir / ("folder." + name);
        EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", zero);
        std::filesystem::create_directory(folder);
        paths = {fifo, zero, folder};
    }
};

// Runs f on another thread and fails the test when it takes more than a few seconds (a
// reader blocked on a FIFO or reading /dev/zero for ever). The thread is left behind then.
template <class F>
void refusedAtOnce(const std::string& what, F f) {
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future();
    std::thread([done, f] { done->set_value(f()); }).detach();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << what << " hangs";
    EXPECT_FALSE(result.get()) << what << " was not refused";
}

// The file a chunk hook cuts short, and how long it leaves it. The cut is made by a
// second thread while the reader waits inside its read.
std::filesystem::path g_cutPath;
std::size_t g_cutTo = 0;
int g_cuts = 0;
void cutFromAnotherThread(std::size_t bytesRead) {
    if (bytesRead < (std::size_t(1) << 20) || g_cuts > 0) return;
    ++g_cuts;
    std::thread([] { std::filesystem::resize_file(g_cutPath, g_cutTo); }).join();
}

struct CutAfterFirstChunk {
    CutAfterFirstChunk(const std::filesystem::path& p, std::size_t to) {
        g_cutPath = p;
        g_cutTo = to;
        g_cuts = 0;
        setDataFileChunkHook(cutFromAnotherThread);
    }
    ~CutAfterFirstChunk() { setDataFileChunkHook(nullptr); }
};

// An HTF file of about 3 MB: many point records.
std::string bigHtf() {
    std::string s;
    for (int i = 0; s.size() < 3'000'000; ++i) s += "%POINT P" + std::to_string(i) + "\n" + std::to_string(i) + " 2\n";
    return s;
}

}  // namespace

TEST(DataFile, OpensRegularFilesOnly) {
    SpecialFiles special("dat");
    for (const auto& p : special.paths) {
        std::string error;
        refusedAtOnce(p.string(), [p, &error] { return openDataFile(p, &error) >= 0; });
        EXPECT_FALSE(error.empty()) << p;
        refusedAtOnce(p.string(), [p] { return loadDataFile(p, nullptr).has_value(); });
    }
    std::string error;
    EXPECT_EQ(openDataFile(special.dir / "missing.dat", &error), -1);
    EXPECT_NE(error.find("missing.dat"), std::string::npos);
    writeFile(special.dir / "real.dat", "bytes");
    std::filesystem::create_symlink(special.dir / "real.dat", special.dir / "link.dat");
    EXPECT_EQ(loadDataFile(special.dir / "link.dat", nullptr), "bytes");
    writeFile(special.dir / "empty.dat", "");
    EXPECT_EQ(loadDataFile(special.dir / "empty.dat", nullptr), "");
}

TEST(DataFile, EveryReaderRefusesSpecialFiles) {
    for (const char* ext : {"htf", "txt", "mif"}) {
        SpecialFiles special(ext);
        for (const auto& p : special.paths)
            refusedAtOnce(p.string(), [p] {
                gmap::GmapReader r;
                return r.openFile(p) && r.readFile();
            });
    }
    for (auto flavour : {dm::Flavour::Dm, dm::Flavour::SimaDm}) {
        SpecialFiles special("dm");
        for (const auto& p : special.paths)
            refusedAtOnce(p.string(), [p, flavour] {
                dm::DmReader r(flavour);
                return r.openFile(p);
            });
    }
    {
        SpecialFiles special("mem");
        for (const auto& p : special.paths) {
            refusedAtOnce(p.string(), [p] {
                dorn::elevation::MeshImport imp;
                std::vector<double> x(40000), y(40000), z(40000);
                std::vector<std::int32_t> use(40000);
                return imp.GetFile(p.string(), "", {x, y, z, use}) == dorn::elevation::kGetFileOk;
            });
            refusedAtOnce(p.string(), [p] { return dorn::elevation::ReadMeshHeader(p).has_value(); });
        }
    }
    {
        // The index of a text set, and one of its member files.
        TempDir dir;
        ASSERT_EQ(::mkfifo((dir / "set.txt").c_str(), 0600), 0);
        refusedAtOnce("text-set index", [&dir] { return textset::TextSet().open((dir / "set").string()) == 0; });
        TempDir dir2;
        writeFile(dir2 / "set.txt", "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\n1,\r\nh8\r\nh9\r\nh10\r\nz.pnt\r\n");
        writeFile(dir2 / "layer.txt", "z,Zero\r\n");
        std::filesystem::create_symlink("/dev/zero", dir2 / "z.pnt");
        auto done = std::async(std::launch::async, [&dir2] {
            textset::TextSet set;
            return set.open((dir2 / "set").string()) == 0 && set.dataCount() == 0;
        });
        ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_TRUE(done.get());  // the member is skipped as a missing one is
    }
}

TEST(DataFile, FileCutShortWhileReadIsAReadError) {
    TempDir dir;
    const std::string htf = bigHtf();
    {
        writeFile(dir / "big.htf", htf);
        gmap::GmapReader r;
        ASSERT_TRUE(r.openFile(dir / "big.htf"));
        CutAfterFirstChunk cut(dir / "big.htf", 1000);
        EXPECT_FALSE(r.readFile());
        EXPECT_EQ(g_cuts, 1);
        EXPECT_NE(r.lastError().find("cut short"), std::string::npos) << r.lastError();
        EXPECT_TRUE(r.model().layers.empty());
    }
    {
        // A MIF pair is read as it is parsed: the MIF or its MID cut meanwhile still fails
        // the read whole, with nothing kept.
        std::string mif = "Columns 1\n ID Integer\nData\n", mid;
        for (int i = 0; mif.size() < 3'000'000; ++i) {
            mif += "Point " + std::to_string(i) + " 2\n";
            mid += std::to_string(i) + "000000\n";
        }
        ASSERT_GT(mid.size(), 1u << 20);
        for (const char* cutOne : {"big.mif", "big.mid"}) {
            SCOPED_TRACE(cutOne);
            writeFile(dir / "big.mif", mif);
            writeFile(dir / "big.mid", mid);
            gmap::GmapReader r;
            ASSERT_TRUE(r.openFile(dir / "big.mif"));
            CutAfterFirstChunk cut(dir / cutOne, 1000);
            EXPECT_FALSE(r.readFile());
            EXPECT_EQ(g_cuts, 1);
            EXPECT_NE(r.lastError().find("cut short"), std::string::npos) << r.lastError();
            EXPECT_EQ(r.lastError().find("MID") != std::string::npos, std::string(cutOne) == "big.mid") << r.lastError();
            EXPECT_EQ(r.model().layerCount(), 0u);
        }
    }
    {
        // Cut to nothing between the open and the read: the read sees an empty file.
        writeFile(dir / "gone.htf", htf);
        gmap::GmapReader r;
        ASSERT_TRUE(r.openFile(dir / "gone.htf"));
        std::thread([&] { std::filesystem::resize_file(dir / "gone.htf", 0); }).join();
        EXPECT_TRUE(r.readFile());
        EXPECT_TRUE(r.model().layers.empty());
    }
    {
        // A text-set member of over a megabyte, cut while it is read: the set fails whole.
        std::string pts = "H,,,,,,,0,0\r\n";
        while (pts.size() < 2'000'000) pts += "A," + std::to_string(pts.size()) + ",,1,2\r\n";
        writeFile(dir / "set.txt", "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\n1,\r\nh8\r\nh9\r\nh10\r\np.pnt\r\n");
        writeFile(dir / "layer.txt", "p,Points\r\n");
        writeFile(dir / "p.pnt", pts);
        textset::TextSet whole;
        ASSERT_EQ(whole.open((dir / "set").string()), 0);
        EXPECT_GT(whole.dataCount(), 50000u);
        textset::TextSet set;
        CutAfterFirstChunk cut(dir / "p.pnt", 100);
        EXPECT_EQ(set.open((dir / "set").string()), -1);
        EXPECT_EQ(g_cuts, 1);
        EXPECT_EQ(set.dataCount(), 0u);
        EXPECT_TRUE(set.layers().empty());
    }
}

// Bytes given back are those of whole pages below the offset: every byte from it on stays,
// however the buffer and the offset fall on pages.
TEST(DataFile, BytesGivenBackLeaveTheRestAsRead) {
    const long page = ::sysconf(_SC_PAGESIZE);
    std::string text(static_cast<std::size_t>(page) * 6 + 123, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
    TempDir dir;
    writeFile(dir / "f.txt", text);
    auto bytes = loadDataFile(dir / "f.txt", nullptr);
    ASSERT_TRUE(bytes);
    std::size_t kept = 0;
    for (const std::size_t upTo : {std::size_t(10), std::size_t(page) + 7, std::size_t(page) * 3 + 1, std::size_t(page) * 3,
                                   text.size() - 5, text.size() + 100}) {
        SCOPED_TRACE(upTo);
        bytes->release(upTo);
        kept = std::max(kept, std::min(upTo, text.size()));
        EXPECT_EQ(bytes->view().substr(kept), std::string_view(text).substr(kept));
    }
}
