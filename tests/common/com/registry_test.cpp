/*
 * Exercises the class registry file and the creation of objects from it, first with made-up
 * records and then with a real shared library. The registry's place comes from the environment
 * variable DORN_COM_REGISTRY, which the registry tests point at a temporary file, so child
 * processes started by a test work on that file too. The library tests register through the regsvr
 * program first, then go from a ProgID or class id to a loaded library and a live object. They
 * check calls, unloading, removal and the error code each failing step gives.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "common/com/client.h"
#include "common/com/registry.h"
#include "common/com/server.h"
#include "tests/common/com/testlib/test_object.h"
#include "tests/support/test_paths.h"

using namespace dorn::com;
using namespace dorn::com::testlib;
namespace fs = std::filesystem;

namespace {

// Points the registry at a scratch file for one test.
class ScratchRegistry {
public:
    ScratchRegistry() : file_(dir_ / "registry.ini") {
        const char* old = std::getenv("DORN_COM_REGISTRY");
        // Copied into a string because the setenv below may invalidate the pointer that getenv
        // returned.
        if (old) saved_ = old;
        setenv("DORN_COM_REGISTRY", file_.c_str(), 1);
    }
    ~ScratchRegistry() {
        if (saved_) setenv("DORN_COM_REGISTRY", saved_->c_str(), 1);
        else unsetenv("DORN_COM_REGISTRY");
    }
    const fs::path& file() const { return file_; }
    const fs::path& dir() const { return dir_.path(); }

private:
    // Must stay declared before file_: members are built in declaration order, and the constructor
    // derives file_ from this directory.
    dorn::test::TempDir dir_;
    fs::path file_;
    // Empty when the variable was not set at all, which is a different state from being set to an
    // empty text; the destructor restores either one.
    std::optional<std::string> saved_;
};

// Gives the exit code of a shell command, or -1 when it could not be started or did not exit
// normally, so a crash is not taken for a success.
int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const Guid kA = Guid::of("{AAAAAAAA-0000-0000-0000-000000000001}");
const Guid kB = Guid::of("{BBBBBBBB-0000-0000-0000-000000000002}");

TEST(Guid, ParsesAndPrints) {
    auto g = Guid::parse("{a266232c-07ec-4793-85fd-342080c7b801}");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->toString(), "{A266232C-07EC-4793-85FD-342080C7B801}");
    EXPECT_EQ(Guid::parse("A266232C-07EC-4793-85FD-342080C7B801"), g);
    // In turn: nothing, one digit short, a wrong separator, a letter that is no hex digit, and a
    // ProgID. The last matters because createObject takes either a ProgID or a class id as text.
    for (const char* bad : {"", "{A266232C-07EC-4793-85FD-342080C7B80}", "{A266232C_07EC-4793-85FD-342080C7B801}",
                            "{G266232C-07EC-4793-85FD-342080C7B801}", "KELVRA4.Kelvra4Ctrl.1"})
        EXPECT_FALSE(Guid::parse(bad)) << bad;
}

TEST(Registry, RecordsRoundTripWithRelativeLibraries) {
    ScratchRegistry reg;
    // One library lies under the registry's folder and the other outside it; the first path is
    // stored relative to that folder, the second as given.
    ASSERT_EQ(registerClasses({{kA, "Dorn.A", reg.dir() / "libs" / "liba.so", "A"},
                               {kB, "", "/opt/elsewhere/libb.so", "B"}}),
              S_OK);
    auto all = readRegistry(reg.file());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].clsid, kA);
    EXPECT_EQ(all[0].library, fs::path("libs/liba.so"));  // movable with its folder
    EXPECT_EQ(all[1].library, fs::path("/opt/elsewhere/libb.so"));
    EXPECT_NE(dorn::test::readFile(reg.file()).find("[ProgID]\nDorn.A={AAAAAAAA-0000-0000-0000-000000000001}"),
              std::string::npos);

    Guid g;
    EXPECT_EQ(clsidFromProgId("dorn.a", g), S_OK);  // ProgIDs ignore case
    EXPECT_EQ(g, kA);
    ClassRecord r;
    ASSERT_EQ(findClass(kA, r), S_OK);
    // The lookup joins the stored libs/liba.so to the registry's folder again, so callers get a
    // full path.
    EXPECT_EQ(r.library, reg.dir() / "libs" / "liba.so");

    // Registering again replaces; a ProgID moves with its new class.
    ASSERT_EQ(registerClasses({{kB, "Dorn.A", "/x/libb.so", "B2"}}), S_OK);
    all = readRegistry(reg.file());
    // The count falls from 2 to 1: kB's record is replaced, and kA's goes altogether once its
    // ProgID belongs to kB.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "B2");

    // kA is already gone at this point, so S_OK also shows that unregistering an absent class is
    // no error.
    ASSERT_EQ(unregisterClasses({kB, kA}), S_OK);
    EXPECT_TRUE(readRegistry(reg.file()).empty());
    EXPECT_EQ(clsidFromProgId("Dorn.A", g), REGDB_E_CLASSNOTREG);
}

// Twelve processes write their own class to one file at the same time. A write based on a stale
// read would drop another process's record, and the final count would come out below 12.
TEST(Registry, ConcurrentWritersLoseNothing) {
    ScratchRegistry reg;
    constexpr int kWriters = 12;
    std::vector<pid_t> kids;
    for (int i = 0; i < kWriters; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Guid g = kA;
            g.bytes[15] = static_cast<uint8_t>(i + 10);
            bool ok = true;
            // A repeated registration replaces the record, so the five rounds add contention but
            // still leave one record per child.
            for (int k = 0; k < 5; ++k)
                ok = ok && registerClasses({{g, "Dorn.W" + std::to_string(i), "/x/lib" + std::to_string(i) + ".so", ""}}) == S_OK;
            // A failure noted by the test framework in the child would be lost to the parent, so
            // the result travels as the exit code. _exit also skips the destructors of the state
            // copied by fork.
            _exit(ok ? 0 : 1);
        }
        kids.push_back(pid);
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(readRegistry(reg.file()).size(), static_cast<size_t>(kWriters));
}

// Registers the test library by running regsvr before each test. reg is a member and so is built
// before SetUp runs; by then the environment variable is set and the child process inherits it.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(run(regsvr() + " -s " + testlib()), 0);
    }
    static std::string regsvr() { return (dorn::test::binDir() / "regsvr").string(); }
    static std::string testlib() { return DORN_COM_TESTLIB; }
    ScratchRegistry reg;
};

TEST_F(LibraryTest, RegsvrRegistersAndObjectsAreCreatedByProgIdOrClassId) {
    auto text = dorn::test::readFile(reg.file());
    EXPECT_NE(text.find("Dorn.TestObject={5D0C3C58-2A39-4C4A-9E0B-2F9E3C1A0001}"), std::string::npos) << text;

    ComPtr<IDispatch> obj;
    ASSERT_EQ(createObject("dorn.testobject", obj), S_OK) << lastError();
    DISPID id;
    ASSERT_EQ(obj->GetIDsOfNames("CONCAT", id), S_OK);
    std::vector<Variant> args{Variant("ab"), Variant("cd")};
    Variant r;
    ASSERT_EQ(obj->Invoke(id, DISPATCH_METHOD, args, &r, nullptr), S_OK);
    EXPECT_EQ(r, Variant("abcd"));

    // The typed interface reaches the same object.
    auto typed = queryInterface<ITestObject>(obj.get(), IID_ITestObject);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->Add(2, 3), 5);

    ComPtr<IDispatch> dual;
    // TestDual is registered with an empty ProgID, so its class id in text form is used to create
    // it.
    ASSERT_EQ(createObject(CLSID_TestDual.toString(), dual), S_OK) << lastError();
    ASSERT_EQ(dual->GetIDsOfNames("OpenFile", id), S_OK);
    std::vector<Variant> missing{Variant("/no/such/file")};
    // S_FALSE is a success code that here means "no such file"; Invoke passes the member's own
    // HRESULT on.
    EXPECT_EQ(dual->Invoke(id, DISPATCH_METHOD, missing, &r, nullptr), S_FALSE);
}

TEST_F(LibraryTest, DriverCallsByNameAndKeepsTheIds) {
    DispatchDriver d;
    ASSERT_EQ(d.create(kTestProgId), S_OK) << lastError();
    EXPECT_EQ(d.callAs<int32_t>("add", {Variant(20), Variant(22)}), 42);
    EXPECT_EQ(d.put("Name", Variant("x")), S_OK);
    Variant r;
    EXPECT_EQ(d.getProperty("NAME", r), S_OK);
    EXPECT_EQ(r, Variant("x"));
    // The value comes first and the index in a list of its own; 2 is the highest index the test
    // object accepts.
    EXPECT_EQ(d.put("Item", Variant(4.5), {Variant(2)}), S_OK);
    EXPECT_EQ(d.getProperty("Item", r, {Variant(2)}), S_OK);
    EXPECT_EQ(r, Variant(4.5));
    EXPECT_EQ(d.callAs<int32_t>("Concat", {Variant("a"), Variant("b")}), std::nullopt);  // "ab" is no number
    EXPECT_EQ(d.call("Add", {Variant(1), Variant("x")}), DISP_E_TYPEMISMATCH);
    // argIndex counts from 0 in the order the arguments are written here, so 1 is the text "x".
    EXPECT_EQ(d.lastDispError().argIndex, 1);
    EXPECT_EQ(d.call("Nope"), DISP_E_UNKNOWNNAME);
    DispatchDriver none;
    EXPECT_EQ(none.create("No.Such"), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(none.call("Add"), E_POINTER);
}

TEST_F(LibraryTest, LibraryStaysWhileItsObjectsLive) {
    ComPtr<IDispatch> obj;
    ASSERT_EQ(createObject(kTestProgId, obj), S_OK) << lastError();
    // RTLD_NOLOAD yields a handle only if the library is already loaded, so this also proves that
    // createObject loaded it. The handle holds a reference of its own, which keeps canUnload
    // callable after the object is gone, until dlclose.
    void* h = dlopen(testlib().c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(h);
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(h, "DllCanUnloadNow"));
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), S_FALSE);
    freeUnusedLibraries();  // must not unload under the live object
    std::vector<Variant> args{Variant(1), Variant(2)};
    Variant r;
    EXPECT_EQ(obj->Invoke(1, DISPATCH_METHOD, args, &r, nullptr), S_OK);
    EXPECT_EQ(r, Variant(3));
    obj.reset();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(h);
}

TEST_F(LibraryTest, UnregisterRemovesTheClasses) {
    ASSERT_EQ(run(regsvr() + " -u -s " + testlib()), 0);
    ComPtr<IDispatch> obj;
    EXPECT_EQ(createObject(kTestProgId, obj), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(obj);
    // Empty means that TestDual's record went as well, not just the class looked up above.
    EXPECT_TRUE(readRegistry(reg.file()).empty());
}

TEST_F(LibraryTest, CreationFailuresAreClearErrors) {
    ComPtr<IDispatch> obj;
    EXPECT_EQ(createObject("No.Such.Class", obj), REGDB_E_CLASSNOTREG);
    EXPECT_NE(lastError().find("No.Such.Class"), std::string::npos);
    EXPECT_EQ(createObject("{00000000-0000-0000-0000-0000000000FF}", obj), REGDB_E_CLASSNOTREG);

    // A registered class whose library file is gone.
    Guid gone = Guid::of("{C0000000-0000-0000-0000-000000000001}");
    // The same class id is registered in each of the following steps, so each registration
    // replaces the one before.
    ASSERT_EQ(registerClasses({{gone, "Dorn.Gone", reg.dir() / "libgone.so", ""}}), S_OK);
    EXPECT_EQ(createObject("Dorn.Gone", obj), CO_E_DLLNOTFOUND);
    EXPECT_NE(lastError().find("libgone.so"), std::string::npos);

    // A file that is no library.
    dorn::test::writeFile(reg.dir() / "libjunk.so", "not an ELF file");
    ASSERT_EQ(registerClasses({{gone, "Dorn.Gone", reg.dir() / "libjunk.so", ""}}), S_OK);
    // The code differs from that of a missing file: this one was found but could not be loaded.
    EXPECT_EQ(createObject("Dorn.Gone", obj), CO_E_ERRORINDLL);

    // The library exists but does not serve the class.
    ASSERT_EQ(registerClasses({{gone, "Dorn.Gone", testlib(), ""}}), S_OK);
    EXPECT_EQ(createObject("Dorn.Gone", obj), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_FALSE(obj);

    EXPECT_NE(run(regsvr() + " -s " + (reg.dir() / "nothing.so").string() + " 2>/dev/null"), 0);
    // libjunk.so is still there from the step above, so this covers a file that fails to load,
    // while the line before covers one that does not exist.
    EXPECT_NE(run(regsvr() + " -s " + (reg.dir() / "libjunk.so").string() + " 2>/dev/null"), 0);
}

}  // namespace
