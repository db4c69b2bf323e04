/*
 * Exercises the import helpers one at a time: folder listing by wildcard, numbered layer names,
 * random colours and a pump driven by elapsed time. The pump test works on shared state, the abort
 * flag and the feature observer, and resets both at its end so that they do not reach later tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "app/import/import_support.h"
#include "app/layerprops/layers/layer_names.h"
#include "app/startup/modGlobal.h"
#include "common/vb/random.h"
#include "tests/support/test_paths.h"

using namespace dorn;
namespace I = dorn::modImport;

TEST(ImportSupport, FolderListingMatchesAnyCaseAndSortsByName) {
    test::TempDir dir;
    for (const char* name : {"b.MIF", "a.mif", "c.Mif", "a.mid", "notes.txt", "x.mif.bak"}) test::writeFile(dir / name, "x");
    std::filesystem::create_directories(dir / "sub.mif");  // a folder is no file
    std::vector<std::string> names;
    for (const auto& p : I::ListFolderFiles(dir.path(), "*.mif")) names.push_back(p.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.mif", "b.MIF", "c.Mif"}));
    // Four names fit: a.mif, b.MIF, c.Mif and a.mid. The question mark stands for one character,
    // so x.mif.bak and notes.txt stay out.
    EXPECT_EQ(I::ListFolderFiles(dir.path(), "?.MI?").size(), 4u);
    EXPECT_TRUE(I::ListFolderFiles(dir / "missing", "*.mif").empty());
}

TEST(ImportSupport, NumberedNamesCountOnWholeNumbers) {
    // Only a number in closing brackets is raised, so roads[19] gives roads[20], while a[x], []
    // and a] get a fresh [2] appended.
    const std::pair<const char*, const char*> cases[] = {
        {"roads", "roads[2]"}, {"roads[2]", "roads[3]"}, {"roads[9]", "roads[10]"}, {"roads[19]", "roads[20]"},
        {"a[x]", "a[x][2]"},   {"[]", "[][2]"},          {"a]", "a][2]"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(layerNames::BumpName(in), out) << in;
}

TEST(ImportSupport, ColoursComeFromTheSeededSource) {
    vb::Randomize(42);
    const double r = vb::Rnd(), g = vb::Rnd(), b = vb::Rnd();
    // Seeding with 42 again replays the three draws above, which must land in the low, second and
    // third byte in that order.
    vb::Randomize(42);
    const std::int32_t line = I::RandomLineColour(I::DefaultRandom);
    EXPECT_EQ(line & 0xFF, static_cast<int>(std::nearbyint(r * 255)));
    EXPECT_EQ((line >> 8) & 0xFF, static_cast<int>(std::nearbyint(g * 255)));
    EXPECT_EQ((line >> 16) & 0xFF, static_cast<int>(std::nearbyint(b * 255)));
    // Areas stay light: every channel at least 127 even for draws of 0.
    const std::int32_t area = I::RandomAreaColour([] { return 0.0; });
    EXPECT_EQ(area, 127 | (127 << 8) | (127 << 16));
}

TEST(ImportSupport, ThePumpRunsByElapsedTimeAndTellsAnAbort) {
    modGlobal::ImportAbortRequested = false;
    I::ImportPump pump(std::chrono::milliseconds(200));  // wide enough for a loaded machine
    for (int i = 0; i < 100000; ++i) pump.Tick();
    EXPECT_EQ(pump.Pumps(), 0) << "a quick run of points is not pumped";
    std::this_thread::sleep_for(std::chrono::milliseconds(220));
    EXPECT_FALSE(pump.FeatureDone());
    EXPECT_EQ(pump.Pumps(), 1);
    std::int64_t seen = 0;
    I::FeatureObserver = [&](std::int64_t n) {
        seen = n;
        if (n == 3) modGlobal::ImportAbortRequested = true;
    };
    // The first call is feature 2 and must return false, or the second, which raises the flag at
    // 3, would not run.
    EXPECT_TRUE(pump.FeatureDone() || pump.FeatureDone());
    EXPECT_EQ(seen, 3);
    I::FeatureObserver = nullptr;
    modGlobal::ImportAbortRequested = false;
}
