/*
 * Decides on each timer tick whether a resting pointer has waited long enough, and then looks up
 * the datum beneath it. The object keeps only the pixel and second given to arm(); tick() changes
 * neither and returns its decision for the control to carry out.
 */
#include "mapcontrol/view/control/hover_hint.h"

#include <ctime>

namespace dorn::mapcontrol {

std::int64_t HoverHint::nowSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

HoverHint::Tick HoverHint::tick(CMapDataStore& store, bool cursorOnPoint, std::int64_t seconds, const IntRect& client,
                                const ViewFrame& view) const {
    Tick t;
    if (!cursorOnPoint) {
        t.stop = true;
        return t;
    }
    // Whole seconds: the rest lasts between one and two seconds.
    if (seconds <= time_ + 1) return t;
    // A move armed at second 100 waits through 101 and gets here at 102. Stop is set before the
    // search, so the timer ends even when no datum is found, and one rest is searched once.
    t.stop = true;
    int grpNo = 0;
    t.datID = store.HintSearch(t.code, grpNo, point_.x(), point_.y(), client, 1, view.viewOriginX, view.viewOriginY,
                               view.scrollOffsetX, view.scrollOffsetY);
    t.grpNo = grpNo;
    t.fire = t.datID != -1;
    // On a miss the code is cleared, so that nothing the search may have left in it goes out with
    // datID -1.
    if (!t.fire) t.code.clear();
    return t;
}

}  // namespace dorn::mapcontrol
