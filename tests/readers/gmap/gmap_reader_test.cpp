#include <gtest/gtest.h>

#include "readers/common/data_file.h"
#include "readers/gmap/gmap_reader.h"
#include "readers/gmap/mif_file.h"
#include "tests/readers/gmap/whole_layers.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

const char* const kMif = "Columns 1\n ID Integer\nData\nPoint 1 2\n";

}  // namespace

TEST(GmapReader, ExtensionChoosesTheFormat) {
    TempDir dir;
    writeFile(dir / "a.htf", "%POINT P1\n1 2\n");
    writeFile(dir / "b.TXT", "Z02,1,9,\nA01,K,\n");
    writeFile(dir / "c.Mif", kMif);
    writeFile(dir / "c.mid", "42\n");
    writeFile(dir / "D.MIF", kMif);
    writeFile(dir / "D.MID", "43\n");
    writeFile(dir / "e.dat", "%POINT P1\n1 2\n");
    writeFile(dir / "nomid.mif", kMif);

    struct Case { const char* file; bool ok; const char* type; std::size_t layers; const char* value; };
    const Case cases[] = {
        {"a.htf", true, "TVK", 1, nullptr},
        {"b.TXT", true, "", 1, "K"},
        {"c.Mif", true, "MapInfo", 1, "42"},
        {"D.MIF", true, "MapInfo", 1, "43"},
        {"nomid.mif", true, "MapInfo", 1, nullptr},
        {"e.dat", false, "", 0, nullptr},
    };
    GmapReader r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(r.init());
        ASSERT_TRUE(r.openFile(dir / c.file));
        EXPECT_EQ(r.readFile(), c.ok);
        EXPECT_TRUE(r.closeFile());
        EXPECT_EQ(r.model().fileType, c.type);
        const ReaderModel m = dorn::readers::test::wholeLayers(r.model());
        ASSERT_EQ(m.layers.size(), c.layers);
        const auto& values = c.layers ? m.layers[0].data[0].attributes : std::vector<std::string>{};
        if (c.value) {
            ASSERT_FALSE(values.empty());
            EXPECT_EQ(values[0], c.value);
        } else {
            EXPECT_TRUE(values.empty());
        }
    }
}

TEST(GmapReader, LifecycleResets) {
    TempDir dir;
    writeFile(dir / "a.txt", "Z02,1,9,\nA01,K,\nA01,L,\n");
    writeFile(dir / "b.htf", "%POINT P1\n1 2\n");
    writeFile(dir / "bad.mif", "Columns 3\n A\n");
    GmapReader r;
    r.model().curLayer = 1;
    ASSERT_TRUE(r.openFile(dir / "a.txt"));
    ASSERT_TRUE(r.readFile());
    EXPECT_EQ(r.model().layers.size(), 2u);
    EXPECT_EQ(r.model().fileXyType, 9);
    // the next read replaces the content, the current layer stays
    ASSERT_TRUE(r.openFile(dir / "b.htf"));
    ASSERT_TRUE(r.readFile());
    EXPECT_EQ(r.model().layers.size(), 1u);
    EXPECT_EQ(r.model().fileXyType, 0);
    EXPECT_EQ(r.model().curLayer, 1);
    // a MIF refused leaves nothing behind
    ASSERT_TRUE(r.openFile(dir / "bad.mif"));
    EXPECT_FALSE(r.readFile());
    EXPECT_EQ(r.model().layerCount(), 0u);
    EXPECT_FALSE(r.lastError().empty());

    ASSERT_TRUE(r.openFile(dir / "b.htf"));
    ASSERT_TRUE(r.readFile());
    EXPECT_TRUE(r.term());
    EXPECT_EQ(r.model().layerCount(), 0u);
    ASSERT_TRUE(r.init());
    EXPECT_EQ(r.model().fileType, "");
    EXPECT_EQ(r.model().fileXyType, 0);
    EXPECT_EQ(r.model().coordTypeWJ, 0);
    // a file that cannot be opened reads as nothing
    EXPECT_FALSE(r.openFile(dir / "missing.htf"));
    EXPECT_FALSE(r.readFile());
    EXPECT_EQ(r.model().layerCount(), 0u);
}

// A pair large enough that its bytes are given back while it is parsed: the layers are
// those of the same text read whole, Text objects that end on the next object's line
// included.
TEST(GmapReader, APairGivenBackAsItIsReadGivesTheSameLayers) {
    std::string mif = "Delimiter \",\"\nColumns 2\n ID Integer\n NAME Char(20)\nData\n";
    std::string mid;
    for (int i = 0; i < 120000; ++i) {
        if (i % 7 == 0)
            mif += "Text \"t" + std::to_string(i) + "\"\n  " + std::to_string(i) + " 1 2 3\n";
        else if (i % 7 == 1)
            mif += "Pline 3\n" + std::to_string(i) + " 0\n1 1\n2 " + std::to_string(i) + "\n    Pen (1,2,0)\n";
        else
            mif += "Point " + std::to_string(i) + " " + std::to_string(-i) + "\n";
        mid += std::to_string(i) + ",\"name " + std::to_string(i) + "\"\n";
    }
    ASSERT_GT(mif.size(), 2u << 20);
    TempDir dir;
    writeFile(dir / "big.mif", mif);
    writeFile(dir / "big.mid", mid);
    GmapReader r;
    ASSERT_TRUE(r.openFile(dir / "big.mif"));
    ASSERT_TRUE(r.readFile()) << r.lastError();
    ReaderModel whole;
    ASSERT_TRUE(readMif(mif, std::string_view(mid), whole));
    const ReaderModel got = dorn::readers::test::wholeLayers(r.model());
    const ReaderModel want = dorn::readers::test::wholeLayers(whole);
    ASSERT_EQ(got.layers.size(), 120000u);
    ASSERT_EQ(got.layers.size(), want.layers.size());
    for (std::size_t i = 0; i < got.layers.size(); ++i) {
        SCOPED_TRACE(i);
        const ReaderLayer& g = got.layers[i];
        const ReaderLayer& w = want.layers[i];
        ASSERT_EQ(g.code, w.code);
        ASSERT_EQ(g.data.size(), w.data.size());
        for (std::size_t k = 0; k < g.data.size(); ++k) {
            ASSERT_EQ(g.data[k].attributes, w.data[k].attributes);
            ASSERT_EQ(g.data[k].points.size(), w.data[k].points.size());
            for (std::size_t p = 0; p < g.data[k].points.size(); ++p) {
                ASSERT_EQ(g.data[k].points[p].x, w.data[k].points[p].x);
                ASSERT_EQ(g.data[k].points[p].y, w.data[k].points[p].y);
            }
        }
        ASSERT_EQ(g.texts.size(), w.texts.size());
        if (!g.texts.empty()) {
            ASSERT_EQ(g.texts[0].text, w.texts[0].text);
        }
    }
    EXPECT_EQ(got.layers.back().data.at(0).attributes, (std::vector<std::string>{"119999", "name 119999"}));
}

namespace {

const ReaderModel* g_watched = nullptr;
std::vector<std::size_t> g_layersAtChunk;
void countLayers(std::size_t) { g_layersAtChunk.push_back(g_watched->layerCount()); }

}  // namespace

// A pair is read in step with its parse, so that a large file is never held whole: by the
// time its last megabyte comes in, most of its objects are already parsed.
TEST(GmapReader, APairIsReadInStepWithItsParse) {
    std::string mif = "Columns 1\n ID Integer\nData\n", mid;
    for (int i = 0; mif.size() < (5u << 20); ++i) {
        mif += "Pline 2\n" + std::to_string(i) + " 0\n1 " + std::to_string(i) + "\n";
        mid += std::to_string(i) + "\n";
    }
    TempDir dir;
    writeFile(dir / "big.mif", mif);
    writeFile(dir / "big.mid", mid);
    GmapReader r;
    ASSERT_TRUE(r.openFile(dir / "big.mif"));
    g_watched = &r.model();
    g_layersAtChunk.clear();
    setDataFileChunkHook(countLayers);
    const bool read = r.readFile();
    setDataFileChunkHook(nullptr);
    ASSERT_TRUE(read) << r.lastError();
    ASSERT_GE(g_layersAtChunk.size(), 6u);
    EXPECT_GT(g_layersAtChunk.back(), r.model().layerCount() / 2);
}

// A file that says nothing of its characters is read as UTF-8 when the whole of both files
// reads so. Read in pieces, a character that straddles two of them is still one character,
// and a byte that is not UTF-8 far into the file still makes it CP932.
TEST(GmapReader, ANeutralPairReadInPiecesJudgesItsCharactersWhole) {
    std::string mif = "Charset \"Neutral\"\nColumns 1\n NAME Char(20)\nData\n";
    // Rows of a three-byte character shifted by one byte each, so that some cross a megabyte.
    std::string utf8Rows;
    const int rows = 300000;
    for (int i = 0; i < rows; ++i) {
        mif += "Point " + std::to_string(i) + " 1\n";
        utf8Rows += std::string(static_cast<std::size_t>(i % 3), 'a') + "\xE9\xA7\x85\n";  // 駅
    }
    ASSERT_GT(utf8Rows.size(), 1u << 20);
    const struct {
        const char* what;
        std::string mid;
    } cases[] = {
        {"UTF-8 throughout", utf8Rows},
        {"a CP932 character in the last row", utf8Rows.substr(0, utf8Rows.size() - 4) + "\x89\x77\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir / "n.mif", mif);
        writeFile(dir / "n.mid", c.mid);
        GmapReader r;
        ASSERT_TRUE(r.openFile(dir / "n.mif"));
        ASSERT_TRUE(r.readFile()) << r.lastError();
        ReaderModel whole;
        ASSERT_TRUE(readMif(mif, std::string_view(c.mid), whole));
        const ReaderModel got = dorn::readers::test::wholeLayers(r.model());
        const ReaderModel want = dorn::readers::test::wholeLayers(whole);
        ASSERT_EQ(got.layers.size(), want.layers.size());
        for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(2), got.layers.size() / 2, got.layers.size() - 1})
            EXPECT_EQ(got.layers[i].data.at(0).attributes, want.layers[i].data.at(0).attributes) << i;
    }
}
