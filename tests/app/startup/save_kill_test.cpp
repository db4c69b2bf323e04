// A save killed at any moment leaves the project of the last save or of the one before,
// never a mix: a child process saves over and over and is killed (at each step of the
// save, then at random moments); the project opened afterwards must agree with itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <optional>
#include <sqlite3.h>
#include <algorithm>

#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/project/modProject.h"
#include "tests/app/startup/project_fixture.h"
#include "app/startup/project_events.h"
#include "common/vb/strings.h"

using namespace dorn;
using namespace dorn::testing;
using save_commit::SaveStep;

namespace {

const char* kDirVar = "DORN_SAVE_KILL_DIR";
const char* kStepVar = "DORN_SAVE_KILL_AT";

// One generation of the project: the same number in the project file, the layer table,
// the attribute table and the map data.
void advance(FakeHost& host) {
    const std::int32_t gen = G::ProjMaxGroupNo + 1;
    G::ProjMaxGroupNo = gen;
    G::Layers[1].Name = "gen" + std::to_string(gen);
    G::ProjDb->Execute("INSERT INTO [A_EDIT0001] ([Group], [DatID]) VALUES (1, ?)", {dao::Value(gen)});
    host.map().KvrAddLayer("GEN", 1, 1, 10);
    std::vector<double> x{double(gen)}, y{double(gen)}, z{0};
    host.map().KvrAddDatEx("GEN", 1, gen, 0, x, y, z);
    dorn::SetModified(true);
}

struct Generation {
    std::int32_t file = -1, table = -1, rows = -1, features = -1;
};

class SaveKill : public ProjectFixture {
protected:
    fs::path kvp() { return work / "k.kvp"; }

    void SetUp() override {
        ProjectFixture::SetUp();
        FakeHost host;
        ASSERT_TRUE(modProject::CreateProject("k", kvp().string(), 9, 1));
        if (const auto view = modFunc::LoadProjectFile(kvp().string())) host.showProject(*view);
        G::ProjFilePath = kvp().string();
        advance(host);
        ASSERT_TRUE(modProject::SaveProject(host));
        modProject::CloseDocument();
    }

    // Runs this program as the saving child; kills it after the delay unless it ends first.
    void runChild(const std::string& step, std::chrono::milliseconds killAfter) {
        const pid_t pid = spawnTest("SaveKillChild.DISABLED_SavesUntilKilled",
                                    {std::string(kDirVar) + "=" + app.path().string() + "|" + kvp().string(),
                                     std::string(kStepVar) + "=" + step});
        ASSERT_GT(pid, 0);
        int status = 0;
        // A random kill falls among the saves: its delay counts from the child's open.
        if (step.empty()) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!fs::exists(app / "ready") && std::chrono::steady_clock::now() < limit) {
                if (waitpid(pid, &status, WNOHANG) == pid) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            fs::remove(app / "ready");
        }
        const auto until = std::chrono::steady_clock::now() + killAfter;
        while (std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    // Opens the project as the program would after the kill and reads its generation.
    Generation reopen(const fs::path& project = {}) {
        const fs::path file = project.empty() ? kvp() : project;
        FakeHost host;
        Generation g;
        if (!modProject::OpenExistingProject(file.stem().string(), file.string())) return g;
        g.file = vb::CLng(vb::Val(modFunc::ReadIniValue(file.string(), "Project", "MaxGroupNo")));
        g.table = std::stoi(G::Layers[1].Name.substr(3));
        auto rs = G::ProjDb->OpenRecordset("SELECT COUNT(*) FROM [A_EDIT0001]", dao::RecordsetType::ForwardOnly);
        g.rows = static_cast<std::int32_t>(rs->Get(0).toInt());
        rs->Close();
        g.features = host.map().KvrGetLayDatCnt("GEN", 1);
        for (const auto& e : fs::directory_iterator(work.path()))
            EXPECT_FALSE(e.path().filename().string().ends_with(".saving")) << e.path();
        modProject::CloseDocument();
        return g;
    }
    void expectWhole(const Generation& g, std::int32_t atLeast) {
        EXPECT_GE(g.file, atLeast);
        EXPECT_EQ(g.table, g.file);
        EXPECT_EQ(g.rows, g.file);
        EXPECT_EQ(g.features, g.file);
    }
};

}  // namespace

// The child: opens the project and saves new generations until it is killed (or, with a
// step named, kills itself at that step of its first save).
TEST(SaveKillChild, DISABLED_SavesUntilKilled) {
    const char* dir = std::getenv(kDirVar);
    if (!dir) GTEST_SKIP();
    const std::string target(dir);
    const auto bar = target.find('|');
    G::SetAppPath(target.substr(0, bar));
    const std::string kvp = target.substr(bar + 1);
    FakeHost host;
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(modProject::OpenExistingProject("k", kvp));
    test::writeFile(G::AppPath() / "ready", "");
    if (const std::string step = std::getenv(kStepVar) ? std::getenv(kStepVar) : ""; !step.empty()) {
        const int at = std::stoi(step);
        save_commit::setFaultHook([at](SaveStep s) {
            if (static_cast<int>(s) == at) raise(SIGKILL);
            return false;
        });
    }
    for (int i = 0; i < 500; ++i) {
        advance(host);
        ASSERT_TRUE(modProject::SaveProject(host));
    }
}

TEST_F(SaveKill, AKillAtEveryStepLeavesTheOldOrTheNewProject) {
    struct Case {
        SaveStep step;
        bool committed;
    };
    const Case cases[] = {{SaveStep::ProjectFile, false}, {SaveStep::Thumbnail, false}, {SaveStep::MapData, false},
                          {SaveStep::LayerTable, false},  {SaveStep::Commit, false},    {SaveStep::Moves, true}};
    std::int32_t gen = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        runChild(std::to_string(static_cast<int>(c.step)), std::chrono::seconds(20));
        const Generation g = reopen();
        expectWhole(g, gen);
        EXPECT_EQ(g.file, c.committed ? gen + 1 : gen);
        gen = g.file;
    }
}

TEST_F(SaveKill, AKillAtARandomMomentLeavesAWholeProject) {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> delay(5, 200);
    std::int32_t gen = 1;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        runChild("", std::chrono::milliseconds(delay(random)));
        const Generation g = reopen();
        expectWhole(g, gen);
        gen = g.file;
    }
    // The children got to save: the kills fell among saves, not only before them.
    EXPECT_GT(gen, 1);
}

namespace {

const char* kSaveAsVar = "DORN_SAVE_AS_KILL";
const char* kUndoneText = "前回の保存は完了していなかったため、その前に保存した状態で開きます。";

bool saidUndone(const ui::MessageBoxRecorder& boxes) {
    return std::count_if(boxes.boxes().begin(), boxes.boxes().end(),
                         [](const auto& b) { return b.text.starts_with(kUndoneText); }) == 1 &&
           boxes.boxes().size() == 1;
}

}  // namespace

// The child: opens the project, makes `n` new generations and saves them under the name of the
// earlier project, telling when the copy of the database starts.
TEST(SaveKillChild, DISABLED_SavesAsOverTheEarlierProject) {
    const char* task = std::getenv(kSaveAsVar);
    if (!task) GTEST_SKIP();
    std::vector<std::string> parts = vb::Split(task, "|");
    ASSERT_EQ(parts.size(), 4u);
    G::SetAppPath(parts[0]);
    FakeHost host;
    ui::MessageBoxRecorder boxes;
    ASSERT_TRUE(modProject::OpenExistingProject("k", parts[1]));
    for (int i = std::stoi(parts[3]); i > 0; --i) advance(host);
    save_commit::setFaultHook([](SaveStep s) {
        if (s == SaveStep::CopyDatabase) test::writeFile(G::AppPath() / "copying", "");
        return false;
    });
    host.saveAs = parts[2];
    ASSERT_TRUE(modProject::SaveProjectAs(host));
}

// A Save As over an earlier project, killed at many moments of the copy of its database:
// every open afterwards opens the earlier project whole (or the new one, when the save got
// through), says once that the last save did not finish, and leaves nothing of the save.
TEST_F(SaveKill, ASaveAsOverAnEarlierProjectKilledDuringItsCopyOpensTheEarlierOne) {
    const fs::path earlier = work / "e.kvp";
    {
        // A database large enough that its copy takes a while, saved, then saved under the
        // earlier project's name.
        FakeHost host;
        ASSERT_TRUE(modProject::OpenExistingProject("k", kvp().string()));
        ASSERT_EQ(sqlite3_exec(G::ProjDb->handle(),
                               "CREATE TABLE Ballast(b); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                               "FROM c WHERE x < 1500) INSERT INTO Ballast SELECT randomblob(16000) FROM c;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        advance(host);
        ASSERT_TRUE(modProject::SaveProject(host));
        host.saveAs = earlier.string();
        ASSERT_TRUE(modProject::SaveProjectAs(host));
        modProject::CloseDocument();
    }
    const auto runChild = [&](int generations, std::optional<std::chrono::microseconds> killAfter) {
        fs::remove(app / "copying");
        const pid_t pid = spawnTest("SaveKillChild.DISABLED_SavesAsOverTheEarlierProject",
                                    {std::string(kSaveAsVar) + "=" + app.path().string() + "|" + kvp().string() + "|" +
                                     earlier.string() + "|" + std::to_string(generations)});
        EXPECT_GT(pid, 0);
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(app / "copying") && std::chrono::steady_clock::now() < limit) {
            if (waitpid(pid, &status, WNOHANG) == pid) return std::chrono::microseconds(-1);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto copying = std::chrono::steady_clock::now();
        if (killAfter) {
            std::this_thread::sleep_for(*killAfter);
            kill(pid, SIGKILL);
        }
        waitpid(pid, &status, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - copying);
    };
    // How long the save takes from the copy on, when it is left to finish.
    const auto copyTime = runChild(1, std::nullopt);
    ASSERT_GT(copyTime.count(), 0);
    Generation g = reopen(earlier);
    expectWhole(g, 3);
    std::int32_t onDisk = g.file;

    std::mt19937 random(20261225);
    int undone = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const int generations = round + 2;
        runChild(generations, std::chrono::microseconds(
                                  std::uniform_int_distribution<long>(0, long(copyTime.count()))(random)));
        const bool left = fs::exists(save_commit::StageDirOf(work.path(), earlier));
        boxes.clear();
        g = reopen(earlier);
        expectWhole(g, 3);
        EXPECT_TRUE(g.file == onDisk || g.file == 2 + generations) << g.file;
        if (left && g.file == onDisk) {
            ++undone;
            EXPECT_TRUE(saidUndone(boxes)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
        }
        onDisk = g.file;
        // Said once: the next open says nothing.
        boxes.clear();
        expectWhole(reopen(earlier), onDisk);
        EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    }
    EXPECT_GT(undone, 0) << "no kill fell inside the save";

    // A copy cut short under its own name, as an earlier version's kill left it, at points in
    // its header, in its schema and in its data.
    const std::string whole = test::readFile(work / "e.mdb");
    for (const std::size_t cut : {std::size_t(0), std::size_t(60), std::size_t(4096), std::size_t(20000),
                                  std::size_t(200000), whole.size() / 2, whole.size() - 4096}) {
        SCOPED_TRACE(cut);
        const fs::path stage = save_commit::StageDirOf(work.path(), earlier);
        fs::create_directories(stage);
        fs::copy_file(earlier, stage / "e.kvp", fs::copy_options::overwrite_existing);
        test::writeFile(stage / "e.mdb", whole.substr(0, cut));
        boxes.clear();
        expectWhole(reopen(earlier), onDisk);
        EXPECT_TRUE(saidUndone(boxes)) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    }
}
