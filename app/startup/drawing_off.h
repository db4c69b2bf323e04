#pragma once
// The map's drawing switched off for bulk work, as a scope that puts back what it found: an
// inner scope never turns drawing on while an outer one still wants it off. A redraw asked of
// an inner scope passes to the outer one, so the map is drawn once, when drawing comes back on.

#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {

class DrawingOff {
public:
    explicit DrawingOff(mapcontrol::IKelvra4& map, bool redrawAtEnd = false)
        : map_(map), was_(map.get_MapDraw()), redraw_(redrawAtEnd), outer_(innermost()) {
        innermost() = this;
        map_.put_MapDraw(false);
    }
    ~DrawingOff() {
        innermost() = outer_;
        map_.put_MapDraw(was_);
        if (!redraw_) return;
        if (was_)
            map_.KvrReDraw();
        else if (outer_ && &outer_->map_ == &map_)
            outer_->redraw_ = true;
    }
    DrawingOff(const DrawingOff&) = delete;
    DrawingOff& operator=(const DrawingOff&) = delete;

    // The map is redrawn once drawing is back on.
    void redrawAtEnd() { redraw_ = true; }

private:
    static DrawingOff*& innermost() {
        static thread_local DrawingOff* scope = nullptr;
        return scope;
    }

    mapcontrol::IKelvra4& map_;
    bool was_;
    bool redraw_;
    DrawingOff* outer_;
};

// Drawing switched on for work the control does only while drawing (a picture of the map into
// another painter), and put back as it was found.
class DrawingOn {
public:
    explicit DrawingOn(mapcontrol::IKelvra4& map) : map_(map), was_(map.get_MapDraw()) { map_.put_MapDraw(true); }
    ~DrawingOn() { map_.put_MapDraw(was_); }
    DrawingOn(const DrawingOn&) = delete;
    DrawingOn& operator=(const DrawingOn&) = delete;

private:
    mapcontrol::IKelvra4& map_;
    bool was_;
};

// The map lent to a window that shows it in its own way (the print layout): drawing stays off
// from the loan until the map is given back, which no scope can span.
inline void LendMap(mapcontrol::IKelvra4& map) { map.put_MapDraw(false); }
inline void GiveBackMap(mapcontrol::IKelvra4& map) { map.put_MapDraw(true); }

// Leaves drawing as the work inside finds it, and puts back at the end what the scope found:
// the trap of work that may stop half-way with drawing off.
class DrawingKept {
public:
    explicit DrawingKept(mapcontrol::IKelvra4& map) : map_(map), was_(map.get_MapDraw()) {}
    ~DrawingKept() { map_.put_MapDraw(was_); }
    DrawingKept(const DrawingKept&) = delete;
    DrawingKept& operator=(const DrawingKept&) = delete;

private:
    mapcontrol::IKelvra4& map_;
    bool was_;
};

}  // namespace dorn
