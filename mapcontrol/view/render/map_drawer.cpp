// Visibility pass, layer loop, pens and overlay drawing.

#include "mapcontrol/view/render/map_drawer.h"
#include "common/rings/polygon_rings.h"
#include "mapcontrol/view/render/polyline_runs.h"

#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dorn::mapcontrol {

namespace {

// Decides which groups and data fall into the window, walks the index pairs to hand visible layers
// to the drawer for their type, and paints the overlay objects. UpdateInViewFlags leaves its
// answer in the inView and drawn flags of the store, and DrawLayers passes over groups whose flag
// is not 1, so the visibility pass has to run first and again when the window changes. Overlay
// objects do not use those flags; they are tested against the paint areas in pixels. The pens,
// brushes, mix mode and box test that the shape drawers share are made here too.
IntRect normalised(IntRect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

bool intersects(const IntRect& a, const IntRect& b) {
    // The overlap must have area: 0..10 and 10..20 give a maximum of 10 against a minimum of 10
    // and do not intersect, and an empty box intersects nothing.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// A culling box in 64 bits: normalised and grown by one on every side.
struct Box64 {
    std::int64_t l, t, r, b;
};
Box64 grownBox(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return Box64{l - 1, t - 1, r + 1, b + 1};
}

// Normalised, grown by one, made relative to (vl, vt).
IntRect cullBox(double l, double t, double r, double b, std::int64_t vl, std::int64_t vt) {
    // Callers pass negated y values, so top and bottom may arrive in either order; grownBox sorts
    // them. With l = 10, r = 4 and vl = 3 the sides become 4 and 10, then 3 and 11, and the result
    // runs from 0 to 8.
    const Box64 g = grownBox(CMapDataStore::TruncToInt(l), CMapDataStore::TruncToInt(t), CMapDataStore::TruncToInt(r),
                             CMapDataStore::TruncToInt(b));
    // The subtraction happens in 64 bits and the clamp comes last, so a far-off box ends at the
    // edge of the int range instead of wrapping into the window.
    return saturatedRect(g.l - vl, g.t - vt, g.r - vl, g.b - vt);
}

}  // namespace

void CMapDrawer::anchorHatches(QPainter& dc, const DrawParams& p) const {
    // Hatches keep to the map, so that a scrolled image and a fresh one agree.
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    // The pixel of map point (0, 0) moves with every scroll, and the hatch moves with it.
    const QPoint o = t.toPixel(0.0, 0.0, 0.0, 0.0);
    // The remainder keeps the sign of its left side in C++, hence the second step: -3 gives -3,
    // then 5, and 13 gives 5 as well. The origin stays within 0..7.
    dc.setBrushOrigin(((o.x() % 8) + 8) % 8, ((o.y() % 8) + 8) % 8);
}

// ---------------------------------------------------------------------------------------
// Visibility pass

int CMapDrawer::UpdateInViewFlags(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    // The result 0 means the pass did not finish. Without data no flag is touched.
    if (!store_.dataLoaded()) return 0;
    const StoreViewState& v = store_.view();
    std::int64_t vl = l, vt = t, vr = r, vb = b;
    // Under rotation the window is turned back into unrotated coordinates and replaced by an
    // upright box around it: first its (l, t) corner, then the offsets of the other three corners
    // from there.
    if (v.Rotate != 0.0) {
        double cx = l, cy = t;
        CMapDataStore::RotateByDegrees(&cx, &cy, -v.Rotate);
        const double w = std::abs(static_cast<double>(r) - l), h = std::abs(static_cast<double>(b) - t);
        const double ox[3] = {w, w, 0}, oy[3] = {0, h, h};
        std::int64_t mnx = 0, mny = 0, mxx = 0, mxy = 0;
        for (int i = 0; i < 3; ++i) {
            double x = ox[i], y = oy[i];
            CMapDataStore::RotateByDegrees(&x, &y, -v.Rotate);
            const std::int64_t tx = CMapDataStore::TruncToInt(x), ty = CMapDataStore::TruncToInt(y);
            // The first corner seeds the extremes, because starting from 0 would take in an offset
            // that was not among the three.
            if (i == 0 || tx < mnx) mnx = tx;
            if (i == 0 || tx > mxx) mxx = tx;
            if (i == 0 || ty < mny) mny = ty;
            if (i == 0 || ty > mxy) mxy = ty;
        }
        const std::int64_t icx = CMapDataStore::TruncToInt(cx), icy = CMapDataStore::TruncToInt(cy);
        // The absolute values can only push the sides outward. Should the smallest x offset be 5,
        // the left side goes to icx - 5 rather than icx + 5, which still covers the window.
        vl = icx - std::abs(mnx);
        vt = icy - std::abs(mny);
        vr = icx + std::abs(mxx);
        vb = icy + std::abs(mxy);
    }
    const Box64 w = grownBox(vl, vt, vr, vb);
    vl = w.l;
    vt = w.t;
    // From here on boxes are relative to the window's corner, so V starts at 0, 0. Group and datum
    // boxes must go through cullBox with the same vl and vt to be comparable.
    const IntRect V = saturatedRect(0, 0, w.r - vl, w.b - vt);

    const int count = store_.GetIndexCount();
    for (int i = 0; i < count; ++i) {
        const IndexPair pr = store_.indexPair(i);
        // A bad pair ends the whole pass: groups handled before it keep their new flags, later
        // ones the flags of an earlier pass.
        if (pr.group < 0 || pr.layer < 0 || pr.group >= store_.groupCount()) return 0;
        GroupRecord& g = store_.groupMutable(pr.group);
        // The data of a hidden layer keep their old flags; the group's 0 is enough, as DrawLayers
        // tests the group first.
        if (store_.layer(pr.layer).display == 0) {
            g.inView = 0;
            continue;
        }
        // Map y grows upward and window y downward, so the negated maxY becomes the top.
        const IntRect G = cullBox(g.originX + g.minX, -(g.originY + g.maxY), g.originX + g.maxX,
                                  -(g.originY + g.minY), vl, vt);
        IntRect I{std::max(V.left, G.left), std::max(V.top, G.top), std::min(V.right, G.right),
                  std::min(V.bottom, G.bottom)};
        if (!intersects(V, G)) {
            if (!CMapDataStore::RectsMatch(V, G)) {
                g.inView = 0;
                continue;
            }
            I = IntRect{std::max(V.left, G.left), std::min(V.top, G.top), std::min(V.right, G.right),
                        std::max(V.bottom, G.bottom)};
        }
        g.inView = 1;
        // When the overlap equals the group's own box, the group lies inside the window and its
        // data need no test of their own. A group at 10..20 in a window 0..100 takes this path;
        // one at 90..120 overlaps in 90..100 and has its data tested one by one.
        if (I == G) {
            for (DatumRecord& d : g.data) d.drawn = d.inView = 1;
            continue;
        }
        for (DatumRecord& d : g.data) {
            // Set before the test and whatever its result; the shape drawers clear it again for
            // data they find hidden or outside the paint areas.
            d.drawn = 1;
            // Datum boxes are stored relative to the group's origin, which is added before the y
            // values are negated.
            const IntRect D = cullBox(d.rect.left + g.originX, -(d.rect.top + g.originY), d.rect.right + g.originX,
                                      -(d.rect.bottom + g.originY), vl, vt);
            d.inView = intersects(D, V) || CMapDataStore::RectsMatch(V, D) ? 1 : 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Layer loop

int CMapDrawer::DrawLayersToView(QPainter& dc, double X0, double Y0, const IntRect& A, const IntRect& B,
                                 const IntRect& C, double offX, double offY) {
    // An uninitialised view draws nothing and reports 0. The target doubles as the reference
    // device here.
    if (!store_.view().initialised) return 0;
    return DrawLayers(DrawParams{&dc, &dc, X0, Y0, A, B, C, offX, offY});
}

int CMapDrawer::DrawLayersToUserDC(QPainter& dc, QPainter* ref, double X0, double Y0, const IntRect& A,
                                   const IntRect& B, const IntRect& C, double offX, double offY) {
    // A null ref is allowed; the target then stands in for it.
    if (!store_.view().initialised) return 0;
    return DrawLayers(DrawParams{&dc, ref ? ref : &dc, X0, Y0, A, B, C, offX, offY});
}

int CMapDrawer::DrawLayers(const DrawParams& in) {
    if (!store_.dataLoaded()) return 0;
    // Works on a copy, so that the caller's areas stay as given while B and C are put in order for
    // the pixel tests. A is passed on unchanged.
    DrawParams p = in;
    p.B = normalised(p.B);
    p.C = normalised(p.C);
    // Paired with the restore after the loop. Leave the loop with break, not return, or the
    // painter keeps a saved state on its stack.
    p.dc->save();
    p.dc->setRenderHint(QPainter::Antialiasing, false);
    p.dc->setBackgroundMode(Qt::TransparentMode);
    anchorHatches(*p.dc, p);
    int result = 1;
    const int count = store_.GetIndexCount();
    for (int i = 0; i < count; ++i) {
        const IndexPair pr = store_.indexPair(i);
        // A bad pair stops the drawing with result 0, but layers painted before it remain on the
        // target.
        if (pr.group < 0 || pr.layer < 0 || pr.group >= store_.groupCount()) {
            result = 0;
            break;
        }
        const LayerRecord& L = store_.layer(pr.layer);
        // Display must be exactly 1 here, while the visibility pass hides 0 alone; a layer with
        // another value gets flags but is not painted.
        if (L.display != 1 || store_.group(pr.group).inView != 1) continue;
        bool labels = true;
        switch (L.type) {
        case LTypePoint:
            // The -1 asks for the whole group; the point drawers use a datum number when they pass
            // single data to each other.
            if (L.imgDisplay == 1)
                DrawPointBitmaps(p, pr.group, pr.layer, -1);
            else
                DrawPointSymbols(p, pr.group, pr.layer, -1);
            break;
        case LTypeLine: DrawLines(p, pr.group, pr.layer); break;
        case LTypePolygon: DrawPolygons(p, pr.group, pr.layer); break;
        case LTypeCircle: DrawCircles(p, pr.group, pr.layer); break;
        case LTypeEllipse: DrawEllipses(p, pr.group, pr.layer); break;
        case LTypeText:
            if (labels_) labels_->DrawTextLayer(p, pr.group, pr.layer);
            // A text layer is complete after DrawTextLayer, so the data labels below are switched
            // off for it.
            labels = false;
            break;
        case LTypeMesh:
            DrawMeshes(p, pr.group, pr.layer);
            labels = false;
            break;
        default: labels = false; break;
        }
        // Labels follow the shapes of their own layer, so they lie over them, yet a later layer
        // can still cover them.
        if (labels && labels_) labels_->DrawDataLabels(p, pr.group, pr.layer);
    }
    p.dc->restore();
    return result;
}

void CMapDrawer::DrawOverlays(QPainter& dc, double X0, double Y0, const IntRect& r1, const IntRect& r2, double offX,
                              double offY) {
    if (!store_.view().initialised) return;
    // The first rectangle serves as both the whole area and the first paint area, the second as
    // the other paint area.
    DrawParams p{&dc, &dc, X0, Y0, r1, r1, r2, offX, offY};
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    anchorHatches(dc, p);
    DrawOverlayObjects(p);
    dc.restore();
}

// ---------------------------------------------------------------------------------------
// Shared helpers

int CMapDrawer::styleSource(const LayerRecord& l, const DatumRecord& d, bool pointHidden) const {
    // A datum without a sub-layer number, or with one the layer does not know, falls back to the
    // layer's style instead of vanishing.
    if (d.subNo < 1) return -1;
    const int s = l.findSubLayer(d.subNo);
    if (s < 0) return -1;
    const std::uint8_t disp = l.subLayers[s].display;
    // Points are hidden by display 0 alone, other kinds by anything but 1: with display 2 a point
    // shows and a line does not.
    const bool hidden = pointHidden ? disp == 0 : disp != 1;
    return hidden ? -2 : s;
}

bool CMapDrawer::boxVisible(const DrawParams& p, const PixelTransform& t, const GroupRecord& g, const IntRect& r,
                            int growX, int growY, QRectF* device) const {
    // The box grows by one map unit plus the caller's margin: left 50 with growX 4 and originX
    // 1000 gives 50 - 1 - 4 + 1000 = 1045.
    const double l = static_cast<double>(r.left) - 1 - growX + g.originX;
    const double rr = static_cast<double>(r.right) + 1 + growX + g.originX;
    const double t1 = -(static_cast<double>(r.top) - 1 - growY + g.originY);
    const double b1 = -(static_cast<double>(r.bottom) + 1 + growY + g.originY);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    t.boxToDevice(l, t1, rr, b1, minX, minY, maxX, maxY);
    // Filled in before the test and without truncation, because drawAreaKind measures shapes
    // smaller than a pixel with it.
    if (device) *device = QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
    IntRect box{CMapDataStore::TruncToInt(minX), CMapDataStore::TruncToInt(minY), CMapDataStore::TruncToInt(maxX),
                CMapDataStore::TruncToInt(maxY)};
    // A box that truncates to no height or width gets one pixel of extent before the test: 40..40
    // becomes 39..40 in y, and 7..7 becomes 7..8 in x.
    if (box.top == box.bottom) box.top -= 1;
    if (box.left == box.right) box.right += 1;
    return CMapDataStore::ShapeRectVisible(box, p.B, p.C);
}

void CMapDrawer::setMix(QPainter& dc, bool mask) const {
    // AND of the fill with what lies below exists only on raster surfaces.
    if (mask && dc.paintEngine() && dc.paintEngine()->type() == QPaintEngine::Raster)
        dc.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    else
        dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

int CMapDrawer::SymbolSize(std::int32_t zoom, int u) { return SymbolHalfSize(zoom, u); }

int CMapDrawer::MarkerSize(std::int32_t zoom, int u) { return MarkerHalfSize(zoom, u); }

QBrush CMapDrawer::HatchBrush(int polygonType, COLORREF color) {
    static const Qt::BrushStyle styles[8] = {Qt::SolidPattern, Qt::BDiagPattern, Qt::CrossPattern,
                                             Qt::DiagCrossPattern, Qt::FDiagPattern, Qt::HorPattern,
                                             Qt::VerPattern, Qt::NoBrush};
    // Numbers outside 0..7 fall back to the solid fill; 7 gives a brush that paints nothing.
    const int t = polygonType >= 0 && polygonType <= 7 ? polygonType : 0;
    return QBrush(toQColor(color), styles[t]);
}

Qt::PenStyle CMapDrawer::PenStyleOf(int lineType) {
    switch (lineType) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QPen CMapDrawer::CreateLinePen(int lineType, int width, COLORREF color, int* kind, int* index) const {
    auto plain = [&](Qt::PenStyle style) {
        QPen pen(toQColor(color), std::max(1, width), style, Qt::RoundCap, Qt::RoundJoin);
        if (width < 2) pen.setWidth(0);  // one device pixel, as thin pens are
        return pen;
    };
    // The record is reported before any of the returns below, so callers get kind and index even
    // when the pen itself is a plain one.
    const int found = store_.FindLineType(lineType);
    if (index) *index = found;
    if (kind) *kind = found < 0 ? 0 : store_.lineTypes[found].kind;
    // Has to come before the test of found: with an empty table types 1 to 4 still get their stock
    // styles, whereas a number missing from a filled table is drawn solid.
    if (store_.lineTypes.empty()) return plain(PenStyleOf(lineType));
    if (found < 0) return plain(Qt::SolidLine);
    const LineTypeRecord& rec = store_.lineTypes[found];
    if (rec.kind == kLineSys) return plain(PenStyleOf(lineType));
    // Other kinds get a solid pen here; their pattern or end marks are drawn separately, from the
    // kind and index reported above.
    if (rec.kind != kLineUserA) return plain(Qt::SolidLine);
    const int u = std::max(1, static_cast<int>(store_.view().dpiRatio));
    const int n = std::min<int>(10, static_cast<int>(rec.lengths.size()));
    // Qt counts dashes in pen widths; the record counts device pixels. A list of odd length
    // repeats with dash and gap swapped, which the list given twice spells out.
    const double unit = width < 2 ? 1.0 : width;
    QList<qreal> dashes;
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        // Lengths of 8 and 4 with u = 1 and a pen 4 wide become 2 and 1 pen widths. Negative
        // lengths count as 0.
        const double len = std::max(0, rec.lengths[i]) * u / unit;
        total += len;
        // Zero entries are raised to a tiny length for Qt, while total sums the real ones, so a
        // pattern of nothing but zeros is still recognised below and drawn solid.
        dashes << std::max(len, 1e-3);
    }
    if (dashes.size() % 2) dashes += QList<qreal>(dashes);
    if (total <= 0.0) return plain(Qt::SolidLine);
    // Flat caps keep the dashes at their length; round ones would add half a pen width at both
    // ends and eat into the gaps.
    QPen pen(toQColor(color), width < 2 ? 0 : width, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setDashPattern(dashes);
    return pen;
}

QImage CMapDrawer::MakeTransparentMask(const QImage& picture, COLORREF transparent) {
    // The loop below reads a scan line as QRgb values, which needs a format of 32 bits per pixel.
    QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    // COLORREF holds red in its low byte and QRgb holds it above green and blue, so 0x0000FF
    // becomes 0xFFFF0000.
    const QRgb key = qRgb(transparent & 0xFF, (transparent >> 8) & 0xFF, (transparent >> 16) & 0xFF);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    return img;
}

void CMapDrawer::BlitTransparent(QPainter& dc, const QImage& masked, const QRect& dst) {
    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Without smoothing, scaling does not blend picture pixels with the cleared ones beside them.
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(dst, masked);
    dc.restore();
}

// ---------------------------------------------------------------------------------------
// Overlay objects

void CMapDrawer::DrawOverlayObjects(const DrawParams& p) {
    const auto& list = store_.overlays();
    if (list.empty()) return;
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();
    const int s = MarkerSize(store_.view().Zoom, u);
    // Holds the caller's pen and brush, which the vertex markers and the overlay texts use in
    // place of the objects' own.
    const KeepPenBrush kept(dc);
    const QPen activePen(toQColor(store_.activeColor), 3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QBrush activeBrush(toQColor(store_.activeColor));
    const QPen blackPen(Qt::black, u <= 1 ? 0 : u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Pen and brush are carried from object to object and rebuilt only when colour, width or style
    // differ.
    QPen linePen = blackPen;
    QBrush fillBrush(Qt::black);
    std::vector<QPoint> pts;

    auto drawOne = [&](const OverlayRecord& o, bool allowActive) {
        if (o.ID == 0 || o.points.empty()) return;
        pts.clear();
        pts.reserve(o.points.size());
        // Overlay points are plain map coordinates without a group origin, hence the zeros.
        for (const Point2& q : o.points) pts.push_back(t.toPixel(q.x, q.y, 0.0, 0.0));
        std::vector<ScreenPoint> sp(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) sp[i] = ScreenPoint{pts[i].x(), pts[i].y()};
        if (!CMapDataStore::PolylineHitsRects(sp, p.B, p.C)) return;
        const bool active = allowActive && o.active != 0;
        setMix(dc, o.fillMode != 1);
        const bool twoPts = pts.size() >= 2;
        if (o.type == LTypeEllipse && twoPts) {
            dc.setPen(QPen(Qt::black, 0, Qt::DotLine));
            dc.setBrush(Qt::NoBrush);
            dc.drawRect(QRect(pts[0], pts[1]).normalized());
        }
        // Rings only for polygons, read from the map points (pixels round distinct points
        // together); other kinds take their points as one run.
        std::vector<std::pair<int, int>> rings;
        if (o.type == LTypePolygon) rings::PolygonRingsOfPoints(o.points, rings);
        if (active && store_.activePointType == 1) {
            // Must precede the markers: they are drawn in the caller's pen, and the margin below
            // is taken from that pen's width.
            kept.restore();
            // Vertex markers. When they paint as a union (one opaque colour, a mix where a
            // pixel painted twice stays as painted once), a marker on the place of the one
            // before and markers outside what can be painted are left out.
            const bool onePaint = paintsAsUnion(dc);
            QRect view = onePaint ? paintableRect(dc) : QRect();
            if (!view.isEmpty()) {
                // The largest marker radius, the pen and two spare pixels: with a pen one wide, 5
                // + 1 + 2 = 8. An empty view means no limit.
                const int grow = 5 + static_cast<int>(std::ceil(dc.pen().widthF())) + 2;
                view.adjust(-grow, -grow, grow, grow);
            }
            auto marker = [&](const QPoint& c, int r) {
                if (view.isEmpty() || view.contains(c)) dc.drawEllipse(c, r, r);
            };
            auto run = [&](int b, int e) {
                if (e <= b) return;
                marker(pts[b], 5);
                // Four points get radii 5 and 3 at the first, 2, 4 and 3 at the second, 3 at the
                // third and 5 at the last. The extra rings of the second point need a run of at
                // least three.
                for (int i = b; i < e - 1; ++i) {
                    if (i == b + 1) {
                        marker(pts[i], 2);
                        marker(pts[i], 4);
                    }
                    if (onePaint && i > b && pts[i] == pts[i - 1]) continue;
                    marker(pts[i], 3);
                }
                marker(pts[e - 1], 5);
            };
            if (!rings.empty())
                for (auto [b, e] : rings) run(b, e);
            else
                run(0, static_cast<int>(pts.size()));
        }
        const QColor col = toQColor(o.color);
        auto solidU = [&]() { return QPen(col, u <= 1 ? 0 : u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); };
        switch (o.type) {
        case LTypeLine: {
            const int w = std::max(1, std::abs(static_cast<int>(o.line))) * u;
            if (linePen.color() != col || std::max(1, linePen.width()) != w ||
                (o.line < 0) != (linePen.style() == Qt::DotLine))
                linePen = QPen(col, w <= 1 ? 0 : w, o.line < 0 ? Qt::DotLine : Qt::SolidLine, Qt::RoundCap,
                               Qt::RoundJoin);
            dc.setPen(linePen);
            dc.setBrush(Qt::NoBrush);
            break;
        }
        case LTypePolygon:
        case LTypeCircle:
            if (fillBrush.color() != col) fillBrush = QBrush(col);
            dc.setBrush(fillBrush);
            dc.setPen(o.line == 0 ? solidU() : blackPen);
            break;
        default:
            // Point and ellipse objects take their own colour rather than what the previous
            // object left selected.
            if (fillBrush.color() != col) fillBrush = QBrush(col);
            dc.setBrush(fillBrush);
            dc.setPen(o.line == 0 ? solidU() : blackPen);
            break;
        }
        // Comes after the style switch so that it overrides whatever the object chose.
        if (active) {
            dc.setPen(activePen);
            dc.setBrush(activeBrush);
        }
        switch (o.type) {
        case LTypePoint: {
            const QPoint c = pts[0];
            const QPoint poly[4] = {{c.x() - s, c.y() - s}, {c.x() + s, c.y() - s}, {c.x() + s, c.y() + s},
                                    {c.x() - s, c.y() + s}};
            dc.drawPolygon(poly, 4);
            break;
        }
        case LTypeLine: DrawPolylineRuns(dc, pts.data(), static_cast<int>(pts.size())); break;
        case LTypePolygon: {
            QPainterPath path;
            path.setFillRule(Qt::OddEvenFill);
            for (auto [b, e] : rings) {
                // Ring positions found on the map points index the pixels directly, since pts
                // holds one pixel for each map point in the same order.
                path.addPolygon(QPolygonF(QPolygon(QList<QPoint>(pts.begin() + b, pts.begin() + e))));
                path.closeSubpath();
            }
            dc.drawPath(path);
            break;
        }
        case LTypeCircle:
            if (twoPts) {
                // The second point lies on the circle: pixel distances of 3 and 4 give a radius of
                // 5.
                const int r = static_cast<int>(
                    CMapDataStore::Hypot(pts[1].x() - pts[0].x(), pts[1].y() - pts[0].y()));
                const QPen keep = dc.pen();
                dc.setPen(Qt::NoPen);
                dc.drawEllipse(pts[0], r, r);
                dc.setPen(keep);
            }
            break;
        case LTypeEllipse:
            if (twoPts) {
                const QPen keep = dc.pen();
                dc.setPen(Qt::NoPen);
                dc.drawEllipse(QRect(pts[0], pts[1]).normalized());
                dc.setPen(keep);
            }
            break;
        default: break;
        }
    };

    dc.setPen(blackPen);
    dc.setBrush(fillBrush);
    for (const OverlayRecord& o : list) drawOne(o, true);
    // The top object is painted once more over the others, this time without its active look and
    // markers.
    if (store_.topOverlayId > 0)
        if (const OverlayRecord* top = store_.findOverlay(store_.topOverlayId)) drawOne(*top, false);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The texts are written in the caller's pen, so it goes back before they are drawn.
    kept.restore();
    if (store_.orgStrVisible == 1) DrawOverlayTexts(p);
}

void CMapDrawer::DrawOverlayTexts(const DrawParams& p) {
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    for (const OverlayRecord& o : store_.overlays()) {
        if (o.ID == 0 || o.text.empty()) continue;
        // The text has a position of its own, so an object without points can still show one.
        const QPoint at = t.toPixel(o.textX, o.textY, 0.0, 0.0);
        // A mix mode does not touch glyphs, so both settings draw the text plainly.
        dc.drawText(at, QString::fromStdString(o.text));
    }
}

}  // namespace dorn::mapcontrol
