#pragma once
// The hover hint of run mode 0: when the pointer rests on one pixel for one to two seconds,
// the datum under it is named once (OnHintStart).
//
// The control's mouse-move handler calls arm() for a move that arms (armsOn) and starts
// timer 2 at 10 ms; a move to another pixel, a move with the right button alone and a wheel
// step stop the timer. Each tick calls tick() and stops the timer when it says so, raising
// OnHintStart(datID, code, grpNo, cursor x, cursor y in screen coordinates) when it fires.

#include <QPoint>

#include <cstdint>
#include <string>

#include "mapcontrol/store/map_data_store.h"

namespace dorn::mapcontrol {

class HoverHint {
public:
    // Key flags as the handlers compare them: left button only 1, right button only 2.
    static bool armsOn(int runMode, int keyFlags) { return runMode == 0 && keyFlags != 1 && keyFlags != 2; }
    static std::int64_t nowSeconds();

    // Remembers the pixel (client coordinates) and the time of an arming move.
    void arm(QPoint pixel, std::int64_t seconds) {
        point_ = pixel;
        time_ = seconds;
    }
    QPoint point() const { return point_; }
    std::int64_t time() const { return time_; }

    struct Tick {
        bool stop = false;  // stop timer 2
        bool fire = false;  // raise OnHintStart with the three values below
        std::int32_t datID = -1;
        std::string code;
        std::int32_t grpNo = 0;
    };
    // One tick of timer 2. cursorOnPoint: the cursor, compared in screen coordinates, is
    // still on the remembered pixel. client: the client rectangle; view: the view origin
    // and pending scroll offset of the last drawing.
    Tick tick(CMapDataStore& store, bool cursorOnPoint, std::int64_t seconds, const IntRect& client,
              const ViewFrame& view) const;

private:
    QPoint point_;
    std::int64_t time_ = 0;
};

}  // namespace dorn::mapcontrol
