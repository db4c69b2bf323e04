// What a data file says of its own frame, as the load options question starts from it:
// files written by GDAL in each system the question lists, and statements it cannot show.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/import/stated_coordsys.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "tests/support/com_registry.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using modImport::StatedSystem;
namespace fs = std::filesystem;

namespace {

std::string show(const StatedSystem& s) {
    return (s.coordCode ? std::to_string(*s.coordCode) : "-") + "/" + (s.datum ? std::to_string(*s.datum) : "-");
}

TEST(StatedSystem, FilesWrittenByGdalStateTheirSystemAndDatum) {
    if (test::runCommand("command -v ogr2ogr").out.empty()) GTEST_SKIP() << "ogr2ogr is not installed";
    test::TempDir dir;
    test::writeFile(dir / "in.csv", "WKT,NAME\n\"POINT (139.7 35.68)\",駅\n");
    struct Case {
        int epsg;
        const char* expected;  // coordinate code / datum, "-" where nothing is stated
    } cases[] = {
        {4326, "0/1"},  {6668, "0/1"},  {4612, "0/1"},  {4301, "0/0"},  {6677, "9/1"},
        {2451, "9/1"},  {30169, "9/0"}, {6669, "1/1"},  {6687, "19/1"}, {32654, "23/1"},
        {3097, "20/1"}, {3100, "23/1"}, {32656, "25/1"}, {32650, "-/1"},  // a UTM zone west of the list
    };
    for (const Case& c : cases) {
        const std::string srs = "EPSG:" + std::to_string(c.epsg);
        SCOPED_TRACE(srs);
        for (const char* kind : {"SHP", "MIF"}) {
            const fs::path file = dir / (std::to_string(c.epsg) + (kind == std::string("SHP") ? ".shp" : ".mif"));
            const std::string driver = kind == std::string("SHP") ? "'ESRI Shapefile'" : "'MapInfo File' -dsco FORMAT=MIF";
            const auto r = test::runCommand("ogr2ogr -f " + driver + " -a_srs " + srs + " '" + file.string() + "' '" +
                                            (dir / "in.csv").string() +
                                            "' -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>&1");
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(show(modImport::StatedSystemOfFile(file.string(), kind)), c.expected) << kind;
        }
    }
}

TEST(StatedSystem, StatementsTheQuestionCannotShowStateNothing) {
    struct Case {
        const char* coordSys;
        const char* expected;
    } mif[] = {
        {" Earth Projection 1, 104", "0/1"},
        {" earth projection 8, 97, \"m\", 139.8333333333, 36, 0.9999, 0, 0 Bounds (-1e5, -1e5) (1e5, 1e5)", "9/0"},
        {" Earth Projection 8, 104, \"ft\", 139.8333333333, 36, 0.9999, 0, 0", "-/1"},
        {" Earth Projection 8, 104, \"m\", 139.8333333333, 36, 0.9999, 1000, 0", "-/1"},
        // A datum of its own: its fields are no projection parameters.
        {" Earth Projection 8, 999, 0, 0, 0, 0, \"m\", 139.8333333333, 36, 0.9999, 0, 0", "9/-"},
        {" Earth Projection 3, 104, \"m\", 139, 36, 33, 38, 0, 0", "-/1"},
        {" NonEarth Units \"m\" Bounds (0, 0) (100, 100)", "-/-"},
        {"", "-/-"},
    };
    for (const auto& c : mif) EXPECT_EQ(show(modImport::StatedSystemOfCoordSys(c.coordSys)), c.expected) << c.coordSys;

    const char* feet =
        "PROJCS[\"x\",GEOGCS[\"GCS_JGD_2000\",DATUM[\"D_JGD_2000\",SPHEROID[\"GRS_1980\",6378137,298.257222101]],"
        "PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
        "PARAMETER[\"False_Easting\",0],PARAMETER[\"False_Northing\",0],PARAMETER[\"Central_Meridian\",139.833333333333],"
        "PARAMETER[\"Scale_Factor\",0.9999],PARAMETER[\"Latitude_Of_Origin\",36],UNIT[\"Foot_US\",0.3048006096012192]]";
    EXPECT_EQ(show(modImport::StatedSystemOfWkt(feet)), "-/1");
    EXPECT_EQ(show(modImport::StatedSystemOfWkt("not a system")), "-/-");

    // A shapefile without its .prj, and kinds that state nothing.
    test::TempDir dir;
    test::writeFile(dir / "a.shp", "");
    EXPECT_EQ(show(modImport::StatedSystemOfFile((dir / "a.shp").string(), "SHP")), "-/-");
    test::writeFile(dir / "A.PRJ", "GEOGCS[\"GCS_Tokyo\",DATUM[\"D_Tokyo\",SPHEROID[\"Bessel_1841\",6377397.155,299.1528128]]]");
    EXPECT_EQ(show(modImport::StatedSystemOfFile((dir / "a.shp").string(), "SHP")), "0/0");
    test::writeFile(dir / "b.mif", "Version 300\nData\nCoordSys Earth Projection 1, 104\n");
    EXPECT_EQ(show(modImport::StatedSystemOfFile((dir / "b.mif").string(), "MIF")), "-/-");
    EXPECT_EQ(show(modImport::StatedSystemOfFile((dir / "b.mif").string(), "DXF")), "-/-");
}

// A G-XML file states what its reader reads it on, whatever is chosen: its spatial reference,
// or, without one, the Tokyo datum. The question does not offer that datum.
TEST(StatedSystem, AGXmlFileFixesWhatItsReferenceNames) {
    test::TempDir dir;
    struct Case {
        const char* geospace;  // the element's opening, or none
        const char* expected;
        bool fixed;
    } cases[] = {
        {"<MetricGeospace spatialreferencesystem=\"30169\">", "9/0", true},
        {"<MetricGeospace spatialreferencesystem = '4301'>", "0/0", true},
        {"<MetricGeospace\n  spatialreferencesystem=\"4326\">", "0/1", true},
        {"<gx:MetricGeospace spatialreferencesystem=\"30161\">", "1/0", true},
        {"<MetricGeospace>", "-/0", true},
        {"<MetricGeospace spatialreferencesystem=\"2451\">", "-/-", false},  // refused by the reader
        {"<Other>", "-/-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geospace);
        test::writeFile(dir / "a.xml", std::string("<?xml version=\"1.0\"?>\n<GXML>\n") + c.geospace +
                                           "<Point><Coordinates>1,2</Coordinates></Point></MetricGeospace></GXML>\n");
        const StatedSystem s = modImport::StatedSystemOfFile((dir / "a.xml").string(), "GXML");
        EXPECT_EQ(show(s), c.expected);
        EXPECT_EQ(s.fixed, c.fixed);
    }
    StatedSystem tokyo{9, 0, true};
    const LoadOptionLists l = MakeLoadOptionLists("GXML", 9, 1, 1, tokyo);
    EXPECT_EQ(l.coordSelected, 9);
    EXPECT_EQ(l.datumSelected, 0);
    EXPECT_TRUE(l.datumHidden);
    EXPECT_FALSE(MakeLoadOptionLists("GXML", 9, 1, 1, {0, 1}).datumHidden);
}

// The question starts on what the file states where its lists hold it; the project's own
// system and the preset datum elsewhere.
TEST(StatedSystem, TheQuestionPresetsTheStatedSystem) {
    struct Case {
        const char* kind;
        std::int16_t projCoord, projDatum;
        StatedSystem stated;
        int coordSelected, datumSelected;
    } cases[] = {
        {"MIF", 9, 1, {0, 1}, 0, 1},
        {"SHP", 9, 1, {0, 0}, 0, 0},
        {"SHP", 9, 1, {23, 1}, 23, 1},
        {"MIF", 9, 1, {23, 1}, 9, 1},   // no UTM in a MIF's list: the project's zone
        {"SHP", 9, 1, {2, {}}, 2, 1},   // no datum stated: the preset one
        {"SHP", 9, 0, {9, 1}, 9, 0},    // a Tokyo project lists no world datum
        {"DXF", 9, 1, {0, 1}, 8, 1},    // no latitude/longitude entry for drawings
        {"DXF", 9, 1, {4, 0}, 3, 0},
        {"S1Km", 9, 1, {5, 0}, 0, 0},   // hidden list keeps latitude/longitude
        {"SHP", 9, 1, {}, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + show(c.stated));
        const LoadOptionLists l = MakeLoadOptionLists(c.kind, c.projCoord, c.projDatum, c.projDatum, c.stated);
        EXPECT_EQ(l.coordSelected, c.coordSelected);
        EXPECT_EQ(l.datumSelected, c.datumSelected);
    }
}

}  // namespace
