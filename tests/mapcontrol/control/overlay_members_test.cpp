// The overlay object members through their dispatch ids.

#include <gtest/gtest.h>

#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn::mapcontrol {
namespace {

using com::Variant;
using testing::call;
using testing::makeControl;

// A call that does not return S_OK is a non-fatal failure that prints the dispatch id, and the
// test goes on with whatever r holds. Members without a result leave r empty, which the tests
// below check with isEmpty().
Variant invoke(CKelvra4Ctrl* c, com::DISPID id, std::vector<Variant> args) {
    Variant r;
    EXPECT_EQ(call(c, id, std::move(args), &r), com::S_OK) << id;
    return r;
}

// The steps build on each other: the returned counts and ids are right only with the objects and
// points that the earlier calls left, so adding or moving a call shifts the numbers after it.
TEST(OverlayMembers, BothNamesBuildEditAndReadObjects) {
    auto c = makeControl();
    c->KvrInit();
    // Old and Kvr names of each member, with their results.
    const Variant a = invoke(c.get(), 42, {Variant(std::int16_t{2}), Variant(std::int16_t{-3}), Variant(0xFF),
                                           Variant(std::int16_t{1})});
    // The result is the id of the new object, counted from 1, and later calls name the object by
    // it.
    EXPECT_EQ(a, Variant(std::int32_t{1}));
    // Type, line and fill of the Kvr form are taken as 16-bit values.
    const Variant b = invoke(c.get(), 150, {Variant(LTypePolygon + 65536), Variant(65536 + 5), Variant(0xFF00),
                                            Variant(65537)});
    EXPECT_EQ(b, Variant(std::int32_t{2}));
    OverlayInfo info;
    ASSERT_EQ(c->store().GetOverlayObject(2, info), 0);
    EXPECT_EQ(info.type, LTypePolygon);
    EXPECT_EQ(info.line, 5);
    EXPECT_EQ(info.fillMode, 1);

    // Adding and inserting return the new number of points. Object 1 grows to (1, 2), (5, 6), and
    // the insert at index 1 then puts (3, 4) between them, making three.
    EXPECT_EQ(invoke(c.get(), 39, {Variant(1), Variant(1.0), Variant(2.0)}), Variant(std::int32_t{1}));
    EXPECT_EQ(invoke(c.get(), 152, {Variant(1), Variant(5.0), Variant(6.0)}), Variant(std::int32_t{2}));
    EXPECT_EQ(invoke(c.get(), 44, {Variant(1), Variant(1), Variant(3.0), Variant(4.0)}), Variant(std::int32_t{3}));
    // Index 9 lies beyond the three points, so nothing is inserted and the answer is -1.
    EXPECT_EQ(invoke(c.get(), 155, {Variant(1), Variant(9), Variant(3.0), Variant(4.0)}), Variant(std::int32_t{-1}));
    // A successful edit answers 0, not the point count. With three points the valid indexes are 0
    // to 2, so index 3 gives -2, a different code from the -1 of a refused insert or delete.
    EXPECT_EQ(invoke(c.get(), 41, {Variant(1), Variant(0), Variant(7.0), Variant(8.0)}), Variant(std::int32_t{0}));
    EXPECT_EQ(invoke(c.get(), 154, {Variant(1), Variant(3), Variant(7.0), Variant(8.0)}), Variant(std::int32_t{-2}));
    // Deleting returns the points that remain: (3, 4) goes and two are left. Index 5 is refused
    // with -1.
    EXPECT_EQ(invoke(c.get(), 45, {Variant(1), Variant(1)}), Variant(std::int32_t{2}));
    EXPECT_EQ(invoke(c.get(), 156, {Variant(1), Variant(5)}), Variant(std::int32_t{-1}));
    EXPECT_EQ(c->store().findOverlay(1)->points, (std::vector<Point2>{{7, 8}, {5, 6}}));

    // The old read-out gives 16-bit values, the Kvr one widens them with sign.
    Variant t(std::int16_t{0}), l(std::int16_t{0}), col(0), f(std::int16_t{0});
    EXPECT_EQ(invoke(c.get(), 46, {Variant(1), Variant::ref(t), Variant::ref(l), Variant::ref(col), Variant::ref(f)}),
              Variant(std::int32_t{2}));
    EXPECT_EQ(t, Variant(std::int16_t{2}));
    EXPECT_EQ(l, Variant(std::int16_t{-3}));
    EXPECT_EQ(col, Variant(std::int32_t{0xFF}));
    EXPECT_EQ(f, Variant(std::int16_t{1}));
    Variant t4(0), l4(0), c4(0), f4(0);
    EXPECT_EQ(invoke(c.get(), 157, {Variant(1), Variant::ref(t4), Variant::ref(l4), Variant::ref(c4), Variant::ref(f4)}),
              Variant(std::int32_t{2}));
    // A 16-bit -3 widened without its sign would read 65533 here.
    EXPECT_EQ(l4, Variant(std::int32_t{-3}));
    // A failing read leaves the caller's values alone.
    l4 = Variant(std::int32_t{77});
    // No object has id 9. The 77 differs from the -3 read before, so a write by the failing call
    // would show.
    EXPECT_EQ(invoke(c.get(), 157, {Variant(9), Variant::ref(t4), Variant::ref(l4), Variant::ref(c4), Variant::ref(f4)}),
              Variant(std::int32_t{-1}));
    EXPECT_EQ(l4, Variant(std::int32_t{77}));

    EXPECT_EQ(invoke(c.get(), 43, {Variant(2), Variant(std::int16_t{LTypeLine}), Variant(std::int16_t{4}),
                                   Variant(0x123), Variant(std::int16_t{0})}),
              Variant(true));
    EXPECT_EQ(invoke(c.get(), 151, {Variant(5), Variant(LTypeLine), Variant(4), Variant(0x123), Variant(0)}),
              Variant(false));
    // info still holds the polygon from the first read, so this read must succeed before its
    // fields say anything about the edit.
    ASSERT_EQ(c->store().GetOverlayObject(2, info), 0);
    EXPECT_EQ(info.type, LTypeLine);
    EXPECT_EQ(info.color, 0x123u);

    // These members step from an id to the next existing one: 1 leads to 2, and nothing follows 2.
    // Once object 1 is deleted, starting from 0 finds 2, so deletion does not renumber the objects
    // that remain.
    EXPECT_EQ(invoke(c.get(), 49, {Variant(1)}), Variant(std::int32_t{2}));
    EXPECT_EQ(invoke(c.get(), 160, {Variant(2)}), Variant(std::int32_t{-1}));
    EXPECT_EQ(invoke(c.get(), 40, {Variant(1)}), Variant(std::int32_t{0}));
    EXPECT_EQ(invoke(c.get(), 153, {Variant(1)}), Variant(std::int32_t{-1}));
    EXPECT_EQ(invoke(c.get(), 160, {Variant(0)}), Variant(std::int32_t{2}));
}

TEST(OverlayMembers, MarkersTopObjectTextAndActiveFlag) {
    auto c = makeControl();
    c->KvrInit();
    const int id = c->KvrMakeOrgDatEx(LTypeLine, 1, 0, 0);
    c->KvrAddOrgPnt(id, 0, 0);
    // The point index is stored as given: the object has one point, yet 3 is kept.
    EXPECT_EQ(invoke(c.get(), 47, {Variant(id), Variant(3)}), Variant(true));
    EXPECT_EQ(c->store().movingPointOn, 1);
    EXPECT_EQ(c->store().movingOverlayId, id);
    EXPECT_EQ(c->store().movingPointIndex, 3);
    EXPECT_TRUE(invoke(c.get(), 159, {Variant(0), Variant(0)}).isEmpty());
    EXPECT_EQ(c->store().movingPointOn, 0);
    EXPECT_TRUE(invoke(c.get(), 158, {Variant(id), Variant(1)}).isEmpty());
    // The marker is off afterwards although 9 names no object here.
    EXPECT_EQ(invoke(c.get(), 48, {Variant(9), Variant(9)}), Variant(true));
    EXPECT_EQ(c->store().movingPointOn, 0);
    EXPECT_EQ(invoke(c.get(), 69, {Variant(id)}), Variant(true));
    EXPECT_EQ(c->store().topOverlayId, id);
    // Id 0 takes the top object away again.
    EXPECT_TRUE(invoke(c.get(), 162, {Variant(0)}).isEmpty());
    EXPECT_EQ(c->store().topOverlayId, 0);

    EXPECT_EQ(invoke(c.get(), 65, {Variant(id), Variant("道路"), Variant(1.5), Variant(2.5), Variant(12), Variant(0xFF),
                                   Variant(1)}),
              Variant(true));
    // This pointer is used again after the next calls, which is possible because none of them adds
    // or deletes an object.
    const OverlayRecord* o = c->store().findOverlay(id);
    EXPECT_EQ(o->text, "道路");
    EXPECT_EQ(o->textX, 1.5);
    EXPECT_EQ(o->textSize, 12);
    // An empty text or an unknown object stores nothing and is no success.
    EXPECT_EQ(invoke(c.get(), 163, {Variant(id), Variant(""), Variant(0.0), Variant(0.0), Variant(1), Variant(0),
                                    Variant(0)}),
              Variant(false));
    EXPECT_EQ(o->text, "道路");
    EXPECT_EQ(invoke(c.get(), 163, {Variant(id + 1), Variant("x"), Variant(0.0), Variant(0.0), Variant(1), Variant(0),
                                    Variant(0)}),
              Variant(false));

    // The indexed property under both ids; only 1 makes an object active; a put marks the
    // control modified.
    c->setModifiedFlag(false);
    // Each pass ends with the object inactive, so the second id has to make it active again
    // itself.
    for (com::DISPID prop : {240, 241}) {
        EXPECT_EQ(call(c.get(), prop, {Variant(id), Variant(1)}, nullptr, com::DISPATCH_PROPERTYPUT), com::S_OK);
        EXPECT_TRUE(c->modified());
        Variant r;
        EXPECT_EQ(call(c.get(), prop, {Variant(id)}, &r, com::DISPATCH_PROPERTYGET), com::S_OK);
        EXPECT_EQ(r, Variant(true));
        // -1 is the numeric value of VARIANT_TRUE in Automation, yet it makes the object inactive
        // here.
        EXPECT_EQ(call(c.get(), prop, {Variant(id), Variant(-1)}, nullptr, com::DISPATCH_PROPERTYPUT), com::S_OK);
        EXPECT_EQ(call(c.get(), prop, {Variant(id)}, &r, com::DISPATCH_PROPERTYGET), com::S_OK);
        EXPECT_EQ(r, Variant(false));
        // Reading the flag of an unknown object is no error: the call succeeds and answers false.
        EXPECT_EQ(call(c.get(), prop, {Variant(id + 5)}, &r, com::DISPATCH_PROPERTYGET), com::S_OK);
        EXPECT_EQ(r, Variant(false));
    }
}

TEST(OverlayMembers, NearLineUsesTheViewOriginAndActiveObjectsOnly) {
    auto c = makeControl();  // 1,000 pixels a metre: at Zoom 1000 one pixel is one map unit
    c->KvrInit();
    c->put_Zoom(1000);
    // The wide area leaves room for the jump and the later scroll, which a tight area could
    // refuse.
    c->put_AreaLeft(-100000);
    c->put_AreaTop(-100000);
    c->put_AreaRight(100000);
    c->put_AreaBottom(100000);
    c->KvrMapJumpToXY(100, -50);  // the client area's corner at map (0, 0)
    // The pixel arithmetic below holds only with this origin. Map y grows upwards and pixel y
    // downwards, so pixel (60, 40) is map (60, -40).
    ASSERT_EQ(c->view().viewOriginX, 0);
    ASSERT_EQ(c->view().viewOriginY, 0);
    const int passive = c->KvrMakeOrgDatEx(LTypeLine, 0, 0, 0);
    // This point lies exactly under the queried pixel, so it would be the nearest if inactive
    // objects were searched.
    c->KvrAddOrgPnt(passive, 60, -40);
    const int id = c->KvrMakeOrgDatEx(LTypeLine, 0, 0, 0);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, -100.0}}) c->KvrAddOrgPnt(id, x, y);
    c->put_KvrOrgDataActive(id, 1);
    Variant i1(0), i2(0), r;
    // Map (60, -40) is 40 units from both segments of the active line, and the expected answer is
    // the later one, between points 1 and 2.
    ASSERT_EQ(call(c.get(), 50, {Variant::ref(i1), Variant::ref(i2), Variant(60), Variant(40)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(id));
    EXPECT_EQ(i1, Variant(1));  // (100, 0)
    EXPECT_EQ(i2, Variant(2));
    // Scrolling the view moves the pixel's map point with it.
    c->KvrScrl(-50, 0);
    const double ox = c->view().viewOriginX;
    ASSERT_EQ(ox, -50);
    // With the origin at -50, pixel (50, 10) is map (0, -10): 10 units from the first segment and
    // 100 from the second.
    ASSERT_EQ(call(c.get(), 161, {Variant::ref(i1), Variant::ref(i2), Variant(static_cast<std::int32_t>(-ox)),
                                  Variant(10)},
                   &r),
              com::S_OK);
    EXPECT_EQ(r, Variant(id));
    EXPECT_EQ(i1, Variant(0));
    EXPECT_EQ(i2, Variant(1));
    // Starting from -1 shows that a search without a hit writes 0 to both indexes, unlike the
    // failing read-out, which leaves its arguments alone.
    std::int32_t a = -1, b = -1;
    c->KvrDelOrgDataEx(id);
    EXPECT_EQ(c->KvrGetOrgNearLine(a, b, 60, 40), -1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// No overlay member repaints; the next redraw shows what they did.
TEST(OverlayMembers, NoneRepaints) {
    auto c = makeControl(200, 100);
    c->KvrInit();
    c->paintOffscreen();
    c->put_Zoom(1000);
    c->KvrMapJumpToXY(100, -50);  // one pixel a map unit, the corner at map (0, 0)
    // The copy is cut to the 200 x 100 client area because the back buffer may be larger, and it
    // stays as it is when the buffer is drawn again.
    const QImage before = c->windowPicture().copy(0, 0, 200, 100);
    // The colour has red in its low byte, so 0x0000FF is the qRgb(255, 0, 0) expected after the
    // redraw.
    const int id = c->KvrMakeOrgDatEx(LTypePolygon, 0, 0x0000FF, 1);
    for (auto [x, y] : {std::pair{40.0, -20.0}, {160.0, -20.0}, {160.0, -80.0}, {40.0, -80.0}, {40.0, -20.0}})
        c->KvrAddOrgPnt(id, x, y);
    c->KvrEditOrgPnt(id, 0, 30, -20);
    c->KvrSetOrgTopDrawID(id);
    c->put_KvrOrgDataActive(id, 1);
    c->KvrSetOrgDatString(id, "x", 100, -50, 10, 0, 1);
    EXPECT_EQ(c->windowPicture().copy(0, 0, 200, 100), before);
    c->put_KvrOrgDataActive(id, 0);
    c->KvrReDraw();
    // Pixel (100, 40) is map (100, -40), inside the filled polygon even after its first point
    // moved to (30, -20).
    EXPECT_EQ(c->windowPicture().pixel(100, 40), qRgb(255, 0, 0));
    const QImage shown = c->windowPicture().copy(0, 0, 200, 100);
    // Deleting does not repaint either, so the polygon stays in the picture until the next redraw.
    c->KvrDelOrgDataEx(id);
    EXPECT_EQ(c->windowPicture().copy(0, 0, 200, 100), shown);
}

}  // namespace
}  // namespace dorn::mapcontrol
