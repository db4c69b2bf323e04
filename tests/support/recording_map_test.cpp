// The recording map control: every call reaches the real control with its arguments and
// result, and the record reads back by member name.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <stdexcept>
#include <variant>

#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/recording_map.h"

namespace dorn::test {
namespace {

// The control is declared before the wrapper because members are built in declaration order and
// destroyed in reverse: the wrapper holds a reference to the control, so it must be made after it
// and go before it.
class RecordingMapTest : public ::testing::Test {
protected:
    RecordingMapTest() : ctrl(com::makeObject<mapcontrol::CKelvra4Ctrl>()), map(*ctrl) {
        ctrl->setPixelMetric(1000);
        ctrl->resize(200, 100);
    }
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl;
    RecordingMap map;
};

TEST_F(RecordingMapTest, CallsReachTheControlAndAreCountedByName) {
    EXPECT_TRUE(map.KvrInit());
    map.put_Zoom(2500);
    // Asking the control directly leaves no record, so the list below holds one get_Zoom, from the
    // next line, and no get_MapDraw.
    EXPECT_EQ(ctrl->get_Zoom(), 2500);
    EXPECT_EQ(map.get_Zoom(), 2500);
    map.put_MapDraw(false);
    EXPECT_FALSE(ctrl->get_MapDraw());

    EXPECT_EQ(map.members(), (std::vector<std::string>{"KvrInit", "put_Zoom", "get_Zoom", "put_MapDraw"}));
    EXPECT_EQ(map.count("put_Zoom"), 1);
    EXPECT_EQ(map.count("KvrReDraw"), 0);
    EXPECT_EQ(map.callsOf("put_Zoom")[0].integer(0), 2500);
    // The argument was recorded as a bool; integer() reads false as 0.
    EXPECT_EQ(map.callsOf("put_MapDraw")[0].integer(0), 0);
    EXPECT_TRUE(map.callsOf("get_Zoom")[0].args.empty());

    map.clear();
    EXPECT_TRUE(map.calls().empty());
}

TEST_F(RecordingMapTest, ALineDrawnThroughItLandsInTheCallersPainterWithItsAreaRecorded) {
    map.KvrInit();
    QImage page(120, 40, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The painter is argument 0, the area 1 to 4, the end points 5 to 8 and the colour 11. The
    // line runs along y = 20 from x = 10 to 110, so pixel (60, 20) lies on it. A COLORREF keeps
    // red in its low byte, which makes 0x0000FF the red that qRgb(255, 0, 0) names.
    map.KvrDrawLine(&painter, 0, 0, 40, 120, 10, 20, 110, 20, 0, 3, 0x0000FF);
    painter.end();
    EXPECT_EQ(page.pixel(60, 20), qRgb(255, 0, 0));  // the real control drew it

    ASSERT_EQ(map.count("KvrDrawLine"), 1);
    const auto line = map.callsOf("KvrDrawLine")[0];
    EXPECT_EQ(line.pointer(0), &painter);
    const std::vector<std::int64_t> area{line.integer(1), line.integer(2), line.integer(3), line.integer(4)};
    EXPECT_EQ(area, (std::vector<std::int64_t>{0, 0, 40, 120}));  // top, left, bottom, right
    EXPECT_EQ(line.integer(11), 0x0000FF);
}

TEST_F(RecordingMapTest, ArraysTextsAndOutArgumentsAreKeptAsPassed) {
    map.KvrInit();
    ASSERT_TRUE(map.KvrAddLayer("road", 1, mapcontrol::LTypeLine, 0));
    const std::vector<double> x{1.5, 2.5}, y{3.0, 4.0}, z{0, 0};
    EXPECT_TRUE(map.KvrAddDatEx("road", 1, 7, 0, x, y, z));
    EXPECT_EQ(ctrl->KvrGetLayDatCnt("road", 1), 1);
    const auto add = map.callsOf("KvrAddDatEx")[0];
    EXPECT_EQ(add.text(0), "road");
    EXPECT_EQ(std::get<std::vector<double>>(add.args[4]), x);

    // Negative starting values no picture size would have, so the record shows whether it was
    // taken before the control could write to them.
    std::int32_t w = -3, h = -4;
    map.KvrGetRastImgSize(0, w, h);
    const auto size = map.callsOf("KvrGetRastImgSize")[0];
    EXPECT_EQ(size.integer(1), -3);  // the value going in, not what came out
    EXPECT_EQ(size.number(2), -4.0);

    EXPECT_FALSE(map.KvrLoadRast(0, "/no/such/picture.tif"));
    EXPECT_EQ(map.callsOf("KvrLoadRast")[0].text(1), "/no/such/picture.tif");

    // Reading an argument as the wrong kind, or one the call has not, fails loudly.
    EXPECT_THROW(add.text(1), std::bad_variant_access);
    // The call has seven arguments, so index 9 is past the end.
    EXPECT_THROW(add.integer(9), std::out_of_range);
}

TEST_F(RecordingMapTest, OnlyTheTypedInterfaceIsAnsweredSoNothingBypassesTheRecord) {
    auto typed = com::queryInterface<mapcontrol::IKelvra4>(&map, mapcontrol::IID_IKelvra4);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed.get(), static_cast<mapcontrol::IKelvra4*>(&map));
    // A caller given IDispatch could reach members without going through the recorded overrides.
    EXPECT_FALSE(com::queryInterface<com::IDispatch>(&map, com::IID_IDispatch));
    EXPECT_EQ(map.widget(), ctrl->widget());
    typed->put_Zoom(700);
    EXPECT_EQ(map.count("put_Zoom"), 1);
}

}  // namespace
}  // namespace dorn::test
