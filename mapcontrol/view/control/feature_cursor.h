#pragma once
// A walk over one layer's figures in the map control, group by group through a range of
// group numbers and within a group in the control's order: the figure's id, and on asking
// its kind, line tag, point count, selection flag and points. readFigure and readPoints
// read the figure by its place, so every figure of an id that names several is reached.
//
//   for (FeatureCursor f(map, code, 1, G::ProjMaxGroupNo); f.next();) {
//       if (!f.readFigure() || !f.readPoints(x, y)) continue;
//       ... f.group(), f.id(), f.count() ...
//   }

#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/view/control/figure_places.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::mapcontrol {

class FeatureCursor {
public:
    FeatureCursor(IKelvra4& map, std::string code, std::int32_t firstGroup, std::int32_t lastGroup)
        : map_(map), code_(std::move(code)), group_(firstGroup - 1), last_(lastGroup) {}

    // Moves to the next feature; false after the last one.
    bool next() {
        while (++index_ >= size_) {
            if (group_ >= last_) return false;
            ++group_;
            index_ = -1;
            size_ = map_.KvrGetLayDatCnt(code_, group_);
        }
        id_ = map_.KvrGetDatInfo(code_, group_, index_);
        return true;
    }

    const std::string& code() const { return code_; }
    std::int32_t group() const { return group_; }
    // The feature's place in its group and the number of features the group holds.
    std::int32_t index() const { return index_; }
    std::int32_t groupSize() const { return size_; }
    std::int32_t id() const { return id_; }

    // Reads the kind, line tag, point count and selection flag of the first figure of the
    // id, as the reads by id give it; false when the control has none for it.
    bool readInfo() { return map_.KvrGetDatInfoEx(code_, group_, id_, type_, tag_, count_, active_); }
    // The same of the figure at hand, which an id that names several figures may not be the
    // first of.
    bool readFigure() { return map_.KvrGetDatInfoAt(code_, group_, index_, type_, tag_, count_, active_); }
    // The points of the figure at hand; z only when asked for.
    bool readPoints(std::vector<double>& x, std::vector<double>& y, std::vector<double>* z = nullptr) {
        return ReadFigure(map_, code_, group_, index_, x, y, z);
    }
    std::int32_t type() const { return type_; }
    std::int32_t tag() const { return tag_; }
    std::int32_t count() const { return count_; }
    std::int32_t active() const { return active_; }

private:
    IKelvra4& map_;
    std::string code_;
    std::int32_t group_;
    std::int32_t last_;
    std::int32_t index_ = 0;
    std::int32_t size_ = 0;
    std::int32_t id_ = 0;
    std::int32_t type_ = 0, tag_ = 0, count_ = 0, active_ = 0;
};

}  // namespace dorn::mapcontrol
