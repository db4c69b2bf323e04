// A MIF pair read from its files keeps only where each object and row are; its layers,
// read and parsed again when they are asked for, must be those of the same texts read
// whole, in whatever order they are asked for, and a file changed since must not pass
// for what was read.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "readers/gmap/gmap_reader.h"
#include "readers/gmap/mif_file.h"
#include "tests/readers/gmap/whole_layers.h"
#include "tests/support/test_paths.h"

using namespace dorn::readers;
using namespace dorn::readers::gmap;
using dorn::test::TempDir;
using dorn::test::writeFile;

namespace {

// Sizes are checked with ASSERT before each loop, because the loops index both sides; a failed one
// leaves this function, not the test that called it. Coordinates are compared exactly, with no
// tolerance, since both sides come from parsing the same characters.
void expectSameLayer(const ReaderLayer& got, const ReaderLayer& want) {
    EXPECT_EQ(got.code, want.code);
    EXPECT_EQ(got.type, want.type);
    EXPECT_EQ(got.attributeNames, want.attributeNames);
    ASSERT_EQ(got.data.size(), want.data.size());
    for (std::size_t r = 0; r < got.data.size(); ++r) {
        SCOPED_TRACE("record " + std::to_string(r));
        const ReaderData& g = got.data[r];
        const ReaderData& w = want.data[r];
        ASSERT_EQ(g.points.size(), w.points.size());
        for (std::size_t p = 0; p < g.points.size(); ++p) {
            EXPECT_EQ(g.points[p].x, w.points[p].x);
            EXPECT_EQ(g.points[p].y, w.points[p].y);
            EXPECT_EQ(g.points[p].z, w.points[p].z);
        }
        EXPECT_EQ(g.attributes, w.attributes);
        EXPECT_EQ(g.radius, w.radius);
    }
    ASSERT_EQ(got.texts.size(), want.texts.size());
    for (std::size_t t = 0; t < got.texts.size(); ++t) {
        EXPECT_EQ(got.texts[t].text, want.texts[t].text);
        EXPECT_EQ(got.texts[t].x, want.texts[t].x);
        EXPECT_EQ(got.texts[t].y, want.texts[t].y);
        EXPECT_EQ(got.texts[t].font, want.texts[t].font);
        EXPECT_EQ(got.texts[t].angle, want.texts[t].angle);
    }
}

// Reads the pair from files as the import does: the files are closed before any layer is
// asked for.
void readPair(GmapReader& r, const TempDir& dir, const std::string& mif, const char* mid) {
    writeFile(dir / "p.mif", mif);
    // A null pointer writes no p.mid at all, which is another case than an empty string: that
    // writes a MID file without rows.
    if (mid) writeFile(dir / "p.mid", mid);
    ASSERT_TRUE(r.openFile(dir / "p.mif"));
    ASSERT_TRUE(r.readFile()) << r.lastError();
    r.closeFile();
}

// The objects after a header of two columns.
std::string withHeader(const char* objects) {
    // Two columns mean that a MID row is to give two values, and the Delimiter line makes the
    // comma their separator.
    return std::string("Version 300\nCharset \"WindowsJapanese\"\nDelimiter \",\"\nColumns 2\n  ID Integer\n"
                       "  NAME Char(20)\nData\n\n") +
           objects;
}

}  // namespace

// Each case goes two ways: through files, where the model holds places in its pool, and straight
// from the strings through readMif, made whole by wholeLayers. The second is the reference, so the
// test proves that both ways agree, not what a value should be.
TEST(MifPlaces, LayersReadAgainAreThoseOfTheTextsReadWhole) {
    struct Case {
        const char* what;
        std::string mif;
        const char* mid;  // null: no MID file
    };
    // The cases aim at places that are hard to find again. A quoted line break makes one row of
    // two physical lines: row 2 of the quoted case is the number 2 and a value that goes on after
    // the break with "there". In CP932 a character's second byte can equal a backslash (5C) or a
    // bar (7C), so in the bytes 83 7C 7C 78 only the second 7C separates values. Where Delimiter
    // changes between objects, a row read again alone must be split as it was in the whole read.
    const Case cases[] = {
        {"a region of several rings, one left open",
         withHeader("Region 3\n  4\n0 0\n10 0\n10 10\n0 0\n  4\n2 2\n3 2\n3 3\n2 3\n  3\n5 5\n6 5\n5 5\n"
                    "    Pen (1,2,0)\n    Brush (2,16777215,16777215)\n    Center 5 5\nPoint 1 1\n"),
         "1,a\n2,b\n"},
        {"a polyline of several sections",
         withHeader("Pline Multiple 3\n  2\n0 0\n1 1\n  3\n2 2\n3 3\n4 4\n  2\n5 5\n6 6\n    Pen (1,2,0)\n"
                    "Pline\n 2\n7 7\n8 8\n"),
         "1,a\n2,b\n"},
        {"a multipoint", withHeader("Multipoint 3\n1 2\n3 4\n5 6\n    Symbol (35,0,12)\nPoint 9 9\n"),
         "1,a\n2,b\n"},
        {"a collection of every part kind",
         withHeader("Point 0 0\nCollection 3\n  Region 2\n  4\n0 0\n1 0\n1 1\n0 0\n  3\n5 5\n6 5\n6 6\n"
                    "    Pen (1,2,0)\n  Pline Multiple 2\n  2\n0 0\n1 1\n  2\n2 2\n3 3\n"
                    "  Multipoint 2\n7 7\n8 8\nPoint 1 1\n"),
         "1,a\n2,b\n3,c\n"},
        {"rows of quoted delimiters, doubled quotes, line breaks and CP932",
         withHeader("Point 1 1\nPoint 2 2\nPoint 3 3\nPoint 4 4\n"),
         "1,\"A,B\"\n2,\"say \"\"hi\"\",\nthere\"\n3,\"\x95\x5C\x83\x7C\"\n\"4\",\x82\xa0\x82\xa2\n"},
        {"CP932 second bytes equal to the delimiter",
         "Delimiter \"|\"\nColumns 2\n A\n B\nData\nPoint 1 1\nPoint 2 2\n", "\x83\x7C|x\n\x95\x5C|\"a|b\"\n"},
        {"a delimiter clause among the objects",
         "Delimiter \",\"\nColumns 2\n A\n B\nData\nPoint 1 1\nDelimiter \";\"\nPoint 2 2\n", "1,a;b\n2,c;d\n"},
        {"texts, one ending on the next object's line, one at the end",
         withHeader("Text\n    \"Hello\"\n    100 200 110 210\n    Font (\"f\",0,0,0)\n    Angle 45.5\n"
                    "Point 1 1\nText \"last\"\n  5 6 7 8\n    Angle 3"),
         "1,a\n2,b\n3,c"},
        {"the last object without a final line end",
         withHeader("Point 1 1\nPline 2\n0 0\n1.5 -2.25"), "1,a\n2,\"b\nc\""},
        {"rectangles with their radius here and on the next line",
         withHeader("Rect 0 0 4 3\nRoundrect 1 1 5 5 0.5\nRoundrect 2 2 6 6\n    0.25\n"), "1,a\n2,b\n3,c\n"},
        {"CR LF line ends", "Delimiter \",\"\r\nColumns 1\r\n A\r\nData\r\nPline 2\r\n0 0\r\n1 1\r\nPoint 2 2\r\n",
         "\"x\r\ny\"\r\n2\r\n"},
        {"a UTF-8 file", "Charset \"UTF-8\"\nDelimiter \",\"\nColumns 1\n 名前\nData\nText \"注記\"\n 1 2 3 4\nPoint 1 1\n",
         "\"あ,い\"\nう\n"},
        {"no MID file", "Columns 1\n A\nData\nPoint 1 1\nLine 0 0 1 1\n", nullptr},
        {"the end cutting the last object short",
         withHeader("Point 9 9\nPoint 8 8\nPline Multiple 2\n 2\n0 0\n1 1\n 3\n0 0\n"), "1,a\n2,b\n3,c\n"},
        {"a MID that ends before the objects", withHeader("Point 1 1\nPline 2\n0 0\n1 1\nPoint 3 3\nPoint 4 4\n"),
         "1,a\n2,b\n"},
        {"objects that cannot be read among others",
         withHeader("Point 1 1\nLine 0 0 10 1%0\nPline 3\n0 0\n1 x\n2 2\nPline 3\n0 0\nPoint 2 2\nRegion 1\n 3\n0 0\n1 0\n1 1\n"),
         "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        GmapReader r;
        readPair(r, dir, c.mif, c.mid);
        ReaderModel whole;
        ASSERT_TRUE(readMif(c.mif, c.mid ? std::optional<std::string_view>(c.mid) : std::nullopt, whole));
        const ReaderModel want = dorn::readers::test::wholeLayers(whole);
        // Both are compared before a layer is asked for, so they have to be settled by the first
        // pass over the files, also for the cut and unreadable objects.
        EXPECT_EQ(r.model().shortfall, want.shortfall);
        EXPECT_EQ(r.model().unread, want.unread);
        const PooledLayers& pool = r.model().pooled;
        ASSERT_EQ(pool.size(), want.layers.size());
        ASSERT_GE(pool.size(), 2u);
        // Backwards, then forwards: every layer asked for out of order, and twice.
        ReaderLayer got;
        for (std::size_t n = 0; n < 2 * pool.size(); ++n) {
            // With three layers the indexes run 2, 1, 0, 0, 1, 2. The same got is passed each
            // time, so anything left over from the call before would show up in the comparison.
            const std::size_t i = n < pool.size() ? pool.size() - 1 - n : n - pool.size();
            SCOPED_TRACE("layer " + std::to_string(i));
            ASSERT_TRUE(pool.layer(i, got));
            expectSameLayer(got, want.layers[i]);
        }
        EXPECT_EQ(pool.changedLayers(), 0u);
    }
}

// What the files hold no longer parses to what was counted: that layer is served empty
// (its kind kept, so that the caller can go on), the others as they were.
TEST(MifPlaces, AFileChangedAfterItWasReadServesTheLayerEmpty) {
    // Three objects give layers 0, 1 and 2; several changes touch just the middle one, so that a
    // neighbour on either side shows whether the damage spreads.
    const std::string mif = "Delimiter \",\"\nColumns 2\n A\n B\nData\nPoint 1 1\nPline 3\n0 0\n1 1\n2 2\nPoint 3 3\n";
    const std::string mid = "1,a\n2,b\n3,c\n";
    struct Case {
        const char* what;
        std::string mif, mid;
        // Indexes of the layers that must come back empty. Changing 1 1 to 1 x, Pline 3 to Pline 2
        // or 2,b to 2;b keeps the length of the file, so its size alone cannot tell. The cut MIF
        // ends after 0 0: layer 1 has one of its three vertices and layer 2 is gone, hence 1 and
        // 2.
        std::vector<std::size_t> changed;
    } cases[] = {
        {"a coordinate that no longer parses", "Delimiter \",\"\nColumns 2\n A\n B\nData\nPoint 1 1\nPline 3\n0 0\n1 x\n2 2\nPoint 3 3\n", mid, {1}},
        {"a count that no longer matches", "Delimiter \",\"\nColumns 2\n A\n B\nData\nPoint 1 1\nPline 2\n0 0\n1 1\n2 2\nPoint 3 3\n", mid, {1}},
        {"the MIF cut short", mif.substr(0, mif.find("1 1\n2 2")), mid, {1, 2}},
        {"a row with a value fewer", mif, "1,a\n2;b\n3,c\n", {1}},
        {"the MID gone empty", mif, "", {0, 1, 2}},
        {"the same texts: nothing changed", mif, mid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        GmapReader r;
        readPair(r, dir, mif, mid.c_str());
        ReaderModel whole;
        ASSERT_TRUE(readMif(mif, std::string_view(mid), whole));
        const ReaderModel want = dorn::readers::test::wholeLayers(whole);
        // The pair is overwritten after readPair has counted the objects and before the first
        // layer is asked for; want comes from the old strings in memory, so the new files do not
        // reach it.
        writeFile(dir / "p.mif", c.mif);
        writeFile(dir / "p.mid", c.mid);
        const PooledLayers& pool = r.model().pooled;
        ASSERT_EQ(pool.size(), 3u);
        ReaderLayer got;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            SCOPED_TRACE(i);
            // True is expected for a changed layer too: false is the answer for layers that were
            // let go.
            ASSERT_TRUE(pool.layer(i, got));
            if (std::find(c.changed.begin(), c.changed.end(), i) == c.changed.end()) {
                expectSameLayer(got, want.layers[i]);
                continue;
            }
            EXPECT_EQ(got.code, want.layers[i].code);
            EXPECT_EQ(got.type, want.layers[i].type);
            EXPECT_TRUE(got.data.empty());
            EXPECT_TRUE(got.texts.empty());
        }
        ASSERT_TRUE(pool.layer(1, got));  // asked for again: counted once
        EXPECT_EQ(pool.changedLayers(), c.changed.size());
    }
}

// The import lets the layers behind it go as it reads on, past the first chunk of places.
TEST(MifPlaces, LayersLetGoAnswerAsOutOfRangeAndTheRestAsRead) {
    std::string mif = "Columns 1\n ID Integer\nData\n", mid;
    for (int i = 0; i < 10000; ++i) {
        // Object i is the point (i, -i) with row i, so each layer shows by its own content which
        // object it came from.
        mif += "Point " + std::to_string(i) + " " + std::to_string(-i) + "\n";
        mid += std::to_string(i) + "\n";
    }
    TempDir dir;
    GmapReader r;
    readPair(r, dir, mif, mid.c_str());
    PooledLayers& pool = r.model().pooled;
    ASSERT_EQ(pool.size(), 10000u);
    // 6000 is the first index kept. Indexes are not renumbered: layer 6000 afterwards still holds
    // object 6000.
    pool.dropBefore(6000);
    ReaderLayer got;
    EXPECT_FALSE(pool.layer(0, got));
    EXPECT_FALSE(pool.layer(5999, got));
    for (std::size_t i : {6000u, 9999u, 7000u}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(pool.layer(i, got));
        ASSERT_EQ(got.data.size(), 1u);
        // i is unsigned, so it is cast before the minus; negating it first would wrap to a huge
        // positive number.
        EXPECT_EQ(got.data[0].points.at(0).y, -static_cast<double>(i));
        EXPECT_EQ(got.data[0].attributes, std::vector<std::string>{std::to_string(i)});
    }
    // Asking for a layer that was let go returns false but does not count as a changed layer.
    EXPECT_EQ(pool.changedLayers(), 0u);
}
