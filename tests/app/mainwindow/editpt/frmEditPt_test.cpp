// The point-coordinate editor on the real control offscreen, with a recording sheet: what
// OK does to the figure, the sheet and the labels, what a bad cell leaves alone, and the
// conversions against PROJ (cs2cs with the EPSG plane zones, cct with the TKY2JGD grid).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app/mainwindow/editpt/frmEditPt.h"
#include "app/mainwindow/editpt/modEditPt.h"
#include "app/attributes/sheet/frmSheet.h"
#include <QCheckBox>
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/com/dispatch.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/geodesy/coord_transformer.h"
#include "common/ui/formdriver.h"
#include "common/ui/grid.h"
#include "common/ui/messagebox.h"
#include "mapcontrol/store/store_types.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "app/startup/project_events.h"
#include "tests/support/test_services.h"

namespace dorn {
namespace {

namespace G = modGlobal;
namespace fs = std::filesystem;

const fs::path kShared = DORN_SHARED_DATA;

// The main window: the services' map, owner and SetMap, and its tool band.
struct Host : EditPtHost, test::TestServices {
    explicit Host(mapcontrol::IKelvra4& m) : TestServices(&m) {}
    int toolBandHeight() override { return 40; }
    void SetMap() override { ++setMaps; }
    // Counts the SetMap calls, so a test can tell an accepted OK (one call) from a refused one
    // (none).
    int setMaps = 0;
};

// Every coordinate caption of the sheet, in both forms, and a field of another kind.
struct Sheet : EditPtSheet {
    // Each row starts as "old", so any row the editor has written stands out from one it left
    // alone.
    Sheet() {
        for (const char* c : {"名称", "X座標（世界測地）", "Y座標（世界測地）", "X座標（日本測地）", "Y座標（日本測地）",
                              "緯度（世界測地）", "経度（世界測地）", "緯度（日本測地）", "経度（日本測地）",
                              "始点：X座標（日本測地）", "終点：X座標（世界測地）", "終点：Y座標（世界測地）",
                              "終点：X座標（日本測地）", "終点：Y座標（日本測地）", "終点：緯度（日本測地）",
                              "終点：経度（世界測地）"})
            rows.push_back({QString::fromUtf8(c), QStringLiteral("old")});
    }
    int rowCount() override { return int(rows.size()); }
    // Rows are numbered from 1 as in the editor's grid, hence the row - 1; at() throws on a row
    // outside the list instead of reading past it.
    QString caption(int row) override { return rows.at(row - 1).first; }
    void setValue(int row, const QString& v) override { rows.at(row - 1).second = v; }
    bool editing() override { return edit; }
    // Records the call as code/group/id, so feature 7 of group 1 in layer L appears as "L/1/7".
    void SaveData(const std::string& code, std::int32_t group, std::int32_t id) override {
        saves.push_back(code + "/" + std::to_string(group) + "/" + std::to_string(id));
    }
    // Finds a row by its full caption. An unknown caption gives "(none)", which equals neither
    // "old" nor a coordinate, so a mistyped caption fails the expectation.
    QString value(const char* caption) const {
        for (const auto& r : rows)
            if (r.first == QString::fromUtf8(caption)) return r.second;
        return "(none)";
    }
    std::vector<std::pair<QString, QString>> rows;
    bool edit = false;
    std::vector<std::string> saves;
};

// Degrees, latitude first. Stored points and cct's input and output put the longitude first, so
// the order is swapped wherever the two meet.
struct Geo {
    double lat, lon;
};

// A project frame: its coordinate code and datum.
struct Frame {
    const char* name;
    std::int16_t coordType, datum;
};

// Gives each test a small offscreen control, an empty layer table and a Tokyo latitude/longitude
// project. A test sets another frame before addFeature, because the points are converted into the
// frame in force at that moment. The usual path is addFeature, then run with the user's actions,
// then points and sheet to see what OK wrote.
class EditPt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One load of the real grid for the whole suite.
        G::SetAppPath(kShared);
        // Drops a transformer left by another suite in the same process, so that the next use
        // loads the grid from the shared folder.
        G::EditCoordTransformer.reset();
        G::EditShiftGridLoaded = false;
    }
    void SetUp() override {
        if (!fs::exists(kShared / "TKY2JGD.par")) GTEST_SKIP() << "the TKY2JGD grid is not in the shared data";
        ctrl->setPixelMetric(1000);
        ctrl->resize(300, 200);
        ctrl->KvrInit();
        ctrl->paintOffscreen();
        G::ProjCoordType = 0;
        G::ProjDatum = 0;
        G::Layers.reset();
        dorn::SetModified(false);
        G::MainTitle = "Dorn";
    }
    void TearDown() override {
        G::ProjCoordType = 0;
        G::ProjDatum = 0;
        G::Layers.reset();
    }

    // Loads the grid on first use and keeps it in the program's global, so later tests reuse it.
    // Resetting the global makes the next call load the file again.
    const geodesy::CoordTransformer& ct() {
        if (!G::EditCoordTransformer) {
            G::EditCoordTransformer = std::make_shared<geodesy::CoordTransformer>();
            G::EditCoordTransformer->LoadShiftParam(kShared / "TKY2JGD.par");
            G::EditShiftGridLoaded = true;
        }
        return *G::EditCoordTransformer;
    }

    // A feature of the layer from Tokyo-datum points, stored in the project's frame.
    void addFeature(const std::string& code, std::int32_t type, const std::vector<Geo>& tokyo,
                    std::vector<double> z = {}) {
        std::vector<double> x, y;
        for (const Geo& g : tokyo) {
            double X = 0, Y = 0;
            ASSERT_EQ(modEditPt::GeoToStored(ct(), g.lat, g.lon, 0, X, Y), geodesy::GeoStatus::Ok);
            x.push_back(X);
            y.push_back(Y);
        }
        // Without given heights each point gets z = 0, which keeps the three arrays the same
        // length. The circle test passes its radius here instead.
        if (z.empty()) z.assign(x.size(), 0.0);
        ctrl->KvrAddLayer(code, 1, type, 10);
        // Group 1, id 7 and line tag 3 are fixed: run and points look the figure up by the first
        // two, and the identity tests expect the tag 3 back after an edit.
        ASSERT_TRUE(ctrl->KvrAddDatEx(code, 1, 7, 3, x, y, z));
    }
    // Returns one coordinate array of figure (code, 1, 7): which 0 is x (easting or longitude), 1
    // is y (northing or latitude) and any other value is z. The first call supplies the vertex
    // count that sizes the buffers for the second.
    std::vector<double> points(const std::string& code, int which) {
        std::int32_t type = 0, tag = 0, n = 0, active = 0;
        ctrl->KvrGetDatInfoEx(code, 1, 7, type, tag, n, active);
        std::vector<double> x(n), y(n), z(n);
        ctrl->KvrGetDatPntEx(code, 1, 7, x, y, z);
        return which == 0 ? x : which == 1 ? y : z;
    }

    // Runs the editor on feature (code, 1, 7); `act` runs once it is on screen.
    int run(const std::string& code, std::function<void(frmEditPt&)> act) {
        frmEditPt f(host, &sheet);
        f.EditCode = code;
        f.EditGroup = 1;
        f.EditDatID = 7;
        // exec() blocks in its own event loop, so the actions have to come from a timer inside it.
        // The poll starts itself again every 5 ms until the dialog is visible. If the editor
        // refuses to open, exec() returns and act never runs.
        std::function<void()> poll = [&] {
            if (!f.isVisible()) {
                QTimer::singleShot(5, &f, poll);
                return;
            }
            act(f);
            // Closes a dialog that act left open, since exec() would otherwise never return. A
            // refused OK therefore shows up as Rejected.
            if (f.isVisible()) f.reject();
        };
        QTimer::singleShot(0, &f, poll);
        return f.exec();
    }

    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    // Must be declared after ctrl, because members are initialized in declaration order and the
    // host takes a reference to the control.
    Host host{*ctrl};
    Sheet sheet;
    ui::MessageBoxRecorder boxes;  // no test ever waits on a box
};

// Types the cell's shown value moved by d metres.
void nudge(frmEditPt& f, int col, int row, double d) {
    // Works on the displayed text and types four decimals, so a cell showing -35000.1234 moved by
    // 10 becomes -34990.1234.
    ui::driver::typeIntoCell(*f.ssCoord, col, row, QString::number(f.ssCoord->text(col, row).toDouble() + d, 'f', 4));
}

// Tokyo-datum degrees. Having three vertices separates the first one, which fills the plain and 始点
// captions, from the last one, which fills the 終点 captions, and leaves a middle one that fills
// neither.
const std::vector<Geo> kLine = {{35.681236, 139.767125}, {35.689592, 139.700413}, {35.658034, 139.701636}};

// ---- PROJ ----

QString runTool(const QString& program, const QStringList& args, const QString& input) {
    // A missing tool, a timeout after 20 seconds and a non-zero exit code all give an empty
    // string. The callers turn that into nullopt, so a machine without PROJ skips those
    // comparisons instead of failing.
    if (QStandardPaths::findExecutable(program).isEmpty()) return {};
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The grid's folder beside PROJ's own data.
    const QString own = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "proj", QStandardPaths::LocateDirectory);
    // PROJ_DATA replaces PROJ's search path, so its own folder has to be appended or the EPSG
    // database would not be found. The shared folder comes first, which lets cct find the grid by
    // its bare file name.
    env.insert("PROJ_DATA", QString::fromStdString(kShared.string()) + (own.isEmpty() ? "" : ":" + own));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input.toUtf8());
    // The tools read points until the end of input; with the channel left open they would wait for
    // more until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Two numbers a line through cs2cs between two EPSG systems (their own axis order).
std::optional<std::pair<double, double>> cs2cs(int from, int to, double a, double b) {
    // Ten decimals keep the rounding of degrees near 0.01 mm (1e-10 degrees times 111000 m), far
    // below the millimetre tolerances. For the systems used here the EPSG order is latitude,
    // longitude and northing, easting.
    const QString out = runTool("cs2cs", {"-f", "%.10f", QString("EPSG:%1").arg(from), QString("EPSG:%1").arg(to)},
                                QString::asprintf("%.10f %.10f\n", a, b));
    std::istringstream in(out.toStdString());
    double p = 0, q = 0;
    // Output that does not begin with two numbers, an empty string included, gives nullopt. A
    // height printed after them is ignored.
    if (!(in >> p >> q)) return std::nullopt;
    return std::pair{p, q};
}

// Latitude/longitude moved by the grid through cct: JGD2000 to Tokyo, or (forward) back.
std::optional<Geo> gridShift(Geo p, bool forward) {
    if (!fs::exists(kShared / "TKY2JGD.tif")) return std::nullopt;
    QStringList args = {"-d", "10", "+proj=hgridshift", "+grids=TKY2JGD.tif"};
    // Index 2 lies just after "-d 10", so the inverse switch comes before the operation. The plain
    // operation goes from Tokyo to JGD2000, and -I turns it round.
    if (!forward) args.insert(2, "-I");
    // cct expects longitude, latitude, height and time; the last two are 0 because a horizontal
    // shift does not use them.
    const QString out = runTool("cct", args, QString::asprintf("%.10f %.10f 0 0\n", p.lon, p.lat));
    std::istringstream in(out.toStdString());
    double lon = 0, lat = 0;
    if (!(in >> lon >> lat)) return std::nullopt;
    return Geo{lat, lon};
}

// ---- the tests ----

TEST_F(EditPt, OkWithoutChangesKeepsEveryVertexInEveryProjectFrame) {
    const Frame frames[] = {
        {"latitude/longitude, Tokyo", 0, 0}, {"latitude/longitude, JGD2000", 0, 1}, {"zone 9, Tokyo", 9, 0},
        {"zone 9, JGD2000", 9, 1},           {"UTM 54, JGD2000", 23, 1},
    };
    // As loaded; after a choice of JGD2000 and zone 10 (the rows re-expressed); and with
    // every cell retyped with the text it shows.
    const std::function<void(frmEditPt&)> acts[] = {
        [](frmEditPt& f) { f.cmdOk->click(); },
        [](frmEditPt& f) {
            // Option 0 is JGD2000 and option 1 is Tokyo. The zone list is counted from 0, so item
            // 9 is zone 10 and item 8 is zone 9.
            f.optCoord[0]->click();
            ui::driver::pickItem(*f.cmbCoordType, 9);
            f.cmdOk->click();
        },
        [](frmEditPt& f) {
            for (int row = 1; row <= f.ssCoord->maxRows(); ++row)
                for (int col : {1, 2}) ui::driver::typeIntoCell(*f.ssCoord, col, row, f.ssCoord->text(col, row));
            f.cmdOk->click();
        },
    };
    for (const Frame& fr : frames) {
        for (std::size_t a = 0; a < std::size(acts); ++a) {
            SCOPED_TRACE(std::string(fr.name) + ", way " + std::to_string(a));
            G::ProjCoordType = fr.coordType;
            G::ProjDatum = fr.datum;
            // Removes the figure of the previous pass, so each of the 15 passes (5 frames times 3
            // ways) starts with one figure 7 stored in its own frame.
            ctrl->KvrDelLayDat("L");
            addFeature("L", mapcontrol::LTypeLine, kLine);
            const auto x0 = points("L", 0), y0 = points("L", 1);
            boxes.clear();
            EXPECT_EQ(run("L", acts[a]), QDialog::Accepted);
            EXPECT_TRUE(boxes.boxes().empty());
            const auto x1 = points("L", 0), y1 = points("L", 1);
            ASSERT_EQ(x1.size(), x0.size());
            for (std::size_t i = 0; i < x0.size(); ++i) {
                // The cells show four decimals, so writing the displayed values back could move a
                // plane coordinate by up to 0.00005, fifty times this tolerance. The test holds
                // only if unchanged cells keep the stored values, even when the same text is typed
                // again.
                EXPECT_NEAR(x1[i], x0[i], 1e-6) << i;
                EXPECT_NEAR(y1[i], y0[i], 1e-6) << i;
            }
        }
    }
}

TEST_F(EditPt, TheGridShowsTheProjectZoneAndAnEditMovesOnlyThatVertex) {
    // A zone-9 project: the grid must be filled in zone 9, the zone it is read back in.
    G::ProjCoordType = 9;
    addFeature("L", mapcontrol::LTypeLine, kLine);
    const auto x0 = points("L", 0), y0 = points("L", 1);
    // Without cs2cs this is empty and only the two comparisons with it drop out; the rest of the
    // test still runs.
    const auto ref = cs2cs(4301, 30169, kLine[1].lat, kLine[1].lon);  // Tokyo zone 9: northing, easting
    run("L", [&](frmEditPt& f) {
        EXPECT_EQ(f.cmbCoordType->currentText(), QStringLiteral("第9系"));
        EXPECT_TRUE(f.optCoord[1]->isChecked());
        ASSERT_EQ(f.ssCoord->maxRows(), 3);
        // x is the northing, y the easting: stored Y and X of a zone-9 project.
        EXPECT_NEAR(f.ssCoord->text(1, 2).toDouble(), y0[1], 1e-4);
        EXPECT_NEAR(f.ssCoord->text(2, 2).toDouble(), x0[1], 1e-4);
        if (ref) {
            EXPECT_NEAR(f.ssCoord->text(1, 2).toDouble(), ref->first, 1e-3);
            EXPECT_NEAR(f.ssCoord->text(2, 2).toDouble(), ref->second, 1e-3);
        }
        ui::driver::typeIntoCell(*f.ssCoord, 1, 2, QString::number(y0[1] + 10, 'f', 4));
        f.cmdOk->click();
    });
    const auto x1 = points("L", 0), y1 = points("L", 1);
    // The typed text has four decimals, so the expected value is rounded the same way: a stored
    // 12.34567 moved by 10 is typed, and must be stored, as 22.3457.
    EXPECT_NEAR(y1[1], std::round((y0[1] + 10) * 1e4) / 1e4, 1e-6);
    EXPECT_NEAR(x1[1], x0[1], 1e-6);
    for (int i : {0, 2}) {
        // Exact equality is intended: a vertex nobody edited must not go through a conversion and
        // back, which could alter its last digits.
        EXPECT_EQ(x1[i], x0[i]);
        EXPECT_EQ(y1[i], y0[i]);
    }
}

TEST_F(EditPt, TypedJgd2000ValuesAgreeWithProj) {
    // A Tokyo latitude/longitude project; the user types JGD2000 zone-9 coordinates.
    addFeature("L", mapcontrol::LTypeLine, kLine);
    const double nx = -35000.1234, ey = -6000.5678;  // first vertex
    const double lx = -38500.25, ly = -11500.75;     // last vertex
    run("L", [&](frmEditPt& f) {
        // Datum and zone are chosen before typing, because a later choice would express the typed
        // cells anew in the other system.
        f.optCoord[0]->click();
        ui::driver::pickItem(*f.cmbCoordType, 8);
        ui::driver::typeIntoCell(*f.ssCoord, 1, 1, QString::number(nx, 'f', 4));
        ui::driver::typeIntoCell(*f.ssCoord, 2, 1, QString::number(ey, 'f', 4));
        ui::driver::typeIntoCell(*f.ssCoord, 1, 3, QString::number(lx, 'f', 4));
        ui::driver::typeIntoCell(*f.ssCoord, 2, 3, QString::number(ly, 'f', 4));
        f.cmdOk->click();
    });
    // The sheet's JGD2000 rows are exactly what was typed.
    EXPECT_EQ(sheet.value("X座標（世界測地）"), "-35000.1234");
    EXPECT_EQ(sheet.value("Y座標（世界測地）"), "-6000.5678");
    EXPECT_EQ(sheet.value("終点：X座標（世界測地）"), "-38500.2500");
    EXPECT_EQ(sheet.value("終点：Y座標（世界測地）"), "-11500.7500");
    EXPECT_EQ(sheet.value("名称"), "old");

    const auto jgd = cs2cs(2451, 4612, nx, ey);  // JGD2000 zone 9 to latitude/longitude
    // The skip stands after the checks of the typed rows, so those run even where PROJ is missing.
    if (!jgd) GTEST_SKIP() << "cs2cs is not available";
    const auto tokyo = gridShift({jgd->first, jgd->second}, false);
    if (!tokyo) GTEST_SKIP() << "cct or TKY2JGD.tif is not available";
    // The stored vertex is the Tokyo point, within a millimetre.
    const double lat = points("L", 1)[0] / 120000, lon = points("L", 0)[0] / 80000 + 100;
    // In a latitude/longitude project the stored y is latitude * 120000 and the stored x is
    // (longitude - 100) * 80000: latitude 35.681236 is stored as 4281748.32. The factors 111000
    // and 91000 are roughly the metres in a degree at this latitude, so an error of 1e-8 degrees
    // of latitude counts as 1.11 mm and fails.
    EXPECT_NEAR((lat - tokyo->lat) * 111000, 0, 1e-3);
    EXPECT_NEAR((lon - tokyo->lon) * 91000, 0, 1e-3);
    // The Tokyo plane rows: that point in zone 9 of the Tokyo datum.
    const auto plane = cs2cs(4301, 30169, tokyo->lat, tokyo->lon);
    // An assertion rather than a skip, since cs2cs has already answered once in this test.
    ASSERT_TRUE(plane);
    EXPECT_NEAR(sheet.value("X座標（日本測地）").toDouble(), plane->first, 1e-3);
    EXPECT_NEAR(sheet.value("Y座標（日本測地）").toDouble(), plane->second, 1e-3);
    EXPECT_EQ(sheet.value("始点：X座標（日本測地）"), sheet.value("X座標（日本測地）"));
    EXPECT_EQ(sheet.value("緯度（世界測地）"), frmEditPt::GetStr(jgd->first));
    EXPECT_EQ(sheet.value("経度（世界測地）"), frmEditPt::GetStr(jgd->second));
    EXPECT_EQ(sheet.value("緯度（日本測地）"), frmEditPt::GetStr(tokyo->lat));
    EXPECT_EQ(sheet.value("経度（日本測地）"), frmEditPt::GetStr(tokyo->lon));
    EXPECT_NE(sheet.value("終点：緯度（日本測地）"), "old");
    EXPECT_NE(sheet.value("終点：経度（世界測地）"), "old");
}

TEST_F(EditPt, TypedTokyoValuesAgreeWithProj) {
    // A JGD2000 zone-9 project; the user types Tokyo-datum zone-9 coordinates.
    G::ProjCoordType = 9;
    G::ProjDatum = 1;
    addFeature("P", mapcontrol::LTypePoint, {kLine[0]});
    const double nx = -36000.5, ey = -7000.25;
    run("P", [&](frmEditPt& f) {
        // No option is clicked first: the editor is expected to open on the Tokyo datum and the
        // project's zone even though the project itself is stored in JGD2000.
        ui::driver::typeIntoCell(*f.ssCoord, 1, 1, QString::number(nx, 'f', 4));
        ui::driver::typeIntoCell(*f.ssCoord, 2, 1, QString::number(ey, 'f', 4));
        f.cmdOk->click();
    });
    EXPECT_EQ(sheet.value("X座標（日本測地）"), "-36000.5000");
    EXPECT_EQ(sheet.value("Y座標（日本測地）"), "-7000.2500");
    // The reverse of the route in the previous test: Tokyo plane to Tokyo degrees, the grid
    // forward to JGD2000 degrees, then the JGD2000 plane.
    const auto tokyo = cs2cs(30169, 4301, nx, ey);
    if (!tokyo) GTEST_SKIP() << "cs2cs is not available";
    const auto jgd = gridShift({tokyo->first, tokyo->second}, true);
    if (!jgd) GTEST_SKIP() << "cct or TKY2JGD.tif is not available";
    const auto plane = cs2cs(4612, 2451, jgd->lat, jgd->lon);
    ASSERT_TRUE(plane);
    // The stored vertex is the JGD2000 plane point of the project, easting first.
    EXPECT_NEAR(points("P", 1)[0], plane->first, 1e-3);
    EXPECT_NEAR(points("P", 0)[0], plane->second, 1e-3);
    EXPECT_NEAR(sheet.value("X座標（世界測地）").toDouble(), plane->first, 1e-3);
    EXPECT_NEAR(sheet.value("Y座標（世界測地）").toDouble(), plane->second, 1e-3);
    EXPECT_EQ(sheet.value("緯度（日本測地）"), frmEditPt::GetStr(tokyo->first));
    EXPECT_EQ(sheet.value("経度（世界測地）"), frmEditPt::GetStr(jgd->lon));
}

TEST_F(EditPt, APointAnswersOnlyTheFirstVertexCaptions) {
    addFeature("P", mapcontrol::LTypePoint, {kLine[0]});
    run("P", [](frmEditPt& f) { f.cmdOk->click(); });
    for (const auto& [caption, value] : sheet.rows) {
        const bool end = caption.startsWith(QStringLiteral("終点："));
        const bool other = caption == QStringLiteral("名称");
        // The single vertex is both first and last, yet the 終点 rows must stay "old". The equality
        // checks both directions: those rows and 名称 are untouched, and every other row is
        // rewritten.
        EXPECT_EQ(value == "old", end || other) << caption.toStdString();
    }
}

TEST_F(EditPt, ABadCellChangesNothing) {
    struct Case {
        const char* name;
        int col, row;
        QString text;
    };
    const Case cases[] = {
        {"not a number", 1, 2, "12a"},
        {"blank", 2, 1, " "},
        {"out of range", 1, 3, "1e400"},
        // A Tokyo point far out at sea: the grid has no shift for it.
        {"outside the shift grid", 1, 3, "-3000000"},
    };
    addFeature("L", mapcontrol::LTypeLine, kLine);
    const auto x0 = points("L", 0), y0 = points("L", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        bool stillOpen = false;
        const int result = run("L", [&](frmEditPt& f) {
            // If OK wrote vertices as it read them, this valid change would reach the map before
            // the bad cell was found. The unchanged points below show that everything is checked
            // before anything is stored.
            nudge(f, 1, 1, 10);  // a good edit beside the bad one
            ui::driver::typeIntoCell(*f.ssCoord, c.col, c.row, c.text);
            f.cmdOk->click();
            stillOpen = f.isVisible();
            EXPECT_EQ(f.ssCoord->activeRow(), c.row);
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The single message names the row counted from 1, such as 2行目 for row 2, and the grid's
        // active row is moved to match.
        EXPECT_NE(boxes.boxes()[0].text.find(std::to_string(c.row) + "行目"), std::string::npos) << boxes.boxes()[0].text;
        EXPECT_EQ(points("L", 0), x0);
        EXPECT_EQ(points("L", 1), y0);
        for (const auto& r : sheet.rows) EXPECT_EQ(r.second, "old");
        EXPECT_TRUE(sheet.saves.empty());
        EXPECT_EQ(host.setMaps, 0);
        EXPECT_FALSE(G::IsModified);
    }
}

TEST_F(EditPt, OkSavesTheSheetRowOnlyWhileTheSheetIsNotBeingEdited) {
    addFeature("L", mapcontrol::LTypeLine, kLine);
    for (bool editing : {false, true}) {
        sheet.edit = editing;
        sheet.saves.clear();
        dorn::SetModified(false);
        run("L", [](frmEditPt& f) { f.cmdOk->click(); });
        // While the sheet is being edited OK must not save its row. The project is still marked as
        // modified and the map is still refreshed, which gives the two SetMap calls expected after
        // the loop.
        EXPECT_EQ(sheet.saves, editing ? std::vector<std::string>{} : std::vector<std::string>{"L/1/7"});
        EXPECT_TRUE(G::IsModified);
    }
    EXPECT_EQ(host.setMaps, 2);
    // Cancel changes nothing, whatever was typed.
    const auto y0 = points("L", 1);
    sheet.saves.clear();
    EXPECT_EQ(run("L",
                  [](frmEditPt& f) {
                      ui::driver::typeIntoCell(*f.ssCoord, 1, 1, "0");
                      f.cmdCancel->click();
                  }),
              QDialog::Rejected);
    EXPECT_EQ(points("L", 1), y0);
    EXPECT_TRUE(sheet.saves.empty());
}

TEST_F(EditPt, TheFigureKeepsItsIdentityLineTagAndZ) {
    // A circle's Z is its radius.
    addFeature("C", mapcontrol::LTypeCircle, {kLine[0]}, {25.0});
    const auto y0 = points("C", 1);
    run("C", [](frmEditPt& f) {
        nudge(f, 1, 1, 50);
        f.cmdOk->click();
    });
    std::int32_t type = 0, tag = 0, n = 0, active = 0;
    ASSERT_TRUE(ctrl->KvrGetDatInfoEx("C", 1, 7, type, tag, n, active));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(points("C", 2), std::vector<double>{25.0});
    EXPECT_NE(points("C", 1), y0);
    EXPECT_TRUE(boxes.boxes().empty());
}

// What the control keeps of a figure besides its vertices survives the edit: its sub-layer
// class, its label and its place among the group's figures.
TEST_F(EditPt, TheFigureKeepsItsClassLabelAndPlace) {
    addFeature("L", mapcontrol::LTypeLine, kLine);
    // A second figure in the group makes the place visible: deleting figure 7 and adding it again
    // would put it after figure 8, and index 0 would no longer answer 7.
    ASSERT_TRUE(ctrl->KvrAddDatEx("L", 1, 8, 0, std::vector<double>{1, 2}, std::vector<double>{1, 2},
                                  std::vector<double>{0, 0}));
    ASSERT_TRUE(ctrl->KvrSetSubLayer("L", "国道", 2, true, 1, 3, 0x0000FF, 0));
    ASSERT_TRUE(ctrl->KvrSetDatSubLayer("L", 1, 7, 2));
    ASSERT_TRUE(ctrl->KvrSetDatString("L", 1, 7, 10, 20, "本町通り"));
    const auto x0 = points("L", 0);
    run("L", [](frmEditPt& f) {
        nudge(f, 1, 2, 30);
        f.cmdOk->click();
    });
    const mapcontrol::DatumRecord* d = ctrl->store().findDatum("L", 1, 7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->subNo, 2);
    EXPECT_EQ(d->lineTag, 3);
    ASSERT_TRUE(d->label());
    EXPECT_EQ(d->label()->text, "本町通り");
    EXPECT_EQ(ctrl->KvrGetDatInfo("L", 1, 0), 7);
    EXPECT_EQ(ctrl->KvrGetLayDatCnt("L", 1), 2);
    const auto x1 = points("L", 0);
    ASSERT_EQ(x1.size(), 3u);
    EXPECT_EQ(x1[0], x0[0]);
    // Only the northing was typed, but this project stores degrees. Away from the zone's central
    // meridian grid north is not true north, so a move along it changes the longitude too.
    EXPECT_NE(x1[1], x0[1]);
    EXPECT_EQ(x1[2], x0[2]);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(EditPt, AFeatureTheMapDoesNotHoldIsReportedAndNotShown) {
    bool shown = false;
    // act runs only once the dialog is visible, so shown stays false when the editor refuses
    // before opening.
    EXPECT_EQ(run("NONE", [&](frmEditPt&) { shown = true; }), QDialog::Rejected);
    EXPECT_FALSE(shown);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(EditPt, AChoiceThatCannotBeShownKeepsTheOldOneAndItsRows) {
    addFeature("L", mapcontrol::LTypeLine, kLine);
    // Without the grid no datum can be changed.
    auto saved = G::EditCoordTransformer;
    // An empty transformer rather than a null pointer, which ct() would answer by loading the grid
    // again. addFeature has already run, so saved holds the loaded grid that is put back at the
    // end for the later tests.
    G::EditCoordTransformer = std::make_shared<geodesy::CoordTransformer>();
    run("L", [&](frmEditPt& f) {
        const QString before = f.ssCoord->text(1, 1);
        f.optCoord[0]->click();
        EXPECT_TRUE(f.optCoord[1]->isChecked());
        EXPECT_EQ(f.ssCoord->text(1, 1), before);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_NE(boxes.boxes()[0].text.find("TKY2JGD"), std::string::npos);
        // A zone change needs no shift: the rows are re-expressed in zone 9.
        ui::driver::pickItem(*f.cmbCoordType, 8);
        EXPECT_NE(f.ssCoord->text(1, 1), before);
    });
    G::EditCoordTransformer = saved;
}

TEST_F(EditPt, OkRebuildsTheLayersLabelsAtTheNewPlace) {
    QTemporaryDir dir;
    const auto file = dir.filePath("p.mdb").toStdString();
    fs::copy_file(fs::path(DORN_BIN_DIR) / "dorn.mdb", file);
    G::DbWorkspace = std::make_shared<dao::Workspace>();
    ASSERT_TRUE(modDB::OpenDb(file, G::ProjDb, modDB::ConnectString()));
    // The label text comes from this row, whose group and id match the figure that addFeature
    // stores.
    G::ProjDb->Execute("CREATE TABLE [A_P] ([Group] INTEGER, [DatID] INTEGER, [名称] TEXT)");
    G::ProjDb->Execute("INSERT INTO [A_P] VALUES (1, 7, '駅')");
    LayerEntry e;
    e.Code = "P";
    e.Name = "P";
    e.Type = mapcontrol::LTypePoint;
    e.Draw = true;
    e.MaxScale = vb::Currency::fromDouble(1e9);
    e.AtrLabNo = 1;
    G::Layers.append(e);

    addFeature("P", mapcontrol::LTypePoint, {kLine[0]});
    const auto y0 = points("P", 1);
    run("P", [](frmEditPt& f) {
        nudge(f, 1, 1, 100);
        f.cmdOk->click();
    });
    // The label sits in the layer named after the code plus "_LABEL", in group 0 under the
    // feature's id, although the figure itself is in group 1.
    const auto* label = ctrl->store().findDatum("P_LABEL", 0, 7);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->points.at(0).x, points("P", 0)[0]);
    EXPECT_EQ(label->points.at(0).y, points("P", 1)[0]);
    EXPECT_NE(points("P", 1), y0);
    EXPECT_TRUE(boxes.boxes().empty());
    // The database is closed and the workspace released before the temporary folder is removed at
    // the end of the scope.
    modDB::CloseDb(G::ProjDb);
    G::DbWorkspace.reset();
}

TEST_F(EditPt, OpenedFromTheAttributeSheetRewritesItsRows) {
    addFeature("P", mapcontrol::LTypePoint, {kLine[0]});
    frmSheet owner;
    owner.ssAtr->setMaxRows(3);
    const char* captions[] = {"名称", "X座標（日本測地）", "終点：X座標（日本測地）"};
    for (int r = 1; r <= 3; ++r) {
        owner.ssAtr->setText(1, r, QString::fromUtf8(captions[r - 1]));
        owner.ssAtr->setText(2, r, "old");
    }
    owner.chkEdit->setChecked(true);
    // The main window's host: placed 120 twips right of its corner and 700 below its band.
    QWidget main, band;
    main.setGeometry(200, 150, 800, 600);
    band.resize(400, 30);
    // The new view's rasters are the services' SetMap.
    int& setMaps = host.setMaps;
    host.owner = &main;
    MainEditPtHost mainHost(&band);
    QString shown;
    QPoint placed;
    std::function<void()> poll = [&] {
        // OpenEditPt creates the dialog itself, so it has to be found as the active modal widget,
        // with a retry every 5 ms until it appears.
        auto* editor = qobject_cast<frmEditPt*>(QApplication::activeModalWidget());
        if (!editor) return QTimer::singleShot(5, poll);
        shown = editor->ssCoord->text(1, 1);
        placed = editor->pos();
        editor->cmdOk->click();
    };
    QTimer::singleShot(0, poll);
    OpenEditPt(mainHost, &owner, "P", 1, 7);
    EXPECT_EQ(setMaps, 1);
    // At 15 twips a pixel, 120 twips are 8 pixels and 700 are 46.67, cut to 46. The band adds its
    // height of 30, so the editor stands 76 pixels below the window's top.
    EXPECT_EQ(placed, main.frameGeometry().topLeft() + QPoint(8, 30 + 46));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(owner.ssAtr->text(2, 1), "old");
    // Nothing was edited and the editor opens on the Tokyo datum, so the Tokyo X row must equal
    // the text the grid showed. The 終点 row stays "old" because the figure is a point.
    EXPECT_EQ(owner.ssAtr->text(2, 2), shown);
    EXPECT_EQ(owner.ssAtr->text(2, 3), "old");
    EXPECT_TRUE(boxes.boxes().empty());
}

}  // namespace
}  // namespace dorn
