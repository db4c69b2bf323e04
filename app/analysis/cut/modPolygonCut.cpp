#include "app/analysis/cut/modPolygonCut.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include "app/analysis/geos/geos_wrap.h"
#include "app/attributes/modAttribute.h"
#include "app/layers/bridge/modBridge.h"
#include "app/mainwindow/modFigures.h"
#include "app/startup/feedback.h"
#include "app/startup/modFunc.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::analysis::modPolygonCut {

namespace {
namespace G = modGlobal;

const LayerEntry& layerAt(std::int32_t index) {
    if (index < 1 || index > G::Layers.UBound() || G::Layers[static_cast<std::size_t>(index)].Code.empty())
        throw std::runtime_error("対象のレイヤがありません。");
    return G::Layers[static_cast<std::size_t>(index)];
}

const LayerEntry* layerOf(const std::string& code) {
    const std::int32_t li = modFunc::FindLayerIndexByCode(code);
    return li < 1 ? nullptr : &G::Layers[static_cast<std::size_t>(li)];
}

// New figures of group 0 of the layer, from the given first id on; the group made first when
// it holds nothing.
void addPieces(mapcontrol::IKelvra4& map, const LayerEntry& layer, std::int32_t firstId,
               const std::vector<geos::Polygon>& pieces) {
    if (pieces.empty()) return;
    if (map.KvrGetLayDatCnt(layer.Code, 0) == 0) map.KvrAddLayer(layer.Code, 0, layer.Type, 0);
    std::vector<double> x, y, z;
    std::int32_t id = firstId;
    for (const geos::Polygon& p : pieces) {
        geos::FigurePoints(p, x, y);
        z.assign(x.size(), 0.0);
        map.KvrAddDatEx(layer.Code, 0, id++, 0, x, y, z);
    }
}

void announce(mapcontrol::IKelvra4& map, std::int32_t targetIndex) {
    modBridge::ApplyLayerSettings(map, targetIndex, true);
    map.KvrReDraw();
    emit Events().layersChanged();
}

struct Affected {
    FigureRef figure;
    std::vector<geos::Polygon> pieces;
};


// Deletes the figures by their places, each group's in one pass: one by one, every deletion
// from a large group would move all that follow it.
int deleteFigures(mapcontrol::IKelvra4& map, const std::vector<FigureRef>& figures) {
    std::map<std::pair<std::string, std::int32_t>, std::vector<std::int32_t>> byGroup;
    for (const FigureRef& f : figures) byGroup[{f.code, f.group}].push_back(f.place);
    int deleted = 0;
    for (const auto& [key, places] : byGroup) deleted += map.KvrDelDatAtEx(key.first, key.second, places);
    return deleted;
}

// The features (code, group, id; no place) whose every figure is in the list, in the order of
// their first figures: their rows and labels go with them, while a figure of the id that
// stays keeps them.
std::vector<FigureRef> wholeFeatures(mapcontrol::IKelvra4& map, const std::vector<FigureRef>& figures) {
    std::map<std::tuple<std::string, std::int32_t, std::int32_t>, std::set<std::int32_t>> listed;
    std::vector<FigureRef> order;
    for (const FigureRef& f : figures) {
        auto& places = listed[{f.code, f.group, f.id}];
        if (places.empty()) order.push_back({f.code, f.group, f.id});
        places.insert(f.place);
    }
    std::vector<FigureRef> out;
    std::vector<std::int32_t> all;
    for (const FigureRef& f : order) {
        map.KvrGetDatPlaces(f.code, f.group, f.id, all);
        const auto& gone = listed[{f.code, f.group, f.id}];
        if (std::all_of(all.begin(), all.end(), [&](std::int32_t p) { return gone.count(p) > 0; })) out.push_back(f);
    }
    return out;
}

}  // namespace

std::string ResultMessage(const std::string& closing, const geos::SelfCrossings& crossings,
                          const geos::OpenFigures& open) {
    std::string text = closing;
    auto note = [&](const auto& met) {
        if (met.count == 0) return;
        const LayerEntry* l = layerOf(met.code);
        text += '\n';
        text += met.Note(l ? l->Name : met.code);
    };
    note(crossings);
    note(open);
    return text;
}

DifferenceResult DifferencePolygons(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t targetIndex,
                                    const std::vector<FigureRef>& cutters, Feedback& feedback) {
    DifferenceResult result;
    const LayerEntry target = layerAt(targetIndex);
    geos::Context ctx;
    std::vector<double> x, y;

    std::vector<geos::Geometry> areas;
    for (const FigureRef& c : cutters)
        if (ReadPoints(map, c, x, y)) {
            if (geos::ClosesNowhere(x, y)) {
                result.open.add(c.code, c.group, c.id);
                continue;
            }
            if (geos::CrossesItself(x, y)) result.crossings.add(c.code, c.group, c.id);
            areas.push_back(ctx.FigureRegion(x, y));
        }
    const geos::Geometry cut = ctx.Union(std::move(areas));
    if (!cut) return result;
    const geos::Envelope cutBox = ctx.EnvelopeOf(cut);
    const geos::Context::Prepared prepared(ctx, cut);

    // The target's figures; only those whose box meets the cut are read as areas.
    std::int32_t total = 0;
    for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g) total += std::max(map.KvrGetLayDatCnt(target.Code, g), 0);
    feedback.setRange(0, total);
    std::vector<Affected> affected;
    std::int32_t seen = 0;
    for (std::int32_t g = 0; g <= G::ProjMaxGroupNo; ++g) {
        const std::int32_t n = map.KvrGetLayDatCnt(target.Code, g);
        for (std::int32_t k = 0; k < n; ++k, ++seen) {
            if ((seen & 255) == 0) {
                feedback.setProgress(seen);
                feedback.pump();
                if (feedback.canceled()) {
                    result.canceled = true;
                    return result;
                }
            }
            // Each figure by its place: an id may name several (the parts of one feature).
            const FigureRef f{target.Code, g, map.KvrGetDatInfo(target.Code, g, k), k};
            if (std::any_of(cutters.begin(), cutters.end(), [&](const FigureRef& c) { return SameFigure(c, f); }))
                continue;
            if (!ReadPoints(map, f, x, y) || !geos::EnvelopeOf(x, y).intersects(cutBox)) continue;
            if (geos::ClosesNowhere(x, y)) {
                result.open.add(f.code, f.group, f.id);
                continue;
            }
            const geos::Geometry area = ctx.FigureRegion(x, y);
            if (!prepared.Intersects(area) || !ctx.InteriorsIntersect(area, cut)) continue;
            if (geos::CrossesItself(x, y)) result.crossings.add(f.code, f.group, f.id);
            std::vector<geos::Polygon> pieces = ctx.Polygons(ctx.Difference(area, cut));
            geos::DropSlivers(pieces);
            affected.push_back({f, std::move(pieces)});
        }
    }
    if (affected.empty()) return result;

    std::vector<FigureRef> gone;
    for (const Affected& a : affected) gone.push_back(a.figure);
    const std::int32_t firstId = FreeId(map, target.Code, 0);
    if (db && target.HasAttrTable) {
        dao::Savepoint step(*db);
        // Each piece takes a copy of its figure's row, read before any row goes; the row goes
        // when every figure of its id was cut, and stays with the figures of the id that were not.
        std::map<std::pair<std::int32_t, std::int32_t>, std::optional<std::vector<dao::Value>>> rowOf;
        for (const Affected& a : affected)
            if (!rowOf.count({a.figure.group, a.figure.id})) rowOf[{a.figure.group, a.figure.id}] = ReadRow(*db, a.figure);
        std::int32_t id = firstId;
        for (const Affected& a : affected) {
            const auto& row = rowOf[{a.figure.group, a.figure.id}];
            for (std::size_t k = 0; k < a.pieces.size(); ++k, ++id)
                if (row) InsertRow(*db, {target.Code, 0, id}, *row);
        }
        for (const FigureRef& f : wholeFeatures(map, gone)) DeleteRows(*db, f);
        step.Release();
    }

    std::vector<geos::Polygon> pieces;
    for (Affected& a : affected) {
        if (a.pieces.empty()) ++result.removed;
        else ++result.replaced;
        for (geos::Polygon& p : a.pieces) pieces.push_back(std::move(p));
    }
    deleteFigures(map, gone);
    addPieces(map, target, firstId, pieces);
    for (std::size_t k = 0; k < pieces.size(); ++k) result.newIds.push_back(firstId + static_cast<std::int32_t>(k));
    announce(map, targetIndex);
    return result;
}

SplitResult SplitPolygons(mapcontrol::IKelvra4& map, dao::Database* db, std::int32_t targetIndex,
                          const std::vector<FigureRef>& asked, const std::vector<std::string>& values,
                          bool deleteSources, Feedback& feedback) {
    SplitResult result;
    const LayerEntry target = layerAt(targetIndex);
    // Each figure by its place: one named by its id alone stands for every figure of the id.
    const std::vector<FigureRef> figures = mapcontrol::EveryFigureByPlace(map, std::span<const FigureRef>(asked));
    geos::Context ctx;
    std::vector<double> x, y;
    std::vector<geos::Polygon> pieces;
    std::vector<bool> left(figures.size(), false);  // no polygon: stays as it is
    feedback.setRange(0, static_cast<int>(figures.size()));
    for (std::size_t fi = 0; fi < figures.size(); ++fi) {
        feedback.setProgress(static_cast<int>(fi));
        feedback.pump();
        if (!ReadPoints(map, figures[fi], x, y)) continue;
        if (geos::ClosesNowhere(x, y)) {
            result.open.add(figures[fi].code, figures[fi].group, figures[fi].id);
            left[fi] = true;
            continue;
        }
        if (geos::CrossesItself(x, y)) result.crossings.add(figures[fi].code, figures[fi].group, figures[fi].id);
        std::vector<geos::Geometry> rings = ctx.RingAreas(x, y);
        std::vector<geos::Envelope> boxes;
        std::vector<geos::Geometry> copies;
        for (const geos::Geometry& r : rings) {
            boxes.push_back(ctx.EnvelopeOf(r));
            copies.push_back(ctx.Clone(r));
        }
        std::vector<std::pair<double, double>> inside;
        std::vector<geos::Polygon> polys = ctx.Polygons(ctx.EvenOdd(std::move(copies)), &inside);
        {
            const std::vector<std::size_t> kept = geos::DropSlivers(polys);
            std::vector<std::pair<double, double>> keptInside;
            for (std::size_t k : kept) keptInside.push_back(inside[k]);
            inside = std::move(keptInside);
        }
        // In the order of the rings that bound them: a polygon goes by the innermost ring
        // around it, so an outer ring comes before the island in its hole.
        std::vector<std::size_t> key(polys.size(), 0);
        for (std::size_t p = 0; p < polys.size(); ++p)
            for (std::size_t r = rings.size(); r-- > 0;)
                if (boxes[r].contains(inside[p].first, inside[p].second) &&
                    ctx.Covers(rings[r], inside[p].first, inside[p].second)) {
                    key[p] = r;
                    break;
                }
        std::vector<std::size_t> order(polys.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
        for (std::size_t p : order) pieces.push_back(std::move(polys[p]));
    }
    if (pieces.empty()) return result;

    std::vector<FigureRef> doomed;
    if (deleteSources)
        for (std::size_t fi = 0; fi < figures.size(); ++fi)
            if (const LayerEntry* l = layerOf(figures[fi].code); l && l->IsEdit && !left[fi] &&
                std::none_of(doomed.begin(), doomed.end(), [&](const FigureRef& d) { return SameFigure(d, figures[fi]); }))
                doomed.push_back(figures[fi]);
    // The rows and labels go with the features whose every figure goes.
    const std::vector<FigureRef> wholes = wholeFeatures(map, doomed);

    const std::int32_t firstId = FreeId(map, target.Code, 0);
    if (db) {
        dao::Savepoint step(*db);
        if (target.HasAttrTable)
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                std::vector<std::string> row = values;
                modAttribute::InsertAttributeRow(*db, target.Code, 0, firstId + static_cast<std::int32_t>(k), row);
            }
        // Deleted as the main window deletes figures: their rows, registered files and
        // linked rows that no other figure shares.
        modFigures::FigureRowDeleter rows(*db);
        for (const FigureRef& f : wholes) rows.DeleteRows(f);
        step.Release();
    }

    result.deleted = deleteFigures(map, doomed);
    std::map<std::pair<std::string, std::int32_t>, std::vector<std::int32_t>> labels;
    for (const FigureRef& f : wholes) labels[{f.code + "_LABEL", f.group}].push_back(f.id);
    for (const auto& [key, ids] : labels) map.KvrDelDatEx(key.first, key.second, ids);
    addPieces(map, target, firstId, pieces);
    for (std::size_t k = 0; k < pieces.size(); ++k) result.newIds.push_back(firstId + static_cast<std::int32_t>(k));
    // A layer without a label column has no label figures to rebuild.
    if (target.AtrLabNo != 0) modBridge::BuildLabelLayer(map, target.Code, target.AtrLabNo);
    announce(map, targetIndex);
    return result;
}

}  // namespace dorn::analysis::modPolygonCut
