/*
 * Drives the G-XML converter through its COM-style interface, in process and by its prog id, and
 * compares text dumps with one expected file. The calls go Init, OpenFile, ReadFile, then the Get
 * calls that look at the layers; those belong to the object and outlive CloseFile, Term and a
 * second Init. The three routes to a dump, which are dumpReader, the readerdump program and the
 * comsh walk, must give the same text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "readers/tools/reader_dump.h"
#include "readers/gxml/gxml_converter.h"
#include "tests/readers/gmap/converter_walk.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

namespace dorn::readers::gxml {
namespace {

namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return dorn::test::dataDir() / "readers" / "gxml" / name; }

std::string dump(com::IDispatch* reader, const fs::path& file) {
    std::ostringstream out;
    dumpReader(reader, file.string(), out);
    return out.str();
}

TEST(GXmlConverter, FixtureReadThroughTheProtocol) {
    auto obj = makeGXmlConverter();
    EXPECT_EQ(dump(obj.get(), fixture("features.xml")), dorn::test::readFile(fixture("features.xml.expected")));
}

TEST(GXmlConverter, EachObjectKeepsItsLayers) {
    auto first = makeGXmlConverter();
    auto second = makeGXmlConverter();
    for (int read = 0; read < 2; ++read) {
        ASSERT_TRUE(first->Init());
        ASSERT_TRUE(first->OpenFile(fixture("features.xml").string()));
        ASSERT_TRUE(first->ReadFile());
        ASSERT_TRUE(first->CloseFile());
    }
    EXPECT_EQ(first->GetLayerCount(), 5);       // the same layers twice as full
    // The fixture puts 2 records in layer 1, and two reads make 4.
    EXPECT_EQ(first->GetLayerDataCount(1), 4);
    EXPECT_EQ(second->GetLayerCount(), 0);      // objects share nothing
    EXPECT_TRUE(first->Term());
    EXPECT_EQ(first->GetLayerCount(), 5);       // nothing drops them but the end of the object

    // a document that cannot be loaded, or has no MetricGeospace, adds nothing
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "open.xml", "<G><MetricGeospace>");
    dorn::test::writeFile(dir / "none.xml", "<G/>");
    ASSERT_TRUE(second->Init());
    EXPECT_FALSE(second->OpenFile((dir / "open.xml").string()));
    // open.xml is not well formed and fails at opening, which leaves nothing to read; none.xml
    // opens and fails only at reading.
    EXPECT_FALSE(second->ReadFile());
    EXPECT_TRUE(second->OpenFile((dir / "none.xml").string()));
    EXPECT_FALSE(second->ReadFile());
    EXPECT_EQ(second->GetLayerCount(), 0);
    EXPECT_EQ(second->GetLayerInfo(0, 1), -1);
    EXPECT_EQ(first->GetLayerInfo(1, 1), 0xFF);
    EXPECT_EQ(first->GetLayerInfo(1, 0), -1);
}

TEST(GXmlConverter, ReaderdumpAndComshByProgId) {
    dorn::test::ScopedRegistry registry;
    const auto& dir = registry.dir();
    // Registered first: readerdump is started as a process of its own and gets only the prog id to
    // find the class by.
    ASSERT_EQ(registry.regsvr("libKelvraGXml.so"), 0);

    const std::string expected = dorn::test::readFile(fixture("features.xml.expected"));
    const std::string cmd = (dorn::test::binDir() / "readerdump").string() + " KelvraGXml.KelvraCnvGXml " +
                            fixture("features.xml").string() + " > '" + (dir / "dump.txt").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(dorn::test::readFile(dir / "dump.txt"), expected);

    auto obj = makeGXmlConverter();
    obj->Init();
    obj->OpenFile(fixture("features.xml").string());
    obj->ReadFile();
    // The walk is given the numbers of layers, records and points beforehand, so they are counted
    // here on an object made in process.
    std::vector<test::LayerShape> layers;
    for (int32_t i = 0; i < obj->GetLayerCount(); ++i) {
        obj->SetCurLayerIndex(i);
        test::LayerShape l{obj->GetLayerDataCount(i), obj->GetLayerAttributeCount(i), obj->GetLayerTextCount(i), {}, {}};
        for (int32_t j = 0; j < l.data; ++j) {
            // GetDataXyCount takes no index: it answers for the current record of the current
            // layer, so both are set first.
            obj->SetCurDataIndex(j);
            l.points.push_back(obj->GetDataXyCount());
        }
        layers.push_back(l);
    }
    test::ReaderShape shape;
    shape.names = shape.info = true;
    test::ComshWalk walk("KelvraGXml.KelvraCnvGXml", fixture("features.xml"), shape, layers);
    EXPECT_EQ(walk.run(dir), expected);
}

}  // namespace
}  // namespace dorn::readers::gxml
