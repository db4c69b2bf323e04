// The SXF import through a scripted reader registered as KelvraSXf.V2Import.

#include <gtest/gtest.h>

#include "app/import/basemaps/modImportSxf.h"
#include "app/import/modImport.h"
#include "tests/app/import/basemaps/basemap_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;
namespace fs = std::filesystem;

namespace {

// Fixture for imports that hand their layers back through a vector: a test writes a scripted
// drawing, imports it into layers, and compares made() with the whole expected list, so an extra,
// absent or misordered layer fails as well as a wrong field.
class SxfImport : public BaseMapFixture {
protected:
    // Passed to each direct ImportSxf call and not cleared by the tests between calls.
    std::vector<LayerEntry> layers;
    // The LayerEntry fields these tests check; the defaulted comparison lets whole vectors be
    // compared at once.
    struct Made {
        std::string code, name;
        std::int16_t type;
        bool draw;
        std::int32_t index;
        bool operator==(const Made&) const = default;
    };
    std::vector<Made> made() const {
        std::vector<Made> m;
        for (const LayerEntry& e : layers) m.push_back({e.Code, e.Name, e.Type, e.Draw, e.Index});
        return m;
    }
};

}  // namespace

// Drawing layers R (lines and texts) and B (polygons, hidden), first layer number 3:
// lines are read before polygons and polygons before texts.
TEST_F(SxfImport, LayersPerDrawingLayerAndKindInTheOrderMet) {
    // The script lists text, polygon and lines in the reverse of the expected order, so layers
    // numbered in script order would fail. The first number of a figure picks its drawing layer:
    // polygon 2 belongs to B, the second one declared.
    const auto p21 = write("A001.p21",
                           "layer R 1\nlayer B 0\n"
                           "text 1 3 4 文字\n"
                           "polygon 2 0 0; 5 0; 5 5\n"
                           "line 1 0 0; 10 0; 10 10\n"
                           "line 1 1 1; 2 2\n");
    ASSERT_TRUE(I::ImportSxf(map, p21.string(), 1, 3, layers)) << ::testing::PrintToString(shown());
    // Entry 0 is a blank placeholder and real layers start at 1. Numbers go only to pairs of
    // drawing layer and kind that have figures: R lines take 3, B polygons 4 and R texts 5, with
    // no gap for kinds that R or B lacks.
    EXPECT_EQ(made(), (std::vector<Made>{{"", "", 0, false, 0},
                                         {"SXF0003", "A001.R.Line", 2, true, 200},
                                         {"SXF0004", "A001.B.Hatching", 3, false, 200},
                                         {"SXF0005", "A001.R.Text", 5, true, 200}}));
    EXPECT_EQ(displayIndex("SXF0003"), 200);
    // Ids from 1 in each layer; coordinates as the reader gives them, a polygon's ring closed.
    EXPECT_EQ(feature("SXF0003", 1, 1).points, (std::vector<XY>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(feature("SXF0003", 1, 2).points, (std::vector<XY>{{1, 1}, {2, 2}}));
    // The script gives three corners; the fourth point is the first one repeated.
    EXPECT_EQ(feature("SXF0004", 1, 1).points, (std::vector<XY>{{0, 0}, {5, 0}, {5, 5}, {0, 0}}));
    EXPECT_EQ(feature("SXF0005", 1, 1).points, (std::vector<XY>{{3, 4}}));
    EXPECT_TRUE(fs::exists(p21.string() + ".closed"));

    // A second drawing makes layers of its own name.
    const auto other = write("A002.p21", "layer R 1\nline 1 0 0; 1 1\n");
    // Number 6 follows the 3 to 5 already used. The same vector is passed again and must come back
    // with this drawing's layers alone.
    ASSERT_TRUE(I::ImportSxf(map, other.string(), 1, 6, layers));
    EXPECT_EQ(made(), (std::vector<Made>{{"", "", 0, false, 0}, {"SXF0006", "A002.R.Line", 2, true, 200}}));
}

TEST_F(SxfImport, ACircleIsOneFeatureWithItsRadiusAndMarkersArePoints) {
    const auto p21 = write("C.p21", "layer C 1\ncircle 1 7 8 2.5\npoint 1 1 2\n");
    ASSERT_TRUE(I::ImportSxf(map, p21.string(), 1, 1, layers));
    // The circle stands first in the script, yet the marker gets number 1: points are read before
    // circles.
    EXPECT_EQ(made(), (std::vector<Made>{{"", "", 0, false, 0},
                                         {"SXF0001", "C.C.PointMarker", 1, true, 200},
                                         {"SXF0002", "C.C.Circle", 4, true, 200}}));
    const Feature circle = feature("SXF0002", 1, 1);
    EXPECT_EQ(circle.type, 4);
    EXPECT_EQ(circle.points, (std::vector<XY>{{7, 8}}));
    // The radius travels as the z of the single centre point, while a marker's z is 0.
    EXPECT_EQ(circle.z, (std::vector<double>{2.5}));
    EXPECT_EQ(feature("SXF0001", 1, 1).z, (std::vector<double>{0}));
}

TEST_F(SxfImport, UnreadableFilesBadLayerNumbersAndAMissingReader) {
    // Open refuses: false without a message.
    EXPECT_FALSE(I::ImportSxf(map, write("bad.p21", "fail open\n").string(), 1, 1, layers));
    EXPECT_TRUE(shown().empty());
    // A figure on a drawing layer that is not there: the error box, Close, false.
    const auto p21 = write("L.p21", "layer R 1\nline 1 0 0; 1 1\nline 3 0 0; 1 1\n");
    // The first line is valid and only the second names drawing layer 3 of a drawing with one, so
    // the import fails with figures already under way.
    EXPECT_FALSE(I::ImportSxf(map, p21.string(), 1, 1, layers));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("(9)"), std::string::npos) << shown()[0];
    EXPECT_TRUE(fs::exists(p21.string() + ".closed"));
    // A failed import must still leave map drawing switched on.
    EXPECT_TRUE(map.get_MapDraw());
    // No SXF reader is part of Dorn: without one registered the creation fails by name.
    ASSERT_EQ(registry.regsvr(SCRIPTED_READER, "-u"), 0);
    EXPECT_FALSE(I::ImportSxf(map, write("A.p21", "layer R 1\n").string(), 1, 1, layers));
    // Boxes accumulate within the test: this is the second, after the one for the bad layer
    // number.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_NE(shown()[1].find("ActiveX コンポーネントはオブジェクトを作成できません。(KelvraSXf.V2Import)"), std::string::npos)
        << shown()[1];
}

TEST_F(SxfImport, TheDispatcherRegistersTheLayersUnderTheirNames) {
    const auto p21 = write("A001.p21", "layer R 1\nlayer B 0\nline 1 0 0; 10 0\npolygon 2 0 0; 5 0; 5 5\ntext 1 3 4 文字\n");
    ASSERT_TRUE(I::ImportByFormat(map, p21.string(), "SXF", 0, 0)) << ::testing::PrintToString(shown());
    // Slot 0 is not a layer here, so an upper bound of 3 means three layers, in slots 1 to 3.
    ASSERT_EQ(G::Layers.UBound(), 3);
    const struct {
        const char *code, *name;
        bool draw;
    } registered[] = {{"SXF0001", "A001.R.Line", true}, {"SXF0002", "A001.B.Hatching", false}, {"SXF0003", "A001.R.Text", true}};
    for (int k = 1; k <= 3; ++k) {
        const LayerEntry& e = G::Layers[static_cast<std::size_t>(k)];
        const auto& want = registered[k - 1];
        EXPECT_EQ(e.Code, want.code);
        EXPECT_EQ(e.Name, want.name);
        EXPECT_EQ(e.Draw, want.draw) << want.name << ": a hidden drawing layer stays hidden";
        EXPECT_EQ(e.Index, 200) << want.name;
        EXPECT_EQ(displayIndex(want.code), 200) << want.name;
    }
}
