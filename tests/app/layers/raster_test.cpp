// Registered rasters: the table T_ラスタ, the registrations by corners and from the two CSV
// files, the slots they fill, which slots are shown, and the deletion of a raster layer.

#include <cmath>

#include "app/layers/rasters/modRasterCsv.h"
#include "common/text/cp932.h"
#include "common/vb/error.h"
#include "tests/app/layers/raster_fixture.h"

namespace dorn::testing {
namespace {

namespace R = modRaster;
using dorn::test::writeFile;

// The result of the conversion is dereferenced unchecked, so pass only text that code page 932 can
// hold.
std::string cp932(const std::string& utf8) { return *text::utf8ToCp932(utf8); }

// ---- table and registration by corners --------------------------------------------------

class Registration : public RasterFixture {};

TEST_F(Registration, SameFileUpdatesItsRowAndKeepsItsNumber) {
    const auto a = image("a.png", 4, 2);
    const auto b = image("b.png", 4, 2);
    // The layer argument counts from 0, so 0 is stored as RST0001 and 1 as RST0002. The first text
    // holds the pixel corners, bottom left (0, 2) and top right (4, 0) of the 4 by 2 image; the
    // second holds the map corners in the same order.
    EXPECT_EQ(R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", "0,0,10,10", true), 1);
    EXPECT_EQ(R::RegisterRasterByCorners(host, b, 0, false, "0,2,4,0", "0,0,10,10", true), 2);
    // Registered again (in other letter case): its row takes the new corners, keeps No 1,
    // and the result is still the next free number.
    std::string upper = a;
    // The path ends in "a.png", so size() - 5 is the position of its base letter.
    upper.replace(upper.size() - 5, 1, "A");
    EXPECT_EQ(R::RegisterRasterByCorners(host, upper, 0, false, "0,2,4,0", "5,5,20,20", true), 3);
    // The same file in another layer is a row of its own.
    EXPECT_EQ(R::RegisterRasterByCorners(host, a, 1, false, "0,2,4,0", "0,0,10,10", true), 3);
    // Row 1 also took the new spelling of the path, so an update replaces the file name along with
    // the corners.
    EXPECT_EQ(rows(), (decltype(rows()){{1, "RST0001", upper}, {2, "RST0001", b}, {3, "RST0002", a}}));
    auto rs = db().OpenRecordset("SELECT [GISX1], [GISY2] FROM [T_ラスタ] WHERE [No] = 1");
    EXPECT_EQ(rs->Get(0).toDouble(), 5);
    EXPECT_EQ(rs->Get(1).toDouble(), 20);
    // One rebuild for each of the four registrations, the update that added no row included.
    EXPECT_EQ(host.treeRebuilds, 4);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Registration, CornersAreChecked) {
    const auto a = image("a.png", 4, 2);
    const struct {
        const char* map;
        const char* message;
    } cases[] = {
        {"0,0,0,10", "地図座標Xが不正です。"},   // X1 = X2: no Y check
        {"0,0,-1,-1", "地図座標Xが不正です。"},
        {"0,10,5,5", "地図座標Yが不正です。"},
        {"0,0,5", nullptr},  // too few values: the error box
        {"0,0,x,5", nullptr},
    };
    // The result 0 stands for failure here, and one box tells the user. X is checked before Y:
    // "0,0,-1,-1" is wrong on both axes but reports X alone.
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", c.map, true), 0) << c.map;
        ASSERT_EQ(boxes.boxes().size(), 1u) << c.map;
        // Values that cannot be read end in the general error box, so only its title is compared,
        // not its text.
        if (c.message) EXPECT_EQ(boxes.boxes()[0].text, c.message);
        else EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ") << c.map;
    }
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(G::RasterSettings[1].Show, 1);
}

// Load-all mode: every registered image stays in its own slot after later registrations.
TEST_F(Registration, LoadAllKeepsEveryImageInItsSlot) {
    // Layer 1 starts hidden so that the registration itself has to switch it on.
    G::RasterSettings[1].Show = 0;
    const auto a = image("a.png", 4, 2);
    const auto b = image("b.png", 4, 2);
    ASSERT_EQ(R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", "0,0,10,10", true), 1);
    EXPECT_EQ(G::RasterSettings[1].Show, 1);
    ASSERT_EQ(R::RegisterRasterByCorners(host, b, 1, false, "0,2,4,0", "10,0,20,10", true), 2);
    // The slots number the rows of the table plus 100, here 2 + 100.
    EXPECT_GE(ctrl->rasters().count(), 102);
    EXPECT_TRUE(loaded(1) && shown(1));
    EXPECT_TRUE(loaded(2) && shown(2));
    // Rows fill the slots from 1 upwards; slot 0 belongs to no row.
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(loaded(3));
}

// Load-by-view mode: nothing is loaded; the slots are only re-created for the callers.
TEST_F(Registration, LoadByViewLoadsNothing) {
    G::RasterDrawMode = true;
    const auto a = image("a.png", 4, 2);
    ASSERT_EQ(R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", "0,0,10,10", false), 1);
    // One row plus 100: the slots are counted from the table even though no image goes into them.
    EXPECT_EQ(ctrl->rasters().count(), 101);
    EXPECT_FALSE(loaded(1));
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(Registration, WhileAProjectOpensNothingIsWritten) {
    G::IsProjectLoading = true;
    G::RasterSettings[1].Show = 0;
    // The slots are laid out beforehand so that the image has a slot 1 to go into.
    ctrl->KvrInitRast(10);
    const auto a = image("a.png", 4, 2);
    // With an empty table the next free number is 1. It is still returned and the image still goes
    // into slot 1, but neither the table nor the layer's Show flag changes.
    EXPECT_EQ(R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", "0,0,10,10", true), 1);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(G::RasterSettings[1].Show, 0);
    EXPECT_TRUE(loaded(1));
}

TEST_F(Registration, PixelFieldsFromTheImageWhenNoneAreGiven) {
    const auto a = image("a.png", 7, 3);
    // Without pixel corners they come from the image as (0, height) and (width, 0): 7 by 3 gives
    // 0, 3, 7, 0. A file that cannot be found gives four zeros, and its row is stored all the
    // same.
    R::UpsertRasterImageRow({"RST0001", a, 0, 0, 1, 1, std::nullopt}, 1);
    R::UpsertRasterImageRow({"RST0001", (files / "missing.png").string(), 0, 0, 1, 1, std::nullopt}, 2);
    const auto slotRows = R::SlotRows();
    ASSERT_EQ(slotRows.size(), 2u);
    // SlotRows counts from 0 while slots count from 1, so slotRows[0] describes slot 1.
    EXPECT_EQ(std::tie(slotRows[0].ImgX1, slotRows[0].ImgY1, slotRows[0].ImgX2, slotRows[0].ImgY2),
              std::make_tuple(0, 3, 7, 0));
    EXPECT_EQ(std::tie(slotRows[1].ImgX1, slotRows[1].ImgY1, slotRows[1].ImgX2, slotRows[1].ImgY2),
              std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(R::NextRasterRowNo(), 3);
}

TEST(RasterCodes, FormatAndParse) {
    EXPECT_EQ(R::MakeRasterCode(1), "RST0001");
    // Four digits are the least width, not a limit: a longer number is kept whole.
    EXPECT_EQ(R::MakeRasterCode(12345), "RST12345");
    EXPECT_EQ(R::RasterLayerOfCode("RST0010"), 10);
    // 0 means no raster layer, as layers count from 1. The whole text must fit, so even one
    // trailing space makes the code invalid.
    for (const char* bad : {"", "RST", "RSTx001", "ABC0001", "RST0001 "}) EXPECT_EQ(R::RasterLayerOfCode(bad), 0) << bad;
}

// ---- visibility ---------------------------------------------------------------------------

class Visibility : public RasterFixture {};

TEST_F(Visibility, EachRowPositionIsItsSlot) {
    // Layers 1 and 2 interleave; No has gaps; a Null code and an unknown code keep places.
    addRow(3, "RST0001", "a");
    // Slots follow the order of No, not its value: No 3, 7, 8, 9 and 12 take slots 1 to 5.
    addRow(7, "RST0002", "b");
    addRow(8, nullptr, "c");
    addRow(9, "RST0001", "d");
    addRow(12, "RST0009", "e");
    ctrl->KvrInitRast(20);
    // With every slot switched on first, a slot that the refresh skips stays on and can be told
    // from one that it switched off.
    for (int k = 0; k < 20; ++k) ctrl->KvrRastSetDispMode(k, true);
    G::RasterSettings[2].Show = 0;
    R::RefreshRasterVisibility(map);
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));  // Null code: untouched
    EXPECT_TRUE(shown(4));
    EXPECT_TRUE(shown(5));  // no such raster layer: untouched
    // Switching layer 1 leaves layer 2's slot alone.
    R::SetRasterVisible(map, false, "RST0001");
    // Slots 1 and 4 both carry RST0001, so switching the code off must reach both rows and not
    // just the first.
    EXPECT_FALSE(shown(1));
    EXPECT_FALSE(shown(4));
    EXPECT_FALSE(shown(2));
    EXPECT_TRUE(shown(3));
}

TEST_F(Visibility, ZoomRangeIncludesBothEnds) {
    addRow(1, "RST0001", "a");
    ctrl->KvrInitRast(5);
    // A reference to the live setting: the changes made in the loop below are what the refresh
    // reads.
    auto& e = G::RasterSettings[1];
    e.MinScale = 1000;
    e.MaxScale = vb::Currency::fromDouble(25000);
    const struct {
        int zoom;
        std::int16_t show;
        double maxScale;
        bool shown;
    } cases[] = {
        {999, 1, 25000, false}, {1000, 1, 25000, true}, {25000, 1, 25000, true},
        {25001, 1, 25000, false}, {5000, 0, 25000, false}, {5000, 1, 0, false},
    };
    // A MaxScale of 0 does not mean unlimited: zoom 5000 lies above it, so the raster is hidden
    // although Show is 1.
    for (const auto& c : cases) {
        e.Show = c.show;
        e.MaxScale = vb::Currency::fromDouble(c.maxScale);
        map.put_Zoom(c.zoom);
        R::RefreshRasterVisibility(map);
        EXPECT_EQ(shown(1), c.shown) << c.zoom << " " << c.show << " " << c.maxScale;
    }
}

TEST_F(Visibility, LoadByViewTouchesNoSlot) {
    addRow(1, "RST0001", "a");
    ctrl->KvrInitRast(5);
    G::RasterDrawMode = true;
    // The layer is on and zoom 5000 lies within its range, so in load-all mode this call would
    // show slot 1. Here the slot keeps the hidden state it was created with.
    R::RefreshRasterVisibility(map);
    EXPECT_FALSE(shown(1));
}

// ---- list CSV -------------------------------------------------------------------------------

class ListCsv : public RasterFixture {};

TEST_F(ListCsv, EveryLineIsRegisteredTheLastOneToo) {
    const auto a = image("a.png", 8, 4);
    image("b.png", 8, 4);
    std::filesystem::create_directories(files / "sub");
    image("sub/c.png", 8, 4);
    // A line is the file name, then X1, Y1, X2, Y2. Pixel corners, if given, are fields 7 to 10
    // counted from 0; the two fields before them are skipped, as x and y in the second line show.
    writeFile(files / "list.csv",
              "a.png,100,200,300,400\r\n"
              "b.png,500,600,700,800,x,y,1,2,3,4\r\n"
              "sub\\c.png,1,2,3,4\r\n");
    // The result counts the lines stored. Layer argument 1 becomes RST0002.
    EXPECT_EQ(R::RegisterRastersFromList(host, (files / "list.csv").string(), 1, false), 3);
    const auto r = R::SlotRows();
    ASSERT_EQ(r.size(), 3u);
    // Relative names are joined to the folder of the list file before they are stored.
    EXPECT_EQ(r[0].FileName, a);
    EXPECT_EQ(r[0].RstCode, "RST0002");
    EXPECT_EQ(std::tie(r[0].GISX1, r[0].GISY1, r[0].GISX2, r[0].GISY2), std::make_tuple(100.0, 200.0, 300.0, 400.0));
    // A line of five fields has no pixel corners, so they come from the 8 by 4 image.
    EXPECT_EQ(std::tie(r[0].ImgX1, r[0].ImgY1, r[0].ImgX2, r[0].ImgY2), std::make_tuple(0, 4, 8, 0));
    EXPECT_EQ(std::tie(r[1].ImgX1, r[1].ImgY1, r[1].ImgX2, r[1].ImgY2), std::make_tuple(1, 2, 3, 4));
    // The backslash of the list becomes a forward slash in the stored path.
    EXPECT_EQ(r[2].FileName, (files / "sub/c.png").string());
    // Loaded, shown, and the view centred on the last image.
    EXPECT_TRUE(loaded(1) && loaded(2) && loaded(3));
    EXPECT_TRUE(shown(3));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ListCsv, LatitudeLongitudeProjectReadsLatitudeFirst) {
    G::ProjCoordType = 0;
    // No a.png is created in this test: a line counts as registered even when its image does not
    // exist.
    writeFile(files / "list.csv", "a.png,35.5,139.75,36,140\n");
    EXPECT_EQ(R::RegisterRastersFromList(host, (files / "list.csv").string(), 0, false), 1);
    const auto r = R::SlotRows();
    ASSERT_EQ(r.size(), 1u);
    // X is (longitude - 100) * 80000 and Y is latitude * 120000: 39.75 * 80000 = 3180000 and 35.5
    // * 120000 = 4260000.
    EXPECT_DOUBLE_EQ(r[0].GISX1, 3180000);
    EXPECT_DOUBLE_EQ(r[0].GISY1, 4260000);
    EXPECT_DOUBLE_EQ(r[0].GISX2, 3200000);
    EXPECT_DOUBLE_EQ(r[0].GISY2, 4320000);
}

TEST_F(ListCsv, NothingRegisteredIsNoSuccess) {
    // A table that already holds rows does not make an empty or broken file a success.
    addRow(1, "RST0003", "old");
    // The expected rows include the old one, so 1 means that nothing was added. The last case has
    // nine fields, but pixel corners need eleven.
    const struct {
        const char* text;
        std::int32_t result;
        std::size_t rows, boxes;
    } cases[] = {
        {"", 0, 1, 0},
        {"\r\n\r\n", 0, 1, 0},
        {"a.png,1,2,3\r\n", 0, 1, 1},                  // four fields
        {"a.png,1,2,3,x\r\n", 0, 1, 1},                // not a number
        {"a.png,1,2,3,4\r\nb.png,1,2\r\n", 1, 2, 1},  // the stored line stays and counts
        {"a.png,1,2,3,4,5,6,7,8\r\n", 0, 1, 1},        // pixel fields past the end
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Clears what the previous case stored and keeps the old row, No 1.
        db().Execute("DELETE FROM [T_ラスタ] WHERE [No] > 1");
        writeFile(files / "l.csv", c.text);
        EXPECT_EQ(R::RegisterRastersFromList(host, (files / "l.csv").string(), 0, false), c.result) << c.text;
        EXPECT_EQ(rows().size(), c.rows) << c.text;
        EXPECT_EQ(boxes.boxes().size(), c.boxes) << c.text;
    }
}

TEST_F(ListCsv, LoadByViewCentresTheViewAndReloadsIt) {
    G::RasterDrawMode = true;
    G::RasterSettings[1].MaxScale = vb::Currency::fromDouble(30000);
    writeFile(files / "l.csv", "a.png,0,0,100,50\nb.png,1000,2000,1100,2100\n");
    EXPECT_EQ(R::RegisterRastersFromList(host, (files / "l.csv").string(), 0, false), 2);
    // One less than the layer's MaxScale of 30000, so the new zoom lies inside the range in which
    // the layer is shown.
    EXPECT_EQ(map.get_Zoom(), 29999);
    // One reload for the whole list, not one for each line.
    EXPECT_EQ(host.viewReloads, 1);
    EXPECT_FALSE(loaded(1));
    EXPECT_EQ(ctrl->rasters().count(), 102);
}

// ---- management CSV ---------------------------------------------------------------------------

struct Layout {
    int fields;
    const char* field1;
    // Positions count from 0. Each latitude and longitude names its degrees field, with minutes
    // and seconds in the next two: lat1 = 19 covers fields 19 to 21. The pixel positions are
    // single fields.
    int lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, px1 = 0, py1 = 0, px2 = 0, py2 = 0;
};
// The number of fields and the name of the second one select the layout. With 133 fields the name
// does not matter, so that row uses an arbitrary one.
const Layout kLayouts[] = {
    {65, "本図・分図ﾌﾗｸﾞ", 19, 22, 31, 34, 47, 48, 51, 52},
    {73, "図名(漢字)", 18, 21, 30, 33, 46, 47, 50, 51},
    {60, "図名(漢字)", 18, 21, 30, 33, 46, 47, 50, 51},
    {133, "なんでも", 23, 26, 35, 38, 51, 52, 55, 56},
};

std::string header(const Layout& l) {
    std::string s = "コード," + std::string(l.field1);
    for (int i = 2; i < l.fields; ++i) s += ",h" + std::to_string(i);
    return s;
}

// A sheet at 35°30′ to 35°35′ N, 139°45′ to 139°52′30″ E with pixel corners (10, 4000), (5000, 20).
std::string sheet(const Layout& l, const std::string& code) {
    // Fields that the layout does not name hold "0", so a reader using a wrong position gets a
    // wrong value instead of an error.
    std::vector<std::string> f(static_cast<std::size_t>(l.fields), "0");
    f[0] = code;
    auto dms = [&](int at, const char* d, const char* m, const char* s) {
        f[static_cast<std::size_t>(at)] = d;
        f[static_cast<std::size_t>(at + 1)] = m;
        f[static_cast<std::size_t>(at + 2)] = s;
    };
    dms(l.lat1, "35", "30", "0");
    dms(l.lon1, "139", "45", "0");
    dms(l.lat2, "35", "35", "0");
    dms(l.lon2, "139", "52", "30");
    f[static_cast<std::size_t>(l.px1)] = "10";
    f[static_cast<std::size_t>(l.py1)] = "4000";
    f[static_cast<std::size_t>(l.px2)] = "5000";
    f[static_cast<std::size_t>(l.py2)] = "20";
    std::string s;
    // The code must not be empty: s would still be empty at the second field, its comma would be
    // left out and all later positions would shift by one.
    for (const auto& x : f) s += (s.empty() ? "" : ",") + x;
    return s;
}

class MapCsv : public RasterFixture {
protected:
    void SetUp() override {
        RasterFixture::SetUp();
        // Must follow the base SetUp, which sets a plane project. In latitude and longitude the
        // expected corners can be worked out by hand.
        G::ProjCoordType = 0;
    }
};

TEST_F(MapCsv, EveryLayoutGivesTheSameRows) {
    for (const auto& l : kLayouts) {
        db().Execute("DELETE FROM [T_ラスタ]");
        std::filesystem::create_directories(files / "5339");
        // The folder is the first four characters of the sheet code. The file found on disk gives
        // the stored name its letter case; sheet 533946 has no file and gets the default .TIF.
        image("5339/533945.tif", 8, 8);  // written on Windows as .TIF
        const auto csv = files / "KANRI01.CSV";
        // The last line has no line end and must still be read.
        writeFile(csv, cp932(header(l) + "\r\n" + sheet(l, "533945") + "\r\n" + sheet(l, "533946")));
        EXPECT_EQ(R::RegisterRastersFromMapCsv(host, csv.string(), 2, false), 2) << l.fields;
        const auto r = R::SlotRows();
        ASSERT_EQ(r.size(), 2u) << l.fields;
        EXPECT_EQ(r[0].RstCode, "RST0003");
        EXPECT_EQ(r[0].FileName, (files / "5339/533945.tif").string());
        EXPECT_EQ(r[1].FileName, (files / "5339/533946.TIF").string());
        EXPECT_NEAR(r[0].GISX1, 3180000, 1e-6);
        EXPECT_NEAR(r[0].GISY1, 4260000, 1e-6);
        // 139°52′30″ is 139.875°, less 100 is 39.875. The tolerance allows for rounding when
        // minutes and seconds are added up.
        EXPECT_NEAR(r[0].GISX2, 39.875 * 80000, 1e-6);
        EXPECT_NEAR(r[0].GISY2, (35 + 35.0 / 60) * 120000, 1e-6);
        // The pixel corners come from the CSV fields, not from the size of the 8 by 8 image.
        EXPECT_EQ(std::tie(r[0].ImgX1, r[0].ImgY1, r[0].ImgX2, r[0].ImgY2), std::make_tuple(10, 4000, 5000, 20));
        EXPECT_TRUE(boxes.boxes().empty());
    }
}

TEST_F(MapCsv, HeadersThatFitNoLayoutAreRefused) {
    // The first two pair a known field count with the name that belongs to another layout; the
    // third has a known name but one field too few. The data line comes from the 133-field layout,
    // as these three give no positions to fill.
    for (const Layout& l : {Layout{65, "図名(漢字)"}, Layout{73, "本図・分図ﾌﾗｸﾞ"}, Layout{64, "本図・分図ﾌﾗｸﾞ"}}) {
        boxes.clear();
        writeFile(files / "k.csv", cp932(header(l) + "\r\n" + sheet(kLayouts[3], "1")));
        EXPECT_EQ(R::RegisterRastersFromMapCsv(host, (files / "k.csv").string(), 0, false), 0);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, "CSVファイルの形式が正しく読み取れません。");
    }
    EXPECT_TRUE(rows().empty());
    boxes.clear();
    writeFile(files / "k.csv", "");
    EXPECT_EQ(R::RegisterRastersFromMapCsv(host, (files / "k.csv").string(), 0, false), 0);
    EXPECT_TRUE(boxes.boxes().empty());
    // Only the header: nothing registered, no error.
    writeFile(files / "k.csv", cp932(header(kLayouts[0]) + "\r\n"));
    EXPECT_EQ(R::RegisterRastersFromMapCsv(host, (files / "k.csv").string(), 0, false), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(MapCsv, PlaneProjectsGetPlaneCoordinates) {
    G::ProjCoordType = 9;
    G::ProjDatum = 1;
    writeFile(files / "k.csv", cp932(header(kLayouts[0]) + "\r\n" + sheet(kLayouts[0], "53")));
    ASSERT_EQ(R::RegisterRastersFromMapCsv(host, (files / "k.csv").string(), 0, false), 1);
    const auto r = R::SlotRows();
    ASSERT_EQ(r.size(), 1u);
    // Zone 9 origin is 36°N 139°50′E: the corner lies about 55 km south and 7.6 km west.
    EXPECT_NEAR(r[0].GISY1, -55443, 100);
    EXPECT_NEAR(r[0].GISX1, -7563, 100);
    // A code shorter than four characters is its own folder name.
    EXPECT_EQ(r[0].FileName, (files / "53/53.TIF").string());
}

TEST(MapCsvLines, ShortLinesAndBadNumbersRaise) {
    // The header goes in as UTF-8 here: the code page matters only when a file is read.
    const auto layout = *modRasterCsv::MapCsvLayoutOf(header(kLayouts[0]));
    EXPECT_EQ(layout.number, 1);
    EXPECT_THROW(modRasterCsv::ReadMapCsvLine("5339,1,2", layout, "/"), vb::Error);
    std::string bad = sheet(kLayouts[0], "5339");
    // The first ",35," is the latitude degrees of the first corner. "3x" begins with a digit, so
    // the number must be read to its end to be refused.
    bad.replace(bad.find(",35,"), 4, ",3x,");
    EXPECT_THROW(modRasterCsv::ReadMapCsvLine(bad, layout, "/"), vb::Error);
}

// ---- deleting a raster layer ------------------------------------------------------------------

class DeleteRaster : public RasterFixture {};

TEST_F(DeleteRaster, LaterLayersMoveDownAndTheSlotsFollow) {
    const auto a = image("a.png", 4, 2);
    const auto b = image("b.png", 4, 2);
    const auto c = image("c.png", 4, 2);
    R::RegisterRasterByCorners(host, a, 0, false, "0,2,4,0", "0,0,10,10", true);
    R::RegisterRasterByCorners(host, b, 1, false, "0,2,4,0", "0,0,10,10", true);
    R::RegisterRasterByCorners(host, c, 2, false, "0,2,4,0", "0,0,10,10", true);
    // RST0010 has no layer in the settings, but its number is above the deleted one and so must
    // drop to RST0009 too.
    addRow(4, "RST0010", "far");
    G::RasterSettings[3].Show = 0;
    // Changing Show alone does not touch a slot; the refresh carries it over.
    R::RefreshRasterVisibility(map);
    ASSERT_FALSE(shown(3));
    // The layer number counts from 1 here, unlike the argument of the registrations.
    ASSERT_TRUE(R::DeleteRasterLayer(host, 2));
    // Only the codes move down. The No values stay, so the deleted row leaves a gap at 2.
    EXPECT_EQ(rows(), (decltype(rows()){{1, "RST0001", a}, {3, "RST0002", c}, {4, "RST0009", "far"}}));
    ASSERT_EQ(G::RasterSettings.UBound(), 2);
    EXPECT_EQ(G::RasterSettings[1].Name, "航空写真");
    EXPECT_EQ(G::RasterSettings[2].Name, "旧版");
    // Load-all mode: the slots are refilled by position, the old layer 3 now in slot 2 and
    // still hidden.
    EXPECT_TRUE(loaded(1) && shown(1));
    EXPECT_TRUE(loaded(2));
    EXPECT_FALSE(shown(2));
    // Three rows remain and take positions 1 to 3, so nothing may be left in slot 4.
    EXPECT_FALSE(loaded(4));
}

TEST_F(DeleteRaster, LoadByViewRebuildsTheView) {
    G::RasterDrawMode = true;
    addRow(1, "RST0001", "a");
    ASSERT_TRUE(R::DeleteRasterLayer(host, 1));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(host.viewReloads, 1);
    // No rows are left, which leaves just the 100 extra slots.
    EXPECT_EQ(ctrl->rasters().count(), 100);
    // Two layers remain, so number 5 is out of range and the call reports failure.
    EXPECT_FALSE(R::DeleteRasterLayer(host, 5));
}

}  // namespace
}  // namespace dorn::testing
