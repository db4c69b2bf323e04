#pragma once
// Helpers of the left-button release: the corner order of a dragged rectangle and the
// counter that steps a click through stacked data.

#include <QPoint>

#include <algorithm>

namespace dorn::mapcontrol {

// The first corner gets the smaller x and the smaller y, the second the larger ones.
inline void NormalizeCorners(QPoint& a, QPoint& b) {
    const QPoint lo(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
    const QPoint hi(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
    a = lo;
    b = hi;
}

// The cycle of CMapDataStore::SelectDataAtPoint. The control keeps one, so that two maps
// (or two tests) do not step each other's clicks.
class ClickCycle {
public:
    // At every left-button release in run mode 0: one more when the key state is exactly
    // Shift, else back to 0. Returns the value to pass on.
    int onRelease(bool shiftOnly) {
        value_ = shiftOnly ? value_ + 1 : 0;
        return value_;
    }
    int value() const { return value_; }

private:
    int value_ = 0;
};

}  // namespace dorn::mapcontrol
