// The editing modes: a datum is copied into the control's one EditState, shown as a red
// overlay object while the stored datum is hidden (line tag -1), changed on the copy by the
// mouse, and written back to the store when the edit ends.

#include <algorithm>


#include "common/rings/polygon_rings.h"
#include "common/text/cp932.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

namespace dorn::mapcontrol {

namespace {

constexpr COLORREF kEditColor = 255;  // pure red

bool sameXY(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y; }

// The list the ring writer makes of the copy's rings, the rings of the list as loaded
// (rings::ChangeRings) each changed into the copy's points tagged with it, in their order;
// points of no ring are left out.
std::vector<Point3> writtenRings(const std::vector<Point3>& loaded, const std::vector<Point3>& pts,
                                 const std::vector<int>& rings) {
    std::vector<Point3> out;
    const std::size_t n = std::min(pts.size(), rings.size());
    std::size_t at = 0;
    int k = 0;
    rings::ChangeRings(std::span<const Point3>(loaded), out, [&](std::span<const Point3>, std::vector<Point3>& into) {
        while (at < n && rings[at] < k) ++at;
        for (; at < n && rings[at] == k; ++at) into.push_back(pts[at]);
        ++k;
    });
    return out;
}

}  // namespace

// ---- events ------------------------------------------------------------------------------

void CKelvra4Ctrl::fireEditor(com::DISPID id, std::int32_t datID, std::int32_t cnt, std::int32_t editType) {
    // Copies: a host handler may start another edit while this one is reported.
    const std::string code = edit_.code;
    const std::int32_t grp = edit_.grpNo;
    fireEvent(id, {com::Variant(text::keptToDisplay(code)), com::Variant(grp), com::Variant(datID), com::Variant(cnt), com::Variant(editType)},
              DIID__DKelvra4Events);
}

// ---- loading and writing back ------------------------------------------------------------

void CKelvra4Ctrl::resetEdit() {
    edit_.pointCount = 0;
    edit_.points.clear();
    edit_.rings.clear();
    edit_.loaded.clear();
    edit_.vertexIndex = -1;
    edit_.pickState = 0;
    edit_.anchored = false;
    edit_.copyMade = false;
    edit_.insertIndex = -1;
}

std::int32_t CKelvra4Ctrl::firstPlaceOf(const std::string& code, std::int32_t grpNo, std::int32_t datID) const {
    std::vector<std::int32_t> places;
    return store_.GetDatumPlaces(code, grpNo, datID, places) > 0 ? places.front() : -1;
}

std::int32_t CKelvra4Ctrl::editCopyCount(const std::string& code, std::int32_t grpNo, std::int32_t place,
                                         bool pick) const {
    DatumInfo info;
    if (!store_.GetDatumInfoAt(code, grpNo, place, info)) return 0;
    if (pick && info.layerType == LTypeCircle && info.pointCount > 0) return 2;
    return info.pointCount;
}

bool CKelvra4Ctrl::loadEditDatum(const std::string& code, std::int32_t grpNo, std::int32_t place, bool pick,
                                 std::int32_t activePointType) {
    LayerEditInfo layer;
    DatumInfo info;
    if (!store_.GetLayerEditInfo(code, layer) || !store_.GetDatumInfoAt(code, grpNo, place, info)) return false;
    std::vector<double> xs, ys, zs;
    store_.GetDatumPointsAt(code, grpNo, place, xs, ys, &zs);

    edit_.points.clear();
    if (pick && info.layerType == LTypeCircle && !xs.empty()) {
        // Centre and a point on the rim, so that moving the second point changes the radius.
        const double r = zs[0];
        edit_.points.push_back({xs[0], ys[0], r});
        edit_.points.push_back({xs[0] + r, ys[0], 0.0});
    } else {
        edit_.points.reserve(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) edit_.points.push_back({xs[i], ys[i], zs[i]});
    }
    edit_.rings.clear();
    edit_.loaded.clear();
    if (info.layerType == LTypePolygon) {
        edit_.loaded = edit_.points;
        std::vector<std::pair<int, int>> rings;
        rings::PolygonRingsOfPoints(edit_.points, rings);
        edit_.rings.assign(edit_.points.size(), -1);
        for (std::size_t k = 0; k < rings.size(); ++k)
            std::fill(edit_.rings.begin() + rings[k].first, edit_.rings.begin() + rings[k].second, static_cast<int>(k));
    }
    edit_.overlayId = store_.AddOverlayObject(info.layerType, 1, kEditColor, 0);
    for (const Point3& p : edit_.points) store_.AddOverlayPoint(edit_.overlayId, p.x, p.y);

    edit_.pointCount = edit_.loadedCount = static_cast<std::int32_t>(edit_.points.size());
    edit_.pickState = 1;
    edit_.vertexIndex = -1;
    edit_.layerType = info.layerType;
    edit_.code = code;
    edit_.grpNo = grpNo;
    edit_.datID = store_.GetDatumIdAt(code, grpNo, place);
    edit_.place = place;
    edit_.savedLineTag = info.lineTag;
    edit_.insertIndex = -1;
    store_.activePointType = activePointType;
    store_.SetOverlayActive(edit_.overlayId, 1);
    store_.SetDatumInfoAt(code, grpNo, place, -1, info.active == 1 ? 1 : 0);
    return true;
}

void CKelvra4Ctrl::writeBackEdit() {
    if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
    edit_.overlayId = -1;
    store_.SetDatumInfoAt(edit_.code, edit_.grpNo, edit_.place, edit_.savedLineTag, 0);
}

// The datum gets the points of the edit copy, each with the z it had (new vertices have
// 0), a polygon's ring by ring through the ring writer; a circle is its centre with the
// radius as z.
bool CKelvra4Ctrl::storeEditCopy() {
    const std::string& code = edit_.code;
    const std::int32_t grp = edit_.grpNo, id = edit_.datID, place = edit_.place;
    if (edit_.points.empty()) return false;
    double ox = 0, oy = 0;
    store_.GetDatumGroupOrigin(code, grp, id, ox, oy);
    if (edit_.layerType == LTypeCircle) {
        const Point3& c = edit_.points[0];
        const double r = edit_.points.size() >= 2
                             ? CMapDataStore::Hypot(edit_.points[1].x - c.x, edit_.points[1].y - c.y)
                             : c.z;
        return store_.EditDatumPointAt(code, grp, place, 0, c.x - ox, c.y - oy, r);
    }
    // In the group's frame, where the points are stored and so read.
    std::vector<Point3> pts;
    pts.reserve(edit_.points.size());
    for (const Point3& p : edit_.points) pts.push_back({p.x - ox, p.y - oy, p.z});
    if (edit_.layerType == LTypePolygon) {
        pts = writtenRings(edit_.loaded, pts, edit_.rings);
        if (pts.empty()) return false;
    }
    std::vector<double> xs, ys, zs;
    xs.reserve(pts.size()), ys.reserve(pts.size()), zs.reserve(pts.size());
    for (const Point3& p : pts) xs.push_back(p.x), ys.push_back(p.y), zs.push_back(p.z);
    if (!store_.SetDatumPointsAt(code, grp, place, xs, ys, zs)) return false;
    edit_.pointCount = static_cast<std::int32_t>(pts.size());
    return true;
}

// Removes a vertex from the edit copy; on a polygon the closing point of a ring whose first
// vertex goes follows the ring's new first vertex.
void CKelvra4Ctrl::removeCopyVertex(int index) {
    auto& pts = edit_.points;
    if (index < 0 || index >= static_cast<int>(pts.size())) return;
    const std::size_t i = static_cast<std::size_t>(index);
    if (edit_.layerType == LTypePolygon && edit_.rings.size() == pts.size()) {
        auto& rings = edit_.rings;
        std::size_t last = i;
        while (last + 1 < pts.size() && rings[last + 1] == rings[i]) ++last;
        if ((i == 0 || rings[i - 1] != rings[i]) && last > i + 1 && sameXY(pts[last], pts[i])) {
            pts[last].x = pts[i + 1].x;
            pts[last].y = pts[i + 1].y;
        }
        rings.erase(rings.begin() + index);
    }
    pts.erase(pts.begin() + index);
    edit_.pointCount = static_cast<std::int32_t>(pts.size());
}

// How many points of the copy the ring of the vertex holds (every point, for a figure
// without rings).
int CKelvra4Ctrl::copyRingSize(int index) const {
    if (edit_.rings.size() != edit_.points.size()) return edit_.pointCount;
    const int ring = edit_.rings[static_cast<std::size_t>(index)];
    return static_cast<int>(std::count(edit_.rings.begin(), edit_.rings.end(), ring));
}

bool CKelvra4Ctrl::pickEditDatum(int x, int y, std::string& code, std::int32_t& grpNo, std::int32_t& datID,
                                 std::int32_t& place) {
    const QSize c = clientSize();
    const IntRect client{0, 0, c.width(), c.height()};
    if (store_.PickDataForEdit(x, y, client, 1, view_.viewOriginX, view_.viewOriginY, view_.scrollOffsetX, view_.scrollOffsetY, 0) <= 0) return false;
    int g = 0, at = -1;
    datID = store_.GetFirstActiveDatum(code, g, &at);
    grpNo = g;
    place = at;
    return datID >= 0;
}

// ---- KvrDatEditor and the cancel ---------------------------------------------------------

void CKelvra4Ctrl::dropRunningEdit() {
    if (edit_.pickState == 1 || edit_.pickState == 2)
        store_.SetDatumInfoAt(edit_.code, edit_.grpNo, edit_.place, edit_.savedLineTag, 0);
    if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
    resetEdit();
    edit_.overlayId = -1;
}

std::int32_t CKelvra4Ctrl::KvrDatEditor(const std::string& code, std::int32_t grpNo, std::int32_t datID,
                                        std::int32_t editType) {
    if (runMode_ >= 100) dropRunningEdit();
    LayerEditInfo layer;
    switch (editType) {
    case kRunAddEdit: {
        if (code.empty() || grpNo < 0) return -1;
        DatumInfo existing;
        if (datID > 0 && store_.GetDatumInfoEx(code, grpNo, datID, existing)) return -1;
        if (!store_.GetLayerEditInfo(code, layer)) return -1;
        runMode_ = kRunAdding;
        resetEdit();
        edit_.layerType = layer.type;
        edit_.vertexIndex = 0;
        const int line = layer.type == LTypePolygon ? 1 : layer.lineSize;
        edit_.overlayId = store_.AddOverlayObject(layer.type, line, kEditColor, 0);
        edit_.code = code;
        edit_.grpNo = grpNo;
        edit_.datID = datID;
        edit_.savedLineTag = 0;
        edit_.pointCount = edit_.loadedCount = 0;
        store_.activePointType = 1;
        store_.SetOverlayActive(edit_.overlayId, 1);
        return 0;
    }
    case kRunPointMove:
    case kRunPointAdd:
    case kRunPointDelete:
    case kRunMoveDatum:
    case kRunCopyDatum:
    case kRunDeleteDatum: {
        resetEdit();
        edit_.vertexIndex = 0;
        edit_.overlayId = -1;
        edit_.datID = datID;
        edit_.pointCount = edit_.loadedCount = 0;
        if (!code.empty()) {
            if (!store_.GetLayerEditInfo(code, layer)) return -1;
            edit_.layerType = layer.type;
            edit_.code = code;
            edit_.grpNo = grpNo;
            if (grpNo >= 0 && datID > 0) {
                // A datum named by its id: the first figure of the id.
                std::int32_t place = firstPlaceOf(code, grpNo, datID);
                if (place < 0) return -1;
                if (editType != kRunDeleteDatum) {
                    bool copied = false;
                    if (editType == kRunCopyDatum) {
                        // The copy is made now, so that a cancel deletes the copy and never
                        // the datum the host named.
                        const std::int32_t id = store_.GetFreeDatumId(code, grpNo, 0);
                        if (id < 1 || !store_.DuplicateDatumAt(code, grpNo, place, id)) return -1;
                        place = store_.GetGroupDataCount(code, grpNo) - 1;
                        copied = true;
                    }
                    loadEditDatum(code, grpNo, place, false, 1);
                    edit_.copyMade = copied;
                }
            }
        }
        runMode_ = static_cast<std::int16_t>(editType);
        return 0;
    }
    default:
        return 0;
    }
}

void CKelvra4Ctrl::KvrCancelOrgEdit() {
    if (isEditRunMode(runMode_)) {
        if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
        if (edit_.pickState == 1 || edit_.pickState == 2) {
            store_.SetDatumInfoAt(edit_.code, edit_.grpNo, edit_.place, edit_.savedLineTag, 0);
            // Only a copy that this edit made is deleted.
            if (runMode_ == kRunCopyDatum && edit_.copyMade) store_.DeleteDatumAt(edit_.code, edit_.grpNo, edit_.place);
        }
        resetEdit();
        edit_.overlayId = -1;
        runMode_ = 0;
        fireEditor(DISPID_OnEditorEnd, edit_.datID, 0, kEditNothingStored);
    }
    KvrReDraw();
}

// ---- add ---------------------------------------------------------------------------------

std::int32_t CKelvra4Ctrl::addTargetId() {
    if (store_.FindIndexEntry(edit_.code, edit_.grpNo) < 0)
        DigMemAlloc2(edit_.code, edit_.grpNo, edit_.layerType, "", 9999, 0.0, 0.0);
    return edit_.datID >= 1 ? edit_.datID : store_.GetFreeDatumId(edit_.code, edit_.grpNo, 0);
}

// Stores the clicked points of an add as a new datum and ends the add.
void CKelvra4Ctrl::storeAddedDatum(bool byDoubleClick) {
    const int n = edit_.pointCount;
    const int type = edit_.layerType;
    const bool round = type == LTypeCircle || type == LTypeEllipse;
    // Too few points make no figure: a one-point line or a two-corner polygon is not stored,
    // the add is dropped as by a cancel.
    if ((round && n < 2) || (type == LTypeLine && n < 2) || (type == LTypePolygon && n < 3)) {
        KvrCancelOrgEdit();
        return;
    }
    const std::int32_t id = addTargetId();
    double ox = 0, oy = 0;
    if (const int slot = store_.FindGroupSlot(edit_.code, edit_.grpNo); slot >= 0) {
        ox = store_.group(slot).originX;
        oy = store_.group(slot).originY;
    }
    // A polygon is the ring the clicks draw, put down by the ring writer in the group's frame,
    // where it is stored and read; clicks on fewer than three places bound nothing.
    std::vector<Point3> ring;
    if (type == LTypePolygon) {
        std::vector<Point3> clicked;
        for (const Point3& p : edit_.points) clicked.push_back({p.x - ox, p.y - oy, 0.0});
        rings::AppendRing(ring, std::span<const Point3>(clicked));
        if (ring.empty()) {
            KvrCancelOrgEdit();
            return;
        }
    }
    runMode_ = 0;
    store_.AddDatum(edit_.code, edit_.grpNo, id, 0);
    std::int32_t cnt = n;
    if (round) {
        const Point3& a = edit_.points[0];
        const Point3& b = edit_.points[1];
        if (type == LTypeCircle) {
            store_.AddDatumPoint(edit_.code, edit_.grpNo, id, a.x - ox, a.y - oy, CMapDataStore::Hypot(b.x - a.x, b.y - a.y));
        } else {
            store_.AddDatumPoint(edit_.code, edit_.grpNo, id, a.x - ox, a.y - oy, 0.0);
            store_.AddDatumPoint(edit_.code, edit_.grpNo, id, b.x - ox, b.y - oy, 0.0);
        }
        cnt = 2;
    } else {
        std::vector<double> xs, ys, zs;
        if (type == LTypePolygon) {
            for (const Point3& p : ring) xs.push_back(p.x), ys.push_back(p.y);
        } else {
            for (const Point3& p : edit_.points) xs.push_back(p.x - ox), ys.push_back(p.y - oy);
        }
        zs.assign(xs.size(), 0.0);
        store_.AddDatumEx(edit_.code, edit_.grpNo, id, xs, ys, zs);
        if (byDoubleClick) store_.SetDatumInfoEx(edit_.code, edit_.grpNo, id, 0, 1);
    }
    if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
    edit_.overlayId = -1;
    resetEdit();
    fireEditor(DISPID_OnEditorEnd, id, cnt, kRunAddEdit);
    redrawWindow();
}

void CKelvra4Ctrl::OnAddEdit(std::uint32_t, int x, int y) {
    // RunMode 101 set by the host without KvrDatEditor names no layer to add to.
    if (edit_.code.empty() || edit_.overlayId == -1) return;
    const double mx = mapX(x), my = mapY(y);
    if (edit_.layerType == LTypePoint) {
        fireEditor(DISPID_OnEditorStart, -1, 0, kRunAddEdit);
        const std::int32_t id = addTargetId();
        runMode_ = 0;
        store_.AddDatum(edit_.code, edit_.grpNo, id, 0);
        double ox = 0, oy = 0;
        store_.GetDatumGroupOrigin(edit_.code, edit_.grpNo, id, ox, oy);
        store_.AddDatumPoint(edit_.code, edit_.grpNo, id, mx - ox, my - oy, 0.0);
        if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
        edit_.overlayId = -1;
        resetEdit();
        fireEditor(DISPID_OnEditorEnd, id, 0, kRunAddEdit);
        redrawWindow();
        return;
    }
    store_.AddOverlayPoint(edit_.overlayId, mx, my);
    edit_.points.push_back({mx, my, 0.0});
    edit_.pointCount = static_cast<std::int32_t>(edit_.points.size());
    if (edit_.pointCount == 1) {
        // The stretch to the mouse: the overlay's last point follows the pointer.
        store_.AddOverlayPoint(edit_.overlayId, mx, my);
        fireEditor(DISPID_OnEditorStart, -1, 0, kRunAddEdit);
    }
    if ((edit_.layerType == LTypeCircle || edit_.layerType == LTypeEllipse) && edit_.pointCount == 2)
        storeAddedDatum(false);
}

void CKelvra4Ctrl::finishAdd() {
    if (!edit_.code.empty()) storeAddedDatum(true);
}

// ---- vertex move -------------------------------------------------------------------------

void CKelvra4Ctrl::OnEditPointMove(std::uint32_t, int x, int y) {
    std::string code;
    std::int32_t grp = 0, id = 0, place = -1;
    if (edit_.pickState == 0) {
        if (!pickEditDatum(x, y, code, grp, id, place)) return;
        edit_.code = code;
        edit_.grpNo = grp;
        fireEditor(DISPID_OnEditorStart, id, editCopyCount(code, grp, place, true), kRunPointMove);
        loadEditDatum(code, grp, place, true, 1);
        if (edit_.layerType == LTypePoint) {
            edit_.vertexIndex = 0;
            edit_.pickState = 2;
        }
        redrawWindow();
        return;
    }
    const bool pointLayer = edit_.layerType == LTypePoint;
    if (edit_.pickState == 1) {
        if (pointLayer) {
            // A point loaded by KvrDatEditor: the click grabs its only vertex.
            edit_.vertexIndex = 0;
            edit_.pickState = 2;
            return;
        }
        const int v = hitEditVertex(x, y);
        if (v >= 0) {
            edit_.vertexIndex = v;
            edit_.pickState = 2;
            return;
        }
    } else if (edit_.pickState == 2 && edit_.vertexIndex >= 0 && edit_.vertexIndex < edit_.pointCount) {
        // The grabbed vertex is dropped at the click; a polygon's closing point goes with it.
        const double mx = mapX(x), my = mapY(y);
        Point3& v = edit_.points[edit_.vertexIndex];
        const Point3 old = v;
        if (edit_.layerType == LTypePolygon)
            for (std::size_t j = static_cast<std::size_t>(edit_.vertexIndex) + 1; j < edit_.points.size(); ++j)
                if (sameXY(edit_.points[j], old)) {
                    edit_.points[j].x = mx;
                    edit_.points[j].y = my;
                }
        v.x = mx;
        v.y = my;
        edit_.vertexIndex = -1;
        edit_.pickState = 1;
        if (!pointLayer) return;
    } else {
        return;
    }
    // The click missed every vertex (or dropped a point's vertex): the edit ends.
    finishEdit(kRunPointMove);
}

// ---- vertex add --------------------------------------------------------------------------

// The pick click of the vertex add and delete modes, which take lines and polygons only.
void CKelvra4Ctrl::pickVertexEditDatum(int x, int y) {
    std::string code;
    std::int32_t grp = 0, id = 0, place = -1;
    if (!pickEditDatum(x, y, code, grp, id, place)) return;
    DatumInfo info;
    store_.GetDatumInfoAt(code, grp, place, info);
    if (info.layerType == LTypePoint || info.layerType == LTypeCircle || info.layerType == LTypeEllipse) return;
    edit_.code = code;
    edit_.grpNo = grp;
    fireEditor(DISPID_OnEditorStart, id, editCopyCount(code, grp, place, true), kRunPointMove);
    loadEditDatum(code, grp, place, true, 1);
    redrawWindow();
}

void CKelvra4Ctrl::OnEditPointAdd(std::uint32_t, int x, int y) {
    if (edit_.pickState == 0) {
        pickVertexEditDatum(x, y);
        return;
    }
    // Points, circles and ellipses loaded by KvrDatEditor take no new vertices.
    if (edit_.layerType == LTypePoint || edit_.layerType == LTypeCircle || edit_.layerType == LTypeEllipse) return;
    const double mx = mapX(x), my = mapY(y);
    Point2 a, b;
    int at = edit_.insertIndex;
    if (at < 0) at = findInsertPosition(mx, my, false, a, b);
    if (at >= 0 && at <= edit_.pointCount && store_.InsertOverlayPoint(edit_.overlayId, at, mx, my) > 0) {
        if (edit_.rings.size() == edit_.points.size() && !edit_.rings.empty())
            edit_.rings.insert(edit_.rings.begin() + at, edit_.rings[static_cast<std::size_t>(at > 0 ? at - 1 : 0)]);
        edit_.points.insert(edit_.points.begin() + at, Point3{mx, my, 0.0});
        edit_.pointCount = static_cast<std::int32_t>(edit_.points.size());
        edit_.insertIndex = findInsertPosition(mx, my, false, a, b);
    }
    recomposeWindow();
}

// Stores the edit copy and ends the edit, reporting it as editType.
void CKelvra4Ctrl::finishEdit(std::int32_t editType) {
    writeBackEdit();
    if (storeEditCopy())
        fireEditor(DISPID_OnEditorEnd, edit_.datID, edit_.pointCount, editType);
    else
        fireEditor(DISPID_OnEditorEnd, edit_.datID, 0, kEditNothingStored);
    runMode_ = 0;
    resetEdit();
    redrawWindow();
}

// ---- vertex delete -----------------------------------------------------------------------

void CKelvra4Ctrl::OnEditPointDelete(std::uint32_t, int x, int y) {
    if (edit_.pickState == 0) {
        pickVertexEditDatum(x, y);
        return;
    }
    const int v = hitEditVertex(x, y);
    if (v >= 0) {
        // A line keeps 2 points, a polygon's ring 3 corners and its closing point.
        const bool may = (edit_.layerType == LTypeLine && edit_.pointCount >= 3) ||
                         (edit_.layerType == LTypePolygon && copyRingSize(v) >= 5);
        edit_.vertexIndex = -1;
        if (may && store_.DeleteOverlayPoint(edit_.overlayId, v) >= 0) {
            removeCopyVertex(v);
            redrawWindow();
        }
        return;
    }
    if (edit_.pointCount < edit_.loadedCount) {
        finishEdit(kRunPointDelete);
        return;
    }
    writeBackEdit();
    fireEditor(DISPID_OnEditorEnd, edit_.datID, 0, kEditNothingStored);
    runMode_ = 0;
    resetEdit();
    redrawWindow();
}

// ---- move, copy, delete ------------------------------------------------------------------

void CKelvra4Ctrl::OnMoveDatum(std::uint32_t, int x, int y) {
    const double mx = mapX(x), my = mapY(y);
    if (edit_.pickState == 0) {
        std::string code;
        std::int32_t grp = 0, id = 0, place = -1;
        if (!pickEditDatum(x, y, code, grp, id, place)) return;
        std::int32_t copyId = id;
        if (runMode_ == kRunCopyDatum) {
            // A copy of the figure picked, appended to its group.
            copyId = store_.GetFreeDatumId(code, grp, 0);
            if (store_.DuplicateDatumAt(code, grp, place, copyId)) place = store_.GetGroupDataCount(code, grp) - 1;
        }
        edit_.code = code;
        edit_.grpNo = grp;
        fireEditor(DISPID_OnEditorStart, copyId, editCopyCount(code, grp, place, true), runMode_);
        edit_.moveStart = edit_.moveCurrent = Point2{mx, my};
        loadEditDatum(code, grp, place, true, 0);
        edit_.anchored = true;
        edit_.copyMade = runMode_ == kRunCopyDatum;
        redrawWindow();
        return;
    }
    if (!edit_.anchored) edit_.moveStart = Point2{mx, my};
    edit_.moveCurrent = Point2{mx, my};
    const double dx = edit_.moveCurrent.x - edit_.moveStart.x, dy = edit_.moveCurrent.y - edit_.moveStart.y;
    for (Point3& p : edit_.points) {
        p.x += dx;
        p.y += dy;
    }
    finishEdit(runMode_);
}

void CKelvra4Ctrl::OnCopyDatum(std::uint32_t flags, int x, int y) { OnMoveDatum(flags, x, y); }

void CKelvra4Ctrl::OnDeleteDatum(std::uint32_t, int x, int y) {
    if (edit_.pickState != 0) return;
    std::string code;
    std::int32_t grp = 0, id = 0, place = -1;
    if (!pickEditDatum(x, y, code, grp, id, place)) return;
    edit_.code = code;
    edit_.grpNo = grp;
    edit_.datID = id;
    edit_.place = place;
    fireEditor(DISPID_OnEditorStart, id, editCopyCount(code, grp, place, false), kRunDeleteDatum);
    store_.DeleteDatumAt(code, grp, place);
    runMode_ = 0;
    resetEdit();
    fireEditor(DISPID_OnEditorEnd, id, 0, kRunDeleteDatum);
    redrawWindow();
}

// ---- mouse-move feedback and the Delete key ----------------------------------------------

void CKelvra4Ctrl::editMouseFeedback(std::uint32_t flags, int x, int y) {
    const double mx = mapX(x), my = mapY(y);
    switch (runMode_) {
    case kRunAdding:
        if (edit_.pointCount < 1) return;
        store_.EditOverlayPoint(edit_.overlayId, edit_.pointCount, mx, my);
        recomposeWindow();
        return;
    case kRunPointMove:
    case kRunPointDelete:
        if (runMode_ == kRunPointMove && edit_.pickState == 2) {
            store_.EditOverlayPoint(edit_.overlayId, edit_.vertexIndex, mx, my);
            recomposeWindow();
            return;
        }
        if (edit_.vertexIndex == -1) setControlCursor(hitEditVertex(x, y, true) >= 0 ? 1 : 0);
        return;
    case kRunPointAdd:
        if (edit_.pickState == 1) RubberBand(flags, x, y);
        return;
    case kRunMoveDatum:
    case kRunCopyDatum:
        if (edit_.pickState != 1) return;
        if (!edit_.anchored) {
            edit_.moveStart = edit_.moveCurrent = Point2{mx, my};
            edit_.anchored = true;
        }
        MoveOverlayBy(edit_.overlayId, mx - edit_.moveCurrent.x, my - edit_.moveCurrent.y);
        edit_.moveCurrent = Point2{mx, my};
        recomposeWindow();
        return;
    default:
        return;
    }
}

void CKelvra4Ctrl::editDeleteKey() {
    if (runMode_ != kRunPointMove) return;
    if (edit_.pickState == 1) {
        const std::int32_t id = edit_.datID;
        store_.DeleteDatumAt(edit_.code, edit_.grpNo, edit_.place);
        if (edit_.overlayId != -1) store_.DeleteOverlayObject(edit_.overlayId);
        edit_.overlayId = -1;
        resetEdit();
        fireEditor(DISPID_OnEditorEnd, id, 0, kRunDeleteDatum);
    } else if (edit_.pickState == 2) {
        if (store_.DeleteOverlayPoint(edit_.overlayId, edit_.vertexIndex) >= 0) {
            removeCopyVertex(edit_.vertexIndex);
            edit_.vertexIndex = -1;
            edit_.pickState = 1;
        }
    }
}

}  // namespace dorn::mapcontrol
