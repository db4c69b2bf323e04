// The picture, line and rectangle objects: what they record on the page, their hit tests
// and drags; the rectangle's body against shapely; a PDF page of them to look at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>
#include <filesystem>

#include "app/printobjects/objects/clsLine.h"
#include "app/printobjects/objects/clsPic.h"
#include "app/printobjects/objects/clsRect.h"
#include "app/printobjects/objects/picture_cache.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "tests/app/printobjects/objects/drawn.h"
#include "tests/app/printobjects/objects/page_fixture.h"
#include "tests/support/pdf_probes.h"
#include "tests/support/test_paths.h"

namespace dorn::printobjects {
namespace {

// Draws lines, rectangles and pictures on a recorded page and checks what was recorded, what a
// pointer position hits and what a drag changes. This helper keeps just the operation names, for
// tests where order and number matter and coordinates do not. A drag takes SetDragStartXY first
// and then ChangeSize, which works from the press and not from the last move. A rectangle answers
// hits from the outline of its last drawing, so tests draw again after changing it. Picture tests
// also follow a file through the cache, the error picture and the delayed message.
QStringList drawnOps(ui::PageDocument& page, PrintObject& o) {
    QStringList ops;
    for (const QString& line : drawn(page, o).split('\n', Qt::SkipEmptyParts)) ops << line.section(' ', 0, 0);
    return ops;
}

// ---- line ----

using Line = PageFixture;

// The reach is 75 twips times the weight, and the distance must be strictly below it: weight 2
// hits at 140 and misses at 150. The segment's own x and y ranges get no such margin, so the
// sloped line misses at 2000, 1060 although that is only some 52 twips away. A level line is not
// tested against its y range, nor a vertical one against its x range, or neither could be hit
// beside the line.
TEST_F(Line, HitTable) {
    struct Case {
        const char* name;
        std::vector<QPoint> points;
        float weight;
        float x, y;
        int hit;
    };
    const std::vector<QPoint> level{{1000, 1000}, {3000, 1000}}, sloped{{1000, 1000}, {3000, 1015}};
    const Case cases[] = {
        {"70 twips off", level, 1, 2000, 1070, 5},
        {"75 twips off: strictly below", level, 1, 2000, 1075, 0},
        {"beyond the end across", level, 1, 3010, 1000, 0},
        {"on the first point", level, 1, 1000, 1000, 5},
        {"sloped: below its y range", sloped, 1, 2000, 1060, 0},
        {"sloped: on it", sloped, 1, 2000, 1007, 5},
        {"weight 0 as weight 1", level, 0, 2000, 1070, 5},
        {"weight 0, 80 off", level, 0, 2000, 1080, 0},
        {"weight 2: 150", level, 2, 2000, 1140, 5},
        {"weight 2, 150 off", level, 2, 2000, 1150, 0},
        {"negative weight never hits", level, -1, 2000, 1000, 0},
        {"vertical: no test across", {{1000, 1000}, {1000, 3000}}, 1, 1050, 2000, 5},
        {"zero-length segment", {{1000, 1000}, {1000, 1000}}, 1, 1000, 1000, 0},
        {"the second segment", {{0, 0}, {1000, 0}, {1000, 1000}}, 1, 1030, 500, 5},
        {"one point", {{1000, 1000}}, 1, 1000, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsLine l;
        init(l);
        for (QPoint p : c.points) l.AddXY(p.x(), p.y());
        l.Weight = c.weight;
        EXPECT_EQ(l.HitTest(c.x, c.y), c.hit);
        l.Selected = true;  // a line has no handles
        EXPECT_EQ(l.HitTest(c.x, c.y), c.hit);
    }
}

TEST_F(Line, DragsFromThePressRoundingHalvesToEven) {
    clsLine l;
    init(l);
    EXPECT_EQ(l.AddXY(1000, 500), 1);
    // AddXY returns the number of the point it added, counted from 1.
    EXPECT_EQ(l.AddXY(1000.5f, 501.5f), 2);  // stored 1000, 502
    EXPECT_EQ(l.GetX(2), 1000);
    EXPECT_EQ(l.GetY(2), 502);
    // Element 0 of each array is a filler, as points count from 1; this sets two points, 1000, 500
    // and 1001, 600.
    l.SetXY({0, 1000, 1001}, {0, 500, 600});
    l.SetDragStartXY(100, 100);
    // Each point is rounded by itself after the shift of 30.5: 1030.5 goes to 1030 and 1031.5 to
    // 1032, so the points are now two twips apart, not one.
    l.ChangeSize(5, 130.5, 100);
    EXPECT_EQ(l.GetX(1), 1030);
    EXPECT_EQ(l.GetX(2), 1032);
    // From the press, not from the last move.
    l.ChangeSize(5, 130.5, 100);
    EXPECT_EQ(l.GetX(1), 1030);
    l.ChangeSize(5, 100, 90);
    EXPECT_EQ(l.GetX(1), 1000);
    // Ten up from the press gives 600 - 10; the earlier sideways moves leave no trace, as each
    // drag starts from the pressed position.
    EXPECT_EQ(l.GetY(2), 590);
    // Only the body moves it.
    l.ChangeSize(1, 5000, 5000);
    EXPECT_EQ(l.GetX(1), 1000);
    EXPECT_THROW(l.GetX(3), vb::Error);
    // The arrays differ in length, which is refused rather than cut to the shorter one.
    EXPECT_THROW(l.SetXY({0, 1, 2}, {0, 1}), vb::Error);
}

TEST_F(Line, DrawsOnePolylineWithItsWidthAndMarksItsPoints) {
    clsLine l;
    init(l);
    EXPECT_EQ(drawn(page, l), "");  // no points
    l.AddXY(1000, 1000);
    EXPECT_EQ(drawn(page, l), "");  // one point: nothing, not even a mark
    EXPECT_EQ(l.PtCount(), 1);
    l.AddXY(2000, 1000);
    l.AddXY(2000, 3000);
    l.Weight = 1.5;
    l.Color = 0x0000FF;
    // An odd width that the line does not use itself, so the final penWidth 7 shows that the
    // page's own width was given back. The line's width is 20 twips per unit of weight: 1.5 gives
    // 30.
    page.setPenWidthTwips(7);
    EXPECT_EQ(drawn(page, l),
              "penStyle 0\npenColor 0x0000FF\npenWidth 30\nline 1000 1000 2000 1000\nlineTo 2000 1000 2000 3000\n"
              "penWidth 7\n");
    // Dotted: thin whatever the weight, and thin after.
    l.LineType = 2;
    l.Weight = 10;
    EXPECT_EQ(drawn(page, l),
              "penStyle 2\npenColor 0x0000FF\npenWidth 0\nline 1000 1000 2000 1000\nlineTo 2000 1000 2000 3000\n"
              "penWidth 0\n");
    EXPECT_EQ(page.penWidth(), 0);
    l.Selected = true;
    const QString marks = drawn(page, l);
    // Each mark reaches 75 twips to all sides of its point: 1000 gives 925 to 1075. The marks come
    // after the line, in the order of the points.
    EXPECT_TRUE(marks.endsWith("rect 925 925 1075 1075\nrect 1925 925 2075 1075\nrect 1925 2925 2075 3075\n")) << marks.toStdString();
    // The copy lies on the line and is not selected.
    auto copy = l.Clone();
    auto& c = dynamic_cast<clsLine&>(*copy);
    EXPECT_FALSE(c.Selected);
    ASSERT_EQ(c.PtCount(), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(std::pair(c.GetX(i), c.GetY(i)), std::pair(l.GetX(i), l.GetY(i)));
    EXPECT_EQ(c.Weight, 10);
    EXPECT_EQ(c.LineType, 2);
    EXPECT_EQ(c.Color, 0x0000FF);
    EXPECT_EQ(c.ClassName(), "Line");
}

// ---- rectangle ----

using Rect = PageFixture;

// The vertices stand at 1, 6, 11 and so on to 356 degrees, so index k is at 1 + 5k. The centre is
// 2250, 2750 with half axes 1250 and 750. OutlinePoints holds them rounded to whole twips.
TEST_F(Rect, EllipseIs72VerticesFromOneDegree) {
    clsRect r;
    init(r);
    r.Left = 1000, r.Top = 2000;  // 2500 x 1500, an ellipse
    const QStringList ops = drawnOps(page, r);
    ASSERT_EQ(r.OutlinePoints().size(), 72u);
    const double a = 3.14159265358979 / 180;
    EXPECT_EQ(r.OutlinePoints()[0], QPoint(std::lround(2250 + 1250 * std::cos(a)), std::lround(2750 + 750 * std::sin(a))));
    EXPECT_EQ(r.OutlinePoints()[1], QPoint(std::lround(2250 + 1250 * std::cos(6 * a)), std::lround(2750 + 750 * std::sin(6 * a))));
    EXPECT_EQ(ops.count("polygon"), 1);
    // The polygon itself carries the unrounded vertices.
    const ui::PageCommand* poly = nullptr;
    for (const auto& c : page.overlay().commands)
        if (c.op == ui::PageCommand::Op::Polygon) poly = &c;
    // The pointer leads into the page's recorded commands, so it must be used up before the
    // rectangle is drawn again below.
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->points.size(), 72u);
    EXPECT_NEAR(poly->points[71].x(), 2250 + 1250 * std::cos(356 * a), 1e-9);
    r.Mode = 0;
    drawn(page, r);
    // Mode 0 gives the four corners from the top left, clockwise on the page.
    EXPECT_EQ(r.OutlinePoints(), (std::vector<QPoint>{{1000, 2000}, {3500, 2000}, {3500, 3500}, {1000, 3500}}));
    // Another mode draws no shape and keeps the last body.
    r.Mode = 2;
    EXPECT_EQ(drawnOps(page, r).count("polygon"), 0);
    EXPECT_EQ(r.OutlinePoints().size(), 4u);
}

// RotatePoint takes an offset from the centre and returns a page position, so an offset of 0, 0
// gives the centre at any angle. The half width keeps its fraction: 100 + 1001 / 2 = 600.5.
TEST_F(Rect, RotatePointOfTheOriginIsTheCentre) {
    clsRect r;
    r.Left = 100, r.Top = 200, r.Width = 1001, r.Height = 400;
    for (int deg : {0, 37, 90, 359}) {
        r.RotateDeg = deg;
        double x = 0, y = 0;
        r.RotatePoint(x, y, false);
        EXPECT_DOUBLE_EQ(x, 600.5);
        EXPECT_DOUBLE_EQ(y, 400);
    }
    // A quarter turn takes +x to +y (clockwise on the page), the inverse takes it back.
    r.RotateDeg = 90;
    double x = 100, y = 0;
    r.RotatePoint(x, y, false);
    EXPECT_NEAR(x, 600.5, 1e-9);
    EXPECT_NEAR(y, 500, 1e-9);
    for (QPointF p : {QPointF(100, 0), QPointF(-100, 0), QPointF(0, 100), QPointF(0, -100), QPointF(-30, -40)}) {
        double fx = p.x(), fy = p.y(), bx = p.x(), by = p.y();
        r.RotatePoint(fx, fy, false);
        r.RotatePoint(bx, by, true);
        // Turned by +90 and by -90: opposite each other through the centre.
        EXPECT_NEAR(fx - 600.5, -(bx - 600.5), 1e-9);
        EXPECT_NEAR(fy - 400, -(by - 400), 1e-9);
        EXPECT_NEAR(fx - 600.5, -p.y(), 1e-9);
        EXPECT_NEAR(fy - 400, p.x(), 1e-9);
    }
}

// The angle comes from the slope of the line from centre to pointer, so opposite pointers give the
// same result: 1000, 2500 lies at -1000, 1000 from the centre, slope -1, and gives 315, just as
// 3000, 500 does. A level line gives 360, not 0, and an upright one gives 270. While RotateMode is
// set, both codes tried turn the shape and leave the box alone.
TEST_F(Rect, RotationDrags) {
    struct Case {
        float x, y;
        int deg;
    };
    // Box 1000, 1000, 2000 x 1000: centre (2000, 1500).
    const Case cases[] = {{3000, 1500, 360}, {1000, 1500, 360}, {2000, 500, 270}, {2000, 2500, 270},
                          {3000, 500, 315},  {3000, 2500, 45},  {1000, 2500, 315}, {2500, 1500 - 866.0254f, 300}};
    for (const Case& c : cases) {
        clsRect r;
        init(r);
        r.Left = 1000, r.Top = 1000, r.Width = 2000, r.Height = 1000;
        r.RotateMode = true;
        r.SetDragStartXY(2500, 1000);
        for (std::int16_t position : {5, 9}) {
            r.ChangeSize(position, c.x, c.y);
            EXPECT_EQ(r.RotateDeg, c.deg) << c.x << "," << c.y;
        }
        EXPECT_EQ(r.Left, 1000);
        EXPECT_EQ(r.Width, 2000);
    }
}

// Both opposite sides move by half the change, so the centre stays: 300 more across makes the
// width 2300 and the left 1000 - 150. The pointer's movement is first turned into the shape's own
// axes. A size pulled below five pixels stops at 75 twips, and the top then is 1500 - 37.5, kept
// as 1462.
TEST_F(Rect, ResizingKeepsTheCentreAlongTheShapesAxes) {
    struct Case {
        const char* name;
        int deg;
        std::int16_t handle;
        float dx, dy;  // pointer movement on the page
        std::int32_t left, top, width, height;
    };
    // Box 1000, 1000, 2000 x 1000.
    const Case cases[] = {
        {"handle 9 out by 300 across", 0, 9, 300, 0, 850, 1000, 2300, 1000},
        {"handle 9 out and down", 0, 9, 300, 100, 850, 950, 2300, 1100},
        {"handle 1 in", 0, 1, 100, 100, 1050, 1050, 1900, 900},
        {"handle 4 out", 0, 4, -200, 0, 900, 1000, 2200, 1000},
        {"handle 8 up past the top: five pixels about the centre", 0, 8, 0, -3000, 1000, 1462, 2000, 75},
        {"handle 6 past the left: five pixels about the centre", 0, 6, -5000, 0, 1962, 1000, 75, 1000},
        {"turned a quarter: page y is the shape's x", 90, 6, 0, 300, 850, 1000, 2300, 1000},
        {"turned a quarter: page x is the shape's -y", 90, 8, -200, 0, 1000, 900, 2000, 1200},
        {"code 0", 0, 0, 300, 300, 1000, 1000, 2000, 1000},
        {"code 12", 0, 12, 300, 300, 1000, 1000, 2000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsRect r;
        init(r);
        r.Left = 1000, r.Top = 1000, r.Width = 2000, r.Height = 1000, r.RotateDeg = c.deg;
        // The press is the same point for every handle; only the movement from it counts, not
        // whether it lay on the handle.
        r.SetDragStartXY(3000, 2000);
        r.ChangeSize(c.handle, 3000 + c.dx, 2000 + c.dy);
        EXPECT_EQ(r.Left, c.left);
        EXPECT_EQ(r.Top, c.top);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.Height, c.height);
    }
}

TEST_F(Rect, MovesAndCopiesStayOnThePage) {
    clsRect r;
    init(r);
    r.Left = 1000, r.Top = 1000;
    r.SetDragStartXY(1500, 1500);
    r.ChangeSize(5, 90000, 1500);
    // Five pixels of the shape stay on the page however far it is dragged: at the right edge its
    // left side stops at 11906 - 75.
    EXPECT_EQ(r.Left, 11906 - 75);
    r.ChangeSize(5, -90000, -90000);
    // On the other side it is the right and lower edges that stop at 75.
    EXPECT_EQ(r.Left + r.Width, 75);
    EXPECT_EQ(r.Top + r.Height, 75);
    r.ChangeSize(5, 1600.5, 1500);
    // Counted from the press again, not from the stopped position: 1000 + 100.5 rounds to the even
    // 1100.
    EXPECT_EQ(r.Left, 1100);
    // The copy's reset is 400 across, 200 down.
    r.Left = 11700, r.Top = 16700, r.RotateDeg = 30, r.FillInner = true, r.Mode = 0;
    r.Selected = true;
    r.RotateMode = true;
    auto copy = r.Clone();
    auto& c = dynamic_cast<clsRect&>(*copy);
    EXPECT_EQ(c.Left, 400);
    EXPECT_EQ(c.Top, 200);
    EXPECT_EQ(c.RotateDeg, 30);
    EXPECT_TRUE(c.FillInner);
    EXPECT_EQ(c.Mode, 0);
    EXPECT_FALSE(c.Selected);
    EXPECT_FALSE(c.RotateMode);
    r.Left = 1000, r.Top = 1000;
    auto near = r.Clone();
    EXPECT_EQ(dynamic_cast<clsRect&>(*near).Left, 1200);
    EXPECT_EQ(dynamic_cast<clsRect&>(*near).Top, 1200);
}

TEST_F(Rect, HandlesTurnWithTheShapeAndAnswerOnlyWhileSelected) {
    clsRect r;
    init(r);
    // The body is tested against the outline that drawing builds; before that there is none, so
    // even the middle of the box answers 0.
    EXPECT_EQ(r.HitTest(1250, 750), 0);  // not drawn yet
    r.Left = 1000, r.Top = 1000, r.Mode = 0;
    r.Selected = true;
    drawn(page, r);
    // Handle 9 just outside the bottom-right corner (3500, 2500): 150 twips square.
    EXPECT_EQ(r.HandleCorners(9)[0], QPointF(3500, 2500));
    EXPECT_EQ(r.HandleCorners(9)[2], QPointF(3650, 2650));
    EXPECT_EQ(r.HitTest(3575, 2575), 9);
    EXPECT_EQ(r.HitTest(3400, 2400), 5);  // the body first
    EXPECT_EQ(r.HitTest(2250, 2580), 8);  // one pixel further out at the edge midpoint
    r.RotateDeg = 90;
    // Needed after the new angle, since outline and handle squares are those of the last drawing.
    drawn(page, r);
    // Turned a quarter about (2250, 1750): the bottom-right corner goes to (1500, 3000).
    EXPECT_EQ(r.HitTest(1425, 3075), 9);
    EXPECT_EQ(r.HitTest(3575, 2575), 0);
    // Deselected, the squares drawn last answer nothing.
    r.Selected = false;
    EXPECT_EQ(r.HitTest(1425, 3075), 0);
    EXPECT_EQ(r.HitTest(2250, 1750), 5);
    // Drawn with the reset pen and fill, the width given back after.
    r.Selected = true;
    page.setPenWidthTwips(7);
    const QString d = drawn(page, r);
    EXPECT_TRUE(d.contains("penStyle 0\npenColor 0x000000\nbrushColor 0xFFFFFF\nbrushStyle 0\npenWidth 1\npolygon"));
    EXPECT_TRUE(d.endsWith("penWidth 7\n"));
    // One polygon is the shape, the other eight are its handles, drawn as polygons because they
    // turn with it.
    EXPECT_EQ(d.count("polygon"), 9);
    r.LineType = 1;
    EXPECT_TRUE(drawn(page, r).endsWith("penWidth 0\n"));
}

// Random turned rectangles against shapely's point-in-polygon, off the edges.
TEST_F(Rect, BodyAgreesWithShapely) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {"-c", "import shapely"}) != 0) GTEST_SKIP() << "python3-shapely is not installed";
    // A fixed seed gives the same shapes and points on every run, so a failing point number can be
    // found again.
    QRandomGenerator rnd(20240517);
    QString input;
    std::vector<int> ours;
    for (int k = 0; k < 40; ++k) {
        clsRect r;
        init(r);
        // Every fourth shape is an ellipse, the others are rectangles, all at random angles.
        r.Mode = k % 4 == 0 ? 1 : 0;
        r.Left = rnd.bounded(500, 8000), r.Top = rnd.bounded(500, 12000);
        r.Width = rnd.bounded(100, 3000), r.Height = rnd.bounded(100, 3000);
        r.RotateDeg = rnd.bounded(0, 360);
        drawn(page, r);
        QString ring;
        // Shapely gets the rounded outline the object itself uses, so a difference comes from the
        // inside test and not from the vertices.
        for (QPoint p : r.OutlinePoints()) ring += QString("%1 %2,").arg(p.x()).arg(p.y());
        for (int n = 0; n < 50; ++n) {
            // Points spread from one box size before the box to one behind it, so that both
            // answers occur.
            const double x = r.Left + (rnd.bounded(3.0) - 1) * r.Width, y = r.Top + (rnd.bounded(3.0) - 1) * r.Height;
            input += ring + QString(";%1 %2\n").arg(x, 0, 'f', 0).arg(y, 0, 'f', 0);
            ours.push_back(r.HitTest(float(std::lround(x)), float(std::lround(y))));
        }
    }
    // Points within 2 twips of the outline are reported as edge and left out of the comparison,
    // because there the answer hangs on rounding.
    const QString script = QStringLiteral(
        "import sys\n"
        "from shapely.geometry import Polygon, Point\n"
        "for line in sys.stdin:\n"
        "    ring, pt = line.strip().split(';')\n"
        "    poly = Polygon([tuple(map(float, v.split())) for v in ring.strip(',').split(',')])\n"
        "    p = Point(*map(float, pt.split()))\n"
        "    print('edge' if poly.exterior.distance(p) < 2 else ('in' if poly.contains(p) else 'out'))\n");
    QProcess py;
    py.start(python, {"-c", script});
    py.write(input.toUtf8());
    // The script reads until its input ends; with the channel left open it would not finish, and
    // the wait below would run out.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList answers = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One answer per point must have come back before the lists are compared by index.
    ASSERT_EQ(answers.size(), qsizetype(ours.size()));
    int compared = 0, inside = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (answers[qsizetype(i)] == "edge") continue;
        ++compared;
        inside += answers[qsizetype(i)] == "in";
        EXPECT_EQ(ours[i] == 5, answers[qsizetype(i)] == "in") << "point " << i;
    }
    // Out of 2000 points, enough must be compared and enough must lie inside, or agreement on a
    // few outside points would pass as success.
    EXPECT_GT(compared, 1800);
    EXPECT_GT(inside, 150);
}

// ---- picture ----

class Picture : public PageFixture {
protected:
    void SetUp() override {
        // Saved before anything can fail, because TearDown puts this value back even when a check
        // here stops the setup. The cache is emptied so that no picture read by an earlier test is
        // handed out.
        saved = modGlobal::AppPath();
        modGlobal::SetAppPath(test::binDir());
        ASSERT_TRUE(std::filesystem::exists(test::binDir() / "bmp" / "error.bmp"));
        ClearPictureCache();
    }
    void TearDown() override { modGlobal::SetAppPath(saved); }
    std::string picture(const std::string& name, int w, int h, const char* format = "PNG") {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const std::string p = (dir / name).string();
        // EXPECT and not ASSERT, as ASSERT can only be used in functions that return nothing.
        EXPECT_TRUE(img.save(QString::fromStdString(p), format));
        return p;
    }
    test::TempDir dir;
    std::filesystem::path saved;
};

TEST_F(Picture, DrawsThePictureThenTheHandles) {
    clsPic pic;
    init(pic);
    pic.Left = 1000, pic.Top = 2000, pic.Width = 3000, pic.Height = 1500;
    pic.FileName = picture("a.png", 64, 32);
    EXPECT_EQ(drawn(page, pic),
              "penStyle 0\npenColor 0x000000\nbrushColor 0xFFFFFF\nbrushStyle 0\npicture 1000 2000 3000 1500 10 64x32\n");
    // Stretch changes the recorded 10 to 11; the box passed on stays the same. The handles come
    // after the picture and so lie on top of it, the first in the middle of the upper edge at
    // 2500, 2000.
    pic.Stretch = true;
    pic.Selected = true;
    const QStringList ops = drawnOps(page, pic);
    EXPECT_EQ(ops, (QStringList{"penStyle", "penColor", "brushColor", "brushStyle", "picture", "rect", "rect", "rect",
                                "rect", "rect", "rect", "rect", "rect"}));
    EXPECT_TRUE(drawn(page, pic).contains("picture 1000 2000 3000 1500 11 64x32\nrect 2425 1925 2575 2075\n"));
}

TEST_F(Picture, AMissingFileShowsTheErrorPictureUntilItReturns) {
    clsPic pic;
    init(pic);
    pic.Width = 1500, pic.Height = 1500;
    const std::string file = picture("b.png", 20, 10);
    pic.FileName = file;
    EXPECT_TRUE(drawn(page, pic).contains(" 20x10"));
    // The picture was drawn a moment ago, yet a missing file must not be served from the cache:
    // the 32x32 error picture takes its place, and the real one returns with the file.
    std::filesystem::rename(file, file + ".away");
    EXPECT_TRUE(drawn(page, pic).contains("picture 0 0 1500 1500 10 32x32"));
    std::filesystem::rename(file + ".away", file);
    EXPECT_TRUE(drawn(page, pic).contains(" 20x10"));
    for (const std::string& name : {std::string(), dir.path().string(), (dir / "never.png").string()}) {
        pic.FileName = name;
        EXPECT_TRUE(drawn(page, pic).contains(" 32x32")) << name;
    }
    // A file that is there but no picture: the error picture and the handles, and the file
    // told once, however often it is drawn.
    ui::MessageBoxRecorder boxes;
    test::writeFile(dir / "bad.jpg", "not a picture");
    pic.FileName = (dir / "bad.jpg").string();
    pic.Selected = true;
    const QStringList ops = drawnOps(page, pic);
    EXPECT_TRUE(drawn(page, pic).contains("picture 0 0 1500 1500 10 32x32"));
    EXPECT_EQ(ops.count("rect"), 8);
    EXPECT_TRUE(boxes.boxes().empty());  // told once the drawing is done
    // Two drawings have happened by now, but the message waits for the event loop; running it
    // brings up one box, not two.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "画像ファイルとして読み込めません。\r\n" + pic.FileName);
}

TEST_F(Picture, DecodedOnceUntilTheFileChanges) {
    const std::string file = picture("c.png", 40, 30);
    const QImage first = LoadPicture(file);
    // Equal cache keys mean that the second call returned the image already decoded.
    EXPECT_EQ(LoadPicture(file).cacheKey(), first.cacheKey());
    // Written again with another size and a later time: decoded again.
    picture("c.png", 41, 30);
    // Both writes may fall within the file system's smallest time step, so the time is moved on by
    // two seconds to make the change visible.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_EQ(LoadPicture(file).width(), 41);
    EXPECT_TRUE(LoadPicture("").isNull());
}

// A photo too large to be read whole within the reader's limit is read at the size it is
// drawn at, on the screen and at the output's resolution.
TEST_F(Picture, ALargePhotoIsReadAtTheSizeItIsDrawn) {
    const std::string file = (dir / "large.jpg").string();
    ASSERT_TRUE(test::writeHalvesJpeg(QString::fromStdString(file), 12000, 9000));
    // At 4 bytes a pixel, 12000 x 9000 needs 432 million bytes. If the reader took that, the rest
    // of the test would prove nothing about reduced reading.
    ASSERT_TRUE(QImage(QString::fromStdString(file)).isNull()) << "the reader's limit no longer refuses it whole";
    EXPECT_EQ(PictureProblem(file), "");
    clsPic pic;
    init(pic);
    pic.Width = 4320, pic.Height = 4320;  // three inches square
    pic.FileName = file;
    // Three inches at 300 pixels an inch are 900, and the 4 to 3 aspect gives 675 down. Stretched
    // at 600 the picture fills the square, 1800 both ways.
    EXPECT_TRUE(drawn(page, pic).contains("picture 0 0 4320 4320 10 900x675")) << drawn(page, pic).toStdString();
    page.setResolution(600);
    pic.Stretch = true;
    EXPECT_TRUE(drawn(page, pic).contains("picture 0 0 4320 4320 11 1800x1800")) << drawn(page, pic).toStdString();
    const QImage read = LoadPicture(file, QSize(1800, 1800), false);
    // One sample near each side: red on the left and blue on the right show that the whole width
    // was scaled down, not cut off.
    EXPECT_GT(qRed(read.pixel(100, 900)), 180);
    EXPECT_GT(qBlue(read.pixel(1700, 900)), 180);
    // A small picture is never read larger than it is.
    EXPECT_EQ(LoadPicture(picture("small.png", 40, 30), QSize(400, 400)).size(), QSize(40, 30));
    // Drawn larger than it is, at its pixel size in twips (3.2 m x 2.4 m): read as large as
    // the reader's limit allows, its aspect kept.
    page.setResolution(300);
    pic.Width = 180000, pic.Height = 135000;
    pic.Stretch = false;
    static const QRegularExpression size(R"(picture 0 0 180000 135000 10 (\d+)x(\d+))");
    const QRegularExpressionMatch m = size.match(drawn(page, pic));
    ASSERT_TRUE(m.hasMatch()) << drawn(page, pic).toStdString();
    const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    EXPECT_GE(w, 6000);
    // The limit is given in mebibytes, and a decoded pixel takes 4 bytes.
    EXPECT_LE(w * h * 4, QImageReader::allocationLimit() * 1024.0 * 1024.0);
    EXPECT_NEAR(w / h, 4.0 / 3.0, 0.01);
}

TEST_F(Picture, APictureThatCannotBeReadSaysWhy) {
    // Pixmaps whose headers give their sizes: no reader takes them at a smaller size, and
    // their data is cut short.
    test::writeFile(dir / "huge.ppm", std::string("P6\n20000 20000\n255\n") + std::string(6, '\0'));
    // The header promises 200 x 200 pixels of 3 bytes, 120000 bytes, and only 6 follow. The size
    // is harmless, so the message is the plain unreadable one and not the one about size.
    test::writeFile(dir / "cut.ppm", std::string("P6\n200 200\n255\n") + std::string(6, '\0'));
    test::writeFile(dir / "text.jpg", "not a picture");
    struct Case {
        std::filesystem::path file;
        const char* says;
    } cases[] = {
        {dir / "huge.ppm", "画像が大きすぎるため読み込めません（20000 × 20000 ピクセル）。"},
        {dir / "cut.ppm", "画像ファイルとして読み込めません。"},
        {dir / "text.jpg", "画像ファイルとして読み込めません。"},
        {dir / "none.jpg", "画像ファイルが見つかりません。"},
        {dir.path(), "画像ファイルが見つかりません。"},
    };
    // Each message ends with the full path after a line break. A folder counts as a file that was
    // not found.
    for (const Case& c : cases)
        EXPECT_EQ(PictureProblem(c.file), std::string(c.says) + "\r\n" + c.file.string());
}

// Not a check beyond the file's being written: a page to look at.
TEST_F(Picture, PdfPageWithPictureEllipseAndLine) {
    if (!test::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    QImage photo(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) photo.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 160));
    const std::string file = (dir / "photo.jpg").string();
    ASSERT_TRUE(photo.save(QString::fromStdString(file), "JPEG", 90));
    clsPic pic;
    init(pic);
    pic.Left = 1440, pic.Top = 1440, pic.Width = 4320, pic.Height = 4320, pic.FileName = file;
    pic.Selected = true;
    clsPic missing;
    init(missing);
    missing.Left = 6480, missing.Top = 1440, missing.Width = 2880, missing.Height = 2880, missing.FileName = "/nowhere.jpg";
    clsRect ellipse;
    init(ellipse);
    ellipse.Left = 2000, ellipse.Top = 7000, ellipse.Width = 5000, ellipse.Height = 2500, ellipse.RotateDeg = 30;
    ellipse.LineType = 1, ellipse.Color = 0x0000C0, ellipse.FillInner = true, ellipse.FillColor = 0x00C0FFC0;
    ellipse.Selected = true;
    clsLine line;
    init(line);
    line.Weight = 2, line.Color = 0x00800000;
    for (QPoint p : {QPoint(1440, 11000), QPoint(5000, 12500), QPoint(8000, 11000), QPoint(10400, 13500)}) line.AddXY(p.x(), p.y());
    // All four objects are drawn between one begin and end, so they share a page; drawing them one
    // by one through drawn would record them separately.
    page.beginOverlay();
    for (PrintObject* o : std::initializer_list<PrintObject*>{&pic, &missing, &ellipse, &line}) o->Draw();
    page.endOverlay();
    const QString out = qEnvironmentVariable("DORN_LOOK_DIR");
    // The temporary folder goes away with the test; a folder named in the environment keeps the
    // page for viewing.
    const QString pdf = out.isEmpty() ? QString::fromStdString((dir / "objects.pdf").string()) : out + "/objects.pdf";
    ASSERT_TRUE(page.writePdf(pdf));
    EXPECT_FALSE(test::rasterisePdf(pdf, QString::fromStdString(dir.path().string()), 50).isNull());
}

}  // namespace
}  // namespace dorn::printobjects
