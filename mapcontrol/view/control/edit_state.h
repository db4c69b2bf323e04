#pragma once
// The one edit of a control: the datum being edited, its working copy of points and the
// overlay object that shows the copy while the stored datum is hidden.

#include <cstdint>
#include <string>
#include <vector>

#include "mapcontrol/store/store_types.h"

namespace dorn::mapcontrol {

// Run modes of the editing (RunMode values).
enum EditRunMode : std::int16_t {
    kRunAddEdit = 100,  // what hosts pass to start an add; the add itself runs as 101
    kRunAdding = 101,
    kRunPointMove = 200,
    kRunPointAdd = 210,
    kRunPointDelete = 220,
    kRunMoveDatum = 250,
    kRunCopyDatum = 260,
    kRunDeleteDatum = 300,
};

// editType of an OnEditorEnd that stored nothing.
inline constexpr std::int32_t kEditNothingStored = 999;

constexpr bool isEditRunMode(int mode) {
    return mode == kRunAdding || mode == kRunPointMove || mode == kRunPointAdd || mode == kRunPointDelete ||
           mode == kRunMoveDatum || mode == kRunCopyDatum || mode == kRunDeleteDatum;
}

struct EditState {
    std::int32_t pickState = 0;  // 0 nothing loaded, 1 loaded, 2 a vertex grabbed
    std::int32_t layerType = 0;
    std::int32_t vertexIndex = -1;
    std::int32_t overlayId = -1;
    std::string code;
    std::int32_t grpNo = 0;
    std::int32_t datID = 0;
    // The datum's place in its group: an id may name several figures, and the edit is of the
    // one picked (or, started by KvrDatEditor with an id, the first of the id).
    std::int32_t place = -1;
    std::int32_t savedLineTag = 0;
    std::int32_t pointCount = 0;
    std::int32_t loadedCount = 0;
    Point2 moveStart;
    Point2 moveCurrent;
    // Map units with the group origin included. z is kept from the stored points, so that
    // writing the copy back keeps elevations; the copy grows with the datum.
    std::vector<Point3> points;
    // A polygon's: the ring each point of the copy belongs to, as the ring rule read them at
    // the load (-1 for points of no ring), and a new vertex to its neighbour's; the copy is
    // written back ring by ring, over the rings of the list as it was loaded.
    std::vector<int> rings;
    std::vector<Point3> loaded;

    // A move or copy started without a pick click has no anchor yet; the pointer's first
    // position gives it.
    bool anchored = false;
    // The datum under edit is a copy that this edit made: a cancel deletes it.
    bool copyMade = false;
    // Insertion position of the vertex-add mode, kept between the rubber band and the click.
    std::int32_t insertIndex = -1;
};

}  // namespace dorn::mapcontrol
