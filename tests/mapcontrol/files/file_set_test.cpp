// Writing and reading the native map data file set.

#include "mapcontrol/files/file_set.h"
#include "sample_store.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace dorn::mapcontrol::files {
namespace {

namespace fs = std::filesystem;
using dorn::test::readFile;
using dorn::test::TempDir;
using dorn::test::writeFile;

std::string str(const fs::path& p) { return p.string(); }

// Compares the written store a with the store b read back, layer by layer in list order. color2
// and imgPos are expected to survive just in version 1.10; after a 1.00 round trip both must read
// as 0. A failed ASSERT here leaves this helper and not the calling test, so the caller still goes
// on to its next check.
void expectLayersRoundTrip(const CMapDataStore& a, const CMapDataStore& b, bool v110) {
    ASSERT_EQ(a.layerCount(), b.layerCount());
    for (int i = 0; i < a.layerCount(); ++i) {
        const LayerRecord& x = a.layer(i);
        const LayerRecord& y = b.layer(i);
        SCOPED_TRACE(x.code);
        EXPECT_EQ(x.code, y.code);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.index, y.index);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(v110 ? x.color2 : 0u, y.color2);
        EXPECT_EQ(x.lineType, y.lineType);
        EXPECT_EQ(x.lineSize, y.lineSize);
        EXPECT_EQ(x.polygonType, y.polygonType);
        EXPECT_EQ(x.pointType, y.pointType);
        EXPECT_EQ(x.display, y.display);
        EXPECT_EQ(x.outlineMode, y.outlineMode);
        EXPECT_EQ(x.extraFlag, y.extraFlag);
        EXPECT_EQ(x.fillMode, y.fillMode);
        EXPECT_EQ(x.imgDisplay, y.imgDisplay);
        EXPECT_EQ(v110 ? x.imgPos : 0, y.imgPos);
        EXPECT_EQ(x.imgFile, y.imgFile);
        EXPECT_EQ(x.imgActFile, y.imgActFile);
        EXPECT_EQ(x.bmWidth, y.bmWidth);
        EXPECT_EQ(x.bmHeight, y.bmHeight);
        EXPECT_EQ(x.imgMinScale, y.imgMinScale);
        EXPECT_EQ(x.imgMaxScale, y.imgMaxScale);
        // Not in the file.
        EXPECT_EQ(y.active, 0);
        EXPECT_EQ(y.editFlag, 0);
        EXPECT_EQ(y.subLayerCount(), 0);
    }
}

// Mirrors the writer's clamping to a signed byte: 200 becomes 127, -200 becomes -128, and 4 stays
// 4. Reading does not clamp: a text body holding 130 gives -126, as the lower case header test
// shows.
std::int32_t low8(std::int32_t v) { return v < -128 ? -128 : v > 127 ? 127 : v; }

// Walks the groups of the written store a and looks up each one's counterpart in b, so b must have
// been empty before the read. The text flag says which body was written, since a text body loses
// more of a mesh's flags than a binary one.
void expectDataRoundTrip(const CMapDataStore& a, const CMapDataStore& b, bool v110, bool text) {
    int groupsWithData = 0;
    for (int s = 0; s < a.groupCount(); ++s) {
        const GroupRecord& g = a.group(s);
        if (!g.inUse()) continue;
        SCOPED_TRACE(g.code);
        // Groups are matched by code and number, not by slot. Groups without data are dropped on
        // the way, so the same group may sit in another slot of b.
        const int slot = b.FindGroupSlot(g.code, g.grpNo);
        if (g.data.empty()) {
            EXPECT_LT(slot, 0) << "a group without data does not come back";
            continue;
        }
        ++groupsWithData;
        ASSERT_GE(slot, 0);
        const GroupRecord& h = b.group(slot);
        EXPECT_EQ(h.path, g.path);
        EXPECT_EQ(h.originX, g.originX);
        EXPECT_EQ(h.originY, g.originY);
        ASSERT_EQ(h.dataCount(), g.dataCount());
        for (int i = 0; i < g.dataCount(); ++i) {
            const DatumRecord& x = g.data[i];
            const DatumRecord& y = h.data[i];
            SCOPED_TRACE(x.datID);
            EXPECT_EQ(y.datID, x.datID);
            EXPECT_EQ(y.lineTag, low8(x.lineTag));
            // These four fields are not carried by the set. Whatever the source record held, a
            // loaded one starts with these fixed values.
            EXPECT_EQ(y.subNo, 0);
            EXPECT_EQ(y.inView, 1);
            EXPECT_EQ(y.drawn, 0);
            EXPECT_EQ(y.active, 0);
            EXPECT_EQ(y.rect, x.rect);
            // Right after a load the kept rectangle equals the stored one and no kept points
            // exist. A load that left something else there would make a fresh record look as if it
            // had been changed.
            EXPECT_EQ(y.keptRect(), x.rect);
            EXPECT_EQ(y.points, x.points);
            EXPECT_TRUE(y.keptPoints().empty());
            // A mesh comes back from a 1.10 set just as it was written. In 1.00 the record returns
            // with its rectangle and points but must have no mesh at all, which the else branch
            // checks.
            if (x.mesh() && v110) {
                ASSERT_TRUE(y.mesh());
                EXPECT_EQ(y.mesh()->hcnt, x.mesh()->hcnt);
                EXPECT_EQ(y.mesh()->vcnt, x.mesh()->vcnt);
                // The flags are copied because the expectation has to be altered for a text body,
                // which keeps zero or nonzero only: a flag of 3 would come back as 1. A binary
                // body must return the bytes unchanged.
                std::vector<std::uint8_t> flags = x.mesh()->useFlags;
                if (text)
                    for (auto& f : flags) f = f ? 1 : 0;
                EXPECT_EQ(y.mesh()->useFlags, flags);
                EXPECT_EQ(y.mesh()->colors, x.mesh()->colors);
            } else {
                EXPECT_FALSE(y.mesh());
            }
            // This has to be an ASSERT: the block below dereferences both labels after testing x
            // alone, so a label missing in y must end the helper here.
            ASSERT_EQ(static_cast<bool>(y.label()), static_cast<bool>(x.label()));
            if (x.label()) {
                const CDatumTextLabel& p = *x.label();
                const CDatumTextLabel& q = *y.label();
                EXPECT_EQ(q.x, p.x);
                EXPECT_EQ(q.y, p.y);
                EXPECT_EQ(q.z, p.z);
                EXPECT_EQ(q.text, p.text);
                EXPECT_EQ(q.fontName, p.fontName);
                EXPECT_EQ(q.size, low8(p.size));
                EXPECT_EQ(q.style, low8(p.style));
                EXPECT_EQ(q.pos, low8(p.pos));
                EXPECT_EQ(q.fill, p.fill ? 1 : 0);
                EXPECT_EQ(q.underline, p.underline ? 1 : 0);
                EXPECT_EQ(q.strike, p.strike ? 1 : 0);
                EXPECT_EQ(q.angle, p.angle);
                EXPECT_EQ(q.foreColor, p.foreColor);
                EXPECT_EQ(q.backColor, p.backColor);
            }
        }
    }
    // The loop above visits groups of a only. Comparing the count catches a group in b that a
    // never had.
    EXPECT_EQ(b.GetIndexCount(), groupsWithData);
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

// Runs once for each pair of version and extension, six in all. The sample store holds one value
// too wide for the file, so a successful write still reports exactly one narrowing, and the
// comparison helpers expect that same clamped value.
TEST_P(RoundTrip, EveryFieldComesBackButTheDocumentedLosses) {
    const auto [version, ext] = GetParam();
    // An empty version asks the writer for its default, which is 1.10, so the test is for "not
    // 1.00" rather than for "1.10".
    const bool v110 = std::string(version) != "1.00";
    const bool text = std::string(ext) == ".kvt";
    TempDir dir;
    CMapDataStore a;
    testing::fillSampleStore(a);
    WriteReport report;
    const std::string name = str(dir / "site") + ext;
    ASSERT_TRUE(WriteDataFileSet(a, name, version, &report));
    EXPECT_EQ(report.narrowed, 1) << "the line tag 200 is clamped";
    EXPECT_EQ(report.firstNarrowed, "line tag");
    // Just a binary set has an index. The name was given with a lower case extension, yet the
    // files are looked for as ".Kvi" and ".Kvm", because the writer uses its own spelling.
    EXPECT_EQ(fs::exists(dir / "site.Kvi"), !text);
    EXPECT_TRUE(fs::exists(dir / "site.Kvm"));
    // The probe takes the base name without an extension, and the kind says which body to open.
    EXPECT_EQ(ProbeFileSetVersion(str(dir / "site"), text ? BodyKind::Text : BodyKind::Binary),
              v110 ? "1.10" : "1.00");

    CMapDataStore b;
    b.Init();
    ASSERT_TRUE(ReadDataFileSet(b, name));
    expectLayersRoundTrip(a, b, v110);
    expectDataRoundTrip(a, b, v110, text);
    // Nothing but the set's own files is left in the folder.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
    // A text set is the body, the layer file and the manage file, so 3; a binary set adds the
    // index, so 4. The manage file is there because the sample has groups with a path or an
    // origin.
    EXPECT_EQ(files, text ? 3 : 4);
}

INSTANTIATE_TEST_SUITE_P(Versions, RoundTrip,
                         ::testing::Combine(::testing::Values("1.00", "1.10", ""),
                                            ::testing::Values(".kvb", ".kvt")));

// Figures whose points lie at an edge of their rectangle, or beyond where the store keeps it
// so, each as the store's own operations leave it: the read checks every point against its
// record's rectangle and must take all of these as written, in both versions, whole and
// filtered. The last record of the set is a label with an empty text.
TEST(FileSetRead, FiguresAtTheEdgesOfTheirRectanglesReadBackAsWritten) {
    CMapDataStore a;
    a.Init();
    a.MakeLayer("PNT", LTypePoint);
    a.MakeLayer("LIN", LTypeLine);
    a.MakeLayer("PGN", LTypePolygon);
    a.MakeLayer("CIR", LTypeCircle);
    a.MakeLayer("GRD", LTypeMesh);
    a.MakeLayer("TXT", LTypeText);
    // Adds an empty record and then fills in its points. A missing z list becomes zeros of the
    // same length as x. The ASSERTs leave the lambda only, so after a failure the test runs on and
    // the later comparison works with fewer records.
    const auto add = [&](const char* code, int id, std::vector<double> x, std::vector<double> y,
                         std::vector<double> z = {}) {
        if (z.empty()) z.assign(x.size(), 0);
        ASSERT_TRUE(a.AddDatum(code, 1, id, 0));
        ASSERT_TRUE(a.AddDatumEx(code, 1, id, x, y, z));
    };
    a.AllocGroup("PNT", 1, LTypePoint, "", 60, 0, 0);
    add("PNT", 1, {0}, {0});                         // at the origin: a rectangle of zeros
    add("PNT", 2, {0.75}, {0.25});                   // a rectangle of zeros, the point inside it
    add("PNT", 3, {-3.9}, {-0.45});                  // cut toward zero: the point below both edges
    add("PNT", 4, {1234567.875}, {-3987654.125});    // far from the origin
    add("PNT", 5, {3.5e9}, {-3.5e9});                // beyond what the rectangle's 32 bits hold
    a.AllocGroup("LIN", 1, LTypeLine, "", 50, 0, 0);
    add("LIN", 1, {10.2, 3.9}, {5.7, 8.1});         // right 10 and bottom 8, the points beyond
    add("LIN", 2, {-10.6, -20.4, -30.9}, {-5.5, 0, 5.5});
    // The order of these edits matters. Record 2 grows to four points before one is deleted, and
    // record 1 gets its point beyond the rectangle before it is copied, so the copy carries that
    // point too.
    ASSERT_TRUE(a.EditDatumPoint("LIN", 1, 2, 1, -25.75, 9.9, 0));   // widened without the half
    ASSERT_TRUE(a.InsertDatumPoint("LIN", 1, 2, 0, -40.9, -7.9, 0));
    ASSERT_TRUE(a.DeleteDatumPoint("LIN", 1, 2, 3));                 // the rectangle stays wider
    ASSERT_TRUE(a.EditDatumPoint("LIN", 1, 1, 1, 12.9, 8.95, 0));     // 0.9 beyond right 12
    ASSERT_TRUE(a.DuplicateDatum("LIN", 1, 1, 3));                   // a copy: no rectangle yet
    a.AllocGroup("PGN", 1, LTypePolygon, "", 40, 1200000, 3900000);
    {
        // A square turned by 30 degrees with a hole, each ring closed, far from the origin.
        std::vector<double> x, y;
        // The outer ring has corners at 30, 120, 210 and 300 degrees, the hole at 30, -60, -150
        // and -240, so the two run in opposite directions. At corner 4 the remainder is 0 again,
        // which repeats the first point and closes the ring: ten points in all.
        for (const double r : {500.0, 120.0})
            for (int corner = 0; corner <= 4; ++corner) {
                const double angle = (30 + (r > 200 ? 90 : -90) * (corner % 4)) * 3.14159265358979 / 180;
                x.push_back(34567.25 + r * std::cos(angle));
                y.push_back(-87654.75 + r * std::sin(angle));
            }
        add("PGN", 1, x, y);
    }
    a.AllocGroup("CIR", 1, LTypeCircle, "", 30, 0, 0);
    add("CIR", 1, {100.5, 103.5}, {-200.25, -200.25}, {3, 0});
    a.AllocGroup("GRD", 1, LTypeMesh, "", 20, 0, 0);
    ASSERT_TRUE(a.AddDatum("GRD", 1, 1, 0));
    ASSERT_TRUE(a.AddMeshDatum("GRD", 1, 1, 2, 2, std::vector<double>{0, 50, 0, 50}, std::vector<double>{0, 0, 50, 50},
                               std::vector<double>{1, 2, 3, 4}));
    a.AllocGroup("TXT", 1, LTypeText, "", 10, 0, 0);
    add("TXT", 1, {0}, {0});
    // A text outside ASCII that does have a CP932 form, so it must survive the conversion on the
    // way out and back.
    ASSERT_TRUE(a.SetDatumText("TXT", 1, 1, 0, 0, "原点"));
    ASSERT_TRUE(a.AddDatum("TXT", 1, 2, 0));                         // a label alone, its text empty
    ASSERT_TRUE(a.SetDatumText("TXT", 1, 2, -5.5, 7.25, ""));

    const std::vector<std::string> codes{"PNT", "LIN", "PGN", "CIR", "GRD", "TXT"};
    for (const char* version : {"1.10", "1.00"}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const std::string name = str(dir / "edges.Kvb");
        ASSERT_TRUE(WriteDataFileSet(a, name, version));
        for (const bool filtered : {false, true}) {
            SCOPED_TRACE(filtered ? "filtered" : "whole");
            CMapDataStore b;
            b.Init();
            // Both calls must give the same data. With a window of four zeros there is no window,
            // and the list names every layer of the store, so the filtered read has nothing to
            // leave out although it takes a different route to the records.
            ASSERT_TRUE(filtered ? ReadDataFileSet(b, name, 0, 0, 0, 0, codes) : ReadDataFileSet(b, name));
            expectDataRoundTrip(a, b, std::string(version) == "1.10", false);
        }
    }
}

TEST(FileSetWrite, HeadersAreFortyBytesOfTextVersionAndZeros) {
    TempDir dir;
    CMapDataStore a;
    testing::fillSampleStore(a);
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "h.Kvb"), "1.00"));
    const struct {
        const char* ext;
        std::string text;
    } cases[] = {{".Kvb", "Dorn Data Binary Version "},
                 {".Kvl", "Dorn Layer Data Binary Version "},
                 {".Kvm", "Dorn Data Manage Version "},
                 {".Kvi", "Dorn Data Index Version "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::string bytes = readFile(dir / (std::string("h") + c.ext));
        ASSERT_GE(bytes.size(), 40u);
        // The zero padding is part of the comparison, since std::string compares embedded zero
        // bytes as well. For ".Kvb" that means 25 characters of text, 4 of version and 11 zeros.
        std::string expect = c.text + "1.00";
        expect.resize(40, '\0');
        EXPECT_EQ(bytes.substr(0, 40), expect);
    }
    // 1.00 layer records are 1,388 bytes, 1.10 ones 1,412.
    EXPECT_EQ(readFile(dir / "h.Kvl").size(), 40u + 4 * 1388);
    // Saving over the same name in the other version must replace the layer file whole: with four
    // layers it goes from 40 + 4 * 1388 = 5592 bytes to 40 + 4 * 1412 = 5688.
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "h.Kvb"), "1.10"));
    EXPECT_EQ(readFile(dir / "h.Kvl").size(), 40u + 4 * 1412);
    EXPECT_EQ(readFile(dir / "h.Kvm").size(), 40u + 2 * 583) << "the path-less group with an origin has a record";
}

// Pins the text format down to the byte, including CRLF line ends. In the DH line the rectangle
// stands with y before x: the point (100, 200) gives 200,100,200,100. A zero z of a point is
// written "0.0", while the coordinates of the label in the SH line have six decimals throughout.
TEST(FileSetWrite, TextBodyExampleByteForByte) {
    TempDir dir;
    CMapDataStore s;
    s.Init();
    s.MakeLayer("0001", LTypePoint);
    s.AllocGroup("0001", 1, LTypePoint, "", 1, 0, 0);
    s.AddDatum("0001", 1, 7, 0);
    const std::vector<double> x{100}, y{200}, z{0};
    s.AddDatumEx("0001", 1, 7, x, y, z);
    s.SetDatumText("0001", 1, 7, 100, 205, "station");
    LabelStyle st;
    st.size = 10;
    st.pos = 4;
    ASSERT_TRUE(s.SetDatumTextStyle("0001", 1, 7, st));
    ASSERT_TRUE(WriteDataFileSet(s, str(dir / "ex.kvt"), ""));
    EXPECT_EQ(readFile(dir / "ex.Kvt"),
              "Dorn Data Text Version 1.10\r\n"
              "DH,0001,1,7,200,100,200,100,1,0,0,1,0\r\n"
              "P,100.000000,200.000000,0.0\r\n"
              "SH,100.000000,205.000000,0.000000,10,0,0,4,0,0,0.000000,0,16777215\r\n"
              "FN,\r\n"
              "S,station\r\n");
}

// A save that is refused must not have touched any file of the set already there. The cases share
// one folder and run one after another, so a case that did change something would also fail the
// checks of those after it.
TEST(FileSetWrite, RefusalsLeaveTheSetOnDiskAlone) {
    TempDir dir;
    CMapDataStore good;
    testing::fillSampleStore(good);
    const std::string name = str(dir / "keep.Kvb");
    ASSERT_TRUE(WriteDataFileSet(good, name, ""));
    const std::string body = readFile(dir / "keep.Kvb");

    CMapDataStore comma;
    comma.Init();
    comma.MakeLayer("A,B", LTypePoint);
    comma.AllocGroup("A,B", 1, LTypePoint, "", 1, 0, 0);
    comma.AddDatum("A,B", 1, 1, 0);
    CMapDataStore lineBreak;
    testing::fillSampleStore(lineBreak);
    lineBreak.SetDatumText("NAME", 1, 7, 0, 0, "two\nlines");
    CMapDataStore noCp932;
    testing::fillSampleStore(noCp932);
    // Four bytes of UTF-8 for a character CP932 cannot express. It is refused for a binary body as
    // well, so this is a rule of the texts and not of the text format.
    noCp932.SetDatumText("NAME", 1, 7, 0, 0, "\xF0\x9F\x98\x80");  // an emoji
    std::string longName(2104, 'n');
    // Puts a valid extension at the end, keeping the length at 2104, so that the refusal comes
    // from the length and not from an unknown extension.
    longName.replace(2100, 4, ".Kvb");

    const struct {
        const char* what;
        const CMapDataStore* store;
        std::string name;
        const char* version;
    } cases[] = {
        {"unknown version", &good, name, "1.01"},
        {"version with a blank", &good, name, "1.10 "},
        {"comma in a code of a text body", &comma, str(dir / "keep.Kvt"), ""},
        {"line break in a label of a text body", &lineBreak, str(dir / "keep.Kvt"), ""},
        {"text without a CP932 form", &noCp932, name, ""},
        {"over-long name", &good, longName, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(WriteDataFileSet(*c.store, c.name, c.version));
        EXPECT_EQ(readFile(dir / "keep.Kvb"), body);
        EXPECT_FALSE(fs::exists(dir / "keep.Kvt"));
        EXPECT_TRUE(fs::exists(dir / "keep.Kvi"));
        EXPECT_TRUE(fs::exists(dir / "keep.Kvm"));
    }
    // A binary body carries the comma and the line break.
    EXPECT_TRUE(WriteDataFileSet(comma, name, ""));
    EXPECT_TRUE(WriteDataFileSet(lineBreak, name, ""));
    CMapDataStore back;
    back.Init();
    // Two stores were saved under this name in turn. The second replaced the first, so the label
    // read here is the one with the line break.
    ASSERT_TRUE(ReadDataFileSet(back, name));
    EXPECT_EQ(back.findDatum("NAME", 1, 7)->label()->text, "two\nlines");
}

TEST(FileSetRead, ALargeGroupReadBackLeavesLittleOfItsBlockUnused) {
    TempDir dir;
    CMapDataStore a;
    a.Init();
    a.MakeLayer("P", LTypePoint);
    a.AllocGroup("P", 1, LTypePoint, "", 1, 0, 0);
    constexpr int kData = 5000;
    for (int id = 1; id <= kData; ++id) {
        ASSERT_TRUE(a.AddDatum("P", 1, id, 0));
        ASSERT_TRUE(a.AddDatumPoint("P", 1, id, id, id, 0));
    }
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "big.Kvb"), ""));
    CMapDataStore b;
    b.Init();
    ASSERT_TRUE(ReadDataFileSet(b, str(dir / "big.Kvb")));
    const auto& data = b.group(b.FindGroupSlot("P", 1)).data;
    ASSERT_EQ(data.size(), static_cast<std::size_t>(kData));
    // A block that doubled would be 8192 records.
    EXPECT_LE(data.capacity(), kData * 3 / 2);

    // A binary set's index gives each group's count, so its block is sized once, also for the
    // records a filter takes and for a group far smaller than a growth step; a text set has no
    // index and grows its blocks by steps.
    a.MakeLayer("Q", LTypePoint);
    a.AllocGroup("Q", 2, LTypePoint, "", 2, 0, 0);
    // These records get no points, so their rectangles are all zeros. That puts them inside the
    // window from (0, 0) to (100, 100) below, where all 3 are expected.
    for (int id = 1; id <= 3; ++id) ASSERT_TRUE(a.AddDatum("Q", 2, id, 0));
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "two.Kvb"), ""));
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "text.Kvt"), ""));
    const struct {
        const char* what;
        const char* name;
        double x2, y2;  // the window from (0, 0); none when both are 0
        std::vector<std::string> codes;
        std::size_t p, q;  // the blocks' sizes, 0 for none; read wholly unless a window is given
    } cases[] = {
        {"whole binary set", "two.Kvb", 0, 0, {}, kData, 3},
        {"one layer", "two.Kvb", 0, 0, {"P"}, kData, 0},
        {"a window over the first 100 points", "two.Kvb", 100, 100, {"P", "Q"}, 100, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMapDataStore r;
        r.Init();
        ASSERT_TRUE(ReadDataFileSet(r, str(dir / c.name), 0, 0, c.x2, c.y2, c.codes));
        // Checks both groups against the row's expected sizes. Under the window, P must have a
        // capacity of 100 and not 5000, so the block is sized by the records the filter takes and
        // not by the group's full count in the index.
        for (const auto& [code, grpNo, size] : {std::tuple{"P", 1, c.p}, std::tuple{"Q", 2, c.q}}) {
            const int slot = r.FindGroupSlot(code, grpNo);
            if (size == 0) {
                EXPECT_LT(slot, 0) << code;
                continue;
            }
            ASSERT_GE(slot, 0) << code;
            EXPECT_EQ(r.group(slot).data.size(), size) << code;
            EXPECT_EQ(r.group(slot).data.capacity(), size) << code;
        }
    }
    CMapDataStore t;
    t.Init();
    ASSERT_TRUE(ReadDataFileSet(t, str(dir / "text.Kvt")));
    EXPECT_EQ(t.GetGroupDataCount("P", 1), kData);
    // For the text body there is just an upper bound, not an exact capacity, since the number of
    // records is not known before the lines are parsed.
    EXPECT_LE(t.group(t.FindGroupSlot("P", 1)).data.capacity(), kData * 3 / 2);
}

// Whether the page holding p is mapped in this process.
bool mapped(const void* p) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) / page * page);
    return ::msync(start, 1, MS_ASYNC) == 0 || errno != ENOMEM;
}

// A load puts its figures' points side by side in memory of its own, rather than one heap
// block each, and gives back what it did not fill.
TEST(FileSetRead, LoadedPointsLieSideBySide) {
    TempDir dir;
    CMapDataStore a;
    a.Init();
    for (const char* code : {"A", "B"}) {
        a.MakeLayer(code, LTypeLine);
        a.AllocGroup(code, 1, LTypeLine, "", 1, 0, 0);
        // The records are put straight into the group, past the store's own operations, so nothing
        // computes their rectangles. They must be set by hand to cover the points, or the read
        // would refuse the set.
        GroupRecord& g = a.groupMutable(a.FindGroupSlot(code, 1));
        for (int id = 1; id <= 3000; ++id) {
            DatumRecord r;
            r.datID = id;
            // A figure has 1 to 7 points and every fifth has a z, so the blocks differ in size.
            // The largest k is 6, which gives x up to id + 6 and y down to -12, the rectangle set
            // below.
            for (int k = 0; k < 1 + id % 7; ++k) r.points.push_back({id + k * 1.0, -k * 2.0, id % 5 == 0 ? 0.5 : 0.0});
            r.rect = {id, -12, id + 6, 0};
            g.data.push_back(std::move(r));
        }
    }
    const std::string name = str(dir / "side.Kvb");
    ASSERT_TRUE(WriteDataFileSet(a, name, ""));
    CMapDataStore b;
    b.Init();
    ASSERT_TRUE(ReadDataFileSet(b, name));
    expectDataRoundTrip(a, b, true, false);
    // Starts as null so that the first figure does not count as adjacent. The walk must go through
    // the groups in the order they were loaded, since each figure is compared with the end of the
    // one before it.
    const double* end = nullptr;
    int adjacent = 0, figures = 0;
    for (const char* code : {"A", "B"}) {
        for (const DatumRecord& d : b.group(b.FindGroupSlot(code, 1)).data) {
            ++figures;
            if (d.points.xyData() == end) ++adjacent;
            end = reinterpret_cast<const double*>(reinterpret_cast<const char*>(d.points.xyData()) +
                                                  d.points.heapBytes());
        }
    }
    // Of the 6000 figures the first has no predecessor, and one more may begin a new mapping, so
    // at least 5998 must follow directly on the one before.
    EXPECT_GE(adjacent, figures - 2) << "one step into a second mapping at most";
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // The last page filled may be used in part and stays mapped, so the address tested lies one
    // whole page further on.
    EXPECT_FALSE(mapped(reinterpret_cast<const char*>(end) + page)) << "the room behind the last figure went back";
}

// Whether the page cache still holds every page of the file.
bool cachedWhole(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const auto size = static_cast<std::size_t>(fs::file_size(p));
    // The mapping is never read from. mincore then reports which pages are resident without
    // bringing any in, so the check does not change what it measures. The mapping stays valid
    // after the descriptor is closed.
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return false;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // One byte for each page, rounded up: a file of 5000 bytes with pages of 4096 needs 2. Only
    // the lowest bit of each byte is defined, which is why the test masks it.
    std::vector<unsigned char> in((size + page - 1) / page);
    const bool all = ::mincore(at, size, in.data()) == 0 &&
                     std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
    ::munmap(at, size);
    return all;
}

// Drops the written (and synced) file's pages from the page cache; false where they stay, as
// on a file system held in memory.
bool dropFromPageCache(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
    // The advice to the kernel is not binding, so the outcome is looked up. One missing page is
    // enough for true, and enough for the test, since the body is read in place only when the
    // cache holds all of it.
    return !cachedWhole(p);
}

// The body is read where it lies when the page cache holds it whole, and otherwise in pieces
// as its parse comes to them: either way records that straddle two pieces and a figure longer
// than a piece come back whole, with their z where they have one.
class BodyRead : public ::testing::TestWithParam<bool> {};

// Builds a body of more than 4 MiB, reads it whole, by layer and by window, and then damages first
// the index and then the body to see both refused. With the parameter true, pages are dropped from
// the cache before the reads of the undamaged body and after the body is cut.
TEST_P(BodyRead, ABodyOfManyPiecesReadsBackWhole) {
    const bool fromDisk = GetParam();
    TempDir dir;
    CMapDataStore a;
    a.Init();
    testing::fillSampleStore(a);
    a.MakeLayer("MANY", LTypeLine);
    a.AllocGroup("MANY", 3, LTypeLine, "", 1, 0, 0);
    GroupRecord& g = a.groupMutable(a.FindGroupSlot("MANY", 3));
    for (int id = 1; id <= 20000; ++id) {
        DatumRecord r;
        r.datID = id;
        const int n = id == 7000 ? 60000 : 1 + id % 9;  // one figure of 1.4 MB
        for (int k = 0; k < n; ++k) r.points.push_back({id + k * 0.5, -k * 0.25, id % 3 == 0 ? k * 1.0 : 0.0});
        // The rectangle is wider than the points need: x reaches id + (n - 1) * 0.5 and y goes
        // down to -(n - 1) * 0.25. The read wants the points inside their rectangle, not a tight
        // fit.
        r.rect = {id, -n, id + n, 0};
        if (id % 97 == 0) r.emplaceLabel().text = "label " + std::to_string(id);
        g.data.push_back(std::move(r));
    }
    // Records pushed straight into the group do not widen its extent, which the window read below
    // depends on. Figure 7000 sets the need, with a rectangle reaching right to 67000 and down to
    // -60000.
    g.maxX = 100000;
    g.minY = -60000;
    const std::string name = str(dir / "many.Kvb");
    ASSERT_TRUE(WriteDataFileSet(a, name, ""));
    ASSERT_GT(fs::file_size(dir / "many.Kvb"), std::uintmax_t(4) << 20);
    if (fromDisk) {
        if (!dropFromPageCache(dir / "many.Kvb")) GTEST_SKIP() << "the file system keeps its files in memory";
    } else {
        ASSERT_TRUE(cachedWhole(dir / "many.Kvb"));
    }
    CMapDataStore b;
    b.Init();
    ASSERT_TRUE(ReadDataFileSet(b, name));
    expectDataRoundTrip(a, b, true, false);
    // Read by layer, and by a window over the group, each record at its offset from the index.
    const GroupRecord& many = a.group(a.FindGroupSlot("MANY", 3));
    const std::vector<std::string> manyCode{"MANY"};
    for (const double x2 : {0.0, 50.0}) {
        SCOPED_TRACE(x2);
        // The read before this one has brought pages back into the cache, so they are dropped
        // again before each pass.
        if (fromDisk) dropFromPageCache(dir / "many.Kvb");
        CMapDataStore f;
        f.Init();
        // With x2 of 0 there is no window. With 50 it spans x from 0 to 50 and y from -10 to 0,
        // and still every record is expected, even number 20000, which starts at x 20000: a line
        // group that meets the window is taken whole, whereas a point group is filtered record by
        // record.
        ASSERT_TRUE(ReadDataFileSet(f, name, 0, 0, x2, x2 ? -10 : 0, manyCode));
        ASSERT_EQ(f.GetGroupDataCount("MANY", 3), static_cast<int>(many.data.size()));
        EXPECT_EQ(f.GetGroupDataCount("ROAD", 1), 0);
        for (const DatumRecord& d : many.data) {
            const DatumRecord* e = f.findDatum("MANY", 3, d.datID);
            ASSERT_TRUE(e) << d.datID;
            EXPECT_TRUE(e->points == d.points) << d.datID;
            EXPECT_EQ(e->label() ? e->label()->text : "", d.label() ? d.label()->text : "") << d.datID;
        }
    }
    // The index's entries are read in pieces as well: one far past the first that disagrees
    // with its record refuses the body.
    const std::string index = readFile(dir / "many.Kvi");
    std::int32_t groups = 0;
    // The group count follows the 40 byte header. The entry offset below is built on it: 48 bytes
    // up to the group records, 5 of those at 91 bytes, then entries of 20 bytes, so 48 + 455 +
    // 300000 = 300503.
    std::memcpy(&groups, index.data() + 40, 4);
    ASSERT_EQ(groups, 5);
    std::string moved = index;
    const std::size_t entry = 48 + 5 * 91 + 15000 * 20;  // the left edge of a MANY record's entry
    ASSERT_LT(entry + 20, moved.size());
    // Changes a single byte, so the index stays well formed and merely disagrees with the body.
    // The whole read must notice this too, not just a filtered one.
    moved[entry] = static_cast<char>(moved[entry] + 1);
    writeFile(dir / "many.Kvi", moved);
    CMapDataStore m;
    m.Init();
    EXPECT_FALSE(ReadDataFileSet(m, name));
    // The good index goes back first, so that the next refusal can come from the cut body alone.
    writeFile(dir / "many.Kvi", index);
    // A body cut inside a record is refused, as it was when read whole.
    const std::string body = readFile(dir / "many.Kvb");
    // The last figure, 20000, has 1 + 20000 % 9 = 3 points and, as 20000 % 97 is 18, no label
    // behind them. The 30 bytes cut off are therefore fewer than its points take up.
    writeFile(dir / "many.Kvb", body.substr(0, body.size() - 30));  // in the last record's points
    if (fromDisk) {
        const int fd = ::open((dir / "many.Kvb").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::fsync(fd);
        ::close(fd);
        dropFromPageCache(dir / "many.Kvb");
    }
    CMapDataStore c;
    c.Init();
    EXPECT_FALSE(ReadDataFileSet(c, name));
    CMapDataStore cf;
    cf.Init();
    EXPECT_FALSE(ReadDataFileSet(cf, name, 0, 0, 0, 0, std::vector<std::string>{"MANY"}));
}

INSTANTIATE_TEST_SUITE_P(FileSetRead, BodyRead, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "FromDisk" : "Cached"; });

TEST(FileSetWrite, CompanionsThisSaveDoesNotWriteAreRemoved) {
    TempDir dir;
    CMapDataStore a;
    testing::fillSampleStore(a);
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "s.Kvb"), ""));
    ASSERT_TRUE(fs::exists(dir / "s.Kvm"));

    // No group has a path or an origin now: the old ".Kvm" would give them back.
    CMapDataStore b;
    b.Init();
    b.MakeLayer("P", LTypePoint);
    b.AllocGroup("P", 1, LTypePoint, "", 1, 0, 0);
    b.AddDatum("P", 1, 1, 0);
    writeFile(dir / "s.KVM", "stale");  // another spelling of the same member
    // A name without an extension means a binary set. The save has to remove both "s.Kvm" and
    // "s.KVM", because extensions are matched without regard to case and either one would be read
    // as the manage file of this set.
    ASSERT_TRUE(WriteDataFileSet(b, str(dir / "s"), ""));
    EXPECT_TRUE(fs::exists(dir / "s.Kvb"));
    EXPECT_FALSE(fs::exists(dir / "s.Kvm"));
    EXPECT_FALSE(fs::exists(dir / "s.KVM"));

    // A text save of the same base leaves no index beside it.
    ASSERT_TRUE(WriteDataFileSet(b, str(dir / "s.KVT"), ""));
    EXPECT_TRUE(fs::exists(dir / "s.Kvt"));
    EXPECT_FALSE(fs::exists(dir / "s.Kvi"));
    CMapDataStore c;
    c.Init();
    EXPECT_TRUE(ReadDataFileSet(c, str(dir / "s.kvt")));
    EXPECT_EQ(c.GetGroupDataCount("P", 1), 1);
}

// Base names that differ only in case name two sets: a save of one removes nothing of the
// other, and a read of one takes none of the other's files.
TEST(FileSetWrite, ASetWhoseNameDiffersOnlyInCaseIsAnotherSet) {
    // This needs a file system that tells upper from lower case; elsewhere the second save would
    // overwrite the first. Case is ignored in a member's extension but counts in the base name.
    TempDir dir;
    CMapDataStore lower;
    testing::fillSampleStore(lower);
    ASSERT_TRUE(WriteDataFileSet(lower, str(dir / "o.Kvb"), ""));
    ASSERT_TRUE(fs::exists(dir / "o.Kvm"));
    std::map<std::string, std::string> before;
    for (const char* ext : {".Kvb", ".Kvl", ".Kvm", ".Kvi"}) before[ext] = readFile(dir / (std::string("o") + ext));

    // ROAD 1 without a path: "o.Kvm" would give it o's.
    CMapDataStore upper;
    upper.Init();
    upper.MakeLayer("ROAD", LTypeLine);
    upper.AllocGroup("ROAD", 1, LTypeLine, "", 30, 0, 0);
    upper.AddDatum("ROAD", 1, 11, 0);
    ASSERT_TRUE(WriteDataFileSet(upper, str(dir / "O.Kvb"), ""));
    EXPECT_FALSE(fs::exists(dir / "O.Kvm"));
    // All four files of the first set are compared byte for byte, including the ".Kvm", which the
    // second set does not write and so might wrongly remove as its own leftover.
    for (const auto& [ext, bytes] : before) EXPECT_EQ(readFile(dir / ("o" + ext)), bytes) << ext;

    CMapDataStore back;
    back.Init();
    ASSERT_TRUE(ReadDataFileSet(back, str(dir / "O.Kvb")));
    ASSERT_GE(back.FindGroupSlot("ROAD", 1), 0);
    EXPECT_EQ(back.group(back.FindGroupSlot("ROAD", 1)).path, "");
    CMapDataStore other;
    other.Init();
    ASSERT_TRUE(ReadDataFileSet(other, str(dir / "o.Kvb")));
    EXPECT_EQ(other.group(other.FindGroupSlot("ROAD", 1)).path, "a/road.arc");
}

// A body with nothing behind its header is valid, and reading it whole succeeds. This differs from
// a filter that names an unknown layer, which makes the read return false.
TEST(FileSetWrite, LayersWithoutDataMakeAReadableSet) {
    TempDir dir;
    CMapDataStore a;
    a.Init();
    a.MakeLayer("L", LTypeLine);
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "e.Kvb"), ""));
    EXPECT_EQ(readFile(dir / "e.Kvb").size(), 40u);
    CMapDataStore b;
    b.Init();
    EXPECT_TRUE(ReadDataFileSet(b, str(dir / "e.Kvb"))) << "a set without features reads back";
    EXPECT_EQ(b.FindLayer("L"), 0);
}

// ---------------------------------------------------------------------------------------

TEST(FileSetProbe, VersionsOfBodyAndCompanionsMustAgree) {
    TempDir dir;
    CMapDataStore a;
    testing::fillSampleStore(a);
    const std::string base = str(dir / "p");
    ASSERT_TRUE(WriteDataFileSet(a, base + ".Kvb", "1.10"));
    const std::string body = readFile(dir / "p.Kvb");
    const std::string layers = readFile(dir / "p.Kvl");
    // Puts the set back as it was before the next case. The full save is needed besides the two
    // copies because some cases delete the ".Kvm" or the ".Kvi".
    auto restore = [&] {
        writeFile(dir / "p.Kvb", body);
        writeFile(dir / "p.Kvl", layers);
        ASSERT_TRUE(WriteDataFileSet(a, base + ".Kvb", "1.10"));
    };
    // Overwrites bytes in place without changing the file's length. The offsets used below are
    // where the version starts: after 31 characters of header text in ".Kvl" and after 25 in
    // ".Kvm" and ".Kvb".
    auto patch = [&](const char* ext, std::size_t at, std::string_view with) {
        std::string b = readFile(dir / (std::string("p") + ext));
        b.replace(at, with.size(), with);
        writeFile(dir / (std::string("p") + ext), b);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        const char* expect;
    } cases[] = {
        {"as written", [] {}, "1.10"},
        {"no .Kvm", [&] { fs::remove(dir / "p.Kvm"); }, "1.10"},
        {"no .Kvi", [&] { fs::remove(dir / "p.Kvi"); }, ""},
        {"no .Kvl", [&] { fs::remove(dir / "p.Kvl"); }, ""},
        {"layers say 1.00", [&] { patch(".Kvl", 31, "1.00"); }, ""},
        {"manage says 1.00", [&] { patch(".Kvm", 25, "1.00"); }, ""},
        {"body says 1.01", [&] { patch(".Kvb", 25, "1.01"); }, ""},
        {"short body", [&] { writeFile(dir / "p.Kvb", body.substr(0, 39)); }, ""},
        {"companion spelled in upper case", [&] { fs::rename(dir / "p.Kvl", dir / "p.KVL"); }, "1.10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_EQ(ProbeFileSetVersion(base, BodyKind::Binary), c.expect);
        // The renamed file goes back to its usual spelling before the restore, which would
        // otherwise write a second layer file beside it.
        if (fs::exists(dir / "p.KVL")) fs::rename(dir / "p.KVL", dir / "p.Kvl");
        restore();
    }
    EXPECT_EQ(ProbeBodyVersion(base, BodyKind::Binary), "1.10");
    patch(".Kvb", 25, "1.1 ");
    // The probe of the body alone hands back the four characters as they stand, even if they name
    // no known version. Only the probe of the whole set judges them, and answers with an empty
    // string.
    EXPECT_EQ(ProbeBodyVersion(base, BodyKind::Binary), "1.1 ");
    EXPECT_EQ(ProbeFileSetVersion(base, BodyKind::Binary), "");
    EXPECT_EQ(ProbeBodyVersion(str(dir / "none"), BodyKind::Binary), "");
}

TEST(FileSetProbe, NamesAndKinds) {
    EXPECT_EQ(ReadNameOf("C:/map/site.kvb")->base, "C:/map/site");
    EXPECT_EQ(ReadNameOf("site.KvT")->kind, BodyKind::Text);
    // Reading needs a known extension and gives an empty optional without one; "kvb" with no dot
    // is not an extension. Writing has no such failure here: a name without an extension is taken
    // whole as the base of a binary set.
    EXPECT_FALSE(ReadNameOf("site.kvx"));
    EXPECT_FALSE(ReadNameOf("kvb"));
    EXPECT_EQ(WriteNameOf("C:/map/site").base, "C:/map/site");
    EXPECT_EQ(WriteNameOf("C:/map/site").kind, BodyKind::Binary);
    EXPECT_EQ(WriteNameOf("a.KVT").kind, BodyKind::Text);
}

// ---------------------------------------------------------------------------------------

TEST(FileSetRead, TextHeaderInLowerCaseAndLfLines) {
    TempDir dir;
    CMapDataStore a;
    a.Init();
    a.MakeLayer("T", LTypePoint);
    CMapDataStore b;
    b.Init();
    b.MakeLayer("T", LTypePoint);
    // A layer file written for the text body.
    a.AllocGroup("T", 3, LTypePoint, "", 1, 0, 0);
    a.AddDatum("T", 3, 1, 0);
    // This save is there for its layer file, which must carry the same version, 1.00, as the body
    // written by hand over it next.
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "t.Kvt"), "1.00"));
    writeFile(dir / "t.Kvt",
              "dorn data text version 1.00\n"
              "DH,T,3,5,10,1,20,2,2,-1,1\n"
              "P,1.5,10,0.0\n"
              "P,2,,20.25,7\n"  // a run of commas is one separator
              "SH,1,2,3,130,0,1,4,0,0,45,255,0\n"
              "FN,face\n"
              "S,a,b,c\n"
              "\n");
    ASSERT_TRUE(ReadDataFileSet(b, str(dir / "t.kvt")));
    const DatumRecord* d = b.findDatum("T", 3, 5);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->lineTag, -1);
    // The DH line lists 10,1,20,2, that is y before x, while IntRect takes x first: 1, 10, 2, 20.
    EXPECT_EQ(d->rect, (IntRect{1, 10, 2, 20}));
    ASSERT_EQ(d->pointCount(), 2);
    EXPECT_EQ(d->points[1], (Point3{2, 20.25, 7}));
    ASSERT_TRUE(d->label());
    // The text of an S line runs to the end of the line, so its commas are kept, although a comma
    // separates fields elsewhere.
    EXPECT_EQ(d->label()->text, "a,b,c");
    EXPECT_EQ(d->label()->fontName, "face");
    // 130 does not fit a signed byte and wraps on reading: 130 - 256 = -126.
    EXPECT_EQ(d->label()->size, -126);
    EXPECT_EQ(d->label()->angle, 45);
    EXPECT_EQ(d->label()->foreColor, 255u);
}

struct FilterCase {
    const char* what;
    double x1, y1, x2, y2;
    std::vector<std::string> codes;
    bool result;
    std::vector<std::pair<std::string, int>> expect;  // (code, datID) read
};

// The stored points are relative to their group's origin, but the window is given in map
// coordinates. The point at x 5 in a group with origin 1000 is found at 1005, so a window ending
// at 1010 takes it and leaves the one at 1050.
TEST(FileSetRead, FilteredByLayerAndWindowInMapCoordinates) {
    TempDir dir;
    CMapDataStore a;
    a.Init();
    a.MakeLayer("PT", LTypePoint);
    a.MakeLayer("LN", LTypeLine);
    // Group PT/1 sits at origin (1000, 0): its points at 1000+5 and 1000+50.
    a.AllocGroup("PT", 1, LTypePoint, "", 1, 1000, 0);
    for (int id : {1, 2}) {
        a.AddDatum("PT", 1, id, 0);
        const std::vector<double> x{id == 1 ? 5.0 : 50.0}, y{5}, z{0};
        a.AddDatumEx("PT", 1, id, x, y, z);
    }
    a.AllocGroup("LN", 1, LTypeLine, "", 2, 0, 0);
    a.AddDatum("LN", 1, 3, 0);
    const std::vector<double> lx{0, 10}, ly{0, 10}, lz{0, 0};
    a.AddDatumEx("LN", 1, 3, lx, ly, lz);
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "f.Kvb"), ""));

    const std::vector<FilterCase> cases = {
        {"everything", 0, 0, 0, 0, {}, true, {{"PT", 1}, {"PT", 2}, {"LN", 3}}},
        {"one layer, no window", 0, 0, 0, 0, {"PT"}, true, {{"PT", 1}, {"PT", 2}}},
        {"window around the first point and the line", 0, 0, 1010, 10, {"PT", "LN"}, true, {{"PT", 1}, {"LN", 3}}},
        {"the same window given backwards", 1010, 10, 0, 0, {"PT", "LN"}, true, {{"PT", 1}, {"LN", 3}}},
        {"half a unit beyond the point", 1005.4, 0, 1020, 20, {"PT"}, true, {{"PT", 1}}},
        {"window that misses the line group", 1040, 0, 1060, 10, {"PT", "LN"}, true, {{"PT", 2}}},
        {"window and no codes", 0, 0, 10, 10, {}, false, {}},
        {"unknown code", 0, 0, 0, 0, {"XX"}, false, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        CMapDataStore b;
        b.Init();
        EXPECT_EQ(ReadDataFileSet(b, str(dir / "f.Kvb"), c.x1, c.y1, c.x2, c.y2, c.codes), c.result);
        // This holds also for the cases that return false: the layers are in the store by then, so
        // a caller must not take a false result to mean that nothing was changed.
        EXPECT_EQ(b.layerCount(), 2) << "every layer is read";
        int count = 0;
        for (int s = 0; s < b.groupCount(); ++s) count += b.group(s).inUse() ? b.group(s).dataCount() : 0;
        EXPECT_EQ(count, static_cast<int>(c.expect.size()));
        for (const auto& [code, id] : c.expect) EXPECT_TRUE(b.findDatum(code, 1, id)) << code << id;
        if (b.FindGroupSlot("PT", 1) >= 0) {
            // The origin comes from the manage file and must be restored under a filter too, or
            // the points read would lie 1000 units off.
            EXPECT_EQ(b.group(b.FindGroupSlot("PT", 1)).originX, 1000);
        }
    }
}

// Reads a set into a store that already has a layer and a group of the same names. The layer there
// wins over the file's, while the group's records are joined and its empty path is filled from the
// file.
TEST(FileSetRead, AddsToWhatTheStoreHolds) {
    TempDir dir;
    CMapDataStore a;
    testing::fillSampleStore(a);
    ASSERT_TRUE(WriteDataFileSet(a, str(dir / "x.Kvb"), ""));
    CMapDataStore b;
    b.Init();
    b.MakeLayer("ROAD", LTypePolygon);
    b.SetLayerColor("ROAD", 0x0000AA);
    b.AllocGroup("ROAD", 1, LTypePolygon, "", 1, 0, 0);
    b.AddDatum("ROAD", 1, 99, 0);
    ASSERT_TRUE(ReadDataFileSet(b, str(dir / "x.Kvb")));
    EXPECT_EQ(b.layer(0).color, 0x0000AAu) << "a layer already there keeps its settings";
    EXPECT_EQ(b.layer(0).type, LTypePolygon);
    // Record 99 was there before and the file brings two more. None replaces another, as their
    // numbers differ.
    EXPECT_EQ(b.GetGroupDataCount("ROAD", 1), 3);
    EXPECT_EQ(b.group(b.FindGroupSlot("ROAD", 1)).path, "a/road.arc");
    // The file's layers come after those already there, in file order.
    EXPECT_EQ(b.layer(1).code, "MESH");
    // ROAD 1 was merged into the group already there, so it counts once beside the other two
    // groups with data.
    EXPECT_EQ(b.GetIndexCount(), 3);
}

}  // namespace
}  // namespace dorn::mapcontrol::files
