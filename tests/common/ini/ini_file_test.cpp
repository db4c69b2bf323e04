#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "common/ini/ini_file.h"
#include "common/text/cp932.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

std::string cp932(const std::string& utf8) { return *text::utf8ToCp932(utf8); }

std::string read(const std::filesystem::path& p, const std::string& section, const std::string& key,
                 const std::string& def = "", std::size_t size = 4096) {
    return ini::getPrivateProfileString(section, key, def, size, p);
}

}  // namespace

TEST(IniRead, LookupRules) {
    TempDir dir;
    const auto p = dir / "a.ini";
    writeFile(p, cp932("lost=before any section\r\n"
                       "[Project]\r\n"
                       "  Name  =  本町 計画  \r\n"
                       "Name=second\r\n"
                       "Flag\r\n"
                       "Quoted=\"a b \"\r\n"
                       "Cats=\"a\",\"b\"\r\n"
                       "Lone=\"\r\n"
                       "Half=\"open\r\n"
                       "Empty=\r\n"
                       "[project]\r\n"
                       "Other=in the duplicate section\r\n"
                       "[ゾーン]\r\n"
                       "ア=katakana a\r\n"
                       "[Tail]\r\n"
                       "x=1"));
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* want;
    } cases[] = {
        {"Project", "Name", "", "本町 計画"},        // blanks around key and value trimmed
        {"PROJECT", "name", "", "本町 計画"},        // case-insensitive, first match wins
        {"Project", "Flag", "d", ""},                 // a line without "=" is a key with no value
        {"Project", "Quoted", "", "a b "},            // one enclosing pair of quotes dropped
        {"Project", "Cats", "", "a\",\"b"},           // only the outer pair
        {"Project", "Lone", "", "\""},
        {"Project", "Half", "", "\"open"},
        {"Project", "Empty", "d", ""},
        {"Project", "Other", "d", "d"},               // the first section with the name decides
        {"Project", "Missing", "", ""},
        {"Project", "Missing", " dflt  ", " dflt"},   // default without its trailing blanks
        {"Nowhere", "x", "", ""},
        {"", "lost", "", ""},                         // lines before the first header are in no section
        {"ゾーン", "ア", "", "katakana a"},           // trail byte 0x5D is not the closing bracket
        {"ゾーン", "ヂ", "", ""},                     // 0x83 0x61 must not fold onto 0x83 0x41
        {"Tail", "x", "", "1"},                       // last line without a line end
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(p, c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
    EXPECT_EQ(read(dir / "missing.ini", "Project", "Name", "d"), "d");

    // A whole section: every key in file order, each value as its read gives it, the
    // duplicate section left out.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini::getPrivateProfileSection("project", 4096, p),
              (Entries{{"Name", "本町 計画"}, {"Name", "second"}, {"Flag", ""}, {"Quoted", "a b "}, {"Cats", "a\",\"b"},
                       {"Lone", "\""}, {"Half", "\"open"}, {"Empty", ""}}));
    EXPECT_EQ(ini::getPrivateProfileSection("ゾーン", 4096, p), (Entries{{"ア", "katakana a"}}));
    EXPECT_EQ(ini::getPrivateProfileSection("Tail", 1, p), (Entries{{"x", ""}}));
    EXPECT_TRUE(ini::getPrivateProfileSection("Nowhere", 4096, p).empty());
    EXPECT_TRUE(ini::getPrivateProfileSection("Project", 4096, dir / "missing.ini").empty());
}

// The sections are found through an index kept in step with every change: after each one,
// every key reads as it does from the file's bytes read afresh.
TEST(IniWrite, EveryChangeKeepsTheSectionsFound) {
    ini::IniFile f = ini::IniFile::parse("[A]\r\na=1\r\n[B]\r\nb=1\r\n[a]\r\nlate=1\r\n[C]\r\nc=1\r\n");
    const std::vector<std::function<void()>> changes = {
        [&] { f.set("A", "a2", "2"); },         // a line inserted before later headers
        [&] { f.set("D", "d", "4"); },          // a section added at the end
        [&] { f.set("b", "b", "changed"); },    // a line changed in place
        [&] { f.removeKey("A", "a"); },         // a line taken away before later headers
        [&] { f.removeSection("A"); },          // the later [a] becomes the first
        [&] { f.set("a", "late", "first"); },
        [&] { f.addSection("E", {{"e1", "1"}, {"E1", "again"}, {"e2", "2"}}); },
        [&] { f.addSection("C", {{"c", "3"}, {"c2", "4"}}); },  // there already: set key by key
    };
    const char* names[][2] = {{"A", "a"}, {"A", "a2"}, {"a", "late"}, {"B", "b"}, {"C", "c"}, {"C", "c2"},
                              {"D", "d"}, {"E", "e1"}, {"E", "e2"}};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const ini::IniFile fresh = ini::IniFile::parse(f.bytes());
        for (const auto& [section, key] : names)
            EXPECT_EQ(f.get(section, key), fresh.get(section, key)) << "after change " << i << ": " << section << "/" << key;
    }
    EXPECT_EQ(f.bytes(), "[B]\r\nb=changed\r\n[a]\r\nlate=first\r\n[C]\r\nc=3\r\nc2=4\r\n[D]\r\nd=4\r\n"
                         "[E]\r\ne1=again\r\ne2=2\r\n");
    // The section added at once is what set gives key by key.
    ini::IniFile byKey = ini::IniFile::parse("[A]\na=1");
    ini::IniFile atOnce = byKey;
    for (const auto& [key, value] : {std::pair{"k1", "1"}, {"K1", "again"}, {"k2", "2"}}) byKey.set("New", key, value);
    atOnce.addSection("New", {{"k1", "1"}, {"K1", "again"}, {"k2", "2"}});
    EXPECT_EQ(atOnce.bytes(), byKey.bytes());
}

TEST(IniRead, EveryLineEndIsAccepted) {
    TempDir dir;
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        const auto p = dir / "e.ini";
        const std::string e = eol;
        writeFile(p, "[A]" + e + "k=1" + e + "[B]" + e + "k=2" + e);
        EXPECT_EQ(read(p, "A", "k"), "1");
        EXPECT_EQ(read(p, "B", "k"), "2");
    }
}

TEST(IniRead, LongValueIsCutAtACharacterBoundary) {
    TempDir dir;
    const auto p = dir / "long.ini";
    writeFile(p, "[S]\r\nascii=" + std::string(5000, 'x') + "\r\nkanji=" + cp932(std::string() + "a") +
                     [] {
                         std::string s;
                         for (int i = 0; i < 2100; ++i) s += cp932("漢");
                         return s;
                     }() +
                     "\r\n");
    EXPECT_EQ(read(p, "S", "ascii"), std::string(4095, 'x'));
    // "a" and 2047 kanji fill 4095 bytes exactly; with the value shifted by one byte the
    // 4095th byte would be a lead byte, which is dropped.
    const std::string k = read(p, "S", "kanji");
    EXPECT_EQ(text::cp932ByteLength(k), 4095u);
    writeFile(p, "[S]\r\nkanji=" + [] {
        std::string s;
        for (int i = 0; i < 2100; ++i) s += cp932("漢");
        return s;
    }() + "\r\n");
    EXPECT_EQ(text::cp932ByteLength(read(p, "S", "kanji")), 4094u);
    EXPECT_EQ(read(p, "S", "kanji", "", 5), "漢漢");
}

TEST(IniWrite, ChangesOnlyWhatItTouches) {
    TempDir dir;
    const auto p = dir / "w.ini";
    const std::string original = cp932("; note\r\n[A]\r\nKey = old\r\nz=9\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n");
    struct Case {
        const char* name;
        std::optional<std::string> key;
        std::optional<std::string> value;
        std::string want;
    } cases[] = {
        {"in place, spelling kept", "KEY", "新しい", "; note\r\n[A]\r\nKey=新しい\r\nz=9\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
        {"same value, line untouched", "key", "old", "; note\r\n[A]\r\nKey = old\r\nz=9\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
        {"value with blanks is rewritten", "key", "old ", "; note\r\n[A]\r\nKey=old \r\nz=9\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
        {"appended before blank lines", "y", "2", "; note\r\n[A]\r\nKey = old\r\nz=9\r\ny=2\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
        {"null value deletes the key", "z", std::nullopt, "; note\r\n[A]\r\nKey = old\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
        {"null key deletes the section", std::nullopt, std::nullopt, "; note\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n"},
    };
    for (const Case& c : cases) {
        writeFile(p, original);
        std::optional<std::string_view> k, v;
        if (c.key) k = *c.key;
        if (c.value) v = *c.value;
        ASSERT_TRUE(ini::writePrivateProfileString("a", k, v, p)) << c.name;
        EXPECT_EQ(readFile(p), cp932(c.want)) << c.name;
    }
}

TEST(IniWrite, CreatesFileAndSectionsAndKeepsLineEnds) {
    TempDir dir;
    const auto p = dir / "new.ini";
    ASSERT_TRUE(ini::writePrivateProfileString("表", "キー", "値", p));
    ASSERT_TRUE(ini::writePrivateProfileString("表", "k2", "v2", p));
    ASSERT_TRUE(ini::writePrivateProfileString("Other", "k", "", p));
    EXPECT_EQ(readFile(p), cp932("[表]\r\nキー=値\r\nk2=v2\r\n[Other]\r\nk=\r\n"));

    const auto lf = dir / "lf.ini";
    writeFile(lf, "[A]\nx=1");  // no line end at the end
    ASSERT_TRUE(ini::writePrivateProfileString("A", "y", "2", lf));
    ASSERT_TRUE(ini::writePrivateProfileString("B", "z", "3", lf));
    EXPECT_EQ(readFile(lf), "[A]\nx=1\ny=2\n[B]\nz=3\n");

    // Deleting what is not there leaves no file behind.
    const auto none = dir / "none.ini";
    EXPECT_TRUE(ini::writePrivateProfileString("A", std::nullopt, std::nullopt, none));
    EXPECT_TRUE(ini::writePrivateProfileString("A", "k", std::nullopt, none));
    EXPECT_FALSE(std::filesystem::exists(none));

    // Text with no CP932 form is refused rather than written damaged.
    EXPECT_FALSE(ini::writePrivateProfileString("A", "k", "\xF0\x9F\x98\x80", lf));
    EXPECT_FALSE(ini::writePrivateProfileString("A", "k", "v", dir / "no-such-folder" / "x.ini"));
}

TEST(IniWrite, ScriptedSaveKeepsTheTemplateLayout) {
    TempDir dir;
    const auto p = dir / "proj.kvp";
    writeFile(p, readFile(test::dataDir() / "ini" / "template.ini"));
    ASSERT_TRUE(ini::writePrivateProfileString("Project", "Name", "テスト計画", p));
    ASSERT_TRUE(ini::writePrivateProfileString("Project", "MaxGroupNo", "12", p));
    ASSERT_TRUE(ini::writePrivateProfileString("ゾーン", "表示", "0", p));
    ASSERT_TRUE(ini::writePrivateProfileString("OLD", std::nullopt, std::nullopt, p));
    ASSERT_TRUE(ini::writePrivateProfileString("RasterSetting", "Name1", "航空写真", p));
    ASSERT_TRUE(ini::writePrivateProfileString("L0001", "CategoryName", "\"a\",\"b\"", p));
    EXPECT_EQ(readFile(p), readFile(test::dataDir() / "ini" / "template_saved.ini"));
    EXPECT_EQ(read(p, "MainWindow", "Title"), "ドーン  地図");
    EXPECT_EQ(read(p, "L0001", "CategoryName"), "a\",\"b");
}

TEST(IniRead, ChangesMadeBehindTheReaderAreSeen) {
    TempDir dir;
    const auto p = dir / "c.ini";
    ASSERT_TRUE(ini::writePrivateProfileString("A", "k", "1", p));
    EXPECT_EQ(read(p, "A", "k"), "1");
    writeFile(p, "[A]\r\nk=2\r\n");  // same size, written by someone else
    EXPECT_EQ(read(p, "A", "k"), "2");
    std::filesystem::remove(p);
    EXPECT_EQ(read(p, "A", "k", "gone"), "gone");
    writeFile(p, "[A]\r\nk=3\r\n");
    ASSERT_TRUE(ini::writePrivateProfileString("A", "j", "4", p));
    EXPECT_EQ(readFile(p), "[A]\r\nk=3\r\nj=4\r\n");
}

// Something that is no regular file under a settings file's name reads as a missing file and
// takes no write: it never throws or blocks, and stays as it is.
TEST(IniRead, WhatIsNoFileReadsAsMissing) {
    TempDir dir;
    const auto folder = dir / "folder.ini";
    std::filesystem::create_directories(folder / "inside");
    const auto pipe = dir / "pipe.ini";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& p : {folder, pipe}) {
        SCOPED_TRACE(p.filename().string());
        EXPECT_FALSE(ini::IsSettingsFile(p));
        EXPECT_EQ(read(p, "Kelvra", "PrintImg", "既定"), "既定");
        EXPECT_TRUE(ini::IniFile::load(p).bytes().empty());
        EXPECT_FALSE(ini::writePrivateProfileString("Kelvra", "PrintImg", "x", p));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
    writeFile(dir / "file.ini", "[A]\r\nk=1\r\n");
    EXPECT_TRUE(ini::IsSettingsFile(dir / "file.ini"));
}

// Threads of one process writing their own keys to one file, new or already there: every
// write lands and each thread reads back its own last value.
void writeFromThreads(const std::filesystem::path& p, int threadCount, int writes) {
    std::atomic<int> wrongReads{0}, failedWrites{0};
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            const std::string key = std::string("T") + std::to_string(t);
            start.arrive_and_wait();
            for (int i = 0; i < writes; ++i) {
                const std::string value = std::to_string(i);
                if (!ini::writePrivateProfileString("Run", key, value, p)) ++failedWrites;
                if (read(p, "Run", key) != value) ++wrongReads;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(wrongReads, 0);
    const auto file = ini::IniFile::load(p);
    for (int t = 0; t < threadCount; ++t)
        EXPECT_EQ(file.get("Run", std::string("T") + std::to_string(t)), std::to_string(writes - 1)) << t;
}

TEST(IniWrite, ThreadsWritingOneFileLoseNoKey) {
    TempDir dir;
    // The first writes race to create the file.
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        writeFromThreads(dir / ("new" + std::to_string(trial) + ".ini"), 4, 1);
    }
    writeFromThreads(dir / "new.ini", 4, 1000);
    const auto existing = dir / "existing.ini";
    writeFile(existing, "[Keep]\r\nold=1\r\n[Run]\r\nT0=start\r\n");
    writeFromThreads(existing, 4, 1000);
    EXPECT_EQ(ini::IniFile::load(existing).get("Keep", "old"), "1");
}
