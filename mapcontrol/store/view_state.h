#pragma once
// View state: which part of the map is shown and at what scale.
//
// Internal frame: (X, Y) = (x, -y) of a map point, so that Y grows downwards like device y;
// turned by Rotate about (0, 0) and scaled by ScaleX/ScaleY. The view origin and the area
// bounds are internal-frame values.

#include <cstdint>

namespace dorn::mapcontrol {

inline constexpr std::int32_t kMinZoom = 1;
inline constexpr std::int32_t kMaxZoom = 50000000;

// The part of the view state the store holds.
struct StoreViewState {
    std::int32_t initialised = 0;  // 1 once Init has run; drawing waits for it
    double Rotate = 0.0;           // degrees
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    std::int32_t Zoom = 10000;     // scale denominator
    std::int32_t pixelsPerMetre = 0;  // of the current target; drawers use k = pixelsPerMetre / Zoom
    std::int32_t screenDpi = 0;
    std::int32_t targetDpi = 0;
    double dpiRatio = 1.0;            // targetDpi / screenDpi
};

// The part the control holds: view origin, pixel metric and the area the view stays in.
struct ViewFrame {
    double viewOriginX = 0.0;  // internal X of the client area's left edge
    double viewOriginY = 0.0;  // internal Y of its top edge (negated map y)
    // Display pixels per metre (HORZRES * 1000 / HORZSIZE). The screen conversions need it
    // above 0; while it is not, they treat a pixel as no distance rather than divide by 0.
    std::int32_t pixelMetric = 0;
    double AreaLeft = -10000.0;
    double AreaRight = 20000.0;
    double AreaTop = -10000.0;
    double AreaBottom = 20000.0;
    double scrollOffsetX = 0.0;  // pending sub-pixel part of scrolls, in pixels
    double scrollOffsetY = 0.0;

    // Map units covered by n client pixels at the given zoom.
    double pixelsToMap(double n, std::int32_t zoom) const;
    // Client pixel -> map coordinate (not undoing Rotate or the scale factors).
    double GetScreenPosX(double px, std::int32_t zoom) const;
    double GetScreenPosY(double py, std::int32_t zoom) const;
    double GetScreenPosXEx(double px, double geoX, std::int32_t zoom) const;
    double GetScreenPosYEx(double py, double geoY, std::int32_t zoom) const;
    // Map -> client pixel for an unrotated, unscaled view, rounded as the drawing does.
    std::int32_t MapToScreenX(double x, std::int32_t zoom) const;
    std::int32_t MapToScreenY(double y, std::int32_t zoom) const;

    struct ScrollResult {
        int result = 0;      // 0 refused, 1 done
        bool moved = false;  // false: the origin did not change (the caller redraws in full)
        double oldX = 0.0;   // origin before the scroll, for the scroll repaint
        double oldY = 0.0;
    };
    // Moves the view origin by (dx, dy) in the internal frame, kept inside the area. The
    // client area is clientWidth x clientHeight pixels. Repainting is the caller's.
    ScrollResult ScrollBy(double dx, double dy, int clientWidth, int clientHeight, std::int32_t zoom);

    // Moves the origin so that the view centre stays put when the zoom changes from
    // oldZoom to newZoom; returns newZoom clamped to 1..50,000,000.
    std::int32_t ZoomKeepingCentre(std::int32_t oldZoom, std::int32_t newZoom, int clientWidth,
                                   int clientHeight);
};

}  // namespace dorn::mapcontrol
