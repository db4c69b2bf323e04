// Selection state, read-outs of one datum, the fit of the view and the culling tests.

#include "mapcontrol/store/map_data_store.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dorn::mapcontrol {

// Answers questions about stored data and changes their selection marks, without drawing or hit
// testing. The selection is nothing but the active field of each datum, reached by walking pairs_,
// which joins a layer slot to a group slot. Read-outs come in two forms, by datum id and by place
// in the group, and both end in one shared helper that works on a slot and a place. Points are
// stored relative to their group's origin, so read-outs add it back. The last part holds stateless
// pixel tests that decide whether a shape can appear in either of two rectangles.
int CMapDataStore::GetFirstActiveDatum(std::string& code, int& grpNo, int* place) const {
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!layers_[p.layer].active) continue;
        const GroupRecord& g = groups_[p.group];
        for (std::size_t k = 0; k < g.data.size(); ++k)
            if (g.data[k].active == 1) {
                code = g.code;
                grpNo = g.grpNo;
                if (place) *place = static_cast<int>(k);
                return g.data[k].datID;
            }
    }
    code.clear();
    return -1;
}

int CMapDataStore::ResetAllActive() {
    int cleared = 0;
    for (int i = 0; i < indexCount_; ++i) {
        const IndexPair& p = pairs_[i];
        // Marks in layers that are not active are left alone, so they can survive a reset and are
        // not part of the returned count.
        if (!layers_[p.layer].active) continue;
        for (DatumRecord& d : groups_[p.group].data)
            if (d.active != 0) {
                d.active = 0;
                ++cleared;
            }
    }
    return cleared;
}

bool CMapDataStore::SetActiveDatum(std::string_view code, int grpNo, int datID) {
    // The layer must be active, or the datum would get a mark that ResetAllActive cannot clear.
    // Other marks stay, so calling this repeatedly builds up a selection.
    const int l = FindLayer(code);
    if (l < 0 || !layers_[l].active) return false;
    DatumRecord* d = findDatumMutable(code, grpNo, datID, false);
    if (!d) return false;
    d->active = 1;
    return true;
}

int CMapDataStore::CountActiveData() const {
    int n = 0;
    for (int i = 0; i < indexCount_; ++i) {
        const IndexPair& p = pairs_[i];
        const LayerRecord& l = layers_[p.layer];
        const GroupRecord& g = groups_[p.group];
        // A mark counts only if its layer is shown and active and its group is in view.
        // GetActiveData uses the same filter, so the two agree on the number as long as nothing
        // changes between the calls.
        if (!l.display || !l.active || !g.inView) continue;
        for (const DatumRecord& d : g.data)
            if (d.active != 0) ++n;
    }
    return n;
}

int CMapDataStore::GetActiveData(std::vector<std::string>& codes, std::vector<std::int32_t>& grpNos,
                                 std::vector<std::int32_t>& datIDs, std::vector<std::int32_t>* places) const {
    int n = 0;
    for (int i = 0; i < indexCount_; ++i) {
        const IndexPair& p = pairs_[i];
        const LayerRecord& l = layers_[p.layer];
        const GroupRecord& g = groups_[p.group];
        if (!l.display || !l.active || !g.inView) continue;
        for (std::size_t k = 0; k < g.data.size(); ++k)
            if (g.data[k].active != 0) {
                // The results are appended, and the vectors are not cleared first: a caller that
                // reuses them keeps the older entries, while the returned n counts just the new
                // ones. The vectors grow in step, so one index describes one datum in all of them.
                codes.push_back(g.code);
                grpNos.push_back(g.grpNo);
                datIDs.push_back(g.data[k].datID);
                if (places) places->push_back(static_cast<std::int32_t>(k));
                ++n;
            }
    }
    return n;
}

int CMapDataStore::GetDatumPlaces(std::string_view code, int grpNo, int datID, std::vector<std::int32_t>& places) const {
    // Cleared before the lookups, so an unknown group or id gives an empty list and 0, never the
    // places of an earlier call.
    places.clear();
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return 0;
    const GroupRecord& g = groups_[slot];
    const int first = g.ids.first(g.data, datID);
    if (first < 0) return 0;
    // Figures of other ids may stand between an id's first and last.
    const int last = g.ids.last(g.data, datID);
    // With the ids 7, 9, 7 in a group, id 7 has first 0 and last 2; the test of datID drops place
    // 1 and the result is 0 and 2.
    for (int k = first; k <= last; ++k)
        if (g.data[static_cast<std::size_t>(k)].datID == datID) places.push_back(k);
    return static_cast<int>(places.size());
}

bool CMapDataStore::SetDatumActiveAt(std::string_view code, int grpNo, int place, int active) {
    const int l = FindLayer(code);
    if (l < 0 || !layers_[l].active) return false;
    DatumRecord* d = datumAt(FindGroupSlot(code, grpNo), place);
    if (!d) return false;
    // Values other than 1 clear the mark, so 0 and 2 both deselect the datum.
    d->active = active == 1 ? 1 : 0;
    return true;
}

bool CMapDataStore::LocateDatum(int datID, std::string_view code, int grpNo, int activate, double& x, double& y) {
    // The reset happens before the lookup, so a failed search with activate 1 still leaves the
    // earlier selection cleared.
    if (activate == 1) ResetAllActive();
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    const GroupRecord& g = groups_[slot];
    DatumRecord* d = datumIn(slot, datID, false);
    if (!d) {
        x = y = 0.0;
        return false;
    }
    // Without points there is no centre; jumping to 0/0 would put the view at NaN.
    if (d->points.empty()) return false;
    // The mark takes the value of activate itself: a call with 0 also deselects the datum it
    // locates.
    d->active = static_cast<std::uint8_t>(activate);
    double sx = 0.0, sy = 0.0;
    for (const Point3& p : d->points) {
        sx += p.x + g.originX;
        sy += p.y + g.originY;
    }
    // The centre is the plain mean of the stored vertices, not the centre of the area. Points 0/0
    // and 10/20 in a group with origin 100/100 give 105/110. A closing vertex that repeats the
    // first one counts twice.
    x = sx / static_cast<double>(d->points.size());
    y = sy / static_cast<double>(d->points.size());
    return true;
}

bool CMapDataStore::GetDatumPointsEx(int datID, std::string_view code, int grpNo, std::vector<double>& px,
                                     std::vector<double>& py, std::vector<double>* pz) const {
    const int slot = FindGroupSlot(code, grpNo);
    // The id is turned into a place first, so that both ways of naming a datum share pointsIn.
    // Lookup results are passed on untested; failure is decided there.
    return pointsIn(slot, placeOf(slot, datID, false), px, py, pz);
}

bool CMapDataStore::GetDatumPointsAt(std::string_view code, int grpNo, int place, std::vector<double>& px,
                                     std::vector<double>& py, std::vector<double>* pz) const {
    return pointsIn(FindGroupSlot(code, grpNo), place, px, py, pz);
}

bool CMapDataStore::pointsIn(int slot, int place, std::vector<double>& px, std::vector<double>& py,
                             std::vector<double>* pz) const {
    // This is the one failure test for both callers. It comes before the resizes, so on false the
    // output vectors keep their old contents.
    const DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    const GroupRecord& g = groups_[slot];
    const auto& pts = d->points;
    // The outputs are resized, not appended to, and a datum without points gives empty vectors and
    // true.
    px.resize(pts.size());
    py.resize(pts.size());
    if (pz) pz->resize(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        px[i] = pts[i].x + g.originX;
        py[i] = pts[i].y + g.originY;
        if (pz) (*pz)[i] = pts[i].z;
    }
    return true;
}

bool CMapDataStore::GetDatumPoints(int datID, std::string_view code, int grpNo, std::vector<double>& px,
                                   std::vector<double>& py) const {
    return GetDatumPointsEx(datID, code, grpNo, px, py, nullptr);
}

bool CMapDataStore::GetDatumInfoEx(std::string_view code, int grpNo, int datID, DatumInfo& out) const {
    const int slot = FindGroupSlot(code, grpNo);
    return infoIn(slot, placeOf(slot, datID, false), out);
}

bool CMapDataStore::GetDatumInfoAt(std::string_view code, int grpNo, int place, DatumInfo& out) const {
    return infoIn(FindGroupSlot(code, grpNo), place, out);
}

bool CMapDataStore::infoIn(int slot, int place, DatumInfo& out) const {
    // As in pointsIn, the null test comes before the first write, so out is unchanged when the
    // datum is not found.
    const DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    out.layerType = groupLayerType(slot);
    out.lineTag = d->lineTag;
    out.pointCount = d->pointCount();
    out.active = d->active != 0 ? 1 : 0;
    return true;
}

bool CMapDataStore::SetDatumInfoEx(std::string_view code, int grpNo, int datID, int lineTag, int active) {
    const int slot = FindGroupSlot(code, grpNo);
    return setInfoIn(slot, placeOf(slot, datID, false), lineTag, active);
}

bool CMapDataStore::SetDatumInfoAt(std::string_view code, int grpNo, int place, int lineTag, int active) {
    return setInfoIn(FindGroupSlot(code, grpNo), place, lineTag, active);
}

bool CMapDataStore::setInfoIn(int slot, int place, int lineTag, int active) {
    DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    d->lineTag = lineTag;
    // Only 1 selects; other values deselect. Both fields are written on each call, so a caller
    // that wants to change one must pass the current value of the other.
    d->active = active == 1 ? 1 : 0;
    return true;
}

bool CMapDataStore::GetDatumGroupOrigin(std::string_view code, int grpNo, int datID, double& x, double& y) const {
    // Zeroed up front, so a failed lookup gives 0/0 along with false; a true result may also be
    // 0/0, which makes the return value the only sign of failure.
    x = y = 0.0;
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    const GroupRecord& g = groups_[slot];
    if (g.ids.first(g.data, datID) < 0) return false;
    x = g.originX;
    y = g.originY;
    return true;
}

int CMapDataStore::FitExtent(int width, int height, int applyRate, std::int16_t rate, double& cx,
                             double& cy) const {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < indexCount_; ++i) {
        const IndexPair& p = pairs_[i];
        if (p.layer < 0) continue;
        const GroupRecord& g = groups_[p.group];
        if (g.data.empty()) continue;
        // The group's bounds are relative to its origin, so it is added before groups are compared
        // with each other. Hidden layers count too, as neither display nor active is tested here.
        const double l = g.originX + g.minX, b = g.originY + g.minY;
        const double r = g.originX + g.maxX, t = g.originY + g.maxY;
        if (!any) {
            minX = l, minY = b, maxX = r, maxY = t;
            any = true;
        } else {
            minX = std::min(minX, l), minY = std::min(minY, b);
            maxX = std::max(maxX, r), maxY = std::max(maxY, t);
        }
    }
    // Without data the centre is left untouched, so the caller must test for 0 before using cx and
    // cy.
    if (!any) return 0;
    if (applyRate == 1) {
        // The rate is a percentage added on each side, not in total: an extent 200 wide with rate
        // 10 grows by 20 left and right to 240.
        const double dx = std::abs(maxX - minX) * rate / 100.0;
        const double dy = std::abs(maxY - minY) * rate / 100.0;
        minX -= dx, maxX += dx, minY -= dy, maxY += dy;
    }
    const double w = std::abs(maxX - minX), h = std::abs(maxY - minY);
    const double p = view_.pixelsPerMetre;
    // The zoom goes into a 32-bit property whose range is 1..50,000,000.
    auto zoomOf = [](double v) -> long long {
        // Written as a negated comparison so that NaN gives 0 as well. The upper limit is applied
        // before the cast, because converting a double too large for the integer type is
        // undefined.
        if (!(v >= 0.0)) return 0;
        return static_cast<long long>(std::min(v, static_cast<double>(kMaxZoom)));
    };
    // The window's frame takes its first and last pixel on each side, and a point is drawn on
    // the pixel it rounds to: the extent spans at most size - 4 pixels about the centre, so
    // each edge lands at least half a pixel inside the frame. Rounded up, never to nearest,
    // which could make the extent a pixel wider than the window.
    auto across = [](int size) { return static_cast<double>(std::max(1, size - 4)); };
    // For w = 1000, width = 504 and p = 4000 this is 1000 / 500 * 4000 = 8000. A window without
    // width gives 0, which makes the whole result 0.
    const long long zx = width >= 1 ? zoomOf(std::ceil(w / across(width) * p)) : 0;
    const long long zy = height >= 1 ? zoomOf(std::ceil(h / across(height) * p)) : 0;
    cx = minX + w / 2.0;
    cy = minY + h / 2.0;
    // The larger value shows more of the map, so taking the maximum lets both directions fit. An
    // extent with no width or no height gives 0, although cx and cy have been set by then.
    if (zx > 0 && zy > 0) return static_cast<int>(std::max(zx, zy));
    return 0;
}

// ---- culling tests ----

namespace {
IntRect normalised(const IntRect& r) {
    return IntRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

bool inside(const IntRect& r, long long x, long long y) {
    // The right and bottom edges are outside, as pixel rectangles end before them. Subtracting in
    // 64 bits keeps the smallest 32-bit edge from overflowing.
    return x >= r.left && x <= static_cast<long long>(r.right) - 1 && y >= r.top &&
           y <= static_cast<long long>(r.bottom) - 1;
}

// 64-bit products: screen coordinates far outside the view must not overflow.
bool segmentHitsRect(const ScreenPoint& a, const ScreenPoint& b, const IntRect& r, int& sides) {
    const long long x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    const long long L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (inside(r, x0, y0) || inside(r, x1, y1)) return true;
    // Records the sides that the start point lies beyond, added up over the whole polyline. The
    // caller uses the sum to find outlines that run around the rectangle.
    if (x0 < L) sides |= 1;
    if (x0 > R) sides |= 2;
    if (y0 < T) sides |= 4;
    if (y0 > B) sides |= 8;
    // Both ends beyond the same side means that the segment cannot touch the rectangle. What
    // remains may cross it or pass a corner.
    if ((x0 < L && x1 < L) || (x0 > R && x1 > R) || (y0 < T && y1 < T) || (y0 > B && y1 > B)) return false;
    const long long dx = x0 - x1, dy = y0 - y1;
    // An upright or level segment that passed the test above must cross the rectangle. Returning
    // here also keeps the divisions below from dividing by zero.
    if (dx == 0 || dy == 0) return true;
    auto inX = [&](long long v) { return v >= L && v <= R; };
    auto inY = [&](long long v) { return v >= T && v <= B; };
    // Computes where the line meets the top and bottom edges, then the left and right ones. With a
    // = 0/10, b = 20/-10 and a rectangle from 8/0 to 12/6, the top edge gives (0 - 10) * -20 / 20
    // + 0 = 10, which lies within 8..12, so it is a hit.
    if (inX((T - y0) * dx / dy + x0) || inX((B - y0) * dx / dy + x0)) return true;
    if (inY((L - x0) * dy / dx + y0) || inY((R - x0) * dy / dx + y0)) return true;
    return false;
}
}  // namespace

bool CMapDataStore::RectsMatch(const IntRect& r1, const IntRect& r2) {
    auto agree = [](std::int32_t a, std::int32_t b) {
        long long ratio;
        // The smaller value is divided by the larger, and 0.01 is added before truncating, so
        // positive edges agree when they differ by about one percent at most: 199 and 200 give
        // 1.005 and agree, 190 and 200 give 0.96 and do not. The zero tests avoid a division by
        // zero.
        if (a >= b)
            ratio = a == 0 ? 1 : static_cast<long long>(static_cast<double>(b) / a + 0.01);
        else
            ratio = b == 0 ? 1 : static_cast<long long>(static_cast<double>(a) / b + 0.01);
        return ratio == 1;
    };
    return agree(r1.left, r2.left) && agree(r1.top, r2.top) && agree(r1.right, r2.right) &&
           agree(r1.bottom, r2.bottom);
}

bool CMapDataStore::PolylineHitsRects(std::span<const ScreenPoint> points, const IntRect& rectA,
                                      const IntRect& rectB) {
    const IntRect a = normalised(rectA), b = normalised(rectB);
    // A single point has no segment and is tested against rectA only. An empty span skips the loop
    // and gives false.
    if (points.size() == 1) return inside(a, points[0].x, points[0].y);
    int sidesA = 0, sidesB = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (segmentHitsRect(points[i], points[i + 1], a, sidesA)) return true;
        if (segmentHitsRect(points[i], points[i + 1], b, sidesB)) return true;
    }
    // 15 means that segment starts were found beyond all four sides, as with an outline enclosing
    // the rectangle without an edge in it. This is a culling test, so it may also keep a shape
    // that merely passes around a corner.
    return sidesA == 15 || sidesB == 15;
}

bool CMapDataStore::ShapeRectVisible(const IntRect& shape, const IntRect& rectA, const IntRect& rectB) {
    const IntRect s = normalised(shape), a = normalised(rectA), b = normalised(rectB);
    auto meets = [](const IntRect& p, const IntRect& q) {
        // The comparisons are strict: rectangles that only share an edge do not overlap.
        return std::max(p.left, q.left) < std::min(p.right, q.right) &&
               std::max(p.top, q.top) < std::min(p.bottom, q.bottom);
    };
    if (meets(s, a) || meets(s, b)) return true;
    return RectsMatch(s, a) || RectsMatch(s, b);
}

}  // namespace dorn::mapcontrol
