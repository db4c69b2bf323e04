/*
 * Exercises automation objects through the calls a client would make: look a name up, then invoke
 * the id with variants. Counter supplies methods and properties of many shapes, and its tests
 * follow arguments from variant to C++ type and results back again, including the error codes for
 * what does not fit. Source raises events, which travel through connections to sinks that may
 * answer by writing to a referenced argument. The last test follows object lifetime through the
 * module count.
 */
#include <gtest/gtest.h>

#include "common/com/dispatch.h"

using namespace dorn::com;

namespace {

// The object under test. Members are registered in the constructor by id, name and callable, and
// the callable's C++ signature decides how many arguments are accepted and what they are converted
// to.
class Counter : public DispatchObject {
public:
    Counter() {
        addMethod(1, "Add", &Counter::Add);
        addMethod(2, "GetLayerCode", [](int32_t i) { return i == 0 ? std::string("L1") : std::string(); });
        // Non-const references are out arguments: the caller passes four variants, and the last
        // two receive the quotient and remainder. The bool is the call's own result, and the zero
        // check returns before the division with both out arguments untouched.
        addMethod(3, "Divide", [](int32_t a, int32_t b, int32_t& quotient, int32_t& remainder) {
            if (b == 0) return false;
            quotient = a / b;
            remainder = a % b;
            return true;
        });
        // An optional parameter may be left out or passed as a missing variant, and the factor is
        // then 2.0. So 3.0 gives 6.0 alone and 9.0 with a factor of 3.
        addMethod(4, "Scale", [](double v, std::optional<double> f) { return v * f.value_or(2.0); });
        // The getter answers a constant 0 whatever was set. The selected index is read through
        // Current instead.
        addProperty(5, "SetCurLayerIndex", [] { return int32_t{0}; }, [this](int32_t i) { current_ = i; });
        // A null accessor closes that direction: Current cannot be written and Level cannot be
        // read. Both attempts answer DISP_E_MEMBERNOTFOUND.
        addProperty(6, "Current", &Counter::current, nullptr);
        addProperty(7, "Level", nullptr, [this](int16_t v) { level_ = v; });
        addProperty(
            8, "Cell", [this](int32_t row, int32_t col) { return cells_[row % 2][col % 2]; },
            [this](int32_t row, int32_t col, const std::string& v) { cells_[row % 2][col % 2] = v; });
        // With an HRESULT return the trailing pointer becomes the call's result, not an argument,
        // so callers pass the path alone. An empty path returns before the handle is written.
        addMethod(9, "Open", [](const std::string& path, int32_t* handle) {
            if (path.empty()) return S_FALSE;
            *handle = 7;
            return S_OK;
        });
        addMethod(10, "Total", [](const std::vector<int32_t>& v) {
            int32_t t = 0;
            for (int32_t x : v) t += x;
            return t;
        });
        // Taking Variant& gives the method the caller's whole variable, so it can replace an array
        // with one of another length, here three elements by two.
        addMethod(11, "Replace", [](Variant& arr) {
            arr = Variant(SafeArray::from(std::vector<int32_t>{4, 5}));
            return true;
        });
    }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    int32_t current() const { return current_; }
    int16_t level() const { return level_; }

private:
    int32_t current_ = -1;
    int16_t level_ = 0;
    std::string cells_[2][2];
};

// Calls a member by name in two steps, and a failed lookup returns before Invoke is reached. The
// arguments are the helper's own copy, so out values come back to the test only through reference
// variants. By default the call is flagged as both method and property read, the way a script's
// plain expression would be.
HRESULT call(IDispatch* d, std::string_view name, std::vector<Variant> args, Variant* result,
             uint16_t flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET, DispError* err = nullptr) {
    DISPID id;
    HRESULT hr = d->GetIDsOfNames(name, id);
    if (FAILED(hr)) return hr;
    return d->Invoke(id, flags, args, result, err);
}

TEST(Dispatch, NamesAreMatchedWithoutCase) {
    auto c = makeObject<Counter>();
    DISPID id = 0;
    for (const char* n : {"getlayercode", "GETLAYERCODE", "GetLayerCode", "gEtLaYeRcOdE"}) {
        EXPECT_EQ(c->GetIDsOfNames(n, id), S_OK) << n;
        EXPECT_EQ(id, 2);
    }
    EXPECT_EQ(c->GetIDsOfNames("GetLayerCodes", id), DISP_E_UNKNOWNNAME);
    // A failed lookup overwrites the id; the 2 from the loop above must not survive it.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(c->GetNameOfID(2), "GetLayerCode");
}

TEST(Dispatch, MethodsConvertArgumentsAndResults) {
    auto c = makeObject<Counter>();
    Variant r;
    // Text that reads as a number is converted for an int32_t parameter, so 2 and "40" add up to
    // 42.
    EXPECT_EQ(call(c.get(), "Add", {Variant(2), Variant("40")}, &r), S_OK);
    EXPECT_EQ(r, Variant(42));
    EXPECT_EQ(call(c.get(), "GetLayerCode", {Variant(int16_t{0})}, &r), S_OK);
    EXPECT_EQ(r, Variant("L1"));
    EXPECT_EQ(call(c.get(), "GetLayerCode", {Variant(5)}, &r), S_OK);
    EXPECT_EQ(r, Variant(""));
    EXPECT_EQ(call(c.get(), "Scale", {Variant(3.0)}, &r), S_OK);
    EXPECT_EQ(r, Variant(6.0));
    EXPECT_EQ(call(c.get(), "Scale", {Variant(3.0), Variant::missing()}, &r), S_OK);
    EXPECT_EQ(r, Variant(6.0));
    EXPECT_EQ(call(c.get(), "Scale", {Variant(3.0), Variant(3)}, &r), S_OK);
    EXPECT_EQ(r, Variant(9.0));
    // A BOOL result travels as VARIANT_BOOL.
    Variant q, rem;
    EXPECT_EQ(call(c.get(), "Divide", {Variant(7), Variant(2), Variant::ref(q), Variant::ref(rem)}, &r), S_OK);
    EXPECT_EQ(r.type(), VT_BOOL);
    EXPECT_EQ(r.boolVal(), VARIANT_TRUE);
}

TEST(Dispatch, FailuresAreValuesNotCrashes) {
    auto c = makeObject<Counter>();
    // Starts out filled, so that the first failing call has something to clear.
    Variant r = Variant("stale");
    DispError err;
    struct Case {
        const char* name;
        std::vector<Variant> args;
        HRESULT hr;
        int argIndex;
    };
    // The last column is the zero-based position of the argument at fault, or -1 when the count
    // itself is wrong. For example, 3e10 is a number but exceeds the int32_t range, so it is an
    // overflow at position 0, while "two" is a type mismatch at position 1.
    const Case cases[] = {
        {"Add", {Variant(1)}, DISP_E_BADPARAMCOUNT, -1},
        {"Add", {Variant(1), Variant(2), Variant(3)}, DISP_E_BADPARAMCOUNT, -1},
        {"Add", {Variant(1), Variant("two")}, DISP_E_TYPEMISMATCH, 1},
        {"Add", {Variant(3e10), Variant(1)}, DISP_E_OVERFLOW, 0},
        {"Add", {Variant::null(), Variant(1)}, DISP_E_TYPEMISMATCH, 0},
        {"Total", {Variant(5)}, DISP_E_TYPEMISMATCH, 0},
        {"Scale", {Variant(1.0), Variant("x")}, DISP_E_TYPEMISMATCH, 1},
    };
    for (const auto& k : cases) {
        // Cleared for each case so that an index or description left from the one before cannot
        // satisfy the checks.
        err = {};
        EXPECT_EQ(call(c.get(), k.name, k.args, &r, DISPATCH_METHOD, &err), k.hr) << k.name;
        EXPECT_EQ(err.argIndex, k.argIndex) << k.name;
        EXPECT_FALSE(err.description.empty());
        EXPECT_TRUE(r.isEmpty()) << "a failed call leaves no result";
    }
    std::vector<Variant> none;
    EXPECT_EQ(c->Invoke(999, DISPATCH_METHOD, none, &r, nullptr), DISP_E_MEMBERNOTFOUND);
    // Result and error pointers may both be null, and the failure still comes back as the return
    // value.
    EXPECT_EQ(c->Invoke(1, DISPATCH_METHOD, none, nullptr, nullptr), DISP_E_BADPARAMCOUNT);
    // A method cannot be written to.
    std::vector<Variant> one{Variant(1)};
    EXPECT_EQ(c->Invoke(1, DISPATCH_PROPERTYPUT, one, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(Dispatch, OutArgumentsGoBackThroughReferences) {
    auto c = makeObject<Counter>();
    Variant r;
    // A typed variable is written in its own type.
    Variant q(int16_t{0}), rem(0.0);
    ASSERT_EQ(call(c.get(), "Divide", {Variant(17), Variant(5), Variant::typedRef(q), Variant::typedRef(rem)}, &r), S_OK);
    EXPECT_EQ(q, Variant(int16_t{3}));
    EXPECT_EQ(rem, Variant(2.0));
    // A by-value out argument is accepted and the value dropped.
    EXPECT_EQ(call(c.get(), "Divide", {Variant(17), Variant(5), Variant(), Variant()}, &r), S_OK);
    // Variant& is the caller's variable itself.
    Variant arr(SafeArray::from(std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(call(c.get(), "Replace", {Variant::ref(arr)}, &r), S_OK);
    EXPECT_EQ(arr, Variant(SafeArray::from(std::vector<int32_t>{4, 5})));
}

TEST(Dispatch, ArraysOfAnyLowerBoundAndOfVariants) {
    auto c = makeObject<Counter>();
    Variant r;
    // The elements start at index 5, yet the method gets a plain vector of three and returns 1 + 2
    // + 3 = 6.
    EXPECT_EQ(call(c.get(), "Total", {Variant(SafeArray::from(std::vector<int32_t>{1, 2, 3}, 5))}, &r), S_OK);
    EXPECT_EQ(r, Variant(6));
    // Two elements counted from index 1. Each is converted on its own, so the text "10" and the
    // double 2.0 sum to 12, and the array is handed over by reference this time.
    SafeArray mixed(VT_VARIANT, 2, 1);
    mixed.put(1, Variant("10"));
    mixed.put(2, Variant(2.0));
    Variant m(mixed);
    EXPECT_EQ(call(c.get(), "Total", {Variant::ref(m)}, &r), S_OK);
    EXPECT_EQ(r, Variant(12));
}

TEST(Dispatch, PropertiesGetPutAndParameters) {
    auto c = makeObject<Counter>();
    Variant r;
    // A write that selects, a read that answers 0.
    EXPECT_EQ(call(c.get(), "SetCurLayerIndex", {Variant(3)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(c->current(), 3);
    EXPECT_EQ(call(c.get(), "SetCurLayerIndex", {}, &r, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(r, Variant(0));
    // Read-only and write-only.
    EXPECT_EQ(call(c.get(), "Current", {}, &r, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(r, Variant(3));
    EXPECT_EQ(call(c.get(), "Current", {Variant(1)}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(call(c.get(), "Level", {Variant(9)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(call(c.get(), "Level", {}, &r, DISPATCH_PROPERTYGET), DISP_E_MEMBERNOTFOUND);
    // 70000 does not fit the setter's int16_t, whose largest value is 32767.
    EXPECT_EQ(call(c.get(), "Level", {Variant(70000)}, nullptr, DISPATCH_PROPERTYPUT), DISP_E_OVERFLOW);
    // Parameterised: indexes first, the value last.
    EXPECT_EQ(call(c.get(), "Cell", {Variant(1), Variant(0), Variant("b")}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    EXPECT_EQ(call(c.get(), "Cell", {Variant(1), Variant(0)}, &r, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(r, Variant("b"));
    // A property read also works when the method flag is set with it. Cell (0, 0) has not been
    // written, so it gives an empty string and not the "b" stored at (1, 0).
    EXPECT_EQ(call(c.get(), "Cell", {Variant(0), Variant(0)}, &r, DISPATCH_METHOD | DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(r, Variant(""));
}

TEST(Dispatch, DualMembersAnswerHresultAndRetval) {
    auto c = makeObject<Counter>();
    Variant r;
    EXPECT_EQ(call(c.get(), "Open", {Variant("x")}, &r), S_OK);
    EXPECT_EQ(r, Variant(7));
    // S_FALSE is a success: the caller gets no error, and the retval is still delivered.
    r = Variant(1);
    // r was set to 1 just before, so the 0 below shows that the result is replaced even though the
    // method wrote no handle.
    EXPECT_EQ(call(c.get(), "Open", {Variant("")}, &r), S_FALSE);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(r, Variant(0));
    // The retval is no argument.
    EXPECT_EQ(call(c.get(), "Open", {Variant("x"), Variant(1)}, &r), DISP_E_BADPARAMCOUNT);
}

// Zoom raises event 1 with the new value, then event 2 with a typed reference to a local variable.
// What the sinks leave in that variable becomes the method's result, so both events have to be
// delivered before Zoom returns.
class Source : public DispatchObject {
public:
    static inline const Guid kEvents = Guid::of("{11111111-2222-3333-4444-555555555555}");
    Source() {
        addEventInterface(kEvents, {{1, "OnZoomChange"}, {2, "OnAsk"}});
        addMethod(1, "Zoom", [this](int32_t z) {
            fireEvent(1, {Variant(z)});
            Variant cancel(false);
            fireEvent(2, {Variant::typedRef(cancel)});
            return cancel;
        });
    }
};

TEST(Events, SinksHearEventsInOrderAndCanAnswer) {
    auto src = makeObject<Source>();
    std::vector<std::string> heard;
    auto first = makeObject<EventSink>([&](DISPID id, std::span<Variant> args) {
        heard.push_back("first " + std::to_string(id));
        // assign writes through the reference into Zoom's local variable; event 1 carries a plain
        // value and is left alone.
        if (id == 2) args[0].assign(Variant(true));
    });
    auto second = makeObject<EventSink>([&](DISPID id, std::span<Variant> args) {
        // deref is needed because event 2 passes a reference. For event 1 the argument is an
        // integer, and the expected letter is F even for 5000, so T appears only for a true answer
        // to event 2.
        heard.push_back("second " + std::to_string(id) + " " + (args[0].deref().boolean() ? "T" : "F"));
    });
    EventConnection a, b;
    ASSERT_EQ(connectEvents(src.get(), Guid{}, first.get(), a), S_OK);
    ASSERT_EQ(connectEvents(src.get(), Source::kEvents, second.get(), b), S_OK);
    EXPECT_EQ(src->sinkCount(), 2u);
    Variant r;
    ASSERT_EQ(call(src.get(), "Zoom", {Variant(5000)}, &r), S_OK);
    EXPECT_EQ(r, Variant(true));
    // An event reaches both sinks, in the order they connected, before the next one is raised. The
    // second sink therefore already sees the T that the first one wrote.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1 F", "first 2", "second 2 T"}));

    ComPtr<IConnectionPoint> cp;
    auto container = queryInterface<IConnectionPointContainer>(src.get(), IID_IConnectionPointContainer);
    ASSERT_TRUE(container);
    ASSERT_EQ(container->FindConnectionPoint(Source::kEvents, cp.put()), S_OK);
    EXPECT_EQ(cp->GetEventName(1), "OnZoomChange");
    EXPECT_EQ(container->FindConnectionPoint(Guid::of("{00000000-0000-0000-0000-000000000001}"), cp.put()),
              CONNECT_E_NOCONNECTION);

    a.disconnect();
    heard.clear();
    ASSERT_EQ(call(src.get(), "Zoom", {Variant(1)}, &r), S_OK);
    EXPECT_EQ(heard, (std::vector<std::string>{"second 1 F", "second 2 F"}));
    // With the first sink gone nobody answers, so the variable keeps its initial false.
    EXPECT_EQ(r, Variant(false));
}

TEST(Events, SinkMayDisconnectAndDropTheSourceWhileHandling) {
    auto src = makeObject<Source>();
    // A plain pointer is needed because the sink resets src during the call. It holds no reference
    // and must not be used once Invoke has returned.
    Source* raw = src.get();
    EventConnection conn;
    int calls = 0;
    auto sink = makeObject<EventSink>([&](DISPID, std::span<Variant>) {
        ++calls;
        conn.disconnect();
        src.reset();  // the connection and the variable were the last references
    });
    ASSERT_EQ(connectEvents(raw, Guid{}, sink.get(), conn), S_OK);
    Variant r;
    std::vector<Variant> args{Variant(1)};
    // The object stays alive until the raising member returns.
    EXPECT_EQ(raw->Invoke(1, DISPATCH_METHOD, args, &r, nullptr), S_OK);
    // Zoom still raises its second event after the sink has disconnected, and the count of 1 shows
    // that it is not delivered.
    EXPECT_EQ(calls, 1);
}

TEST(Events, ObjectsWithoutEventsOfferNoContainer) {
    auto c = makeObject<Counter>();
    EventConnection conn;
    auto sink = makeObject<EventSink>(nullptr);
    EXPECT_EQ(connectEvents(c.get(), Guid{}, sink.get(), conn), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(conn.connected());
}

TEST(Dispatch, ObjectsCountForTheirModule) {
    long before = moduleCount();
    {
        auto c = makeObject<Counter>();
        EXPECT_EQ(moduleCount(), before + 1);
        // d refers to the same object, so the count stays one above the start, and resetting c
        // does not lower it. The object goes when d leaves the block.
        ComPtr<IDispatch> d = c;
        c.reset();
        EXPECT_EQ(moduleCount(), before + 1);
    }
    EXPECT_EQ(moduleCount(), before);
}

}  // namespace
