#pragma once
// What a library that serves objects adds: its class list and the four entry points.
//
//   // reader_server.cpp, the only file that differs between libraries:
//   #include "common/com/server.h"
//   DORN_COM_SERVER(
//       dorn::com::classOf<GmapReader>("{BE7D6800-942A-4FF0-A655-BD5873D7777F}",
//                                      "KelvraGmap.KelvraCnvGmap", "Gmap reader"))
//
// DORN_COM_SERVER defines DllRegisterServer, DllUnregisterServer, DllGetClassObject and
// DllCanUnloadNow as extern "C" with default visibility (libraries are built with hidden
// visibility); DORN_COM_SERVER_NO_UNREGISTER leaves DllUnregisterServer out.
// DllRegisterServer writes the classes, with the library's own path, into the registry
// file (see registry.h); the build runs `regsvr` on each library it makes.
// DllCanUnloadNow answers S_FALSE while any object or factory of the library lives, so
// the host never unloads a library under a live object.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/com/dispatch.h"
#include "common/com/guid.h"
#include "common/com/hresult.h"

namespace dorn::com {

struct ClassInfo {
    Guid clsid;
    std::string progId;  // empty for a class reached by its id only
    std::string name;
    std::function<ComPtr<IDispatch>()> create;
};

// A class whose objects are made with `new T()`.
template <class T>
ClassInfo classOf(std::string_view clsid, std::string progId, std::string name) {
    return ClassInfo{Guid::of(clsid), std::move(progId), std::move(name),
                     [] { return ComPtr<IDispatch>(static_cast<IDispatch*>(new T())); }};
}

using DllGetClassObjectFn = HRESULT (*)(const Guid* clsid, const Guid* iid, void** out);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();

namespace server {
HRESULT getClassObject(std::span<const ClassInfo> classes, const Guid* clsid, const Guid* iid, void** out);
HRESULT canUnloadNow();
// anyAddress: an address inside the library, to find its file.
HRESULT registerServer(std::span<const ClassInfo> classes, const void* anyAddress);
HRESULT unregisterServer(std::span<const ClassInfo> classes);
}  // namespace server

}  // namespace dorn::com

#define DORN_COM_EXPORT extern "C" __attribute__((visibility("default")))

// HRESULT is one 32-bit integer laid out as C returns it, so the entry points answer it across
// extern "C" as the hosts expect; clang warns of any class returned so.
#if defined(__clang__)
#define DORN_COM_C_RESULTS_BEGIN_ \
    _Pragma("clang diagnostic push") _Pragma("clang diagnostic ignored \"-Wreturn-type-c-linkage\"")
#define DORN_COM_C_RESULTS_END_ _Pragma("clang diagnostic pop")
#else
#define DORN_COM_C_RESULTS_BEGIN_
#define DORN_COM_C_RESULTS_END_
#endif

#define DORN_COM_SERVER_COMMON_(...)                                                            \
    DORN_COM_C_RESULTS_BEGIN_                                                                   \
    static const std::vector<::dorn::com::ClassInfo>& dornComClasses() {                       \
        static const std::vector<::dorn::com::ClassInfo> classes{__VA_ARGS__};                 \
        return classes;                                                                         \
    }                                                                                           \
    DORN_COM_EXPORT ::dorn::com::HRESULT DllGetClassObject(const ::dorn::com::Guid* clsid,      \
                                                           const ::dorn::com::Guid* iid,        \
                                                           void** out) {                        \
        return ::dorn::com::server::getClassObject(dornComClasses(), clsid, iid, out);          \
    }                                                                                           \
    DORN_COM_EXPORT ::dorn::com::HRESULT DllCanUnloadNow() {                                    \
        return ::dorn::com::server::canUnloadNow();                                             \
    }                                                                                           \
    DORN_COM_EXPORT ::dorn::com::HRESULT DllRegisterServer() {                                  \
        return ::dorn::com::server::registerServer(dornComClasses(),                            \
                                                   reinterpret_cast<const void*>(&dornComClasses)); \
    }                                                                                           \
    DORN_COM_C_RESULTS_END_

#define DORN_COM_SERVER_NO_UNREGISTER(...) DORN_COM_SERVER_COMMON_(__VA_ARGS__)

#define DORN_COM_SERVER(...)                                                                    \
    DORN_COM_SERVER_COMMON_(__VA_ARGS__)                                                        \
    DORN_COM_C_RESULTS_BEGIN_                                                                   \
    DORN_COM_EXPORT ::dorn::com::HRESULT DllUnregisterServer() {                                \
        return ::dorn::com::server::unregisterServer(dornComClasses());                         \
    }                                                                                           \
    DORN_COM_C_RESULTS_END_
