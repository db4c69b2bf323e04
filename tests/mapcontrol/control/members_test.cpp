// The dispatch map against the interface's table, and the argument conventions of the
// map data members: arrays, out-arrays, codes and paths.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "common/text/cp932.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/files/file_set.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::mapcontrol {
namespace {

using com::SafeArray;
using com::Variant;
using testing::call;
using testing::makeControl;

// One line of the table file. The texts are kept as written in the file; expectedSignature turns
// them into the form the control reports.
struct TableRow {
    com::DISPID id;
    std::string name, kind, args, result;
};

// Reads the tab-separated table, passing over blank lines and those that start with #. A file that
// cannot be opened gives no rows and no error, so the caller has to check the number of rows.
std::vector<TableRow> readTable() {
    std::ifstream in(dorn::test::dataDir() / "control" / "dispatch_table.tsv");
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        TableRow r;
        std::string id;
        std::getline(s, id, '\t');
        std::getline(s, r.name, '\t');
        std::getline(s, r.kind, '\t');
        std::getline(s, r.args, '\t');
        std::getline(s, r.result, '\t');
        // std::stoi throws when the first column is no number, so a damaged line ends the test
        // instead of giving a row with a wrong id.
        r.id = std::stoi(id);
        rows.push_back(r);
    }
    return rows;
}

// The interface's types as they travel: enumerations, colours and device contexts are
// 32-bit integers; the first element of a caller's array is the array by reference.
std::string travelType(std::string t) {
    // Arrays are tested for first because such a type ends in ] and not in *, so the pointer
    // branch below would let it pass unchanged.
    if (t.size() > 3 && t.substr(t.size() - 3) == "*[]") return "VARIANT*";
    std::string suffix;
    if (!t.empty() && t.back() == '*') {
        suffix = "*";
        t.pop_back();
    }
    // The star is taken off before this comparison and put back after it, so OLE_COLOR* becomes
    // I4* just as OLE_COLOR becomes I4.
    if (t.rfind("T_", 0) == 0 || t == "OLE_COLOR" || t == "HDC") t = "I4";
    return t + suffix;
}

// Builds the text that memberSignatures is expected to hold for a row. A method with the arguments
// HDC,I4 and the result I4 gives "method I4,I4->I4"; any other kind gives the kind, a space and
// its type.
std::string expectedSignature(const TableRow& r) {
    if (r.kind != "method") return r.kind + " " + travelType(r.result);
    std::string s;
    std::istringstream a(r.args);
    std::string t;
    while (std::getline(a, t, ',')) {
        if (!s.empty()) s += ',';
        s += travelType(t);
    }
    std::string sig = "method ";
    sig += s;
    sig += "->";
    // A method's result is taken as the table writes it, without travelType, while the type of the
    // other kinds does go through it.
    sig += r.result;
    return sig;
}

// Members that other work builds: overlays, spatial tests, frame change, drawing into a
// caller's painter, older text files, symbols and line types, editing, polygon buffering.
const std::set<com::DISPID> kLater = {};

// The comparison runs both ways. Each row must be found in the control by id and by name with the
// right signature, and the last loop makes sure the control has no id that the table lacks.
TEST(DispatchMap, HoldsEveryMemberOfTheTableUnderItsIdNameAndTypes) {
    auto c = makeControl();
    const auto rows = readTable();
    // Stops here when the table was not read in full, since the loop below would pass without
    // checking anything on an empty list. A row added to the table needs this number changed too.
    ASSERT_EQ(rows.size(), 243u);
    std::set<com::DISPID> tableIds;
    for (const auto& r : rows) {
        tableIds.insert(r.id);
        const std::string name = c->GetNameOfID(r.id);
        // An empty name means the control does not know the id. That is accepted only for ids
        // listed in kLater, and as the set is empty, a missing member fails.
        if (name.empty()) {
            EXPECT_TRUE(kLater.count(r.id)) << r.id << " " << r.name << " is missing";
            continue;
        }
        EXPECT_EQ(name, r.name) << r.id;
        com::DISPID byName = 0;
        EXPECT_EQ(c->GetIDsOfNames(r.name, byName), com::S_OK) << r.name;
        EXPECT_EQ(byName, r.id) << r.name;
        auto sig = c->memberSignatures().find(r.id);
        ASSERT_NE(sig, c->memberSignatures().end()) << r.name;
        EXPECT_EQ(sig->second, expectedSignature(r)) << r.id << " " << r.name;
    }
    for (const auto& [id, name] : c->memberNames()) EXPECT_TRUE(tableIds.count(id)) << id << " " << name;
}

// ---- arrays ------------------------------------------------------------------------------

SafeArray r8(std::vector<double> v, std::int32_t lower = 0) { return SafeArray::from(v, lower); }

// Makes an array whose elements are variants, so that each may have a type of its own, as script
// hosts pass them.
SafeArray variants(std::vector<Variant> v) {
    SafeArray a(com::VT_VARIANT, v.size());
    for (std::size_t i = 0; i < v.size(); ++i) a[i] = v[i];
    return a;
}

// ok is the answer the member gives the host. The call itself succeeds in either case.
struct ArrayCase {
    const char* what;
    Variant x, y, z;
    bool ok;
};

// The rule the rows spell out: x, y and z must have the same bounds and at least one element, and
// be arrays of doubles or of variants that each convert to a number. A lower bound of 1 is fine as
// long as all three have it. An array of 32-bit integers is refused although the same integers
// inside variants are taken.
TEST(ArrayArguments, AddDatExTakesOneDimensionalArraysOfDoublesOrVariants) {
    const std::vector<ArrayCase> cases = {
        {"doubles", r8({1, 2}), r8({3, 4}), r8({0, 0}), true},
        {"variants of integers", variants({Variant(1), Variant(2)}), r8({3, 4}), r8({0, 0}), true},
        {"variant text that is a number", variants({Variant("1.5"), Variant(2)}), r8({3, 4}), r8({0, 0}), true},
        {"variant text that is no number", variants({Variant("x"), Variant(2)}), r8({3, 4}), r8({0, 0}), false},
        {"integers typed", SafeArray::from(std::vector<std::int32_t>{1, 2}), r8({3, 4}), r8({0, 0}), false},
        {"array inside an array", variants({Variant(r8({1})), Variant(2.0)}), r8({3, 4}), r8({0, 0}), false},
        {"empty", r8({}), r8({}), r8({}), false},
        {"not an array", Variant(1.0), r8({3}), r8({0}), false},
        {"other bounds", r8({1, 2}), r8({3, 4}, 1), r8({0, 0}), false},
        {"shorter second", r8({1, 2}), r8({3}), r8({0, 0}), false},
        {"longer third", r8({1, 2}), r8({3, 4}), r8({0, 0, 0}), false},
        {"all from 1", r8({1, 2}, 1), r8({3, 4}, 1), r8({0, 0}, 1), true},
    };
    for (const auto& k : cases) {
        auto c = makeControl();
        c->KvrInit();
        ASSERT_TRUE(c->KvrAddLayer("a", 1, LTypeLine, 0));
        // The case is const, and Variant::ref passes the caller's own variable, so the arrays are
        // copied into variables that can be handed over.
        Variant x = k.x, y = k.y, z = k.z, r;
        std::vector<Variant> args = {Variant("a"), Variant(1), Variant(5), Variant(0), Variant::ref(x),
                                     Variant::ref(y), Variant::ref(z)};
        // A refused array is no dispatch error: Invoke still answers S_OK and the refusal shows in
        // the result alone.
        ASSERT_EQ(c->Invoke(139, com::DISPATCH_METHOD, args, &r, nullptr), com::S_OK) << k.what;
        EXPECT_EQ(r, Variant(k.ok)) << k.what;
        // A refused call leaves no empty datum behind.
        EXPECT_EQ(c->KvrGetLayDatCnt("a", 1), k.ok ? 1 : 0) << k.what;
        if (k.ok) {
            std::int32_t type, tag, cnt, active;
            ASSERT_TRUE(c->KvrGetDatInfoEx("a", 1, 5, type, tag, cnt, active));
            EXPECT_EQ(cnt, 2) << k.what;
        }
    }
}

TEST(ArrayArguments, MeshAndSubLayerArrays) {
    auto c = makeControl();
    c->KvrInit();
    ASSERT_TRUE(c->KvrAddLayer("m", 1, LTypeMesh, 0));
    // Four mesh points. The member gets the mesh's two dimensions as separate arguments, and their
    // product has to equal the length of the arrays.
    Variant x = r8({0, 1, 0, 1}), y = r8({0, 0, 1, 1}), z = r8({5, 6, 7, 8}), r;
    ASSERT_EQ(call(c.get(), 226, {Variant("m"), Variant(1), Variant(1), Variant(3), Variant(2), Variant::ref(x),
                                  Variant::ref(y), Variant::ref(z)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(false));  // 3 x 2 is not 4
    // The size is checked before the datum is made, so the refused call leaves the group empty and
    // the next call can use the same id.
    EXPECT_EQ(c->KvrGetLayDatCnt("m", 1), 0);
    ASSERT_EQ(call(c.get(), 226, {Variant("m"), Variant(1), Variant(1), Variant(2), Variant(2), Variant::ref(x),
                                  Variant::ref(y), Variant::ref(z)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(true));

    Variant flags = SafeArray::from(std::vector<bool>{true, false, true, true});
    ASSERT_EQ(call(c.get(), 227, {Variant("m"), Variant(1), Variant(1), Variant::ref(flags)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    // This pointer is read again after the later calls of members 227 and 228, so it relies on
    // them changing the mesh in place without moving the datum.
    const DatumRecord* d = c->store().findDatum("m", 1, 1);
    ASSERT_TRUE(d && d->mesh());
    EXPECT_EQ(d->mesh()->useFlags, (std::vector<std::uint8_t>{1, 0, 1, 1}));
    // Flags are stored as 0 or 1 whatever number comes in: 2 and -1 both become 1, and 0 and false
    // become 0.
    Variant vflags = variants({Variant(std::int16_t{0}), Variant(2), Variant(false), Variant(-1)});
    ASSERT_EQ(call(c.get(), 227, {Variant("m"), Variant(1), Variant(1), Variant::ref(vflags)}, &r), com::S_OK);
    EXPECT_EQ(d->mesh()->useFlags, (std::vector<std::uint8_t>{0, 1, 0, 1}));

    Variant colors = variants({Variant(0xFF), Variant(0xFF00), Variant(0), Variant(1)});
    ASSERT_EQ(call(c.get(), 228, {Variant("m"), Variant(1), Variant(1), Variant::ref(colors)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_EQ(d->mesh()->colors[1], 0xFF00u);

    ASSERT_TRUE(c->KvrAddLayer("s", 1, LTypeLine, 0));
    // The sub-layer has to exist before data are assigned to it, so number 3 is made first.
    ASSERT_TRUE(c->KvrSetSubLayer("s", "", 3, true, 0, 1, 0, 0));
    ASSERT_TRUE(c->KvrAddDat("s", 1, 10, 0));
    ASSERT_TRUE(c->KvrAddDat("s", 1, 11, 0));
    Variant ids = SafeArray::from(std::vector<std::int32_t>{10, 11});
    // Two ids against one sub-layer number. The call is refused as a whole: datum 10, which does
    // have a number to match, also keeps sub-layer 0.
    Variant subs = SafeArray::from(std::vector<std::int32_t>{3}, 0);
    ASSERT_EQ(call(c.get(), 235, {Variant("s"), Variant(1), Variant::ref(ids), Variant::ref(subs)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(false));  // bounds differ
    EXPECT_EQ(c->store().findDatum("s", 1, 10)->subNo, 0);
    subs = SafeArray::from(std::vector<std::int32_t>{3, 3});
    ASSERT_EQ(call(c.get(), 235, {Variant("s"), Variant(1), Variant::ref(ids), Variant::ref(subs)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_EQ(c->store().findDatum("s", 1, 11)->subNo, 3);
}

TEST(ArrayArguments, OlderOutArraysAreCheckedBeforeAnythingIsWritten) {
    auto c = makeControl();
    c->KvrInit();
    // The fractions of the origin are cut towards zero: 100.9 becomes 100 and -50.9 becomes -50,
    // not -51. The sums expected further down depend on this.
    ASSERT_TRUE(c->DigMemAlloc2("a", 1, LTypeLine, "", 0, 100.9, -50.9));
    const double xs[] = {1, 2, 3}, ys[] = {4, 5, 6}, zs[] = {7, 8, 9};
    ASSERT_TRUE(c->KvrAddDatEx("a", 1, 1, 0, xs, ys, zs));

    // The datum has three points and px has room for two. py would be large enough, but it must
    // stay untouched too, so that a host never gets x and y that do not belong together.
    Variant px = r8({-1, -1}), py = r8({-1, -1, -1}), r;
    ASSERT_EQ(call(c.get(), 59, {Variant("a"), Variant(1), Variant(1), Variant::ref(px), Variant::ref(py)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(false));
    EXPECT_EQ(px, Variant(r8({-1, -1})));
    EXPECT_EQ(py, Variant(r8({-1, -1, -1})));

    // px starts at 1 and py at 0, and the call is still accepted: unlike the arrays passed in to
    // member 139, each out-array is filled from its own lower bound and needs only enough room.
    px = r8({-1, -1, -1, -1}, 1);
    ASSERT_EQ(call(c.get(), 197, {Variant("a"), Variant(1), Variant(1), Variant::ref(px), Variant::ref(py)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(true));
    // Group origin (100, -50) added; the element past the points is left.
    EXPECT_EQ(px, Variant(r8({101, 102, 103, -1}, 1)));
    // The y values are 4, 5 and 6 with the origin's -50 added, so -46, -45 and -44.
    EXPECT_EQ(py, Variant(r8({-46, -45, -44})));

    // Data can be selected only when their layer is shown and active and the group counts as in
    // view. No drawing pass runs in this test, so the last of these is set by hand in the store.
    c->KvrSetLayDspMode("a", true);
    c->KvrSetLayActMode("a", true);
    c->store().groupMutable(c->store().FindGroupSlot("a", 1)).inView = 1;  // as a drawing pass leaves it
    c->KvrSetActDat("a", 1, 1);
    ASSERT_TRUE(c->KvrAddDat("a", 1, 2, 0));
    c->KvrSetActDat("a", 1, 2);
    ASSERT_EQ(c->KvrGetActDatCnt(), 2);
    // Two data are selected but codes has room for one, so nothing may be written; ids must still
    // equal a fresh array of zeros.
    Variant codes = SafeArray(com::VT_BSTR, 1), grps = SafeArray(com::VT_I4, 2), ids = SafeArray(com::VT_I4, 2);
    ASSERT_EQ(call(c.get(), 132, {Variant::ref(codes), Variant::ref(grps), Variant::ref(ids)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(false));
    EXPECT_EQ(ids, Variant(SafeArray(com::VT_I4, 2)));
    codes = SafeArray(com::VT_BSTR, 2);
    // Members 132 and 102 take the same three arrays. The data come back in the order they were
    // selected, 1 and then 2.
    ASSERT_EQ(call(c.get(), 102, {Variant::ref(codes), Variant::ref(grps), Variant::ref(ids)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_EQ(codes, Variant(SafeArray::from(std::vector<std::string>{"a", "a"})));
    EXPECT_EQ(ids, Variant(SafeArray::from(std::vector<std::int32_t>{1, 2})));

    // Scalar out values.
    Variant mx, my;
    // The offset is computed as 32-bit integers but reaches the host as doubles, and Variant
    // compares the type as well, hence the casts in the expected values.
    ASSERT_EQ(call(c.get(), 92, {Variant(10101), Variant::ref(mx), Variant::ref(my)}, &r), com::S_OK);
    std::int32_t ox, oy;
    CMapDataStore::MeshOffsetXY(0, 10101, &ox, &oy);
    EXPECT_EQ(mx, Variant(double(ox)));
    EXPECT_EQ(my, Variant(double(oy)));
}

// The count argument says how many elements of the arrays to use, and the arrays say how many
// there are. A count above the length is answered with 0 before any test, so nothing past the end
// is read and no datum gets selected.
TEST(SpatialMembers, CountsMayNotReachPastTheCallersArrays) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->put_Zoom(1000);
    ASSERT_TRUE(c->KvrAddLayer("pt", 1, LTypePoint, 0));
    c->KvrSetLayDspMode("pt", true);
    c->KvrSetLayActMode("pt", true);
    ASSERT_TRUE(c->KvrAddDat("pt", 1, 3, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("pt", 1, 3, 50, -50, 0));
    c->KvrMapJumpToXY(100, -50);
    // What a drawing pass leaves: the group and the datum seen and drawn.
    auto& g = c->store().groupMutable(c->store().FindGroupSlot("pt", 1));
    // Datum 3 is the group's only one, so it is element 0. The flags on the group and on the datum
    // are both set because no picture is drawn here.
    g.inView = 1;
    g.data[0].inView = 1;
    g.data[0].drawn = 1;

    // Relation 6: the query area contains the datum.
    Variant x = r8({0, 100, 100, 0, 0}), y = r8({0, 0, -100, -100, 0}), r;  // a closed ring
    ASSERT_EQ(call(c.get(), 236, {Variant::ref(x), Variant::ref(y), Variant(2), Variant(0)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));  // fewer than 3 points: nothing tested
    // The ring is good, but a count of 6 is one more than the arrays hold. The selection count
    // checked below shows that no part of the test was run.
    ASSERT_EQ(call(c.get(), 236, {Variant::ref(x), Variant::ref(y), Variant(6), Variant(6)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));  // the arrays hold 5
    EXPECT_EQ(c->KvrGetActDatCnt(), 0);
    ASSERT_EQ(call(c.get(), 236, {Variant::ref(x), Variant::ref(y), Variant(5), Variant(6)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{1}));
    const std::int32_t inside = c->KvrGetActDatCnt();
    EXPECT_EQ(inside, 1);
    double sx[] = {0, 100, 100, 0, 0}, sy[] = {0, 0, -100, -100, 0};
    // Clears the selection left by the call through Invoke, so that the count afterwards comes
    // from the direct call alone.
    c->KvrResetActiveAll();
    EXPECT_EQ(c->KvrTestArea(sx, sy, 5, 6), 1);
    EXPECT_EQ(c->KvrGetActDatCnt(), inside);  // both names reach one test
    ASSERT_EQ(call(c.get(), 237, {Variant::ref(x), Variant::ref(y), Variant(9), Variant(0)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));
}

TEST(TextArguments, OverLongCodesAndPathsAreRefusedNeverCut) {
    auto c = makeControl();
    c->KvrInit();
    const std::string code50(50, 'c'), code51(51, 'c');
    // The limit of 50 counts code page 932 bytes and not the UTF-8 bytes of the string: these 25
    // characters are 50 bytes there but 75 in UTF-8, and still fit. One more letter makes 51.
    const std::string wide25 = [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "道";  // two bytes each in code page 932
        return s;
    }();
    struct Case {
        std::string code;
        bool ok;
    };
    for (const Case& k : {Case{code50, true}, Case{code51, false}, Case{wide25, true}, Case{wide25 + "x", false},
                          Case{"", false}}) {
        Variant r;
        ASSERT_EQ(call(c.get(), 134, {Variant(k.code), Variant(1), Variant(LTypeLine), Variant(0)}, &r), com::S_OK);
        EXPECT_EQ(r, Variant(k.ok)) << k.code.size();
        // The Kvr colour member cut codes at 50 bytes: a longer one must not reach the shorter layer.
        ASSERT_EQ(call(c.get(), 190, {Variant(k.code), Variant(static_cast<std::int32_t>(k.code.size()))}, &r),
                  com::S_OK);
        EXPECT_EQ(r, Variant(k.ok)) << k.code.size();
    }
    ASSERT_EQ(c->store().FindLayer(code50), 0);
    EXPECT_EQ(c->store().layer(0).color, 50u);

    // The five characters of /tmp/ and 2042 more make 2047 bytes, the longest path that fits. The
    // next one adds a single byte and must be refused.
    const std::string path2047 = "/tmp/" + std::string(2042, 'p');
    const std::string path2048 = path2047 + "q";
    EXPECT_FALSE(c->KvrGetGFileB(path2048));
    EXPECT_FALSE(c->KvrPutGFileB(path2048, "1.10"));
    std::error_code ec;
    // Had the path been cut instead of refused, the file would have been written under the shorter
    // name. The overload with an error code is used because a name this long can make the plain
    // one throw.
    EXPECT_FALSE(std::filesystem::exists(path2047 + ".Kvb", ec));
    // Records message boxes from here on, so that none opens on the screen and the test can check
    // that the refusal was silent.
    ui::MessageBoxRecorder boxes;
    c->KvrInitRast(1);
    EXPECT_FALSE(c->KvrLoadRast(0, path2048));
    EXPECT_TRUE(boxes.boxes().empty());  // refused before any component is made
}

// Text takes two ways out of the store. The host gets ordinary Unicode, in which the duplicate
// codes look like the usual character, while a written file keeps the very bytes that were read.
TEST(TextArguments, TextOfAFileCrossesToTheHostAsUnicode) {
    // A set whose code and path hold NEC and IBM duplicates, as another program may write it.
    dorn::test::TempDir dir;
    const std::string name = (dir / "dup.Kvb").string();
    {
        CMapDataStore s;
        s.Init();
        // cp932ToUtf8Kept keeps apart the byte pairs that stand for the same character, which the
        // plain character could not do: writing it back would give 81 E0 and not 87 90.
        const std::string nec = text::cp932ToUtf8Kept("\x87\x90");  // the duplicate of 81 E0
        ASSERT_TRUE(s.MakeLayer(nec, LTypePoint));
        ASSERT_TRUE(s.AllocGroup(nec, 1, LTypePoint, text::cp932ToUtf8Kept("/map/\xEE\xEF.arc"), 1, 0, 0));
        ASSERT_TRUE(s.AddDatum(nec, 1, 5, 0));
        ASSERT_TRUE(s.AddDatumPoint(nec, 1, 5, 1, 1, 0));
        ASSERT_TRUE(files::WriteDataFileSet(s, name, ""));
    }
    auto c = makeControl();
    c->KvrInit();
    ASSERT_TRUE(c->KvrGetGFileB(name));
    // The store is searched by the text as it holds it, so the code is taken from the layer and
    // not written out as the character the host sees.
    const std::string kept = c->store().layer(0).code;
    ASSERT_TRUE(c->store().SetLayerActive(kept, 1));
    c->store().groupMutable(c->store().FindGroupSlot(kept, 1)).inView = 1;  // as a drawing pass leaves it
    ASSERT_TRUE(c->store().SetActiveDatum(kept, 1, 5));
    std::vector<std::string> codes(1);
    std::vector<std::int32_t> grps(1), ids(1);
    ASSERT_TRUE(c->KvrGetActDat(codes, grps, ids));
    EXPECT_EQ(codes[0], "≒");
    EXPECT_EQ(ids[0], 5);
    // The store still writes the bytes it read.
    ASSERT_TRUE(c->KvrPutGFileB((dir / "again.Kvb").string(), ""));
    // Both files of the set are compared byte for byte, so a code or path changed on the way
    // through the store would show up.
    EXPECT_EQ(dorn::test::readFile(dir / "again.Kvb"), dorn::test::readFile(dir / "dup.Kvb"));
    EXPECT_EQ(dorn::test::readFile(dir / "again.Kvm"), dorn::test::readFile(dir / "dup.Kvm"));
}

// Several older members differ from their Kvr counterparts in what they set or answer, and hosts
// may depend on it. Bringing the two into line would break the values held here.
TEST(LayerMembers, OlderNamesKeepTheirOwnQuirks) {
    auto c = makeControl();
    c->KvrInit();
    ASSERT_TRUE(c->KvrAddLayer("p", 1, LTypePolygon, 0));
    const int slot = c->store().FindLayer("p");
    // The fill mode is remembered so that the test can show member 34 leaving it alone and member
    // 99 switching it.
    const auto fillBefore = c->store().layer(slot).fillMode;
    Variant r;
    // SetLayFillMode sets the outline flag; SetLayPgnMode the fill mode.
    ASSERT_EQ(call(c.get(), 34, {Variant("p"), Variant(std::int16_t{1})}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    EXPECT_EQ(c->store().layer(slot).outlineMode, 1);
    EXPECT_EQ(c->store().layer(slot).fillMode, fillBefore);
    // 1 - fillBefore is the other one of 0 and 1, so the check cannot pass on a value that was
    // there already.
    ASSERT_EQ(call(c.get(), 99, {Variant("p"), Variant(std::int16_t(1 - fillBefore))}, &r), com::S_OK);
    EXPECT_EQ(c->store().layer(slot).fillMode, 1 - fillBefore);

    // SetLayer answers TRUE even for a layer nobody has; its Kvr twin answers nothing.
    ASSERT_EQ(call(c.get(), 30, {Variant("nobody"), Variant(true)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(true));
    // r still holds TRUE from the call before; finding it empty shows that the member clears the
    // result and does not just leave it.
    ASSERT_EQ(call(c.get(), 186, {Variant("p"), Variant(true)}, &r), com::S_OK);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(c->store().layer(slot).display, 1);

    // The older sub-layer member passes an empty name and its fill mode as the outline.
    ASSERT_EQ(call(c.get(), 104, {Variant("p"), Variant(4), Variant(true), Variant(1), Variant(2), Variant(0xFF),
                                  Variant(1)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(true));
    const auto& sub = c->store().layer(slot).subLayers.at(0);
    EXPECT_EQ(sub.subNo, 4);
    EXPECT_EQ(sub.outlineMode, 1);
    EXPECT_TRUE(sub.name.empty());

    // SetDigDatInfoEx takes its data id as 16 bits.
    ASSERT_TRUE(c->KvrAddDat("p", 1, 40000, 0));
    EXPECT_EQ(call(c.get(), 95, {Variant("p"), Variant(1), Variant(40000), Variant(3), Variant(true)}, &r),
              com::DISP_E_OVERFLOW);
    ASSERT_TRUE(c->KvrAddDat("p", 1, 300, 0));
    ASSERT_EQ(call(c.get(), 95, {Variant("p"), Variant(1), Variant(300), Variant(3), Variant(true)}, &r), com::S_OK);
    EXPECT_EQ(c->store().findDatum("p", 1, 300)->lineTag, 3);

    // DigMemAlloc places the group at its mesh code's offset; GetLayPath reads its path.
    ASSERT_TRUE(c->DigMemAlloc("g", 533946, LTypeLine, "/data/g.arc", 0));
    std::int32_t ox, oy;
    CMapDataStore::MeshOffsetXY(0, 533946, &ox, &oy);
    const int gs = c->store().FindGroupSlot("g", 533946);
    // A slot below 0 means the group was not found, and it must not be used as an index in the
    // next line.
    ASSERT_GE(gs, 0);
    EXPECT_EQ(c->store().group(gs).originX, ox);
    EXPECT_EQ(c->GetLayPath("g", 533946), "/data/g.arc");
    // Layer g exists but has no group 1, and the answer is an empty text, not the path of the
    // group it does have.
    EXPECT_EQ(c->GetLayPath("g", 1), "");

    // Members that do nothing answer their fixed values.
    Variant a("x"), b("y"), cc("z"), d("w"), datNo(std::int32_t{42});
    ASSERT_EQ(call(c.get(), 32, {Variant(0), Variant::ref(a), Variant::ref(b), Variant::ref(cc), Variant::ref(d)}, &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(false));
    EXPECT_EQ(a, Variant(""));
    EXPECT_EQ(d, Variant(""));
    ASSERT_EQ(call(c.get(), 33, {Variant(0), Variant::ref(datNo), Variant::ref(a), Variant::ref(b), Variant::ref(cc)}),
              com::S_OK);
    EXPECT_EQ(datNo, Variant(std::int32_t{42}));
    ASSERT_EQ(call(c.get(), 31, {Variant("p"), Variant("c"), Variant(true)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{-1}));
}

}  // namespace
}  // namespace dorn::mapcontrol
