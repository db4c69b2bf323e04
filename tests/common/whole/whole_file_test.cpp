// The whole-file writer: each write has a temporary of its own, a killed write's temporary is
// swept while a live one stays, a failed write says why and keeps the earlier file, and a set
// is replaced as one even when its commit is stopped part way.

#include <gtest/gtest.h>

#include <cerrno>

#include "common/whole/set_commit.h"
#include "common/whole/whole_file.h"
#include "tests/common/ui/output_child.h"
#include "tests/support/test_paths.h"

namespace dorn::whole {
namespace {

namespace fs = std::filesystem;
using test::filesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

// A temporary lies in its target's folder and is named from a dot, the stem, "~", a six-character
// tag and the last extension, so "a.b.kvb" is split at its second dot.
TEST(WholeFile, EachWriteHasATemporaryOfItsOwn) {
    const struct {
        const char* target;
        const char* temporary;
    } names[] = {
        {"/d/map.pdf", "/d/.map~Ab3x9Q.pdf"},
        {"/d/roads.shp", "/d/.roads~Ab3x9Q.shp"},
        {"/d/a.b.kvb", "/d/.a.b~Ab3x9Q.kvb"},
        {"/d/README", "/d/.README~Ab3x9Q"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(TemporaryName(n.target, "Ab3x9Q"), fs::path(n.temporary));
        EXPECT_TRUE(IsTemporaryOf(n.target, fs::path(n.temporary).filename().string())) << n.temporary;
    }
    // Near misses: the target itself, a tag of five characters, something after the extension, a
    // slash within the tag, and a longer stem.
    for (const char* other : {"map.pdf", ".map~Ab3x9.pdf", ".map~Ab3x9Q.pdf.x", ".map~Ab3/9Q.pdf", ".mapx~Ab3x9Q.pdf"})
        EXPECT_FALSE(IsTemporaryOf("/d/map.pdf", other)) << other;

    TempDir dir;
    const fs::path target = dir / "map.pdf";
    writeFile(target, "earlier");
    // Two writes to one target are open at once and stay so across the sweep below, which has to
    // tell them from the leftover by more than their names.
    Temporary a, b;
    ASSERT_TRUE(a.create(target));
    ASSERT_TRUE(b.create(target));
    EXPECT_NE(a.path(), b.path());
    ASSERT_TRUE(a.write("from a", 6));
    ASSERT_TRUE(b.write("from b", 6));
    // What a killed write left, and a file that only looks alike.
    writeFile(TemporaryName(target, "Kill01"), "killed");
    // Only the extension differs, which makes this a temporary of map.png; a sweep for map.pdf
    // must leave it.
    writeFile(dir / ".map~Kill01.png", "another target's");
    SweepTemporaries({target});
    EXPECT_TRUE(fs::exists(a.path()) && fs::exists(b.path())) << "a live write keeps its temporary";
    EXPECT_FALSE(fs::exists(TemporaryName(target, "Kill01")));
    EXPECT_TRUE(fs::exists(dir / ".map~Kill01.png"));

    // Each renames its own file: the target is one whole write at every moment.
    ASSERT_TRUE(a.commitTo(target));
    EXPECT_EQ(readFile(target), "from a");
    ASSERT_TRUE(b.commitTo(target));
    EXPECT_EQ(readFile(target), "from b");
    // Each commit renamed its temporary away, so just the target and the other target's leftover
    // remain.
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{".map~Kill01.png", "map.pdf"}));
}

TEST(WholeFile, AFailedWriteSaysWhyAndKeepsTheEarlierFile) {
    TempDir dir;
    // Larger than either amount of free space used below, so the write cannot fit; with 64 KB free
    // it can fail after part of the bytes are out.
    const std::string bytes(300000, 'n');
    // Comparing the whole listing also proves that the failed write left no temporary behind.
    const auto expectKept = [&](const fs::path& folder, const std::vector<std::string>& files) {
        EXPECT_EQ(readFile(folder / "out.csv"), "earlier");
        EXPECT_EQ(filesIn(folder), files);
    };
    int err = 0;
    {
        SCOPED_TRACE("missing folder");
        EXPECT_FALSE(WriteWholeFile(dir / "none" / "out.csv", bytes, &err));
        EXPECT_EQ(FailureText(err), "保存先のフォルダがありません。");
        // The writer reports the missing folder and must not create it.
        EXPECT_FALSE(fs::exists(dir / "none"));
    }
    {
        SCOPED_TRACE("target is a folder");
        const fs::path folder = dir / "folder";
        fs::create_directories(folder / "out.csv");
        EXPECT_FALSE(WriteWholeFile(folder / "out.csv", bytes, &err));
        EXPECT_EQ(FailureText(err), "同じ名前のフォルダがあります。");
        EXPECT_TRUE(fs::is_directory(folder / "out.csv"));
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"out.csv"});
    }
    {
        SCOPED_TRACE("read-only folder");
        const fs::path folder = dir / "readonly";
        // The earlier file is put in place by the callback handed to the guard. Where the folder
        // accepts writes all the same, refuses() is false and the checks are skipped.
        const test::ReadOnlyFolder ro(folder, [&] { writeFile(folder / "out.csv", "earlier"); });
        if (ro.refuses()) {
            EXPECT_FALSE(WriteWholeFile(folder / "out.csv", bytes, &err));
            EXPECT_EQ(FailureText(err), ro.why());
            expectKept(folder, {"out.csv"});
        }
    }
    for (const std::size_t kb : {0, 64}) {
        SCOPED_TRACE("full disk, " + std::to_string(kb) + " KB free");
        const fs::path folder = dir / ("full" + std::to_string(kb));
        const test::FullDisk full(folder, kb * 1024, [&] { writeFile(folder / "out.csv", "earlier"); });
        EXPECT_FALSE(WriteWholeFile(folder / "out.csv", bytes, &err));
        // The shortage shows itself in two ways: as a full disk on a tmpfs, and otherwise as a
        // file that grows too large. The wanted text follows the one in use.
        if (full.tmpfs()) {
            EXPECT_EQ(FailureText(err), "ディスクの空き容量が足りません。");
        } else {
            EXPECT_EQ(FailureText(err), "ファイルが大きすぎます。");
        }
        expectKept(folder, {"out.csv"});
    }
}

// Three files whose old and new bytes differ, the journal's name and who belongs to the set.
struct Set {
    // The targets and the journal path are built from dir, so dir has to stay declared before
    // them.
    TempDir dir;
    std::vector<fs::path> targets{dir / "r.shp", dir / "r.shx", dir / "r.dbf"};
    fs::path journal = dir / ".r.commit";
    MemberTest members = [](std::string_view name) {
        return name == "r.shp" || name == "r.shx" || name == "r.dbf";
    };
    // Gives each file the generation followed by its own extension, such as "old.shp", so that no
    // two files of the set have the same bytes.
    void write(const std::string& generation) {
        for (const fs::path& t : targets) writeFile(t, generation + t.extension().string());
    }
    // Creates one temporary per target, in the same order, and fills it with the bytes write()
    // would give that target. The targets are untouched; the caller owns the temporaries and
    // decides whether they are committed.
    std::vector<Temporary> staged(const std::string& generation) {
        int err = 0;
        std::vector<Temporary> temps = CreateTemporaries(targets, &err);
        EXPECT_EQ(temps.size(), targets.size()) << err;
        for (std::size_t k = 0; k < temps.size(); ++k) {
            const std::string bytes = generation + targets[k].extension().string();
            EXPECT_TRUE(temps[k].write(bytes.data(), bytes.size()));
        }
        return temps;
    }
    // "old", "new" or what the files hold.
    std::string holds() {
        // Strips the extension from each file's bytes and joins what is left. A half-replaced set
        // gives something like "new old old", which equals neither wanted answer and shows in the
        // failure message which file lagged.
        std::string seen;
        for (const fs::path& t : targets) {
            const std::string b = readFile(t);
            seen += (seen.empty() ? "" : " ") + b.substr(0, b.size() - t.extension().string().size());
        }
        if (seen == "old old old") return "old";
        if (seen == "new new new") return "new";
        return seen;
    }
};

// The written journal is the turning point: from then on a stopped commit is carried forward to
// the new set, and before it the old set stands.
TEST(SetCommit, ASetStoppedAtAnyStepIsTheOldOrTheNewOne) {
    const struct {
        SetStep step;
        int n;
        const char* expected;
    } cases[] = {
        {SetStep::JournalWritten, 0, "new"},
        {SetStep::Renamed, 1, "new"},
        {SetStep::Renamed, 2, "new"},
        {SetStep::Removed, 0, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.step)) + "/" + std::to_string(c.n));
        Set s;
        s.write("old");
        std::vector<Temporary> temps = s.staged("new");
        // The hook returns true to go on, and false at the one step where this case wants the
        // commit to stop.
        const SetHook stop = [&](SetStep step, int n) { return !(step == c.step && n == c.n); };
        EXPECT_FALSE(CommitSet(s.journal, temps, s.targets, {}, s.members, nullptr, stop));
        // The stopped commit leaves its journal, from which FinishSet, given only the targets, has
        // to complete the set.
        EXPECT_TRUE(fs::exists(s.journal));
        FinishSet(s.targets);
        EXPECT_EQ(s.holds(), c.expected);
        // The exact listing shows that the journal and the temporaries are gone once the set is
        // finished.
        EXPECT_EQ(filesIn(s.dir.path()), (std::vector<std::string>{"r.dbf", "r.shp", "r.shx"}));
    }
    {
        SCOPED_TRACE("killed before its journal");
        Set s;
        s.write("old");
        std::vector<Temporary> temps = s.staged("new");
        for (Temporary& t : temps) t.released();  // as a kill leaves them
        temps.clear();
        // With no journal to vouch for the new files, FinishSet sweeps the orphaned temporaries
        // and keeps the old set.
        FinishSet(s.targets);
        EXPECT_EQ(s.holds(), "old");
        EXPECT_EQ(filesIn(s.dir.path()), (std::vector<std::string>{"r.dbf", "r.shp", "r.shx"}));
    }
    {
        SCOPED_TRACE("a whole commit");
        Set s;
        s.write("old");
        std::vector<Temporary> temps = s.staged("new");
        int err = 0;
        // ReplaceSet is given no journal path or member test, and must leave no journal behind
        // when it succeeds.
        ASSERT_TRUE(ReplaceSet(temps, s.targets, &err)) << err;
        EXPECT_EQ(s.holds(), "new");
        EXPECT_EQ(filesIn(s.dir.path()), (std::vector<std::string>{"r.dbf", "r.shp", "r.shx"}));
    }
}

}  // namespace
}  // namespace dorn::whole
