#pragma once
// What a project file gives the window to show, and what a save writes back of the view.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace dorn {

// The caption, the scale bar and the flags, the zoom, the centre when the file stores one
// (or, saving, when the view has one), and the icon file when it exists.
struct ProjectView {
    std::string caption;
    std::int16_t scaleBarMode = 0;
    bool scaleFlag = false;
    bool xyCurFlag = false;
    double zoom = 10000;
    std::optional<std::pair<double, double>> centre;
    std::string icon;  // resolved; empty when none
};

}  // namespace dorn
