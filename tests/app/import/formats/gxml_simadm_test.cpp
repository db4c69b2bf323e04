// The G-XML and SIMA-DM imports through the real readers: one code per layer of a folder,
// styles, coordinate kinds, attributes, points in element headers, failures and abort.

#include <gtest/gtest.h>

#include "app/import/formats/format_imports.h"
#include "common/dao/dao.h"
#include "tests/app/import/formats/formats_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

// World-datum latitude and longitude: a road, an area without a face pattern, a place name.
const char* const kLatLon = R"(<?xml version="1.0" encoding="UTF-8"?>
<GXML version="2.0">
  <MetricGeospace spatialreferencesystem="4326">
    <GeometricFeature category="道路">
      <Property propertytypename="A">a1</Property>
      <Geometry>
        <LineString category="中心線">
          <Coordinates>139.75,35.5 139.76,35.51</Coordinates>
          <RenderingRule><LineStyle color="#FF8000" linepattern="DASH"/></RenderingRule>
        </LineString>
      </Geometry>
    </GeometricFeature>
    <GeometricFeature category="区域">
      <Geometry>
        <Polygon>
          <OuterBoundary><LinearRing><Coordinates>139.7,35.4 139.8,35.4 139.8,35.5</Coordinates></LinearRing></OuterBoundary>
          <RenderingRule><FaceStyle foregroundcolor="#0A0B0C" facepattern="HS_NONE"/></RenderingRule>
        </Polygon>
      </Geometry>
    </GeometricFeature>
    <GeometricFeature category="注記">
      <Annotation category="地名"><Coordinates>139.7,35.6</Coordinates><Content>霞が関</Content></Annotation>
    </GeometricFeature>
  </MetricGeospace>
</GXML>
)";

// No spatial reference: plane coordinates of the import's zone on the Tokyo datum; the
// road layer again, with one more attribute, after a layer the first file lacks.
const char* const kPlane = R"(<?xml version="1.0" encoding="UTF-8"?>
<GXML version="2.0">
  <MetricGeospace>
    <GeometricFeature category="施設">
      <Geometry><Point category="庁舎"><Coordinates>-20000,-30000</Coordinates></Point></Geometry>
    </GeometricFeature>
    <GeometricFeature category="道路">
      <Property propertytypename="A">a2</Property>
      <Property propertytypename="B">b2</Property>
      <Geometry><LineString category="中心線"><Coordinates>-20000,-30000 -20010,-30010</Coordinates></LineString></Geometry>
    </GeometricFeature>
  </MetricGeospace>
</GXML>
)";

class GXmlSimaDm : public FormatsFixture {
protected:
    std::int32_t group = 3;
    std::vector<LayerEntry> layers;
    std::int64_t rows(const std::string& code) {
        auto rs = db().OpenRecordset("SELECT Count(*) AS n FROM [A_" + code + "]", dao::RecordsetType::ForwardOnly);
        return rs->Get("n").toInt();
    }
};

}  // namespace

TEST_F(GXmlSimaDm, AGXmlFolderGivesOneCodePerLayerNameAndType) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    if (!useRealGrid()) GTEST_SKIP() << "TKY2JGD.par is not in the shared data";
    write("gx/a.xml", kLatLon);
    write("gx/b.xml", kPlane);
    write("gx/notes.txt", "not read");
    G::ImportCoordType = 9;
    ASSERT_TRUE(I::ImportGXmlOrSimaDm(map, (data / "gx").string() + "/", "GXML", true, db(), group, 3, layers))
        << (shown().empty() ? "" : shown().back());

    ASSERT_EQ(layers.size(), 4u);
    const char* const codes[] = {"GXML0003", "GXML0004", "GXML0005", "GXML0006"};
    for (std::size_t k = 0; k < layers.size(); ++k) {
        EXPECT_EQ(layers[k].Code, codes[k]);
        EXPECT_NE(layer(codes[k]), nullptr);
    }
    EXPECT_EQ(layers[0].Name, "道路.中心線");
    EXPECT_EQ(layers[3].Name, "施設.庁舎");
    EXPECT_EQ(layers[0].Type, 2);
    EXPECT_EQ(layers[0].Color, 0x0080FF);  // RGB(255, 128, 0)
    EXPECT_TRUE(layers[0].Draw);
    // No face pattern: the area layer starts hidden with pattern 0.
    EXPECT_EQ(layers[1].Type, 3);
    EXPECT_EQ(layers[1].Style, 0);
    EXPECT_FALSE(layers[1].Draw);
    EXPECT_EQ(layers[0].Index, 200);
    EXPECT_EQ(layers[3].Index, 203);

    // Both files' roads in the one layer, ids from 1; the ring closed.
    EXPECT_EQ(map.KvrGetLayDatCnt("GXML0003", group), 2);
    EXPECT_EQ(points("GXML0004", group, 1).size(), 4u);
    EXPECT_EQ(datum("GXML0005", group, 1)->label()->text, "霞が関");

    // Latitude and longitude of the first file, plane coordinates of the kept zone 9 on the
    // Tokyo datum of the second.
    const auto road = zone9(35.5, 139.75);
    const auto office = cct("+step +inv " + kZone9Tokyo + " +step " + tky2jgdShift() + " +step " + kZone9Jgd, -20000, -30000);
    ASSERT_TRUE(road && office);
    EXPECT_NEAR(point("GXML0003", group, 1).first, road->first, 1e-3);
    EXPECT_NEAR(point("GXML0003", group, 1).second, road->second, 1e-3);
    EXPECT_NEAR(point("GXML0006", group, 1).first, office->first, 1e-3);
    EXPECT_NEAR(point("GXML0006", group, 1).second, office->second, 1e-3);
    EXPECT_EQ(G::ImportCoordType, 9);
    EXPECT_EQ(G::ImportDatumIsWorld, 0);

    // The road's table made from the first file, widened by the second.
    EXPECT_TRUE(layers[0].HasAttrTable);
    EXPECT_FALSE(layers[1].HasAttrTable);
    EXPECT_EQ(rows("GXML0003"), 2);
    auto rs = db().OpenRecordset("SELECT [A], [B] FROM [A_GXML0003] ORDER BY [DatID]", dao::RecordsetType::ForwardOnly);
    EXPECT_EQ(rs->Get("A").toString(), "a1");
    rs->MoveNext();
    EXPECT_EQ(rs->Get("B").toString(), "b2");
}

TEST_F(GXmlSimaDm, SimaDmPointsInHeadersAndNoAttributes) {
    // Two files of a folder: points carrying their position in the element header alone.
    const std::string layerNames = "I\r\n0001    0001           建物\r\n0002    0002           基準点\r\n";
    std::string e5(56, ' ');
    e5.replace(0, 6, "E50002");
    e5[20] = '2';
    e5.replace(35, 7, "   1500");
    e5.replace(42, 7, "   2500");
    std::string e2(56, ' ');
    e2.replace(0, 6, "E20001");
    e2[20] = '2';
    const std::string line = e2 + "\r\n    100    200    300    400\r\n";
    write("sd/x.dm", cp932(layerNames) + e5 + "\r\n" + line);
    write("sd/y.dmf", cp932(layerNames) + line + e5 + "\r\n");
    ASSERT_TRUE(I::ImportGXmlOrSimaDm(map, (data / "sd").string() + "/", "SIMADM", true, db(), group, 1, layers))
        << (shown().empty() ? "" : shown().back());
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0].Code, "SIMADM0001");
    EXPECT_EQ(layers[0].Name, "基準点");
    EXPECT_EQ(layers[0].Type, 1);
    EXPECT_EQ(layers[1].Code, "SIMADM0002");
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMADM0001", group), 2);
    EXPECT_EQ(point("SIMADM0001", group, 1), std::make_pair(2500.0, 1500.0));
    EXPECT_EQ(point("SIMADM0002", group, 2, 1), std::make_pair(400.0, 300.0));
    EXPECT_FALSE(db().TableExists("A_SIMADM0001"));
    EXPECT_FALSE(db().TableExists("A_SIMADM0002"));
    EXPECT_EQ(G::ImportCoordType, 9);
}

// An element whose body ends before the lines its header counts, and a coordinate line
// that does not parse: what was read is imported, and the user is told what was not.
TEST_F(GXmlSimaDm, ASimaDmFileTellsTheElementsItCouldNotReadWhole) {
    auto e2 = [](int bodyLines) {
        std::string h(56, ' ');
        h.replace(0, 6, "E20001");
        h[20] = '2';
        h.replace(31, 4, "   " + std::to_string(bodyLines));
        return h + "\r\n";
    };
    const std::string names = cp932("I\r\n0001    0001           道路\r\n");
    const auto path = write("sdu/u.dm", names + e2(3) + "    100    200    300    400\r\n" + e2(1) +
                                            "    500    600    700    800\r\n" + e2(1) + "    900    9x0\r\n");
    ASSERT_TRUE(I::ImportGXmlOrSimaDm(map, path.string(), "SIMADM", true, db(), group, 1, layers))
        << ::testing::PrintToString(shown());
    EXPECT_EQ(map.KvrGetLayDatCnt("SIMADM0001", group), 2) << "the element of no point makes no figure";
    EXPECT_EQ(shown(), std::vector<std::string>{"ファイルの一部を読み込めませんでした。\n" + path.string() +
                                                "\n読めなかったのは 本体の行が足りない要素 1 件、座標が数値でない行 1 行 "
                                                "です。読み込めたのは 要素 3 件です。"});
}

TEST_F(GXmlSimaDm, FailuresAndEmptyFolders) {
    write("bad.xml", R"(<GXML><MetricGeospace spatialreferencesystem="2451"/></GXML>)");
    std::filesystem::create_directories(data / "empty");
    struct Case {
        const char* what;
        std::string path, format;
        bool result;
        const char* message;  // start of the one box shown, "" for none
    };
    const Case cases[] = {
        {"a missing G-XML file", (data / "none.xml").string(), "GXML", false, "ファイルが見つかりません。"},
        {"a missing SIMA-DM file", (data / "none.dm").string(), "SIMADM", false, "ファイルが見つかりません。"},
        {"a file the reader refuses", (data / "bad.xml").string(), "GXML", false, "ファイルを読み込めません。"},
        {"a folder without files of the kind", (data / "empty").string() + "/", "GXML", true, ""},
        {"another format", (data / "bad.xml").string(), "DM", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_EQ(I::ImportGXmlOrSimaDm(map, c.path, c.format, true, db(), group, 1, layers), c.result);
        ASSERT_EQ(layers.size(), 1u);
        EXPECT_TRUE(layers[0].Code.empty());
        if (*c.message) {
            ASSERT_EQ(shown().size(), 1u);
            EXPECT_EQ(shown()[0].rfind(c.message, 0), 0u) << shown()[0];
        } else {
            EXPECT_TRUE(shown().empty());
        }
        EXPECT_TRUE(map.get_MapDraw());
    }
}

TEST_F(GXmlSimaDm, AnAbortEndsTheImport) {
    write("a.xml", kLatLon);
    modImport::FeatureObserver = [](std::int64_t) { G::ImportAbortRequested = true; };
    EXPECT_FALSE(I::ImportGXmlOrSimaDm(map, (data / "a.xml").string(), "GXML", false, db(), group, 1, layers));
    EXPECT_EQ(map.KvrGetLayDatCnt("GXML0001", group), 1);
    EXPECT_TRUE(map.get_MapDraw());
}
