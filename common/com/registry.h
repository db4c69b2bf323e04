#pragma once
// The class registry: which library serves which class id and ProgID, and creation of
// objects from it.
//
// The registry is a text file: $DORN_COM_REGISTRY when set, else registry.ini in the
// folder of the running program (the program folder, build/bin/). Its form:
//
//   [ProgID]
//   Dorn.TestObject={5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}
//   [{5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}]
//   ProgID=Dorn.TestObject
//   Library=libdorn_com_testlib.so
//   Name=Test object
//
// A library path inside the registry's folder is written relative to it (so the program
// folder can move) and read back against it. Writers lock the file and replace it whole,
// so several libraries may register at once.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/com/comptr.h"
#include "common/com/guid.h"
#include "common/com/hresult.h"
#include "common/com/unknown.h"

namespace dorn::com {

struct ClassRecord {
    Guid clsid;
    std::string progId;              // may be empty: a class reached by its id only
    std::filesystem::path library;   // as written: relative to the registry's folder or absolute
    std::string name;
};

std::filesystem::path registryPath();
// Every record of the file; a missing or unreadable file is an empty registry.
std::vector<ClassRecord> readRegistry(const std::filesystem::path& file = registryPath());
// Adds or replaces the records (by class id; a ProgID moves to its new class).
HRESULT registerClasses(const std::vector<ClassRecord>& records,
                        const std::filesystem::path& file = registryPath());
// Removes the classes; ids that are not there are no error.
HRESULT unregisterClasses(const std::vector<Guid>& clsids, const std::filesystem::path& file = registryPath());

// ProgIDs are matched without regard to case. REGDB_E_CLASSNOTREG when unknown.
HRESULT clsidFromProgId(std::string_view progId, Guid& out);
// The record of a class with its library path made absolute.
HRESULT findClass(const Guid& clsid, ClassRecord& out);

// Loads the class's library (once) and creates an object through its class factory.
// Failures: REGDB_E_CLASSNOTREG (not registered), CO_E_DLLNOTFOUND (library file
// missing), CO_E_ERRORINDLL (not loadable or no entry point), CLASS_E_CLASSNOTAVAILABLE
// (the library does not serve the class), E_NOINTERFACE. lastError() tells the details.
HRESULT createInstance(const Guid& clsid, const Guid& iid, void** out);
// By ProgID or by class id text ("{...}").
HRESULT createObject(std::string_view progIdOrClsid, ComPtr<IDispatch>& out);
// A readable account of the last failure of the calls above in this thread.
std::string lastError();

// Unloads the libraries whose DllCanUnloadNow says no object of theirs is alive.
void freeUnusedLibraries();

}  // namespace dorn::com
