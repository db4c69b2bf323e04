// The program start with settings files and the system database that are not what they
// should be: each message names the file, and the start goes on wherever defaults serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "app/startup/modMain.h"
#include "common/ui/messagebox.h"
#include "tests/app/mainwindow/program_folder.h"

namespace dorn::modMain {
namespace {

namespace fs = std::filesystem;

// For each case a fresh program folder is made, one thing in it is spoiled, and Main runs against
// it. The outcome is judged by the start result, by whether the callback ran, and by the first
// message box.
TEST(ProgramStartFiles, EachMessageNamesItsFile) {
    struct Case {
        const char* name;
        std::function<void(const test::ProgramFolder&)> spoil;
        StartResult result;
        std::string text;  // "{dir}" stands for the program folder
    };
    const Case cases[] = {
        {"settings file that is a folder",
         [](const test::ProgramFolder& d) {
             // The file has to go first, because a folder cannot be created under a name that a
             // file still holds.
             fs::remove(d / "dornsys.ini");
             fs::create_directories(d / "dornsys.ini" / "sub");
         },
         StartResult::Started,
         "{dir}/dornsys.ini はファイルではないため、設定を読み書きできません。\r\n既定の設定で起動します。"},
        {"template that is a folder", [](const test::ProgramFolder& d) {
             fs::remove(d / "dorn.ini");
             fs::create_directories(d / "dorn.ini");
         },
         StartResult::Refused, "{dir}/dorn.iniはファイルではありません。"},
        {"work folder that cannot be made",
         [](const test::ProgramFolder& d) { test::writeFile(d / "dornsys.ini", "[Kelvra]\r\nPrintImg=.\\line.dat\\img\r\n"); },
         StartResult::Started,
         "フォルダを作成できません。({dir}/line.dat/)\r\n({dir}/dornsys.ini の [Kelvra] PrintImg が決める作業フォルダ)(75)"},
        {"system database of another format",
         [](const test::ProgramFolder& d) { test::writeFile(d / "dornsys.mdb", std::string(4096, 'x')); },
         StartResult::Started, "データベースの形式が正しくありません。({dir}/dornsys.mdb)(3343)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramFolder dir;
        c.spoil(dir);
        std::string expected = c.text;
        // One text may hold the mark twice, as the work folder message does, so the search repeats
        // until none is left. The 5 is the length of "{dir}".
        for (auto p = expected.find("{dir}"); p != std::string::npos; p = expected.find("{dir}"))
            expected.replace(p, 5, dir.str());
        // The recorder must exist before Main runs so that the boxes raised during the start are
        // there to read afterwards.
        ui::MessageBoxRecorder boxes;
        bool shown = false;
        EXPECT_EQ(Main("", [&] { shown = true; }), c.result);
        // Main runs again in this same process for the next case, so the lock is given back before
        // the loop goes round.
        ReleaseInstanceLock();
        EXPECT_EQ(shown, c.result == StartResult::Started);
        // Guards the index below. Further boxes are allowed, and their text is not compared.
        ASSERT_FALSE(boxes.boxes().empty());
        EXPECT_EQ(boxes.boxes()[0].text, expected);
        // The database and workspace are globals that would carry over into the next case. They
        // are let go while the program folder still exists, the database ahead of its workspace.
        modDB::CloseDb(modGlobal::SystemDb);
        modGlobal::DbWorkspace.reset();
    }
}

}  // namespace
}  // namespace dorn::modMain
