/*
 * Drives the mesh importer through COM, first by name through IDispatch with SafeArray arguments,
 * then through the typed IImport interface with plain vectors. Before each test the fixture
 * registers the library and writes a two-row mesh file into the registry's directory. Both tests
 * set the coordinate type before reading, then check the result code and the points stored in
 * their own arrays.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "common/com/registry.h"
#include "readers/elevation/ombrel.h"
#include "tests/readers/elevation/mesh_files.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

using namespace dorn::com;
using namespace dorn::elevation;

namespace {

// The library registered in a registry file of the test's own.
class OmbrelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(registry_.regsvr(OMBREL_LIBRARY), 0);
        // Each value encodes its row and column, so a misplaced point shows: 2099 can only be row
        // 2, value 99.
        dorn::test::writeFile(dir_ / "a.mem", dorn::test::memText(2, [](int w, int j) { return w * 1000 + j; }));
    }
    DISPID id(IDispatch* d, const char* name) {
        DISPID i = 0;
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(d->GetIDsOfNames(name, i), S_OK) << name;
        return i;
    }
    dorn::test::ScopedRegistry registry_;
    // Bound to a member of registry_, so it must stay declared after it.
    const std::filesystem::path& dir_ = registry_.dir();
};

}  // namespace

TEST_F(OmbrelTest, ReadsByDispatchIntoTheCallersArrays) {
    ComPtr<IDispatch> obj;
    ASSERT_EQ(createObject("ombrel.import", obj), S_OK) << lastError();
    // Type 0 gives latitude and longitude output; with equal datums no shift is needed.
    std::vector<Variant> set{Variant(int16_t{0}), Variant(int16_t{1}), Variant(int16_t{1}), Variant("")};
    Variant r;
    ASSERT_EQ(obj->Invoke(id(obj.get(), "SetCoordType"), DISPATCH_METHOD, set, &r, nullptr), S_OK);

    // Arrays with a lower bound of 1, as a Basic caller dimensions them; room for 300 points.
    Variant x(SafeArray(VT_R8, 300, 1)), y(SafeArray(VT_R8, 300, 1)), z(SafeArray(VT_R8, 300, 1));
    Variant use(SafeArray(VT_I4, 300, 1));
    std::vector<Variant> args{Variant((dir_ / "a.mem").string()), Variant(""), Variant::ref(x),
                              Variant::ref(y),                    Variant::ref(z), Variant::ref(use)};
    // The file holds 400 points and the arrays 300: reading stops inside row 2 and still answers
    // -1.
    ASSERT_EQ(obj->Invoke(id(obj.get(), "getfile"), DISPATCH_METHOD, args, &r, nullptr), S_OK);
    EXPECT_EQ(r.i4(), -1);
    EXPECT_NEAR(z.array()[0].r8(), 100.0, 1e-9);       // row 1, value 0: 1000 * 0.1
    EXPECT_NEAR(z.array()[299].r8(), 209.9, 1e-9);     // row 2, value 99
    EXPECT_EQ(use.array()[299].i4(), 1);
    EXPECT_NEAR(y.array()[0].r8() / 120000, 35.75 - 0.5 * (5.0 / 60) / 200, 1e-10);

    // An unknown extension, or an argument that is no array: result 0, nothing written.
    Variant zz(SafeArray(VT_R8, 3, 0));
    Variant scalar(0.0);
    std::vector<Variant> bad{Variant((dir_ / "a.txt").string()), Variant(""), Variant::ref(zz),
                             Variant::ref(zz),                   Variant::ref(zz), Variant::ref(scalar)};
    ASSERT_EQ(obj->Invoke(id(obj.get(), "GetFile"), DISPATCH_METHOD, bad, &r, nullptr), S_OK);
    EXPECT_EQ(r.i4(), 0);
    // With a readable file, the scalar in the last place is the only cause left for a refusal.
    bad[0] = Variant((dir_ / "a.mem").string());
    ASSERT_EQ(obj->Invoke(id(obj.get(), "GetFile"), DISPATCH_METHOD, bad, &r, nullptr), S_OK);
    EXPECT_EQ(r.i4(), 0);
    // A stored first point would read 100.0 here.
    EXPECT_EQ(zz.array()[0].r8(), 0.0);
}

TEST_F(OmbrelTest, TypedInterfaceOfTheSameObject) {
    ComPtr<IDispatch> obj;
    ASSERT_EQ(createObject(CLSID_OmbrelImport.toString(), obj), S_OK) << lastError();
    auto imp = queryInterface<IImport>(obj.get(), IID_IImport);
    ASSERT_TRUE(imp);
    ASSERT_EQ(imp->SetCoordType(9, 1, 1, ""), S_OK);
    std::vector<double> x(40000), y(40000), z(40000);
    std::vector<int32_t> use(40000);
    int32_t result = 0;
    ASSERT_EQ(imp->GetFile((dir_ / "a.mem").string(), "", x, y, z, use, &result), S_OK);
    EXPECT_EQ(result, -1);
    // Zone 9 plane coordinates of the first cell centre (cct, see mesh_reader_test).
    EXPECT_NEAR(x[0], -18813.1249, 1e-3);
    // Both are negative because the cell lies west and south of the zone's origin.
    EXPECT_NEAR(y[0], -27739.5575, 1e-3);
}
