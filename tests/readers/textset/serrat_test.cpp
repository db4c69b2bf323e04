/*
 * Drives the import object through its COM face: a registry of the test's own gets the library, an
 * object is created from it, and calls go by name through IDispatch or through the typed
 * interface. Registration has to come before creation, and Open before there is data to read. Two
 * results must be kept apart throughout: the HRESULT tells whether the call worked, while the
 * value written by Open tells whether the set was read.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "common/com/registry.h"
#include "readers/textset/serrat.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

using namespace dorn::com;
using namespace dorn::readers::serrat;
namespace fs = std::filesystem;

namespace {

// The library registered in a registry file of the test's own.
struct Registered : dorn::test::ScopedRegistry {
    // Empty flags register the library and -u takes it out again; 0 means the run succeeded.
    int regsvr(const std::string& flags) const { return ScopedRegistry::regsvr(SERRAT_LIB, flags); }
};

// Calls methods by name as a script would. The object must be set before the first call, as the
// pointer is used unchecked.
struct Caller {
    ComPtr<IDispatch> obj;
    // Looks the name up first and returns that failure as it is, so an unknown name is never
    // invoked. Passing both the method and the property flag lets one helper serve Open as well as
    // DataCount. A caller without interest in the result still gets a Variant supplied for Invoke
    // to fill.
    HRESULT call(const char* name, std::vector<Variant> args, Variant* result = nullptr) {
        DISPID id = 0;
        const HRESULT found = obj->GetIDsOfNames(name, id);
        if (FAILED(found)) return found;
        Variant ignored;
        return obj->Invoke(id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result ? result : &ignored, nullptr);
    }
    Variant get(const char* name) {
        Variant v;
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the test goes on with whatever v holds.
        EXPECT_EQ(call(name, {}, &v), S_OK) << name;
        return v;
    }
};

// The set is named without a file extension.
const std::string kSample = (dorn::test::dataDir() / "textset/sample/sample").string();

}  // namespace

TEST(Serrat, RegistersByClassIdAndProgId) {
    Registered reg;
    ASSERT_EQ(reg.regsvr(""), 0);
    bool listed = false;
    for (const auto& rec : readRegistry(reg.file()))
        if (rec.clsid == CLSID_CImport) listed = rec.progId == kProgId;
    EXPECT_TRUE(listed);

    ComPtr<IDispatch> byId, byName;
    ASSERT_EQ(createObject(CLSID_CImport.toString(), byId), S_OK) << lastError();
    EXPECT_EQ(createObject("serrat.import", byName), S_OK) << lastError();
    EXPECT_TRUE(queryInterface<IImport>(byId.get(), IID_IImport));
    // Both references are dropped before unregistering, so the last creation is tried with no
    // object still held here.
    byId = {};
    byName = {};

    ASSERT_EQ(reg.regsvr("-u"), 0);
    ComPtr<IDispatch> gone;
    EXPECT_EQ(createObject(CLSID_CImport.toString(), gone), REGDB_E_CLASSNOTREG);
}

TEST(Serrat, ServesTheSetByName) {
    Registered reg;
    ASSERT_EQ(reg.regsvr(""), 0);
    Caller c;
    ASSERT_EQ(createObject(CLSID_CImport.toString(), c.obj), S_OK) << lastError();
    EXPECT_EQ(c.get("DataCount").i4(), 0);  // before any Open

    Variant state;
    // Names are found whatever their case: open here, Open in the bounds test.
    ASSERT_EQ(c.call("open", {Variant(kSample)}, &state), S_OK);
    EXPECT_EQ(state.i4(), 0);
    EXPECT_EQ(c.get("ZoneNo").i2(), 9);
    EXPECT_EQ(c.get("LayerCount").i4(), 7);
    EXPECT_EQ(c.get("DataCount").i4(), 12);

    Variant code, name, type, line, fill;
    // Results come back through references, so each Variant must outlive the call.
    ASSERT_EQ(c.call("GetLayer", {Variant(0), Variant::ref(code), Variant::ref(name), Variant::ref(type),
                                  Variant::ref(line), Variant::ref(fill)}),
              S_OK);
    EXPECT_EQ(code.bstr(), "roads");
    EXPECT_EQ(name.bstr(), "道路");
    EXPECT_EQ(type.i2(), 2);
    EXPECT_EQ(line.i4(), 255);
    // The third colour component sits in bits 16 to 23, hence 255 * 65536; the first one takes the
    // low byte, as in the line colour above.
    EXPECT_EQ(fill.i4(), 255 * 65536);

    // The polygon of lines 12 and -13, into arrays the caller sized.
    Variant count;
    ASSERT_EQ(c.call("GetDataPtCount", {Variant(3)}, &count), S_OK);
    // The arrays below have five places each, so another count must end the test here.
    ASSERT_EQ(count.i4(), 5);
    Variant x(SafeArray(VT_R8, 5)), y(SafeArray(VT_R8, 5)), r(SafeArray(VT_R8, 5)), str, datId, tag;
    // GetLayer has filled these two already; emptying them makes sure the values checked next come
    // from GetData.
    type = Variant();
    code = Variant();
    ASSERT_EQ(c.call("GetData", {Variant(3), Variant::ref(code), Variant::ref(type), Variant::ref(datId),
                                 Variant::ref(tag), Variant::ref(x), Variant::ref(y), Variant::ref(r),
                                 Variant::ref(str)}),
              S_OK);
    EXPECT_EQ(code.bstr(), "P1");
    EXPECT_EQ(type.i2(), 3);
    EXPECT_EQ(datId.i4(), 100);
    std::vector<double> xs, ys, rs;
    ASSERT_EQ(x.array().toVector(xs), S_OK);
    ASSERT_EQ(y.array().toVector(ys), S_OK);
    ASSERT_EQ(r.array().toVector(rs), S_OK);
    EXPECT_EQ(xs, (std::vector<double>{501, 502, 503, 505, 504}));
    EXPECT_EQ(ys, (std::vector<double>{601, 602, 603, 605, 604}));
    EXPECT_EQ(rs, (std::vector<double>(5, 0.0)));

    // A text record, into arrays of one with a lower bound of 1; a circle's radius.
    Variant x1(SafeArray(VT_R8, 1, 1)), y1(SafeArray(VT_R8, 1, 1)), r1(SafeArray(VT_R8, 1, 1));
    ASSERT_EQ(c.call("GetData", {Variant(10), Variant::ref(code), Variant::ref(type), Variant::ref(datId),
                                 Variant::ref(tag), Variant::ref(x1), Variant::ref(y1), Variant::ref(r1),
                                 Variant::ref(str)}),
              S_OK);
    EXPECT_EQ(str.bstr(), "駅前");
    // Indexing through array() counts from 0 even though this array's lower bound is 1.
    EXPECT_EQ(x1.array()[0].r8(), 11);
    ASSERT_EQ(c.call("GetData", {Variant(8), Variant::ref(code), Variant::ref(type), Variant::ref(datId),
                                 Variant::ref(tag), Variant::ref(x1), Variant::ref(y1), Variant::ref(r1),
                                 Variant::ref(str)}),
              S_OK);
    EXPECT_EQ(r1.array()[0].r8(), 2.5);
}

TEST(Serrat, ChecksEveryBound) {
    Registered reg;
    ASSERT_EQ(reg.regsvr(""), 0);
    Caller c;
    ASSERT_EQ(createObject(CLSID_CImport.toString(), c.obj), S_OK) << lastError();
    Variant state;
    ASSERT_EQ(c.call("Open", {Variant(kSample)}, &state), S_OK);

    // Arrays smaller than the record get what fits; the rest of a larger one stays.
    Variant x(SafeArray(VT_R8, 2)), y(SafeArray(VT_R8, 7)), r, code, type, datId, tag, str;
    ASSERT_EQ(c.call("GetData", {Variant(3), Variant::ref(code), Variant::ref(type), Variant::ref(datId),
                                 Variant::ref(tag), Variant::ref(x), Variant::ref(y), Variant::ref(r),
                                 Variant::ref(str)}),
              S_OK);
    std::vector<double> xs, ys;
    ASSERT_EQ(x.array().toVector(xs), S_OK);
    ASSERT_EQ(y.array().toVector(ys), S_OK);
    EXPECT_EQ(xs, (std::vector<double>{501, 502}));
    EXPECT_EQ(ys, (std::vector<double>{601, 602, 603, 605, 604, 0, 0}));

    // The set has 12 records, so these are the nearest indexes outside 0 to 11.
    for (int32_t bad : {-1, 12}) {
        SCOPED_TRACE(bad);
        Variant n;
        EXPECT_EQ(c.call("GetDataPtCount", {Variant(bad)}, &n), DISP_E_BADINDEX);
        EXPECT_EQ(c.call("GetData", {Variant(bad), Variant::ref(code), Variant::ref(type), Variant::ref(datId),
                                     Variant::ref(tag), Variant::ref(x), Variant::ref(y), Variant::ref(r),
                                     Variant::ref(str)}),
                  DISP_E_BADINDEX);
    }
    Variant lcode, name, ltype, line, fill;
    EXPECT_EQ(c.call("GetLayer", {Variant(7), Variant::ref(lcode), Variant::ref(name), Variant::ref(ltype),
                                  Variant::ref(line), Variant::ref(fill)}),
              DISP_E_BADINDEX);

    // Through the typed face: spans bound the writes the same way.
    auto typed = queryInterface<IImport>(c.obj.get(), IID_IImport);
    ASSERT_TRUE(typed);
    std::string scode, sstr;
    int16_t stype = 0;
    int32_t sid = 0, stag = 0;
    // The -1 entries show which places were written. Record 0 has three points, but the span over
    // tx covers two, so its third place must keep -1; the empty span asks for no radii.
    std::vector<double> tx(3, -1), ty(1, -1);
    ASSERT_EQ(typed->GetData(0, scode, stype, sid, stag, std::span(tx).first(2), ty, {}, sstr), S_OK);
    EXPECT_EQ(tx, (std::vector<double>{1001, 1002, -1}));
    EXPECT_EQ(ty, (std::vector<double>{2001}));
    EXPECT_EQ(stag, 1);

    int32_t open = 0;
    // A set that can't be found is not a failed call: the HRESULT stays S_OK and the -1 arrives in
    // open.
    ASSERT_EQ(typed->Open(kSample + "-missing", &open), S_OK);
    EXPECT_EQ(open, -1);
    // Starting from -1 proves that the 0 was written by DataCount: the failed Open has dropped the
    // earlier records.
    int32_t n = -1;
    ASSERT_EQ(typed->DataCount(&n), S_OK);
    EXPECT_EQ(n, 0);
    int16_t zone = 0;
    ASSERT_EQ(typed->ZoneNo(&zone), S_OK);
    EXPECT_EQ(zone, 9);  // kept from the set read before
}
