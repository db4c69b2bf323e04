// Adding a feature from typed coordinates on the real control: the project's frame (a
// plane zone, latitude/longitude) against PROJ, packed DMS read as typed, polygons closed
// once, the row count a kind needs, the trailing entry row, and the attribute row.

#include <gtest/gtest.h>

#include "common/rings/polygon_rings.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/attributes/export/frmAddPoint.h"
#include "app/attributes/export/modExport.h"
#include "common/ui/formdriver.h"
#include "tests/app/attributes/export/export_fixture.h"

namespace dorn::testing {
namespace {

// cs2cs between two EPSG systems, in their own axis order.
std::optional<std::pair<double, double>> cs2cs(int from, int to, double a, double b) {
    // The format option makes cs2cs print decimal degrees instead of degrees, minutes and seconds,
    // so the stream extraction below can read both kinds of system.
    const auto out = runTool("cs2cs", {"-f", "%.12f", QString("EPSG:%1").arg(from), QString("EPSG:%1").arg(to)},
                             QString::asprintf("%.12f %.12f\n", a, b).toUtf8());
    // An empty result covers a tool that gave no output as well as output that does not parse;
    // callers use it to skip the comparison.
    if (!out) return std::nullopt;
    std::istringstream in(*out);
    double p = 0, q = 0;
    if (!(in >> p >> q)) return std::nullopt;
    return std::pair{p, q};
}

const std::filesystem::path kShared = DORN_SHARED_DATA;

// Tokyo latitude/longitude moved to JGD2000 by PROJ's cct with the GSI grid.
std::optional<std::pair<double, double>> tokyoToJgd(double lat, double lon) {
    if (QStandardPaths::findExecutable("cct").isEmpty() || !std::filesystem::exists(kShared / "TKY2JGD.tif"))
        return std::nullopt;
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // PROJ_DATA replaces the default search path, so the installed data folder is appended after
    // the shared one that holds the grid.
    const QString own = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "proj", QStandardPaths::LocateDirectory);
    env.insert("PROJ_DATA", QString::fromStdString(kShared.string()) + (own.isEmpty() ? "" : ":" + own));
    p.setProcessEnvironment(env);
    p.start("cct", {"-d", "12", "+proj=hgridshift", "+grids=TKY2JGD.tif"});
    // The shift takes longitude first, then latitude, height and time. The answer comes back in
    // the same order and is swapped on return, so callers see latitude first on both sides.
    p.write(QString::asprintf("%.12f %.12f 0 0\n", lon, lat).toUtf8());
    // End of input is what lets cct finish; with the channel left open the wait below would run
    // into its 20 second limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return std::nullopt;
    std::istringstream in(p.readAllStandardOutput().toStdString());
    double lo = 0, la = 0;
    if (!(in >> lo >> la)) return std::nullopt;
    return std::pair{la, lo};
}

// The point editors' transformer made afresh with the grid of that folder, and put back
// unloaded afterwards.
struct FreshTransformer {
    // The initializer runs before the constructor body, so this holds the folder in force before
    // SetAppPath replaces it.
    std::filesystem::path saved = G::AppPath();
    explicit FreshTransformer(const std::filesystem::path& dir) {
        G::SetAppPath(dir);
        // SetUp has already run Form_Load, which leaves a transformer and a raised flag behind.
        // Both are cleared together so that the next use builds from the new folder.
        G::EditCoordTransformer.reset();
        G::EditShiftGridLoaded = false;
    }
    ~FreshTransformer() {
        G::SetAppPath(saved);
        G::EditCoordTransformer.reset();
        G::EditShiftGridLoaded = false;
    }
};

// Layers 0001, 0002 and 0003 are the point, line and polygon targets, at items 0, 1 and 2 of the
// target list. Layer 0004 is not editable and must stay out of that list. Only 0002 has an
// attribute table.
class AddPoint : public ExportFixture {
protected:
    std::unique_ptr<frmAddPoint> dialog;

    void SetUp() override {
        ExportFixture::SetUp();
        layer("0001", 1, "基準点");
        layer("0002", 2, "道路");
        layer("0003", 3, "区画");
        layer("0004", 2, "閲覧").IsEdit = false;
        attributeTable("0002", {"名称", "種別"}, {});
        dialog = std::make_unique<frmAddPoint>(host);
        dialog->Form_Load();
    }
    void TearDown() override {
        // The dialog was built on the fixture's host, so it is destroyed before the base class
        // tears down.
        dialog.reset();
        ExportFixture::TearDown();
    }
    // Qt emits no index change when the item is already current, so repeating the same target does
    // not count as choosing another one.
    void target(int item) { dialog->cmbAtr->setCurrentIndex(item); }
    void rowsOf(const std::vector<std::pair<QString, QString>>& pts) {
        // Three points give maxRows 4. Columns and rows count from 1; column 1 takes the northing
        // or latitude and column 2 the easting or longitude.
        dialog->ssCoord->setMaxRows(int(pts.size()) + 1);  // the trailing entry row
        for (std::size_t i = 0; i < pts.size(); ++i) {
            dialog->ssCoord->setText(1, int(i) + 1, pts[i].first);
            dialog->ssCoord->setText(2, int(i) + 1, pts[i].second);
        }
    }
    // Reads back the feature at zero-based position k in group 0: position to id, id to point
    // count, then the points. The first vector is easting or longitude, the second northing or
    // latitude, the reverse of the typed columns.
    std::pair<std::vector<double>, std::vector<double>> points(const std::string& code, int k) {
        const std::int32_t id = map.KvrGetDatInfo(code, 0, k);
        std::int32_t kind = 0, tag = 0, cnt = 0, act = 0;
        map.KvrGetDatInfoEx(code, 0, id, kind, tag, cnt, act);
        // The vectors get their full size before the call, which fills them in place.
        std::vector<double> x(static_cast<std::size_t>(cnt)), y(static_cast<std::size_t>(cnt));
        map.KvrGetDatPnt(code, 0, id, x, y);
        return {x, y};
    }
};

TEST_F(AddPoint, ListsEditableLayersAndTheSharedTransformer) {
    EXPECT_EQ(dialog->cmbAtr->count(), 3);
    // The leading empty entry shifts the codes by one against the combo, so item 0 is entry 1.
    EXPECT_EQ(dialog->TargetLayerCodes, (std::vector<std::string>{"", "0001", "0002", "0003"}));
    EXPECT_EQ(dialog->cmbCoordType->count(), 20);
    // The index in this list equals the coordinate type number, with 0 for latitude/longitude.
    EXPECT_EQ(dialog->cmbCoordType->itemText(9), "第9系");
    EXPECT_EQ(dialog->cmbCoordType->currentIndex(), 9) << "the project's zone";
    EXPECT_TRUE(dialog->optCoord[0]->isChecked());
    EXPECT_TRUE(G::EditCoordTransformer);
    EXPECT_TRUE(G::EditShiftGridLoaded);
}

TEST_F(AddPoint, APointTypedInZoneNineLandsOnItsPlaneCoordinates) {
    target(0);
    // A point target reads row 1 itself; there is no trailing entry row as for lines and polygons.
    dialog->ssCoord->setText(1, 1, "-35000.123");
    dialog->ssCoord->setText(2, 1, "-5000.456");
    dialog->cmdAdd_Click();
    ASSERT_EQ(map.KvrGetLayDatCnt("0001", 0), 1);
    const auto [x, y] = points("0001", 0);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(x[0], -5000.456, 1e-3);  // easting
    EXPECT_NEAR(y[0], -35000.123, 1e-3);  // northing
    EXPECT_TRUE(G::IsModified);
    EXPECT_GE(host.setMaps, 1);
    EXPECT_EQ(dialog->ssCoord->maxRows(), 1) << "the grid is reset for the next feature";
}

TEST_F(AddPoint, InALatitudeLongitudeProjectItAgreesWithProj) {
    // Changed after Form_Load, so the input stays zone IX while the feature is stored in
    // latitude/longitude.
    G::ProjCoordType = 0;
    target(0);
    dialog->cmbCoordType->setCurrentIndex(9);
    dialog->ssCoord->setText(1, 1, "-35000.123");
    dialog->ssCoord->setText(2, 1, "-5000.456");
    dialog->cmdAdd_Click();
    const auto [x, y] = points("0001", 0);
    ASSERT_EQ(x.size(), 1u);
    const auto ref = cs2cs(2451, 4612, -35000.123, -5000.456);  // JGD2000 zone IX: northing, easting
    if (!ref) GTEST_SKIP() << "cs2cs is not available";
    // Stored values are scaled degrees: y is latitude times 120000 and x is longitude less 100,
    // times 80000. Latitude 35.5 is stored as 4260000 and longitude 139.75 as 3180000. The
    // tolerance of 1e-6 degrees is roughly a tenth of a metre.
    EXPECT_NEAR(y[0] / 120000, ref->first, 1e-6);
    EXPECT_NEAR(x[0] / 80000 + 100, ref->second, 1e-6);
}

TEST_F(AddPoint, InputOnTheOtherDatumIsShiftedIntoTheProjectsFrame) {
    // The dialog's side needs the .par grid and the PROJ side the .tif one, so either file missing
    // skips the test.
    if (!std::filesystem::exists(kShared / "TKY2JGD.par")) GTEST_SKIP() << "the TKY2JGD grid is not in the shared data";
    FreshTransformer grid(kShared);
    const double n = -35000.123, e = -5000.456;
    // The reference is built in steps: plane to latitude/longitude on the old datum, the grid
    // shift, then JGD2000 latitude/longitude into the project's frame.
    const auto tokyo = cs2cs(30169, 4301, n, e);  // Tokyo zone IX to Tokyo latitude/longitude
    if (!tokyo) GTEST_SKIP() << "cs2cs is not available";
    const auto jgd = tokyoToJgd(tokyo->first, tokyo->second);
    if (!jgd) GTEST_SKIP() << "cct or TKY2JGD.tif is not available";
    struct Case {
        const char* name;
        std::int16_t coordType;
        int epsg;  // the project's frame; 0 for latitude/longitude
        // EPSG axis order differs: 2451 prints northing first and 3100 easting first. The flag
        // puts the pair into the order of the stored x and y.
        bool eastingFirst;
    };
    // JGD2000 projects: zone IX, UTM 54 and latitude/longitude; the input is Tokyo zone IX.
    const Case cases[] = {{"zone IX", 9, 2451, false}, {"UTM 54", 23, 3100, true}, {"latitude/longitude", 0, 0, false}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::ProjCoordType = c.coordType;
        G::ProjDatum = 1;
        target(0);
        dialog->cmbCoordType->setCurrentIndex(9);
        dialog->optCoord[1]->setChecked(true);
        // A successful add resets the grid, so both cells are filled again for each project.
        dialog->ssCoord->setText(1, 1, QString::number(n, 'f', 3));
        dialog->ssCoord->setText(2, 1, QString::number(e, 'f', 3));
        dialog->cmdAdd_Click();
        ASSERT_EQ(map.KvrGetLayDatCnt("0001", 0), k + 1) << boxTexts().size();
        // Features of earlier cases stay in the layer, so k is both the count before this add and
        // the position of the new feature.
        const auto [x, y] = points("0001", k++);
        ASSERT_EQ(x.size(), 1u);
        if (c.epsg == 0) {
            // Tighter than the datum shift by far: 1e-8 degrees is about a millimetre, so an
            // unshifted or roughly shifted point fails.
            EXPECT_NEAR(y[0] / 120000, jgd->first, 1e-8);
            EXPECT_NEAR(x[0] / 80000 + 100, jgd->second, 1e-8);
            continue;
        }
        const auto ref = cs2cs(4612, c.epsg, jgd->first, jgd->second);
        ASSERT_TRUE(ref);
        const double refE = c.eastingFirst ? ref->first : ref->second, refN = c.eastingFirst ? ref->second : ref->first;
        EXPECT_NEAR(x[0], refE, 1e-3);
        EXPECT_NEAR(y[0], refN, 1e-3);
    }
}

TEST_F(AddPoint, WithoutTheGridTokyoInputIsRefused) {
    QTemporaryDir empty;
    // An empty folder as the application path means that no grid can be loaded.
    FreshTransformer grid(empty.path().toStdString());
    target(0);
    dialog->optCoord[1]->setChecked(true);
    dialog->ssCoord->setText(1, 1, "-35000");
    dialog->ssCoord->setText(2, 1, "-5000");
    dialog->cmdAdd_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(map.KvrGetLayDatCnt("0001", 0), 0) << "never stored unshifted";
    EXPECT_FALSE(G::IsModified);
}

TEST_F(AddPoint, PackedDmsReadsAsTyped) {
    // The sums go degrees, then minutes, then seconds, because the comparisons are exact and
    // another order of additions could differ in the last bit. The packed value 354123.456 stands
    // for 35 degrees 41 minutes 23.456 seconds.
    double lat = 35;
    lat = 41 / 60.0 + lat;
    lat = 23.456 / 3600 + lat;
    double lon = 139;
    lon = 45 / 60.0 + lon;
    lon = 12.3 / 3600 + lon;
    EXPECT_EQ(modExport::ParsePackedLatitude(354123.456), lat);
    EXPECT_EQ(modExport::ParsePackedLongitude(1394512.3), lon);

    G::ProjCoordType = 0;
    target(0);
    dialog->cmbCoordType->setCurrentIndex(0);
    dialog->ssCoord->setText(1, 1, "354123.456");
    dialog->ssCoord->setText(2, 1, "1394512.3");
    dialog->cmdAdd_Click();
    const auto [x, y] = points("0001", 0);
    ASSERT_EQ(x.size(), 1u);
    // Exact equality again: the typed value must reach the map without a detour through another
    // projection.
    EXPECT_EQ(x[0], (lon - 100) * 80000);
    EXPECT_EQ(y[0], lat * 120000);
}

TEST_F(AddPoint, PolygonsAreClosedOnce) {
    target(2);
    rowsOf({{"0", "0"}, {"0", "10"}, {"10", "10"}});
    dialog->cmdAdd_Click();
    // The same triangle with its closing point typed. Both forms must be stored with four points,
    // so closing is added in the first case and not doubled in the second.
    rowsOf({{"0", "0"}, {"0", "10"}, {"10", "10"}, {"0", "0"}});
    dialog->cmdAdd_Click();
    ASSERT_EQ(map.KvrGetLayDatCnt("0003", 0), 2);
    for (int k = 0; k < 2; ++k) {
        const auto [x, y] = points("0003", k);
        ASSERT_EQ(x.size(), 4u) << k;
        EXPECT_NEAR(x.front(), x.back(), 1e-9);
        EXPECT_NEAR(y.front(), y.back(), 1e-9);
    }
}

// A polygon typed through one of its vertices twice is stored as the loops it draws, each
// read back by the ring rule as one ring; one of fewer than three places adds nothing.
TEST_F(AddPoint, APolygonTypedThroughAVertexTwiceReadsBackAsItsLoops) {
    target(2);
    // A bow tie through (5,5): the first loop runs by (0,0) and (0,10), the second by (10,10) and
    // (10,0). The last typed point is not the first, so the second loop still needs its closing
    // point.
    rowsOf({{"5", "5"}, {"0", "0"}, {"0", "10"}, {"5", "5"}, {"10", "10"}, {"10", "0"}});
    dialog->cmdAdd_Click();
    ASSERT_EQ(map.KvrGetLayDatCnt("0003", 0), 1);
    const auto [x, y] = points("0003", 0);
    // The ring rule compares places by exact equality, so a repeated vertex has to come out of the
    // conversion with identical values. The init-captures give the structured bindings names that
    // a lambda can capture on any compiler.
    const auto rings = rings::PolygonRingsOf(
        static_cast<int>(x.size()), [&xs = x, &ys = y](int i, int j) { return xs[i] == xs[j] && ys[i] == ys[j]; });
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings.back().second, static_cast<int>(x.size()));
    for (auto [b, e] : rings) {
        EXPECT_EQ(e - b, 4) << "a triangle and its closing point";
        EXPECT_TRUE(x[b] == x[e - 1] && y[b] == y[e - 1]);
    }
    boxes.clear();
    // Four rows would pass a plain row count, but they hold just two distinct places and enclose
    // nothing.
    rowsOf({{"0", "0"}, {"0", "10"}, {"0", "0"}, {"0", "10"}});
    dialog->cmdAdd_Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"座標点数が足りません。"}));
    EXPECT_EQ(map.KvrGetLayDatCnt("0003", 0), 1);
}

TEST_F(AddPoint, TooFewRowsForTheKind) {
    struct Case {
        int item;
        int rows;
    };
    // The row counts include the unread entry row: two rows are one point for a line, three rows
    // are two points for a polygon, each one short.
    for (const Case c : {Case{1, 2}, Case{2, 3}}) {
        target(c.item);
        dialog->ssCoord->setMaxRows(c.rows);
        boxes.clear();
        dialog->cmdAdd_Click();
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{"座標点数が足りません。"})) << c.item;
    }
    EXPECT_EQ(map.KvrGetLayDatCnt("0002", 0), 0);
    EXPECT_EQ(map.KvrGetLayDatCnt("0003", 0), 0);
}

TEST_F(AddPoint, EditingTheLastRowAddsAnEntryRowExceptForPoints) {
    target(1);
    // Typed through the driver as a user's edit, since the edit of the last row is what appends
    // the entry row.
    ASSERT_TRUE(ui::driver::typeIntoCell(*dialog->ssCoord, 1, 1, "12"));
    EXPECT_EQ(dialog->ssCoord->maxRows(), 2);
    EXPECT_EQ(dialog->ssCoord->text(1, 2).toStdString(), "0");
    target(0);
    EXPECT_EQ(dialog->ssCoord->maxRows(), 1) << "another target resets the grid";
    ASSERT_TRUE(ui::driver::typeIntoCell(*dialog->ssCoord, 1, 1, "12"));
    EXPECT_EQ(dialog->ssCoord->maxRows(), 1);
}

TEST_F(AddPoint, PastedRowsLeaveTheLastOneUnread) {
    struct Case {
        const char* name;
        int item;
        QString clipboard;
        int rows;    // after the paste
        int points;  // of the feature added
    };
    const Case cases[] = {
        {"ended by CR LF", 1, "0\t0\r\n100\t0\r\n", 3, 2},
        {"last line without CR LF", 1, "0\t0\r\n100\t0\r\n200\t50", 3, 2},
        {"a point layer", 0, "-35000\t-5000\r\n1\t1\r\n", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target(c.item);
        const std::string code = dialog->TargetLayerCodes[std::size_t(c.item + 1)];
        // Two cases add to the same line layer, so the count is taken afresh; it then serves as
        // the position of the new feature.
        const std::int32_t before = map.KvrGetLayDatCnt(code, 0);
        QGuiApplication::clipboard()->setText(c.clipboard);
        dialog->ssCoord->setActiveCell(1, 1);
        ui::driver::pressKey(*dialog->ssCoord, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(dialog->ssCoord->maxRows(), c.rows);
        EXPECT_EQ(dialog->ssCoord->text(1, 1).toStdString(), c.item == 0 ? "-35000" : "0");
        dialog->cmdAdd_Click();
        ASSERT_EQ(map.KvrGetLayDatCnt(code, 0), before + 1);
        EXPECT_EQ(points(code, before).first.size(), std::size_t(c.points));
    }
}

TEST_F(AddPoint, AskedForAgainWhileOpenItKeepsItsChoices) {
    target(2);
    dialog->cmbCoordType->setCurrentIndex(3);
    dialog->optCoord[1]->setChecked(true);
    dialog->ssCoord->setMaxRows(3);
    // A second load while the dialog is open must not run the initialisation again. Cancelling
    // ends that state, so the load after it returns to the first target, the project's zone and
    // one row.
    dialog->Form_Load();
    EXPECT_EQ(dialog->cmbAtr->currentIndex(), 2);
    EXPECT_EQ(dialog->cmbCoordType->currentIndex(), 3);
    EXPECT_TRUE(dialog->optCoord[1]->isChecked());
    EXPECT_EQ(dialog->ssCoord->maxRows(), 3);
    // Closed and opened again it starts afresh.
    dialog->cmdCancel_Click();
    dialog->Form_Load();
    EXPECT_EQ(dialog->cmbAtr->currentIndex(), 0);
    EXPECT_EQ(dialog->cmbCoordType->currentIndex(), 9);
    EXPECT_TRUE(dialog->optCoord[0]->isChecked());
    EXPECT_EQ(dialog->ssCoord->maxRows(), 1);
}

TEST_F(AddPoint, ALineGetsItsAttributeRowAndTheValuesStay) {
    target(1);
    // One row per field of table 0002, with the caption in column 1 and the value in column 2.
    ASSERT_EQ(dialog->ssAtr->maxRows(), 2);
    EXPECT_EQ(dialog->ssAtr->text(1, 2).toStdString(), "種別");
    dialog->ssAtr->setText(2, 1, "市道");
    dialog->ssAtr->setText(2, 2, "舗装");
    rowsOf({{"0", "0"}, {"100", "0"}});
    dialog->cmdAdd_Click();
    ASSERT_EQ(map.KvrGetLayDatCnt("0002", 0), 1);
    const std::int32_t id = map.KvrGetDatInfo("0002", 0, 0);
    // The row is tied to the drawn feature by group and id, so DatID must equal the id the map
    // gave.
    auto rs = db().OpenRecordset("SELECT * FROM [A_0002]", dao::RecordsetType::ForwardOnly);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Get("Group").toInt(), 0);
    EXPECT_EQ(rs->Get("DatID").toInt(), id);
    EXPECT_EQ(rs->Get("名称").toString(), "市道");
    EXPECT_EQ(rs->Get("種別").toString(), "舗装");
    EXPECT_EQ(dialog->ssAtr->text(2, 1).toStdString(), "市道");
    EXPECT_EQ(dialog->ssAtr->text(2, 2).toStdString(), "") << "the last value is emptied";
}

TEST_F(AddPoint, ACellThatIsNoNumberAddsNothing) {
    target(1);
    // The first row is valid, so this also checks that a bad later row keeps the whole line out
    // instead of leaving a partial one.
    rowsOf({{"0", "0"}, {"abc", "0"}});
    dialog->cmdAdd_Click();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "エラーメッセージ");
    EXPECT_EQ(map.KvrGetLayDatCnt("0002", 0), 0);
    EXPECT_EQ(dialog->ssCoord->maxRows(), 3) << "the grid keeps what was typed";
}

}  // namespace
}  // namespace dorn::testing
