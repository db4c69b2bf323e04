/*
 * Drives the DM and SIMA-DM converters as an outside caller would, through IDispatch by member
 * name, and compares the answers with expected files kept beside the fixtures. The first tests
 * make the objects in process; the later ones register the built libraries in a registry of their
 * own and reach them by ProgID, by readerdump and by comsh. Objects of one library share their
 * state, so the tests that call members by hand begin each pass with Init. A read goes Init,
 * OpenFile, ReadFile, CloseFile, then the getters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "common/com/registry.h"
#include "readers/dm/dm_converter.h"
#include "readers/tools/reader_dump.h"
#include "tests/readers/dm/dm_lines.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::dm {
namespace {

using com::Variant;
namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return dorn::test::dataDir() / "readers" / "dm" / name; }

// Ties a flavour to its ProgID and the ending of its expected files. Several loops over the table
// choose an expectation by testing for one flavour, so a third row would fall into the other
// branch there.
struct Library {
    Flavour flavour;
    const char* progId;
    const char* suffix;
};
const Library kLibraries[] = {{Flavour::Dm, "KelvraDm.KelvraCnvDm", ".dm.expected"},
                              {Flavour::SimaDm, "KelvraSimaDm.KelvraCnvSimaDm", ".simadm.expected"}};

std::string dump(com::IDispatch* reader, const fs::path& file) {
    std::ostringstream out;
    dumpReader(reader, file.string(), out);
    return out.str();
}

// Every element kind, continuation, origin and scale, texts, names, empty and odd files.
TEST(DmConverter, FixturesReadThroughTheProtocol) {
    struct Case {
        const char* file;
        Flavour flavour;
    } cases[] = {{"dm_elements", Flavour::Dm},   {"dm_elements", Flavour::SimaDm}, {"simadm_names", Flavour::SimaDm},
                 {"simadm_names", Flavour::Dm},  {"dm_odd", Flavour::Dm},          {"dm_odd", Flavour::SimaDm},
                 {"dm_empty", Flavour::Dm}};
    for (const auto& c : cases) {
        auto obj = makeDmConverter(c.flavour);
        const char* suffix = c.flavour == Flavour::Dm ? ".dm.expected" : ".simadm.expected";
        EXPECT_EQ(dump(obj.get(), fixture(std::string(c.file) + ".dm")),
                  dorn::test::readFile(fixture(std::string(c.file) + suffix)))
            << c.file << suffix;
    }
}

// Invokes the name as method and property get at once, so the caller need not know which of the
// two a member is. An unknown name returns the lookup's failure and leaves result untouched; after
// Invoke, result is written even if the call failed.
com::HRESULT call(com::IDispatch* d, const char* name, std::vector<Variant> args = {}, Variant* result = nullptr) {
    com::DISPID id = 0;
    com::HRESULT hr = d->GetIDsOfNames(name, id);
    if (com::FAILED(hr)) return hr;
    Variant r;
    hr = d->Invoke(id, com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, args, &r, nullptr);
    if (result) *result = r;
    return hr;
}
// The start value of -999 shows up in the comparison if the conversion writes nothing, where 0
// could pass for a real count.
int32_t number(com::IDispatch* d, const char* name, std::vector<Variant> args = {}) {
    Variant r;
    EXPECT_TRUE(com::SUCCEEDED(call(d, name, std::move(args), &r))) << name;
    int32_t v = -999;
    com::variantTo(r, v);
    return v;
}
// Returns void because the ASSERT macros need it. A failure leaves only this helper, and the
// calling test goes on.
void put(com::IDispatch* d, const char* name, int32_t value) {
    com::DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(name, id), com::S_OK);
    Variant v(value);
    ASSERT_EQ(d->Invoke(id, com::DISPATCH_PROPERTYPUT, std::span<Variant>(&v, 1), nullptr, nullptr), com::S_OK);
}

TEST(DmConverter, FileThatCannotBeOpenedIsAnErrorAndReadsNothing) {
    for (const auto& lib : kLibraries) {
        auto obj = makeDmConverter(lib.flavour);
        ASSERT_EQ(call(obj.get(), "Init"), com::S_OK);
        ASSERT_EQ(call(obj.get(), "OpenFile", {Variant(fixture("dm_elements.dm").string())}), com::S_OK);
        ASSERT_EQ(call(obj.get(), "ReadFile"), com::S_OK);
        ASSERT_EQ(call(obj.get(), "CloseFile"), com::S_OK);
        // Eight layers are loaded first so that the 0 at the end proves Init emptied the tables.
        ASSERT_EQ(number(obj.get(), "GetLayerCount"), 8);
        call(obj.get(), "Init");
        EXPECT_EQ(call(obj.get(), "OpenFile", {Variant((dorn::test::dataDir() / "no-such.dm").string())}),
                  CTL_E_FILENOTFOUND);
        // With no file open ReadFile still succeeds and adds nothing, so only OpenFile tells the
        // caller of the missing file.
        EXPECT_EQ(call(obj.get(), "ReadFile"), com::S_OK);
        EXPECT_EQ(number(obj.get(), "GetLayerCount"), 0);
    }
}

TEST(DmConverter, FileXyTypeIsTheCallersAndInitResetsIt) {
    for (const auto& lib : kLibraries) {
        auto obj = makeDmConverter(lib.flavour);
        call(obj.get(), "Init");
        EXPECT_EQ(number(obj.get(), "GetFileXyType"), 0);
        // Set after Init and before the read: 9 has to survive OpenFile and ReadFile, and the next
        // Init brings back 0.
        put(obj.get(), "SetFileXyType", 9);
        call(obj.get(), "OpenFile", {Variant(fixture("dm_elements.dm").string())});
        call(obj.get(), "ReadFile");
        // Lower case on purpose: member names are found without regard to case.
        EXPECT_EQ(number(obj.get(), "getfilexytype"), 9);
        call(obj.get(), "Init");
        EXPECT_EQ(number(obj.get(), "GetFileXyType"), 0);
    }
}

TEST(DmConverter, StateIsSharedByTheObjectsOfALibrary) {
    for (const auto& lib : kLibraries) {
        auto first = makeDmConverter(lib.flavour);
        auto second = makeDmConverter(lib.flavour);
        call(first.get(), "Init");
        call(first.get(), "OpenFile", {Variant(fixture("simadm_names.dm").string())});
        call(first.get(), "ReadFile");
        call(first.get(), "CloseFile");
        EXPECT_EQ(number(second.get(), "GetLayerCount"), 3);
        // The point element's position is answered at index 0 of its record.
        put(second.get(), "SetCurLayerIndex", 2);
        put(second.get(), "SetCurDataIndex", 0);
        // The selection is shared as well: second chose layer 2 and record 0, and first answers
        // for them.
        EXPECT_EQ(number(first.get(), "GetDataXyCount"), 0);
        Variant x;
        call(first.get(), "GetDataX", {Variant(0)}, &x);
        EXPECT_DOUBLE_EQ(x.r8(), 0.01);
        // Term: SIMA-DM empties its tables, DM keeps them.
        EXPECT_EQ(call(second.get(), "Term"), com::S_FALSE);
        EXPECT_EQ(number(first.get(), "GetLayerCount"), lib.flavour == Flavour::SimaDm ? 0 : 3);
        // The other library is untouched.
        auto other = makeDmConverter(lib.flavour == Flavour::Dm ? Flavour::SimaDm : Flavour::Dm);
        call(other.get(), "Init");
        // In the DM pass the three layers must outlive the other library's Init, which would clear
        // them if both libraries used one state.
        EXPECT_EQ(number(first.get(), "GetLayerCount"), lib.flavour == Flavour::SimaDm ? 0 : 3);
    }
}

// The built libraries, registered in a registry of this test's own.
class RegisteredLibraries : public ::testing::Test {
protected:
    // Runs before each test on a new registry_. If a library does not register, gtest skips the
    // test body.
    void SetUp() override {
        for (const char* lib : {"libKelvraDm.so", "libKelvraSimaDm.so"}) ASSERT_EQ(registry_.regsvr(lib), 0) << lib;
    }
    // Keeps the exit status of the latest command in status_, so check it before the next run
    // overwrites it.
    std::string run(const std::string& cmd) {
        auto r = dorn::test::runCommand(cmd);
        status_ = r.status;
        return r.out;
    }

    // Must stay ahead of dir_, which is bound from it when the members are initialised in order of
    // declaration.
    dorn::test::ScopedRegistry registry_;
    const fs::path& dir_ = registry_.dir();
    int status_ = -1;
};

TEST_F(RegisteredLibraries, CreatedByProgIdTheyServeTheSameAsInProcess) {
    for (const auto& lib : kLibraries) {
        com::ComPtr<com::IDispatch> reader;
        ASSERT_EQ(com::createObject(lib.progId, reader), com::S_OK) << com::lastError();
        EXPECT_EQ(dump(reader.get(), fixture("dm_elements.dm")),
                  dorn::test::readFile(fixture(std::string("dm_elements") + lib.suffix)));
        // The ProgID is matched without regard to case, the class id as well.
        com::ComPtr<com::IDispatch> again;
        std::string lower = lib.progId;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(com::createObject(lower, again), com::S_OK);
        const auto& id = converterIdentity(lib.flavour == Flavour::Dm ? ConverterFamily::Dm : ConverterFamily::SimaDm);
        EXPECT_EQ(com::createObject(id.clsid.toString(), again), com::S_OK);
    }
}

TEST_F(RegisteredLibraries, ReaderdumpPrintsTheFixtures) {
    const std::string tool = (dorn::test::binDir() / "readerdump").string();
    for (const auto& lib : kLibraries) {
        std::string out = run(tool + " " + lib.progId + " " + fixture("simadm_names.dm").string());
        EXPECT_EQ(status_, 0);
        EXPECT_EQ(out, dorn::test::readFile(fixture(std::string("simadm_names") + lib.suffix)));
    }
    // Both failures must show in the exit status: first a file that does not exist, then a ProgID
    // that was not registered.
    run(tool + " KelvraDm.KelvraCnvDm " + (dir_ / "missing.dm").string() + " >/dev/null");
    EXPECT_NE(status_, 0);
    run(tool + " No.Such.Reader x 2>/dev/null");
    EXPECT_NE(status_, 0);
}

// A comsh script reads a fixture member by member; what it prints is what readerdump prints.
TEST_F(RegisteredLibraries, ComshScriptReadsTheSameValues) {
    const std::string comsh = (dorn::test::binDir() / "comsh").string();
    for (const char* lib : {"dm", "simadm"}) {
        std::string out = run("cd " + fixture("").string() + " && " + comsh + " -e " + lib + ".comsh 2>/dev/null");
        EXPECT_EQ(status_, 0);
        EXPECT_EQ(out, dorn::test::readFile(fixture(std::string(lib) + ".comsh.expected"))) << lib;
        std::string dumped = dorn::test::readFile(fixture(std::string("simadm_names.") + lib + ".expected"));
        std::istringstream lines(out);
        int compared = 0;
        for (std::string line; std::getline(lines, line);) {
            std::string value;
            // The text behind a BSTR or R8 tag is the value; lines of other types leave it empty.
            if (line.rfind("BSTR ", 0) == 0) value = line.substr(5);
            else if (line.rfind("R8 ", 0) == 0) value = line.substr(3);
            // Empty strings and zeros are passed over because they would turn up in nearly any
            // dump and prove nothing.
            if (value.empty() || value == "\"\"" || value == "0") continue;
            // A quoted string may stand anywhere in the dump. A number must follow a space or an
            // equals sign, so 2.5 does not count as found inside 12.5.
            bool found = value[0] == '"' ? dumped.find(value) != std::string::npos
                                         : dumped.find(" " + value) != std::string::npos ||
                                               dumped.find("=" + value) != std::string::npos;
            EXPECT_TRUE(found) << lib << ": " << line;
            ++compared;
        }
        // Keeps the loop from passing merely because no line was recognised.
        EXPECT_GE(compared, 10) << lib;
    }
}

}  // namespace
}  // namespace dorn::readers::dm
