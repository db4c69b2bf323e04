// A host that knows only the library file: registers it, creates the control by ProgID and
// drives it by dispatch id; and a comsh script over a saved file set.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "common/com/dispatch.h"
#include "common/com/registry.h"
#include "mapcontrol/view/control/kelvra4_ids.h"
#include "tests/support/test_paths.h"

#include "mapcontrol/files/file_set.h"

namespace dorn::mapcontrol {
namespace {

using com::SafeArray;
using com::Variant;

// Builds the shell command that registers the library in a registry file of the test's own, so the
// user's registry stays untouched. The shell splits the line at blanks, so both paths must be free
// of them. An exit status of 0 means the library was registered.
std::string regsvr(const std::string& registry, const std::string& lib) {
    return (dorn::test::binDir() / "regsvr").string() + " -s --registry " + registry + " " + lib;
}

TEST(Host, CreatesTheControlByProgIdAndDrivesItByDispatchId) {
    dorn::test::TempDir dir;
    const std::string reg = (dir / "registry.ini").string();
    ASSERT_EQ(std::system(regsvr(reg, KELVRA4_LIBRARY).c_str()), 0);
    // Copied into a string at once, because the setenv below may make the pointer from getenv
    // invalid. The variable has to be set before the ProgID is looked up, since that lookup goes
    // through the registry it names.
    const std::string old = std::getenv("DORN_COM_REGISTRY") ? std::getenv("DORN_COM_REGISTRY") : "";
    setenv("DORN_COM_REGISTRY", reg.c_str(), 1);

    com::Guid clsid;
    ASSERT_EQ(com::clsidFromProgId(kKelvra4ProgId, clsid), com::S_OK);
    EXPECT_EQ(clsid, CLSID_Kelvra4);
    com::ComPtr<com::IDispatch> ctrl;
    ASSERT_EQ(com::createObject(kKelvra4ProgId, ctrl), com::S_OK) << com::lastError();
    {
        // Declared before the sink and the connection, since the sink's lambda holds it by
        // reference. At the end of the block they go in reverse order: connection, sink, then this
        // list.
        std::vector<std::int32_t> zooms;
        auto sink = com::makeObject<com::EventSink>([&](com::DISPID id, std::span<Variant> args) {
            if (id == DISPID_OnZoomChange) zooms.push_back(args[0].i4());
        });
        com::EventConnection conn;
        ASSERT_EQ(com::connectEvents(ctrl.get(), com::Guid{}, sink.get(), conn), com::S_OK);

        // Uses EXPECT, since an ASSERT cannot stand in a lambda that returns a value. After a
        // failed call the test goes on, and the id in the message tells which call it was.
        auto invoke = [&](com::DISPID id, std::vector<Variant> args, std::uint16_t flags = com::DISPATCH_METHOD) {
            Variant r;
            EXPECT_EQ(ctrl->Invoke(id, flags, args, &r, nullptr), com::S_OK) << id;
            return r;
        };
        EXPECT_EQ(invoke(121, {}), Variant(true));                                        // KvrInit
        EXPECT_EQ(invoke(134, {Variant("道路"), Variant(1), Variant(2), Variant(0)}), Variant(true));  // KvrAddLayer
        // The coordinates come as a script host would send them, as arrays of variants with mixed
        // types: whole numbers in x, text such as \"1\" in y, and fractions in z. The control has
        // to convert each one to a number.
        SafeArray xs(com::VT_VARIANT, 3), ys(com::VT_VARIANT, 3), zs(com::VT_VARIANT, 3);
        for (int i = 0; i < 3; ++i) {
            xs[i] = Variant(i * 10);
            ys[i] = Variant(std::to_string(i));
            zs[i] = Variant(0.5);
        }
        // The references passed below point at these variants, so they need names and must live
        // through the call.
        Variant x(xs), y(ys), z(zs);
        EXPECT_EQ(invoke(139, {Variant("道路"), Variant(1), Variant(7), Variant(0), Variant::ref(x), Variant::ref(y),
                               Variant::ref(z)}),
                  Variant(true));                                                          // KvrAddDatEx
        EXPECT_EQ(invoke(192, {Variant("道路"), Variant(1)}), Variant(std::int32_t{1}));  // KvrGetLayDatCnt
        EXPECT_EQ(invoke(195, {Variant("道路"), Variant(1), Variant(0)}), Variant(std::int32_t{7}));
        Variant type, tag, cnt, active;
        // The answers come back through the four references, not through the return value: 3
        // points, and type 2, the one the layer was added with.
        invoke(196, {Variant("道路"), Variant(1), Variant(7), Variant::ref(type), Variant::ref(tag),
                     Variant::ref(cnt), Variant::ref(active)});
        EXPECT_EQ(cnt, Variant(std::int32_t{3}));
        EXPECT_EQ(type, Variant(std::int32_t{2}));

        // A zoom of 0 is out of range and is raised to 1. The event must carry the value taken, 1,
        // not the one asked for, and must come just once.
        invoke(8, {Variant(0)}, com::DISPATCH_PROPERTYPUT);
        EXPECT_EQ(invoke(8, {}, com::DISPATCH_PROPERTYGET), Variant(std::int32_t{1}));
        EXPECT_EQ(zooms, std::vector<std::int32_t>{1});
    }
    // Released after the block has closed the event connection and while the variable still names
    // the test's registry.
    ctrl.reset();
    setenv("DORN_COM_REGISTRY", old.c_str(), 1);
}

// Runs a script and returns what comsh prints. The variable is set for the child process alone,
// and its error output is dropped so that only result lines are compared. If the process cannot be
// started the result is empty, which fails the caller's comparison.
std::string runComsh(const std::string& registry, const std::string& script) {
    const std::string cmd = "DORN_COM_REGISTRY=" + registry + " " + (dorn::test::binDir() / "comsh").string() + " " +
                            script + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

TEST(Host, ComshLoadsCountsAndSavesAFileSet) {
    dorn::test::TempDir dir;
    const std::string reg = (dir / "registry.ini").string();
    ASSERT_EQ(std::system(regsvr(reg, KELVRA4_LIBRARY).c_str()), 0);

    // The set to load: two layers, three data, made with the file writer.
    {
        // Fills a store directly, without the control, so the input files do not depend on the
        // code that is to load them. Each datum is added first and gets its points afterwards.
        CMapDataStore s;
        s.Init();
        ASSERT_TRUE(s.AllocGroup("road", 1, LTypeLine, "", 0, 0, 0));
        ASSERT_TRUE(s.AllocGroup("town", 2, LTypePoint, "", 1, 0, 0));
        const double x[] = {0, 100}, y[] = {0, 50}, z[] = {0, 0};
        for (int id : {1, 2}) {
            ASSERT_TRUE(s.AddDatum("road", 1, id, 0));
            ASSERT_TRUE(s.AddDatumEx("road", 1, id, x, y, z));
        }
        ASSERT_TRUE(s.AddDatum("town", 2, 9, 0));
        ASSERT_TRUE(s.AddDatumPoint("town", 2, 9, 10, 20, 0));
        ASSERT_TRUE(files::WriteDataFileSet(s, (dir / "in.Kvb").string(), "1.10"));
    }
    const std::string in = (dir / "in.Kvb").string(), out = (dir / "out.Kvb").string();
    // Each line of the script but the two creates prints one result, so 12 lines give 10. The
    // second control, d, reads what c saved, which shows that the output can be loaded again. The
    // 9 is the id at index 0 of \"town\".
    dorn::test::writeFile(dir / "script.txt", "c = create KELVRA4.Kelvra4Ctrl.1\n"
                                              "c.KvrInit\n"
                                              "c.KvrGetGFileB(\"" + in + "\")\n"
                                              "c.KvrGetLayDatCnt(\"road\", 1)\n"
                                              "c.KvrGetLayDatCnt(\"town\", 2)\n"
                                              "c.KvrGetDatInfo(\"town\", 2, 0)\n"
                                              "c.KvrPutGFileB(\"" + out + "\", \"1.10\")\n"
                                              "d = create KELVRA4.Kelvra4Ctrl.1\n"
                                              "d.KvrInit\n"
                                              "d.KvrGetGFileB(\"" + out + "\")\n"
                                              "d.KvrGetLayDatCnt(\"road\", 1)\n"
                                              "d.KvrGetLayDatCnt(\"town\", 2)\n");
    EXPECT_EQ(runComsh(reg, (dir / "script.txt").string()),
              "BOOL True\nBOOL True\nI4 2\nI4 1\nI4 9\nBOOL True\nBOOL True\nBOOL True\nI4 2\nI4 1\n");
    // One file name stands for a set of three files. Loading and saving must give back each of
    // them byte for byte, which also catches differences that the counts above would miss.
    for (const char* ext : {".Kvb", ".Kvl", ".Kvi"})
        EXPECT_EQ(dorn::test::readFile(dir / (std::string("in") + ext)),
                  dorn::test::readFile(dir / (std::string("out") + ext)))
            << ext;
}

}  // namespace
}  // namespace dorn::mapcontrol
