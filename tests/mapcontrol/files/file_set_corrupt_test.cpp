// Damaged files are refused cleanly: no crash, no allocation sized by a count in the file,
// and the records before the damage stay.

#include "mapcontrol/files/file_set.h"
#include "sample_store.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace dorn::mapcontrol::files {
namespace {

using dorn::test::readFile;
using dorn::test::TempDir;

void putI32(std::string& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); }

int storedData(const CMapDataStore& s) {
    int n = 0;
    for (int i = 0; i < s.groupCount(); ++i)
        if (s.group(i).inUse()) n += s.group(i).dataCount();
    return n;
}

// The sample set as written, version 1.10.
struct Sample {
    TempDir dir;
    std::string body, layers, index, manage;
    Sample() {
        CMapDataStore s;
        testing::fillSampleStore(s);
        EXPECT_TRUE(WriteDataFileSet(s, (dir / "s.Kvb").string(), "1.10"));
        body = readFile(dir / "s.Kvb");
        layers = readFile(dir / "s.Kvl");
        index = readFile(dir / "s.Kvi");
        manage = readFile(dir / "s.Kvm");
    }
    // A store that knows the sample's layers, as the read of the ".Kvl" leaves it.
    void prime(CMapDataStore& s) const {
        s.Init();
        ASSERT_TRUE(ParseLayerFile(s, layers, "1.10"));
    }
};

const Sample& sample() {
    static Sample s;
    return s;
}

// Record offsets in the 1.10 sample body: 40, then ROAD/11 (86 + 3 x 24 bytes).
constexpr std::size_t kRoad12 = 40 + 86 + 72;

TEST(CorruptBinaryBody, RefusedWithTheRecordsBeforeKept) {
    const std::string& good = sample().body;
    const struct {
        const char* what;
        std::function<std::string()> make;
        bool result;
        int kept;
    } cases[] = {
        {"as written", [&] { return good; }, true, 5},
        {"other header text", [&] { std::string b = good; b[0] = 'X'; return b; }, false, 0},
        {"header only: a map without features", [&] { return good.substr(0, 40); }, true, 0},
        {"shorter than a header", [&] { return good.substr(0, 20); }, false, 0},
        {"trailing bytes shorter than a record header", [&] { return good + std::string(85, '\x7f'); }, true, 5},
        {"cut inside the second record's points",
         [&] { return good.substr(0, kRoad12 + 86 + 30); }, false, 1},
        {"negative point count", [&] { std::string b = good; putI32(b, kRoad12 + 75, -1); return b; }, false, 1},
        {"huge point count", [&] { std::string b = good; putI32(b, kRoad12 + 75, 0x7FFFFFFF); return b; }, false, 1},
        {"negative label text length",
         [&] { std::string b = good; putI32(b, kRoad12 + 86 + 48 + 111, -5); return b; }, false, 1},
        {"huge label text length",
         [&] { std::string b = good; putI32(b, kRoad12 + 86 + 48 + 111, 0x7FFFFFF0); return b; }, false, 1},
        {"record of a layer nobody knows",
         [&] { std::string b = good; std::memcpy(b.data() + 40, "ZZZZ", 4); return b; }, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapDataStore s;
        sample().prime(s);
        EXPECT_EQ(ParseBinaryBody(s, c.make(), "1.10"), c.result);
        EXPECT_EQ(storedData(s), c.kept);
    }
}

// A body that ends before the records its index places in it was cut short, wherever the
// cut falls; without the index only a cut inside a record shows.
TEST(CorruptBinaryBody, ShorterThanItsIndexSaysIsRefused) {
    const std::string& good = sample().body;
    FileSetIndex index;
    ASSERT_TRUE(ParseIndexFile(sample().index, index));
    const std::size_t last = index.data.back().offset;
    const struct {
        const char* what;
        std::size_t keep;
        bool result;
        bool resultWithoutIndex;
        int kept;
    } cases[] = {
        {"whole", good.size(), true, true, 5},
        {"cut at the end of a record", last, false, true, 4},
        {"cut inside the last record's header", last + 40, false, true, 4},
        {"cut to its header", 40, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool withIndex : {true, false}) {
            CMapDataStore s;
            sample().prime(s);
            const std::span<const IndexGroupEntry> groups =
                withIndex ? std::span<const IndexGroupEntry>(index.groups) : std::span<const IndexGroupEntry>();
            EXPECT_EQ(ParseBinaryBody(s, good.substr(0, c.keep), "1.10", groups),
                      withIndex ? c.result : c.resultWithoutIndex);
            EXPECT_EQ(storedData(s), c.kept);
        }
    }
}

TEST(CorruptBinaryBody, MeshThatIsNoFullGridIsLeftOutAlone) {
    std::string b = sample().body;
    const std::size_t at = b.find(std::string("MESH\0", 5), kRoad12);
    ASSERT_NE(at, std::string::npos);
    putI32(b, at + 86 + 6 * 24, 3);  // hcnt 3 x vcnt 3 != 6 points
    {
        CMapDataStore s;
        sample().prime(s);
        EXPECT_FALSE(ParseBinaryBody(s, b, "1.10"));
        EXPECT_EQ(storedData(s), 4) << "the records after the mesh are read";
        EXPECT_EQ(s.FindIndexEntry("MESH", 2), -1);
        EXPECT_NE(s.findDatum("NAME", 1, 7), nullptr);
    }
    // The same through the index, as a filtered read takes it.
    FileSetIndex index;
    ASSERT_TRUE(ParseIndexFile(sample().index, index));
    const std::vector<std::uint8_t> all(index.data.size(), 1);
    CMapDataStore s;
    sample().prime(s);
    EXPECT_FALSE(ParseBinaryBodySelected(s, b, "1.10", all, index));
    EXPECT_EQ(storedData(s), 4);
}

TEST(CorruptIndex, CountsAndRangesAreChecked) {
    const std::string& good = sample().index;
    const struct {
        const char* what;
        std::function<std::string()> make;
        bool result;
    } cases[] = {
        {"as written", [&] { return good; }, true},
        {"cut", [&] { return good.substr(0, good.size() - 1); }, false},
        {"no counts", [&] { return good.substr(0, 44); }, false},
        {"negative group count", [&] { std::string b = good; putI32(b, 40, -1); return b; }, false},
        {"huge datum count", [&] { std::string b = good; putI32(b, 44, 0x7FFFFFFF); return b; }, false},
        {"group entry past the datum entries", [&] { std::string b = good; putI32(b, 48 + 87, 4); return b; }, false},
        {"negative group data count", [&] { std::string b = good; putI32(b, 48 + 83, -2); return b; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileSetIndex index;
        EXPECT_EQ(ParseIndexFile(c.make(), index), c.result);
        if (!c.result) {
            EXPECT_TRUE(index.groups.empty());
            EXPECT_TRUE(index.data.empty());
        }
    }
}

TEST(CorruptIndex, OffsetsThatDoNotMatchTheBodyStopTheFilteredRead) {
    FileSetIndex index;
    ASSERT_TRUE(ParseIndexFile(sample().index, index));
    const struct {
        const char* what;
        std::uint32_t offset;
    } cases[] = {
        {"beyond the body", 0xFFFFFFF0u},
        {"inside the header", 3},
        {"at another record (a stale index)", static_cast<std::uint32_t>(kRoad12)},
        {"inside a record", 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileSetIndex bad = index;
        bad.data[0].offset = c.offset;
        std::vector<std::uint8_t> all(bad.data.size(), 1);
        CMapDataStore s;
        sample().prime(s);
        EXPECT_FALSE(ParseBinaryBodySelected(s, sample().body, "1.10", all, bad));
        EXPECT_EQ(storedData(s), 0);
    }
}

TEST(CorruptTextBody, DamageEndsTheReadWithFalse) {
    const std::string head = "Dorn Data Text Version 1.10\r\n";
    const std::string rec1 = "DH,NAME,1,1,5,5,5,5,1,0,0,0,0\r\nP,5,5,0.0\r\n";
    const std::string longText(5000, 'x');
    const struct {
        const char* what;
        std::string body;
        bool result;
        int kept;
    } cases[] = {
        {"one record", head + rec1, true, 1},
        {"trailing blank lines", head + rec1 + "\r\n\r\n", true, 1},
        {"no header", rec1, false, 0},
        {"header only: a map without features", head, true, 0},
        {"three points promised, two given", head + rec1 + "DH,NAME,1,2,0,0,0,0,3,0,0,0,0\r\nP,1,1,0\r\nP,2,2,0\r\n",
         false, 1},
        {"huge point count", head + rec1 + "DH,NAME,1,2,0,0,0,0,2147483647,0,0,0,0\r\nP,1,1,0\r\n", false, 1},
        {"negative point count", head + rec1 + "DH,NAME,1,2,0,0,0,0,-4,0,0,0,0\r\n", false, 1},
        {"a field missing in DH", head + "DH,NAME,1,1,5,5,5,5,1,0,0,0\r\nP,5,5,0\r\n", false, 0},
        {"P line with two numbers", head + "DH,NAME,1,1,5,5,5,5,1,0,0,0,0\r\nP,5,5\r\n", false, 0},
        {"a line that starts no record", head + rec1 + "dh,NAME,1,2,0,0,0,0,0,0,0,0,0\r\n" + rec1, false, 1},
        {"mesh that is no full grid, and a record after it",
         head + "DH,MESH,2,1,0,0,0,0,1,0,1,1,0\r\nP,0,0,0\r\nMH,2,2,0\r\nM1,1\r\nM2,5\r\n"
                "SH,1,2,3,10,0,0,4,0,0,0,0,0\r\nFN,\r\nS,label\r\n" + rec1,
         false, 1},
        {"label lines missing", head + "DH,NAME,1,1,5,5,5,5,1,0,0,1,0\r\nP,5,5,0\r\nSH,1,2,3,10,0,0,4,0,0,0,0,0\r\n",
         false, 0},
        {"a label far longer than a kilobyte",
         head + "DH,NAME,1,1,5,5,5,5,0,0,0,1,0\r\nSH,1,2,3,10,0,0,4,0,0,0,0,0\r\nFN," + std::string(100, 'f') +
             "\r\nS," + longText + "\r\n",
         true, 1},
        {"record of a layer nobody knows", head + "DH,ZZZ,1,1,5,5,5,5,0,0,0,0,0\r\n" + rec1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapDataStore s;
        sample().prime(s);
        EXPECT_EQ(ParseTextBody(s, c.body, "1.10"), c.result);
        EXPECT_EQ(storedData(s), c.kept);
    }
    CMapDataStore s;
    sample().prime(s);
    ASSERT_TRUE(ParseTextBody(s, cases[12].body, "1.10"));
    const DatumRecord* d = s.findDatum("NAME", 1, 1);
    ASSERT_TRUE(d && d->label());
    EXPECT_EQ(d->label()->text, longText);
    EXPECT_EQ(d->label()->fontName, std::string(64, 'f')) << "a face is at most 64 bytes";
}

TEST(CorruptCompanions, LayerAndManageFiles) {
    const std::string& layers = sample().layers;
    {
        CMapDataStore s;
        s.Init();
        EXPECT_TRUE(ParseLayerFile(s, layers.substr(0, 40), "1.10"));
        EXPECT_EQ(s.layerCount(), 0);
        EXPECT_TRUE(ParseLayerFile(s, layers.substr(0, 40 + 1412 + 700), "1.10")) << "a partial record is ignored";
        EXPECT_EQ(s.layerCount(), 1);
        std::string bad = layers;
        bad[5] = 'x';
        EXPECT_FALSE(ParseLayerFile(s, bad, "1.10"));
        EXPECT_FALSE(ParseLayerFile(s, layers.substr(0, 39), "1.10"));
        std::string badType = layers;
        putI32(badType, 40 + 1412 + 311, 99);  // MESH with a type no layer has
        CMapDataStore t;
        t.Init();
        EXPECT_FALSE(ParseLayerFile(t, badType, "1.10"));
        EXPECT_EQ(t.layerCount(), 3) << "the other layers are still read";
    }
    {
        CMapDataStore s;
        sample().prime(s);
        EXPECT_TRUE(ParseManageFile(s, sample().manage)) << "records for groups not read are skipped";
        EXPECT_FALSE(ParseManageFile(s, sample().manage.substr(0, 30)));
    }
}

}  // namespace
}  // namespace dorn::mapcontrol::files
