// Text read from a set is written back byte for byte: every CP932 pair, the NEC and IBM
// duplicate codes and bytes that decode to nothing, in both body kinds and both versions.

#include "mapcontrol/files/file_set.h"

#include "common/text/cp932.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace dorn::mapcontrol::files {
namespace {

namespace fs = std::filesystem;
using dorn::test::readFile;
using dorn::test::TempDir;

std::map<std::string, std::string> filesIn(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
    return out;
}

// Every pair of one lead byte with each trail byte.
std::string pairsOf(int lead) {
    std::string s;
    for (int t = 0x40; t <= 0xFC; ++t)
        if (t != 0x7F) s += {static_cast<char>(lead), static_cast<char>(t)};
    return s;
}

// Raw bytes as a file would give them to the store.
std::string kept(const std::string& cp932) { return text::cp932ToUtf8Kept(cp932); }

const std::string kNecSelected = "\x87\x90";  // NEC row 13: the same character as 81 E0
const std::string kJisSame = "\x81\xE0";
const std::string kNecIbm = "\xEE\xEF";  // NEC-selected IBM: the same character as FA 40
const std::string kUndecodable[] = {"\x80", "\xA0", "\xFD\xFE\xFF", "tail\x81", "\x81\x20mid", "\x85\x40"};

// Codes and names with duplicates and undecodable bytes; one label per lead byte holding
// all its pairs; faces and paths with duplicates.
void fill(CMapDataStore& s) {
    s.Init();
    const std::string codes[] = {kept(kNecSelected), kept(kJisSame), kept("A" + kNecIbm), kept("B\x80"),
                                 kept("C\x81")};
    for (const std::string& c : codes) ASSERT_TRUE(s.MakeLayer(c, LTypeText)) << c;
    s.SetLayerName(codes[0], kept("name " + kNecIbm + kNecSelected + "\xFA\x40"));
    s.SetLayerName(codes[1], kept("\xED\x40\xFA\x5C"));  // 纊 as NEC-selected IBM and as IBM
    for (int g = 0; g < 5; ++g) {
        const std::string path = kept("C:\\map\\" + kNecIbm + std::to_string(g) + "\x80.arc");
        ASSERT_TRUE(s.AllocGroup(codes[g], g, LTypeText, path, 1, g * 10.0, 0));
    }
    int id = 1;
    auto labelled = [&](const std::string& code, int g, const std::string& rawText, const std::string& rawFace) {
        ASSERT_TRUE(s.AddDatum(code, g, id, 0));
        ASSERT_TRUE(s.AddDatumPoint(code, g, id, id, -id, 0));
        ASSERT_TRUE(s.SetDatumText(code, g, id, id, -id, kept(rawText)));
        LabelStyle st;
        st.fontName = kept(rawFace);
        ASSERT_TRUE(s.SetDatumTextStyle(code, g, id, st));
        ++id;
    };
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (text::isCp932LeadByte(static_cast<unsigned char>(lead))) labelled(codes[0], 0, pairsOf(lead), "MS Mincho");
    for (const std::string& u : kUndecodable) labelled(codes[1], 1, u, "face" + u);
    labelled(codes[2], 2, kNecSelected + kJisSame + kNecIbm, kNecIbm + kNecSelected);
    labelled(codes[3], 3, "x", "");
    labelled(codes[4], 4, "y", "");
    // Reading takes a group's extent from its data rectangles; set it so here, so that the
    // index compares too.
    for (int slot = 0; slot < s.groupCount(); ++slot) {
        GroupRecord& g = s.groupMutable(slot);
        g.minX = g.minY = 1e9;
        g.maxX = g.maxY = -1e9;
        for (const DatumRecord& d : g.data) {
            g.minX = std::min<double>(g.minX, d.rect.left);
            g.minY = std::min<double>(g.minY, d.rect.top);
            g.maxX = std::max<double>(g.maxX, d.rect.right);
            g.maxY = std::max<double>(g.maxY, d.rect.bottom);
        }
    }
}

class TextRoundTrip : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(TextRoundTrip, SavedFilesEqualTheLoadedOnes) {
    const auto [ext, version] = GetParam();
    CMapDataStore s;
    fill(s);
    TempDir first, second;
    ASSERT_TRUE(WriteDataFileSet(s, (first / (std::string("set") + ext)).string(), version));
    const auto written = filesIn(first.path());
    const std::string body = written.at(std::string("set") + (std::string(ext) == ".Kvb" ? ".Kvb" : ".Kvt"));
    // The bytes themselves are in the files, not a converted form of them.
    EXPECT_NE(body.find(pairsOf(0x87)), std::string::npos);
    EXPECT_NE(body.find(pairsOf(0xEE)), std::string::npos);
    EXPECT_NE(body.find("tail\x81"), std::string::npos);
    EXPECT_NE(written.at("set.Kvl").find("name " + kNecIbm + kNecSelected + "\xFA\x40"), std::string::npos);
    EXPECT_NE(written.at("set.Kvm").find("C:\\map\\" + kNecIbm + "0\x80.arc"), std::string::npos);

    CMapDataStore back;
    back.Init();
    ASSERT_TRUE(ReadDataFileSet(back, (first / (std::string("set") + ext)).string()));
    // Codes that differ only by a duplicate are two layers, each with its own group.
    EXPECT_NE(back.FindLayer(kept(kNecSelected)), back.FindLayer(kept(kJisSame)));
    EXPECT_EQ(back.GetGroupDataCount(kept(kNecSelected), 0), 60);
    EXPECT_EQ(back.GetGroupDataCount(kept(kJisSame), 1), static_cast<int>(std::size(kUndecodable)));

    ASSERT_TRUE(WriteDataFileSet(back, (second / (std::string("set") + ext)).string(), version));
    const auto again = filesIn(second.path());
    ASSERT_EQ(written.size(), again.size());
    for (const auto& [name, bytes] : written) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(again.count(name));
        const std::string& b2 = again.at(name);
        std::size_t diff = 0;
        while (diff < b2.size() && diff < bytes.size() && b2[diff] == bytes[diff]) ++diff;
        EXPECT_TRUE(b2 == bytes) << "the save changed the loaded bytes from byte " << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndVersions, TextRoundTrip,
                         ::testing::Combine(::testing::Values(".Kvb", ".Kvt"), ::testing::Values("1.00", "1.10")));

TEST(FileSetText, FilteredReadMatchesCodesByTheirBytes) {
    CMapDataStore s;
    fill(s);
    TempDir dir;
    const std::string name = (dir / "set.Kvb").string();
    ASSERT_TRUE(WriteDataFileSet(s, name, ""));
    const struct {
        std::string code;
        int group;
        int data;
    } cases[] = {
        {kept(kNecSelected), 0, 60},
        {kept(kJisSame), 1, static_cast<int>(std::size(kUndecodable))},
    };
    for (const auto& c : cases) {
        CMapDataStore back;
        back.Init();
        const std::vector<std::string> codes{c.code};
        ASSERT_TRUE(ReadDataFileSet(back, name, 0, 0, 0, 0, codes));
        EXPECT_EQ(back.GetGroupDataCount(c.code, c.group), c.data);
        EXPECT_EQ(back.FindIndexEntry(cases[0].code == c.code ? cases[1].code : cases[0].code, 1 - c.group), -1);
    }
}

}  // namespace
}  // namespace dorn::mapcontrol::files
