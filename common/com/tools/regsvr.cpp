// regsvr [-u] [-s] [--registry FILE] LIBRARY...
// Registers (or with -u unregisters) the classes a library serves, by calling its
// DllRegisterServer (DllUnregisterServer). The registry file is FILE, else
// $DORN_COM_REGISTRY, else registry.ini beside this program.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/com/registry.h"
#include "common/com/server.h"

using namespace dorn::com;

namespace {
void usage() {
    std::fprintf(stderr, "usage: regsvr [-u] [-s] [--registry FILE] LIBRARY...\n");
}

std::string describe(HRESULT hr) {
    std::string n = hresultName(hr);
    return hresultHex(hr) + (n.empty() ? "" : " " + n);
}
}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    std::vector<std::string> libs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-u" || a == "/u") unregister = true;
        else if (a == "-s" || a == "/s") silent = true;
        else if (a == "--registry" && i + 1 < argc) setenv("DORN_COM_REGISTRY", argv[++i], 1);
        else if (a == "-h" || a == "--help") { usage(); return 0; }
        else if (!a.empty() && a[0] == '-') { usage(); return 2; }
        else libs.push_back(a);
    }
    if (libs.empty()) {
        usage();
        return 2;
    }
    int status = 0;
    for (const auto& lib : libs) {
        std::error_code ec;
        std::filesystem::path path = std::filesystem::absolute(lib, ec);
        if (!std::filesystem::exists(path, ec)) {
            std::fprintf(stderr, "regsvr: %s: no such file\n", lib.c_str());
            status = 1;
            continue;
        }
        void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* e = ::dlerror();
            std::fprintf(stderr, "regsvr: cannot load %s: %s\n", lib.c_str(), e ? e : "unknown error");
            status = 1;
            continue;
        }
        const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
        auto fn = reinterpret_cast<DllRegisterServerFn>(::dlsym(h, entry));
        if (!fn) {
            std::fprintf(stderr, "regsvr: %s has no %s\n", lib.c_str(), entry);
            status = 1;
            continue;
        }
        HRESULT hr = fn();
        if (FAILED(hr)) {
            std::fprintf(stderr, "regsvr: %s of %s failed: %s\n", entry, lib.c_str(), describe(hr).c_str());
            status = 1;
        } else if (!silent) {
            std::printf("%s %s in %s\n", unregister ? "unregistered" : "registered", lib.c_str(),
                        registryPath().c_str());
        }
        // The library stays loaded until the program ends: its objects may still be
        // torn down by static destructors.
    }
    return status;
}
