/*
 * Spaces out map redraws by a clock while letting the feedback pump at every step.
 */
#include "app/analysis/cut/redraw_pacer.h"

#include "app/startup/feedback.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::analysis {

// clock_ must stay declared before last_, whose initializer calls it.
RedrawPacer::RedrawPacer(mapcontrol::IKelvra4& map, Feedback& feedback, Clock clock,
                         std::chrono::milliseconds interval)
    : map_(map),
      feedback_(feedback),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      interval_(interval),
      last_(clock_()) {}

void RedrawPacer::step() {
    const auto now = clock_();
    if (now - last_ >= interval_) {
        map_.KvrReDraw();
        ++redraws_;
        // Time read before drawing: a 30 ms redraw leaves 70 of 100 ms to wait.
        last_ = now;
        feedback_.pump(true);
    } else {
        feedback_.pump();
    }
}

}  // namespace dorn::analysis
