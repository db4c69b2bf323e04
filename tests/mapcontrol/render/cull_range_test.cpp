// Culling at the ends of the coordinate range: origins far outside it (a damaged file) and
// views next to the largest 32-bit coordinate are culled without wrapping around.

#include "render_fixture.h"

#include "mapcontrol/files/file_set.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace dorn::mapcontrol::test {
namespace {

// Pixels that differ from a drawing of the same view with nothing in it.
int inkPixels(const QImage& img, double viewX, double viewY) {
    Scene empty;
    empty.frame.viewOriginX = viewX;
    empty.frame.viewOriginY = viewY;
    const QImage blank = empty.draw(img.size());
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != blank.pixel(x, y);
    return n;
}

// A filled square layer whose only group sits at (ox, oy).
void squareAt(Scene& s, const std::string& code, double ox, double oy, int index) {
    s.store.MakeLayer(code, LTypePolygon);
    s.store.SetLayerDisplay(code, 1);
    s.store.AllocGroup(code, 1, LTypePolygon, "", index, ox, oy);
    s.store.SetLayerDisplayIndex(code, index);
    s.L(code).index = index;
    s.L(code).color = 0x0000FF;
    s.L(code).color2 = 0x0000FF;
    s.L(code).outlineMode = 0;
    s.L(code).fillMode = 0;
    s.L(code).polygonType = 1;
    s.datum(code, {{10, -10}, {60, -10}, {60, -60}, {10, -60}, {10, -10}});
}

}  // namespace

TEST(CullRange, FarOriginsAreCulledAndTheRestDraws) {
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        double groupX, groupY;  // origin of the far group
        double viewX, viewY;    // view origin
        bool farVisible;
    } cases[] = {
        {"origin from a damaged byte", -3.1e183, 0, 0, 0, false},
        {"origin beyond the top end", 4.0e12, -9.0e15, 0, 0, false},
        {"view at the right end", kMax - 120, 0, kMax - 150, 0, true},
        {"view at the left end", -kMax + 40, 0, -kMax + 20, 0, true},
        {"view past the end", 0, 0, 1.0e300, -1.0e300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        squareAt(s, "FAR", c.groupX, c.groupY, 1);
        s.frame.viewOriginX = c.viewX;
        s.frame.viewOriginY = c.viewY;
        const QImage img = s.draw();
        const IntRect w = s.buffers.cullWindow;
        EXPECT_LE(w.left, w.right);
        EXPECT_LE(w.top, w.bottom);
        const GroupRecord& g = s.store.group(s.store.FindGroupSlot("FAR", 1));
        EXPECT_EQ(g.inView, c.farVisible ? 1 : 0);
        EXPECT_EQ(inkPixels(img, c.viewX, c.viewY) > 0, c.farVisible);

        // A scroll and a drawing into a caller's device take the same windows.
        QImage window(200, 150, QImage::Format_RGB32);
        QPainter p(&window);
        const auto r = s.frame.ScrollBy(-7, -5, 200, 150, s.store.view().Zoom);
        if (r.moved) s.buffers.ScrollRedraw(p, QSize(200, 150), r.oldX, r.oldY);
        QImage page(300, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter pp(&page);
        s.buffers.DrawToUserDC(pp, IntRect{0, 0, 300, 200}, c.viewX + 150, c.viewY + 100, 3779, 0);
        pp.end();
        EXPECT_LE(s.buffers.cullWindow.left, s.buffers.cullWindow.right);
        EXPECT_EQ(g.inView, c.farVisible ? 1 : 0);
    }
}

// One changed value in a saved set's ".Kvm" puts a group's origin at -3.1e183: the set
// still reads and draws, the group culled and the rest of the map drawn.
TEST(CullRange, DamagedGroupOriginFromAFile) {
    dorn::test::TempDir dir;
    const std::string name = (dir / "damaged.Kvb").string();
    {
        Scene s;
        squareAt(s, "FAR", 1234.5, 0, 1);
        squareAt(s, "NEAR", 0, 0, 2);
        ASSERT_TRUE(files::WriteDataFileSet(s.store, name, "1.10"));
    }
    const auto kvm = dir / "damaged.Kvm";
    std::string bytes = dorn::test::readFile(kvm);
    const double from = 1234.5, to = -3.1e183;
    char pattern[8], damage[8];
    std::memcpy(pattern, &from, 8);
    std::memcpy(damage, &to, 8);
    const auto at = bytes.find(std::string(pattern, 8));
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, std::string(damage, 8));
    dorn::test::writeFile(kvm, bytes);

    Scene s;
    ASSERT_TRUE(files::ReadDataFileSet(s.store, name));
    const GroupRecord& far = s.store.group(s.store.FindGroupSlot("FAR", 1));
    ASSERT_EQ(far.originX, to);
    const QImage img = s.draw();
    EXPECT_LE(s.buffers.cullWindow.left, s.buffers.cullWindow.right);
    EXPECT_EQ(far.inView, 0);
    EXPECT_EQ(s.store.group(s.store.FindGroupSlot("NEAR", 1)).inView, 1);
    EXPECT_GT(inkPixels(img, 0, 0), 0);
}

// A rotated view turns its window's corners; far origins of view or group stay culled.
TEST(CullRange, RotatedWindows) {
    struct Case {
        const char* what;
        double groupX, viewX;
        bool visible;
    } cases[] = {
        {"near the origin", 0, -20, true},
        {"view from a damaged byte", 0, -3.0e183, false},
        {"group from a damaged byte", -3.1e183, -20, false},
        {"view past the end", 0, 1.0e300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        squareAt(s, "FAR", c.groupX, 0, 1);
        s.store.view().Rotate = 30.0;
        s.frame.viewOriginX = c.viewX;
        s.draw();
        EXPECT_LE(s.buffers.cullWindow.left, s.buffers.cullWindow.right);
        EXPECT_EQ(s.store.group(s.store.FindGroupSlot("FAR", 1)).inView, c.visible ? 1 : 0);
    }
}

}  // namespace dorn::mapcontrol::test
