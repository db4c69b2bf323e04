// Hit tests of the overlay objects: object and point marker under a pixel, nearest object
// point, and where a new point goes into an object.

#include "mapcontrol/store/map_data_store.h"
#include "common/rings/polygon_rings.h"
#include "mapcontrol/store/pixel_regions.h"
#include "mapcontrol/store/pixel_transform.h"

#include <limits>
#include <new>

namespace dorn::mapcontrol {

int CMapDataStore::HitOverlayObject(int x, int y, double X0, double Y0, double offX, double offY) const {
    if (overlays_.empty()) return -1;
    const DeviceTransform t(view_, X0, Y0, offX, offY);
    // The markers' size without the device unit: the pick area is the same on any device.
    const int s = MarkerHalfSize(view_.Zoom, 1);
    std::vector<ScreenPoint> pts;
    bool mapPointMade = false;
    Point3 mapPoint;
    for (const OverlayRecord& o : overlays_) {
        if (o.ID == 0 || o.points.empty()) continue;
        // A polygon is tested in map units, on its points as they are.
        if (o.type != LTypePolygon) {
            try {
                pts.resize(o.points.size());
            } catch (const std::bad_alloc&) {
                return -2;
            }
            for (std::size_t i = 0; i < o.points.size(); ++i) pts[i] = t.toScreen(o.points[i].x, o.points[i].y, 0.0, 0.0);
        }
        const bool two = o.points.size() >= 2;
        bool hit = false;
        switch (o.type) {
        case LTypePoint: {
            const ScreenPoint c = pts[0];
            hit = regions::inSquare(x, y, c, s, s);
            break;
        }
        case LTypeLine:
            for (std::size_t i = 1; i < pts.size() && !hit; ++i) hit = regions::inBand(x, y, pts[i - 1], pts[i]);
            break;
        case LTypePolygon:
            if (!two) break;
            if (!mapPointMade) {
                // The exact inverse of the drawing transform, so that the test follows the
                // scale factors and a pending scroll offset as the drawing does.
                const Point2 m = t.toMap(x, y);
                mapPoint = Point3{m.x, m.y, 0.0};
                mapPointMade = true;
            }
            hit = PointInPolygon(mapPoint, o.points) == 1;
            break;
        case LTypeCircle:
            if (two) {
                const double dx = static_cast<double>(pts[1].x) - pts[0].x, dy = static_cast<double>(pts[1].y) - pts[0].y;
                const double r = TruncToInt(Hypot(dx, dy));
                hit = regions::inEllipse(x, y, pts[0].x - r, pts[0].y - r, pts[0].x + r, pts[0].y + r);
            }
            break;
        case LTypeEllipse:
            if (two) hit = regions::inEllipse(x, y, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
            break;
        default: break;
        }
        if (hit) return o.ID;
    }
    return -1;
}

int CMapDataStore::HitActiveOverlayPoint(int x, int y, const IntRect& rect, double X0, double Y0, double offX,
                                         double offY, int& pointIndex) const {
    pointIndex = 0;
    const DeviceTransform t(view_, X0, Y0, offX, offY);
    for (const OverlayRecord& o : overlays_) {
        if (o.active == 0 || o.ID == 0 || o.points.empty()) continue;
        const int last = o.pointCount() - 1;
        for (int i = 0; i <= last; ++i) {
            const ScreenPoint p = t.toScreen(o.points[i].x, o.points[i].y, 0.0, 0.0);
            if (p.x < rect.left || p.x > rect.right || p.y < rect.top || p.y > rect.bottom) continue;
            const double r = i == 0 || i == last ? 5.0 : 3.0;
            if (regions::inEllipse(x, y, p.x - r, p.y - r, p.x + r, p.y + r)) {
                pointIndex = i;
                return o.ID;
            }
        }
    }
    return -1;
}

int CMapDataStore::FindNearestOverlayPoint(int onlyActive, int& index1, int& index2, double& nearX, double& nearY,
                                           int x, int y, double X0, double Y0) const {
    index1 = index2 = 0;
    nearX = nearY = 0.0;
    if (!dataLoaded()) return -1;
    const double k = view_.Zoom > 0 ? static_cast<double>(view_.pixelsPerMetre) / view_.Zoom : 0.0;
    // A view without a pixel metric takes a pixel as no distance rather than divide by 0.
    const double xm = (k > 0 ? x / k : 0.0) + X0;
    const double ym = -((k > 0 ? y / k : 0.0) + Y0);
    double best = 10000.0;
    int found = -1;
    for (const OverlayRecord& o : overlays_) {
        if (o.ID == 0 || (onlyActive == 1 && o.active == 0)) continue;
        const int m = o.pointCount();
        for (int i = 0; i < m; ++i) {
            if (movingPointOn == 1 && movingOverlayId == o.ID && movingPointIndex == i) continue;
            const Point2& p = o.points[i];
            const double d = Hypot(p.x - xm, p.y - ym);
            if (!(d < best)) continue;
            best = d;
            found = o.ID;
            index1 = i;
            nearX = p.x;
            nearY = p.y;
            const int prev = i == 0 ? m - 1 : i - 1;
            const int next = i == m - 1 ? 0 : i + 1;
            const double dPrev = Hypot(o.points[prev].x - xm, o.points[prev].y - ym);
            const double dNext = Hypot(o.points[next].x - xm, o.points[next].y - ym);
            index2 = dNext <= dPrev ? next : prev;
        }
    }
    return found;
}

int CMapDataStore::FindOverlayInsertPosition(int ID, double x, double y, double& ax, double& ay, double& bx,
                                             double& by, int& otherIndex, int reuse) {
    if (!dataLoaded()) return -1;
    const OverlayRecord* o = findOverlay(ID);
    if (!o || o->pointCount() < 2) return -1;
    const int m = o->pointCount();
    const bool line = o->type == LTypeLine;
    OverlayInsertState& s = overlayInsert;
    if (reuse != 1) {
        int n = 0;
        double best = 999999999.0;
        for (int i = 0; i < m; ++i) {
            const double d = Hypot(o->points[i].x - x, o->points[i].y - y);
            if (d < best) {
                best = d;
                n = i;
            }
        }
        int prev = n - 1, next = n + 1;
        if (!line) {
            const auto& pts = o->points;
            std::vector<std::pair<int, int>> rings;
            rings::PolygonRingsOfPoints(pts, rings);
            for (auto [start, e] : rings) {
                const int end = e - 1;  // the closing point
                if (!(pts[start].x == pts[end].x && pts[start].y == pts[end].y)) continue;  // open: no seam
                // The ring's seam is stepped over.
                if (n == start) prev = end - 1;
                if (n == end) next = start + 1;
            }
        }
        // A first point with no ring before it (a line, or points that close no ring)
        // takes itself as its neighbour rather than a point before the list.
        if (prev < 0) prev = 0;
        s.n = n;
        s.prev = prev;
        s.next = next;
        s.P = o->points[n];
        s.A = o->points[prev];
        s.hasB = next < m;
        s.B = s.hasB ? o->points[next] : Point2{};
        s.dA = PointSegmentDistance(x, y, s.P.x, s.P.y, s.A.x, s.A.y);
        s.dB = s.hasB ? PointSegmentDistance(x, y, s.P.x, s.P.y, s.B.x, s.B.y)
                      : std::numeric_limits<double>::infinity();
    }
    ax = s.P.x;
    ay = s.P.y;
    Point2 other;
    int oi = 0;
    auto nearerSide = [&] {
        if (s.hasB && s.dA >= s.dB) {
            other = s.B;
            oi = s.next;
        } else {
            other = s.A;
            oi = s.prev;
        }
    };
    if (!line) {
        nearerSide();
    } else if (s.next >= m) {
        other = s.P;
        oi = m;
    } else if (s.n != 0) {
        nearerSide();
    } else {
        other = s.P;
        oi = 0;
    }
    bx = other.x;
    by = other.y;
    int a = s.n, b = oi;
    if (a < b) std::swap(a, b);
    if (a - b > 1) {
        // A segment across a ring's seam: the point goes after the larger index.
        b = a;
        ++a;
    }
    otherIndex = b;
    s.n = a;
    return a;
}

}  // namespace dorn::mapcontrol
