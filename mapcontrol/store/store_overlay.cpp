// Overlay objects: free shapes drawn above all layers.

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <new>

namespace dorn::mapcontrol {

// Keeps the list of overlay objects and edits their style, text and points in place. An object is
// named by an id of 1 or more, which each call looks up again with a linear scan. Writers reach
// the record through overlayMutable, and adding or deleting an object can move the records in
// memory. An unknown id leaves the list unchanged; methods that report it return 0 or -1,
// depending on the method.
const OverlayRecord* CMapDataStore::findOverlay(int ID) const {
    if (ID < 1) return nullptr;
    for (const OverlayRecord& o : overlays_)
        if (o.ID == ID) return &o;
    return nullptr;
}

// Dropping const is well defined because this method is non-const, so the record lies in a
// modifiable vector. The pointer holds only until overlays_ gains or loses an element.
OverlayRecord* CMapDataStore::overlayMutable(int ID) { return const_cast<OverlayRecord*>(findOverlay(ID)); }

int CMapDataStore::AddOverlayObject(int type, int line, COLORREF color, int fill) {
    // One above the largest id in use: the same as count + 1 until something is deleted,
    // and never an id that an existing object still has.
    std::int32_t id = 0;
    for (const OverlayRecord& o : overlays_) id = std::max(id, o.ID);
    OverlayRecord o;
    // With ids 1, 2, 3 and object 2 deleted, the next id is 4; with object 3 deleted instead, 3 is
    // given out again.
    o.ID = id + 1;
    o.type = type;
    o.line = static_cast<std::int16_t>(line);
    o.color = color;
    o.fillMode = fill == 1 ? 1 : 0;
    try {
        overlays_.push_back(std::move(o));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return id + 1;
}

int CMapDataStore::EditOverlayObject(int ID, int type, int line, COLORREF color, int fill) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return 0;
    o->type = type;
    o->line = static_cast<std::int16_t>(line);
    o->color = color;
    o->fillMode = fill == 1 ? 1 : 0;
    return 1;
}

int CMapDataStore::GetOverlayObject(int ID, OverlayInfo& out) const {
    const OverlayRecord* o = findOverlay(ID);
    // -1 marks an unknown id because 0 is a valid result, the count of an object without points.
    if (!o) return -1;
    out.type = static_cast<std::int16_t>(o->type);
    out.line = o->line;
    out.color = o->color;
    out.fillMode = o->fillMode;
    return o->pointCount();
}

int CMapDataStore::GetOverlayIdAt(int pos) const {
    // pos is a place in the list, not an id, and deleting an object shifts the places of those
    // after it.
    if (pos < 0 || pos >= overlayCount()) return -1;
    return overlays_[pos].ID;
}

int CMapDataStore::GetOverlayActive(int ID) const {
    const OverlayRecord* o = findOverlay(ID);
    return o ? o->active : 0;
}

void CMapDataStore::SetOverlayActive(int ID, int value) {
    if (OverlayRecord* o = overlayMutable(ID)) o->active = value == 1 ? 1 : 0;
}

int CMapDataStore::SetOverlayText(int ID, std::string_view text, double x, double y, int size, COLORREF color,
                                  int fill) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o || text.empty()) return 0;
    try {
        // The copy comes before the other fields, so a failed allocation leaves the old text,
        // position and style as they were.
        o->text = std::string(text);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    o->textX = x;
    o->textY = y;
    o->textSize = size;
    o->textColor = color;
    o->textFill = fill;
    return 1;
}

int CMapDataStore::AddOverlayPoint(int ID, double x, double y) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    // An object of type point holds one point at most; a second is refused with -1.
    if (o->type == LTypePoint && !o->points.empty()) return -1;
    try {
        o->points.push_back(Point2{x, y});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return o->pointCount();
}

int CMapDataStore::InsertOverlayPoint(int ID, int idx, double x, double y) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    // idx may equal the count, which appends; insertion goes before the point now at idx.
    if (idx < 0 || idx > o->pointCount()) return -1;
    if (o->type == LTypePoint && !o->points.empty()) return -1;
    try {
        o->points.insert(o->points.begin() + idx, Point2{x, y});
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return o->pointCount();
}

int CMapDataStore::DeleteOverlayPoint(int ID, int idx) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    if (idx < 0 || idx >= o->pointCount()) return -1;
    if (o->type == LTypePoint && !o->points.empty()) return -1;
    auto& pts = o->points;
    // With ring A B C A, deleting index 0 first turns the last A into B, and the erase then leaves
    // B C B. The bound on idx makes sure that a next point exists to copy.
    if (o->type == LTypePolygon && idx + 1 < o->pointCount()) {
        // Keep the ring closed: the closing copy of the removed point becomes the next one.
        for (int j = idx + 1; j < o->pointCount(); ++j)
            if (pts[j].x == pts[idx].x && pts[j].y == pts[idx].y) {
                pts[j] = pts[idx + 1];
                break;
            }
    }
    pts.erase(pts.begin() + idx);
    if (pts.empty()) pts = {};
    return o->pointCount();
}

int CMapDataStore::EditOverlayPoint(int ID, int idx, double x, double y) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    if (idx < 0 || idx >= o->pointCount()) return -2;
    auto& pts = o->points;
    if (o->type == LTypePolygon) {
        // The search compares with the old coordinates, so it must run before pts[idx] is
        // overwritten. Moving index 0 of A B C A to D gives D B C D.
        for (int j = idx + 1; j < o->pointCount(); ++j)
            if (pts[j].x == pts[idx].x && pts[j].y == pts[idx].y) {
                pts[j] = Point2{x, y};
                break;
            }
    }
    pts[idx] = Point2{x, y};
    return 0;
}

int CMapDataStore::MoveOverlayObject(int ID, double dx, double dy) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    for (Point2& p : o->points) {
        p.x += dx;
        p.y += dy;
    }
    return 0;
}

int CMapDataStore::DeleteOverlayObject(int ID) {
    OverlayRecord* o = overlayMutable(ID);
    if (!o) return -1;
    // The pointer's distance from the start of the vector is the index to erase.
    overlays_.erase(overlays_.begin() + (o - overlays_.data()));
    if (overlays_.empty()) overlays_ = {};
    return 0;
}

}  // namespace dorn::mapcontrol
