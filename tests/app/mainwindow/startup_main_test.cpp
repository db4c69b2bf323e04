// The program start: the command-line check, the files it needs, the program-folder paths,
// one instance only.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include "app/startup/modMain.h"
#include "common/ui/messagebox.h"
#include "tests/app/mainwindow/program_folder.h"

namespace dorn::modMain {
namespace {

using test::ProgramFolder;

// Runs the program's start in temporary program folders and checks its result, whether the show
// callback ran and which message boxes came up. runMain wraps one start and gives the instance
// lock back afterwards, so that one run does not make the next a second instance. The two
// second-instance tests hold the lock on purpose, once through a QLockFile in this process and
// once through a real running program. The last two tests call the path and font helpers directly
// and need no program folder.
struct MainRun {
    StartResult result;
    bool shown;
    std::vector<ui::MessageBoxRequest> boxes;
};

// The recorder lives only for this call, so its boxes are copied into the result. The lock is
// released whatever Main returned; a lock left held would get in the way of the next start.
MainRun runMain(const std::string& commandLine) {
    ui::MessageBoxRecorder rec;
    bool shown = false;
    const auto r = Main(commandLine, [&] { shown = true; });
    MainRun run{r, shown, rec.boxes()};
    ReleaseInstanceLock();
    return run;
}

// Each row gets a fresh folder, one start and one expected outcome. A row with a text must be
// refused with exactly that box, and a row without one must start.
TEST(ProgramStart, RefusesWhatItCannotOpenAndNamesTheMissingFile) {
    struct Case {
        const char* name;
        bool lineDat, templateIni;
        std::string commandLine;  // "{dir}" stands for the program folder
        std::string text;         // the one box shown; empty: none
        std::string title;
    };
    // The rows also fix the order of the checks. With both line.dat and dorn.ini missing only
    // line.dat is named, and with none.sim on the command line as well, the box is about none.sim,
    // so the command line is checked before the needed files.
    const Case cases[] = {
        {"missing line.dat", false, true, "", "{dir}/line.datがありません。", "KELVRA"},
        {"missing template", true, false, "", "{dir}/dorn.iniがありません。", "KELVRA"},
        {"both missing: line.dat only", false, false, "", "{dir}/line.datがありません。", "KELVRA"},
        {"missing file before any other check", false, false, "{dir}/none.sim",
         "起動に失敗しました。\r\n{dir}/none.sim\r\nが見つかりません。", "ｴﾗｰ"},
        {"existing file of no known kind", true, true, "{dir}/line.dat",
         "起動に失敗しました。\r\n{dir}/line.dat\r\nは開くことのできない種類のファイルです。", "ｴﾗｰ"},
        {"folder of no known kind", true, true, "\"{dir}/bmp\"",
         "起動に失敗しました。\r\n{dir}/bmp\r\nは取り込める種類のフォルダではありません（フォルダ名で種類を判定します）。", "ｴﾗｰ"},
        {"missing, relative to the program folder", true, true, ".\\none.sim",
         "起動に失敗しました。\r\n{dir}/none.sim\r\nが見つかりません。", "ｴﾗｰ"},
        {"empty command line", true, true, "", "", ""},
        {"quoted path of a known kind", true, true, "\"{dir}/a b.sim\"", "", ""},
        {"relative to the program folder", true, true, ".\\a b.sim", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder dir(c.lineDat, c.templateIni);
        // Made for every row, though only some name it. The space in the name shows that a path is
        // taken whole, with quotes as well as without them.
        test::writeFile(dir / "a b.sim", "G00,01,site,\r\n");
        std::filesystem::create_directories(dir / "bmp");
        auto fill = [&](std::string s) {
            // Replaces the five characters of "{dir}" until none is left, searching from the front
            // each time. It serves both the command line and the expected text, so the two name
            // the same folder.
            for (auto p = s.find("{dir}"); p != std::string::npos; p = s.find("{dir}")) s.replace(p, 5, dir.str());
            return s;
        };
        const MainRun run = runMain(fill(c.commandLine));
        // An empty text marks the rows that must start.
        if (c.text.empty()) {
            EXPECT_EQ(run.result, StartResult::Started);
            EXPECT_TRUE(run.shown);
            // Only the missing system database is reported; the start goes on without it.
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_NE(run.boxes[0].text.find("dornsys.mdb"), std::string::npos);
            // ProgramFolder makes no dornsys.mdb, so even a good start raises one box and leaves
            // this handle empty.
            EXPECT_FALSE(modGlobal::SystemDb);
        } else {
            EXPECT_EQ(run.result, StartResult::Refused);
            EXPECT_FALSE(run.shown);
            // An ASSERT, because the lines below read the first box.
            ASSERT_EQ(run.boxes.size(), 1u);
            EXPECT_EQ(run.boxes[0].text, fill(c.text));
            EXPECT_EQ(run.boxes[0].title, c.title);
            // The style is a set of bits. Masking it checks the critical icon and leaves other
            // flags free.
            EXPECT_EQ(run.boxes[0].style & ui::Critical, ui::Critical);
        }
    }
}

// The first start must hold the lock against a rival. Then the roles are swapped: the rival takes
// the lock and a further start has to give way without a box and without calling its callback.
TEST(ProgramStart, ASecondInstanceEndsSilently) {
    ProgramFolder dir;
    ui::MessageBoxRecorder rec;
    int shown = 0;
    ASSERT_EQ(Main("", [&] { ++shown; }), StartResult::Started);
    ASSERT_TRUE(HoldsInstanceLock());
    // The first start reported the missing system database. Dropping that box lets the final check
    // speak for the second start alone.
    rec.clear();
    // Another process of the same program folder and user.
    QLockFile other(QString::fromStdString((dir / (".dorn-" + std::to_string(::getuid()) + ".lock")).string()));
    EXPECT_FALSE(other.tryLock(0));
    ReleaseInstanceLock();
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_EQ(Main("", [&] { ++shown; }), StartResult::SecondInstance);
    // Still 1 from the first start; the second never reached its callback.
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(rec.boxes().empty());
    other.unlock();
}

// The real program twice in one program folder: the second ends at once, shows nothing.
TEST(ProgramStart, ASecondProcessEndsSilently) {
    test::TempDir dir;
    // The program is copied so that its own folder is the temporary one. Both processes run this
    // copy and so meet at the same lock file.
    std::filesystem::copy_file(test::binDir() / "Dorn", dir / "Dorn");
    test::writeFile(dir / "line.dat", test::readFile(test::dataDir() / ".." / ".." / "data" / "line.dat"));
    test::writeFile(dir / "dorn.ini", "[Project]\r\nName=\r\n");
    test::writeFile(dir / "dornsys.ini", "[Kelvra]\r\nPrintImg=.\\\r\n");
    test::writeFile(dir / "dornsys.mdb", "");
    auto env = QProcessEnvironment::systemEnvironment();
    // Lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString exe = QString::fromStdString((dir / "Dorn").string());
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    const auto lock = dir / (".dorn-" + std::to_string(::getuid()) + ".lock");
    // Waits up to 10 seconds for the lock file, looking every 20 ms. Started sooner, the second
    // process could win the lock and the roles would be reversed.
    QElapsedTimer t;
    t.start();
    while (!std::filesystem::exists(lock) && t.elapsed() < 10000) QThread::msleep(20);
    ASSERT_TRUE(std::filesystem::exists(lock));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(5000));  // a box or a window would keep it running
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The second start must not have disturbed the first.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    // Waits for the process to be gone before the temporary folder is removed.
    first.waitForFinished(5000);
}

// Leftovers are planted first, a marker file with content and one entry in each list, to show that
// a start clears them instead of building on them.
TEST(ProgramStart, PreparesTheFoldersAndTheMarkerFile) {
    ProgramFolder dir;
    std::filesystem::create_directories(dir / "temp");
    test::writeFile(dir / "temp" / kMarkerFileName, "user data");
    modGlobal::Layers.append(LayerEntry{});
    modGlobal::RasterSettings.append(RasterSettingEntry{});
    ASSERT_EQ(runMain("").result, StartResult::Started);
    EXPECT_EQ(modGlobal::BmpDir, dir.str() + "/bmp/");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "bmp"));
    // The folder's dornsys.ini sets PrintImg to ".\", which resolves to the program folder itself.
    EXPECT_EQ(modGlobal::PrintImgDir, dir.str() + "/");
    // With an empty command line the project path falls back to the template dorn.ini.
    EXPECT_EQ(modGlobal::ProjFilePath, dir.str() + "/dorn.ini");
    // Recreated empty at every start.
    EXPECT_EQ(test::readFile(dir / "temp" / kMarkerFileName), "");
    // UBound counts from 1 here, so 0 means an empty list.
    EXPECT_EQ(modGlobal::Layers.UBound(), 0);
    EXPECT_EQ(modGlobal::RasterSettings.UBound(), 0);
    EXPECT_TRUE(modGlobal::DbWorkspace);
}

// A setting that begins with a dot is taken from the folder of the ini file and tidied:
// "./a/../img" beside /p/dornsys.ini gives "/p/img/". A bare "rel" stays relative. Each result
// ends in exactly one slash.
TEST(ProgramStart, PrintImageFolder) {
    const std::string ini = "/p/dornsys.ini";
    struct Case {
        std::string setting, dir;
    } cases[] = {
        {".\\img", "/p/img/"},       {".\\img\\", "/p/img/"}, {"./a/../img", "/p/img/"},
        {"/abs/x", "/abs/x/"},       {"/abs/x/", "/abs/x/"},  {"rel", "rel/"},
        {"", "/p/"},  // an empty setting never means the file-system root
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePrintImgDir(c.setting, ini), c.dir) << c.setting;
}

// Names that already start with "@" are kept in their order and the others dropped. Without such
// names, each font the predicate accepts gets an "@" in front. If that finds nothing either, the
// list holds one empty string and is not itself empty.
TEST(ProgramStart, VerticalFontNames) {
    auto none = [](const std::string&) { return false; };
    EXPECT_EQ(CollectVerticalFontNames({"Sans", "Serif"}, none), std::vector<std::string>{""});
    EXPECT_EQ(CollectVerticalFontNames({}, none), std::vector<std::string>{""});
    EXPECT_EQ(CollectVerticalFontNames({"@A", "B", "@C"}, none), (std::vector<std::string>{"@A", "@C"}));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    auto japanese = [](const std::string& f) { return f.rfind("IPA", 0) == 0; };
    EXPECT_EQ(CollectVerticalFontNames({"DejaVu Sans", "IPAGothic", "IPAMincho"}, japanese),
              (std::vector<std::string>{"@IPAGothic", "@IPAMincho"}));
}

}  // namespace
}  // namespace dorn::modMain
