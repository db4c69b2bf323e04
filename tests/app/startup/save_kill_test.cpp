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

#include "app/startup/modFunc.h"
#include "app/startup/project_file.h"
#include "app/startup/project/modProject.h"
#include "tests/app/startup/project_fixture.h"
#include "app/startup/project_events.h"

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
    Generation reopen() {
        FakeHost host;
        Generation g;
        if (!modProject::OpenExistingProject("k", kvp().string())) return g;
        g.file = vb::CLng(vb::Val(modFunc::ReadIniValue(kvp().string(), "Project", "MaxGroupNo")));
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
