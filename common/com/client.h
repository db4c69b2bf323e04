#pragma once
// The caller's side of a late-bound object: members by name, dispatch ids looked up once.
//
//   DispatchDriver r;
//   if (FAILED(r.create("KelvraGmap.KelvraCnvGmap"))) ...;
//   r.call("Init");
//   r.call("OpenFile", {Variant(path)});
//   int32_t n = r.callAs<int32_t>("GetLayerCount").value_or(0);
//   r.put("SetCurLayerIndex", Variant(i));
//   double x = r.callAs<double>("GetDataX", {Variant(j)}).value_or(0);

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/com/unknown.h"

namespace dorn::com {

class DispatchDriver {
public:
    DispatchDriver() = default;
    explicit DispatchDriver(ComPtr<IDispatch> obj) : obj_(std::move(obj)) {}

    // By ProgID or "{class id}"; lastError() of registry.h tells why it failed.
    HRESULT create(std::string_view progIdOrClsid);
    void attach(ComPtr<IDispatch> obj);
    IDispatch* get() const { return obj_.get(); }
    explicit operator bool() const { return bool(obj_); }

    // Method call or property read (METHOD | PROPERTYGET).
    HRESULT call(std::string_view name, std::vector<Variant> args = {}, Variant* result = nullptr);
    // Property read with optional indexes.
    HRESULT getProperty(std::string_view name, Variant& result, std::vector<Variant> indexes = {});
    // Property write; indexes come before the value.
    HRESULT put(std::string_view name, Variant value, std::vector<Variant> indexes = {});
    // A call whose result is coerced to T; nullopt when the call or the coercion fails.
    template <class T>
    std::optional<T> callAs(std::string_view name, std::vector<Variant> args = {}) {
        Variant r;
        if (FAILED(call(name, std::move(args), &r))) return std::nullopt;
        T v{};
        if (FAILED(variantTo(r, v))) return std::nullopt;
        return v;
    }
    // The error of the last failed call on this object.
    const DispError& lastDispError() const { return error_; }

private:
    HRESULT invoke(std::string_view name, uint16_t flags, std::vector<Variant>& args, Variant* result);

    ComPtr<IDispatch> obj_;
    std::unordered_map<std::string, DISPID> ids_;  // lower-case name -> id
    DispError error_;
};

}  // namespace dorn::com
