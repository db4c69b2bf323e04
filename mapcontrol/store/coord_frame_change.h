#pragma once
// Frame change of everything loaded: from the mesh-local frame into plane rectangular
// coordinates of one zone (x = easting, y = northing) and back.
//
// The switch converts the stored coordinates in place and keeps each mesh-frame value in the
// records' kept fields; switching back puts the kept values back, so unchanged data return
// bit for bit. Only groups reached through the drawing order are converted.
//
// - A group with an origin holds its values relative to it. They are converted as the
//   absolute positions origin + value and stored relative to the converted origin; an origin
//   of exactly (0, 0) stays (0, 0).
// - Restoring takes a kept value only while the stored value is still what the switch made
//   of it. Anything added, moved or edited in the plane frame (and every value without a
//   kept copy) is converted back exactly instead.
// - A datum rectangle that still holds the "no points" marker keeps it.
//
// CFrameChange holds the control's frame mode and zone, both 0 at first. Bad modes and
// zones outside 1 to 19 are refused and change nothing.

#include <cstdint>

#include "mapcontrol/store/map_data_store.h"

namespace dorn::mapcontrol {

class CFrameChange {
public:
    explicit CFrameChange(CMapDataStore& store) : store_(store) {}

    std::int32_t frameMode() const { return frameMode_; }  // 0 mesh frame, 1 plane frame
    std::int16_t frameZone() const { return frameZone_; }  // 1..19 in the plane frame, else 0

    // Converts all loaded data into the plane frame of the zone. False, changing nothing,
    // when the zone is outside 1..19 or the data are in the plane frame already.
    bool ConvertToPlaneFrame(int zone);
    // Back to the mesh frame. False when the data are not in the plane frame.
    bool RestoreMeshFrame();

    // The whole switch of ChgGeoFrame(framemode, coorltype) up to the re-centring: framemode
    // 1 to the plane frame of zone coorltype, 0 back to the mesh frame. Converts the data and
    // the view origin and gives the centre the caller jumps to (which also redraws). The
    // client area is clientWidth x clientHeight pixels. False, changing nothing, when
    // framemode is already in force or is neither 0 nor 1, or when the zone is outside 1..19.
    bool ChgGeoFrame(int framemode, int coorltype, ViewFrame& view, int clientWidth, int clientHeight,
                     double& centreX, double& centreY);

private:
    CMapDataStore& store_;
    std::int32_t frameMode_ = 0;
    std::int16_t frameZone_ = 0;
};

}  // namespace dorn::mapcontrol
