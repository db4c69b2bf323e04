/*
 * Keeps class registrations in a text file and creates objects from them. createObject() turns a
 * ProgID or an id's text into a class id; createInstance() then finds the record, loads its
 * library if it is not loaded yet, and asks the library's class factory for the object. Changes go
 * through rewrite(), which holds a file lock while it reads, edits and replaces the file; readers
 * take no lock and depend on the replacement being a rename. Loaded libraries are shared by the
 * whole process under g_libMutex, while failure texts are kept per thread for lastError().
 */
#include "common/com/registry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "common/com/server.h"
#include "common/text/filename.h"

namespace fs = std::filesystem;

namespace dorn::com {

namespace {

// One text per thread, so a failure elsewhere cannot replace it before it is read. Success does
// not clear it, so it says something only after a call has failed.
thread_local std::string t_lastError;

HRESULT failWith(HRESULT hr, std::string text) {
    t_lastError = std::move(text);
    return hr;
}

// Blanks and the carriage return of a file written on Windows go.
std::string_view trimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Records are collected by class id, so a repeated section adds to the earlier one and its later
// values win. The result comes out in id order, without the records that name no library.
std::vector<ClassRecord> parse(std::istream& in) {
    std::map<Guid, ClassRecord> byId;
    std::string line, section;
    while (std::getline(in, line)) {
        std::string_view l = trimLine(line);
        if (l.empty() || l[0] == ';' || l[0] == '#') continue;
        if (l.front() == '[' && l.back() == ']') {
            section = std::string(l.substr(1, l.size() - 2));
            continue;
        }
        auto eq = l.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trimLine(l.substr(0, eq)), value = trimLine(l.substr(eq + 1));
        auto id = Guid::parse(section);
        if (!id) continue;  // the [ProgID] index is rebuilt from the class sections
        ClassRecord& r = byId[*id];
        r.clsid = *id;
        if (text::equalsNoCase(key, "ProgID")) r.progId = value;
        else if (text::equalsNoCase(key, "Library")) r.library = fs::path(std::string(value));
        else if (text::equalsNoCase(key, "Name")) r.name = value;
    }
    std::vector<ClassRecord> out;
    for (auto& [id, r] : byId)
        if (!r.library.empty()) out.push_back(std::move(r));
    return out;
}

// The whole file is written anew from the records, so hand-written comments and keys that parse()
// does not store disappear at the next change.
std::string format(const std::vector<ClassRecord>& records) {
    std::ostringstream o;
    o << "; Dorn class registry: written by DllRegisterServer (regsvr); edit with care.\n";
    o << "[ProgID]\n";
    for (const auto& r : records)
        if (!r.progId.empty()) o << r.progId << '=' << r.clsid.toString() << '\n';
    for (const auto& r : records) {
        o << '[' << r.clsid.toString() << "]\n";
        if (!r.progId.empty()) o << "ProgID=" << r.progId << '\n';
        o << "Library=" << r.library.generic_string() << '\n';
        if (!r.name.empty()) o << "Name=" << r.name << '\n';
    }
    return o.str();
}

// The library path as stored: relative when inside the registry's folder.
fs::path storedPath(const fs::path& library, const fs::path& file) {
    std::error_code ec;
    fs::path lib = fs::weakly_canonical(fs::absolute(library, ec), ec);
    fs::path dir = fs::weakly_canonical(fs::absolute(file, ec).parent_path(), ec);
    fs::path rel = lib.lexically_relative(dir);
    if (!rel.empty() && *rel.begin() != "..") return rel;
    return lib;
}

// The lock is taken on a separate .lock file because rewrite() replaces the registry itself: a
// lock on the old file would not hold back a process that opens the new one. The constructor waits
// until the lock is free.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        // O_CLOEXEC matters because a flock lock belongs to the open file: a program started
        // meanwhile would inherit the descriptor and keep the lock held after this process closes
        // it.
        fd_ = ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

template <class Edit>
HRESULT rewrite(const fs::path& file, Edit edit) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    FileLock lock(file);
    if (!lock.ok()) return failWith(REGDB_E_WRITEREGDB, "cannot lock " + file.string() + ".lock");
    // The records are read only once the lock is held; read earlier, they could miss another
    // process's registration and this write would drop it.
    std::vector<ClassRecord> records = readRegistry(file);
    edit(records);
    // The temporary file sits beside the target so that the rename stays within one file system
    // and swaps the file in one step. A reader sees the old content or the new, not a half-written
    // file.
    fs::path tmp = file.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << format(records);
        // Flushing first makes errors still hidden in the buffer, such as a full disk, show in the
        // stream's state before the old file is replaced.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return failWith(REGDB_E_WRITEREGDB, "cannot write " + tmp.string());
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return failWith(REGDB_E_WRITEREGDB, "cannot replace " + file.string() + ": " + ec.message());
    }
    return S_OK;
}

// ---- loaded libraries ------------------------------------------------------------------

struct Library {
    void* handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
};

std::mutex g_libMutex;
std::map<std::string, Library>& libraries() {
    static std::map<std::string, Library> libs;
    return libs;
}

HRESULT loadLibrary(const fs::path& path, Library& out) {
    std::lock_guard lock(g_libMutex);
    std::error_code ec;
    // The canonical path is the key, so a library reached through a symbolic link or another
    // spelling shares one entry.
    std::string key = fs::weakly_canonical(path, ec).string();
    auto& libs = libraries();
    if (auto it = libs.find(key); it != libs.end()) {
        out = it->second;
        return S_OK;
    }
    if (!fs::exists(path, ec)) return failWith(CO_E_DLLNOTFOUND, "library not found: " + path.string());
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call. RTLD_LOCAL keeps
    // each library's exports, which share the same names, out of the global scope.
    void* h = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = ::dlerror();
        return failWith(CO_E_ERRORINDLL, "cannot load " + path.string() + ": " + (e ? e : "unknown error"));
    }
    Library lib;
    lib.handle = h;
    lib.getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
    // This export may be absent; the library then stays loaded, as freeUnusedLibraries() skips it.
    lib.canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(::dlsym(h, "DllCanUnloadNow"));
    if (!lib.getClassObject) {
        ::dlclose(h);
        return failWith(CO_E_ERRORINDLL, path.string() + " has no DllGetClassObject");
    }
    libs[key] = lib;
    out = lib;
    return S_OK;
}

}  // namespace

fs::path registryPath() {
    // An empty variable counts as unset. Next comes the executable's own folder, and the current
    // directory if the link cannot be read.
    if (const char* env = std::getenv("DORN_COM_REGISTRY"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "registry.ini";
    return exe.parent_path() / "registry.ini";
}

std::vector<ClassRecord> readRegistry(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty registry, which lets the first registration
    // create it.
    if (!in) return {};
    return parse(in);
}

HRESULT registerClasses(const std::vector<ClassRecord>& records, const fs::path& file) {
    // All records are checked before the file is touched, so one bad record leaves the registry
    // unchanged.
    for (const auto& r : records)
        if (r.clsid.isNil() || r.library.empty())
            return failWith(SELFREG_E_CLASS, "a class record needs a class id and a library");
    return rewrite(file, [&](std::vector<ClassRecord>& all) {
        for (ClassRecord r : records) {
            r.library = storedPath(r.library, file);
            // Drops the class's earlier record and also any other class holding the same ProgID,
            // so a ProgID leads to one class. Empty ProgIDs are left out of the comparison;
            // otherwise classes without one would remove each other.
            std::erase_if(all, [&](const ClassRecord& o) {
                return o.clsid == r.clsid || (!r.progId.empty() && text::equalsNoCase(o.progId, r.progId));
            });
            all.push_back(std::move(r));
        }
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.clsid < b.clsid; });
    });
}

HRESULT unregisterClasses(const std::vector<Guid>& clsids, const fs::path& file) {
    return rewrite(file, [&](std::vector<ClassRecord>& all) {
        std::erase_if(all, [&](const ClassRecord& o) {
            return std::find(clsids.begin(), clsids.end(), o.clsid) != clsids.end();
        });
    });
}

HRESULT clsidFromProgId(std::string_view progId, Guid& out) {
    fs::path file = registryPath();
    for (const auto& r : readRegistry(file))
        if (text::equalsNoCase(r.progId, progId)) {
            out = r.clsid;
            return S_OK;
        }
    return failWith(REGDB_E_CLASSNOTREG, "ProgID not registered: " + std::string(progId) + " (in " + file.string() + ")");
}

HRESULT findClass(const Guid& clsid, ClassRecord& out) {
    fs::path file = registryPath();
    for (auto& r : readRegistry(file))
        if (r.clsid == clsid) {
            out = r;
            // A relative path is resolved against the registry's folder, not the current
            // directory.
            if (out.library.is_relative()) out.library = fs::absolute(file).parent_path() / out.library;
            return S_OK;
        }
    return failWith(REGDB_E_CLASSNOTREG, "class not registered: " + clsid.toString() + " (in " + file.string() + ")");
}

HRESULT createInstance(const Guid& clsid, const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ClassRecord rec;
    HRESULT hr = findClass(clsid, rec);
    if (FAILED(hr)) return hr;
    Library lib;
    hr = loadLibrary(rec.library, lib);
    if (FAILED(hr)) return hr;
    ComPtr<IClassFactory> factory;
    hr = lib.getClassObject(&clsid, &IID_IClassFactory, factory.putVoid());
    // A library that reports success but hands back no factory is treated as not serving the
    // class.
    if (FAILED(hr) || !factory)
        return failWith(FAILED(hr) ? hr : CLASS_E_CLASSNOTAVAILABLE,
                        rec.library.string() + " does not serve " + clsid.toString());
    hr = factory->CreateInstance(nullptr, iid, out);
    if (FAILED(hr)) return failWith(hr, "cannot create " + clsid.toString() + ": " + hresultName(hr));
    return S_OK;
}

HRESULT createObject(std::string_view name, ComPtr<IDispatch>& out) {
    out.reset();
    Guid clsid;
    // Text that parses as an id skips the ProgID lookup, though its class must still be registered
    // for createInstance() to find the library.
    if (auto g = Guid::parse(name)) {
        clsid = *g;
    } else {
        HRESULT hr = clsidFromProgId(name, clsid);
        if (FAILED(hr)) return hr;
    }
    return createInstance(clsid, IID_IDispatch, out.putVoid());
}

std::string lastError() { return t_lastError; }

void freeUnusedLibraries() {
    std::lock_guard lock(g_libMutex);
    auto& libs = libraries();
    for (auto it = libs.begin(); it != libs.end();) {
        // Only an exact S_OK unloads; S_FALSE means objects or locks are still alive. Erasing the
        // entry makes loadLibrary() open the library afresh next time.
        if (it->second.canUnloadNow && it->second.canUnloadNow() == S_OK) {
            ::dlclose(it->second.handle);
            it = libs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace dorn::com
