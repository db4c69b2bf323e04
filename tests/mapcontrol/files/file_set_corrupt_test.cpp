// Damaged files are refused cleanly: no crash, no allocation sized by a count in the file,
// and the records before the damage stay.

#include "mapcontrol/files/file_set.h"
#include "sample_store.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace dorn::mapcontrol::files {
namespace {

using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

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

FileSetIndex sampleIndex() {
    FileSetIndex index;
    EXPECT_TRUE(ParseIndexFile(sample().index, index));
    return index;
}

// A body that ends before the records its index lists was cut short, wherever the cut falls;
// without the index only a cut inside a record shows. Bytes after the last record that make
// a record header are a record the index lacks.
TEST(CorruptBinaryBody, ShorterOrLongerThanItsIndexSaysIsRefused) {
    const std::string& good = sample().body;
    const std::size_t last = sampleIndex().data.back().offset;
    enum Index { Whole, None };
    const struct {
        const char* what;
        std::string body;
        bool result[2];  // by Index
        int kept[2];     // the records before the damage stay, as for any other
    } cases[] = {
        {"whole", good, {true, true}, {5, 5}},
        {"cut at the end of a record", good.substr(0, last), {false, true}, {4, 4}},
        {"cut inside the last record's header", good.substr(0, last + 40), {false, true}, {4, 4}},
        {"cut to its header", good.substr(0, 40), {false, true}, {0, 0}},
        {"a record the index does not list", good + good.substr(last), {false, true}, {5, 6}},
        {"a record header of zeros after the last", good + std::string(86, '\0'), {false, false}, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Index i : {Whole, None}) {
            SCOPED_TRACE(i);
            CMapDataStore s;
            sample().prime(s);
            const FileSetIndex index = sampleIndex();
            EXPECT_EQ(ParseBinaryBody(s, c.body, "1.10", i == None ? nullptr : &index), c.result[i]);
            EXPECT_EQ(storedData(s), c.kept[i]);
        }
    }
}

// Fewer bytes after the last record than a record header (86 bytes in 1.10, 81 in 1.00) end
// the body: every record is read, by each read, from memory and from the file. As many bytes
// as a header are a record, one the index does not list.
TEST(CorruptBinaryBody, FewerBytesThanARecordHeaderAfterTheLastEndTheBody) {
    for (const char* version : {"1.10", "1.00"}) {
        SCOPED_TRACE(version);
        TempDir dir;
        CMapDataStore written;
        testing::fillSampleStore(written);
        const std::string name = (dir / "s.Kvb").string();
        ASSERT_TRUE(WriteDataFileSet(written, name, version));
        const std::string good = readFile(dir / "s.Kvb"), layers = readFile(dir / "s.Kvl");
        FileSetIndex index;
        ASSERT_TRUE(ParseIndexFile(readFile(dir / "s.Kvi"), index));
        const std::vector<std::uint8_t> all(index.data.size(), 1);
        const std::vector<std::string> codes{"ROAD", "MESH", "NAME"};
        const std::size_t header = std::string_view(version) == "1.10" ? 86 : 81;
        CMapDataStore s[5];  // made once: a store is large to make
        for (std::size_t n = 1; n <= header + 1; ++n) {
            // A whole header of 0x7F promises more points than follow; one of zeros, a record of
            // no layer.
            const char fill = n % 2 ? '\x7f' : '\0';
            SCOPED_TRACE(std::to_string(n) + " bytes of " + std::to_string(int(fill)));
            const std::string body = good + std::string(n, fill);
            const bool read = n < header;
            for (CMapDataStore& t : s) t.Init();
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(ParseLayerFile(s[k], layers, version));
            EXPECT_EQ(ParseBinaryBody(s[0], body, version, &index), read);
            EXPECT_EQ(ParseBinaryBody(s[1], body, version), read);
            EXPECT_EQ(ParseBinaryBodySelected(s[2], body, version, all, index), read);
            writeFile(dir / "s.Kvb", body);
            EXPECT_EQ(ReadDataFileSet(s[3], name), read);
            EXPECT_EQ(ReadDataFileSet(s[4], name, 0, 0, 0, 0, codes), read);
            if (!read) continue;
            for (const CMapDataStore& t : s) EXPECT_EQ(storedData(t), 5);
        }
    }
}

// One damaged value inside a record: a bit flipped, or four bytes of 0xFF, in each field of
// each kind of record. What says where a record ends, which group it is of or where it lies
// disagrees with the index, and the body is refused; any other value is read as it stands,
// with every record whole. Both reads of the body, whole and through the index, agree.
TEST(CorruptBinaryBody, DamageInsideARecordIsRefusedOrEveryRecordIsReadWhole) {
    const std::string& good = sample().body;
    const FileSetIndex index = sampleIndex();
    ASSERT_EQ(index.data.size(), 5u);
    // The records: ROAD/1 11 (3 points), ROAD/1 12 (2 points, a label of 9 bytes), MESH/2 1
    // (a 2 x 3 grid), NAME/1 7 (1 point, a label), NAME/1 8 (nothing but its header).
    const auto at = [&](std::size_t record) { return std::size_t(index.data[record].offset); };
    const std::size_t label = at(1) + 86 + 2 * 24, mesh = at(2) + 86 + 6 * 24;
    enum Outcome { Refused, Whole };
    const struct {
        const char* field;
        std::size_t offset;
        Outcome bit, ones;  // bit 4 flipped, four bytes 0xFF
    } cases[] = {
        {"code", at(0), Refused, Refused},
        {"code, after its end", at(0) + 20, Whole, Whole},
        {"code of the last record", at(4) + 1, Refused, Refused},
        {"group number, first of its run", at(0) + 51, Refused, Refused},
        {"group number, inside its run", at(1) + 51, Refused, Refused},
        // A group of one record: no other record or entry tells its number.
        {"group number, a run of one", at(2) + 51, Whole, Whole},
        {"data id", at(0) + 55, Whole, Whole},
        {"rectangle left", at(1) + 59, Refused, Refused},
        {"rectangle top", at(1) + 63, Refused, Refused},
        {"rectangle right", at(1) + 67, Refused, Refused},
        {"rectangle bottom", at(1) + 71, Refused, Refused},
        {"point count", at(0) + 75, Refused, Refused},
        {"point count of the last record", at(4) + 75, Refused, Refused},
        {"line tag", at(0) + 79, Whole, Refused},  // the four bytes run into the flags
        {"mesh flag, unset", at(0) + 80, Refused, Refused},
        {"mesh flag, set", at(2) + 80, Whole, Refused},
        {"label flag, unset", at(0) + 81, Refused, Refused},
        {"label flag, set", at(1) + 81, Whole, Whole},
        {"reserved", at(0) + 82, Whole, Whole},
        {"point x", at(0) + 86, Whole, Whole},
        {"point y", at(0) + 86 + 8, Whole, Whole},
        {"point z", at(0) + 86 + 16, Whole, Whole},
        {"last point", at(0) + 86 + 2 * 24 + 16, Whole, Whole},
        {"grid across", mesh, Refused, Refused},
        {"grid down", mesh + 4, Refused, Refused},
        {"mesh reserved", mesh + 8, Whole, Whole},
        {"use flags", mesh + 9, Whole, Whole},
        {"colours", mesh + 15, Whole, Whole},
        {"label x", label, Whole, Whole},
        {"label y", label + 8, Whole, Whole},
        {"label z", label + 16, Whole, Whole},
        {"font face", label + 24, Whole, Whole},
        {"font size", label + 89, Whole, Whole},
        {"style", label + 90, Whole, Whole},
        {"fill", label + 91, Whole, Whole},
        {"anchor", label + 92, Whole, Whole},
        {"underline", label + 93, Whole, Whole},
        {"strike-out", label + 94, Whole, Whole},
        {"angle", label + 95, Whole, Whole},
        {"text colour", label + 103, Whole, Whole},
        {"background colour", label + 107, Whole, Whole},
        {"text length", label + 111, Refused, Refused},
        {"text", label + 115, Whole, Whole},
        {"text of the last label", at(4) - 4, Whole, Whole},
    };
    // What each record is when read whole: its id, points, grid and label.
    const auto shape = [](const CMapDataStore& s) {
        std::vector<std::string> out;
        for (int g = 0; g < s.groupCount(); ++g) {
            if (!s.group(g).inUse()) continue;
            for (const DatumRecord& d : s.group(g).data)
                out.push_back(s.group(g).code + " " + std::to_string(d.points.size()) + (d.mesh() ? " mesh" : "") +
                              (d.label() ? " label" : ""));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    CMapDataStore original;
    sample().prime(original);
    ASSERT_TRUE(ParseBinaryBody(original, good, "1.10", &index));
    const std::vector<std::uint8_t> all(index.data.size(), 1);
    for (const auto& c : cases) {
        for (const bool ones : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (ones ? ", four bytes 0xFF" : ", a bit flipped"));
            std::string b = good;
            ASSERT_LE(c.offset + 4, b.size());
            if (ones) std::memset(b.data() + c.offset, 0xFF, 4);
            else b[c.offset] = static_cast<char>(b[c.offset] ^ 0x10);
            ASSERT_TRUE(b != good) << "the damage changes a byte";
            const bool read = (ones ? c.ones : c.bit) == Whole;
            CMapDataStore whole, selected;
            sample().prime(whole);
            sample().prime(selected);
            EXPECT_EQ(ParseBinaryBody(whole, b, "1.10", &index), read);
            EXPECT_EQ(ParseBinaryBodySelected(selected, b, "1.10", all, index), read);
            if (read) {
                EXPECT_EQ(shape(whole), shape(original));
                EXPECT_EQ(shape(selected), shape(original));
            }
        }
    }
}

// A set far from the origin, as the program fills it: 200 points, then ten squares turned by
// 30 degrees, each ring closed; with textLast, then a point with a label, the set's last record.
void fillFarSet(CMapDataStore& s, bool textLast) {
    s.Init();
    s.MakeLayer("PNT", LTypePoint);
    s.MakeLayer("SQR", LTypePolygon);
    s.MakeLayer("TXT", LTypeText);
    s.AllocGroup("PNT", 1, LTypePoint, "", 30, 0, 0);
    for (int i = 0; i < 200; ++i) {
        s.AddDatum("PNT", 1, i + 1, 0);
        s.AddDatumPoint("PNT", 1, i + 1, -41234.5 + 17.25 * i, 3912345.75 - 9.5 * i, 0);
    }
    s.AllocGroup("SQR", 1, LTypePolygon, "", 20, 0, 0);
    const double turn = 30 * 3.14159265358979 / 180;
    for (int k = 0; k < 10; ++k) {
        const double cx = -40000.0 + 120.5 * k, cy = 3910000.0 + 80.25 * k;
        std::vector<double> x, y, z;
        for (int corner = 0; corner <= 4; ++corner) {
            const double a = turn + (corner % 4) * 3.14159265358979 / 2;
            x.push_back(cx + 25 * std::cos(a));
            y.push_back(cy + 25 * std::sin(a));
            z.push_back(0);
        }
        s.AddDatum("SQR", 1, k + 1, 0);
        s.AddDatumEx("SQR", 1, k + 1, x, y, z);
    }
    if (!textLast) return;
    s.AllocGroup("TXT", 1, LTypeText, "", 10, 0, 0);
    s.AddDatum("TXT", 1, 1, 0);
    s.AddDatumPoint("TXT", 1, 1, -39000.5, 3911000.25, 0);
    s.SetDatumText("TXT", 1, 1, -39000.5, 3911000.25, "駅前通り");
    LabelStyle st;
    st.fontName = "ＭＳ ゴシック";
    st.size = 10;
    st.pos = 4;
    st.angle = 30;
    st.foreColor = 0x00FF0000;
    st.backColor = 0x00FFFFFF;
    s.SetDatumTextStyle("TXT", 1, 1, st);
}

// What a write cut short leaves on a file system that fills a file's unwritten end with zeros:
// the body's last bytes are zeros, some more may follow. Wherever the zeros begin in the last
// record's points (the closing point of a square: (0, 0), outside the square's rectangle) or
// in its label (the text, its length, the style before it), every read refuses the body, as
// it refuses the cut without the zeros; zeros only where zeros were read as written.
TEST(CorruptBinaryBody, AnEndFilledWithZerosIsRefused) {
    enum Last { Square, Text };
    const struct {
        const char* what;
        Last last;
        std::size_t zeros;  // the body's last bytes that become zeros
        bool read;
    } cases[] = {
        {"the closing point", Square, 24, false},
        {"the closing point's y and z", Square, 16, false},
        {"the top byte of the closing point's y, and z", Square, 9, false},
        {"the last three points", Square, 72, false},
        {"the closing point's z, zero as written", Square, 8, true},
        {"the last three bytes of the text", Text, 3, false},
        {"the text", Text, 8, false},
        {"the text and its length", Text, 12, false},
        {"from the colours on", Text, 20, false},
        {"from the font face's end on", Text, 71, false},
    };
    for (const char* version : {"1.10", "1.00"}) {
        for (const Last last : {Square, Text}) {
            TempDir dir;
            CMapDataStore written;
            fillFarSet(written, last == Text);
            const std::string name = (dir / "far.Kvb").string();
            ASSERT_TRUE(WriteDataFileSet(written, name, version));
            const std::string good = readFile(dir / "far.Kvb"), layers = readFile(dir / "far.Kvl");
            FileSetIndex index;
            ASSERT_TRUE(ParseIndexFile(readFile(dir / "far.Kvi"), index));
            const std::vector<std::uint8_t> all(index.data.size(), 1);
            const std::vector<std::string> codes{"PNT", "SQR", "TXT"};
            for (const auto& c : cases) {
                if (c.last != last) continue;
                for (const std::size_t more : {0, 4, 36}) {
                    SCOPED_TRACE(std::string(version) + ", " + c.what + ", " + std::to_string(more) + " more");
                    std::string body = good;
                    ASSERT_LT(c.zeros, body.size() - index.data.back().offset);
                    std::memset(body.data() + body.size() - c.zeros, 0, c.zeros);
                    body.append(more, '\0');
                    CMapDataStore s[5];
                    for (CMapDataStore& t : s) t.Init();
                    for (int k = 0; k < 3; ++k) ASSERT_TRUE(ParseLayerFile(s[k], layers, version));
                    EXPECT_EQ(ParseBinaryBody(s[0], body, version, &index), c.read);
                    EXPECT_EQ(ParseBinaryBody(s[1], body, version), c.read);
                    EXPECT_EQ(ParseBinaryBodySelected(s[2], body, version, all, index), c.read);
                    writeFile(dir / "far.Kvb", body);
                    EXPECT_EQ(ReadDataFileSet(s[3], name), c.read);
                    EXPECT_EQ(ReadDataFileSet(s[4], name, 0, 0, 0, 0, codes), c.read);
                    if (c.read) {
                        for (const CMapDataStore& t : s) EXPECT_EQ(storedData(t), storedData(written));
                    }
                    writeFile(dir / "far.Kvb", good);
                }
            }
        }
    }
}

// Only the zeros a body ends with say a write was cut: a record before them is read as its
// writer kept it, a NUL inside a text or a rectangle that misses a point included.
TEST(CorruptBinaryBody, ARecordTheEndsZerosDoNotReachIsReadAsWritten) {
    for (const char* version : {"1.10", "1.00"}) {
        SCOPED_TRACE(version);
        TempDir dir;
        CMapDataStore written;
        fillFarSet(written, true);
        const std::string withNul = std::string("駅前") + '\0' + "通り";
        written.SetDatumText("TXT", 1, 1, -39000.5, 3911000.25, withNul);
        const std::string name = (dir / "far.Kvb").string();
        ASSERT_TRUE(WriteDataFileSet(written, name, version));
        std::string body = readFile(dir / "far.Kvb");
        FileSetIndex index;
        ASSERT_TRUE(ParseIndexFile(readFile(dir / "far.Kvi"), index));
        const auto square = std::find_if(index.data.begin(), index.data.end(),
                                         [&](const IndexDatumEntry& e) { return e.rect.right - e.rect.left > 10; });
        ASSERT_NE(square, index.data.end());
        // The first square's right edge left of its points.
        putI32(body, static_cast<std::size_t>(square->offset) + 59 + 8, square->rect.left + 5);
        const std::string layers = readFile(dir / "far.Kvl");
        CMapDataStore s;
        s.Init();
        ASSERT_TRUE(ParseLayerFile(s, layers, version));
        EXPECT_TRUE(ParseBinaryBody(s, body, version));
        EXPECT_EQ(storedData(s), storedData(written));
        const auto* text = s.findDatum("TXT", 1, 1);
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->label(), nullptr);
        EXPECT_EQ(text->label()->text, withNul);
        // The same text as the last bytes, zeros at the end, is a cut.
        std::string cut = readFile(dir / "far.Kvb");
        std::memset(cut.data() + cut.size() - 6, 0, 6);
        CMapDataStore t;
        t.Init();
        ASSERT_TRUE(ParseLayerFile(t, layers, version));
        EXPECT_FALSE(ParseBinaryBody(t, cut, version));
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
        {"group entries that overlap", [&] { std::string b = good; putI32(b, 48 + 83, 3); return b; }, false},
        {"group entries that leave a datum entry out", [&] { std::string b = good; putI32(b, 48 + 83, 1); return b; },
         false},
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

// An index whose counts or group entries no body can have, or that is cut short, is no
// index to read the body by: the body is refused, whole or damaged, by the whole read and by
// the filtered one, rather than read unchecked.
TEST(CorruptIndex, AnIndexThatCannotBeReadWholeRefusesTheBody) {
    const std::string& good = sample().index;
    ASSERT_EQ(good.size(), 48u + 4 * 91 + 5 * 20);  // groups ROAD/1 (2), MESH/2 (1), NAME/1 (2), EMPTY/9 (0)
    const auto with = [&](std::size_t at, std::int32_t v) {
        std::string b = good;
        putI32(b, at, v);
        return b;
    };
    constexpr std::size_t kGroups = 40, kData = 44, kCount = 48 + 83, kFirst = 48 + 87;
    const struct {
        const char* what;
        std::string index;
    } cases[] = {
        {"datum count -1", with(kData, -1)},
        {"datum count 0x7FFFFFFF", with(kData, 0x7FFFFFFF)},
        {"datum count one short", with(kData, 4)},
        {"datum count one over", with(kData, 6)},
        {"datum count 0", with(kData, 0)},
        {"group count -1", with(kGroups, -1)},
        {"group count 0x7FFFFFFF", with(kGroups, 0x7FFFFFFF)},
        {"group count one short", with(kGroups, 3)},
        {"group count 0", with(kGroups, 0)},
        {"a group's figure count -1", with(kCount, -1)},
        {"a group's figure count 0x7FFFFFFF", with(kCount, 0x7FFFFFFF)},
        {"a group's figure count one over", with(kCount, 3)},
        {"a group's first entry -1", with(kFirst + 91, -1)},
        {"a group's first entry elsewhere", with(kFirst + 91, 1)},
        {"cut in the datum entries", good.substr(0, good.size() - 30)},
        {"cut in the group entries", good.substr(0, 48 + 91 + 40)},
        {"cut to its counts", good.substr(0, 48)},
        {"cut to its header", good.substr(0, 40)},
    };
    // A value the whole index refuses and a read without it would take: the second road's
    // group number.
    std::string damaged = sample().body;
    std::memset(damaged.data() + kRoad12 + 51, 0xFF, 4);
    const std::vector<std::string> codes{"ROAD", "MESH", "NAME"};
    for (const auto& c : cases) {
        for (const bool bodyDamaged : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (bodyDamaged ? ", the body damaged" : ""));
            TempDir dir;
            writeFile(dir / "s.Kvb", bodyDamaged ? damaged : sample().body);
            writeFile(dir / "s.Kvl", sample().layers);
            writeFile(dir / "s.Kvm", sample().manage);
            writeFile(dir / "s.Kvi", c.index);
            const std::string name = (dir / "s.Kvb").string();
            CMapDataStore whole, filtered;
            whole.Init();
            filtered.Init();
            EXPECT_FALSE(ReadDataFileSet(whole, name));
            EXPECT_FALSE(ReadDataFileSet(filtered, name, 0, 0, 0, 0, codes));
            EXPECT_FALSE(ReadDataFileSet(filtered, name, 0, 0, 5000, 5000, codes));
        }
    }
    // The set as written reads whole both ways.
    TempDir dir;
    writeFile(dir / "s.Kvb", sample().body);
    writeFile(dir / "s.Kvl", sample().layers);
    writeFile(dir / "s.Kvi", good);
    CMapDataStore whole, filtered;
    whole.Init();
    filtered.Init();
    EXPECT_TRUE(ReadDataFileSet(whole, (dir / "s.Kvb").string()));
    EXPECT_TRUE(ReadDataFileSet(filtered, (dir / "s.Kvb").string(), 0, 0, 0, 0, codes));
    EXPECT_EQ(storedData(whole), 5);
    EXPECT_EQ(storedData(filtered), 5);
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
