// A save of the file set is one commit: stopped or killed at any moment, the set on disk reads
// back as wholly the old or wholly the new one, and nothing of the stopped save stays.

#include "mapcontrol/files/file_commit.h"
#include "mapcontrol/files/file_set.h"
#include "common/whole/whole_file.h"
#include "sample_store.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <memory>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dorn::mapcontrol::files {
namespace {

namespace fs = std::filesystem;
using detail::CommitStep;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

using Files = std::map<std::string, std::string>;  // file name -> bytes

// Every file in the folder.
Files filesIn(const fs::path& dir) {
    Files out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
    return out;
}

// The files a save of the store makes, written once into a folder of their own.
Files imageOf(const CMapDataStore& s, const std::string& base) {
    TempDir ref;
    EXPECT_TRUE(WriteDataFileSet(s, (ref / (base + ".Kvb")).string(), ""));
    return filesIn(ref.path());
}

// "old" or "new" when the folder holds exactly that set, else a description of what it holds.
std::string whichSet(const Files& got, const Files& oldSet, const Files& newSet) {
    if (got == oldSet) return "old";
    if (got == newSet) return "new";
    std::string s = "mixed:";
    for (const auto& [name, bytes] : got) {
        const auto o = oldSet.find(name), n = newSet.find(name);
        s += " " + name + (o != oldSet.end() && o->second == bytes   ? "=old"
                           : n != newSet.end() && n->second == bytes ? "=new"
                                                                     : "=other");
    }
    return s;
}

struct HookReset {
    ~HookReset() { detail::setCommitHook({}); }
};

// Two stores whose sets share every member name but differ in every file: the first has
// group paths (a ".Kvm"), the second none, so its save must also remove the old ".Kvm".
void fillOld(CMapDataStore& s) { testing::fillSampleStore(s); }
void fillNew(CMapDataStore& s) {
    s.Init();
    s.MakeLayer("ROAD", LTypeLine);
    s.MakeLayer("RIVER", LTypeLine);
    s.AllocGroup("RIVER", 4, LTypeLine, "", 2, 0, 0);
    const std::vector<double> x{1, 2, 3}, y{4, 5, 6}, z{0, 0, 0};
    s.AddDatum("RIVER", 4, 1, 0);
    s.AddDatumEx("RIVER", 4, 1, x, y, z);
}

TEST(FileSetCommit, ASaveStoppedAtEachStepReadsAsOneSet) {
    CMapDataStore a, b;
    fillOld(a);
    fillNew(b);
    const Files oldSet = imageOf(a, "s"), newSet = imageOf(b, "s");
    ASSERT_TRUE(oldSet.count("s.Kvm"));
    ASSERT_FALSE(newSet.count("s.Kvm"));

    const struct {
        CommitStep step;
        int n;
        const char* expected;
    } cases[] = {
        {CommitStep::TempsWritten, 0, "old"}, {CommitStep::JournalWritten, 0, "new"},
        {CommitStep::Renamed, 1, "new"},      {CommitStep::Renamed, 2, "new"},
        {CommitStep::Renamed, 3, "new"},      {CommitStep::Removed, 0, "new"},
    };
    HookReset reset;
    for (bool thenSave : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + "/" + std::to_string(c.n) +
                         (thenSave ? " then a save" : " then an open"));
            TempDir dir;
            const std::string name = (dir / "s.Kvb").string();
            ASSERT_TRUE(WriteDataFileSet(a, name, ""));
            detail::setCommitHook([&](CommitStep step, int n) { return !(step == c.step && n == c.n); });
            EXPECT_FALSE(WriteDataFileSet(b, name, ""));
            detail::setCommitHook({});
            int leftovers = 0;  // temporaries or the journal
            for (const auto& [file, bytes] : filesIn(dir.path()))
                leftovers += detail::isTemporaryOf((dir / "s").string(), file) || file == "s.Kvj";
            EXPECT_GT(leftovers, 0);

            if (thenSave) {
                // The next save finishes (or drops) the stopped one before it writes its own.
                WriteReport r;
                ASSERT_TRUE(WriteDataFileSet(b, name, "", &r));
                EXPECT_EQ(whichSet(filesIn(dir.path()), oldSet, newSet), "new");
            } else {
                CMapDataStore back;
                back.Init();
                EXPECT_TRUE(ReadDataFileSet(back, name));
                EXPECT_EQ(whichSet(filesIn(dir.path()), oldSet, newSet), c.expected);
                EXPECT_EQ(back.FindIndexEntry("RIVER", 4) >= 0, std::string(c.expected) == "new");
            }
        }
    }
}

TEST(FileSetCommit, JournalsThatAreNotWholeOrNameOtherFilesAreNotFollowed) {
    CMapDataStore a, b;
    fillOld(a);
    fillNew(b);
    const Files oldSet = imageOf(a, "s");

    // A journal of a real commit, kept for the cases to damage.
    std::string journal;
    {
        TempDir dir;
        const std::string name = (dir / "s.Kvb").string();
        ASSERT_TRUE(WriteDataFileSet(a, name, ""));
        HookReset reset;
        detail::setCommitHook([](CommitStep step, int) { return step != CommitStep::JournalWritten; });
        EXPECT_FALSE(WriteDataFileSet(b, name, ""));
        journal = readFile(dir / "s.Kvj");
    }
    ASSERT_GT(journal.size(), 40u);
    std::string flipped = journal;
    flipped[20] ^= 0x20;
    std::string outside = journal;
    // Point the first rename at a file of another base name (the checksum is not the guard).
    const auto at = outside.find("s.Kvl");
    ASSERT_NE(at, std::string::npos);
    outside[at] = 't';

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut short", journal.substr(0, journal.size() / 2)},
        {"one byte changed", flipped},
        {"names a file outside the set", outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string name = (dir / "s.Kvb").string();
        ASSERT_TRUE(WriteDataFileSet(a, name, ""));
        writeFile(dir / "s.Kvj", c.bytes);
        writeFile(dir / "t.Kvl", "another set's file");
        writeFile(whole::TemporaryName(dir / "s.Kvl", "Gone01"), "a temporary of a save that is gone");
        // A save that still runs keeps its temporaries.
        whole::Temporary held;
        ASSERT_TRUE(held.create(dir / "s.Kvb"));
        ASSERT_TRUE(held.write("a temporary of a save that runs", 31));
        const std::string running = held.path().filename().string();
        CMapDataStore back;
        back.Init();
        EXPECT_TRUE(ReadDataFileSet(back, name));
        Files got = filesIn(dir.path());
        EXPECT_EQ(got["t.Kvl"], "another set's file");
        EXPECT_EQ(got[running], "a temporary of a save that runs");
        got.erase("t.Kvl");
        got.erase(running);
        EXPECT_TRUE(got == oldSet) << whichSet(got, oldSet, oldSet);
    }
}

// A child process saves the set that is not on disk and is killed at a random moment, again
// and again. Half of the kills fall anywhere in the save, half in its commit (from the
// journal on), whose few milliseconds a uniform choice would seldom meet.
TEST(FileSetCommit, SavesKilledAtRandomMomentsLeaveOneWholeSet) {
    constexpr int kRounds = 200;
    constexpr auto kTimeLimit = std::chrono::seconds(240);  // a bound for slow machines
    // About 4 MB of body: 2,000 lines of 80 points. Each round writes it with its syncs and
    // reads it twice, so the size is what bounds the test's time.
    auto big = [](CMapDataStore& s, double shift, bool paths) {
        s.Init();
        s.MakeLayer("L", LTypeLine);
        for (int g = 0; g < 4; ++g) {
            s.AllocGroup("L", g, LTypeLine, paths ? "src/" + std::to_string(g) : "", 1, 0, 0);
            GroupRecord& gr = s.groupMutable(s.FindGroupSlot("L", g));
            for (int d = 0; d < 500; ++d) {
                DatumRecord r;
                r.datID = d + 1;
                for (int p = 0; p < 80; ++p) r.points.push_back({d + p + shift, g - p * 0.5, 0.0});
                r.rect = {d, -40, d + 80, g};
                gr.data.push_back(std::move(r));
            }
        }
    };
    // Each round reads and compares some megabytes: freed memory is kept for the next round
    // rather than given back and faulted in again.
    ::mallopt(M_MMAP_THRESHOLD, 256 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    auto stores = std::make_unique<CMapDataStore[]>(2);
    big(stores[0], 0.0, true);
    big(stores[1], 0.25, false);
    const Files sets[2] = {imageOf(stores[0], "k"), imageOf(stores[1], "k")};

    TempDir dir;
    const std::string name = (dir / "k.Kvb").string();
    ASSERT_TRUE(WriteDataFileSet(stores[0], name, ""));
    int onDisk = 0;

    // How long a save takes here.
    using Clock = std::chrono::steady_clock;
    const auto saveTime = [&] {
        const auto t0 = Clock::now();
        EXPECT_TRUE(WriteDataFileSet(stores[1], name, ""));
        const auto t = Clock::now() - t0;
        EXPECT_TRUE(WriteDataFileSet(stores[0], name, ""));
        return std::chrono::duration_cast<std::chrono::microseconds>(t).count();
    }();
    const long commitSpan = std::max<long>(2000, saveTime / 10);

    std::mt19937 rng(20261217);
    std::map<std::string, int> outcomes;
    const auto start = Clock::now();
    int rounds = 0;
    for (; rounds < kRounds && Clock::now() - start < kTimeLimit; ++rounds) {
        const int target = 1 - onDisk;
        const bool inCommit = rounds % 2 == 1;
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFd[0]);
            detail::setCommitHook([&](CommitStep step, int) {
                if (step == CommitStep::JournalWritten) {
                    const char c = 'j';
                    (void)!::write(pipeFd[1], &c, 1);
                }
                return true;
            });
            const bool ok = WriteDataFileSet(stores[target], name, "");
            ::_exit(ok ? 0 : 1);
        }
        ::close(pipeFd[1]);
        if (inCommit) {
            pollfd p{pipeFd[0], POLLIN, 0};
            ::poll(&p, 1, 10000);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<long>(0, commitSpan)(rng)));
        } else {
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<long>(0, saveTime)(rng)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFd[0]);
        const bool finished = WIFEXITED(status);
        if (finished) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }

        // The next open completes or drops what the child left.
        if (fs::exists(dir / "k.Kvj")) ++outcomes["journal left, rolled forward"];
        CMapDataStore back;
        back.Init();
        EXPECT_TRUE(ReadDataFileSet(back, name));
        // Exactly the files of one set: no temporary and no journal either.
        const std::string got = whichSet(filesIn(dir.path()), sets[onDisk], sets[target]);
        ++outcomes[(finished ? "finished " : "killed ") + got];
        if (got == "new") {
            onDisk = target;
        } else if (got != "old") {
            ADD_FAILURE() << "round " << rounds << ": " << got;
            break;
        }
        if (finished) {
            EXPECT_EQ(got, "new");
        }
    }
    EXPECT_GE(rounds, kRounds) << "the time limit cut the rounds short";
    std::string summary;
    for (const auto& [k, n] : outcomes) summary += k + ": " + std::to_string(n) + "; ";
    RecordProperty("outcomes", summary);
    std::printf("save %ld us; %d rounds: %s\n", saveTime, rounds, summary.c_str());
    // Both outcomes must have been met, or the kills never fell inside a commit.
    EXPECT_GT(outcomes["killed old"], 0);
    EXPECT_GT(outcomes["killed new"], 0);
    EXPECT_GT(outcomes["journal left, rolled forward"], 0);
}

}  // namespace
}  // namespace dorn::mapcontrol::files
