#pragma once
// Lets the map show work in progress without drawing it for every step: the control redraws
// at most once an interval (ten times a second by default), and the feedback pumps between.

#include <chrono>
#include <functional>

namespace dorn {
class Feedback;
}
namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::analysis {

class RedrawPacer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    RedrawPacer(mapcontrol::IKelvra4& map, Feedback& feedback, Clock clock = {},
                std::chrono::milliseconds interval = std::chrono::milliseconds(100));

    // One step done: redraws when the interval has passed since the last redraw (or the
    // start), and lets the feedback pump.
    void step();
    int redraws() const { return redraws_; }

private:
    mapcontrol::IKelvra4& map_;
    Feedback& feedback_;
    Clock clock_;
    std::chrono::steady_clock::duration interval_;
    std::chrono::steady_clock::time_point last_;
    int redraws_ = 0;
};

}  // namespace dorn::analysis
