/*
 * Lays a list of lengths along a line and stores each stretch as a new figure next to the source
 * line, which itself stays. SelectedLine, ReadLengths and CheckLengths come first; CutLine relies
 * on them and does not test the layer or the lengths again. CutLine has CutWalk work out all
 * pieces in memory before it writes the first one. On an error the database rows depend on a
 * savepoint and the map figures on the list of ids made so far, so both have to be kept up to date
 * as the pieces are written.
 */
#include "app/analysis/cut/modLineCut.h"

#include <cmath>

#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "common/vb/numbers.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::analysis::modLineCut {

namespace {
namespace G = modGlobal;

// Length of the segment that ends at vertex i, so i must be at least 1.
double segment(std::span<const double> x, std::span<const double> y, std::size_t i) {
    return std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
}
}  // namespace

// Takes dy before dx. With dy = 1 and dx = -1, atan gives -pi/4, and adding pi turns it into
// 3pi/4. A segment pointing straight left is handled apart, because sgn(0) would add nothing and
// the angle would come out as 0 instead of pi.
double GetLineAngle(double dy, double dx) {
    const double pi = std::atan(1.0) * 4;
    auto sgn = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
    if (dx > 0) return std::atan(dy / dx);
    if (dx < 0) return dy == 0 ? pi : std::atan(dy / dx) + sgn(dy) * pi;
    return dy == 0 ? 0.0 : sgn(dy) * pi / 2;
}

// The cells "10", "abc", "5", "", "7" give 10 and 5.
std::vector<double> ReadLengths(const std::vector<std::string>& cells) {
    std::vector<double> out;
    for (const std::string& c : cells) {
        if (c.empty()) break;
        if (const auto v = vb::parseNumber(c)) out.push_back(*v);
    }
    return out;
}

std::string CheckLengths(std::span<const double> lengths) {
    if (lengths.empty()) return "区間延長が入力されていません。";
    bool any = false;
    for (double l : lengths) {
        // NaN is not less than 0, so it needs the finite test to be refused. A single zero among
        // other lengths passes and yields a piece of two equal points.
        if (l < 0 || !std::isfinite(l)) return "区間延長に負の値が入力されています。";
        if (l > 0) any = true;
    }
    if (!any) return "区間延長がすべて0です。";
    return {};
}

// For the line (0,0), (10,0), (10,10) and the lengths 4, 10, 20 the cuts lie at 4, 14 and 34. The
// first piece is (0,0), (4,0); the second turns the corner as (4,0), (10,0), (10,4). The third
// reaches the end of the line at 20 and is (10,4), (10,10), shorter than asked.
std::vector<Piece> CutWalk(std::span<const double> x, std::span<const double> y, std::span<const double> lengths) {
    std::vector<Piece> pieces;
    const std::size_t n = std::min(x.size(), y.size());
    if (n < 2 || lengths.empty()) return pieces;
    pieces.push_back({{x[0]}, {y[0]}});
    std::size_t i = 1;
    double a = GetLineAngle(y[1] - y[0], x[1] - x[0]);
    double sPrev = 0;            // position of V(i-1)
    double s = segment(x, y, 1);  // position of V(i)
    double c = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        c += lengths[k];
        // Fetched anew each round, since the push_back at the end of the round may move the pieces
        // in memory.
        Piece& cur = pieces.back();
        while (c >= s) {
            cur.x.push_back(x[i]);
            cur.y.push_back(y[i]);
            // Leaving at the last vertex also keeps i inside the arrays for the segment call
            // below.
            if (i == n - 1) return pieces;
            ++i;
            sPrev = s;
            s += segment(x, y, i);
            a = GetLineAngle(y[i] - y[i - 1], x[i] - x[i - 1]);
        }
        // Measured from V(i-1) by the running position: the same point as from the last
        // cut, without the drift of many cuts on one long segment.
        const double d = c - sPrev;
        const double qx = x[i - 1] + d * std::cos(a), qy = y[i - 1] + d * std::sin(a);
        cur.x.push_back(qx);
        cur.y.push_back(qy);
        // The next piece starts at the point where this one ended. It is opened only when another
        // length follows, or a piece of one point would be left over.
        if (k + 1 < lengths.size()) pieces.push_back({{qx}, {qy}});
    }
    return pieces;
}

SelectedLineCheck SelectedLine(mapcontrol::IKelvra4& map) {
    SelectedLineCheck r;
    const std::int32_t n = map.KvrGetActDatCnt();
    if (n > 1) {
        r.message = "複数の図形が選択されています。";
        return r;
    }
    if (n < 1) {
        r.message = "選択されている図形がありません。";
        return r;
    }
    const std::vector<FigureRef> figures = SelectedFigures(map);
    if (figures.empty()) {
        r.message = "選択されている図形がありません。";
        return r;
    }
    const std::int32_t li = modFunc::FindLayerIndexByCode(figures.front().code);
    if (li < 1 || G::Layers[static_cast<std::size_t>(li)].Type != 2) {
        r.message = "選択された図形はラインではありません。";
        return r;
    }
    if (!G::Layers[static_cast<std::size_t>(li)].IsEdit) {
        r.message = "選択対象のレイヤは編集不可のため作業を中止します。";
        return r;
    }
    // Set only after every test has passed, so a caller that finds a line also has a valid index
    // of an editable line layer.
    r.line = figures.front();
    r.layerIndex = li;
    return r;
}

CutResult CutLine(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t layerIndex, const FigureRef& line,
                  std::span<const double> lengths, Feedback& feedback, RedrawPacer::Clock clock) {
    CutResult result;
    std::vector<double> x, y;
    if (!ReadPoints(map, line, x, y)) throw std::runtime_error("選択された図形を読めません。");
    if (x.size() < 2) {
        result.refusal = "選択されたラインの点が2点未満のため分割できません。";
        return result;
    }
    const std::vector<Piece> pieces = CutWalk(x, y, lengths);

    const bool rows = db && G::Layers[static_cast<std::size_t>(layerIndex)].HasAttrTable;
    // Declared outside the try block so that it outlives the loop; it stays empty when there are
    // no rows to write.
    std::optional<dao::Savepoint> step;
    std::vector<dao::Value> values;
    if (rows) {
        step.emplace(*db);
        // A line without a row gives its pieces rows of the keys alone.
        values = ReadRow(*db, line).value_or(std::vector<dao::Value>{});
    }
    RedrawPacer pacer(map, feedback, std::move(clock));
    feedback.setRange(0, static_cast<int>(pieces.size()));
    // Asked for once and then counted up: if the largest id in the group is 7, three pieces become
    // 8, 9 and 10.
    std::int32_t id = FreeId(map, line.code, line.group);
    try {
        for (std::size_t k = 0; k < pieces.size(); ++k, ++id) {
            if (!map.KvrAddDat(line.code, line.group, id, 0)) throw std::runtime_error("図形を追加できません。");
            // Noted as soon as the figure exists, so that a failure in its row or points still
            // gets it deleted below.
            result.pieceIds.push_back(id);
            if (rows) InsertRow(*db, {line.code, line.group, id}, values);
            const Piece& p = pieces[k];
            for (std::size_t j = 0; j < p.x.size(); ++j) {
                if (!map.KvrAddDatPnt(line.code, line.group, id, p.x[j], p.y[j], 0))
                    throw std::runtime_error("図形に点を追加できません。");
                if (k > 0 || j > 0) pacer.step();
            }
            feedback.setProgress(static_cast<int>(k + 1));
        }
        // Reached only when every piece has all its points, so the rows are never kept for a run
        // that failed halfway.
        if (step) step->Release();
    } catch (...) {
        // The figures in the control are not covered by the database savepoint and have to be
        // taken out one by one.
        for (std::int32_t made : result.pieceIds) map.KvrDelDat(line.code, line.group, made);
        map.KvrReDraw();
        throw;
    }
    map.KvrReDraw();
    // The added one is the final redraw just above, which does not go through the pacer.
    result.redraws = pacer.redraws() + 1;
    emit Events().layersChanged();
    return result;
}

}  // namespace dorn::analysis::modLineCut
