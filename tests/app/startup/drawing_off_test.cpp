// Drawing switched off for bulk work: a scope puts back what it found, so an inner scope
// never turns drawing on under an outer one.

#include <gtest/gtest.h>

#include "app/startup/drawing_off.h"
#include "tests/mapcontrol/control/control_fixture.h"

namespace dorn {
namespace {

struct DrawingScopes : ::testing::Test {
    com::ComPtr<mapcontrol::CKelvra4Ctrl> ctrl = mapcontrol::testing::makeControl();
    mapcontrol::IKelvra4& map = *ctrl;
};

TEST_F(DrawingScopes, ScopesNestAndPutBackWhatTheyFound) {
    map.put_MapDraw(true);
    {
        DrawingOff outer(map);
        EXPECT_FALSE(map.get_MapDraw());
        {
            DrawingOff inner(map, true);
            EXPECT_FALSE(map.get_MapDraw());
        }
        EXPECT_FALSE(map.get_MapDraw()) << "the inner scope left drawing off for the outer one";
        {
            DrawingKept kept(map);
            map.put_MapDraw(true);  // work that switches it on by itself
        }
        EXPECT_FALSE(map.get_MapDraw());
    }
    EXPECT_TRUE(map.get_MapDraw());

    // Off by hand before the scope: it stays off.
    map.put_MapDraw(false);
    { DrawingOff off(map, true); }
    EXPECT_FALSE(map.get_MapDraw());
    map.put_MapDraw(true);

    // Work that stops half-way with drawing off is put back by the trap.
    try {
        DrawingKept kept(map);
        map.put_MapDraw(false);
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(map.get_MapDraw());
}

}  // namespace
}  // namespace dorn
