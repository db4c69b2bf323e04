/*
 * Calls members of a dispatch object by name. The public calls differ only in flags and argument
 * layout and meet in invoke, which turns the name into an id, remembers it and passes the call on.
 * The remembered ids hold for the attached object alone.
 */
#include "common/com/client.h"

#include "common/com/registry.h"

namespace dorn::com {

HRESULT DispatchDriver::create(std::string_view name) {
    ComPtr<IDispatch> obj;
    HRESULT hr = createObject(name, obj);
    // Attached even when creation fails, so an earlier object is not kept by mistake.
    attach(std::move(obj));
    return hr;
}

void DispatchDriver::attach(ComPtr<IDispatch> obj) {
    obj_ = std::move(obj);
    // Another object may give the same name a different id.
    ids_.clear();
}

HRESULT DispatchDriver::invoke(std::string_view name, uint16_t flags, std::vector<Variant>& args, Variant* result) {
    error_ = {};
    if (!obj_) return E_POINTER;
    std::string key(name);
    // Folds ASCII case so that Init and INIT share one entry.
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto it = ids_.find(key);
    if (it == ids_.end()) {
        DISPID id;
        HRESULT hr = obj_->GetIDsOfNames(name, id);
        if (FAILED(hr)) {
            error_.description = "no member named " + std::string(name);
            return hr;
        }
        it = ids_.emplace(std::move(key), id).first;
    }
    return obj_->Invoke(it->second, flags, args, result, &error_);
}

HRESULT DispatchDriver::call(std::string_view name, std::vector<Variant> args, Variant* result) {
    // Both flags, since the caller need not know whether the name is a method or a property.
    return invoke(name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, result);
}

HRESULT DispatchDriver::getProperty(std::string_view name, Variant& result, std::vector<Variant> indexes) {
    return invoke(name, DISPATCH_PROPERTYGET, indexes, &result);
}

HRESULT DispatchDriver::put(std::string_view name, Variant value, std::vector<Variant> indexes) {
    // The value goes last, behind the indexes.
    indexes.push_back(std::move(value));
    return invoke(name, DISPATCH_PROPERTYPUT, indexes, nullptr);
}

}  // namespace dorn::com
