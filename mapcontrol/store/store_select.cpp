// Hit tests of the map data on the geometry as last drawn: click and rectangle selection,
// the editing modes' pick, the hover hint and the nearest stored vertex.

#include "mapcontrol/store/map_data_store.h"
#include "common/rings/polygon_rings.h"
#include "mapcontrol/store/pixel_regions.h"
#include "mapcontrol/store/pixel_transform.h"

#include <algorithm>
#include <cmath>

namespace dorn::mapcontrol {

namespace {

// Data that the drawers pass over without drawing them: what was not drawn cannot be hit,
// although the visibility pass marked it drawn.
bool passedOverByTag(const CMapDataStore& s, const LayerRecord& L, const DatumRecord& d) {
    if (d.lineTag == -1) return true;
    // Tag -1 hides a datum in either mode; positive tags hide it only while lineTagMode is 1. Tag
    // 0 never does.
    if (s.lineTagMode != 1 || d.lineTag <= 0) return false;
    // The picture drawer of a picture layer keeps the others, unless it hands the datum to
    // the symbol drawer for a sub-layer without a picture.
    if (L.type == LTypePoint && L.imgDisplay == 1) {
        // A sub-layer number that is not found gives -1, and the datum then stays with the layer's
        // picture and can be hit.
        const int sub = d.subNo >= 1 ? L.findSubLayer(d.subNo) : -1;
        return sub >= 0 && L.subLayers[sub].imgDisplay != 1;
    }
    return true;
}

bool countsAsDrawn(const CMapDataStore& s, const LayerRecord& L, const DatumRecord& d, int needInView) {
    // Shared by the click, rectangle and hint tests, so they agree on what is on the screen. The
    // test for empty points belongs here because the callers read points[0] without checking
    // again.
    if (d.drawn == 0 || (needInView == 1 && d.inView == 0) || d.points.empty()) return false;
    return !passedOverByTag(s, L, d);
}

// Half-side of a point datum's pick square; false when its sub-layer hides it. The symbol
// kind and size are those the drawing takes: the sub-layer's when it gives the style.
bool pointTolerance(const CMapDataStore& s, const LayerRecord& L, const DatumRecord& d, int u, std::int64_t& t) {
    // The layer's style is the default. It also applies when the datum names a sub-layer that is
    // not found; only a sub-layer that exists replaces kind and size or hides the datum.
    int kind = L.pointType, size = L.lineSize;
    if (d.subNo >= 1) {
        const int sub = L.findSubLayer(d.subNo);
        if (sub >= 0) {
            const SubLayerRecord& sl = L.subLayers[sub];
            if (sl.display == 0) return false;
            kind = sl.pointType;
            size = sl.lineSize;
        }
    }
    // The tolerance grows with the device unit u. With u = 2 and size 9999 it is 12, and kind 12
    // raises it to 48. On false, t is not written.
    t = static_cast<std::int64_t>(u) * (size == 9999 ? 6 : SymbolHalfSize(s.view().Zoom, 1));
    if (kind == 12) t *= 4;
    return true;
}

// Half-size and centre of a point datum's picture (the layer's), from its point's pixel.
void pictureBox(const LayerRecord& L, const DeviceTransform& t, ScreenPoint p, ScreenPoint& c, std::int64_t& w,
                std::int64_t& h) {
    double k = t.k();
    // Limits the scale so that the picture keeps a usable size at extreme zooms. The pick box has
    // to follow the same limits, as it stands for the picture on the screen.
    k = k > L.imgMaxScale ? L.imgMaxScale : k < L.imgMinScale ? L.imgMinScale : k;
    // Half the picture's width in pixels: a bitmap 32 wide with u = 1 and k = 0.5 gives 8.
    w = CMapDataStore::TruncToInt(L.bmWidth * static_cast<double>(t.u()) * k / 2);
    h = CMapDataStore::TruncToInt(L.bmHeight * static_cast<double>(t.u()) * k / 2);
    const std::int64_t cx = p.x, cy = p.y;
    std::int64_t x = cx, y = cy;
    // The position decides which corner of the picture sits on the point. Screen y grows downward,
    // so case 1 puts the upper left corner there, 2 the lower left, 3 the upper right and 4 the
    // lower right. Other values centre the picture on it.
    switch (L.imgPos) {
    case 1: x += w, y += h; break;
    case 2: x += w, y -= h; break;
    case 3: x -= w, y += h; break;
    case 4: x -= w, y -= h; break;
    default: break;
    }
    c = ScreenPoint{CMapDataStore::TruncToInt(static_cast<double>(x)), CMapDataStore::TruncToInt(static_cast<double>(y))};
}

// Stored points (relative to a group's origin) that can land near the pixel under test: a
// segment or an outline wholly beyond one side of this box cannot reach it, so most of them
// are passed over without being projected.
class NearWindow {
public:
    // Pixels that a band, a region test and the rounding of the points can add.
    static constexpr double kReach = 5.0;
    NearWindow(const DeviceTransform& t, int x, int y) {
        // The half pixel aims at the middle of the pixel. If no box can be made, on_ stays false
        // and outside() returns 0 for each point, so nothing is passed over and the tests are
        // merely slower.
        on_ = t.mapBoxAround(x + 0.5, y + 0.5, kReach, x0_, y0_, x1_, y1_);
    }
    void setGroup(const GroupRecord& g) {
        // Moves the box into the group's own coordinates once, so that outside() can compare
        // stored points without adding the origin each time. It must be called for a group before
        // its points are tested.
        gx0_ = x0_ - g.originX, gx1_ = x1_ - g.originX, gy0_ = y0_ - g.originY, gy1_ = y1_ - g.originY;
    }
    // The sides of the box that a point lies beyond, as bits; 0 inside (or without a box).
    int outside(const Point3& p) const {
        if (!on_) return 0;
        // The bits are meant to be combined with AND: a bit left over from several points means
        // that they all lie beyond that one side.
        return (p.x < gx0_ ? 1 : 0) | (p.x > gx1_ ? 2 : 0) | (p.y < gy0_ ? 4 : 0) | (p.y > gy1_ ? 8 : 0);
    }

private:
    bool on_ = false;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
    double gx0_ = 0, gy0_ = 0, gx1_ = 0, gy1_ = 0;
};

// The line test: the bands of the segments that are not wholly beyond one side of the cull
// rectangle.
bool lineHit(int x, int y, const IntRect& cull, const DeviceTransform& t, const NearWindow& near, const GroupRecord& g,
             const DatumRecord& d) {
    const auto& pts = d.points;
    // Needs at least one point, which countsAsDrawn makes sure of. A line with a single point has
    // no segment and is never hit.
    int cp = near.outside(pts[0]);
    bool projected = false;
    ScreenPoint p;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const int cq = near.outside(pts[i]);
        // A shared bit means that both ends lie beyond one side. Codes 1 and 5 share bit 1 and the
        // segment is skipped; codes 1 and 2 share none, because the segment may run right across
        // the box.
        if (cp & cq) {
            cp = cq;
            // After a skip, p no longer belongs to the start of the next segment, so it must be
            // projected afresh.
            projected = false;
            continue;
        }
        // While segments follow each other without a skip, the end of one serves as the start of
        // the next, so each vertex is projected once.
        if (!projected) p = t.toScreen(pts[i - 1].x, pts[i - 1].y, g.originX, g.originY);
        const ScreenPoint q = t.toScreen(pts[i].x, pts[i].y, g.originX, g.originY);
        // A second cull on the projected pixels, this time against the caller's rectangle; a
        // segment wholly beyond one of its sides does not count even if the pixel is near it.
        const bool beyond = (p.y < cull.top && q.y < cull.top) || (p.y > cull.bottom && q.y > cull.bottom) ||
                            (p.x < cull.left && q.x < cull.left) || (p.x > cull.right && q.x > cull.right);
        if (!beyond && regions::inBand(x, y, p, q)) return true;
        p = q;
        projected = true;
        cp = cq;
    }
    return false;
}

// The polygon test: in map units for a polygon 1,001 pixels or more across, else in the
// region of its projected rings.
bool polygonHit(const CMapDataStore& s, int x, int y, const DeviceTransform& t, const NearWindow& near,
                const GroupRecord& g, const DatumRecord& d, std::vector<ScreenPoint>& pts) {
    // Starts with all four side bits and keeps those common to every point. If one is left, the
    // whole outline lies beyond that side. A polygon around the pixel has points on different
    // sides, so its bits cancel to 0 and it is tested further.
    int all = 15;
    for (const Point3& p : d.points) {
        all &= near.outside(p);
        if (!all) break;
    }
    if (all) return false;
    const StoreViewState& v = s.view();
    // The size on screen comes from the stored rectangle, which avoids projecting the points just
    // to choose the method.
    const double w = std::abs(static_cast<double>(d.rect.right) - d.rect.left) * v.ScaleX * t.k();
    const double h = std::abs(static_cast<double>(d.rect.bottom) - d.rect.top) * v.ScaleY * t.k();
    // The larger of width and height decides. With ScaleX 1 and k 0.5, a polygon 2002 map units
    // wide is 1001 pixels and is tested in map units; one 2000 wide is 1000 pixels and, if no
    // taller, goes through the pixel test.
    if (std::max(CMapDataStore::TruncToInt(w), CMapDataStore::TruncToInt(h)) >= 1001) {
        // In map units on the stored points: no pixels are needed, as the box of the drawn
        // outline turns away no point that the test would take.
        const Point2 m = t.toMap(x, y);
        // The origin is taken off the one click point instead of being added to each vertex.
        return CMapDataStore::PointInPolygon(Point3{m.x - g.originX, m.y - g.originY, 0.0}, d.points) == 1;
    }
    // pts is the caller's buffer, used again for each datum of the group so that its memory is not
    // allocated anew. Every element is overwritten below.
    pts.resize(d.points.size());
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        const ScreenPoint p = t.toScreen(d.points[i].x, d.points[i].y, g.originX, g.originY);
        pts[i] = p;
        if (i == 0 || p.x < minX) minX = p.x;
        if (i == 0 || p.x > maxX) maxX = p.x;
        if (i == 0 || p.y < minY) minY = p.y;
        if (i == 0 || p.y > maxY) maxY = p.y;
    }
    // Nothing outside the drawn outline's box (with room for rounding) can be inside.
    if (x < minX - 2 || x > maxX + 2 || y < minY - 2 || y > maxY + 2) return false;
    if (pts.size() < 2) return false;
    // The rings read from the stored points, which tell apart what the pixels round together.
    thread_local std::vector<std::pair<int, int>> rings;
    // The rings vector is kept per thread for the same reason as pts. Its index pairs refer to
    // d.points, and they fit pts as well because both have the same length and order.
    rings::PolygonRingsOfPoints(d.points, rings);
    return regions::inRings(x, y, pts, rings);
}

bool circleHit(const CMapDataStore& s, int x, int y, const DeviceTransform& t, const GroupRecord& g,
               const DatumRecord& d) {
    // A circle has its centre in the first point and its radius in that point's z. The radius is
    // in map units and is scaled to pixels: z = 10 with ScaleX 1 and k = 2 gives 20.5 with the
    // half pixel for rounding.
    const Point3& c = d.points[0];
    const ScreenPoint p = t.toScreen(c.x, c.y, g.originX, g.originY);
    const double r = c.z * s.view().ScaleX * t.k() + 0.5;
    return regions::inEllipse(x, y, CMapDataStore::TruncToInt(p.x - r), CMapDataStore::TruncToInt(p.y - r),
                              CMapDataStore::TruncToInt(p.x + r), CMapDataStore::TruncToInt(p.y + r));
}

bool ellipseHit(int x, int y, const DeviceTransform& t, const GroupRecord& g, const DatumRecord& d) {
    // The two points are opposite corners of the box around the ellipse, so with fewer there is
    // nothing to hit.
    if (d.points.size() < 2) return false;
    const ScreenPoint a = t.toScreen(d.points[0].x, d.points[0].y, g.originX, g.originY);
    const ScreenPoint b = t.toScreen(d.points[1].x, d.points[1].y, g.originX, g.originY);
    return regions::inEllipse(x, y, a.x, a.y, b.x, b.y);
}

bool validPair(const CMapDataStore& s, const IndexPair& p) {
    // The range checks come first because group() is then called with the slot. Callers index
    // layers_ and groups_ right after this test and rely on it.
    return p.group >= 0 && p.layer >= 0 && p.group < s.groupCount() && p.layer < kMaxLayers &&
           s.group(p.group).inUse();
}

}  // namespace

int CMapDataStore::HitDataInGroup(int x, int y, const IntRect& cull, int needInView, double X0, double Y0,
                                  double offX, double offY, int groupSlot, HitList& hits) {
    const int layerSlot = pairLayerOf(groupSlot);
    // A group that belongs to no layer adds nothing, but the return value is still the size of the
    // whole list, including hits from groups tested before.
    if (layerSlot < 0) return static_cast<int>(hits.size());
    GroupRecord& g = groups_[groupSlot];
    const LayerRecord& L = layers_[layerSlot];
    const DeviceTransform t(view_, X0, Y0, offX, offY);
    NearWindow near(t, x, y);
    near.setGroup(g);
    std::vector<ScreenPoint> pts;
    // Runs from the last datum to the first, so hits[0] is the latest in the group.
    // SelectDataAtPoint picks that one on a plain click.
    for (int i = g.dataCount() - 1; i >= 0; --i) {
        DatumRecord& d = g.data[i];
        if (!countsAsDrawn(*this, L, d, needInView)) continue;
        bool hit = false;
        switch (L.type) {
        case LTypePoint: {
            const ScreenPoint p = t.toScreen(d.points[0].x, d.points[0].y, g.originX, g.originY);
            if (L.imgDisplay != 1) {
                std::int64_t tol = 0;
                // This continue leaves the switch and goes on with the next datum of the loop, as
                // a hidden sub-layer rules the datum out.
                if (!pointTolerance(*this, L, d, t.u(), tol)) continue;
                hit = regions::inSquare(x, y, p, tol, tol);
            } else {
                ScreenPoint c;
                std::int64_t w = 0, h = 0;
                pictureBox(L, t, p, c, w, h);
                hit = regions::inSquare(x, y, c, w, h);
            }
            break;
        }
        case LTypeLine: hit = lineHit(x, y, cull, t, near, g, d); break;
        case LTypePolygon: hit = polygonHit(*this, x, y, t, near, g, d, pts); break;
        case LTypeCircle: hit = circleHit(*this, x, y, t, g, d); break;
        case LTypeEllipse: hit = ellipseHit(x, y, t, g, d); break;
        default: break;
        }
        // Only the addresses of the marks are collected; the caller decides how to change them.
        // They point into g.data, so no datum may be added or removed while the list is in use.
        // Hits beyond kMaxHits are dropped without a sign.
        if (hit && hits.size() < static_cast<std::size_t>(kMaxHits)) hits.push_back(&d.active);
    }
    return static_cast<int>(hits.size());
}

int CMapDataStore::SelectDataAtPoint(int x, int y, const IntRect& cull, int needInView, double X0, double Y0,
                                     double offX, double offY, int cycle, int toggle) {
    if (!dataLoaded()) return 0;
    const bool plain = cycle == 0 && toggle == 0;
    // A plain click clears the selection before searching, so a click on an empty spot deselects
    // and returns 0. With cycle or toggle, marks away from the click stay.
    if (plain) ResetAllActive();
    HitList hits;
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!validPair(*this, p)) continue;
        const LayerRecord& L = layers_[p.layer];
        if (L.display == 0 || L.active == 0 || groups_[p.group].inView == 0) continue;
        const std::size_t before = hits.size();
        HitDataInGroup(x, y, cull, needInView, X0, Y0, offX, offY, p.group, hits);
        // A plain click needs only the first group that is hit, in reverse pair order. The other
        // modes collect from all groups, so the returned count can be larger there for the same
        // pixel.
        if (plain && hits.size() > before) break;
    }
    const int count = static_cast<int>(hits.size());
    if (count == 0) return 0;
    // toggle goes before cycle when both are given, and it flips every datum under the pixel, not
    // just one.
    if (toggle == 1) {
        for (std::uint8_t* a : hits) *a = *a ? 0 : 1;
    } else if (cycle >= 1) {
        // Clears the marks under the pixel, then sets one by position. With 3 hits, cycle 1, 2, 3,
        // 4 picks index 1, 2, 0, 1, so repeated clicks step through the pile.
        for (std::uint8_t* a : hits) *a = 0;
        *hits[static_cast<std::size_t>(cycle % count)] = 1;
    } else {
        *hits[0] = 1;
    }
    return count;
}

int CMapDataStore::PickDataForEdit(int x, int y, const IntRect& cull, int needInView, double X0, double Y0,
                                   double offX, double offY, int cycle) {
    if (!dataLoaded()) return 0;
    // Only cycle 0 clears the old selection; with other values the newly picked datum joins the
    // marks already set.
    if (cycle == 0) ResetAllActive();
    HitList hits;
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!validPair(*this, p)) continue;
        const LayerRecord& L = layers_[p.layer];
        // Same filter as in SelectDataAtPoint plus editFlag: data of layers that are not open for
        // editing cannot be picked, nor do they take a place in the cycle.
        if (L.display == 0 || L.active == 0 || L.editFlag == 0 || groups_[p.group].inView == 0) continue;
        HitDataInGroup(x, y, cull, needInView, X0, Y0, offX, offY, p.group, hits);
    }
    const int count = static_cast<int>(hits.size());
    // Adding count before the second remainder brings negative steps into range: cycle -1 with 3
    // hits gives (-1 + 3) % 3 = 2, the last hit.
    if (count > 0) *hits[static_cast<std::size_t>((cycle % count + count) % count)] = 1;
    return count;
}

int CMapDataStore::SelectDataInRect(const IntRect& rect, double X0, double Y0, double offX, double offY, int add) {
    if (!dataLoaded()) return 0;
    // With add 1 the rectangle extends the selection; otherwise it replaces it, even if nothing
    // lies inside.
    if (add != 1) ResetAllActive();
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!validPair(*this, p)) continue;
        const LayerRecord& L = layers_[p.layer];
        if (L.display == 0 || L.active == 0 || groups_[p.group].inView == 0) continue;
        // Passes 1 for needInView, so data outside the view are left out. The result shows only in
        // the active marks; the return value is 0 in each case and says nothing about success.
        SelectGroupDataInRect(rect, 1, X0, Y0, offX, offY, p.group);
    }
    return 0;
}

int CMapDataStore::SelectGroupDataInRect(const IntRect& rectIn, int needInView, double X0, double Y0, double offX,
                                         double offY, int groupSlot) {
    IntRect r = rectIn;
    // A rectangle may be drawn in any direction. The test below needs left <= right and top <=
    // bottom, or it would accept nothing.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const int layerSlot = pairLayerOf(groupSlot);
    if (layerSlot < 0) return 0;
    GroupRecord& g = groups_[groupSlot];
    const LayerRecord& L = layers_[layerSlot];
    const DeviceTransform t(view_, X0, Y0, offX, offY);
    auto inside = [&r](std::int64_t x, std::int64_t y) {
        // Half-open: a pixel on the right or bottom edge is outside, so a rectangle without width
        // or height selects nothing.
        return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
    };
    // At Zoom values above 150 the stored rectangle is used, which costs two projected corners
    // however many points the datum has. At 150 or below each point is projected.
    const bool fromRect = view_.Zoom > 150;
    for (int i = g.dataCount() - 1; i >= 0; --i) {
        DatumRecord& d = g.data[i];
        if (!countsAsDrawn(*this, L, d, needInView)) continue;
        // The datum's pixel box: from its rectangle, or near 1:1 from its projected points.
        std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (fromRect) {
            // The rectangle is relative to the group's origin, so that is added first. y is
            // negated because map y grows upward and device y downward. internal() then changes X
            // and Y in place.
            double X = d.rect.left + g.originX, Y = -(d.rect.top + g.originY);
            t.internal(X, Y);
            x1 = TruncToInt(X * t.k() + offX);
            y1 = TruncToInt(Y * t.k() + offY);
            X = d.rect.right + g.originX, Y = -(d.rect.bottom + g.originY);
            t.internal(X, Y);
            x2 = TruncToInt(X * t.k() + offX + 0.5);
            y2 = TruncToInt(Y * t.k() + offY + 0.5);
        } else {
            // For a circle only the centre is projected here, so x1, y1 and x2, y2 are the same
            // pixel.
            const std::size_t n = L.type == LTypeCircle ? 1 : d.points.size();
            for (std::size_t k = 0; k < n; ++k) {
                const ScreenPoint p = t.toScreen(d.points[k].x, d.points[k].y, g.originX, g.originY);
                if (k == 0 || p.x < x1) x1 = p.x;
                if (k == 0 || p.y < y1) y1 = p.y;
                if (k == 0 || p.x > x2) x2 = p.x;
                if (k == 0 || p.y > y2) y2 = p.y;
            }
        }
        bool hit = false;
        switch (L.type) {
        case LTypePoint:
            if (L.imgDisplay != 1) {
                hit = inside(x1, y1);
            } else {
                ScreenPoint c;
                std::int64_t w = 0, h = 0;
                pictureBox(L, t, t.toScreen(d.points[0].x, d.points[0].y, g.originX, g.originY), c, w, h);
                // A picture must lie in the rectangle as a whole, so its upper left and lower
                // right corners are both tested. A symbol needs only its centre pixel inside.
                hit = inside(c.x - w, c.y - h) && inside(c.x + w, c.y + h);
            }
            break;
        case LTypeLine:
        case LTypePolygon:
        case LTypeCircle:
        // Being touched is not enough: both corners of the datum's box must be inside. In a
        // rectangle from 10 to 50, a box from 20 to 49 is selected and one from 20 to 50 is not.
        case LTypeEllipse: hit = inside(x1, y1) && inside(x2, y2); break;
        default: break;
        }
        // Marks are only set here, never cleared, so data selected earlier stay selected and the
        // caller has to reset them if needed.
        if (hit) d.active = 1;
    }
    return 0;
}

int CMapDataStore::HintHitInGroup(std::string& code, int x, int y, const IntRect& cull, int needInView, double X0,
                                  double Y0, double offX, double offY, int groupSlot) {
    const int layerSlot = pairLayerOf(groupSlot);
    if (layerSlot < 0) return -1;
    const GroupRecord& g = groups_[groupSlot];
    const LayerRecord& L = layers_[layerSlot];
    const DeviceTransform t(view_, X0, Y0, offX, offY);
    NearWindow near(t, x, y);
    near.setGroup(g);
    std::vector<ScreenPoint> pts;
    // Goes from the first datum to the last and stops at the first hit, the reverse of
    // HitDataInGroup. Where data overlap, the hint can therefore name another datum than a click
    // selects. No mark is changed.
    for (const DatumRecord& d : g.data) {
        if (!countsAsDrawn(*this, L, d, needInView)) continue;
        bool hit = false;
        switch (L.type) {
        case LTypePoint: {
            std::int64_t tol = 0;
            // Point data use the symbol's tolerance here even if the layer shows pictures.
            if (!pointTolerance(*this, L, d, t.u(), tol)) continue;
            hit = regions::inSquare(x, y, t.toScreen(d.points[0].x, d.points[0].y, g.originX, g.originY), tol, tol);
            break;
        }
        case LTypeLine: hit = lineHit(x, y, cull, t, near, g, d); break;
        case LTypePolygon: hit = polygonHit(*this, x, y, t, near, g, d, pts); break;
        default: break;
        }
        if (hit) {
            // Written only on a hit, so code keeps what the caller put in it when the group has
            // none.
            code = L.code;
            return d.datID;
        }
    }
    return -1;
}

int CMapDataStore::HintSearch(std::string& code, int& grpNo, int x, int y, const IntRect& cull, int needInView,
                              double X0, double Y0, double offX, double offY) {
    // Emptied before the first exit, so a result of -1 comes with an empty code and group number
    // 0.
    code.clear();
    grpNo = 0;
    if (!dataLoaded()) return -1;
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!validPair(*this, p)) continue;
        const LayerRecord& L = layers_[p.layer];
        // A group is searched if it is in view, or if its layer is both shown and active. This is
        // wider than the click filter, which asks for all three; whether a datum was drawn is
        // still tested for each one.
        if (groups_[p.group].inView == 0 && !(L.display != 0 && L.active != 0)) continue;
        const int id = HintHitInGroup(code, x, y, cull, needInView, X0, Y0, offX, offY, p.group);
        // -1 stands for no hit, so the search goes on with the next pair.
        if (id != -1) {
            grpNo = groups_[p.group].grpNo;
            return id;
        }
    }
    return -1;
}

int CMapDataStore::FindNearestVertex(int& vertexIndex, int& grpNo, double& vx, double& vy, int x, int y, double X0,
                                     double Y0) const {
    vertexIndex = 0;
    grpNo = 0;
    vx = vy = 0.0;
    if (!dataLoaded()) return -1;
    // The click's map point as GetScreenPosX/Y give it (no rotation, no scale factors).
    auto toMap = [this](double n) {
        return view_.pixelsPerMetre > 0 ? MulDivReal(n, view_.pixelsPerMetre, view_.Zoom) : 0.0;
    };
    // Y0 and the pixel's y run downward, so their sum is negated to get a map y that can be
    // compared with the stored points.
    const double xm = X0 + toMap(x), ym = -(Y0 + toMap(y));
    // Also the search limit: a vertex 10000 map units or more away is never returned, and the
    // result is then -1 with the outputs still zero.
    double best = 10000.0;
    int found = -1;
    for (int i = indexCount_ - 1; i >= 0; --i) {
        const IndexPair& p = pairs_[i];
        if (!validPair(*this, p)) continue;
        const LayerRecord& L = layers_[p.layer];
        const GroupRecord& g = groups_[p.group];
        // Passed over only when the layer is hidden and the group is out of view as well; one of
        // the two is enough to be searched. Whether the layer is active plays no part.
        if (L.display == 0 && g.inView == 0) continue;
        for (const DatumRecord& d : g.data) {
            if (d.drawn == 0 || passedOverByTag(*this, L, d)) continue;
            for (std::size_t k = 0; k < d.points.size(); ++k) {
                const double dx = d.points[k].x + g.originX - xm, dy = d.points[k].y + g.originY - ym;
                // Hypot is never below the larger of |dx| and |dy|.
                if (std::abs(dx) >= best || std::abs(dy) >= best) continue;
                const double dist = Hypot(dx, dy);
                // Strictly nearer, so of two vertices at the same distance the one met first
                // stays: the one from the later pair, and within a datum the lower index.
                if (dist < best) {
                    best = dist;
                    found = d.datID;
                    // The outputs are set together with best, so they describe one and the same
                    // vertex. The index counts within the datum's own points, and vx and vy
                    // include the group's origin.
                    vertexIndex = static_cast<int>(k);
                    grpNo = g.grpNo;
                    vx = d.points[k].x + g.originX;
                    vy = d.points[k].y + g.originY;
                }
            }
        }
    }
    return found;
}

}  // namespace dorn::mapcontrol
