// A host that knows only the library file: registers it, creates the control by ProgID and
// drives it by dispatch id, as the main program's picture-list window does; and a comsh
// script that walks the members by name.

#include <filesystem>

#include "common/com/registry.h"
#include "picturelist/filmo2_ids.h"
#include "picturelist/ifilmo2.h"
#include "tests/picturelist/filmo2_fixture.h"
#include "tests/support/com_registry.h"

namespace dorn::picturelist::test {
namespace {

using com::Variant;

// Two tests use the library from outside: one calls the control in process through IDispatch, the
// other runs the comsh program and compares its standard output with a stored file. Both register
// FILMO2_LIBRARY in a ScopedRegistry first, since the lookup by ProgID needs that entry. The first
// then resolves the ProgID, creates the object, invokes members, and releases it before unused
// libraries are freed.
TEST_F(Filmo2Test, HostCreatesTheControlByProgIdAndCallsFileClearAndFileAddById) {
    dorn::test::ScopedRegistry reg;
    ASSERT_EQ(reg.regsvr(FILMO2_LIBRARY), 0);
    com::Guid clsid;
    ASSERT_EQ(com::clsidFromProgId(kFilmo2ProgId, clsid), com::S_OK);
    EXPECT_EQ(clsid, CLSID_Filmo2);

    const std::string a = image("a.jpg", 300, 200), b = image("b.png");
    com::ComPtr<com::IDispatch> ctrl;
    ASSERT_EQ(com::createObject(kFilmo2ProgId, ctrl), com::S_OK) << com::lastError();
    {
        // A failed call prints its id in hex and the test goes on, because EXPECT_EQ does not
        // leave the lambda.
        auto invoke = [&](com::DISPID id, std::vector<Variant> args, std::uint16_t flags = com::DISPATCH_METHOD) {
            Variant r;
            EXPECT_EQ(ctrl->Invoke(id, flags, args, &r, nullptr), com::S_OK) << std::hex << id;
            return r;
        };
        invoke(DISPID_ImgWidth, {Variant(200)}, com::DISPATCH_PROPERTYPUT);
        invoke(DISPID_ImgHeight, {Variant(200)}, com::DISPATCH_PROPERTYPUT);
        invoke(0x60030030, {});                                                   // FileClear
        EXPECT_EQ(invoke(0x6003002C, {Variant(a), Variant("正面")}), Variant(std::int32_t{0}));  // FileAdd
        EXPECT_EQ(invoke(0x6003002C, {Variant(b), Variant("側面")}), Variant(std::int32_t{0}));
        EXPECT_EQ(invoke(DISPID_FileCount, {}, com::DISPATCH_PROPERTYGET), Variant(std::int16_t{2}));
        // Positions count from 1 in the order of adding, so a.jpg is 1 and b.png is 2.
        EXPECT_EQ(invoke(DISPID_FileTitle, {Variant(std::int16_t{1})}, com::DISPATCH_PROPERTYGET), Variant("正面"));
        EXPECT_EQ(invoke(DISPID_ImageFlag, {Variant(std::int16_t{2})}, com::DISPATCH_PROPERTYGET), Variant(true));
        invoke(0x60030030, {});
        EXPECT_EQ(invoke(DISPID_FileCount, {}, com::DISPATCH_PROPERTYGET), Variant(std::int16_t{0}));

        // The typed face reaches the same control.
        auto typed = com::queryInterface<IFilmo2>(ctrl.get(), IID_IFilmo2);
        ASSERT_TRUE(typed);
        EXPECT_EQ(typed->FileAdd(a), 0);
        EXPECT_EQ(typed->get_FileCount(), 1);
        ASSERT_NE(typed->widget(), nullptr);
        // The width was put by dispatch id, so reading 200 here shows that both interfaces share
        // one state.
        EXPECT_EQ(typed->get_ImgWidth(), 200);
    }
    // The inner block has already released the typed pointer, so this drops the test's last
    // reference before the libraries are freed.
    ctrl.reset();
    com::freeUnusedLibraries();
}

TEST_F(Filmo2Test, ComshWalksTheMembersByName) {
    dorn::test::ScopedRegistry reg;
    ASSERT_EQ(reg.regsvr(FILMO2_LIBRARY), 0);
    image("a.png", 80, 60, Qt::red);
    image("b.png", 80, 60, Qt::blue);
    textFile("notes.txt");
    const std::string script = (dorn::test::dataDir() / "picturelist" / "members.comsh").string();
    // The shell enters dir_ first so that relative names in the script resolve there, and comsh
    // gets the scoped registry through its environment. Error output is dropped, so only standard
    // output is compared.
    const auto run = dorn::test::runCommand("cd '" + dir_.path().string() + "' && DORN_COM_REGISTRY='" +
                                            reg.file().string() + "' '" + (dorn::test::binDir() / "comsh").string() +
                                            "' -e '" + script + "' 2>/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, dorn::test::readFile(dorn::test::dataDir() / "picturelist" / "members.out"));
    // The test itself makes no copy files, so they must come from the script; 80 × 60 is the size
    // of both source images.
    const QImage copy(QString::fromStdString((dir_ / "copy.bmp").string()));
    EXPECT_EQ(copy.size(), QSize(80, 60));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "copy.png"));
}

}  // namespace
}  // namespace dorn::picturelist::test
