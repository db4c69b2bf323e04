// Opening a project where it is not what it seems: a copy of a whole project folder, a
// project another Dorn has open, a stored name or value no save can take, a project file
// that is a folder. The project opened must never write into another project's files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "app/import/modImport.h"
#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/modFunc.h"
#include "app/startup/modMain.h"
#include "app/startup/project/modProject.h"
#include "app/startup/project/modProjectCommands.h"
#include "app/startup/project/project_lock.h"
#include "app/startup/project_file.h"
#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "mapcontrol/files/file_set.h"
#include "tests/app/startup/project_fixture.h"

using namespace dorn;
using namespace dorn::testing;

namespace {

const char* kChildVar = "DORN_OPEN_CHILD";
// What the box of a map body that is not there, and of one that cannot be read, says next.
const std::string kMapMissing =
    "ファイルが見つからないため、地図データなしで開きます。保存しても地図データのファイルは変更しません。";
const std::string kMapUnreadable = "ファイルが壊れているか読み取れないため、プロジェクトを開けません。";

class ProjectOpen : public ProjectFixture {
public:
    FakeHost host;

    // A saved project <name>.kvp in folder with one feature and its attribute row.
    fs::path makeSaved(const fs::path& folder, const std::string& name = "町") {
        fs::create_directories(folder);
        const fs::path kvp = folder / (name + ".kvp");
        EXPECT_TRUE(modProject::CreateProject(name, kvp.string(), 9, 1));
        if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
        G::ProjFilePath = kvp.string();
        addFeature(1);
        dorn::SetModified(true);
        EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
        return kvp;
    }
    // A saved project k.kvp in folder with two figures, opened and saved once more so that every
    // later plain save writes its set byte for byte, its key KVFile=.\k.kvb replaced by line.
    fs::path makeKeyed(const fs::path& folder, const std::string& line) {
        const fs::path kvp = makeSaved(folder, "k");
        addFeature(2);
        EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        EXPECT_TRUE(open(kvp)) << lastBox();
        EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        std::string file = test::readFile(kvp);
        const std::string stored = "KVFile=.\\k.kvb";
        const std::size_t at = file.find(stored);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos) file.replace(at, stored.size(), line);
        test::writeFile(kvp, file);
        return kvp;
    }
    // Another project k.kvp, of seven figures, in folder: what a working folder may hold.
    void makeAnother(const fs::path& folder) {
        makeSaved(folder, "k");
        for (std::int32_t id = 2; id <= 7; ++id) addFeature(id);
        EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
    }
    void addFeature(std::int32_t id) {
        host.map().KvrAddLayer("EDIT0001", 1, 1, 10);
        std::vector<double> x{100.0 + id}, y{200.0}, z{0};
        ASSERT_TRUE(host.map().KvrAddDatEx("EDIT0001", 1, id, 0, x, y, z));
        G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID]) VALUES (1, ?)", {dao::Value(id)});
        dorn::SetModified(true);
    }
    void close() {
        modProject::CloseDocument();
        host.InitMapControl();
        boxes.clear();
    }
    bool open(const fs::path& kvp) { return modProject::OpenExistingProject("", kvp.string()); }
    static std::vector<std::string> rows(const fs::path& db) {
        return onDisk(db, "SELECT [DatID] FROM [A_EDIT0001] ORDER BY [DatID]");
    }
    std::string lastBox() const { return boxes.boxes().empty() ? std::string() : boxes.boxes().back().text; }
    // A saved project 町.kvp in folder whose layer holds figures one-point figures.
    fs::path makeFigures(const fs::path& folder, int figures) {
        fs::create_directories(folder);
        const fs::path kvp = folder / "町.kvp";
        EXPECT_TRUE(modProject::CreateProject("町", kvp.string(), 9, 1));
        if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
        G::ProjFilePath = kvp.string();
        for (int id = 1; id <= figures; ++id) addFeature(id);
        EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        return kvp;
    }
    std::int32_t figuresOpen() {
        std::int32_t figures = 0;
        for (std::int32_t g = 0; g <= 1; ++g) figures += host.map().KvrGetLayDatCnt("EDIT0001", g);
        return figures;
    }
    static std::string dbPathOf(const fs::path& kvp) { return modFunc::ReadIniValue(kvp.string(), "Project", "DBPath"); }
};

}  // namespace

// A whole project folder copied (a backup, a colleague's copy) and edited: the copy's rows go
// into the copy's database, the original is never written.
TEST_F(ProjectOpen, ACopiedFolderSavesIntoItsOwnDatabase) {
    struct Case {
        const char* name;
        bool storedFull;  // the project file holds its database's full path, as older projects do
    } cases[] = {{"created here", false}, {"stored with the full path", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path original = work / c.name / "元";
        const fs::path copy = work / c.name / "写し";
        const fs::path kvp = makeSaved(original);
        EXPECT_EQ(dbPathOf(kvp), ".\\町.mdb");
        close();
        if (c.storedFull) modFunc::WriteIniValue(kvp.string(), "Project", "DBPath", (original / "町.mdb").string());
        fs::copy(original, copy, fs::copy_options::recursive);
        const auto before = snapshot(original);

        ASSERT_TRUE(open(copy / "町.kvp")) << lastBox();
        if (c.storedFull) {
            // Said once, naming both.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_NE(lastBox().find((original / "町.mdb").string()), std::string::npos) << lastBox();
            EXPECT_NE(lastBox().find((copy / "町.mdb").string()), std::string::npos) << lastBox();
        } else {
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        }
        addFeature(2);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        EXPECT_EQ(rows(copy / "町.mdb"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(dbPathOf(copy / "町.kvp"), ".\\町.mdb");
        close();
        EXPECT_EQ(snapshot(original), before);
        EXPECT_EQ(rows(original / "町.mdb"), (std::vector<std::string>{"1"}));

        // Once saved, the copy names its own database: nothing more to say.
        ASSERT_TRUE(open(copy / "町.kvp"));
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
        close();
    }

    // A full path to another folder with no database of that name beside the project file
    // is the project's database as stored, and the user is told where it is.
    const fs::path elsewhere = work / "別" / "共有.kvp";
    const fs::path kvp = makeSaved(work / "共有元", "共有");
    close();
    fs::create_directories(elsewhere.parent_path());
    fs::copy_file(kvp, elsewhere);
    modFunc::WriteIniValue(elsewhere.string(), "Project", "DBPath", (work / "共有元" / "共有.mdb").string());
    ASSERT_TRUE(open(elsewhere)) << lastBox();
    // Told where its database is; its rows are there, its map data is not: told as well, as
    // the open goes on.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_NE(boxes.boxes().front().text.find((work / "共有元" / "共有.mdb").string()), std::string::npos)
        << boxes.boxes().front().text;
    EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + (elsewhere.parent_path() / "共有.Kvb").string() + ")\n" +
                             kMapMissing);
    EXPECT_EQ(G::ProjDb->Name(), (work / "共有元" / "共有.mdb").string());
}

// A key edited to lead out of the project's folder ("..\outside\..."), or a full path
// elsewhere, is treated alike for the database and the map data: the file beside the
// project is preferred, the user is told where the other one is, and a save writes nothing
// into the other folder unless the user was told it would.
TEST_F(ProjectOpen, APathOutOfTheProjectsFolderIsToldAndNothingIsWrittenThereUntold) {
    struct Case {
        const char* name;
        const char* key;
        bool fullPath;      // the value names the other folder's file by its full path
        bool besideToo;     // a file of that name lies beside the project file
        std::string opens;  // the database file, or the map's figures in EDIT0001, the open takes
        std::vector<std::string> told;  // lines of the one box; {} for none
        const char* storedAfterSave;    // the key after a save; nullptr: no save (it writes where told)
        const char* asWritten = nullptr;  // the value, in place of the one the case builds
    } cases[] = {
        {"database beside", "DBPath", false, true, "p/o.mdb",
         {"プロジェクトファイルに書かれたデータベースは別のフォルダのものです。", "{out}/o.mdb",
          "プロジェクトと同じフォルダのデータベースを開きます。", "{p}/o.mdb"},
         ".\\o.mdb"},
        {"database elsewhere only", "DBPath", false, false, "outside/o.mdb",
         {"プロジェクトファイルに書かれたデータベースは別のフォルダのものです。", "{out}/o.mdb",
          "このデータベースを開きます。保存すると、このデータベースに書き込みます。"},
         nullptr},
        {"map beside", "KVFile", false, true, "1",
         {"プロジェクトファイルに書かれた地図データは別のフォルダのものです。", "{out}/o.kvb",
          "プロジェクトと同じフォルダの地図データを開きます。", "{p}/o.Kvb"},
         ".\\o.Kvb"},
        {"map elsewhere only", "KVFile", false, false, "2",
         {"プロジェクトファイルに書かれた地図データは別のフォルダのものです。", "{out}/o.kvb",
          "この地図データを読み込み、保存はプロジェクトと同じフォルダに書き込みます。", "{p}/o.kvb"},
         ".\\o.kvb"},
        {"map elsewhere by full path", "KVFile", true, false, "2",
         {"プロジェクトファイルに書かれた地図データは別のフォルダのものです。", "{out}/o.kvb",
          "この地図データを読み込み、保存はプロジェクトと同じフォルダに書き込みます。", "{p}/o.kvb"},
         ".\\o.kvb"},
        {"map in a folder of the project", "KVFile", false, false, "1", {}, ".\\sub\\町.kvb"},
        // A set is beside by any member of it, whatever the value's extension.
        {"map beside, named without the body's extension", "KVFile", false, true, "1",
         {"プロジェクトファイルに書かれた地図データは別のフォルダのものです。", "{out}/o",
          "プロジェクトと同じフォルダの地図データを開きます。", "{p}/o.Kvb"},
         ".\\o.Kvb", "..\\outside\\o"},
        // A drive's full path, from the system the project was copied from, leads out.
        {"map beside, named by a drive's full path", "KVFile", true, true, "1",
         {"プロジェクトファイルに書かれた地図データは別のフォルダのものです。", "C:/outside/o.kvb",
          "プロジェクトと同じフォルダの地図データを開きます。", "{p}/o.Kvb"},
         ".\\o.Kvb", "C:\\outside\\o.kvb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path root = work / c.name, p = root / "p", out = root / "outside";
        // The other folder: a project "o" with two figures and a text body beside its set.
        makeSaved(out, "o");
        addFeature(2);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        test::writeFile(out / "o.Kvt", "other\r\n");
        const fs::path kvp = makeSaved(p);
        close();
        // The file beside is the project's own under the other one's name: one figure.
        if (c.besideToo) {
            for (const auto& e : fs::directory_iterator(p))
                if (e.path().stem() == "町" && e.path().extension() != ".kvp")
                    fs::copy_file(e.path(), p / ("o" + e.path().extension().string()));
        }
        std::string value = c.fullPath ? (out / "o").string() : "..\\outside\\o";
        value += c.key == std::string("DBPath") ? ".mdb" : ".kvb";
        if (c.name == std::string("map in a folder of the project")) {
            fs::create_directories(p / "sub");
            for (const auto& e : fs::directory_iterator(p))
                if (e.path().stem() == "町" && e.path().extension().string().starts_with(".Kv"))
                    fs::copy_file(e.path(), p / "sub" / e.path().filename());
            value = ".\\sub\\町.kvb";
        }
        if (c.asWritten) value = c.asWritten;
        modFunc::WriteIniValue(kvp.string(), "Project", c.key, value);
        const auto outBefore = snapshot(out);

        ASSERT_TRUE(open(kvp)) << lastBox();
        std::string told;
        for (std::string line : c.told) {
            for (const auto& [mark, dir] : {std::pair{"{out}", out}, std::pair{"{p}", p}})
                if (line.starts_with(mark)) line = dir.string() + line.substr(std::string(mark).size());
            told += (told.empty() ? "" : "\n") + line;
        }
        EXPECT_EQ(lastBox(), told);
        EXPECT_LE(boxes.boxes().size(), 1u);
        if (c.key == std::string("DBPath"))
            EXPECT_EQ(G::ProjDb->Name(), (root / c.opens).string());
        else
            EXPECT_EQ(std::to_string(host.map().KvrGetLayDatCnt("EDIT0001", 1)), c.opens);
        if (c.storedAfterSave) {
            addFeature(3);
            ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
            EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", c.key), c.storedAfterSave);
            close();
            EXPECT_TRUE(snapshot(out) == outBefore) << "nothing written into the other folder";
            ASSERT_TRUE(open(kvp)) << lastBox();
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        }
        close();
    }
}

// A project file that is not a file says which one and that the project is not opened.
TEST_F(ProjectOpen, WhatIsNoProjectFileIsNamedAndNotOpened) {
    const fs::path folder = work / "フォルダ.kvp";
    fs::create_directories(folder);
    const fs::path pipe = work / "パイプ.kvp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        fs::path file;
        std::string text;
    } cases[] = {
        {folder, folder.string() + " はファイルではなくフォルダです。\nプロジェクトを開けません。"},
        {pipe, pipe.string() + " はファイルではありません。\nプロジェクトを開けません。"},
        {work / "無い.kvp", (work / "無い.kvp").string() + " が見つかりません。\nプロジェクトを開けません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        boxes.clear();
        EXPECT_FALSE(open(c.file));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(lastBox(), c.text);
        EXPECT_FALSE(modProject::IsProjectOpen());
        EXPECT_FALSE(G::ProjDb);
    }
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::is_fifo(pipe));
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A stored name no save could write: told at the open, which goes on under a name that can
// be written, and every save then works.
TEST_F(ProjectOpen, AStoredNameNoSaveCanWriteOpensUnderOneThatCan) {
    const std::string town = *text::utf8ToCp932("町");
    struct Case {
        const char* name;
        std::string stored;              // the raw bytes of the Name key
        std::string prefix, suffix, whole;  // what the name opened under begins and ends with, or is
    } cases[] = {
        {"bytes that are no CP932", town + "\x85\x40" + *text::utf8ToCp932("役場"), "町", "役場", ""},
        {"a lone lead byte at the end", town + "\x82", "町", "", ""},
        {"90 kanji", repeat(town, 90), "", "", repeat("町", 80)},
        {"10 MB", std::string(10 * 1024 * 1024, 'a'), "", "", std::string(80, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path kvp = makeSaved(work / c.name);
        close();
        std::string bytes = test::readFile(kvp);
        const std::string line = "Name=" + town + "\r";
        ASSERT_NE(bytes.find(line), std::string::npos);
        bytes.replace(bytes.find(line), line.size(), "Name=" + c.stored + "\r");
        test::writeFile(kvp, bytes);

        ASSERT_TRUE(open(kvp)) << lastBox();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(lastBox().find("[Project] Name"), std::string::npos) << lastBox();
        EXPECT_NE(lastBox().find(kvp.string()), std::string::npos) << lastBox();
        const std::string opened = G::ProjName;
        EXPECT_EQ(modFunc::ProjectNameProblem(opened), "") << opened;
        EXPECT_TRUE(opened.starts_with(c.prefix) && opened.ends_with(c.suffix)) << opened;
        if (!c.whole.empty()) {
            EXPECT_EQ(opened, c.whole);
        }
        EXPECT_NE(lastBox().find("「" + opened + "」として開きます。"), std::string::npos) << lastBox();

        addFeature(2);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        ASSERT_TRUE(open(kvp));
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_EQ(G::ProjName, opened);
        EXPECT_EQ(rows(kvp.parent_path() / "町.mdb"), (std::vector<std::string>{"1", "2"}));
        close();
    }
}

// The longest name accepted saves whole: its thumbnail and its map data take their file
// names from it, the temporary names of the save included.
TEST_F(ProjectOpen, TheLongestNameANameMayHaveSaves) {
    const std::string longest = repeat("－", static_cast<int>(modFunc::kMaxProjectNameChars));
    EXPECT_EQ(modFunc::ProjectNameProblem(longest), "");
    EXPECT_EQ(modFunc::ProjectNameProblem(longest + "x"), "プロジェクト名は80文字までです。");
    const fs::path kvp = work / "p.kvp";
    ASSERT_TRUE(modProject::CreateProject("p", kvp.string(), 9, 1));
    if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
    G::ProjFilePath = kvp.string();
    modProjInfo::ApplyProjectName(repeat("-", static_cast<int>(modFunc::kMaxProjectNameChars)));  // three bytes each once made safe
    ASSERT_EQ(G::ProjName, longest);
    addFeature(1);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    EXPECT_TRUE(fs::exists(work / (longest + ".bmp")));
    close();
    ASSERT_TRUE(open(kvp));
    EXPECT_EQ(G::ProjName, longest);
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
}

// A value of the project file too large for its key names the key and the file; the view's
// keys open with their default, a key the data depend on keeps the project closed.
TEST_F(ProjectOpen, AValueTooLargeForItsKeyIsNamed) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        bool opens;
        std::string told;  // the line that names the key
    } cases[] = {
        {"Project", "Zoom", "1e308", true, "[Project] Zoom の値 1e308 は大きすぎるため、既定の 10000 を使います。"},
        {"Project", "Zoom", "1e400", true, "[Project] Zoom の値 1e400 は大きすぎるため、既定の 10000 を使います。"},
        {"Project", "CenterX", "1e999", true, "[Project] CenterX の値 1e999 は大きすぎるため、中心は移しません。"},
        {"MainWindow", "ScaleBar", "99999", true, "[MainWindow] ScaleBar の値 99999 は大きすぎるため、既定の 0 を使います。"},
        {"Project", "MinScale", "1e20", true, "[Project] MinScale の値 1e20 は大きすぎるため、既定の 0 を使います。"},
        {"Sheet", "OpenType", "40000", true, "[Sheet] OpenType の値 40000 は大きすぎるため、既定の 0 を使います。"},
        {"Project", "MaxGroupNo", "2147483648", false,
         "プロジェクトファイルの [Project] MaxGroupNo の値 2147483648 は大きすぎるため、プロジェクトを開けません。"},
        // The counter runs up to its own bound, far below the end of its type, and never below 0.
        {"Project", "MaxGroupNo", "2147483647", false,
         "プロジェクトファイルの [Project] MaxGroupNo の値 2147483647 は大きすぎるため、プロジェクトを開けません。"},
        {"Project", "MaxGroupNo", "1000001", false,
         "プロジェクトファイルの [Project] MaxGroupNo の値 1000001 は大きすぎるため、プロジェクトを開けません。"},
        {"Project", "MaxGroupNo", "-1", false,
         "プロジェクトファイルの [Project] MaxGroupNo の値 -1 は小さすぎるため、プロジェクトを開けません。"},
        {"Project", "Datum", "99999", false,
         "プロジェクトファイルの [Project] Datum の値 99999 は大きすぎるため、プロジェクトを開けません。"},
    };
    const fs::path kvp = makeSaved(work / "値");
    close();
    const std::string saved = test::readFile(kvp);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        test::writeFile(kvp, saved);
        modFunc::WriteIniValue(kvp.string(), "Project", "CenterY", "4400000");
        modFunc::WriteIniValue(kvp.string(), c.section, c.key, c.value);
        ProjectView shown;
        EXPECT_EQ(modProject::OpenExistingProject("", kvp.string(), &shown), c.opens);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        if (c.opens) {
            EXPECT_EQ(lastBox(), "プロジェクトファイルの値の一部を読み替えて開きます。(" + kvp.string() + ")\n" + c.told);
            EXPECT_EQ(host.map().get_Zoom(), 10000);
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
            EXPECT_EQ(G::ProjMinScale, 0);
        } else {
            EXPECT_EQ(lastBox(), c.told + "(" + kvp.string() + ")(6)");
            EXPECT_FALSE(modProject::IsProjectOpen());
        }
        close();
    }
}

// A project at the last group number hands it out once: the import after is refused and
// the counter saved as it stands, so the project opens again.
TEST_F(ProjectOpen, TheLastGroupNumberIsHandedOutOnce) {
    int calls = 0;
    struct Unplug {
        ~Unplug() { modImport::RegisterImportProcedure("ImportShapefile", nullptr); }
    } unplug;
    modImport::RegisterImportProcedure("ImportShapefile", [&](modImport::ImportRequest& r) {
        ++calls;
        r.map.KvrAddLayer("SHP0001", r.group, 1, 300);
        std::vector<double> x{1}, y{2}, z{0};
        r.map.KvrAddDatEx("SHP0001", r.group, 1, 0, x, y, z);
        LayerEntry e;
        e.Code = "SHP0001";
        e.Type = 1;
        e.Name = "点";
        r.layers.push_back(e);
        return true;
    });
    const fs::path kvp = makeSaved(work / "群");
    close();
    modFunc::WriteIniValue(kvp.string(), "Project", "MaxGroupNo", "999999");
    ASSERT_TRUE(open(kvp)) << lastBox();

    EXPECT_TRUE(modImport::ImportByFormat(host.map(), (work / "a.shp").string(), "SHP", 0, 0)) << lastBox();
    EXPECT_EQ(G::ProjMaxGroupNo, 1000000);
    EXPECT_EQ(host.map().KvrGetLayDatCnt("SHP0001", 1000000), 1);
    boxes.clear();
    EXPECT_FALSE(modImport::ImportByFormat(host.map(), (work / "b.shp").string(), "SHP", 0, 0));
    EXPECT_EQ(lastBox(), G::kGroupNumbersUsedUp);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(G::ProjMaxGroupNo, 1000000);

    dorn::SetModified(true);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "MaxGroupNo"), "1000000");
    close();
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_EQ(G::ProjMaxGroupNo, 1000000);
    EXPECT_EQ(host.map().KvrGetLayDatCnt("SHP0001", 1000000), 1);
}

// The map holds 10,000 layers at most: a project whose layer table lists more says how many
// of them are not on the map.
TEST_F(ProjectOpen, LayersBeyondWhatTheMapHoldsAreCounted) {
    struct Case {
        std::int32_t listed;  // layers added to the table beside its 5 templates
        std::string told;     // empty: nothing said
    } cases[] = {
        {9995, ""},  // 10,000 in all: as many as the map holds
        {10003, "地図に開けるレイヤは10,000個までのため、このプロジェクトのレイヤ10,008個のうち10,004個は開いていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        const fs::path kvp = makeSaved(work / std::to_string(c.listed));
        // On the map: the first template and three of the added layers.
        for (std::int32_t i = 1; i <= c.listed; ++i) {
            LayerEntry l;
            l.Code = "L" + std::to_string(i);
            l.Name = l.Code;
            l.Type = 1;
            l.Color = 0x0000FF;
            G::Layers.append(l);
            if (i > 3) continue;
            host.map().KvrAddLayer(l.Code, 1, 1, 10);
            host.map().KvrSetLayColor(l.Code, 0x00FF00);  // the map's own, saved with it
            std::vector<double> x{1.0 * i}, y{1}, z{0};
            ASSERT_TRUE(host.map().KvrAddDatEx(l.Code, 1, 1, 0, x, y, z));
        }
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_EQ(host.map().KvrGetLayDatCnt("L3", 1), 1);
        // Counting them leaves the layers on the map as they were saved.
        mapcontrol::LayerEditInfo info;
        ASSERT_TRUE(host.ctrl->store().GetLayerEditInfo("L3", info));
        EXPECT_EQ(info.color, 0x00FF00u);
        EXPECT_EQ(lastBox(), c.told);
        close();
    }
}

// The members of the map data set of base in folder, with their bytes.
std::vector<std::pair<std::string, std::string>> mapSet(const fs::path& folder, const std::string& base) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (mapcontrol::files::IsMemberName(base, e.path().filename().string()))
            out.emplace_back(e.path().filename().string(), test::readFile(e.path()));
    std::sort(out.begin(), out.end());
    return out;
}

// A map body cut short is told, naming it, and the project is not opened: a save would write
// the loss over the set. One gone while the layers' attribute rows, or the set's other members,
// say there were figures is told as the project opens without it; a save then writes the
// project file and the database, leaves every member of the set as it was and says so, and
// once the body is back the project opens with its map. A project that never had figures has
// no set and opens without a word.
TEST_F(ProjectOpen, AMapBodyCutShortOrGoneIsToldAndNothingIsSaved) {
    constexpr std::size_t kRecord = 86 + 24;  // a one-point figure's record
    const auto cut = [](std::size_t keep) {
        return [keep](const fs::path& body) { fs::resize_file(body, 40 + keep); };
    };
    const auto gone = [](const fs::path& body) { fs::rename(body, body.string() + ".控え"); };
    enum Outcome { Opened, Refused, OpenedTold };
    struct Case {
        const char* name;
        int figures;
        std::function<void(const fs::path&)> damage;
        Outcome outcome;
    } cases[] = {
        {"as saved", 4, [](const fs::path&) {}, Opened},
        {"cut at the end of a record", 4, cut(2 * kRecord), Refused},
        {"cut inside a record's header", 4, cut(2 * kRecord + 40), Refused},
        {"cut to its header", 4, cut(0), Refused},
        {"gone", 4, gone, OpenedTold},
        {"a layer without figures, its body gone", 0, gone, OpenedTold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = work / c.name;
        fs::create_directories(folder);
        const fs::path kvp = folder / "町.kvp";
        ASSERT_TRUE(modProject::CreateProject("町", kvp.string(), 9, 1));
        if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
        G::ProjFilePath = kvp.string();
        host.map().KvrAddLayer("EDIT0001", 1, 1, 10);
        for (int id = 1; id <= c.figures; ++id) addFeature(id);
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        const fs::path body = folder / "町.Kvb";
        ASSERT_EQ(fs::file_size(body), 40 + std::size_t(c.figures) * kRecord);
        c.damage(body);
        const auto before = snapshot(folder);
        const auto setBefore = mapSet(folder, "町");

        EXPECT_EQ(open(kvp), c.outcome != Refused) << lastBox();
        if (c.outcome == Opened) {
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), c.figures);
            close();
            continue;
        }
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" +
                                 (c.outcome == Refused ? kMapUnreadable : kMapMissing));
        EXPECT_EQ(boxes.boxes().back().style & 0xF0, c.outcome == Refused ? ui::Critical : ui::Exclamation);
        EXPECT_EQ(modProject::IsProjectOpen(), c.outcome == OpenedTold);
        boxes.clear();
        if (c.outcome == Refused) {
            // Nothing open, nothing to save into.
            EXPECT_FALSE(modProject::SaveProject(host));
            close();
            EXPECT_TRUE(snapshot(folder) == before) << "the folder as it was";
            continue;
        }
        // A plain save (上書き保存) writes the rest and leaves the set.
        G::ProjDb->Execute("UPDATE [A_EDIT0001] SET [Group] = 1");
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        EXPECT_EQ(lastBox(), "プロジェクトを保存しました。\n地図データは開いたときに読み込めなかったため、"
                             "書き込まずにそのまま残しています。\n(" + body.string() + ")");
        EXPECT_TRUE(mapSet(folder, "町") == setBefore) << "the set as it was";
        // A map that holds a layer now would replace the set: that save is refused.
        boxes.clear();
        host.map().KvrAddLayer("EDIT0001", 1, 1, 10);
        EXPECT_FALSE(modProject::SaveProject(host));
        EXPECT_EQ(lastBox(), "地図データを開いたときに読み込めなかったため、上書き保存できません。\n"
                             "保存すると、読み込めなかった地図データが失われます。名前を付けて保存してください。(" +
                                 body.string() + ")");
        EXPECT_TRUE(mapSet(folder, "町") == setBefore) << "the set as it was";
        // Saved under another name, the map makes a set of its own.
        host.saveAs = (folder / "写し.kvp").string();
        boxes.clear();
        ASSERT_TRUE(modProject::SaveProjectAs(host)) << lastBox();
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_TRUE(fs::exists(folder / "写し.Kvl"));
        EXPECT_TRUE(mapSet(folder, "町") == setBefore) << "the set as it was";
        close();

        // The body put back: the project opens with its map.
        fs::rename(body.string() + ".控え", body);
        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_TRUE(host.map().KvrHasLayer("EDIT0001"));
        EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), c.figures);
        close();
    }

    // A project saved with no layer at all writes no set.
    const fs::path kvp = work / "白紙" / "白紙.kvp";
    fs::create_directories(kvp.parent_path());
    ASSERT_TRUE(modProject::CreateProject("白紙", kvp.string(), 9, 1));
    if (const auto view = modFunc::LoadProjectFile(kvp.string())) host.showProject(*view);
    G::ProjFilePath = kvp.string();
    dorn::SetModified(true);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    ASSERT_FALSE(fs::exists(kvp.parent_path() / "白紙.Kvb"));
    EXPECT_TRUE(open(kvp)) << lastBox();
    EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
}

// The project file's map key written without the body's extension, or hand-edited, or cut by
// a lone line end, names the set beside it by its base: the open reads it, a plain save
// writes it back byte for byte and names it in the key, and the project opens with its map
// again. A key that names no set there is told with the file looked for, and the save leaves
// every set as it is.
TEST_F(ProjectOpen, AMapKeyWithoutTheBodysExtensionFindsTheSet) {
    const struct {
        const char* name;
        std::string line;  // the key's line as the file holds it, in place of KVFile=.\k.kvb
        bool found;
    } cases[] = {
        {"no extension", "KVFile=.\\k", true},
        {"another extension", "KVFile=.\\k.txt", true},
        {"a trailing dot", "KVFile=.\\k.", true},
        {"through a folder and back", "KVFile=.\\sub\\..\\k", true},
        {"cut by a lone CR", "KVFile=.\\k\r.kvb", true},
        {"cut by a lone LF", "KVFile=.\\k.\nkvb", true},
        {"another base", "KVFile=.\\m", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = work / c.name;
        const fs::path kvp = makeKeyed(folder, c.line);
        const auto set = mapSet(folder, "k");
        ASSERT_EQ(set.size(), 3u);

        ASSERT_TRUE(open(kvp)) << lastBox();
        if (c.found) {
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
        } else {
            EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + (folder / "m.Kvb").string() + ")\n" + kMapMissing);
        }
        boxes.clear();
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        EXPECT_TRUE(mapSet(folder, "k") == set) << "the set byte for byte";
        EXPECT_TRUE(mapSet(folder, "m").empty());
        close();
        if (c.found) {
            EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "KVFile"),
                      c.name == std::string("through a folder and back") ? ".\\sub\\..\\k.Kvb" : ".\\k.Kvb");
            ASSERT_TRUE(open(kvp)) << lastBox();
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
            close();
        }
    }
}

// A map key relative without ".\" in front ("k", "k.txt", "k.", "k.kvb"), or ending in a dot
// as the earlier system's file names drop it, names the set beside the project whatever
// folder the program runs in, one that holds another project's set of that name included:
// the open reads the project's own set, a save writes only that set, and the key then names
// it from the project's folder.
TEST_F(ProjectOpen, ARelativeMapKeyNamesTheSetBesideTheProjectWhateverTheWorkingFolder) {
    const struct {
        const char* key;
        const char* stored;  // the key once saved
    } keys[] = {
        {"k", ".\\k.Kvb"},     {"k.txt", ".\\k.Kvb"},      {"k.", ".\\k.Kvb"},
        {"k.kvb", ".\\k.kvb"}, {".\\k.kvb.", ".\\k.Kvb"}, {"sub\\..\\k", ".\\sub\\..\\k.Kvb"},
    };
    const auto names = [](const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<std::string> out;
        for (const auto& f : files) out.push_back(f.first);
        return out;
    };
    const auto figures = [&] { return host.map().KvrGetLayDatCnt("EDIT0001", 1); };
    int n = 0;
    for (const auto& c : keys) {
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(c.key) + (another ? ", run from a folder with another k.*" : ", run from an empty one"));
            const fs::path root = work / std::to_string(++n), p = root / "p", cwd = root / "cwd";
            fs::create_directories(cwd);
            if (another) makeAnother(cwd);
            const fs::path kvp = makeKeyed(p, std::string("KVFile=") + c.key);
            const auto cwdBefore = snapshot(cwd);
            const auto filesBefore = names(snapshot(p));
            const auto set = mapSet(p, "k");
            ASSERT_EQ(set.size(), 3u);
            InFolder inCwd(cwd);

            ASSERT_TRUE(open(kvp)) << lastBox();
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(figures(), 2);
            // Saved as read, the set is the one read, byte for byte, and nothing is added.
            ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
            EXPECT_TRUE(mapSet(p, "k") == set) << "the set byte for byte";
            EXPECT_EQ(names(snapshot(p)), filesBefore);
            EXPECT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "KVFile"), c.stored);
            addFeature(3);
            ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
            EXPECT_EQ(names(snapshot(p)), filesBefore);
            close();
            EXPECT_TRUE(snapshot(cwd) == cwdBefore) << "the working folder as it was";
            ASSERT_TRUE(open(kvp)) << lastBox();
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(figures(), 3);
            close();
        }
    }
}

// A database key without ".\" in front names the database beside the project as well, whatever
// folder the program runs in: opened silently, and a save writes the project's own rows there.
TEST_F(ProjectOpen, ARelativeDatabaseKeyNamesTheDatabaseBesideTheProject) {
    int n = 0;
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "run from a folder with another k.mdb" : "run from an empty one");
        const fs::path root = work / ("db" + std::to_string(++n)), p = root / "p", cwd = root / "cwd";
        fs::create_directories(cwd);
        if (another) makeAnother(cwd);
        const fs::path kvp = makeSaved(p, "k");
        close();
        std::string file = test::readFile(kvp);
        const std::string stored = "DBPath=.\\k.mdb";
        const std::size_t at = file.find(stored);
        ASSERT_NE(at, std::string::npos);
        test::writeFile(kvp, file.replace(at, stored.size(), "DBPath=k.mdb"));
        const auto cwdBefore = snapshot(cwd);
        InFolder inCwd(cwd);

        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        addFeature(2);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
        EXPECT_EQ(rows(p / "k.mdb"), (std::vector<std::string>{"1", "2"}));
        EXPECT_TRUE(snapshot(cwd) == cwdBefore) << "the working folder as it was";
    }
}

// A project opened without its body, saved under a name that differs from it only in letter
// case, would write a twin set beside the set left unread: refused as the same name is, the
// folder left as it was. A folder that holds both twins opens each project with its own set,
// the one whose body is missing told, never reading the twin's body for its own.
TEST_F(ProjectOpen, ACaseTwinOfASetLeftUnreadIsNeverTakenForIt) {
    const fs::path folder = work / "twins";
    const fs::path kvp = makeSaved(folder, "k");
    addFeature(2);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    const fs::path body = folder / "k.Kvb";
    fs::rename(body, work / "k.Kvb.控え");
    const std::string missing = "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapMissing;
    const auto before = snapshot(folder);
    for (const char* name : {"K.kvp", "K.KVP", "k.KVP"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_EQ(lastBox(), missing);
        boxes.clear();
        // A layer taken in, as an import does.
        host.map().KvrAddLayer("SHP0001", 1, 1, 10);
        std::vector<double> x{1}, y{2}, z{0};
        ASSERT_TRUE(host.map().KvrAddDatEx("SHP0001", 1, 1, 0, x, y, z));
        host.saveAs = (folder / name).string();
        EXPECT_FALSE(modProject::SaveProjectAs(host));
        EXPECT_EQ(lastBox(), "地図データを開いたときに読み込めなかったため、この名前では保存できません。\n"
                             "保存すると、読み込めなかった地図データが失われます。別の名前で保存してください。(" +
                                 body.string() + ")");
        close();
        EXPECT_TRUE(snapshot(folder) == before) << "the folder as it was";
    }

    // The twin, a project of its own with three figures, beside it.
    const fs::path made = makeSaved(work / "made", "K");
    addFeature(2);
    addFeature(3);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    for (const auto& e : fs::directory_iterator(made.parent_path()))
        if (e.is_regular_file() && !e.path().string().ends_with(".lock"))
            fs::copy_file(e.path(), folder / e.path().filename());
    const auto own = mapSet(folder, "k");
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_EQ(lastBox(), missing);
    EXPECT_FALSE(host.map().KvrHasLayer("EDIT0001"));
    boxes.clear();
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    EXPECT_TRUE(mapSet(folder, "k") == own) << "the set left as it was";
    EXPECT_TRUE(mapSet(folder, "K") == mapSet(made.parent_path(), "K")) << "the twin's set as it was";
    ASSERT_TRUE(open(folder / "K.kvp")) << lastBox();
    EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 3);
    close();
    fs::rename(work / "k.Kvb.控え", body);
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
}

// The project's body gone, its other members there, and beside them a case twin's set, "K":
// a map key leading out of the folder, however spelt, takes the project's own set as the
// reader finds its members (the base as spelt), as the key inside does. The map is told
// missing, naming the project's body; a save leaves the twin's set, the project's members and
// the other folder as they were, and the key names the project's own set, which opens again
// once its body is back.
TEST_F(ProjectOpen, AKeyLeadingOutNeverTakesACaseTwinForTheProjectsMissingBody) {
    const fs::path made = makeSaved(work / "twin", "K");
    addFeature(2);
    addFeature(3);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    const struct {
        const char* name;
        std::string key;  // {out}: the other folder, spelt in full
    } keys[] = {
        {"up and out, with the extension", "..\\outside\\k.kvb"},
        {"up and out, forward slashes", "../outside/k.kvb"},
        {"up and out, the extension in capitals", "..\\outside\\k.KVB"},
        {"up and out, the body's own spelling", "..\\outside\\k.Kvb"},
        {"full path, with the extension", "{out}/k.kvb"},
        {"a drive's full path, with the extension", "C:\\outside\\k.kvb"},
        {"up and out, without the extension", "..\\outside\\k"},
        {"full path, without the extension", "{out}/k"},
        {"inside", ".\\k.kvb"},
    };
    for (const auto& c : keys) {
        SCOPED_TRACE(c.name);
        const fs::path root = work / c.name, p = root / "p", out = root / "outside";
        makeAnother(out);  // the other folder's own set k.*, of seven figures
        std::string key = c.key;
        if (key.starts_with("{out}")) key = out.string() + key.substr(5);
        const fs::path kvp = makeKeyed(p, "KVFile=" + key);
        const fs::path body = p / "k.Kvb";
        fs::rename(body, root / "k.Kvb.控え");
        for (const auto& e : fs::directory_iterator(made.parent_path()))
            if (mapcontrol::files::IsMemberName("K", e.path().filename().string()))
                fs::copy_file(e.path(), p / e.path().filename());
        const auto own = mapSet(p, "k"), twin = mapSet(p, "K"), outBefore = snapshot(out);
        ASSERT_GE(own.size(), 2u);
        ASSERT_GE(twin.size(), 3u);

        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapMissing);
        for (const auto& box : boxes.boxes()) EXPECT_EQ(box.text.find("K.Kvb"), std::string::npos) << box.text;
        EXPECT_FALSE(host.map().KvrHasLayer("EDIT0001")) << "no figure of another set";
        boxes.clear();
        // A plain save with an edit of the rows writes the rest and leaves the set; one with a
        // layer in the map would write over it and is refused.
        G::ProjDb->Execute("UPDATE [A_EDIT0001] SET [Group] = 1");
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        host.map().KvrAddLayer("EDIT0001", 1, 1, 10);
        EXPECT_FALSE(modProject::SaveProject(host));
        close();
        EXPECT_TRUE(mapSet(p, "K") == twin) << "the twin's set byte for byte";
        EXPECT_TRUE(mapSet(p, "k") == own) << "the project's members byte for byte";
        EXPECT_TRUE(snapshot(out) == outBefore) << "nothing written into the other folder";
        const auto stored = mapcontrol::files::WriteNameOf(
            modFunc::ProjectKeyFile(modFunc::ReadIniValue(kvp.string(), "Project", "KVFile"), kvp.string()));
        EXPECT_EQ(fs::path(stored.base).filename(), "k");

        fs::rename(root / "k.Kvb.控え", body);
        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
        close();
    }
}

// A project started by a relative path (as a shell passes it) is named by its full path from
// the start, and is one file however the Save As dialog spells it: Save As onto it by its
// full path, in another case of the extension or through a link to its folder, is refused
// when its map data was left unread, as for a project opened by its full path, and the
// folder stays as it was. Its lock is the same file through the link.
TEST_F(ProjectOpen, AProjectOpenedByARelativePathIsItselfHoweverSpelt) {
    fs::copy_file(test::binDir() / "line.dat", app / "line.dat");
    const fs::path root = work / "start", p = root / "p";
    const fs::path kvp = makeSaved(p, "k");
    addFeature(2);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    fs::rename(p / "k.Kvb", work / "k.Kvb.控え");
    fs::create_directory_symlink(p, root / "link");
    const auto before = snapshot(p);
    InFolder inRoot(root);
    modRasterView::RasterView view;
    enum Way { Started, Relative, Full };
    for (const Way way : {Started, Relative, Full}) {
        for (const fs::path& target : {p / "k.kvp", p / "k.KVP", p / "k.Kvp", root / "link" / "k.Kvp"}) {
            SCOPED_TRACE(std::to_string(way) + " saved as " + target.string());
            if (way == Started) {
                const auto openIt = [&] { modProjectCommands::FileOpenNew(host, view, modMain::CommandLine()); };
                ASSERT_EQ(modMain::Main("p/k.kvp", openIt), modMain::StartResult::Started);
                modMain::ReleaseInstanceLock();
                EXPECT_EQ(G::ProjFilePath, kvp.string());
            } else {
                ASSERT_TRUE(open(way == Relative ? fs::path("p/k.kvp") : kvp));
            }
            ASSERT_TRUE(modProject::IsProjectOpen());
            EXPECT_NE(lastBox().find(kMapMissing), std::string::npos) << lastBox();
            EXPECT_EQ(project_lock::TryLock(root / "link" / "k.kvp").state, project_lock::State::OpenElsewhere);
            boxes.clear();
            host.map().KvrAddLayer("SHP0001", 1, 1, 10);
            std::vector<double> x{1}, y{2}, z{0};
            ASSERT_TRUE(host.map().KvrAddDatEx("SHP0001", 1, 1, 0, x, y, z));
            host.saveAs = target.string();
            EXPECT_FALSE(modProject::SaveProjectAs(host));
            EXPECT_TRUE(lastBox().starts_with("地図データを開いたときに読み込めなかったため、")) << lastBox();
            close();
            EXPECT_TRUE(snapshot(p) == before) << "the folder as it was";
        }
    }
}

// One damaged value in a figure record of a saved body, of a layer of many figures: every
// case opens with every figure, or is told as a map that cannot be read and leaves the folder
// as it was, a save included.
TEST_F(ProjectOpen, AFigureRecordDamagedInsideOpensWholeOrIsTold) {
    constexpr int kFigures = 40;
    constexpr std::size_t kRecord = 86 + 24;  // a one-point figure's record
    const fs::path pristine = work / "元";
    makeFigures(pristine, kFigures);
    ASSERT_EQ(fs::file_size(pristine / "町.Kvb"), 40 + kFigures * kRecord);

    const auto in = [](int record, std::size_t field) { return 40 + std::size_t(record) * kRecord + field; };
    enum Outcome { Told, Whole };
    const struct {
        const char* field;
        std::size_t offset;
        Outcome bit, ones;  // bit 4 flipped, four bytes 0xFF
    } cases[] = {
        {"the third record's group number (byte 311)", 311, Told, Told},
        {"the second record's code end and group number (bytes 200-203)", 200, Whole, Told},
        {"code", in(1, 0), Told, Told},
        {"code after its end", in(1, 30), Whole, Whole},
        {"group number of the first record", in(0, 51), Told, Told},
        {"data id", in(1, 55), Whole, Whole},
        {"rectangle", in(1, 59), Told, Told},
        {"rectangle bottom", in(1, 71), Told, Told},
        {"point count", in(1, 75), Told, Told},
        {"point count of the last record", in(kFigures - 1, 75), Told, Told},
        {"line tag", in(1, 79), Whole, Told},
        {"mesh flag", in(1, 80), Told, Told},
        {"label flag", in(1, 81), Told, Told},
        {"reserved", in(1, 82), Whole, Whole},
        {"point x", in(1, 86), Whole, Whole},
        {"point y", in(1, 94), Whole, Whole},
        {"point z of the last record", in(kFigures - 1, 102), Whole, Whole},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (const bool ones : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (ones ? ", four bytes 0xFF" : ", a bit flipped"));
            const fs::path folder = work / std::to_string(++n);
            fs::copy(pristine, folder, fs::copy_options::recursive);
            const fs::path kvp = folder / "町.kvp", body = folder / "町.Kvb";
            std::string bytes = test::readFile(body);
            if (ones) std::memset(bytes.data() + c.offset, 0xFF, 4);
            else bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x10);
            test::writeFile(body, bytes);
            const auto before = snapshot(folder);

            const bool whole = (ones ? c.ones : c.bit) == Whole;
            EXPECT_EQ(open(kvp), whole) << lastBox();
            if (whole) {
                EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
                EXPECT_EQ(figuresOpen(), kFigures);
            } else {
                ASSERT_EQ(boxes.boxes().size(), 1u);
                EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapUnreadable);
                EXPECT_FALSE(modProject::SaveProject(host));
                close();
                EXPECT_TRUE(snapshot(folder) == before) << "the folder as it was";
            }
            close();
        }
    }

    // Started with such a project, the program says so after the box of the map, under the
    // title the other error boxes have.
    modRasterView::RasterView view;
    modProjectCommands::FileOpenNew(host, view, (work / "1" / "町.kvp").string());
    ASSERT_EQ(boxes.boxes().size(), 2u) << lastBox();
    EXPECT_EQ(boxes.boxes()[0].text, "地図データを読み込めません。\n(" + (work / "1" / "町.Kvb").string() + ")\n" +
                                         kMapUnreadable);
    EXPECT_EQ(boxes.boxes()[1].text, "起動に失敗しました。");
    EXPECT_EQ(boxes.boxes()[1].title, "エラー");
    EXPECT_FALSE(modProject::IsProjectOpen());
}

// Fewer bytes after the body's last record than a record header (86) end it: the project
// opens with every figure and no word, the control's read of the set says it read it, and a
// save writes the set whole again. A whole header more is a record the index lacks.
TEST_F(ProjectOpen, ABodyWithFewerBytesThanARecordHeaderAfterItsLastOpensWhole) {
    constexpr int kFigures = 3;
    const fs::path pristine = work / "元";
    makeFigures(pristine, kFigures);
    const std::string good = test::readFile(pristine / "町.Kvb");
    const fs::path kvp = pristine / "町.kvp", body = pristine / "町.Kvb";
    const auto control = mapcontrol::testing::makeControl();
    for (std::size_t n = 1; n <= 86; ++n) {
        SCOPED_TRACE(std::to_string(n) + " bytes");
        test::writeFile(body, good + std::string(n, n % 2 ? '\0' : '\x7f'));
        if (n == 86) {
            const auto before = snapshot(pristine);
            EXPECT_FALSE(open(kvp));
            EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapUnreadable);
            close();
            EXPECT_TRUE(snapshot(pristine) == before) << "the folder as it was";
            continue;
        }
        ASSERT_TRUE(open(kvp)) << lastBox();
        EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
        EXPECT_EQ(figuresOpen(), kFigures);
        EXPECT_TRUE(control->KvrGetGFileB(body.string()));
        close();
    }
    // Saved, the set is whole and ends with its last record.
    test::writeFile(body, good + std::string(40, '\0'));
    ASSERT_TRUE(open(kvp)) << lastBox();
    addFeature(kFigures + 1);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();
    EXPECT_EQ(fs::file_size(body), good.size() + 86 + 24);
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_EQ(figuresOpen(), kFigures + 1);
}

// A body whose end a write cut short left as zeros, as a file system that fills a file's
// unwritten end leaves it, some zeros more after them: a set of 200 points and ten turned
// squares whose last square's closing point is zeros, 36 zeros after it; one whose last record
// is a text, its last 71 bytes replaced by 75 zeros. The project is not opened, as with the
// body cut without the zeros, and the folder stays as it was.
TEST_F(ProjectOpen, AMapBodyWhoseEndIsZerosIsToldAndNothingIsSaved) {
    const auto make = [&](const fs::path& folder, bool text) {
        const fs::path kvp = makeFigures(folder, 0);
        ASSERT_TRUE(open(kvp)) << lastBox();
        auto& map = host.map();
        map.KvrAddLayer("EDIT0001", 1, 1, 10);
        for (int i = 0; i < 200; ++i) {
            std::vector<double> x{-41234.5 + 17.25 * i}, y{3912345.75 - 9.5 * i}, z{0};
            ASSERT_TRUE(map.KvrAddDatEx("EDIT0001", 1, i + 1, 0, x, y, z));
        }
        map.KvrAddLayer("EDIT0003", 1, 3, 10);
        const double turn = 30 * 3.14159265358979 / 180;
        for (int k = 0; k < 10; ++k) {
            std::vector<double> x, y, z(5, 0.0);
            for (int corner = 0; corner <= 4; ++corner) {
                const double a = turn + (corner % 4) * 3.14159265358979 / 2;
                x.push_back(-40000.0 + 120.5 * k + 25 * std::cos(a));
                y.push_back(3910000.0 + 80.25 * k + 25 * std::sin(a));
            }
            ASSERT_TRUE(map.KvrAddDatEx("EDIT0003", 1, k + 1, 0, x, y, z));
        }
        if (text) {
            map.KvrAddLayer("EDIT0005", 1, 5, 10);
            std::vector<double> x{-39000.5}, y{3911000.25}, z{0};
            ASSERT_TRUE(map.KvrAddDatEx("EDIT0005", 1, 1, 0, x, y, z));
            ASSERT_TRUE(map.KvrSetDatString("EDIT0005", 1, 1, x[0], y[0], "駅前通り"));
            ASSERT_TRUE(map.KvrSetStrStyle("EDIT0005", 1, 1, "ＭＳ Ｐゴシック", 9, 0, 4, 30.0, false, false, false,
                                           0x000000FF, 0x00FFFFFF));
        }
        dorn::SetModified(true);
        ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
        close();
    };
    const fs::path squares = work / "四角", texts = work / "文字";
    make(squares, false);
    make(texts, true);
    const struct {
        const char* name;
        fs::path from;
        std::size_t zeros, more;  // the body's last bytes that become zeros, and zeros after them
        bool opens;
    } cases[] = {
        {"squares as saved", squares, 0, 0, true},
        {"the closing point zeros, 36 more", squares, 24, 36, false},
        {"the text as saved", texts, 0, 0, true},
        {"the text's last 71 bytes, 4 zeros more", texts, 71, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = work / c.name;
        fs::copy(c.from, folder, fs::copy_options::recursive);
        const fs::path kvp = folder / "町.kvp", body = folder / "町.Kvb";
        std::string bytes = test::readFile(body);
        std::memset(bytes.data() + bytes.size() - c.zeros, 0, c.zeros);
        bytes.append(c.more, '\0');
        test::writeFile(body, bytes);
        const auto before = snapshot(folder);

        EXPECT_EQ(open(kvp), c.opens) << lastBox();
        if (c.opens) {
            EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 200);
            EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0003", 1), 10);
        } else {
            EXPECT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapUnreadable);
            EXPECT_FALSE(modProject::SaveProject(host));
        }
        close();
        EXPECT_TRUE(snapshot(folder) == before) << "the folder as it was";
    }
}

// An index whose datum count, group count or a group's figure count no set can have is no
// index to check the body by: the project is not opened, as with a body it cannot read, and
// the folder is left as it was, whether the body is whole or damaged where only the index
// would tell (the damages a whole index refuses).
TEST_F(ProjectOpen, AnIndexThatCannotBeReadIsToldAndNothingIsSaved) {
    constexpr int kFigures = 40;
    const fs::path pristine = work / "元";
    makeFigures(pristine, kFigures);
    const auto put = [](std::string& b, std::size_t at, std::int32_t v) { std::memcpy(b.data() + at, &v, 4); };
    constexpr std::size_t kGroups = 40, kData = 44, kFirstGroupsCount = 48 + 83;
    const struct {
        const char* what;
        std::size_t at;
        std::int32_t value;
    } indexes[] = {
        {"datum count -1", kData, -1},
        {"datum count 0x7FFFFFFF", kData, 0x7FFFFFFF},
        {"datum count one short", kData, kFigures - 1},
        {"group count -1", kGroups, -1},
        {"group count 0x7FFFFFFF", kGroups, 0x7FFFFFFF},
        {"a group's figure count -1", kFirstGroupsCount, -1},
        {"a group's figure count one over", kFirstGroupsCount, kFigures + 1},
    };
    const struct {
        const char* what;
        std::size_t at;
        bool ones;  // four bytes 0xFF, else bit 4 flipped
    } bodies[] = {{"whole", 0, false}, {"byte 311 flipped", 311, false}, {"bytes 200-203 0xFF", 200, true}};
    int n = 0;
    for (const auto& i : indexes) {
        for (const auto& b : bodies) {
            SCOPED_TRACE(std::string(i.what) + ", the body " + b.what);
            const fs::path folder = work / std::to_string(++n);
            fs::copy(pristine, folder, fs::copy_options::recursive);
            const fs::path kvp = folder / "町.kvp", body = folder / "町.Kvb";
            std::string index = test::readFile(folder / "町.Kvi");
            put(index, i.at, i.value);
            test::writeFile(folder / "町.Kvi", index);
            if (b.at != 0) {
                std::string bytes = test::readFile(body);
                if (b.ones) std::memset(bytes.data() + b.at, 0xFF, 4);
                else bytes[b.at] = static_cast<char>(bytes[b.at] ^ 0x10);
                test::writeFile(body, bytes);
            }
            const auto before = snapshot(folder);
            EXPECT_FALSE(open(kvp));
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(lastBox(), "地図データを読み込めません。\n(" + body.string() + ")\n" + kMapUnreadable);
            EXPECT_FALSE(modProject::SaveProject(host));
            close();
            EXPECT_TRUE(snapshot(folder) == before) << "the folder as it was";
        }
    }
}

// A folder copied from a system that ignores case may spell the map set's name otherwise
// than the project file's key: the set on disk is read, and the save writes that set again
// rather than a second one beside it.
TEST_F(ProjectOpen, AMapSetSpeltInAnotherCaseIsTheProjectsOwn) {
    const fs::path kvp = makeSaved(work / "copied", "roads");
    close();
    ASSERT_EQ(modFunc::ReadIniValue(kvp.string(), "Project", "KVFile"), ".\\roads.kvb");
    std::vector<std::string> members;
    for (const auto& e : fs::directory_iterator(kvp.parent_path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("roads.Kv", 0) != 0) continue;
        const std::string upper = "ROADS" + name.substr(5);
        fs::rename(e.path(), kvp.parent_path() / upper);
        members.push_back(upper);
    }
    std::sort(members.begin(), members.end());
    ASSERT_GE(members.size(), 3u);

    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
    addFeature(2);
    ASSERT_TRUE(modProject::SaveProject(host)) << lastBox();
    close();

    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(kvp.parent_path()))
        if (text::equalsNoCase(e.path().stem().string(), "roads") && e.path().extension() != ".kvp" &&
            e.path().extension() != ".mdb" && e.path().extension() != ".bmp")
            after.push_back(e.path().filename().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, members);
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 2);
}

// ---------------------------------------------------------------------------------------
// A project open in another process

// The other Dorn: opens the project (answering the question, if asked, as told), writes
// what it saw into the ready file, and keeps the project open until it is killed.
TEST(ProjectOpenChild, DISABLED_HoldsTheProjectUntilKilled) {
    const char* orders = std::getenv(kChildVar);  // "program folder|project|answer"
    if (!orders) GTEST_SKIP();
    const std::string s(orders);
    const auto a = s.find('|'), b = s.find('|', a + 1);
    G::SetAppPath(s.substr(0, a));
    const std::string kvp = s.substr(a + 1, b - a - 1);
    FakeHost host;
    ui::MessageBoxRecorder boxes;
    boxes.answer(s.substr(b + 1) == "yes" ? ui::ResYes : ui::ResNo);
    const bool opened = modProject::OpenExistingProject("", kvp);
    std::string seen = std::string(opened ? "opened" : "closed") + (modProject::IsReadOnly() ? " read-only" : "");
    for (const auto& box : boxes.boxes()) seen += "\n" + box.text;
    test::writeFile(G::AppPath() / "ready.tmp", seen);
    fs::rename(G::AppPath() / "ready.tmp", G::AppPath() / "ready");
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

namespace {

class OtherDorn : public ProjectOpen {
public:
    pid_t pid = -1;
    // Starts the other Dorn on the project; what it saw once it has opened it.
    std::string start(const fs::path& kvp, const char* answer) {
        pid = spawnTest("ProjectOpenChild.DISABLED_HoldsTheProjectUntilKilled",
                        {std::string(kChildVar) + "=" + app.path().string() + "|" + kvp.string() + "|" + answer});
        EXPECT_GT(pid, 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fs::exists(app / "ready") && std::chrono::steady_clock::now() < limit) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return "ended";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string seen = fs::exists(app / "ready") ? test::readFile(app / "ready") : "timed out";
        fs::remove(app / "ready");
        return seen;
    }
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
    void TearDown() override {
        kill();
        ProjectOpen::TearDown();
    }
};

const std::string kOpenElsewhere = "このプロジェクトは別の Dorn で開かれています。";

}  // namespace

// The second Dorn is told at the open and may decline; a killed first leaves nothing locked.
TEST_F(OtherDorn, TheSecondIsToldAndAKilledFirstLeavesNoLock) {
    const fs::path kvp = makeSaved(work / "共同");
    close();
    EXPECT_EQ(start(kvp, "no"), "opened");
    boxes.answer(ui::ResNo);
    EXPECT_FALSE(open(kvp));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(lastBox(), kvp.string() + "\n" + kOpenElsewhere +
                             "\n読み取り専用で開きますか？\n（読み取り専用では上書き保存できません。「いいえ」を選ぶと開きません。）");
    EXPECT_EQ(boxes.boxes()[0].style & ui::YesNo, ui::YesNo);
    EXPECT_FALSE(modProject::IsProjectOpen());
    kill();
    boxes.clear();
    ASSERT_TRUE(open(kvp)) << lastBox();
    EXPECT_TRUE(boxes.boxes().empty()) << lastBox();
    EXPECT_FALSE(modProject::IsReadOnly());
}

// The second opened read-only holds nothing that stops the first from saving.
TEST_F(OtherDorn, TheFirstSavesWhileTheSecondHasItReadOnly) {
    const fs::path kvp = makeSaved(work / "共同");
    const std::string seen = start(kvp, "yes");
    EXPECT_TRUE(seen.starts_with("opened read-only\n" + kvp.string() + "\n" + kOpenElsewhere)) << seen;
    addFeature(2);
    boxes.clear();
    EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
    EXPECT_EQ(rows(work / "共同" / "町.mdb"), (std::vector<std::string>{"1", "2"}));
}

// Read-only: nothing of the project is written, not by edits, a save or the close; Save As
// under another name gives a project of this process's own.
TEST_F(ProjectOpen, AProjectOpenElsewhereOpensReadOnlyAndWritesNothing) {
    const fs::path kvp = makeSaved(work / "共同");
    close();
    auto other = project_lock::TryLock(kvp);  // the other process
    ASSERT_EQ(other.state, project_lock::State::Held);
    const auto before = snapshot(work / "共同");

    boxes.answer(ui::ResYes);
    ProjectView shown;
    ASSERT_TRUE(modProject::OpenExistingProject("", kvp.string(), &shown)) << lastBox();
    EXPECT_TRUE(modProject::IsReadOnly());
    EXPECT_EQ(shown.caption, "町 - Dorn [読み取り専用]");
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
    boxes.clear();
    // The database takes no write; the map's edits stay in memory.
    try {
        G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID]) VALUES (1, 2)");
        ADD_FAILURE() << "written";
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Description(), "データベースは読み取り専用で開かれているため、書き込めません。(" +
                                       (work / "共同" / "町.mdb").string() + ")");
    }
    std::vector<double> x{5}, y{5}, z{0};
    ASSERT_TRUE(host.map().KvrAddDatEx("EDIT0001", 1, 2, 0, x, y, z));
    G::Layers[1].Name = "読み取り中の変更";
    dorn::SetModified(true);
    EXPECT_FALSE(modProject::SaveProject(host));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(lastBox(), "このプロジェクトは読み取り専用で開いているため、上書き保存できません。\n名前を付けて保存してください。(" +
                             kvp.string() + ")");
    // Save As onto the project itself is the same refused save.
    host.saveAs = kvp.string();
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    EXPECT_EQ(snapshot(work / "共同"), before);

    // Under another name that another process holds: refused.
    const fs::path taken = work / "他" / "他.kvp";
    fs::create_directories(taken.parent_path());
    auto third = project_lock::TryLock(taken);
    ASSERT_EQ(third.state, project_lock::State::Held);
    host.saveAs = taken.string();
    boxes.clear();
    EXPECT_FALSE(modProject::SaveProjectAs(host));
    EXPECT_EQ(lastBox(), taken.string() + "\nは別の Dorn で開かれているため、その名前では保存できません。");
    EXPECT_TRUE(modProject::IsReadOnly());

    // Under a free name: the copy has everything, and is this process's own.
    const fs::path mine = work / "写し" / "写し.kvp";
    fs::create_directories(mine.parent_path());
    host.saveAs = mine.string();
    boxes.clear();
    ASSERT_TRUE(modProject::SaveProjectAs(host)) << lastBox();
    EXPECT_FALSE(modProject::IsReadOnly());
    EXPECT_EQ(onDisk(mine.parent_path() / "写し.mdb", "SELECT [Name] FROM [T_レイヤ] ORDER BY [No]")[0], "読み取り中の変更");
    G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID]) VALUES (1, 2)");
    EXPECT_EQ(project_lock::TryLock(mine).state, project_lock::State::OpenElsewhere);
    EXPECT_TRUE(modProject::SaveProject(host)) << lastBox();
    EXPECT_EQ(rows(mine.parent_path() / "写し.mdb"), (std::vector<std::string>{"1", "2"}));
    close();
    EXPECT_EQ(snapshot(work / "共同"), before);
    EXPECT_EQ(project_lock::TryLock(mine).state, project_lock::State::Held);
}

// The start-up with a project on the command line asks the same question.
TEST_F(ProjectOpen, AStartWithAProjectOpenElsewhereAsksToo) {
    const fs::path kvp = makeSaved(work / "起動");
    close();
    auto other = project_lock::TryLock(kvp);
    modRasterView::RasterView view;
    boxes.answer(ui::ResYes);
    modProjectCommands::FileOpenNew(host, view, kvp.string());
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_NE(boxes.boxes()[0].text.find("このプロジェクトは別の Dorn で開かれています。"), std::string::npos);
    EXPECT_EQ(boxes.boxes().size(), 1u) << lastBox();
    EXPECT_EQ(G::ProjFilePath, kvp.string());
    EXPECT_TRUE(modProject::IsReadOnly());
    EXPECT_EQ(host.map().KvrGetLayDatCnt("EDIT0001", 1), 1);
}

// The lock is the project's own: taken by an open or a creation, given up by the close,
// its file gone with it.
TEST_F(ProjectOpen, TheLockFollowsTheOpenProject) {
    const fs::path kvp = makeSaved(work / "錠");
    EXPECT_EQ(project_lock::TryLock(kvp).state, project_lock::State::OpenElsewhere);
    EXPECT_TRUE(fs::exists(project_lock::LockFileOf(kvp)));
    close();
    EXPECT_FALSE(fs::exists(project_lock::LockFileOf(kvp)));
    {
        auto mine = project_lock::TryLock(kvp);
        EXPECT_EQ(mine.state, project_lock::State::Held);
        EXPECT_EQ(project_lock::TryLock(kvp).state, project_lock::State::OpenElsewhere);
    }
    ASSERT_TRUE(open(kvp));
    EXPECT_EQ(project_lock::TryLock(kvp).state, project_lock::State::OpenElsewhere);
    // A project being made under a name another process holds is not made.
    const fs::path made = work / "作成" / "新.kvp";
    fs::create_directories(made.parent_path());
    auto other = project_lock::TryLock(made);
    close();
    EXPECT_FALSE(modProject::CreateProject("新", made.string(), 9, 1));
    EXPECT_EQ(lastBox(), made.string() + "\nは別の Dorn で開かれているため、作成できません。");
    EXPECT_FALSE(fs::exists(made));
}
