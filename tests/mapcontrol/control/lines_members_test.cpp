// The symbol and line-type members, KvrDrawLine through a painter handle, and labels in the
// control's window.

#include <gtest/gtest.h>

#include <QPainter>

#include "common/com/handles.h"
#include "tests/mapcontrol/control/control_fixture.h"
#include "tests/support/test_paths.h"

namespace dorn::mapcontrol {
namespace {

using com::SafeArray;
using com::Variant;
using testing::call;
using testing::makeControl;

TEST(ControlSymbols, BothNamesReadTheFileAndAMissingFileIsReported) {
    dorn::test::TempDir dir;
    dorn::test::writeFile(dir / "sym.txt", "5 0 0 100 100\r\n5 100 100 200 0\r\n6 0 0 0 0\r\n");
    auto c = makeControl();
    c->KvrInit();
    for (com::DISPID id : {70, 199}) {
        SCOPED_TRACE(id);
        Variant r;
        ASSERT_EQ(call(c.get(), id, {Variant((dir / "sym.txt").string())}, &r), com::S_OK);
        EXPECT_EQ(r, Variant(true));
        EXPECT_EQ(c->store().symbolCount, 1);
        EXPECT_EQ(c->store().symbols[0].segmentCount(), 2);
        // A file that cannot be read answers FALSE (not TRUE) and leaves no symbols.
        ASSERT_EQ(call(c.get(), id, {Variant((dir / "missing.txt").string())}, &r), com::S_OK);
        EXPECT_EQ(r, Variant(false));
        EXPECT_EQ(c->store().symbolCount, 0);
    }
}

TEST(ControlLineTypes, ReadCountsAndGetLineTypeFillsTheCallersArray) {
    auto c = makeControl();
    c->KvrInit();
    const std::string file = (dorn::test::dataDir() / "linetypes" / "each_kind.dat").string();
    Variant r;
    ASSERT_EQ(call(c.get(), 209, {Variant(file)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{9}));

    Variant small = SafeArray::from(std::vector<std::int32_t>(8, -1));
    ASSERT_EQ(call(c.get(), 210, {Variant::ref(small)}), com::S_OK);
    EXPECT_EQ(small, Variant(SafeArray::from(std::vector<std::int32_t>(8, -1))));  // too small: untouched
    Variant out = SafeArray::from(std::vector<std::int32_t>(10, -1), 1);
    ASSERT_EQ(call(c.get(), 210, {Variant::ref(out)}), com::S_OK);
    EXPECT_EQ(out, Variant(SafeArray::from(std::vector<std::int32_t>{1, 11, 21, 31, 41, 51, 61, 71, 81, -1}, 1)));

    // A missing file: 0, an empty table, and nothing written.
    ASSERT_EQ(call(c.get(), 209, {Variant(file + ".missing")}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(std::int32_t{0}));
    EXPECT_TRUE(c->store().lineTypes.empty());
    Variant one = SafeArray::from(std::vector<std::int32_t>{-5});
    ASSERT_EQ(call(c.get(), 210, {Variant::ref(one)}), com::S_OK);
    EXPECT_EQ(one, Variant(SafeArray::from(std::vector<std::int32_t>{-5})));

    // KvrInit empties the table: the host reads the file again after it.
    ASSERT_EQ(call(c.get(), 209, {Variant(file)}, &r), com::S_OK);
    c->KvrInit();
    EXPECT_TRUE(c->store().lineTypes.empty());
    // A path longer than the control's buffer is refused, not cut.
    EXPECT_EQ(c->KvrReadLineTypeData(std::string(3000, 'a')), 0);
}

TEST(ControlLineTypes, DrawLineThroughAHandleDrawsTheLineSample) {
    auto c = makeControl();
    c->KvrInit();
    c->paintOffscreen();
    ASSERT_EQ(c->KvrReadLineTypeData((dorn::test::dataDir() / "linetypes" / "each_kind.dat").string()), 9);
    QImage viaMember(200, 40, QImage::Format_RGB32), direct(200, 40, QImage::Format_RGB32);
    viaMember.fill(Qt::white);
    direct.fill(Qt::white);
    {
        QPainter p(&viaMember);
        com::PainterHandle h(&p);
        // top, left, bottom, right, then the two points, line type 31 (ticks), width 1, red.
        std::vector<Variant> args;
        for (std::int32_t v : {h.id(), 0, 0, 40, 200, 10, 20, 190, 20, 31, 1, 0x0000FF}) args.emplace_back(v);
        ASSERT_EQ(call(c.get(), 208, args), com::S_OK);
    }
    {
        QPainter p(&direct);
        c->drawer().DrawLineToDC(p, IntRect{0, 0, 200, 40}, 10, 20, 190, 20, 31, 1, 0x0000FF);
    }
    EXPECT_EQ(viaMember, direct);
    EXPECT_EQ(viaMember.pixel(100, 20), qRgb(255, 0, 0));
    // An unknown handle draws nothing and fails nothing.
    std::vector<Variant> args;
    for (std::int32_t v : {987654, 0, 0, 40, 200, 10, 20, 190, 20, 31, 1, 0}) args.emplace_back(v);
    EXPECT_EQ(call(c.get(), 208, args), com::S_OK);
}

TEST(ControlLabels, TextLayersAreDrawnIntoTheWindow) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->paintOffscreen();
    c->put_Zoom(1000);
    ASSERT_TRUE(c->KvrAddLayer("t", 1, LTypeText, 0));
    c->KvrSetLayDspMode("t", true);
    ASSERT_TRUE(c->KvrAddDat("t", 1, 1, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("t", 1, 1, 100, -50, 0));
    ASSERT_TRUE(c->KvrSetDatString("t", 1, 1, 100, -50, "HHH"));
    ASSERT_TRUE(c->KvrSetStrStyle("t", 1, 1, "", 12, 0, 4, 0.0, false, false, false, 0x0000FF, 0xFFFFFF));
    c->KvrMapJumpToXY(100, -50);
    int red = 0;
    const QImage& w = c->windowPicture();
    for (int y = 30; y < 50; ++y)
        for (int x = 80; x < 120; ++x) red += w.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 10);
}

}  // namespace
}  // namespace dorn::mapcontrol
