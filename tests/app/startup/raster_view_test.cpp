// Rasters loaded by view: which rows are loaded, closed or left alone by a view change.
#include <gtest/gtest.h>

#include <QImage>

#include "app/startup/modGlobal.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modRasterView.h"
#include "tests/app/startup/project_fixture.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;
using modRasterView::Extent;

// Checks the rule for overlapping extents by itself, then drives raster loading against a fake
// host and a scratch copy of the project database. The fixture fixes the zoom and position of the
// map, and its tests add images, rows of T_ラスタ and raster settings before they ask for a load.
// Results are read back as the width of the image in a slot, so 0 stands for an empty slot and
// different image sizes tell files apart. The last test goes through opening a project instead,
// with rows it inserts itself.
TEST(RasterExtent, OverlapNeedsAreaOnBothSides) {
    const Extent a{0, 0, 10, 10};
    struct Case {
        Extent b;
        bool overlaps;
    };
    // An overlap must have width and height: {10,0,20,10} shares only x = 10 with a, and {5,5,5,8}
    // lies inside a but has no width. {15,0,5,10} has its X values reversed and must not be put in
    // order first, since 5 to 15 would overlap.
    const Case cases[] = {
        {{5, 5, 15, 15}, true},   {{10, 0, 20, 10}, false},  // touching along an edge
        {{2, 2, 3, 3}, true},     {{5, 5, 5, 8}, false},     // empty
        {{15, 0, 5, 10}, false},  {{0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(modRasterView::Overlaps(a, c.b), c.overlaps) << c.b.X1 << "," << c.b.X2;
}

namespace {

class RasterView : public ProjectFixture {
protected:
    // Declared first, so it is destroyed after the host and the view.
    test::ScopedRegistry registry;
    FakeHost host;
    modRasterView::RasterView view;
    Extent shown;

    void SetUp() override {
        ProjectFixture::SetUp();
        ASSERT_EQ(registry.regsvr(KV4RASTER_LIBRARY, "-s"), 0);
        // The tests insert rows, so they work on a copy and leave the database in the app folder
        // as it was.
        fs::copy_file(app / "dorn.mdb", work / "r.mdb");
        G::ProjFilePath = (work / "r.kvp").string();
        ASSERT_TRUE(modDB::OpenDb((work / "r.mdb").string(), G::ProjDb, modDB::ConnectString()));
        G::RasterDrawMode = true;
        host.ctrl->put_Zoom(1000);
        host.ctrl->KvrMapJumpToXY(1000, 1000);
        // Needs the zoom and position set above. Screen y grows downwards and map y upwards, so
        // pixel row 100 gives Y1 and row 0 gives Y2.
        shown = {vb::CLng(host.ctrl->KvrGetScreenPosX(0)), vb::CLng(host.ctrl->KvrGetScreenPosY(100)),
                 vb::CLng(host.ctrl->KvrGetScreenPosX(200)), vb::CLng(host.ctrl->KvrGetScreenPosY(0))};
        host.ctrl->KvrInitRast(10);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void image(const std::string& name, int size) {
        QImage img(size, size, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(QString::fromStdString((work / name).string())));
    }
    void row(int no, const std::string& code, const std::string& file, Extent r) {
        G::ProjDb->Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], "
                           "[ImgX1], [ImgY1], [ImgX2], [ImgY2]) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)",
                           {no, code, ".\\" + file, r.X1, r.Y1, r.X2, r.Y2});
    }
    // Entries are appended and counted from 1, so the n-th call makes the setting for code
    // RST000n. Show uses -1 for true, as VB does.
    void setting(bool on, std::int32_t minScale, double maxScale) {
        RasterSettingEntry e;
        e.Name = "r";
        e.Show = on ? -1 : 0;
        e.MinScale = minScale;
        e.MaxScale = vb::Currency::fromDouble(maxScale);
        G::RasterSettings.append(e);
    }
    int width(int slot) {
        // Starts at 0, so a call that writes no size reads as an empty slot.
        std::int32_t w = 0, h = 0;
        host.ctrl->KvrGetRastImgSize(slot, w, h);
        return w;
    }
};

}  // namespace

TEST_F(RasterView, LoadsWhatMeetsTheViewAndTheZoomAndClosesTheRest) {
    const Extent inside{shown.X1 + 10, shown.Y1 + 10, shown.X1 + 50, shown.Y1 + 50};
    image("a.png", 10);
    // Setting 4 exists and is on, so row 4 stays unloaded because of its code alone.
    for (int i = 1; i <= 6; ++i) setting(true, 0, 1e6);
    G::RasterSettings[3].Show = 0;
    G::RasterSettings[5].MinScale = 1000;  // the zoom itself counts as in range
    row(1, "RST0001", "a.png", inside);
    row(2, "RST0002", "a.png", {shown.X2 + 10, shown.Y1, shown.X2 + 50, shown.Y2});  // outside
    row(3, "RST0003", "a.png", inside);                                             // switched off
    row(4, "RST00xx", "a.png", inside);                                             // no setting
    row(5, "RST0005", "a.png", inside);
    row(6, "RST0006", "a.png", {shown.X2, shown.Y1, shown.X2 + 40, shown.Y2});      // touches the edge
    view.SetMap(host);
    EXPECT_EQ(width(1), 10);
    EXPECT_EQ(width(2), 0);
    EXPECT_EQ(width(3), 0);
    EXPECT_EQ(width(4), 0);
    EXPECT_EQ(width(5), 10);
    EXPECT_EQ(width(6), 0);
    EXPECT_EQ(view.LastRasterExtent, shown);
    EXPECT_EQ(view.LastRasterZoom, 1000);

    // The same view again keeps the loaded image; after ClearRect it is loaded afresh.
    image("a.png", 20);
    // The file is now 20 wide, so a width of 10 shows that it was not read again.
    view.SetMap(host);
    EXPECT_EQ(width(1), 10);
    view.ClearRect();
    view.SetMap(host);
    EXPECT_EQ(width(1), 20);
    // Switched off now: closed.
    G::RasterSettings[1].Show = 0;
    // No ClearRect before this call: a changed setting must take effect even when the view has not
    // moved.
    view.SetMap(host);
    EXPECT_EQ(width(1), 0);
}

TEST_F(RasterView, OffModeAndInitRasterMode) {
    image("a.png", 10);
    setting(true, 0, 1e6);
    row(1, "RST0001", "a.png", {shown.X1 + 1, shown.Y1 + 1, shown.X1 + 9, shown.Y1 + 9});
    G::RasterDrawMode = false;
    // Row 1 lies in view and its setting is on, so only the draw mode keeps it out; the 10 slots
    // from SetUp stay too.
    view.SetMap(host);
    modRasterView::InitRasterMode(host, view);
    EXPECT_EQ(width(1), 0);
    EXPECT_EQ(host.ctrl->rasters().count(), 10);
    G::RasterDrawMode = true;
    modRasterView::InitRasterMode(host, view);
    // One row gives 101 slots here and three rows give 103 in the next test: 100 more than the
    // rows.
    EXPECT_EQ(host.ctrl->rasters().count(), 101);
    EXPECT_EQ(width(1), 10);
}

// Loading every raster at opening keeps the n-th row in slot n, so slots and raster
// settings stay in step when an image is missing; loading by view loads none at opening.
TEST_F(RasterView, OpeningLoadsRastersIntoTheSlotsOfTheirRows) {
    // Opening the project below opens this database itself.
    modDB::CloseDb(G::ProjDb);
    image("a.png", 10);
    image("c.png", 30);
    {
        dao::Workspace ws;
        auto db = ws.OpenDatabase(work / "r.mdb", {false, false});
        // gone.png is never written. If its row gave up its slot, the 30 wide image would land in
        // slot 2 instead of 3.
        for (auto [no, file] : std::vector<std::pair<int, std::string>>{{1, "a.png"}, {2, "gone.png"}, {3, "c.png"}})
            db->Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], "
                        "[ImgX1], [ImgY1], [ImgX2], [ImgY2]) VALUES (?, 'RST0001', ?, 0, 0, 10, 10, 0, 10, 10, 0)",
                        {no, ".\\" + file});
        db->Close();
    }
    for (const char* mode : {"0", "1"}) {
        SCOPED_TRACE(mode);
        test::writeFile(work / "r.kvp", "[Project]\r\nName=r\r\nDatum=1\r\nCoodType=9\r\nDBPath=.\\r.mdb\r\n"
                                        "[RasterSetting]\r\nDrawMode=" + std::string(mode) + "\r\n");
        // Both rounds share one control, so it is reset to 5 empty slots; otherwise images and the
        // slot count of round "0" could pass for results of round "1".
        host.ctrl->KvrInit();
        host.ctrl->KvrTermRast();
        host.ctrl->KvrInitRast(5);
        ASSERT_TRUE(modProject::OpenExistingProject("r", (work / "r.kvp").string()));
        EXPECT_EQ(host.ctrl->rasters().count(), 103);
        const bool atOpening = std::string(mode) == "0";
        EXPECT_EQ(width(1), atOpening ? 10 : 0);
        EXPECT_EQ(width(2), 0);
        EXPECT_EQ(width(3), atOpening ? 30 : 0);
        modProject::CloseDocument();
    }
}
