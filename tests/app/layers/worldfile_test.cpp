// World files: which file is read, the corners of the image, and the order they come in.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/layers/rasters/modWorldFile.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "tests/support/test_paths.h"

namespace dorn {
namespace {

namespace G = modGlobal;
using dorn::test::writeFile;

struct Corners {
    double x1, y1, x2, y2;
};

class WorldFile : public ::testing::Test {
protected:
    dorn::test::TempDir dir;
    ui::MessageBoxRecorder boxes;
    void SetUp() override { G::ProjCoordType = 9; }
    void TearDown() override { G::ProjCoordType = 0; }
    bool read(const std::string& image, int w, int h, Corners& c) {
        c = {};
        return modWorldFile::ReadWorldFile(image, w, h, c.x1, c.y1, c.x2, c.y2);
    }
};

// Corners as gdalinfo reports them for the fixtures (Lower Left and Upper Right).
TEST_F(WorldFile, CornersEqualGdalinfo) {
    Corners c;
    ASSERT_TRUE(read((dorn::test::dataDir() / "rasters/plane.tif").string(), 5, 3, c));
    EXPECT_DOUBLE_EQ(c.x1, -12345.5);
    EXPECT_DOUBLE_EQ(c.y1, 6788.5);
    EXPECT_DOUBLE_EQ(c.x2, -12343.0);
    EXPECT_DOUBLE_EQ(c.y2, 6789.25);
    // gdalinfo: Lower Left (139, 35), Upper Right (141, 36); the plane project keeps x first.
    ASSERT_TRUE(read((dorn::test::dataDir() / "rasters/geo.jpg").string(), 4, 2, c));
    EXPECT_DOUBLE_EQ(c.x1, 139);
    EXPECT_DOUBLE_EQ(c.y1, 35);
    EXPECT_DOUBLE_EQ(c.x2, 141);
    EXPECT_DOUBLE_EQ(c.y2, 36);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(WorldFile, LatitudeLongitudeProjectsGetDegreesInGridOrder) {
    G::ProjCoordType = 0;
    Corners c;
    ASSERT_TRUE(read((dorn::test::dataDir() / "rasters/geo.jpg").string(), 4, 2, c));
    EXPECT_DOUBLE_EQ(c.x1, 35);   // lower latitude
    EXPECT_DOUBLE_EQ(c.y1, 139);  // left longitude
    EXPECT_DOUBLE_EQ(c.x2, 36);
    EXPECT_DOUBLE_EQ(c.y2, 141);
    // Values that do not look like degrees stay as they are.
    const auto img = (dir / "a.png").string();
    writeFile(dir / "a.pgw", "1\n0\n0\n-1\n100.5\n199.5\n");
    ASSERT_TRUE(read(img, 100, 50, c));
    EXPECT_DOUBLE_EQ(c.x1, 100);
    EXPECT_DOUBLE_EQ(c.y1, 150);
    EXPECT_DOUBLE_EQ(c.x2, 200);
    EXPECT_DOUBLE_EQ(c.y2, 200);
}

TEST_F(WorldFile, NameCandidates) {
    const struct {
        const char* image;
        std::vector<const char*> present;
        const char* used;  // nullptr: none found
    } cases[] = {
        {"a.tif", {"a.tfw", "a.tifw"}, "a.tifw"},
        {"a.tif", {"a.tfw"}, "a.tfw"},
        {"a.tiff", {"a.tfw"}, "a.tfw"},
        {"a.tiff", {"a.tiffw", "a.tfw"}, "a.tiffw"},
        {"a.jpg", {"a.jgw"}, "a.jgw"},
        {"A.TIF", {"A.TFW"}, "A.TFW"},
        {"b.tif", {"b.TFW"}, "b.TFW"},  // names written on Windows ignore case
        {"a.bmp", {"a.bmw"}, nullptr},
    };
    for (const auto& c : cases) {
        dorn::test::TempDir d;
        for (const char* f : c.present) writeFile(d / f, "1\n0\n0\n-1\n0.5\n9.5\n");
        const auto found = modWorldFile::FindWorldFile((d / c.image).string());
        if (!c.used) {
            EXPECT_FALSE(found) << c.image;
        } else {
            ASSERT_TRUE(found) << c.image;
            EXPECT_EQ(std::filesystem::path(*found).filename(), c.used) << c.image;
        }
    }
}

TEST_F(WorldFile, BadFilesAreReportedAndRefused) {
    const struct {
        const char* text;
        bool box;
    } cases[] = {
        {"", false},                                // no world file at all
        {"1\n0\n0\n-1\n5\n", true},                 // five lines
        {"1\n0\n0\nabc\n5\n6\n", true},             // not a number
        {"1\n0.2\n0\n-1\n5\n6\n", true},            // rotated: two points cannot place it
        {"1\r\n0\r\n0\r\n-1\r\n5\r\n6", false},     // CR LF and no last line end: fine
    };
    for (const auto& c : cases) {
        boxes.clear();
        dorn::test::TempDir d;
        if (*c.text) writeFile(d / "x.tfw", c.text);
        Corners k;
        const bool ok = read((d / "x.tif").string(), 2, 2, k);
        EXPECT_EQ(ok, !c.box && *c.text) << c.text;
        EXPECT_EQ(boxes.boxes().size(), c.box ? 1u : 0u) << c.text;
    }
}

}  // namespace
}  // namespace dorn
