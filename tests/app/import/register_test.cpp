// Registration of imported layers into the layer table, the control and the project
// database.

#include <gtest/gtest.h>

#include <cmath>

#include "app/import/modImportRegister.h"
#include "common/vb/random.h"
#include "tests/app/import/import_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

LayerEntry record(const std::string& code, std::int16_t type, const std::string& name = {}, std::int32_t index = 0) {
    LayerEntry e;
    e.Code = code;
    e.Type = type;
    e.Name = name;
    e.Index = index;
    return e;
}

class Register : public ImportFixture {
protected:
    std::vector<std::string> names() {
        std::vector<std::string> n;
        for (const LayerEntry& e : G::Layers) n.push_back(e.Name);
        return n;
    }
    std::int64_t savedRows() {
        auto rs = db().OpenRecordset("SELECT Count(*) FROM [T_レイヤ]", dao::RecordsetType::Snapshot);
        return rs->Get(0).toInt();
    }
    // Registers records under path, their codes made unique by a running number.
    void imported(const std::string& path, const std::string& kind, std::vector<LayerEntry> records) {
        I::RegisterImportedLayers(map, records, path, kind);
    }
    int serial = 0;
    std::string code() { return "C" + std::to_string(++serial); }
};

}  // namespace

TEST_F(Register, RepeatedImportsOfOneBaseAreNumbered) {
    for (int i = 0; i < 3; ++i) imported("/data/roads.shp", "SHP", {record(code(), 1)});
    EXPECT_EQ(names(), (std::vector<std::string>{"Shape.roads", "Shape.roads[2]", "Shape.roads[3]"}));
    // "[19]" is followed by "[20]", the whole number counted.
    G::Layers.reset();
    for (int n = 1; n <= 19; ++n) addLayer(code(), 2), entry(n).Name = n == 1 ? "x.Line" : "x[" + std::to_string(n) + "].Line";
    imported("C:\\in\\x.MIF", "MIF", {record(code(), 2)});
    EXPECT_EQ(G::Layers[20].Name, "x[20].Line");
    // A re-import whose codes are registered already adds nothing and saves nothing.
    const std::int64_t rows = savedRows();
    const std::string again = G::Layers[20].Code;
    imported("C:\\in\\x.MIF", "MIF", {record(code(), 1), record(again, 2)});
    EXPECT_EQ(G::Layers.UBound(), 20);
    EXPECT_EQ(savedRows(), rows);
}

TEST_F(Register, RecordsByKind) {
    vb::Randomize(11);
    imported("/in/site.sim", "SIMA", {record("SIMA0001", 1), record("SIMA0002", 2), LayerEntry{}, record("SIMA0005", 5)});
    // An SXF layer keeps the shown switch of its drawing layer.
    LayerEntry road = record("SXF0001", 2, "道路");
    road.Draw = true;
    imported("/in/plan.p21", "SXF", {road, record("SXF0002", 5, "注記")});
    ASSERT_EQ(G::Layers.UBound(), 5);
    struct Want {
        const char* name;
        bool draw;
        std::int32_t index;
        double maxScale;
        const char* font;
    };
    const Want want[] = {
        {"site.Point", false, 0, 5e7, ""},  {"site.Line", true, 0, 5e7, ""},
        {"site.Annotation", true, 3, 5e4, "ＭＳ Ｐゴシック"},  // a text layer takes its own index
        {"道路", true, 200, 5e7, ""},      {"注記", false, 200, 5e4, "ＭＳ Ｐゴシック"},
    };
    for (int k = 1; k <= 5; ++k) {
        const LayerEntry& e = entry(k);
        const Want& w = want[k - 1];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(e.Name, w.name);
        EXPECT_EQ(e.Draw, w.draw);
        EXPECT_EQ(e.Index, w.index);
        EXPECT_EQ(e.MaxScale.toDouble(), w.maxScale);
        EXPECT_EQ(e.FontName, w.font);
        EXPECT_EQ(e.MinScale, 1);
        EXPECT_EQ(e.FileType, k <= 3 ? "SIMA" : "SXF");
    }
    EXPECT_EQ(entry(3).FontPos, 2);
    EXPECT_EQ(entry(5).Style, 4);
    // Colours from the seeded source: a style draw for the point layer, then red, green
    // and blue per layer; text layers draw none.
    vb::Randomize(11);
    const auto style = static_cast<std::int16_t>(std::floor(vb::Rnd() * 6));
    const std::int32_t pointColour = I::RandomLineColour(I::DefaultRandom);
    const std::int32_t lineColour = I::RandomLineColour(I::DefaultRandom);
    const std::int32_t sxfColour = I::RandomLineColour(I::DefaultRandom);
    EXPECT_EQ(entry(1).Style, style);
    EXPECT_EQ(entry(1).Color, pointColour);
    EXPECT_EQ(entry(2).Color, lineColour);
    EXPECT_EQ(entry(3).Color, 0);
    EXPECT_EQ(entry(4).Color, sxfColour);
    // Saved with the table, rows in array order.
    EXPECT_EQ(savedRows(), 5);
}

TEST_F(Register, DmAndXmlLayersTakeTheRecordsNames) {
    addLayer("OLD1", 2);
    entry(1).Name = "a.道路";
    LayerEntry road = record("SDM0001", 2, "道路");
    road.Color = 0x123456;
    road.Draw = true;
    std::vector<LayerEntry> records{LayerEntry{}, road, record("SDM0002", 2, "道路"), record("SDM0003", 5, "注記")};
    I::RegisterDmXmlLayers(map, records, "/in/a.dm", "SIMADM");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.道路", "a[2].道路", "a[2].道路_003", "a[2].注記"}));
    EXPECT_EQ(entry(2).Color, 0x123456);
    EXPECT_EQ(entry(2).MaxScale.toDouble(), 500000);
    EXPECT_EQ(entry(4).MaxScale.toDouble(), 5000);
    EXPECT_EQ(entry(4).FontStyle, 4);
    EXPECT_FALSE(entry(2).IsActive);
    // JPGIS names begin with the kind and are shown at every scale.
    std::vector<LayerEntry> jp{LayerEntry{}, record("JP10001", 3, "行政区画")};
    I::RegisterDmXmlLayers(map, jp, "/in/FG-GML-5339.xml", "JPGIS");
    EXPECT_EQ(entry(5).Name, "JPGIS.FG-GML-5339.行政区画");
    EXPECT_EQ(entry(5).MaxScale.toDouble(), 5e7);
    EXPECT_TRUE(entry(5).IsActive);
}

TEST_F(Register, EveryLayerReachesTheControlAndAnEmptyListStillSaves) {
    map.KvrAddLayer("MIF0001", 1, 1, 200);
    map.KvrAddLayer("MIF0003", 1, 3, 201);
    imported("/in/m.mif", "MIF", {record("MIF0001", 1, "", 200), record("MIF0003", 3, "", 201)});
    ASSERT_TRUE(layer("MIF0001") && layer("MIF0003"));
    EXPECT_EQ(layer("MIF0003")->color, static_cast<COLORREF>(entry(2).Color));
    EXPECT_TRUE(map.get_MapDraw());
    // A layer added to the table by hand is saved by the next registration, even an empty one.
    addLayer("HAND", 1);
    imported("/in/none.mif", "MIF", {LayerEntry{}});
    EXPECT_EQ(savedRows(), 3);
}

// A drawing's text layer is registered to keep each text's anchor and angle, in the control
// and in the saved table; the other converter kinds' text layers stand on the bottom left.
TEST_F(Register, ADrawingsTextsKeepTheirOwnAnchorsAndAngles) {
    G::ProjMaxGroupNo = 1;
    addFeature("DXF0005", 1, 1, LTypeText, {0}, {0});
    map.KvrSetDatString("DXF0005", 1, 1, 0, 0, "centre");
    ASSERT_TRUE(map.KvrSetStrStyle("DXF0005", 1, 1, "", 10, 0, 5, 30, false, false, false, 0, 0xFFFFFF));
    imported("/in/plan.dxf", "DXF", {record("DXF0005", 5)});
    imported("/in/site.sim", "SIMA", {record("SIMA0005", 5)});
    ASSERT_EQ(G::Layers.UBound(), 2);
    EXPECT_EQ(entry(1).FontPos, kOwnTextAnchor);
    EXPECT_EQ(entry(2).FontPos, 2);
    const auto* l = datum("DXF0005", 1, 1)->label();
    EXPECT_EQ(l->pos, 5);
    EXPECT_EQ(l->angle, 30);
    EXPECT_EQ(l->fontName, "ＭＳ Ｐゴシック");  // the layer's font reaches it all the same
    auto rs = db().OpenRecordset("SELECT [FontPos] FROM [T_レイヤ] ORDER BY [No]", dao::RecordsetType::Snapshot);
    std::vector<std::int64_t> stored;
    for (; !rs->Eof(); rs->MoveNext()) stored.push_back(rs->Get(0).toInt());
    EXPECT_EQ(stored, (std::vector<std::int64_t>{kOwnTextAnchor, 2}));
}
