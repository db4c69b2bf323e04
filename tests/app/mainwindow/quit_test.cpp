// The program put together as its start does, window and wiring, with a project opened from
// the command line, and its quit through the window's close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <memory>

#include "app/main/wiring.h"
#include "app/mainwindow/frmMain.h"
#include "app/startup/main_services.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "app/startup/modMain.h"
#include "app/startup/project/modProject.h"
#include "common/dao/dao.h"
#include "common/text/cp932.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/app/mainwindow/program_folder.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace dorn {
namespace {

using test::ProgramFolder;

// The program as it starts with a project holding a raster group, and its quit through the
// window's close: nothing reaches for the project after it is closed.
TEST(ProgramQuit, AProjectWithARasterGroupQuitsSilently) {
    // Each case runs the whole start and quit once with its own DrawMode. With "0" the raster must
    // already be on the map after the open, so its size is read back; with "1" that check is left
    // out.
    struct Case {
        const char* name;
        const char* drawMode;  // RasterSetting/DrawMode
    } cases[] = {{"rasters loaded at the open", "0"}, {"rasters by view", "1"}};
    // Registered once, ahead of the loop, so the raster library is there before either case builds
    // its window.
    test::ScopedRegistry registry;
    ASSERT_EQ(registry.regsvr(KV4RASTER_LIBRARY, "-s"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder dir;
        // These copies have to be in the folder before Main runs, since the start opens databases
        // from there.
        for (const char* f : {"dorn.mdb", "dornsys.mdb"}) std::filesystem::copy_file(test::binDir() / f, dir / f);
        const std::filesystem::path folder = dir / "写真";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(test::binDir() / "dorn.mdb", folder / "写真.mdb");
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture is 4 x 3 pixels, the size the image corners in the INSERT and the size check
        // after the open both rely on.
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / "a.png").string())));
        {
            // The block closes the database and the workspace before the program opens the same
            // file itself.
            dao::Workspace ws;
            dao::OpenOptions alone;
            alone.joinWorkspaceTransactions = false;
            auto db = ws.OpenDatabase(folder / "写真.mdb", alone);
            // The map corners (0,0)-(40,30) are paired with the image corners (0,3)-(4,0). One
            // pixel thus covers 10 map units, and the image row runs from 3 down to 0 while the
            // map's Y rises.
            db->Execute("INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], "
                        "[ImgX1], [ImgY1], [ImgX2], [ImgY2]) VALUES (1, 'RST0001', '.\\a.png', 0, 0, 40, 30, 0, 3, 4, 0)");
            db->Close();
            ws.Close();
        }
        const std::string kvp = (folder / "写真.kvp").string();
        // The project text is turned from UTF-8 into CP932 before it is written. It defines one
        // raster group, through the keys ending in 1, which is why UBound is expected to be 1
        // after the open.
        test::writeFile(kvp, *text::utf8ToCp932(std::string("[Project]\r\nName=写真\r\nDBPath=.\\写真.mdb\r\nCoodType=9\r\n"
                                                            "Datum=1\r\nMaxGroupNo=0\r\n[MainWindow]\r\nTitle=Dorn\r\n"
                                                            "[RasterSetting]\r\nDrawMode=") +
                                                c.drawMode +
                                                "\r\nShow1=1\r\nName1=航空写真\r\nMinScale1=1\r\nMaxScale1=200000\r\n"));

        ui::MessageBoxRecorder rec;
        // Both pointers live outside the callback because the window must outlast Main. The wiring
        // is declared second, so a failed ASSERT that leaves early still destroys it before the
        // window it was made from.
        std::unique_ptr<mainwindow::frmMain> w;
        std::unique_ptr<ProgramWiring> wiring;
        MainServices* before = nullptr;
        ASSERT_EQ(modMain::Main(kvp,
                                [&] {
                                    // As the program's main puts it together.
                                    w = std::make_unique<mainwindow::frmMain>();
                                    // The services that were set before are kept so they can be
                                    // put back at the end of the case.
                                    before = SetServices(w.get());
                                    w->Load();
                                    wiring = WireProgram(*w);
                                    w->FileOpenNew(modMain::CommandLine());
                                    w->showLayerPane();
                                    w->show();
                                }),
                  modMain::StartResult::Started);
        QApplication::processEvents();
        EXPECT_TRUE(modProject::IsProjectOpen());
        EXPECT_EQ(modGlobal::RasterSettings.UBound(), 1);
        if (c.drawMode == std::string("0")) {
            std::int32_t width = 0, height = 0;
            w->control()->KvrGetRastImgSize(1, width, height);
            EXPECT_EQ(std::pair(width, height), std::pair(4, 3)) << "the raster is on the map";
        }
        // The text after << is evaluated only when the check fails, so front() is reached only if
        // there is a box.
        EXPECT_TRUE(rec.boxes().empty()) << rec.boxes().front().text;

        // The recorder is still in place here, so a box raised by the close itself or by the
        // events run after it fails the test.
        EXPECT_TRUE(w->close());
        QApplication::processEvents();
        for (const auto& box : rec.boxes()) ADD_FAILURE() << box.text;
        EXPECT_FALSE(modGlobal::ProjDb);

        // The wiring was built from the window and so goes before it.
        wiring.reset();
        w.reset();
        SetServices(before);
        modMain::ReleaseInstanceLock();
        // These globals outlive the case. The second case has to find the lock free and the lists
        // empty, and the database has to be closed while its temporary folder still exists.
        modDB::CloseDb(modGlobal::SystemDb);
        modGlobal::RasterSettings.reset();
        modGlobal::Layers.reset();
        modGlobal::RasterDrawMode = false;
        modGlobal::ProjFilePath.clear();
    }
}

}  // namespace
}  // namespace dorn
