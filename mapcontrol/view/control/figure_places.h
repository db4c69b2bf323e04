#pragma once
// The figures of one feature, reached by their places in their group: an id may name several
// figures (the parts of one feature), and a look-up by id finds only the first of them.
//
//   std::vector<double> x, y;
//   std::vector<std::size_t> starts;
//   ReadFeature(map, code, group, id, x, y, starts);   // every figure of the id, one after another
//   ReadFigure(map, code, group, PickedPlace(map, code, group, id), x, y);

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mapcontrol {

// The figure's points; false when the control holds no figure at the place.
inline bool ReadFigure(IKelvra4& map, const std::string& code, std::int32_t group, std::int32_t place,
                       std::vector<double>& x, std::vector<double>& y, std::vector<double>* z = nullptr) {
    std::int32_t type = 0, tag = 0, count = 0, active = 0;
    x.clear();
    y.clear();
    if (z) z->clear();
    if (!map.KvrGetDatInfoAt(code, group, place, type, tag, count, active)) return false;
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    x.assign(n, 0.0);
    y.assign(n, 0.0);
    if (z) z->assign(n, 0.0);
    return n == 0 || map.KvrGetDatPntAt(code, group, place, x, y, z ? std::span<double>(*z) : std::span<double>());
}

// The points of every figure of the id one after another, figure k from starts[k]; false
// when the control holds none.
inline bool ReadFeature(IKelvra4& map, const std::string& code, std::int32_t group, std::int32_t id,
                        std::vector<double>& x, std::vector<double>& y, std::vector<std::size_t>& starts) {
    x.clear();
    y.clear();
    starts.clear();
    std::vector<std::int32_t> places;
    if (map.KvrGetDatPlaces(code, group, id, places) <= 0) return false;
    std::vector<double> fx, fy;
    for (const std::int32_t p : places) {
        if (!ReadFigure(map, code, group, p, fx, fy)) return false;
        starts.push_back(x.size());
        x.insert(x.end(), fx.begin(), fx.end());
        y.insert(y.end(), fy.begin(), fy.end());
    }
    return true;
}

// The figure of the feature that the user picked: its first selected figure, else its first
// figure; -1 when the control holds none.
inline std::int32_t PickedPlace(IKelvra4& map, const std::string& code, std::int32_t group, std::int32_t id) {
    std::vector<std::int32_t> places;
    if (map.KvrGetDatPlaces(code, group, id, places) <= 0) return -1;
    for (const std::int32_t p : places) {
        std::int32_t type = 0, tag = 0, count = 0, active = 0;
        if (map.KvrGetDatInfoAt(code, group, p, type, tag, count, active) && active != 0) return p;
    }
    return places.front();
}

// KvrMapJumpToData for figures by place: the view is centred on the mean of their points and
// each takes the selection flag; nothing happens when they have no points.
inline void JumpToFigures(IKelvra4& map, const std::string& code, std::int32_t group,
                          std::span<const std::int32_t> places, bool active) {
    double sx = 0, sy = 0;
    std::size_t n = 0;
    std::vector<double> x, y;
    for (const std::int32_t p : places) {
        if (!ReadFigure(map, code, group, p, x, y)) continue;
        for (std::size_t i = 0; i < x.size(); ++i) {
            sx += x[i];
            sy += y[i];
        }
        n += x.size();
    }
    if (n == 0) return;
    for (const std::int32_t p : places) map.KvrSetActDatAt(code, group, p, active);
    map.KvrMapJumpToXY(sx / static_cast<double>(n), sy / static_cast<double>(n));
}

// Every figure of the list by its place: an entry without one (place < 0) stands for each
// figure of its id. Figure is any {code, group, id, place} aggregate.
template <class Figure>
std::vector<Figure> EveryFigureByPlace(IKelvra4& map, std::span<const Figure> figures) {
    std::vector<Figure> out;
    out.reserve(figures.size());
    std::vector<std::int32_t> places;
    for (const Figure& f : figures) {
        if (f.place >= 0) {
            out.push_back(f);
            continue;
        }
        map.KvrGetDatPlaces(f.code, f.group, f.id, places);
        for (const std::int32_t p : places) out.push_back({f.code, f.group, f.id, p});
    }
    return out;
}

}  // namespace dorn::mapcontrol
