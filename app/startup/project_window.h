#pragma once
// What the project file moves into and out of the main window and its map control. The
// main window implements it; the project-file procedures take it as an argument, so they
// run without a window in tests.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace dorn {

// What a project file gives the window to show: the caption, the scale bar and the flags,
// the zoom, the centre when the file stores one, and the icon file when it exists.
struct ProjectView {
    std::string caption;
    std::int16_t scaleBarMode = 0;
    bool scaleFlag = false;
    bool xyCurFlag = false;
    double zoom = 10000;
    std::optional<std::pair<double, double>> centre;
    std::string icon;  // resolved; empty when none
};

class ProjectWindow {
public:
    virtual ~ProjectWindow() = default;

    virtual void setCaption(const std::string& caption) = 0;
    // The map control's scale-bar mode and zoom (scale denominator).
    virtual std::int16_t scaleBarMode() const = 0;
    virtual void setScaleBarMode(std::int16_t mode) = 0;
    virtual double zoom() const = 0;
    virtual void setZoom(double zoom) = 0;
    // The flags the main window keeps only to write them back.
    virtual bool scaleFlag() const = 0;
    virtual void setScaleFlag(bool on) = 0;
    virtual bool xyCurFlag() const = 0;
    virtual void setXYCurFlag(bool on) = 0;
    // Shows the window and lets pending window messages run, so the map control has its
    // size before the view is moved.
    virtual void showWindow() = 0;
    virtual void processEvents() = 0;
    // Centres the view on a map point in the project's stored coordinates.
    virtual void jumpTo(double x, double y) = 0;
    // The map point at the centre of the map control; not finite when the view has none.
    virtual std::pair<double, double> viewCentre() const = 0;
    // The status bar's zoom panel.
    virtual void setZoomText(const std::string& text) = 0;
    // An icon file that exists: the window icon and the layer tree's root picture.
    virtual void setProjectIcon(const std::string& path) = 0;

    // Puts a project file's view on the window: caption, scale bar, flags and zoom, then
    // the window shown and, once it has its size, moved to the centre; the zoom panel
    // and the icon last.
    virtual void showProject(const ProjectView& view);
};

}  // namespace dorn
