/*
 * Answers the entry points of a serving library from the class list passed in. getClassObject
 * finds the class id and hands out a factory, whose CreateInstance makes objects through the
 * entry's create function. Factories and server locks both raise the module count, and
 * canUnloadNow reads that count. Registering and unregistering turn the same list into calls on
 * the registry file.
 */
#include "common/com/server.h"

#include <dlfcn.h>

#include "common/com/registry.h"

namespace dorn::com {

namespace {

class ClassFactory : public IClassFactory {
public:
    // The factory refers to its list entry without copying it, so the list must outlive every
    // factory made from it.
    explicit ClassFactory(const ClassInfo& info) : info_(info) { moduleAddRef(); }
    ~ClassFactory() override { moduleRelease(); }

    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = iid == IID_IUnknown ? static_cast<void*>(static_cast<IUnknown*>(this))
                                       : static_cast<void*>(static_cast<IClassFactory*>(this));
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        uint32_t n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<IDispatch> obj = info_.create ? info_.create() : nullptr;
        if (!obj) return E_OUTOFMEMORY;
        // The local pointer gives up its reference on return, so a new object lives on only
        // through the one this query hands the caller.
        return obj->QueryInterface(iid, out);
    }
    HRESULT LockServer(bool lock) override {
        lock ? moduleAddRef() : moduleRelease();
        return S_OK;
    }

private:
    const ClassInfo& info_;
    // Starts at zero: the ComPtr in getClassObject takes the first reference, and if the query
    // there fails, its release deletes the factory.
    std::atomic<uint32_t> refs_{0};
};

}  // namespace

HRESULT server::getClassObject(std::span<const ClassInfo> classes, const Guid* clsid, const Guid* iid,
                               void** out) {
    if (!out || !clsid || !iid) return E_POINTER;
    *out = nullptr;
    for (const auto& c : classes)
        if (c.clsid == *clsid) {
            ComPtr<ClassFactory> f(new ClassFactory(c));
            return f->QueryInterface(*iid, out);
        }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT server::canUnloadNow() { return moduleCount() == 0 ? S_OK : S_FALSE; }

HRESULT server::registerServer(std::span<const ClassInfo> classes, const void* anyAddress) {
    Dl_info info{};
    // dladdr maps an address inside the library to the file it was loaded from, the path stored
    // with each class.
    if (!::dladdr(anyAddress, &info) || !info.dli_fname) return SELFREG_E_CLASS;
    std::error_code ec;
    std::filesystem::path self = std::filesystem::absolute(info.dli_fname, ec);
    std::vector<ClassRecord> records;
    for (const auto& c : classes) records.push_back({c.clsid, c.progId, self, c.name});
    HRESULT hr = registerClasses(records);
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

HRESULT server::unregisterServer(std::span<const ClassInfo> classes) {
    std::vector<Guid> ids;
    for (const auto& c : classes) ids.push_back(c.clsid);
    HRESULT hr = unregisterClasses(ids);
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

}  // namespace dorn::com
