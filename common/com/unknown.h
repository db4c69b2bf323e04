#pragma once
// The object interfaces: IUnknown (reference count, interface query), IDispatch (members
// by dispatch id), the class factory and the connection point of an events interface.
//
// Objects cross library boundaries (a host and the libraries it loads with dlopen), so
// these interfaces are plain abstract classes: no exceptions and no dynamic_cast across
// them; ask for another interface with QueryInterface. Every interface derives IUnknown
// virtually, so an object that offers several has one reference count and converts to
// IUnknown* without ambiguity; a typed interface of a class does the same.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/com/comptr.h"
#include "common/com/guid.h"
#include "common/com/hresult.h"
#include "common/com/variant.h"

namespace dorn::com {

using DISPID = int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_REFRESH = -550;
inline constexpr DISPID DISPID_ABOUTBOX = -552;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
// Stock events of a control.
inline constexpr DISPID DISPID_CLICK = -600;
inline constexpr DISPID DISPID_DBLCLICK = -601;
inline constexpr DISPID DISPID_KEYDOWN = -602;
inline constexpr DISPID DISPID_KEYPRESS = -603;
inline constexpr DISPID DISPID_KEYUP = -604;
inline constexpr DISPID DISPID_MOUSEDOWN = -605;
inline constexpr DISPID DISPID_MOUSEMOVE = -606;
inline constexpr DISPID DISPID_MOUSEUP = -607;

// Invoke flags; a caller that reads "x = obj.Member(args)" passes METHOD | PROPERTYGET.
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;

class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// What went wrong in a failed Invoke: the argument (0-based, in call order) and a text.
struct DispError {
    int argIndex = -1;
    std::string description;
};

class IDispatch : public virtual IUnknown {
public:
    // The dispatch id of a member; names are matched without regard to case.
    // DISP_E_UNKNOWNNAME when there is no such member.
    virtual HRESULT GetIDsOfNames(std::string_view name, DISPID& id) = 0;
    // args are in call order (the first argument first). For a property put the new
    // value is the last argument, after any indexes. Arguments may be by reference; a
    // member writes its out values through them. result may be null.
    virtual HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                           DispError* error) = 0;
    // The member name of a dispatch id (for messages and scripts); "" when unknown.
    virtual std::string GetNameOfID(DISPID id) = 0;
};

class IClassFactory : public virtual IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

// One events interface of an object. The host gives it a sink, an IDispatch whose Invoke
// receives each event (dispatch id of the event, its arguments) while the object raises it.
class IConnectionPoint : public virtual IUnknown {
public:
    virtual HRESULT GetConnectionInterface(Guid& iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, uint32_t& cookie) = 0;
    virtual HRESULT Unadvise(uint32_t cookie) = 0;
    // Name of an event of this interface; "" when unknown.
    virtual std::string GetEventName(DISPID id) = 0;
};

class IConnectionPointContainer : public virtual IUnknown {
public:
    // CONNECT_E_NOCONNECTION when the object raises no such events; iid nil means the
    // object's default events interface.
    virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** out) = 0;
};

// Asks obj for interface I by its id; empty when obj does not offer it.
template <class I>
ComPtr<I> queryInterface(IUnknown* obj, const Guid& iid) {
    void* p = nullptr;
    if (!obj || FAILED(obj->QueryInterface(iid, &p)) || !p) return {};
    return ComPtr<I>::adopt(static_cast<I*>(p));
}

}  // namespace dorn::com
