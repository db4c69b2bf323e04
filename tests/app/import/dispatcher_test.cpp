// The dispatcher: group and layer numbers, the procedure table, what follows a procedure,
// and a failed import leaving nothing behind.

#include <gtest/gtest.h>

#include "app/attributes/modAttribute.h"
#include "app/import/modImport.h"
#include "app/startup/attribute_table.h"
#include "common/text/cp932.h"
#include "tests/app/import/import_fixture.h"

using namespace dorn;
using namespace dorn::testing;
namespace I = dorn::modImport;

namespace {

const char* const kUnsupported = "このフォーマットには対応していません。";

// A procedure of a later issue stood in for while a test runs.
struct Plugged {
    // Kept as a member because the destructor needs the name again to clear the same entry of the
    // procedure table.
    std::string name;
    // Registers under the member, not the parameter n, which has already been moved from here.
    Plugged(std::string n, I::ImportProcedure p) : name(std::move(n)) { I::RegisterImportProcedure(name, std::move(p)); }
    // Clears the entry rather than restoring what stood there before, so a test that plugs the
    // same name twice leaves no procedure behind, whichever object goes last.
    ~Plugged() { I::RegisterImportProcedure(name, nullptr); }
};

class Dispatcher : public ImportFixture {
protected:
    // Each request as the dispatcher passed it: the copy is taken before the procedure clears and
    // fills the layer list.
    std::vector<I::ImportRequest> seen;

    // A procedure that adds one point per layer record it returns.
    I::ImportProcedure adding(std::vector<std::pair<std::string, std::int16_t>> made, bool result = true) {
        // The list and the result are captured by value because the arguments are gone when the
        // dispatcher calls. The captured fixture must outlive the registration, which holds as
        // long as the Plugged object is a local of the test body.
        return [this, made, result](I::ImportRequest& r) {
            seen.push_back(r);
            r.layers.clear();
            // For these two formats the list begins with a blank record and the made layers follow
            // it. The JPGIS and SDF tests still find the made layer at entry 1, so the blank
            // record must not be registered ahead of it.
            if (r.format == "JPGIS" || r.format == "SDF") r.layers.emplace_back();
            for (const auto& [code, type] : made) {
                r.map.KvrAddLayer(code, r.group, type, 300);
                std::vector<double> x{1}, y{2}, z{0};
                r.map.KvrAddDatEx(code, r.group, 1, 0, x, y, z);
                LayerEntry e;
                e.Code = code;
                e.Type = type;
                e.Name = code + "名";
                e.Index = 300;
                r.layers.push_back(e);
                std::vector<std::string> names{"名前"}, values{"v"};
                modFunc::CreateAttributeTable(*r.db, code, names);
                modAttribute::InsertAttributeRow(*r.db, code, r.group, 1, values);
            }
            // Even a false result comes after the layers, points, tables and rows are made, so a
            // failing procedure leaves the dispatcher something real to undo.
            return result;
        };
    }
    // Codes in table order, so one comparison checks the number of entries, their order and that
    // no stray layer was registered.
    std::vector<std::string> codes() {
        std::vector<std::string> c;
        for (const LayerEntry& e : G::Layers) c.push_back(e.Code);
        return c;
    }
};

}  // namespace

TEST_F(Dispatcher, ACodeWithoutItsProcedureSaysSo) {
    G::ProjMaxGroupNo = 4;
    for (const char* format : {"SHP", "GXML", "DM", "SDF", "S50M"}) {
        boxes.clear();
        EXPECT_EQ(I::ImportByFormat(map, "/in/x", format, 0, 0), false) << format;
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, kUnsupported);
    }
    // Five formats from 4 give 9: a refused call uses up its number too, and none is handed back.
    EXPECT_EQ(G::ProjMaxGroupNo, 9) << "each call takes a group number";
}

TEST_F(Dispatcher, APluggedProcedureIsCalledAndItsLayersRegistered) {
    Plugged sxf("ImportSxf", adding({{"SXF0003", 2}, {"SXF0004", 5}}));
    addLayer("SXF0002", 2);
    entry(1).FileType = "SXF";
    G::ProjMaxGroupNo = 6;
    G::ImportAttributes = false;
    // The two 99s are the caller's group and layer number. Outside project loading they are
    // ignored: the group is 6 + 1 = 7, and the layer number follows SXF0002 as 3.
    ASSERT_TRUE(I::ImportByFormat(map, "/in/plan.p21", "SXF", 99, 99));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].group, 7);
    EXPECT_EQ(seen[0].number, 3) << "one more than the kind's highest layer number";
    EXPECT_EQ(seen[0].attributes, false);
    EXPECT_EQ(seen[0].db, G::ProjDb.get());
    EXPECT_EQ(codes(), (std::vector<std::string>{"SXF0002", "SXF0003", "SXF0004"}));
    // The procedure gave 300; registration replaces it with 200 for the second entry, and the
    // control's layer must be given the same value or the map would draw in another order than the
    // table says.
    EXPECT_EQ(entry(2).Index, 200);
    EXPECT_EQ(entry(2).Name, "SXF0003名");
    // The drawing order is the table's.
    EXPECT_EQ(layer("SXF0003")->index, 200);
}

TEST_F(Dispatcher, AFailedImportLeavesNothingForTheNext) {
    // The first import of the code fails after making its table and a feature.
    addFeature("OLD1", 0, 1, 1, {5}, {5});
    // Counted after OLD1 is added, so an equal count later means that exactly the import's own
    // layers went.
    const std::int32_t mapLayers = map.KvrGetLayCount();
    {
        // The failing procedure makes two layers, so the undo has to cover more than the first
        // one.
        Plugged shp("ImportShapefile", adding({{"SHP0001", 1}, {"SHP0002", 2}}, false));
        EXPECT_FALSE(I::ImportByFormat(map, "/in/roads.shp", "SHP", 0, 0));
    }
    EXPECT_FALSE(db().TableExists("A_SHP0001")) << "rolled back";
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 1), 0) << "the group is removed from the control";
    EXPECT_EQ(map.KvrGetLayCount(), mapLayers) << "and its layers";
    EXPECT_EQ(layer("SHP0002"), nullptr);
    EXPECT_EQ(map.KvrGetLayDatCnt("OLD1", 0), 1) << "what the map held stays";
    EXPECT_EQ(G::Layers.UBound(), 0);
    // The next one of the same code makes the same table and succeeds.
    Plugged shp("ImportShapefile", adding({{"SHP0001", 1}}));
    ASSERT_TRUE(I::ImportByFormat(map, "/in/roads.shp", "SHP", 0, 0));
    EXPECT_TRUE(db().TableExists("A_SHP0001"));
    // Group 2, not 1: the failed import keeps the number it took, so no later import shares a
    // group with its remains.
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0001", 2), 1);
    // A shapefile's layer is named after the file, and the name the procedure put in its record is
    // dropped.
    EXPECT_EQ(G::Layers[1].Name, "Shape.roads");
    EXPECT_EQ(G::ProjMaxGroupNo, 2);
}

TEST_F(Dispatcher, AnErrorInAProcedureIsShownAndUndone) {
    Plugged shp("ImportShapefile", [](I::ImportRequest& r) -> bool {
        std::vector<std::string> names{"a"};
        modFunc::CreateAttributeTable(*r.db, "SHP0001", names);
        r.map.KvrAddLayer("SHP0001", r.group, 1, 300);
        // Drawing is switched off and the throw skips switching it on again, so the dispatcher has
        // to do that itself, or the map would stay frozen after an error.
        r.map.put_MapDraw(false);
        throw dao::Error(dao::err::Generic, "壊れています");
    });
    const std::int32_t mapLayers = map.KvrGetLayCount();
    EXPECT_FALSE(I::ImportByFormat(map, "/in/roads.shp", "SHP", 0, 0));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The box shows the error's text with its number in parentheses.
    EXPECT_EQ(boxes.boxes()[0].text, "壊れています(3000)");
    EXPECT_EQ(map.KvrGetLayCount(), mapLayers);
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_FALSE(db().TableExists("A_SHP0001"));
}

TEST_F(Dispatcher, JpgisGoesByTheSchemaGeneration) {
    Plugged dom("ImportJpgisDom", adding({{"JPGIS0001", 2}}));
    const auto v1 = write("v1.xml", "<?xml version=\"1.0\"?>\n<x xsi:schemaLocation=\"http://x/standardSchemas/a.xsd\">\n");
    const auto none = write("none.xml", "<?xml version=\"1.0\"?>\n<x/>\n");
    ASSERT_TRUE(I::ImportByFormat(map, v1.string(), "JPGIS", 0, 0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].version, "VER1");
    // The kind, the file's name without extension and the procedure's own layer name, joined by
    // dots.
    EXPECT_EQ(G::Layers[1].Name, "JPGIS.v1.JPGIS0001名");
    // Neither generation: the message, nothing called, and True.
    EXPECT_TRUE(I::ImportByFormat(map, none.string(), "JPGIS", 0, 0));
    EXPECT_EQ(seen.size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, kUnsupported);
    // The second generation's procedure is not there yet.
    const auto v2 = write("v2.xml", "<?xml version=\"1.0\"?>\n<x a=\"standardSchemas2.0\">\n");
    // False here, but True for the file of neither generation: a caller cannot take True to mean
    // that layers were added.
    EXPECT_FALSE(I::ImportByFormat(map, v2.string(), "JPGIS", 0, 0));
}

TEST_F(Dispatcher, TextSetsRegisterUnderTheFolderOfTheFirst) {
    Plugged sdf("ImportSdf", adding({{"SDF_a", 2}}));
    ASSERT_TRUE(I::ImportByFormat(map, "/in/a/12ab3,/in/a/13cd4", "SDF", 0, 0));
    EXPECT_EQ(seen[0].number, 0);
    // With several sets in the comma-separated path the prefix is the folder, a; with a single
    // set, as below, it is the set's own name, 12ab3.
    EXPECT_EQ(G::Layers[1].Name, "a.SDF_a名");
    G::Layers.reset();
    seen.clear();
    // Takes over the table entry from the first object, which is still alive in this scope.
    Plugged sdf2("ImportSdf", adding({{"SDF_b", 2}}));
    ASSERT_TRUE(I::ImportByFormat(map, "/in/a/12ab3", "SDF", 0, 0));
    EXPECT_EQ(G::Layers[1].Name, "12ab3.SDF_b名");
}

TEST_F(Dispatcher, WhileAProjectLoadsTheCallersNumbersAreUsedAndNothingRegistered) {
    Plugged shp("ImportShapefile", adding({{"SHP0042", 1}}));
    G::IsProjectLoading = true;
    G::ProjMaxGroupNo = 3;
    ASSERT_TRUE(I::ImportByFormat(map, "/in/roads.shp", "SHP", 17, 42));
    EXPECT_EQ(seen[0].group, 17);
    EXPECT_EQ(seen[0].number, 42);
    EXPECT_EQ(G::ProjMaxGroupNo, 3);
    // The feature is in the control under the caller's group 17, yet the layer table gets no entry
    // for it.
    EXPECT_EQ(G::Layers.UBound(), 0);
    EXPECT_EQ(map.KvrGetLayDatCnt("SHP0042", 17), 1);
}

TEST_F(Dispatcher, TemplateKindsAppendTheirTemplatesOnce) {
    std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dornsys.mdb", appDir / "dornsys.mdb");
    // Adds no layer of its own, so the entries counted below are the templates alone.
    Plugged dm("ImportDmOrHtf", [this](I::ImportRequest& r) {
        seen.push_back(r);
        return true;
    });
    ASSERT_TRUE(I::ImportByFormat(map, "/in/a.dm", "DM", 0, 0));
    const std::int32_t templates = G::Layers.UBound();
    EXPECT_GT(templates, 0);
    for (const LayerEntry& e : G::Layers) EXPECT_EQ(e.FileType, "DM");
    ASSERT_TRUE(I::ImportByFormat(map, "/in/b.dm", "DM", 0, 0));
    EXPECT_EQ(G::Layers.UBound(), templates);
    // The second import still gets a new group although it appends no template.
    EXPECT_EQ(seen[1].group, 2);
}

// Through KelvraGmap: a good MIF, then a folder whose second MIF is refused (it holds more
// objects than its MID rows) after its first file has gone in.
TEST_F(Dispatcher, ADamagedMifAfterAGoodOneKeepsTheFirstGroup) {
    const std::string head =
        "Version 300\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)\nColumns 1\n  名称 Char(10)\nData\n";
    // Writes the file pair with the same two attribute rows each time, so a body should hold two
    // objects. Both files are in CP932, which the Japanese column name in the head depends on.
    const auto mif = [&](const std::string& name, const std::string& body) {
        write(name + ".mid", text::utf8ToCp932("\"a\"\n\"b\"\n").value());
        return write(name + ".mif", text::utf8ToCp932(head + body).value());
    };
    const auto good = mif("good", "Point 1 2\nPoint 3 4\n");
    mif("two/a", "Point 5 6\nPoint 7 8\n");
    mif("two/b", "Point 5 x\nPoint 7 y\n");  // nothing of it can be read
    ASSERT_TRUE(I::ImportByFormat(map, good.string(), "MIF", 0, 0)) << ::testing::PrintToString(shown());
    // The empty last component leaves a trailing separator on the path, which is how a folder is
    // passed instead of a file.
    EXPECT_FALSE(I::ImportByFormat(map, (data / "two" / "").string(), "MIF", 0, 0));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("b.mif"), std::string::npos) << boxes.boxes()[0].text;
    EXPECT_EQ(G::ProjMaxGroupNo, 2);
    EXPECT_EQ(map.KvrGetLayDatCnt("MIF0001", 1), 2);
    EXPECT_EQ(map.KvrGetLayDatCnt("MIF0004", 2), 0) << "the first file of the failed folder is gone again";
    EXPECT_FALSE(db().TableExists("A_MIF0004"));
    EXPECT_TRUE(db().TableExists("A_MIF0001"));
    EXPECT_EQ(codes(), (std::vector<std::string>{"MIF0001"}));
    EXPECT_EQ(G::Layers[1].Name, "good.Point");
    EXPECT_TRUE(G::Layers[1].HasAttrTable);
}

TEST_F(Dispatcher, NamesFromFilesChangeNothingElse) {
    // Holds characters that end a string or a bracketed name in SQL, so a name pasted into a
    // statement unescaped would break it.
    const std::string odd = "o'k]; \"x\"";
    const auto path = write(odd + ".sim", "header h,x,現場'];\nlayer 1\nnames a]b,it's,say \"hi\",drop;--\ndata 1 2 | 1,2,3,4\n");
    ASSERT_TRUE(I::ImportByFormat(map, path.string(), "SIMA", 0, 0)) << ::testing::PrintToString(shown());
    EXPECT_EQ(G::Layers[1].Name, odd + ".Point");
    auto rs = db().OpenRecordset("SELECT * FROM [A_SIMA0001]");
    ASSERT_FALSE(rs->Eof());
    // Fields count from 0 and the file's four names start at 3, so the last of them, drop;--,
    // holds the last value, 4.
    EXPECT_EQ(rs->FieldName(3), "a]b");
    EXPECT_EQ(rs->Get(2).toString(), "現場];") << "the quote is cleaned from the value, nothing else";
    EXPECT_EQ(rs->Get("drop;--").toString(), "4");
    rs->Close();
    // The layer table holds the odd name as it is, and no other table came or went.
    auto t = db().OpenRecordset("SELECT [Name] FROM [T_レイヤ]");
    ASSERT_FALSE(t->Eof());
    EXPECT_EQ(t->Get(0).toString(), odd + ".Point");
    std::vector<std::string> tables;
    for (const auto& d : db().TableDefs())
        if (d.Name.rfind("A_", 0) == 0) tables.push_back(d.Name);
    EXPECT_EQ(tables, std::vector<std::string>{"A_SIMA0001"});
}
