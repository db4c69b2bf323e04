// A library that serves two classes, for the tests of the object layer only.

#include <array>
#include <filesystem>
#include <numeric>

#include "common/com/server.h"
#include "tests/common/com/testlib/test_object.h"

namespace dorn::com::testlib {
namespace {

// One object with two faces: the dispatch map filled in the constructor, and the typed
// ITestObject. Both end in the same Add and Concat, and the lambdas in the map work on this
// object's own fields.
class TestObject : public DispatchObject, public ITestObject {
public:
    TestObject() {
        // With two base classes the ITestObject part can lie at another address than the object
        // itself, so the pointer is adjusted before it is stored under that interface id.
        addInterface(IID_ITestObject, static_cast<ITestObject*>(this));
        addMethod(1, "Add", &TestObject::Add);
        addMethod(2, "Concat", &TestObject::Concat);
        addMethod(3, "Sum", [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); });
        // Newer style: replaces the array the caller's variable holds.
        addMethod(4, "Fill", [](Variant& out, int32_t count) {
            // Checked before the cast to size_t, which would turn -1 into a huge length. The
            // caller's variable keeps its old value in this case.
            if (count < 0) return false;
            std::vector<int32_t> v(static_cast<size_t>(count));
            // A count of 3 gives {0, 1, 2}, and 0 gives an empty array.
            std::iota(v.begin(), v.end(), 0);
            out = Variant(SafeArray::from(v));
            return true;
        });
        addMethod(5, "Split", [](double value, int32_t& whole, double& frac) {
            // The cast cuts toward zero: 2.75 splits into 2 and 0.75, and -2.75 into -2 and -0.75.
            whole = static_cast<int32_t>(value);
            frac = value - whole;
        });
        addProperty(6, "Name", [this] { return name_; }, [this](const std::string& v) { name_ = v; });
        addProperty(
            7, "Item",
            [this](int32_t i, double* out) {
                if (i < 0 || i >= 3) return DISP_E_BADINDEX;
                *out = items_[static_cast<size_t>(i)];
                return S_OK;
            },
            [this](int32_t i, double v) {
                if (i < 0 || i >= 3) return DISP_E_BADINDEX;
                items_[static_cast<size_t>(i)] = v;
                return S_OK;
            });
        // No getter makes this write-only; the stored value shows through SecretTimesTwo, which in
        // turn has no setter. Writing 21 here makes that one read 42.
        addProperty(8, "Secret", nullptr, [this](int32_t v) { secret_ = v; });
        addProperty(9, "SecretTimesTwo", [this] { return secret_ * 2; }, nullptr);
        addMethod(10, "Fire", [this](int32_t n) {
            fireEvent(EVT_OnTick, {Variant(n)});
            fireEvent(EVT_OnDone, {Variant("done")});
            Variant answer;
            // The event carries a reference to the local variable, so a handler can fill it in
            // before fireEvent returns. If none writes to it, Fire returns an empty Variant.
            fireEvent(EVT_OnAsk, {Variant::ref(answer)});
            return answer;
        });
        addMethod(11, "IsPositive", [](double v) { return v > 0; });
        addMethod(12, "Echo", [](const Variant& v) { return v; });
        // A left-out factor counts as 10: a value of 2 alone gives 20, and with a factor of 3 it
        // gives 6.
        addMethod(13, "Scale", [](double v, std::optional<double> factor) { return v * factor.value_or(10.0); });
        // Older style: the caller passes its sized array by reference; elements are written
        // from the lower bound on, as many as fit.
        addMethod(14, "FillFirst", [](Variant& first, int32_t count) {
            if (!first.isArray()) return int32_t{-1};
            SafeArray& a = first.array();
            // For an array with bounds 1 to 3 and a count of 5, n is 3, and the elements 1, 2 and
            // 3 are given 0, 1.5 and 3.
            int32_t n = std::min<int32_t>(count, static_cast<int32_t>(a.size()));
            for (int32_t i = 0; i < n; ++i) a.put(a.lowerBound() + i, Variant(i * 1.5));
            return n;
        });
        // Receives the invocation itself instead of converted arguments, and answers how many were
        // passed.
        addMethod(15, "Raw", [](Invocation& inv) {
            inv.result = Variant(static_cast<int32_t>(inv.args.size()));
            return S_OK;
        });
        addEventInterface(DIID_TestEvents, {{EVT_OnTick, "OnTick"}, {EVT_OnDone, "OnDone"}, {EVT_OnAsk, "OnAsk"}});
    }

    int32_t Add(int32_t a, int32_t b) override { return a + b; }
    std::string Concat(const std::string& a, const std::string& b) override { return a + b; }

private:
    std::string name_;
    std::array<double, 3> items_{};
    int32_t secret_ = 0;
};

// Members of a dual interface: each answers an HRESULT and its value as retval.
class TestDual : public DispatchObject {
public:
    TestDual() {
        addMethod(1, "OpenFile", [](const std::string& path) {
            std::error_code ec;
            // The overload with an error_code answers false for a path that cannot be examined
            // instead of throwing. The whole && expression is the condition, so an empty path
            // gives S_FALSE.
            return !path.empty() && std::filesystem::is_regular_file(path, ec) ? S_OK : S_FALSE;
        });
        // Ten times the level: 0 on a new object, 30 after SetLevel has been given 3.
        addMethod(2, "GetValue", [this](int32_t* out) {
            *out = level_ * 10;
            return S_OK;
        });
        addMethod(3, "Fail", [] { return E_FAIL; });
        addProperty(4, "SetLevel", nullptr, [this](int32_t v) {
            level_ = v;
            return S_OK;
        });
        addMethod(5, "IsReady", [](bool* out) {
            *out = true;
            return S_OK;
        });
    }

private:
    int32_t level_ = 0;
};

}  // namespace
}  // namespace dorn::com::testlib

// The ids are repeated as text and must equal CLSID_TestObject and CLSID_TestDual in the header,
// because hosts use those constants to find the classes.
DORN_COM_SERVER(
    dorn::com::classOf<dorn::com::testlib::TestObject>("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}", "Dorn.TestObject",
                                                       "Test object"),
    dorn::com::classOf<dorn::com::testlib::TestDual>("{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0002}", "", "Dual test object"))
