#pragma once
// DispatchObject: the base of every automation object. A class declares its members once,
// in its constructor, and the base answers GetIDsOfNames (without regard to case) and
// Invoke (converting the arguments and the result).
//
//   class Reader : public dorn::com::DispatchObject {
//   public:
//       Reader() {
//           addMethod(13, "Init", &Reader::Init);                  // bool -> VARIANT_BOOL
//           addMethod(18, "GetLayerCode", &Reader::GetLayerCode);  // (int32_t) -> BSTR
//           addProperty(2, "SetCurLayerIndex",
//                       [] { return int32_t{0}; },                 // read answers 0
//                       [this](int32_t i) { select(i); });         // write selects
//           addProperty(33, "SetCurLayerIndex", nullptr, ...);     // write-only
//       }
//       bool Init();
//       std::string GetLayerCode(int32_t index);
//   };
//   ComPtr<Reader> r = makeObject<Reader>();
//
// A handler is any callable (a lambda, or a member function of the class). Its parameters
// say how each argument arrives, in call order:
//   T or const T&      the argument coerced to T (int16_t, int32_t, float, double, bool,
//                      std::string, Currency, Date, ComPtr<IDispatch>, SafeArray,
//                      std::vector<T>, Variant); a failed coercion answers
//                      DISP_E_TYPEMISMATCH (or DISP_E_OVERFLOW) and names the argument.
//   std::optional<T>   an argument that may be left out (or passed as Variant::missing()).
//   T& (non-const)     an in/out argument: it starts as the argument's value (T{} when it
//                      does not convert) and is written back through a by-reference
//                      argument after the call. Variant& is the caller's variable itself.
//   T* (last)          in a handler that returns HRESULT: the retval of a dual member;
//                      it becomes the call's result when the HRESULT is a success.
// Its return value is the result: void gives VT_EMPTY, bool VT_BOOL (True -1), HRESULT is
// the call's own result (S_FALSE included), any other type as in toVariant().
// Too few or too many arguments answer DISP_E_BADPARAMCOUNT.
// A raw handler, HRESULT(Invocation&), sees the arguments as they came.
//
// Properties: the getter takes the indexes of a parameterised property, the setter the
// indexes and then the new value. Pass nullptr for a missing getter (a write-only property)
// or setter (read-only): that access answers DISP_E_MEMBERNOTFOUND. A method can also be
// read like a property (DISPATCH_PROPERTYGET), as automation callers do.
//
// Typed in-process interfaces: a class may also derive from a C++ interface of its own
// (an abstract class deriving `public virtual IUnknown`) and call addInterface(iid, static_cast<I*>(this));
// QueryInterface then hands it out, and the dispatch map binds to the same member functions.
//
// Events: addEventInterface() declares an events interface with its event names; the host
// sinks it through IConnectionPointContainer (see connectEvents()); fireEvent() calls every
// sink synchronously, in the order they were connected.

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/com/unknown.h"
#include "common/com/variant.h"

namespace dorn::com {

// Objects and locks alive in this library; DllCanUnloadNow answers S_OK only at zero.
void moduleAddRef();
void moduleRelease();
long moduleCount();

struct Invocation {
    DISPID id;
    uint16_t flags;
    std::span<Variant> args;
    Variant& result;
    DispError* error;

    // Sets the error's argument and text; returns hr.
    HRESULT fail(HRESULT hr, int argIndex, std::string description) const;
};
using Handler = std::function<HRESULT(Invocation&)>;

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type { using type = T; };

template <class F> struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A> struct Signature<R (*)(A...)> { using Ret = R; using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...)> { using Ret = R; using Args = std::tuple<A...>; };
template <class C, class R, class... A> struct Signature<R (C::*)(A...) const> { using Ret = R; using Args = std::tuple<A...>; };

template <class P>
struct Param {
    using Bare = std::remove_cvref_t<P>;
    static constexpr bool isPointer = std::is_pointer_v<P>;
    static constexpr bool isOut = std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;
    static constexpr bool isOptional = IsOptional<Bare>::value;
    static constexpr bool isVariantOut = isOut && std::is_same_v<Bare, Variant>;
    // What the binder holds for the parameter while the call runs.
    using Storage = std::conditional_t<isPointer, std::remove_pointer_t<P>,
                                       std::conditional_t<isVariantOut, Variant*, Bare>>;
};

template <class R, class... A>
struct Arity {
    static constexpr size_t n = sizeof...(A);
    static constexpr bool lastIsPointer() {
        bool p[] = {false, Param<A>::isPointer...};
        return p[n];
    }
    static constexpr bool retval = std::is_same_v<R, HRESULT> && n > 0 && lastIsPointer();
    static constexpr size_t maxArgs = retval ? n - 1 : n;
    static constexpr size_t required() {
        bool opt[] = {Param<A>::isOptional..., false};
        size_t m = 0;
        for (size_t i = 0; i < maxArgs; ++i)
            if (!opt[i]) m = i + 1;
        return m;
    }
    static constexpr size_t minArgs = required();
};

std::string mismatchText(int index, const Variant& arg, VARTYPE wanted, HRESULT hr);

template <class T>
HRESULT load(const Variant& arg, T& out) {
    return variantTo(arg, out);
}

template <class R, class... A, class F, size_t... I>
Handler bindTyped(F f, std::tuple<A...>*, std::index_sequence<I...>) {
    using Params = std::tuple<Param<A>...>;
    using Ar = Arity<R, A...>;
    constexpr size_t n = sizeof...(A);
    constexpr bool retval = Ar::retval;
    (void)retval;
    return [f = std::move(f)](Invocation& inv) mutable -> HRESULT {
        constexpr size_t minArgs = Ar::minArgs, maxArgs = Ar::maxArgs;
        if (inv.args.size() < minArgs || inv.args.size() > maxArgs)
            return inv.fail(DISP_E_BADPARAMCOUNT, -1,
                            "expects " + std::to_string(minArgs) +
                                (minArgs == maxArgs ? "" : " to " + std::to_string(maxArgs)) +
                                " arguments, got " + std::to_string(inv.args.size()));
        std::tuple<typename Param<A>::Storage...> st{};
        HRESULT bad = S_OK;
        auto fill = [&](auto index, auto& slot) {
            constexpr size_t i = decltype(index)::value;
            using P = std::tuple_element_t<i, Params>;
            if (FAILED(bad)) return;
            if constexpr (P::isPointer) {
                return;
            } else if constexpr (P::isVariantOut) {
                slot = &inv.args[i].deref();
            } else if constexpr (P::isOptional) {
                using T = typename IsOptional<typename P::Bare>::type;
                if (i >= inv.args.size() || inv.args[i].deref().isMissing()) return;
                T v{};
                HRESULT hr = load(inv.args[i], v);
                if (FAILED(hr)) {
                    bad = inv.fail(hr, static_cast<int>(i),
                                   mismatchText(static_cast<int>(i), inv.args[i], VariantType<T>::vt, hr));
                    return;
                }
                slot = std::move(v);
            } else if constexpr (P::isOut) {
                if (i < inv.args.size()) (void)load(inv.args[i], slot);
            } else {
                HRESULT hr = load(inv.args[i], slot);
                if (FAILED(hr))
                    bad = inv.fail(hr, static_cast<int>(i),
                                   mismatchText(static_cast<int>(i), inv.args[i],
                                                VariantType<typename P::Bare>::vt, hr));
            }
        };
        (fill(std::integral_constant<size_t, I>{}, std::get<I>(st)), ...);
        if (FAILED(bad)) return bad;
        auto pass = [&](auto index) -> decltype(auto) {
            constexpr size_t i = decltype(index)::value;
            using P = std::tuple_element_t<i, Params>;
            if constexpr (P::isPointer) return &std::get<i>(st);
            else if constexpr (P::isVariantOut) return *std::get<i>(st);
            else return (std::get<i>(st));
        };
        HRESULT hr = S_OK;
        if constexpr (std::is_void_v<R>) {
            f(pass(std::integral_constant<size_t, I>{})...);
            inv.result = Variant();
        } else if constexpr (std::is_same_v<R, HRESULT>) {
            hr = f(pass(std::integral_constant<size_t, I>{})...);
            if constexpr (Ar::retval) {
                if (SUCCEEDED(hr)) inv.result = toVariant(std::get<n - 1>(st));
            } else {
                inv.result = Variant();
            }
        } else {
            inv.result = toVariant(f(pass(std::integral_constant<size_t, I>{})...));
        }
        // Out values go back through the caller's references.
        auto back = [&](auto index) {
            constexpr size_t i = decltype(index)::value;
            using P = std::tuple_element_t<i, Params>;
            if constexpr (P::isOut && !P::isVariantOut) {
                if (i < inv.args.size()) (void)inv.args[i].assign(toVariant(std::get<i>(st)));
            }
        };
        (back(std::integral_constant<size_t, I>{}), ...);
        (void)fill;
        (void)pass;
        (void)back;
        return hr;
    };
}

template <class F>
Handler bind(F f) {
    if constexpr (std::is_invocable_v<F&, Invocation&>) {
        return Handler(std::move(f));
    } else {
        using S = Signature<F>;
        using Args = typename S::Args;
        return bindTyped<typename S::Ret>(std::move(f), static_cast<Args*>(nullptr),
                                          std::make_index_sequence<std::tuple_size_v<Args>>{});
    }
}

template <class C, class R, class... A>
Handler bindMember(C* obj, R (C::*fn)(A...)) {
    return bindTyped<R>([obj, fn](A... a) -> R { return (obj->*fn)(std::forward<A>(a)...); },
                        static_cast<std::tuple<A...>*>(nullptr), std::index_sequence_for<A...>{});
}
template <class C, class R, class... A>
Handler bindMember(const C* obj, R (C::*fn)(A...) const) {
    return bindTyped<R>([obj, fn](A... a) -> R { return (obj->*fn)(std::forward<A>(a)...); },
                        static_cast<std::tuple<A...>*>(nullptr), std::index_sequence_for<A...>{});
}

}  // namespace detail

class DispatchObject : public IDispatch, public IConnectionPointContainer {
public:
    DispatchObject();
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HRESULT QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetIDsOfNames(std::string_view name, DISPID& id) override;
    HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                   DispError* error) override;
    std::string GetNameOfID(DISPID id) override;

    HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) override;

    // The declared members, ordered by dispatch id (for scripts and tests).
    std::vector<std::pair<DISPID, std::string>> memberNames() const;

protected:
    ~DispatchObject() override;
    // The object is deleted when its count drops to zero; a class whose lifetime is
    // owned elsewhere (a widget with a parent) overrides this.
    virtual void onFinalRelease() { delete this; }

    // A method. Declaring a dispatch id again replaces its member.
    template <class F>
    void addMethod(DISPID id, std::string_view name, F f) {
        addMember(id, name, detail::bind(std::move(f)), {}, {}, true);
    }
    template <class C, class R, class... A>
    void addMethod(DISPID id, std::string_view name, R (C::*fn)(A...)) {
        addMember(id, name, detail::bindMember(static_cast<C*>(this), fn), {}, {}, true);
    }
    template <class C, class R, class... A>
    void addMethod(DISPID id, std::string_view name, R (C::*fn)(A...) const) {
        addMember(id, name, detail::bindMember(static_cast<const C*>(this), fn), {}, {}, true);
    }
    template <class G, class P>
    void addProperty(DISPID id, std::string_view name, G get, P put) {
        addMember(id, name, {}, handlerOf(std::move(get)), handlerOf(std::move(put)), false);
    }

    // QueryInterface answers iid with itf, which must be this object seen as that interface.
    void addInterface(const Guid& iid, void* itf);

    // Declares an events interface (the first declared is the default one).
    void addEventInterface(const Guid& iid, std::vector<std::pair<DISPID, std::string>> events);
    // Raises an event on every sink of the interface (nil: the default one), synchronously.
    // By-reference arguments let the sinks answer. Sink failures are ignored.
    void fireEvent(DISPID id, std::vector<Variant> args = {}, const Guid& iid = Guid{});

public:
    // Sinks connected to an events interface (nil: the default one).
    size_t sinkCount(const Guid& iid = Guid{}) const;

private:
    struct Member {
        DISPID id = 0;
        std::string name;
        bool isMethod = false;
        Handler method, get, put;
    };
    class ConnectionPoint;

    template <class F>
    Handler handlerOf(F f) {
        if constexpr (std::is_same_v<F, std::nullptr_t>) return {};
        else if constexpr (std::is_member_function_pointer_v<F>) return bindMemberOf(f);
        else return detail::bind(std::move(f));
    }
    template <class C, class R, class... A>
    Handler bindMemberOf(R (C::*fn)(A...)) { return detail::bindMember(static_cast<C*>(this), fn); }
    template <class C, class R, class... A>
    Handler bindMemberOf(R (C::*fn)(A...) const) { return detail::bindMember(static_cast<const C*>(this), fn); }

    void addMember(DISPID id, std::string_view name, Handler method, Handler get, Handler put, bool isMethod);
    ConnectionPoint* findPoint(const Guid& iid) const;

    std::atomic<uint32_t> refs_{0};
    std::map<DISPID, Member> members_;
    std::unordered_map<std::string, DISPID> names_;  // lower-case name -> id
    std::vector<std::pair<Guid, void*>> interfaces_;
    std::vector<std::unique_ptr<ConnectionPoint>> points_;
};

// Creates an object of a DispatchObject class: the first reference is the caller's.
template <class T, class... A>
ComPtr<T> makeObject(A&&... args) {
    return ComPtr<T>(new T(std::forward<A>(args)...));
}

// A host's receiver of events: every event reaches the handler with its id and arguments.
class EventSink : public DispatchObject {
public:
    using Callback = std::function<void(DISPID id, std::span<Variant> args)>;
    explicit EventSink(Callback cb) : cb_(std::move(cb)) {}
    HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                   DispError* error) override;

private:
    Callback cb_;
};

// A live connection of a sink to an object's events; disconnects when it goes.
class EventConnection {
public:
    EventConnection() = default;
    EventConnection(EventConnection&& o) noexcept;
    EventConnection& operator=(EventConnection&& o) noexcept;
    ~EventConnection() { disconnect(); }
    void disconnect();
    bool connected() const { return point_ != nullptr; }
    IConnectionPoint* point() const { return point_.get(); }

private:
    friend HRESULT connectEvents(IUnknown*, const Guid&, IDispatch*, EventConnection&);
    ComPtr<IConnectionPoint> point_;
    uint32_t cookie_ = 0;
};

// Connects sink to source's events interface iid (nil: the default one).
HRESULT connectEvents(IUnknown* source, const Guid& iid, IDispatch* sink, EventConnection& out);

}  // namespace dorn::com
