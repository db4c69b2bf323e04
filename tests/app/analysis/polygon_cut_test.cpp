// The polygon difference and the multipolygon split on the real control and project
// database: closed-form cases, random sets against shapely, rows per piece, sources and
// cutters left as they were, an injected database failure that changes nothing, and the
// two dialogs.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

#include "app/startup/project_events.h"
#include "app/analysis/cut/frmPolygonBuf2.h"
#include "app/analysis/cut/frmPolygonNml.h"
#include "app/analysis/cut/modPolygonCut.h"
#include "app/analysis/cut/polygon_dialogs.h"
#include "app/analysis/geos/geos_wrap.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "common/rings/polygon_rings.h"
#include "common/ui/grid.h"
#include "tests/app/analysis/cut_fixture.h"
#include "tests/app/analysis/holed_lists.h"
#include "tests/app/analysis/shapely.h"

namespace dorn::testing {
namespace {

namespace P = analysis::modPolygonCut;
using analysis::FigureRef;

// x, y of a rectangle, counter-clockwise or clockwise, closed.
void rect(std::vector<double>& x, std::vector<double>& y, double x0, double y0, double x1, double y1, bool ccw = true) {
    if (ccw) {
        x.insert(x.end(), {x0, x1, x1, x0, x0});
        y.insert(y.end(), {y0, y0, y1, y1, y0});
    } else {
        x.insert(x.end(), {x0, x0, x1, x1, x0});
        y.insert(y.end(), {y0, y1, y1, y0, y0});
    }
}

class PolygonCut : public CutFixture {
protected:
    std::int32_t target = 0, cutters = 0, fixed = 0;
    void SetUp() override {
        CutFixture::SetUp();
        target = layer("0010", 3, "区画");
        cutters = layer("0020", 3, "範囲");
        fixed = layer("0030", 3, "既存");
        entry(fixed).IsEdit = false;
        attributeTable("0010", {"名称", "用途"}, {});
        attributeTable("0020", {"用途", "名称"}, {});
        attributeTable("0030", {"名称"}, {});
    }
    void figure(const std::string& code, std::int32_t group, std::int32_t id, const std::vector<double>& x,
                const std::vector<double>& y, const std::string& name) {
        addFeature(code, group, id, 3, x, y);
        db().Execute("INSERT INTO " + dao::bracketName("A_" + code) + " ([Group], [DatID], [名称]) VALUES (?, ?, ?)",
                     {group, id, name});
    }
    void box(const std::string& code, std::int32_t group, std::int32_t id, double x0, double y0, double x1, double y1,
             const std::string& name) {
        std::vector<double> x, y;
        rect(x, y, x0, y0, x1, y1);
        figure(code, group, id, x, y, name);
    }
    double area(const std::string& code, std::int32_t group, std::int32_t id) {
        return modMeasure::GetFeatureArea(map, code, group, id);
    }
    std::size_t ringCount(const std::string& code, std::int32_t group, std::int32_t id) {
        std::vector<double> x, y;
        points(code, group, id, x, y);
        return rings::PolygonRingsOf(static_cast<int>(x.size()), [&](int i, int j) { return x[i] == x[j] && y[i] == y[j]; })
            .size();
    }
    void clearLayers() {
        for (const char* c : {"0010", "0020", "0030"}) {
            map.KvrDelLayDat(c);
            db().Execute("DELETE FROM " + dao::bracketName(std::string("A_") + c));
        }
    }
    // Every figure of a layer over the groups in use, with its points.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<double>> snapshot(const std::string& code) {
        std::map<std::pair<std::int32_t, std::int32_t>, std::vector<double>> out;
        for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g)
            for (std::int32_t id : ids(code, g)) {
                std::vector<double> x, y;
                points(code, g, id, x, y);
                x.insert(x.end(), y.begin(), y.end());
                out[{g, id}] = x;
            }
        return out;
    }
};

// One record of two parts is two figures of one id under one row: the difference and the
// split work on each figure by itself, and the row goes only with the last of them.
TEST_F(PolygonCut, APartIsCutOrSplitByItselfAndTheRowGoesWithTheLast) {
    using V = std::vector<std::string>;
    std::vector<double> x, y;
    rect(x, y, 200, 0, 300, 100);
    box("0010", 1, 1, 0, 0, 100, 100, "二島");
    addFeature("0010", 1, 1, 3, x, y);
    box("0020", 0, 1, 50, -10, 150, 110, "切");
    const auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    EXPECT_EQ(r.replaced, 1);
    ASSERT_EQ(r.newIds.size(), 1u);
    EXPECT_EQ(ids("0010", 1), std::vector<std::int32_t>{1}) << "the part beyond the cutter stays";
    EXPECT_NEAR(area("0010", 1, 1), 10000, 1e-6);
    EXPECT_NEAR(area("0010", 0, r.newIds[0]), 5000, 1e-6);
    EXPECT_EQ(rows("0010"), (V{"0|" + std::to_string(r.newIds[0]) + "|二島|<null>", "1|1|二島|<null>"}));

    // A cutter that is one part of its feature cuts by that part alone, as the dialog keeps it.
    std::vector<double> fx, fy, cx, cy;
    rect(fx, fy, 1000, 1000, 1100, 1100);
    rect(cx, cy, 250, -10, 350, 110);
    addFeature("0020", 0, 2, 3, fx, fy);
    addFeature("0020", 0, 2, 3, cx, cy);
    modBridge::ApplyLayerSettings(map, 0, false);
    ctrl->paintOffscreen();
    map.KvrResetActiveAll();
    ASSERT_TRUE(map.KvrSetActDatAt("0020", 0, 2, true));
    std::vector<std::string> codes;
    std::vector<std::int32_t> groups, dids, places;
    analysis::StoreSelectedPolygons(map, codes, groups, dids, places);
    const auto chosen = analysis::StoredFigures(codes, groups, dids, places);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].place, 2);
    const auto r2 = P::DifferencePolygons(map, G::ProjDb.get(), target, chosen, feedback);
    EXPECT_EQ(r2.replaced, 1);
    EXPECT_TRUE(ids("0010", 1).empty()) << "the last part went, and its row with it";
    ASSERT_EQ(r2.newIds.size(), 1u);
    EXPECT_NEAR(area("0010", 0, r2.newIds[0]), 5000, 1e-6);
    EXPECT_EQ(rows("0010").size(), 2u);
    EXPECT_EQ(rows("0010")[1], "0|" + std::to_string(r2.newIds[0]) + "|二島|<null>");

    // The split of one part takes that part; the other keeps the row until it goes too.
    clearLayers();
    box("0010", 1, 1, 0, 0, 100, 100, "二島");
    addFeature("0010", 1, 1, 3, x, y);
    const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0010", 1, 1, 1}}, {"甲", "住宅"}, true, feedback);
    ASSERT_EQ(s.newIds.size(), 1u);
    EXPECT_EQ(s.deleted, 1);
    ASSERT_EQ(ids("0010", 1), std::vector<std::int32_t>{1});
    EXPECT_NEAR(area("0010", 1, 1), 10000, 1e-6);
    std::vector<double> px, py;
    points("0010", 1, 1, px, py);
    EXPECT_EQ(px.front(), 0) << "the part not split stays";
    EXPECT_EQ(rows("0010"), (V{"0|1|甲|住宅", "1|1|二島|<null>"}));
    const auto s2 = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0010", 1, 1, 0}}, {"乙", "畑"}, true, feedback);
    EXPECT_EQ(s2.deleted, 1);
    EXPECT_TRUE(ids("0010", 1).empty());
    EXPECT_EQ(rows("0010"), (V{"0|1|甲|住宅", "0|2|乙|畑"}));
}

TEST_F(PolygonCut, DifferenceClosedForms) {
    struct Case {
        const char* name;
        double cx0, cy0, cx1, cy1;  // the cutter
        bool changed;
        std::vector<double> pieceAreas;
        std::vector<std::size_t> pieceRings;
    };
    const std::vector<Case> cases = {
        {"an overlapping square", 50, 50, 150, 150, true, {7500}, {1}},
        {"a cutter inside leaves a hole", 25, 25, 75, 75, true, {7500}, {2}},
        {"a cutter over the whole figure", -10, -10, 120, 120, true, {}, {}},
        {"a shared edge takes nothing", 100, 0, 200, 100, false, {}, {}},
        {"a strip across cuts it in two", 40, -10, 60, 110, true, {4000, 4000}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayers();
        box("0010", 1, 1, 0, 0, 100, 100, "甲");
        box("0010", 2, 7, 500, 500, 600, 600, "遠");
        box("0020", 0, 1, c.cx0, c.cy0, c.cx1, c.cy1, "切");
        dorn::SetModified(false);
        const auto before = snapshot("0020");
        const auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
        EXPECT_EQ(r.changed(), c.changed);
        EXPECT_EQ(G::IsModified, c.changed);
        ASSERT_EQ(r.newIds.size(), c.pieceAreas.size());
        EXPECT_EQ(ids("0010", 1).empty(), c.changed) << "the figure goes when it lost area";
        EXPECT_EQ(ids("0010", 2), (std::vector<std::int32_t>{7}));
        std::vector<std::string> rowsAfter = {"2|7|遠|<null>"};
        if (!c.changed) rowsAfter.insert(rowsAfter.begin(), "1|1|甲|<null>");
        for (std::size_t k = 0; k < r.newIds.size(); ++k) {
            EXPECT_NEAR(area("0010", 0, r.newIds[k]), c.pieceAreas[k], 1e-6);
            EXPECT_EQ(ringCount("0010", 0, r.newIds[k]), c.pieceRings[k]);
            rowsAfter.insert(rowsAfter.begin() + static_cast<long>(k), "0|" + std::to_string(r.newIds[k]) + "|甲|<null>");
        }
        EXPECT_EQ(rows("0010"), rowsAfter);
        EXPECT_EQ(snapshot("0020"), before) << "the cutter stays";
        EXPECT_EQ(rows("0020"), (std::vector<std::string>{"0|1|<null>|切"}));
    }
}

TEST_F(PolygonCut, DifferenceOfRandomSetsAgreesWithShapely) {
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> u(0, 1);
    auto star = [&](double cx, double cy, double rad, std::vector<double>& x, std::vector<double>& y) {
        const int n = 5 + static_cast<int>(u(rng) * 20);
        std::vector<double> ang;
        for (int k = 0; k < n; ++k) ang.push_back(u(rng) * 2 * M_PI);
        std::sort(ang.begin(), ang.end());
        for (double t : ang) {
            const double rr = rad * (0.5 + 0.5 * u(rng));
            x.push_back(cx + rr * std::cos(t));
            y.push_back(cy + rr * std::sin(t));
        }
        x.push_back(x.front());
        y.push_back(y.front());
    };
    std::ostringstream script;
    script.precision(17);
    script << "targets = {}\ncutters = []\n";
    for (int id = 1; id <= 60; ++id) {
        std::vector<double> x, y;
        star(u(rng) * 1000, u(rng) * 1000, 30 + u(rng) * 80, x, y);
        figure("0010", 1 + id % 2, id, x, y, "t" + std::to_string(id));
        // A star of random radii may cross itself: every room reads it even-odd.
        script << "targets[" << id << "] = make_valid(Polygon(" << pyPoints(x, y) << "))\n";
    }
    std::vector<FigureRef> cut;
    for (int id = 1; id <= 4; ++id) {
        std::vector<double> x, y;
        star(200 + u(rng) * 600, 200 + u(rng) * 600, 150 + u(rng) * 100, x, y);
        figure("0020", 0, id, x, y, "c");
        cut.push_back({"0020", 0, id});
        script << "cutters.append(Polygon(" << pyPoints(x, y) << "))\n";
    }
    // Per target: whether it shares area with the cutters, how many figures it leaves and
    // their area.
    script << "from shapely.ops import unary_union\n"
              "u = unary_union(cutters)\n"
              "for i, t in sorted(targets.items()):\n"
              "    if t.relate_pattern(u, 'T********'):\n"
              "        d = t.difference(u)\n"
              "        parts = [g for g in getattr(d, 'geoms', [d]) if g.geom_type == 'Polygon' and not g.is_empty]\n"
              "        print(i, 1, len(parts), repr(d.area))\n"
              "    else:\n"
              "        print(i, 0, 1, repr(t.area))\n";
    const auto out = runShapely(script.str());
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), 60u);
    const auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, cut, feedback);

    // Our figures by the source each came from: the name its row carries.
    std::map<std::string, std::pair<int, double>> ours;
    for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g)
        for (std::int32_t id : ids("0010", g)) {
            auto rs = db().OpenRecordset("SELECT [名称] FROM [A_0010] WHERE [Group] = ? AND [DatID] = ?",
                                         dao::RecordsetType::ForwardOnly, {g, id});
            ASSERT_FALSE(rs->Eof()) << "every figure keeps a row: " << g << " " << id;
            auto& o = ours[rs->Get(0).toString()];
            ++o.first;
            o.second += area("0010", g, id);
        }
    int affected = 0, covered = 0;
    for (const std::string& line : *out) {
        std::istringstream f(line);
        int id = 0, overlaps = 0, count = 0;
        double expectedArea = 0;
        f >> id >> overlaps >> count >> expectedArea;
        SCOPED_TRACE(id);
        const auto left = ids("0010", 1 + id % 2);
        EXPECT_EQ(std::find(left.begin(), left.end(), id) == left.end(), overlaps == 1)
            << "a figure is replaced exactly when it shares area with the cutters";
        affected += overlaps;
        const auto it = ours.find("t" + std::to_string(id));
        if (count == 0) {
            EXPECT_EQ(it, ours.end()) << "wholly covered: gone with its row";
            ++covered;
            continue;
        }
        ASSERT_NE(it, ours.end());
        EXPECT_EQ(it->second.first, count);
        EXPECT_NEAR(it->second.second, expectedArea, 1e-6 * std::max(1.0, expectedArea));
    }
    EXPECT_GT(affected, 5) << "the random set should exercise the cut";
    EXPECT_EQ(r.replaced + r.removed, affected);
    EXPECT_EQ(r.removed, covered);
    EXPECT_EQ(rows("0020").size(), 4u) << "the cutters keep their rows";
}

TEST_F(PolygonCut, CuttersOfTheTargetLayerItselfStay) {
    box("0010", 1, 1, 0, 0, 100, 100, "甲");
    box("0010", 1, 2, 50, 0, 150, 100, "乙");
    const auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0010", 1, 2}}, feedback);
    EXPECT_EQ(r.replaced, 1);
    EXPECT_EQ(ids("0010", 1), (std::vector<std::int32_t>{2}));
    ASSERT_EQ(r.newIds.size(), 1u);
    EXPECT_NEAR(area("0010", 0, r.newIds[0]), 5000, 1e-6);
}

TEST_F(PolygonCut, ADatabaseFailureChangesNothing) {
    box("0010", 1, 1, 0, 0, 100, 100, "甲");
    box("0010", 1, 2, 200, 0, 300, 100, "乙");
    box("0020", 0, 1, 40, -10, 260, 110, "切");
    const auto figures = snapshot("0010");
    const auto before = rows("0010");
    failInsertsAfter("0010", 1);
    EXPECT_THROW(P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback), dao::Error);
    EXPECT_EQ(snapshot("0010"), figures);
    EXPECT_EQ(rows("0010"), before);
    EXPECT_FALSE(G::IsModified);

    // The split the same: its rows fail, its sources stay.
    std::vector<double> x, y;
    rect(x, y, 0, 0, 10, 10);
    rect(x, y, 20, 0, 30, 10);
    figure("0020", 1, 5, x, y, "二つ");
    const auto sources = snapshot("0020");
    EXPECT_THROW(P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 1, 5}}, {"a", "b"}, true, feedback), dao::Error);
    EXPECT_EQ(snapshot("0010"), figures);
    EXPECT_EQ(rows("0010"), before);
    EXPECT_EQ(snapshot("0020"), sources);
    EXPECT_EQ(rows("0020").size(), 2u);
}

TEST_F(PolygonCut, SplitMakesOneFigurePerPolygon) {
    std::vector<double> x, y;
    rect(x, y, 0, 0, 10, 10);
    rect(x, y, 20, 0, 30, 10);
    figure("0020", 1, 1, x, y, "二つ");
    x.clear();
    y.clear();
    // An outer ring, its hole drawn the other way, an island in the hole.
    rect(x, y, 100, 100, 400, 400);
    rect(x, y, 150, 150, 350, 350, false);
    rect(x, y, 200, 200, 300, 300);
    figure("0020", 1, 2, x, y, "島");
    const double sourceArea = area("0020", 1, 2);
    ASSERT_NEAR(sourceArea, 90000 - 40000 + 10000, 1e-6);

    const auto r = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 1, 1}, {"0020", 1, 2}}, {"甲", "住宅"},
                                    false, feedback);
    ASSERT_EQ(r.newIds, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ids("0010", 0), r.newIds);
    EXPECT_NEAR(area("0010", 0, 1), 100, 1e-9);
    EXPECT_NEAR(area("0010", 0, 2), 100, 1e-9);
    EXPECT_EQ(ringCount("0010", 0, 3), 2u) << "the first with its hole";
    EXPECT_NEAR(area("0010", 0, 3), 50000, 1e-6);
    EXPECT_EQ(ringCount("0010", 0, 4), 1u);
    EXPECT_NEAR(area("0010", 0, 3) + area("0010", 0, 4), sourceArea, 1e-6);
    EXPECT_EQ(rows("0010"), (std::vector<std::string>{"0|1|甲|住宅", "0|2|甲|住宅", "0|3|甲|住宅", "0|4|甲|住宅"}));
    EXPECT_EQ(ids("0020", 1), (std::vector<std::int32_t>{1, 2})) << "sources stay without the tick";
    EXPECT_TRUE(G::IsModified);
}

// A figure that crosses itself is its even-odd cover in both tools, and the result message
// says how many such figures were met and names the first.
TEST_F(PolygonCut, FiguresThatCrossThemselvesAreReadEvenOddAndNamed) {
    const std::vector<double> bx = {0, 100, 100, 0, 0}, by = {0, 100, 0, 100, 0};  // lobes left and right
    box("0010", 1, 1, 0, 0, 100, 100, "甲");
    figure("0020", 0, 1, bx, by, "蝶");
    auto d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    ASSERT_EQ(d.newIds.size(), 2u) << "the triangles above and below the crossing";
    EXPECT_NEAR(area("0010", 0, d.newIds[0]) + area("0010", 0, d.newIds[1]), 5000, 1e-6);
    EXPECT_EQ(d.crossings.count, 1);
    EXPECT_EQ(P::ResultMessage("終了しました。", d.crossings),
              "終了しました。\n自己交差する図形が 1 個あり、偶奇規則で読みました（最初の図形: レイヤ「範囲」 グループ 0 ID 1）。");

    // Cut by plain squares, a bow tie keeps what lies outside them of its lobes.
    clearLayers();
    figure("0010", 1, 4, bx, by, "蝶");
    box("0020", 0, 1, -10, -10, 20, 110, "切");
    d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    ASSERT_EQ(d.newIds.size(), 2u);
    EXPECT_NEAR(area("0010", 0, d.newIds[0]) + area("0010", 0, d.newIds[1]), 5000 - (2000 - 400), 1e-6);
    EXPECT_EQ(d.crossings.count, 1);
    EXPECT_EQ(d.crossings.code, "0010");
    EXPECT_EQ(d.crossings.id, 4);

    const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}, {"0010", 0, d.newIds[0]}}, {}, false,
                                    feedback);
    EXPECT_EQ(s.crossings.count, 0);
    EXPECT_EQ(P::ResultMessage("終了しました。", s.crossings), "終了しました。");
    figure("0020", 2, 8, bx, by, "蝶");
    const auto s2 = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 2, 8}}, {}, false, feedback);
    ASSERT_EQ(s2.newIds.size(), 2u);
    EXPECT_NEAR(area("0010", 0, s2.newIds[0]), 2500, 1e-6);
    EXPECT_EQ(s2.crossings.count, 1);
    EXPECT_EQ(s2.crossings.group, 2);
}

// A cutter whose edge runs along the parcel's, rounded to six decimals: the difference of
// GEOS leaves a sliver of 4e-7 m2, which is not a figure. The parcel is wholly covered and goes
// with its row; a parcel only partly covered keeps its real piece without the noise.
TEST_F(PolygonCut, DifferenceLeavesNoSlivers) {
    figure("0010", 1, 1, {83.104712, 3.165036, 24.238912, 83.104712}, {49.857972, 25.439366, 20.806549, 49.857972}, "甲");
    const std::vector<double> cx = {112.682392, -29.610231, 43.645587, 185.93821, 112.682392},
                              cy = {58.892856, 15.427738, -224.39129, -180.926172, 58.892856};
    figure("0020", 0, 1, cx, cy, "切");
    auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(r.replaced, 0);
    EXPECT_TRUE(r.newIds.empty());
    EXPECT_TRUE(ids("0010", 0).empty());
    EXPECT_TRUE(ids("0010", 1).empty());
    EXPECT_TRUE(rows("0010").empty());

    clearLayers();
    box("0010", 1, 1, 0, 0, 100, 100, "乙");
    figure("0020", 0, 1, {50, 150, 150, 50, 50}, {-0.0000001, -0.0000001, 150, 150, -0.0000001}, "切");
    r = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    ASSERT_EQ(r.newIds.size(), 1u);
    EXPECT_NEAR(area("0010", 0, r.newIds[0]), 5000, 1e-3);
    EXPECT_EQ(rows("0010"), (std::vector<std::string>{"0|1|乙|<null>"}));
}

// Pieces of less than the sliver area go and larger ones stay, wherever the figures lie: at
// the origin, at plane-rectangular coordinates (1e5, 3e5 m) and far out (1e9 m). A strip of
// w x h is left of each parcel; two cutters that meet along a slanted line with vertices a
// rounding error off it cover the parcel but for slivers. Against shapely's pieces.
TEST_F(PolygonCut, SliversAreMeasuredWhereTheyLie) {
    struct Case {
        double origin;
        double w, h;  // the strip left of a 10 x h parcel; 0: the two slanted cutters
    };
    std::vector<Case> cases;
    for (double o : {0.0, 1e5, 3e5, 1e9}) {
        for (auto [w, h] :
             {std::pair{3e-8, 10.0}, {5e-8, 10.0}, {1.2e-7, 4.0}, {1.5e-7, 10.0}, {3e-7, 10.0}, {7.5, 10.0}})
            cases.push_back({o, w, h});
        // Far out, a point of the line is off it by a tenth of a micrometre: no rounding noise.
        if (o < 1e9) cases.push_back({o, 0, 10});
    }
    // The cutters of a case, as point lists.
    auto cuttersOf = [](const Case& c) {
        const double o = c.origin;
        std::vector<std::pair<std::vector<double>, std::vector<double>>> out;
        if (c.w > 0) {
            std::vector<double> x, y;
            rect(x, y, o - 1, o - 1, o + 10 - c.w, o + c.h + 1);
            out.emplace_back(x, y);
            return out;
        }
        const double px = o - 1, py = o - 1.3, qx = o + 11, qy = o + 11.7;
        out.push_back({{px, o + 11, qx, px}, {py, py, qy, py}});
        // Above the line, through points of it as arithmetic puts them, each off by a rounding.
        std::vector<double> x = {px}, y = {py};
        for (int k = 1; k <= 9; ++k) {
            x.push_back(px + (qx - px) * k / 10.0);
            y.push_back(py + (qy - py) * k / 10.0);
        }
        x.insert(x.end(), {qx, px, px});
        y.insert(y.end(), {qy, qy, py});
        out.emplace_back(x, y);
        return out;
    };
    std::ostringstream script;
    script.precision(17);
    script << "from shapely.ops import unary_union\n";
    for (const Case& c : cases) {
        std::vector<double> x, y;
        rect(x, y, c.origin, c.origin, c.origin + 10, c.origin + c.h);
        script << "t = Polygon(" << pyPoints(x, y) << ")\ncs = []\n";
        for (const auto& [cx, cy] : cuttersOf(c)) script << "cs.append(Polygon(" << pyPoints(cx, cy) << "))\n";
        script << "d = t.difference(unary_union(cs))\n"
                  "print(' '.join(repr(g.area) for g in getattr(d, 'geoms', [d]) if g.geom_type == 'Polygon' and "
                  "not g.is_empty))\n";
    }
    const auto out = runShapely(script.str());
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), cases.size());
    geos::Context ctx;
    int kept = 0, dropped = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(::testing::Message() << "at " << c.origin << ", strip " << c.w << " x " << c.h);
        std::vector<double> want;
        std::istringstream in((*out)[k]);
        for (double a; in >> a;)
            if (a >= geos::kSliverArea) want.push_back(a);
            else ++dropped;
        kept += static_cast<int>(want.size());
        std::sort(want.begin(), want.end());
        clearLayers();
        box("0010", 1, 1, c.origin, c.origin, c.origin + 10, c.origin + c.h, "甲");
        std::vector<FigureRef> cut;
        for (const auto& [cx, cy] : cuttersOf(c)) {
            const std::int32_t id = static_cast<std::int32_t>(cut.size()) + 1;
            figure("0020", 0, id, cx, cy, "切");
            cut.push_back({"0020", 0, id});
        }
        const auto r = P::DifferencePolygons(map, G::ProjDb.get(), target, cut, feedback);
        EXPECT_EQ(r.removed, want.empty() ? 1 : 0);
        std::vector<double> got;
        for (std::int32_t id : r.newIds) {
            std::vector<double> x, y;
            points("0010", 0, id, x, y);
            got.push_back(ctx.Area(ctx.FigureRegion(x, y)));
        }
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6 * want[i]);
        EXPECT_EQ(rows("0010").size(), want.size()) << "one row for each piece, none for a sliver";
    }
    EXPECT_GT(kept, 10);
    EXPECT_GT(dropped, 5);
}

// A point list that never returns to its first point is no polygon: as a target it stays as
// it is with its row, as a cutter it cuts nothing, and it is neither split nor deleted; the
// result message counts it.
TEST_F(PolygonCut, ListsThatNeverCloseAreLeftAndCounted) {
    const std::vector<double> ox = {0, 10, 10, 0}, oy = {0, 0, 10, 10};
    figure("0010", 1, 1, ox, oy, "開");
    box("0020", 0, 1, 5, 5, 15, 15, "切");
    auto d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
    EXPECT_FALSE(d.changed());
    EXPECT_EQ(ids("0010", 1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(rows("0010"), (std::vector<std::string>{"1|1|開|<null>"}));
    EXPECT_EQ(d.open.count, 1);
    EXPECT_EQ(P::ResultMessage("終了しました。", d.crossings, d.open),
              "終了しました。\n始点に戻らない図形が 1 個あり、面ではないのでそのままにしました（最初の図形: レイヤ「区画」 "
              "グループ 1 ID 1）。");

    box("0010", 1, 2, 0, 0, 10, 10, "閉");
    figure("0020", 0, 2, ox, oy, "開");
    d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 2}}, feedback);
    EXPECT_FALSE(d.changed()) << "an open cutter takes no area";
    EXPECT_EQ(d.open.count, 1);
    EXPECT_EQ(d.open.code, "0020");

    const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0010", 1, 1}}, {}, true, feedback);
    EXPECT_TRUE(s.newIds.empty());
    EXPECT_EQ(s.deleted, 0);
    EXPECT_EQ(s.open.count, 1);
    EXPECT_EQ(ids("0010", 1), (std::vector<std::int32_t>{1, 2}));
}

// Figures whose rings only touch themselves are valid and not named as crossing: a hole from
// the outer ring's first vertex, two parts meeting at a vertex, a vertex a hair from the
// ring's first point. Their cover is still what shapely makes of them.
TEST_F(PolygonCut, FiguresThatOnlyTouchThemselvesAreNotNamed) {
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> figures = {
        {{0, 30, 30, 0, 0, 10, 10, 0}, {0, 0, 30, 30, 0, 5, 10, 0}},
        {{0, 10, 10, 20, 20, 10, 10, 0, 0}, {0, 0, 10, 10, 20, 20, 10, 10, 0}},
        {{0, -10, -10, 0, 10, 10, 0}, {0, -5, 5, 1e-8, 5, -5, 0}},
    };
    std::ostringstream script;
    script.precision(17);
    for (const auto& [x, y] : figures)
        script << "g = make_valid(Polygon(" << pyPoints(x, y) << "))\n"
               << "print(repr(Polygon([(-5, -2), (5, -2), (5, 2), (-5, 2)]).difference(g).area))\n";
    const auto out = runShapely(script.str());
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), figures.size());
    for (std::size_t k = 0; k < figures.size(); ++k) {
        SCOPED_TRACE(k);
        clearLayers();
        box("0010", 1, 1, -5, -2, 5, 2, "甲");
        figure("0020", 0, 1, figures[k].first, figures[k].second, "切");
        const auto d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
        EXPECT_EQ(d.crossings.count, 0);
        double left = 0;
        for (std::int32_t id : d.newIds) left += area("0010", 0, id);
        EXPECT_NEAR(left, std::stod((*out)[k]), 1e-6);
        const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, {}, false, feedback);
        EXPECT_FALSE(s.newIds.empty());
        EXPECT_EQ(s.crossings.count, 0);
    }
}

// Holes drawn in one list with their outer ring stay holes in both tools: the split gives
// shapely's polygons of the outer ring less the holes, and a strip cut off the left side
// leaves shapely's area.
TEST_F(PolygonCut, HolesDrawnInOneListAgreeWithShapely) {
    const std::vector<HoledList> lists = HoledLists();
    std::ostringstream script;
    script.precision(17);
    for (const HoledList& l : lists)
        script << "g = " << ShapelyRegion(l) << "\nprint(repr(g.area), len(getattr(g, 'geoms', [g])), "
               << "repr(g.difference(Polygon([(-1, -1), (2, -1), (2, 20), (-1, 20)])).area))\n";
    const auto out = runShapely(script.str());
    if (!out) GTEST_SKIP() << "python3-shapely is not installed";
    ASSERT_EQ(out->size(), lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k) {
        SCOPED_TRACE(lists[k].name);
        std::istringstream want((*out)[k]);
        double covered = 0, left = 0;
        std::size_t polygons = 0;
        want >> covered >> polygons >> left;
        clearLayers();
        figure("0020", 0, 1, lists[k].x, lists[k].y, "穴");
        const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, {}, false, feedback);
        EXPECT_EQ(s.newIds.size(), polygons);
        double split = 0;
        for (std::int32_t id : s.newIds) split += area("0010", 0, id);
        EXPECT_NEAR(split, covered, 1e-6);

        clearLayers();
        figure("0010", 1, 1, lists[k].x, lists[k].y, "穴");
        box("0020", 0, 1, -1, -1, 2, 20, "切");
        const auto d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
        double kept = 0;
        for (std::int32_t id : d.newIds) kept += area("0010", 0, id);
        EXPECT_NEAR(kept, left, 1e-6);
        EXPECT_EQ(d.crossings.count, 0);
    }
}

// An antenna adds nothing to what the split and the difference keep, where it crosses another
// antenna or the figure outside it, and an edge walked back over a notch's mouth leaves the
// notch open.
TEST_F(PolygonCut, AntennasAddNoArea) {
    for (const AntennaList& l : AntennaLists()) {
        SCOPED_TRACE(l.name);
        clearLayers();
        figure("0020", 0, 1, l.x, l.y, "穴");
        const auto s = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, {}, false, feedback);
        ASSERT_EQ(s.newIds.size(), 1u);
        EXPECT_NEAR(area("0010", 0, s.newIds[0]), l.area, 1e-9);

        clearLayers();
        figure("0010", 1, 1, l.x, l.y, "穴");
        box("0020", 0, 1, -1, -1, 2, 20, "切");
        const auto d = P::DifferencePolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, feedback);
        ASSERT_EQ(d.newIds.size(), 1u);
        EXPECT_NEAR(area("0010", 0, d.newIds[0]), l.right, 1e-9);
    }
}

// The pieces both tools write read back by the ring rule as the rings of their polygons, the
// outer ring counter-clockwise and the holes clockwise: where a hole begins on the outer
// ring's first point, where holes touch one another, and with an island in a hole.
TEST_F(PolygonCut, PiecesReadBackAsTheirRings) {
    using Rings = std::vector<RingPoints>;
    const RingPoints square{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, big{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    const RingPoints corner{{0, 0}, {2, 4}, {4, 2}};  // clockwise, from the outer ring's first vertex
    const RingPoints holeA{{5, 5}, {5, 15}, {15, 15}, {15, 5}}, holeB{{15, 15}, {15, 25}, {25, 25}, {25, 15}};
    struct Case {
        const char* name;
        bool split;  // else the difference of a target by cutters
        std::vector<RingPoints> figures;  // split: one figure of these rings; else the target, then cutters
        std::vector<Rings> pieces;
    };
    const std::vector<Case> cases = {
        {"split: a hole from the outer ring's first vertex", true, {square, corner}, {{square, corner}}},
        {"split: holes touching at a vertex, an island in one",
         true,
         {big, holeA, holeB, {{8, 8}, {12, 8}, {12, 12}, {8, 12}}},
         {{big, holeA, holeB}, {{{8, 8}, {12, 8}, {12, 12}, {8, 12}}}}},
        {"difference: a hole that touches the corner the outer ring begins on",
         false,
         {square, {{0, 0}, {4, 2}, {2, 4}}},
         {{square, corner}}},
        {"difference: two cutters that leave holes touching at a vertex",
         false,
         {big, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, {{15, 15}, {25, 15}, {25, 25}, {15, 25}}},
         {{big, holeA, holeB}}},
    };
    auto listOf = [](const std::vector<RingPoints>& rings, std::vector<double>& x, std::vector<double>& y) {
        x.clear();
        y.clear();
        for (const RingPoints& r : rings) {
            std::vector<double> rx, ry;
            for (auto [a, b] : r) rx.push_back(a), ry.push_back(b);
            rings::AppendRing(x, y, rx, ry);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLayers();
        std::vector<double> x, y;
        std::vector<std::int32_t> made;
        if (c.split) {
            listOf(c.figures, x, y);
            figure("0020", 0, 1, x, y, "穴");
            made = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 0, 1}}, {}, false, feedback).newIds;
        } else {
            listOf({c.figures[0]}, x, y);
            figure("0010", 1, 1, x, y, "区");
            std::vector<FigureRef> by;
            for (std::size_t k = 1; k < c.figures.size(); ++k) {
                listOf({c.figures[k]}, x, y);
                figure("0020", 0, static_cast<std::int32_t>(k), x, y, "切");
                by.push_back({"0020", 0, static_cast<std::int32_t>(k)});
            }
            made = P::DifferencePolygons(map, G::ProjDb.get(), target, by, feedback).newIds;
        }
        std::vector<std::optional<Rings>> got, want;
        for (std::int32_t id : made) {
            points("0010", 0, id, x, y);
            got.push_back(RingsReadBack(x, y));
        }
        for (const Rings& r : c.pieces) want.push_back(LowestFirst(r));
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(PolygonCut, SplitDeletesSourcesOfEditableLayersOnly) {
    std::vector<double> x, y;
    rect(x, y, 0, 0, 10, 10);
    rect(x, y, 20, 0, 30, 10);
    figure("0020", 1, 1, x, y, "可");
    figure("0030", 1, 1, x, y, "不可");
    // The source goes as the main window deletes figures: its label and registered file too.
    for (const char* code : {"0020", "0030"})
        db().Execute("INSERT INTO [T_画像] ([LCode], [Group], [ID]) VALUES (?, 1, 1)", {code});
    addFeature("0020_LABEL", 1, 1, 5, {5}, {5});
    const auto r = P::SplitPolygons(map, G::ProjDb.get(), target, {{"0020", 1, 1}, {"0030", 1, 1}}, {"", ""}, true,
                                    feedback);
    EXPECT_EQ(r.newIds.size(), 4u);
    EXPECT_EQ(r.deleted, 1);
    EXPECT_TRUE(ids("0020", 1).empty());
    EXPECT_TRUE(rows("0020").empty());
    EXPECT_EQ(ids("0030", 1), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(rows("0030"), (std::vector<std::string>{"1|1|不可"}));
    EXPECT_TRUE(ids("0020_LABEL", 1).empty());
    std::vector<std::string> files;
    for (auto rs = db().OpenRecordset("SELECT [LCode] FROM [T_画像]", dao::RecordsetType::ForwardOnly); !rs->Eof();
         rs->MoveNext())
        files.push_back(rs->Get(0).toString());
    EXPECT_EQ(files, (std::vector<std::string>{"0030"}));
}

TEST_F(PolygonCut, DifferenceDialogListsLayersAndSaysWhatItDid) {
    box("0010", 1, 1, 0, 0, 100, 100, "甲");
    box("0020", 0, 1, 50, 50, 150, 150, "切");
    box("0020", 0, 2, 1000, 1000, 1100, 1100, "遠");
    const std::int32_t twin = layer("0040", 3, "区画");  // the same name as 0010
    attributeTable("0040", {"名称"}, {});
    const std::int32_t lines = layer("0050", 2, "道路");
    addFeature("0050", 0, 1, 2, {0, 10}, {0, 0});
    (void)lines;
    select("0020", 0, 2);
    select("0050", 0, 1);

    analysis::frmPolygonBuf2 dialog;
    EXPECT_EQ(dialog.windowTitle(), "ポリゴン演算　DIFF処理");
    EXPECT_EQ(dialog.SelectedCodes, (std::vector<std::string>{"0020"})) << "the line is not kept";
    ASSERT_EQ(dialog.cmbAtr->count(), 3) << "the editable polygon layers: 0010, 0020, 0040";
    EXPECT_EQ(dialog.cmbAtr->itemText(2), "区画");
    EXPECT_EQ(dialog.cmbAtr->itemData(2).toInt(), twin);

    // Nothing of 0010 under the selected polygon: said, and the dialog stays.
    dialog.cmbAtr->setCurrentIndex(0);
    dialog.cmdOk_Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"対象レイヤに選択図形と重なる図形がありません。"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ids("0010", 1), (std::vector<std::int32_t>{1}));

    map.KvrResetActiveAll();
    select("0020", 0, 1);
    analysis::frmPolygonBuf2 again;
    again.m_BufMode = 3;
    again.cmbAtr->setCurrentIndex(0);
    boxes.clear();
    again.cmdOk_Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"終了しました。"}));
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(ids("0010", 1).empty());
    EXPECT_EQ(ids("0010", 0).size(), 1u);
}

TEST_F(PolygonCut, SplitDialogFillsTheGridByFieldName) {
    std::vector<double> x, y;
    rect(x, y, 0, 0, 10, 10);
    rect(x, y, 20, 0, 30, 10);
    addFeature("0020", 1, 3, 3, x, y);
    db().Execute("INSERT INTO [A_0020] VALUES (1, 3, '公園', '中央')");
    select("0020", 1, 3);
    analysis::frmPolygonNml dialog;
    EXPECT_EQ(dialog.windowTitle(), "マルチポリゴン→単純ポリゴン化");
    EXPECT_EQ(dialog.cmbAtr->count(), 1);
    // The first figure's layer is listed: it is the one chosen.
    ASSERT_EQ(dialog.cmbLayer->count(), 2);
    EXPECT_EQ(dialog.cmbLayer->currentText(), "範囲");
    ASSERT_EQ(dialog.ssAtr->maxRows(), 2);
    EXPECT_EQ(dialog.ssAtr->text(1, 1), "用途");
    dialog.cmbLayer->setCurrentIndex(0);  // 0010: 名称, 用途
    ASSERT_EQ(dialog.ssAtr->maxRows(), 2);
    EXPECT_EQ(dialog.ssAtr->text(1, 1), "名称");
    EXPECT_EQ(dialog.ssAtr->text(2, 1), "");
    dialog.cmdFill_Click();
    EXPECT_EQ(dialog.ssAtr->text(2, 1), "中央") << "by field name, not by position";
    EXPECT_EQ(dialog.ssAtr->text(2, 2), "公園");
    dialog.chkOpt->setChecked(true);
    dialog.cmdOk_Click();
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"終了しました。"}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rows("0010"), (std::vector<std::string>{"0|1|中央|公園", "0|2|中央|公園"}));
    EXPECT_TRUE(ids("0020", 1).empty());
}

}  // namespace
}  // namespace dorn::testing
