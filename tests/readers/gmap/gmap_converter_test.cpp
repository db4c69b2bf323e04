/*
 * Checks the converter against the same expected dumps along two paths: in process through
 * makeGmapConverter, and by ProgID from the registered library, using readerdump and a comsh
 * script. Objects made in one process share a single reader, with its file, layers and selection,
 * so calls on one object change what another answers. The tests that call members directly go
 * through Init, OpenFile and ReadFile before asking for layers, and select a layer and record
 * before asking for points.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "readers/tools/reader_dump.h"
#include "readers/gmap/gmap_converter.h"
#include "tests/readers/gmap/converter_walk.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::gmap {
namespace {

namespace fs = std::filesystem;
using com::Variant;

fs::path fixture(const std::string& name) { return dorn::test::dataDir() / "readers" / "gmap" / name; }

// Takes the dump as a string, so it can be compared whole with an expected file.
std::string dump(com::IDispatch* reader, const fs::path& file) {
    std::ostringstream out;
    dumpReader(reader, file.string(), out);
    return out.str();
}

// Each name needs a neighbour with .expected added, such as sample.htf.expected; both the
// in-process and the registered test go through this list.
const char* const kFixtures[] = {"sample.htf", "sample.txt", "sample.mif"};

TEST(GmapConverter, FixturesReadThroughTheProtocol) {
    for (const char* f : kFixtures) {
        SCOPED_TRACE(f);
        auto obj = makeGmapConverter();
        EXPECT_EQ(dump(obj.get(), fixture(f)), dorn::test::readFile(fixture(std::string(f) + ".expected")));
    }
}

TEST(GmapConverter, OneReaderPerProcess) {
    auto first = makeGmapConverter();
    auto second = makeGmapConverter();
    ASSERT_TRUE(first->Init());
    ASSERT_TRUE(first->OpenFile(fixture("sample.htf").string()));
    ASSERT_TRUE(first->ReadFile());
    EXPECT_EQ(second->GetLayerCount(), 3);  // the second object sees the first one's file
    EXPECT_EQ(second->GetFileType(), "TVK");
    // The selection is shared too: set through the second object, it decides which points the
    // first one answers with.
    second->SetCurLayerIndex(1);
    EXPECT_EQ(first->GetDataXyCount(), 3);
    // The record has 3 points, so valid indexes are 0 to 2 and 3 is the first one past the end.
    EXPECT_EQ(first->GetDataX(3), 0);  // no spare slot past the points
    second->SetCurLayerIndex(7);       // beyond the layers: the selection stays
    EXPECT_EQ(first->GetDataXyCount(), 3);
    // With 3 layers, index 5 is out of range: the getters answer with an empty string or 0 instead
    // of failing.
    EXPECT_EQ(first->GetLayerCode(5), "");
    EXPECT_EQ(first->GetLayerDataCount(5), 0);
    EXPECT_EQ(first->GetLayerType(5), 0);

    // a file of another kind reads as nothing, and drops what was read before
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "a.dat", "%POINT P1\n1 2\n");
    // Opening succeeds; the file is turned down only by ReadFile, and by then the three layers
    // read earlier are gone for both objects.
    ASSERT_TRUE(second->OpenFile((dir / "a.dat").string()));
    EXPECT_FALSE(second->ReadFile());
    EXPECT_EQ(first->GetLayerCount(), 0);
    EXPECT_EQ(first->GetFileType(), "");
    EXPECT_EQ(first->GetFileXyType(), 0);
    EXPECT_TRUE(first->CloseFile());
    EXPECT_TRUE(first->Term());
}

// The import closes the file after ReadFile and asks for the layers afterwards: a layer
// whose file changed in between answers with its kind and no records, and the reader
// tells it among the records it could not read.
TEST(GmapConverter, AFileChangedAfterReadFileIsTold) {
    dorn::test::TempDir dir;
    // Two objects of different kinds make two layers, the point as layer 0 and the Pline as layer
    // 1, so one can stay readable while the other is damaged.
    const std::string mif = "Columns 1\n ID Integer\nData\nPoint 1 2\nPline 2\n0 0\n1 1\n";
    dorn::test::writeFile(dir / "a.mif", mif);
    dorn::test::writeFile(dir / "a.mid", "1\n2\n");
    auto obj = makeGmapConverter();
    ASSERT_TRUE(obj->Init());
    ASSERT_TRUE(obj->OpenFile((dir / "a.mif").string()));
    ASSERT_TRUE(obj->ReadFile());
    ASSERT_TRUE(obj->CloseFile());
    EXPECT_EQ(obj->GetFileUnread(), "");
    // The last 4 characters are "1 1\n", so the Pline still announces 2 points but only "0 0"
    // follows. The text of the point before it is unchanged.
    dorn::test::writeFile(dir / "a.mif", mif.substr(0, mif.size() - 4));  // the last point gone
    EXPECT_EQ(obj->GetLayerCount(), 2);
    EXPECT_EQ(obj->GetLayerDataCount(0), 1);
    obj->SetCurLayerIndex(0);
    obj->SetCurDataIndex(0);
    EXPECT_EQ(obj->GetDataY(0), 2);
    EXPECT_EQ(obj->GetDataAttribute(0), "1");
    // Still empty, as only layer 0 has been asked for its records. This check has to come before
    // the calls on layer 1, after which the message is there.
    EXPECT_EQ(obj->GetFileUnread(), "");
    EXPECT_EQ(obj->GetLayerType(1), LayerLine);
    EXPECT_EQ(obj->GetLayerCode(1), "Pline");
    EXPECT_EQ(obj->GetLayerDataCount(1), 0);
    EXPECT_EQ(obj->GetFileUnread(), "読めなかったのは 読み込んだ後でファイルが変わったレイヤ 1 件 です。");
    EXPECT_TRUE(obj->Term());
}

class RegisteredLibrary : public ::testing::Test {
protected:
    // A failed registration is fatal here, so the test body does not run without the library.
    void SetUp() override { ASSERT_EQ(registry_.regsvr("libKelvraGmap.so"), 0); }
    // Returns the output and leaves the exit status in status_, which holds for the latest command
    // only.
    std::string run(const std::string& cmd) {
        auto r = dorn::test::runCommand(cmd);
        status_ = r.status;
        return r.out;
    }

    dorn::test::ScopedRegistry registry_;
    // Initialised from registry_, so it must stay declared after it.
    const fs::path& dir_ = registry_.dir();
    int status_ = -1;
};

TEST_F(RegisteredLibrary, ReaderdumpAndComshByProgId) {
    const std::string tool = (dorn::test::binDir() / "readerdump").string();
    for (const char* f : kFixtures) {
        SCOPED_TRACE(f);
        const std::string expected = dorn::test::readFile(fixture(std::string(f) + ".expected"));
        EXPECT_EQ(run(tool + " KelvraGmap.KelvraCnvGmap " + fixture(f).string()), expected);
        EXPECT_EQ(status_, 0);

        // The same values, member by member, from a comsh script.
        auto obj = makeGmapConverter();
        obj->Init();
        obj->OpenFile(fixture(f).string());
        obj->ReadFile();
        std::vector<test::LayerShape> layers;
        for (int32_t i = 0; i < obj->GetLayerCount(); ++i) {
            // The record count takes the layer index, but the point and value counts below depend
            // on the current layer and record, so both are selected first.
            obj->SetCurLayerIndex(i);
            test::LayerShape l{obj->GetLayerDataCount(i), obj->GetLayerAttributeCount(i), obj->GetLayerTextCount(i), {}, {}};
            for (int32_t j = 0; j < l.data; ++j) {
                obj->SetCurDataIndex(j);
                l.points.push_back(obj->GetDataXyCount());
                l.values.push_back(obj->GetDataAttributeCount());
            }
            layers.push_back(l);
        }
        // names and info stay false, so the script asks for neither layer names nor layer styles.
        test::ReaderShape shape;
        shape.lineType = shape.dataAttributeCount = shape.textDetails = true;
        test::ComshWalk walk("KelvraGmap.KelvraCnvGmap", fixture(f), shape, layers);
        // Both tools are held to the same expected text. A failed comsh run returns an empty
        // string, which shows here as a mismatch.
        EXPECT_EQ(walk.run(dir_), expected);
    }
}

}  // namespace
}  // namespace dorn::readers::gmap
