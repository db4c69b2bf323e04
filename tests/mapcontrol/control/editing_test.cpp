// The editing modes driven by the mouse and keys on an offscreen control: adds, vertex
// moves, inserts and deletes, moves, copies, deletes, the cancel, and what reaches the store.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/ui/messagebox.h"
#include "tests/mapcontrol/control/input_fixture.h"

namespace dorn::mapcontrol {
namespace {

using com::Variant;
using testing::addEditableLayer;
using testing::click;
using testing::doubleClick;
using testing::editorArgs;
using testing::EventLog;
using testing::eventsOf;
using testing::makeReadyControl;
using testing::mapOf;
using testing::move;
using testing::pointsOf;

// ---- adds --------------------------------------------------------------------------------

TEST(EditAdd, PolygonOfThreeClicksEndedByADoubleClickIsStoredClosedAndActive) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pg", LTypePolygon);
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    com::Variant r;
    // Dispatch id 200 is KvrDatEditor: layer, group, datum id, edit type. Id 0 leaves the choice
    // of the id to the control, and type 100 asks for an add, which shows as run mode 101, not
    // 100.
    ASSERT_EQ(testing::call(c.get(), 200, {Variant("pg"), Variant(1), Variant(0), Variant(100)}, &r), com::S_OK);
    EXPECT_EQ(r, Variant(0));
    EXPECT_EQ(c->get_RunMode(), 101);
    EXPECT_TRUE(log.events.empty());  // KvrDatEditor raises nothing

    const QPoint a(20, 20), b(120, 20), d(70, 80);
    click(c.get(), a);
    ASSERT_EQ(eventsOf(log, DISPID_OnEditorStart).size(), 1u);
    // The start is raised by the first click, not by KvrDatEditor. There is no datum yet, so the
    // id is -1 and the count 0.
    EXPECT_EQ(eventsOf(log, DISPID_OnEditorStart)[0], editorArgs("pg", 1, -1, 0, 100));
    move(c.get(), QPoint(60, 30));
    // The overlay copy shows the clicked point and the stretch to the mouse.
    const OverlayRecord* ov = c->store().findOverlay(c->editState().overlayId);
    ASSERT_NE(ov, nullptr);
    ASSERT_EQ(ov->pointCount(), 2);
    // Screen y grows downwards and map y upwards, and the ready control shows one map unit per
    // pixel, so the mouse at pixel (60, 30) is the map point (60, -30).
    EXPECT_EQ(ov->points[1], (Point2{60, -30}));
    click(c.get(), b);
    click(c.get(), d);
    doubleClick(c.get(), d);

    EXPECT_EQ(eventsOf(log, DISPID_OnEditorStart).size(), 1u);
    const auto ends = eventsOf(log, DISPID_OnEditorEnd);
    ASSERT_EQ(ends.size(), 1u);
    // The end carries the id the datum got, 1 in the empty group, and the 3 corners clicked. The
    // store holds 4 points, because the ring is closed by repeating its first corner.
    EXPECT_EQ(ends[0], editorArgs("pg", 1, 1, 3, 100));
    EXPECT_TRUE(eventsOf(log, DISPID_OnDataDblClick).empty());  // the add took the double click
    EXPECT_EQ(c->get_RunMode(), 0);
    EXPECT_EQ(c->store().overlayCount(), 0);
    const auto pts = pointsOf(*c, "pg", 1, 1);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_EQ(pts[1], (Point3{120, -20, 0}));
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoEx("pg", 1, 1, info));
    EXPECT_EQ(info.active, 1);
}

// What Qt delivers for a double click: press, release, press, double click, release. The
// second press belongs to the double click and adds no point.
TEST(EditAdd, TheSecondPressOfADoubleClickAddsNoPoint) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 0, 100), 0);
    ulong t = 100000;
    // The events are built by hand because the test depends on their order and on their
    // timestamps. dt is the time since the previous event, and held is the button state after the
    // event, so a release passes NoButton.
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons held, ulong dt) {
        t += dt;
        QMouseEvent e(type, QPointF(p), QPointF(p), Qt::LeftButton, held, Qt::NoModifier);
        e.setTimestamp(t);
        QApplication::sendEvent(c.get(), &e);
    };
    const QPoint a(10, 10), b(60, 20);
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, 0);
    send(QEvent::MouseButtonRelease, a, Qt::NoButton, 50);
    send(QEvent::MouseButtonPress, b, Qt::LeftButton, 2000);  // long after: a click of its own
    send(QEvent::MouseButtonRelease, b, Qt::NoButton, 50);
    // This press comes 150 ms after the previous one at the same place (50 to the release, then
    // 100), so it can only be told from a new click by its time and the event that follows.
    send(QEvent::MouseButtonPress, b, Qt::LeftButton, 100);
    send(QEvent::MouseButtonDblClick, b, Qt::LeftButton, 0);
    send(QEvent::MouseButtonRelease, b, Qt::NoButton, 50);
    // Exactly a and b are stored. Had the second press counted, (60, -20) would stand there twice.
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), (std::vector{Point3{10, -10, 0}, Point3{60, -20, 0}}));
    EXPECT_EQ(c->get_RunMode(), 0);
}

TEST(EditAdd, PointsCirclesAndEllipsesEndByClickAndStayInactive) {
    struct Case {
        int type;
        std::vector<QPoint> clicks;
        // The point count the end event reports, which is not the stored size: a point reports 0,
        // and a circle reports its 2 clicks although it is stored as one point.
        std::int32_t cnt;
        std::vector<Point3> stored;
    };
    const Case cases[] = {
        {LTypePoint, {{10, 10}}, 0, {{10, -10, 0}}},
        {LTypeCircle, {{50, 50}, {80, 90}}, 2, {{50, -50, 50}}},  // z: the radius 50 (3-4-5)
        {LTypeEllipse, {{10, 10}, {60, 30}}, 2, {{10, -10, 0}, {60, -30, 0}}},
    };
    for (const Case& k : cases) {
        auto c = makeReadyControl();
        addEditableLayer(*c, "s", k.type);
        EventLog log(static_cast<com::IDispatch*>(c.get()));
        ASSERT_EQ(c->KvrDatEditor("s", 1, 0, 100), 0);
        // Clicks all but the last place. With a single click, as for the point, i + 1 < 1 fails at
        // once and the loop does nothing.
        for (std::size_t i = 0; i + 1 < k.clicks.size(); ++i) click(c.get(), k.clicks[i]);
        // The press stores; its release is a click of normal mode, which may select.
        QTest::mousePress(c.get(), Qt::LeftButton, Qt::NoModifier, k.clicks.back());
        const auto starts = eventsOf(log, DISPID_OnEditorStart);
        const auto ends = eventsOf(log, DISPID_OnEditorEnd);
        // For the point the same press both starts and ends the add, so each event must still come
        // exactly once.
        ASSERT_EQ(starts.size(), 1u) << k.type;
        ASSERT_EQ(ends.size(), 1u) << k.type;
        EXPECT_EQ(ends[0], editorArgs("s", 1, 1, k.cnt, 100)) << k.type;
        const auto stored = pointsOf(*c, "s", 1, 1);
        ASSERT_EQ(stored.size(), k.stored.size()) << k.type;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].x, k.stored[i].x) << k.type;
            EXPECT_EQ(stored[i].y, k.stored[i].y) << k.type;
            // The circle's z is a computed radius, so it is compared with a tolerance, while x and
            // y are the clicked places and must match exactly.
            EXPECT_NEAR(stored[i].z, k.stored[i].z, 1e-9) << k.type;
        }
        // Read before the release below, since that release may select the new datum and would
        // then hide whether the add itself left it inactive.
        DatumInfo info;
        ASSERT_TRUE(c->store().GetDatumInfoEx("s", 1, 1, info));
        EXPECT_EQ(info.active, 0) << k.type;
        QTest::mouseRelease(c.get(), Qt::LeftButton, Qt::NoModifier, k.clicks.back());
        EXPECT_EQ(c->get_RunMode(), 0);
        EXPECT_EQ(c->store().overlayCount(), 0);
    }
}

// Covers how the id and group of an add are settled, and that a refused call returns -1 and leaves
// the control as it was. The groups matter in order: id 7 is put in first so that the next free id
// is known.
TEST(EditAdd, IdsGroupsAndRefusals) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    ASSERT_TRUE(c->KvrAddDat("ln", 1, 7, 0));
    // A mode that no refused call would set by itself, so that finding 250 again below shows the
    // refusals did not touch it.
    c->put_RunMode(250);
    // Refused: the running mode stays.
    EXPECT_EQ(c->KvrDatEditor("", 1, 0, 100), -1);
    EXPECT_EQ(c->KvrDatEditor("ln", -1, 0, 100), -1);
    EXPECT_EQ(c->KvrDatEditor("ln", 1, 7, 100), -1);  // the datum exists
    EXPECT_EQ(c->KvrDatEditor("none", 1, 0, 100), -1);
    EXPECT_EQ(c->get_RunMode(), 250);
    EXPECT_EQ(c->KvrDatEditor("ln", 1, 0, 42), 0);  // not an edit type: only the drop

    // No id given: one more than the largest of the group.
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 0, 100), 0);
    click(c.get(), {10, 10});
    click(c.get(), {30, 10});
    doubleClick(c.get(), {30, 10});
    // The largest id in group 1 is 7, so the new line becomes 8. The refused and dropped calls
    // above must not have used up an id.
    EXPECT_EQ(pointsOf(*c, "ln", 1, 8).size(), 2u);

    // An id given, into a group that does not exist yet.
    ASSERT_EQ(c->KvrDatEditor("ln", 5, 40, 100), 0);
    click(c.get(), {10, 10});
    click(c.get(), {30, 30});
    doubleClick(c.get(), {30, 30});
    ASSERT_EQ(pointsOf(*c, "ln", 5, 40).size(), 2u);
    // The add had to make group 5 itself: it gets a slot with an empty path and its origin at 0,
    // and its index entry must point to the layer \"ln\" already there, not to a second one.
    const int slot = c->store().FindGroupSlot("ln", 5);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(c->store().group(slot).path, "");
    EXPECT_EQ(c->store().group(slot).originX, 0.0);
    const int layerSlot = c->store().FindLayer("ln");
    EXPECT_EQ(c->store().indexPair(c->store().FindIndexEntry("ln", 5)).layer, layerSlot);
}

TEST(EditAdd, TooFewPointsStoreNothing) {
    // A line ended at its first point and a polygon of two corners would be no figures.
    struct Case {
        int type;
        std::vector<QPoint> clicks;
    };
    for (const Case& k : {Case{LTypeLine, {{10, 10}}}, Case{LTypePolygon, {{10, 10}, {50, 10}}},
                          Case{LTypeCircle, {{10, 10}}}}) {
        auto c = makeReadyControl();
        addEditableLayer(*c, "t", k.type);
        EventLog log(static_cast<com::IDispatch*>(c.get()));
        ASSERT_EQ(c->KvrDatEditor("t", 1, 0, 100), 0);
        for (std::size_t i = 0; i + 1 < k.clicks.size(); ++i) click(c.get(), k.clicks[i]);
        click(c.get(), k.clicks.back());
        // The double click falls on the last place clicked, so it brings no new corner: the line
        // still has one point, the polygon two, and the circle a rim on its centre.
        doubleClick(c.get(), k.clicks.back());
        EXPECT_EQ(c->KvrGetLayDatCnt("t", 1), 0) << k.type;
        const auto ends = eventsOf(log, DISPID_OnEditorEnd);
        ASSERT_EQ(ends.size(), 1u) << k.type;
        // The edit still ends with one event, so a host waiting for it is not left hanging. Type
        // 999 in place of 100 marks an edit that stored nothing, with id and count 0.
        EXPECT_EQ(ends[0], editorArgs("t", 1, 0, 0, 999)) << k.type;
        EXPECT_EQ(c->get_RunMode(), 0);
        EXPECT_EQ(c->store().overlayCount(), 0);
    }
}

TEST(EditAdd, RunModeHundredSetDirectlyStartsNothing) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    // Type 100 becomes a running add only through KvrDatEditor, which names the layer and sets
    // mode 101. As a bare run mode it has no target, so a click must neither raise a start nor
    // leave an overlay.
    c->put_RunMode(100);
    click(c.get(), {10, 10});
    EXPECT_TRUE(eventsOf(log, DISPID_OnEditorStart).empty());
    EXPECT_EQ(c->store().overlayCount(), 0);
    // Nor does 101 set without KvrDatEditor: there is no layer to add to.
    ui::MessageBoxRecorder boxes;
    c->put_RunMode(101);
    click(c.get(), {10, 10});
    doubleClick(c.get(), {10, 10});
    EXPECT_TRUE(eventsOf(log, DISPID_OnEditorStart).empty());
    // The clicks must be ignored silently. The recorder catches message boxes, so one raised here
    // would show up in the list.
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 0);
}

// ---- edits of a named datum (no pick) ----------------------------------------------------

// A 3-D line of n points along y = -50 with z = 100 + i.
void addLine3D(CKelvra4Ctrl& c, int id, int n) {
    // The line runs from x = 10 to x = 160: for n = 4 the points are at 10, 60, 110 and 160. The
    // max keeps the division from being by zero when n is 1, which gives the single x = 10.
    std::vector<double> x(n), y(n), z(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 10 + 150.0 * i / std::max(1, n - 1);
        y[i] = -50;
        z[i] = 100 + i;
    }
    // The 3 is the line tag the tests below look for once an edit is over. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_TRUE(c.KvrAddDatEx("ln", 1, id, 3, x, y, z));
}

TEST(EditNamed, MoveKeepsEveryZAndHandlesLargeData) {
    // The small line shows the rule, and the one of 20000 points shows that the overlay copy and
    // the write back are not cut short at some size.
    for (int n : {4, 20000}) {
        auto c = makeReadyControl();
        addEditableLayer(*c, "ln", LTypeLine);
        addLine3D(*c, 1, n);
        const auto before = pointsOf(*c, "ln", 1, 1);
        EventLog log(static_cast<com::IDispatch*>(c.get()));
        ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 250), 0);
        EXPECT_EQ(c->editState().pointCount, n);
        DatumInfo info;
        ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
        EXPECT_EQ(info.lineTag, -1);  // hidden while the copy is shown
        // The first position of the pointer anchors the move.
        move(c.get(), {100, 40});
        // From the anchor (100, 40) to (110, 35) is +10 in x and -5 on the screen, hence +5 in map
        // y. Without the earlier move the first event would only set the anchor and nothing would
        // shift.
        move(c.get(), {110, 35});
        click(c.get(), {110, 35});
        const auto ends = eventsOf(log, DISPID_OnEditorEnd);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0], editorArgs("ln", 1, 1, n, 250));
        const auto after = pointsOf(*c, "ln", 1, 1);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x + 10) << i;
            EXPECT_EQ(after[i].y, before[i].y + 5) << i;
            ASSERT_EQ(after[i].z, before[i].z) << i;
        }
        ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
        // The tag hidden as -1 during the edit must come back as the 3 it was added with, or the
        // line would stay out of the drawing.
        EXPECT_EQ(info.lineTag, 3);
        EXPECT_EQ(info.active, 0);
    }
}

TEST(EditNamed, VertexMoveOfALargeLineWritesEveryPointBack) {
    constexpr int n = 20000;
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, n);
    const auto before = pointsOf(*c, "ln", 1, 1);
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 200), 0);
    // Pixel (100, 50) lies on the line. With 19999 steps over 150 units some 133 vertices share
    // one pixel, so the test cannot know which is grabbed and reads its index while it is held.
    click(c.get(), {100, 50});
    const int k = c->editState().vertexIndex;
    ASSERT_GE(k, 0);
    move(c.get(), {100, 70});
    click(c.get(), {100, 70});
    // The click before put the vertex down but left the edit open for another. This one is at map
    // (150, -90), well away from the line at y = -50, so it grabs nothing and ends the edit, which
    // writes the points back.
    click(c.get(), {150, 90});
    const auto after = pointsOf(*c, "ln", 1, 1);
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].z, before[i].z) << i;
        // Counts the points that differ at all. One exactly means that the grabbed vertex went
        // back to its own index and its many close neighbours were left alone.
        moved += after[i] != before[i];
    }
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(after[static_cast<std::size_t>(k)], (Point3{100, -70, before[static_cast<std::size_t>(k)].z}));
}

TEST(EditNamed, CopyMadeByTheEditorIsWhatEscapeDeletes) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, 3);
    const auto original = pointsOf(*c, "ln", 1, 1);
    EventLog log(static_cast<com::IDispatch*>(c.get()));
    // Type 260 makes the copy at once, before any mouse event: the group already holds 2 data and
    // the edit works on id 2, not on the source named in the call.
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 260), 0);
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 2);
    EXPECT_EQ(c->editState().datID, 2);
    move(c.get(), {50, 50});
    move(c.get(), {70, 50});
    QTest::keyClick(c.get(), Qt::Key_Escape);
    const auto ends = eventsOf(log, DISPID_OnEditorEnd);
    ASSERT_EQ(ends.size(), 1u);
    // The cancel names the copy, id 2, with count 0 and type 999. The copy exists only because of
    // the edit, so the cancel has to delete it and leave datum 1 as it was.
    EXPECT_EQ(ends[0], editorArgs("ln", 1, 2, 0, 999));
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 1);
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), original);
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 3);
    EXPECT_EQ(c->get_RunMode(), 0);
    EXPECT_EQ(c->store().overlayCount(), 0);

    // A copy that is moved and stored keeps the source in its place.
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 260), 0);
    move(c.get(), {50, 50});
    // The anchor is (50, 50), so this click moves the copy by +10 in x and 0 in y. Its id is 2
    // again, since the cancelled copy is gone and 1 is the largest id left.
    click(c.get(), {60, 50});
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), original);
    const auto copy = pointsOf(*c, "ln", 1, 2);
    ASSERT_EQ(copy.size(), 3u);
    EXPECT_EQ(copy[0], (Point3{original[0].x + 10, original[0].y, original[0].z}));
}

TEST(EditNamed, EditorDropsARunningEditAndDeleteKeyDeletesTheLoadedDatum) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, 3);
    addLine3D(*c, 2, 3);
    ASSERT_TRUE(c->store().SetActiveDatum("ln", 1, 1));
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 200), 0);
    EXPECT_EQ(c->store().activePointType, 1);
    // Naming datum 2 while datum 1 is being edited has to give up the first edit completely: datum
    // 1 gets its line tag back, loses its active state, and its overlay goes, so that only the
    // copy of datum 2 remains.
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 2, 200), 0);
    DatumInfo info;
    ASSERT_TRUE(c->store().GetDatumInfoEx("ln", 1, 1, info));
    EXPECT_EQ(info.lineTag, 3);  // drawn again
    EXPECT_EQ(info.active, 0);
    EXPECT_EQ(c->store().overlayCount(), 1);

    EventLog log(static_cast<com::IDispatch*>(c.get()));
    QTest::keyClick(c.get(), Qt::Key_Delete);
    // The delete key ends the edit with type 300 and the id of the loaded datum. The log is
    // connected after both KvrDatEditor calls, so it holds the events of this key alone.
    EXPECT_EQ(eventsOf(log, DISPID_OnEditorEnd), (testing::Events{editorArgs("ln", 1, 2, 0, 300)}));
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 1);
    EXPECT_EQ(c->get_RunMode(), 200);  // the next click picks again
    EXPECT_EQ(c->editState().pickState, 0);
    EXPECT_EQ(c->store().overlayCount(), 0);
}

TEST(EditNamed, InitForgetsARunningEditSoThatNewDataAreNotOverwritten) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, 3);
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 250), 0);
    c->KvrInit();
    c->paintOffscreen();
    c->store().view().Zoom = 1000;
    // The new line has the same layer, group and id as the one being edited before KvrInit. An
    // edit that outlived the init would find a matching datum and write its old points over it.
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, 3);
    const auto fresh = pointsOf(*c, "ln", 1, 1);
    // An overlay object of the host, made after the init. If the old overlay id were still kept,
    // ending the edit could remove this object instead.
    const int hostObject = c->store().AddOverlayObject(LTypeLine, 1, 0, 0);
    EXPECT_EQ(c->editState().pickState, 0);
    EXPECT_EQ(c->editState().overlayId, -1);
    // The mode is kept: the next click picks anew, and nothing old is written.
    EXPECT_EQ(c->get_RunMode(), 250);
    move(c.get(), {150, 90});
    click(c.get(), {150, 90});
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), fresh);
    EXPECT_NE(c->store().findOverlay(hostObject), nullptr);
}

// KvrDatEditor loads a point without grabbing it and a circle as its centre alone: the
// first click grabs the point, and the circle keeps its radius.
TEST(EditNamed, PointsAndCirclesNamedForAVertexMove) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "pt", LTypePoint);
    ASSERT_TRUE(c->KvrAddDat("pt", 1, 3, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("pt", 1, 3, 50, -50, 7.5));
    ASSERT_EQ(c->KvrDatEditor("pt", 1, 3, 200), 0);
    // State 1 means loaded but not grabbed, and 2 below means grabbed. The click at (120, 20) is
    // far from the point at pixel (50, 50) and grabs it all the same, since a named point has no
    // other vertex to choose.
    EXPECT_EQ(c->editState().pickState, 1);
    click(c.get(), {120, 20});
    EXPECT_EQ(c->editState().pickState, 2);
    move(c.get(), {30, 40});
    click(c.get(), {30, 40});
    // Only x and y follow the mouse. The z of 7.5 must survive, though the pointer has no height
    // to give.
    EXPECT_EQ(pointsOf(*c, "pt", 1, 3), (std::vector{Point3{30, -40, 7.5}}));
    EXPECT_EQ(c->get_RunMode(), 0);

    addEditableLayer(*c, "ci", LTypeCircle);
    ASSERT_TRUE(c->KvrAddDat("ci", 1, 1, 0));
    ASSERT_TRUE(c->KvrAddDatPnt("ci", 1, 1, 80, -50, 20));
    ASSERT_EQ(c->KvrDatEditor("ci", 1, 1, 200), 0);
    // A circle is stored as its centre with the radius in z, here 20. Only the centre is loaded as
    // a vertex, so ending the edit must write that 20 back and not a radius of 0.
    EXPECT_EQ(c->editState().pointCount, 1);
    click(c.get(), {150, 90});  // no vertex there: the edit ends
    EXPECT_EQ(pointsOf(*c, "ci", 1, 1), (std::vector{Point3{80, -50, 20}}));
}

TEST(EditNamed, SaveInitLoadThroughDispatchKeepsTheEditedData) {
    auto c = makeReadyControl();
    addEditableLayer(*c, "ln", LTypeLine);
    addLine3D(*c, 1, 5);
    ASSERT_EQ(c->KvrDatEditor("ln", 1, 1, 250), 0);
    move(c.get(), {20, 20});
    click(c.get(), {25, 30});
    const auto edited = pointsOf(*c, "ln", 1, 1);

    const auto base = std::filesystem::temp_directory_path() / "dorn_edit_save";
    // Clears what an earlier run that stopped halfway may have left, so that the load below can
    // read only the files saved here.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    const std::string file = (base / "edited.Kvb").string();
    com::Variant r;
    ASSERT_EQ(testing::call(c.get(), 214, {Variant(file), Variant("1.10")}, &r), com::S_OK);
    ASSERT_EQ(r, Variant(true));
    ASSERT_EQ(testing::call(c.get(), 121, {}, &r), com::S_OK);
    // Shows that KvrInit (id 121) really emptied the store, so the points compared at the end can
    // only come from the file loaded by 215. They must match exactly, not nearly.
    EXPECT_EQ(c->KvrGetLayDatCnt("ln", 1), 0);
    ASSERT_EQ(testing::call(c.get(), 215, {Variant(file)}, &r), com::S_OK);
    ASSERT_EQ(r, Variant(true));
    EXPECT_EQ(pointsOf(*c, "ln", 1, 1), edited);
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace dorn::mapcontrol
