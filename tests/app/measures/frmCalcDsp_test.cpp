// The measurement window: what it lists and shows, and what closing it gives back.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "app/mainwindow/measures/frmCalcDsp.h"
#include "tests/app/measures/host_fixture.h"

namespace dorn {
namespace {

using testing::ProjectState;
using testing::TestHost;

// Checks the measurement in two steps: MeasureDrawing turns points into rows, a value and a unit,
// and the frmCalcDsp window shows them. Mode 2 measures a distance and mode 3 an area, whose
// points end with the first one repeated. The global ProjCoordType switches to latitude and
// longitude when it is 0. The window tests put a DUMMY line on the map, close the window in
// several ways, and check that the line is emptied, the main window enabled again and the mode
// restarted once.
struct Drawing {
    const char* name;
    std::int16_t mode;
    std::vector<double> x, y;
    int rows;
    const char* value;
    const char* unit;
};

// The unit changes at different sides of the limit. A distance of 600 + 400 = 1000 m already reads
// 1 km, while an area of 2000 x 500 = 1,000,000 stays in ㎡ and only 2000 x 500.5 = 1,001,000
// becomes 1.001 k㎡.
TEST_F(ProjectState, DistanceAndAreaTexts) {
    // The crossing drawing has two lobes of 100 x 50 / 2 = 2500 each, 5000 together, where signed
    // areas would cancel to 0. In the last one the outline encloses 800, but the 10 x 10 square it
    // goes round twice counts as outside under the even-odd rule, leaving 700.
    const Drawing cases[] = {
        {"a line 300 m long", 2, {0, 300}, {0, 0}, 2, "300.00000000", "m"},
        {"exactly 1000 m", 2, {0, 600, 600}, {0, 0, 400}, 3, "1.00000000", "km"},
        {"999.5 m", 2, {10, 1009.5}, {5, 5}, 2, "999.50000000", "m"},
        {"one point", 2, {10}, {5}, 1, "0.00000000", "m"},
        {"a line through the zone origin", 2, {-100, 0, 100}, {0, 0, 0}, 3, "200.00000000", "m"},
        {"exactly a square kilometre", 3, {0, 2000, 2000, 0, 0}, {0, 0, 500, 500, 0}, 4, "1000000.00000000", "㎡"},
        {"a little more", 3, {0, 2000, 2000, 0, 0}, {0, 0, 500.5, 500.5, 0}, 4, "1.00100000", "k㎡"},
        {"a triangle of three clicks", 3, {0, 40, 0, 0}, {0, 0, 30, 0}, 3, "600.00000000", "㎡"},
        {"a triangle with a corner at the origin", 3, {-40, 0, -40, -40}, {-30, 0, 0, -30}, 3, "600.00000000", "㎡"},
        // Filled even-odd as it is drawn: both lobes, not their signed areas cancelling.
        {"a drawing that crosses itself", 3, {0, 100, 100, 0, 0}, {0, 100, 0, 100, 0}, 4, "5000.00000000", "㎡"},
        {"a drawing whose second lobe passes round the first", 3, {0, 30, 30, 10, 10, 20, 20, 0, 0},
         {0, 0, 30, 30, 10, 10, 20, 20, 0}, 8, "700.00000000", "㎡"},
    };
    for (const Drawing& d : cases) {
        SCOPED_TRACE(d.name);
        auto x = d.x, y = d.y;
        const modMeasure::MeasureDisplay m = modMeasure::MeasureDrawing(d.mode, x, y);
        // An area's closing point gets no row: five points of a rectangle give four rows.
        EXPECT_EQ(static_cast<int>(m.rows.size()), d.rows);
        EXPECT_EQ(m.points, d.rows);
        EXPECT_EQ(m.value, d.value);
        EXPECT_EQ(m.unit, d.unit);
        EXPECT_EQ(m.label, d.mode == 2 ? "距  離 ：" : "面  積 ：");
    }
}

// Values below 1 lose the zero before the point, with or without a sign: 0.25 gives ".2500" and
// -0.5 gives "-.5000". Zero itself is ".0000".
TEST_F(ProjectState, PlaneRowsHaveFourDecimalsWithoutALeadingZero) {
    std::vector<double> x = {0.25, -0.5, 12345.67891}, y = {0.75, 0, -3};
    const auto m = modMeasure::MeasureDrawing(2, x, y);
    ASSERT_EQ(m.rows.size(), 3u);
    EXPECT_EQ(m.rows[0], (std::pair<std::string, std::string>{".2500", ".7500"}));
    EXPECT_EQ(m.rows[1], (std::pair<std::string, std::string>{"-.5000", ".0000"}));
    EXPECT_EQ(m.rows[2], (std::pair<std::string, std::string>{"12345.6789", "-3.0000"}));
}

TEST_F(ProjectState, LatLonRowsAreLatitudeThenLongitudeAndTheValueIsInMetres) {
    // Must be set before measuring, as it decides how the stored numbers are read. Stored X is
    // (longitude - 100) x 80000 and stored Y is latitude x 120000.
    modGlobal::ProjCoordType = 0;
    // 35.5 N 139.75 E and a point 0.01 degrees of latitude north of it.
    std::vector<double> x = {39.75 * 80000, 39.75 * 80000}, y = {35.5 * 120000, 35.51 * 120000};
    const auto m = modMeasure::MeasureDrawing(2, x, y);
    ASSERT_EQ(m.rows.size(), 2u);
    // Degrees, minutes and seconds are packed into one number: 35.5 is 35° 30' 00", so
    // "353000.0000", and 35.51 adds 36 seconds. Latitude comes first although it was passed in y.
    EXPECT_EQ(m.rows[0], (std::pair<std::string, std::string>{"353000.0000", "1394500.0000"}));
    EXPECT_EQ(m.rows[1], (std::pair<std::string, std::string>{"353036.0000", "1394500.0000"}));
    // A hundredth of a degree of latitude there is about 1,109 m of meridian arc.
    EXPECT_EQ(m.unit, "km");
    EXPECT_NEAR(std::stod(m.value), 1.109, 0.002);
}

// Mode 5 is neither a distance nor an area, so there are no rows and no label even though two good
// points are passed.
TEST_F(ProjectState, OtherModesShowNothing) {
    std::vector<double> x = {0, 10}, y = {0, 0};
    const auto m = modMeasure::MeasureDrawing(5, x, y);
    EXPECT_TRUE(m.rows.empty());
    EXPECT_TRUE(m.label.empty());
}

// Adds a map with the DUMMY line that the window has to clear. The line is drawn by each test that
// needs it, not in a set-up step.
struct CalcWindow : ProjectState {
    TestHost host;
    void drawDummy() {
        ASSERT_TRUE(host.ctrl->KvrAddLayer("DUMMY", 0, mapcontrol::LTypeLine, 0));
        const double xs[] = {0, 50}, ys[] = {0, 0}, zs[] = {0, 0};
        ASSERT_TRUE(host.ctrl->KvrAddDatEx("DUMMY", 0, 1, 0, xs, ys, zs));
    }
    // Starts from 0, so a line that is gone and a line without points both read as 0.
    std::int32_t dummyPoints() {
        std::int32_t kind = 0, tag = 0, cnt = 0, active = 0;
        host.ctrl->KvrGetDatInfoEx("DUMMY", 0, 1, kind, tag, cnt, active);
        return cnt;
    }
};

// Follows one window from its headers to its deletion. It is made with new so that the test can
// delete it itself and then check that deletion does not restart the mode a second time.
TEST_F(CalcWindow, ShowsTheMeasurementAndRestartsTheModeWhenClosed) {
    drawDummy();
    auto* f = new frmCalcDsp(host);
    EXPECT_EQ(f->spCalc->horizontalHeaderItem(0)->text(), "X");
    EXPECT_EQ(f->spCalc->horizontalHeaderItem(1)->text(), "Y");
    // A triangle with legs 40 and 30, closed by its fourth point: 40 x 30 / 2 = 600, with three
    // rows and a point count of 3.
    std::vector<double> x = {0, 40, 0, 0}, y = {0, 0, 30, 0};
    f->SetData(3, x, y);
    EXPECT_EQ(f->spCalc->rowCount(), 3);
    EXPECT_EQ(f->spCalc->item(1, 0)->text(), "40.0000");
    EXPECT_EQ(f->spCalc->item(2, 1)->text(), "30.0000");
    EXPECT_EQ(f->imPnt->text(), "3");
    EXPECT_EQ(f->lblValue->text(), "600.00000000");
    EXPECT_EQ(f->Lab_Calc->text(), "㎡");
    EXPECT_EQ(f->Label2->text(), "面  積 ：");

    f->showOverMain();
    EXPECT_FALSE(host.main.isEnabled());
    EXPECT_TRUE(f->isEnabled());  // usable over the disabled main window
    // Showing the window must not restart anything; that belongs to the close.
    EXPECT_TRUE(host.runModes.empty());

    f->cmdOk->click();
    EXPECT_TRUE(host.main.isEnabled());
    EXPECT_EQ(dummyPoints(), 0);
    // The mode handed back is the one given to SetData.
    EXPECT_EQ(host.runModes, std::vector<std::int16_t>{3});
    delete f;
    EXPECT_EQ(host.runModes.size(), 1u);  // once, however it ends
}

// close() and reject() stand for the ways out other than the OK button. Both must lead to the same
// clean-up.
TEST_F(CalcWindow, AnyCloseBehavesLikeOk) {
    drawDummy();
    auto* f = new frmCalcDsp(host);
    std::vector<double> x = {0, 300}, y = {0, 0};
    f->SetData(2, x, y);
    f->showOverMain();
    f->close();
    EXPECT_EQ(dummyPoints(), 0);
    EXPECT_TRUE(host.main.isEnabled());
    EXPECT_EQ(host.runModes, std::vector<std::int16_t>{2});
    delete f;

    // Without a measurement the window gives back select mode.
    auto* g = new frmCalcDsp(host);
    g->show();
    g->reject();
    // The list still holds the 2 from the first window, so the second adds just the 0.
    EXPECT_EQ(host.runModes, (std::vector<std::int16_t>{2, 0}));
    delete g;
}

TEST_F(CalcWindow, LatLonHeaders) {
    // Set before the window is built, because the headers are read without any SetData call.
    modGlobal::ProjCoordType = 0;
    frmCalcDsp f(host);
    EXPECT_EQ(f.spCalc->horizontalHeaderItem(0)->text(), "緯度");
    EXPECT_EQ(f.spCalc->horizontalHeaderItem(1)->text(), "経度");
}

}  // namespace
}  // namespace dorn
