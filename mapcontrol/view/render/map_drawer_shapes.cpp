// Drawers of the geometric feature kinds.

#include "mapcontrol/view/render/map_drawer.h"
#include "common/rings/polygon_rings.h"
#include "mapcontrol/view/render/banded_lines.h"
#include "mapcontrol/view/render/polyline_runs.h"

#include "common/text/cp932.h"

#include <QFileInfo>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace dorn::mapcontrol {

namespace {

// Draws the point, line, area and mesh data of one group in the style of its layer, or of a
// datum's sub-layer where it has one. The drawers share a pattern: build the transform and styles,
// pass over hidden or invisible data, convert points to pixels and paint, leaving in drawn whether
// a datum was shown. Symbols and bitmaps hand single data to each other when a sub-layer asks for
// the other form. Lines and tiny polygons are gathered into batches, which have to be flushed
// before anything else is painted to keep the order of the data. Pen and brush go back to the
// caller's on return.
std::vector<ScreenPoint> squareCorners(int cx, int cy, int hw, int hh) {
    return {{cx - hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}, {cx + hw, cy - hh}};
}

// "%5.2f" without the user's locale.
QString elevationText(double z) {
    char buf[64];
    // Fixed notation with two decimals, padded on the left to five characters: 3.5 gives " 3.50"
    // and 123.456 gives "123.46".
    auto r = std::to_chars(buf, buf + sizeof buf, z, std::chars_format::fixed, 2);
    std::string s(buf, r.ptr);
    while (s.size() < 5) s.insert(s.begin(), ' ');
    return QString::fromStdString(s);
}

bool endsWithBmp(const std::string& name) {
    // Compares the last four characters without regard to case; a shorter name fails before substr
    // could be asked for a negative position.
    return name.size() >= 4 && QString::fromStdString(name.substr(name.size() - 4)).compare(".bmp", Qt::CaseInsensitive) == 0;
}

// Crossing of the segments a-b and c-d; the mean of the four points when they are parallel.
QPointF crossing(QPointF a, QPointF b, QPointF c, QPointF d) {
    const double d1x = b.x() - a.x(), d1y = b.y() - a.y(), d2x = d.x() - c.x(), d2y = d.y() - c.y();
    // Zero when the directions are parallel or one segment has no length; it is the divisor below.
    const double den = d1x * d2y - d1y * d2x;
    if (den == 0.0) return (a + b + c + d) / 4.0;
    // The position along a-b as a fraction, not limited to 0..1. For (0,0)-(2,2) and (2,0)-(0,2),
    // den is 8 and s is 4 / 8 = 0.5, which gives (1, 1).
    const double s = ((c.x() - a.x()) * d2y - (c.y() - a.y()) * d2x) / den;
    return QPointF(a.x() + s * d1x, a.y() + s * d1y);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Point symbols

void CMapDrawer::DrawPointSymbols(const DrawParams& p, int gi, int li, int datum) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();
    const std::int32_t zoom = store_.view().Zoom;
    // Nested calls keep the pen and brush in the same way, so a datum passed to DrawPointBitmaps
    // comes back with this drawer's settings intact.
    const KeepPenBrush kept(dc);
    const QPen blackPen(Qt::black, 0);
    const QPen activePen(toQColor(store_.activeColor), 2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QBrush layerBrush(toQColor(L.color));
    const QBrush activeBrush(toQColor(store_.activeColor));
    const int sizeNormal = SymbolSize(zoom, u);

    // A negative datum means the whole group; a number past the end gives an empty range.
    const int from = datum < 0 ? 0 : datum, to = datum < 0 ? g.dataCount() : std::min(datum + 1, g.dataCount());
    for (int i = from; i < to; ++i) {
        DatumRecord& d = g.data[i];
        // The inView flag is not consulted for points; the pixel test below decides instead.
        if (skipByTag(d) || d.points.empty()) continue;
        int pointType = L.pointType, lineSize = L.lineSize, symbolNo = 0;
        std::optional<QBrush> subBrush;
        const int src = styleSource(L, d, true);
        if (src == -2) {
            d.drawn = 0;
            continue;
        }
        if (src >= 0) {
            const SubLayerRecord& sl = L.subLayers[src];
            if (sl.imgDisplay == 1) {
                // The bitmap drawer, given a datum number, uses the sub-layer's picture without
                // looking at imgDisplay again, so the two drawers cannot call each other
                // endlessly.
                DrawPointBitmaps(p, gi, li, i);
                continue;
            }
            pointType = sl.pointType;
            lineSize = sl.lineSize;
            // For sub-layers the line size does double duty as the number of the user symbol. With
            // the layer's own style symbolNo stays 0.
            symbolNo = sl.lineSize;
            subBrush = QBrush(toQColor(sl.color));
        }
        // A line size of 9999 fixes the half size at 6 units, independent of the zoom; other
        // values do not affect it.
        const int s = lineSize == 9999 ? 6 * u : sizeNormal;
        const Point3& fp = d.points[0];
        const QPoint c = t.toPixel(fp.x, fp.y, g.originX, g.originY);
        const int cx = c.x(), cy = c.y();
        // The test uses the symbol's square in pixels, so a symbol whose point lies just outside
        // the area is still drawn when its edge reaches in.
        if (!CMapDataStore::PolylineHitsRects(squareCorners(cx, cy, s, s), p.B, p.C)) {
            d.drawn = 0;
            continue;
        }
        d.drawn = 1;
        dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (d.active) {
            dc.setPen(activePen);
            dc.setBrush(activeBrush);
        } else {
            dc.setPen(blackPen);
            dc.setBrush(subBrush ? *subBrush : layerBrush);
        }
        auto square = [&] {
            const QPoint q[4] = {{cx - s, cy - s}, {cx - s, cy + s}, {cx + s, cy + s}, {cx + s, cy - s}};
            dc.drawPolygon(q, 4);
        };
        auto elevation = [&] {
            // Heights of 0.0001 or less count as no height, and the text is left out when the zoom
            // value is above 5000. It is written in the pen set above, so an active point gets it
            // in the active colour.
            if (fp.z > 0.0001 && zoom <= 5000) dc.drawText(QPoint(cx + s, cy - s), elevationText(fp.z));
        };
        switch (pointType) {
        case 0: {
            const QPoint q[3] = {{cx, cy - s}, {cx - s, cy + s}, {cx + s, cy + s}};
            dc.drawPolygon(q, 3);
            break;
        }
        // A QRect built from two points includes both of them: with cx = 10 and s = 4 it runs from
        // 6 to 14 and is 9 wide, which keeps the circle centred on the pixel.
        case 2: dc.drawEllipse(QRect(QPoint(cx - s, cy - s), QPoint(cx + s, cy + s))); break;
        case 3: {
            const QPoint q[4] = {{cx - s, cy}, {cx, cy + s}, {cx + s, cy}, {cx, cy - s}};
            dc.drawPolygon(q, 4);
            break;
        }
        case 4: {
            // Ten corners, tips and notches in turn, in integer division: s = 12 puts the notches
            // 3 or 4 pixels from the centre line and the feet 8 pixels to either side.
            const QPoint q[10] = {{cx, cy - s},
                                  {cx - s / 4, cy - s / 4},
                                  {cx - s, cy - s / 4},
                                  {cx - s / 3, cy + s / 4},
                                  {cx - 2 * s / 3, cy + s},
                                  {cx, cy + 2 * s / 3},
                                  {cx + 2 * s / 3, cy + s},
                                  {cx + s / 3, cy + s / 4},
                                  {cx + s, cy - s / 4},
                                  {cx + s / 4, cy - s / 4}};
            dc.drawPolygon(q, 10);
            break;
        }
        case 5: {
            const QPoint q[3] = {{cx, cy + s}, {cx - s, cy - s}, {cx + s, cy - s}};
            dc.drawPolygon(q, 3);
            break;
        }
        case 10:
            square();
            dc.drawLine(cx + s, cy, cx - s, cy);
            dc.drawLine(cx, cy + s, cx, cy - s);
            break;
        case 11:
            dc.drawEllipse(QRect(QPoint(cx - s / 4, cy - s / 4), QPoint(cx + s / 4, cy + s / 4)));
            elevation();
            break;
        case 12:
            dc.drawEllipse(QRect(QPoint(cx - 4 * s, cy - 4 * s), QPoint(cx + 4 * s, cy + 4 * s)));
            elevation();
            break;
        case 9999: {
            const SymbolEntry* sym = nullptr;
            // The stored count is capped by the table's real size, so a count that is too large
            // cannot lead past the end.
            const int n = std::min<int>(store_.symbolCount, static_cast<int>(store_.symbols.size()));
            // The first entry with the number wins.
            for (int k = 0; k < n; ++k)
                if (store_.symbols[k].number == symbolNo) {
                    sym = &store_.symbols[k];
                    break;
                }
            if (!sym) {
                // An unknown symbol number falls back to the square, so the point remains visible.
                square();
                break;
            }
            // Symbol coordinates are in two-hundredths of the half size: with s = 6 a value of 200
            // reaches the edge at 6 pixels. The added 0.5 rounds positive values.
            auto tv = [s](std::int32_t v) { return CMapDataStore::TruncToInt(static_cast<double>(v) * s / 200.0 + 0.5); };
            // The smallest of the three limits applies, so a start without an end is not read.
            // Symbol y grows upward and is subtracted from cy below.
            const int segs = std::min({sym->segmentCount(), static_cast<int>(sym->ends.size()), 2000});
            for (int k = 0; k < segs; ++k)
                dc.drawLine(cx + tv(sym->starts[k].x), cy - tv(sym->starts[k].y), cx + tv(sym->ends[k].x),
                            cy - tv(sym->ends[k].y));
            break;
        }
        // Types without a case, 1 among them, are drawn as squares.
        default: square(); break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Point bitmaps

void CMapDrawer::DrawPointBitmaps(const DrawParams& p, int gi, int li, int datum) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();

    // Picture fields: the layer's for the whole group, the datum's sub-layer's for one datum.
    const std::string* file = &L.imgFile;
    const std::string* actFile = &L.imgActFile;
    int bmW = L.bmWidth, bmH = L.bmHeight, pos = L.imgPos;
    double mn = L.imgMinScale, mx = L.imgMaxScale;
    if (datum >= 0) {
        // A single datum needs a valid number and a known sub-layer, as the picture is taken from
        // there; otherwise nothing is drawn.
        if (datum >= g.dataCount()) return;
        const int s = L.findSubLayer(g.data[datum].subNo);
        if (s < 0) return;
        const SubLayerRecord& sl = L.subLayers[s];
        file = &sl.imgFile;
        actFile = &sl.imgActFile;
        bmW = sl.bmWidth;
        bmH = sl.bmHeight;
        pos = sl.imgPos;
        mn = sl.imgMinScale;
        mx = sl.imgMaxScale;
    }
    // Names that do not end in .bmp end the call before any flag of the data is touched.
    if (!endsWithBmp(*file)) return;
    const double k = t.k();
    // The map scale limited to the picture's range: with limits 0.5 and 2, a scale of 0.2 is
    // raised to 0.5 and one of 3 lowered to 2. The upper limit is tested first and wins if the two
    // are crossed.
    const double sImg = k > mx ? mx : k < mn ? mn : k;

    const KeepPenBrush kept(dc);
    const QPen framePen(toQColor(store_.activeColor), 3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // The picture is read at the first datum that needs it, then reused. The flag is set before
    // reading, so a file that cannot be loaded is not tried again for the rest of the group.
    bool loaded = false;
    QImage pic, actPic;
    const int w = CMapDataStore::TruncToInt(bmW * u * sImg), h = CMapDataStore::TruncToInt(bmH * u * sImg);
    const int hw = w / 2, hh = h / 2;

    const int from = datum < 0 ? 0 : datum, to = datum < 0 ? g.dataCount() : datum + 1;
    for (int i = from; i < to; ++i) {
        DatumRecord& d = g.data[i];
        // Looks at tag -1 only; unlike skipByTag, lineTagMode plays no part here.
        if (d.lineTag == -1 || d.points.empty()) continue;
        // Sub-layers are sorted out in the whole-group call only. A call for one datum already has
        // its sub-layer's picture fields and goes straight on to paint, which ends the recursion.
        if (datum < 0) {
            const int src = styleSource(L, d, true);
            if (src == -2) {
                d.drawn = 0;
                continue;
            }
            if (src >= 0) {
                if (L.subLayers[src].imgDisplay != 1)
                    DrawPointSymbols(p, gi, li, i);
                else
                    DrawPointBitmaps(p, gi, li, i);
                continue;
            }
        }
        const Point3& fp = d.points[0];
        const QPoint pp = t.toPixel(fp.x, fp.y, g.originX, g.originY);
        if (!loaded) {
            loaded = true;
            QImage raw(QString::fromStdString(text::keptToDisplay(*file)));
            if (!raw.isNull()) pic = MakeTransparentMask(raw, store_.transparentColor);
            // The active picture is optional; without it an active datum gets the normal picture
            // and a frame.
            if (endsWithBmp(*actFile)) {
                QImage rawAct(QString::fromStdString(text::keptToDisplay(*actFile)));
                if (!rawAct.isNull()) actPic = MakeTransparentMask(rawAct, store_.transparentColor);
            }
        }
        if (pic.isNull()) continue;  // nothing to show; the flags stay as the visibility pass left them
        QPoint c = pp;
        // Moves the centre by half the picture so that the map point sits at a corner: top left
        // for 1, bottom left for 2, top right for 3 and bottom right for 4. Other values centre
        // the picture on the point. The visibility test has to follow, as it needs the moved
        // centre.
        switch (pos) {
        case 1: c += QPoint(hw, hh); break;
        case 2: c += QPoint(hw, -hh); break;
        case 3: c += QPoint(-hw, hh); break;
        case 4: c += QPoint(-hw, -hh); break;
        default: break;
        }
        if (!CMapDataStore::PolylineHitsRects(squareCorners(c.x(), c.y(), hw, hh), p.B, p.C)) {
            d.drawn = 0;
            continue;
        }
        d.drawn = 1;
        // Width and height are the full scaled size, while the corner uses the halved one: a width
        // of 15 has hw = 7 and covers cx - 7 to cx + 7.
        const QRect dst(c.x() - hw, c.y() - hh, w, h);
        if (d.active && !actPic.isNull()) {
            BlitTransparent(dc, actPic, dst);
        } else {
            BlitTransparent(dc, pic, dst);
            if (d.active) {
                // The frame is set up afresh for this datum; BlitTransparent restores the painter,
                // so it leaves no pen behind to rely on.
                dc.setPen(framePen);
                dc.setBrush(Qt::NoBrush);
                dc.drawRect(QRect(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Lines

void CMapDrawer::DrawLines(const DrawParams& p, int gi, int li) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();
    const KeepPenBrush kept(dc);
    int layerKind = 0, layerIndex = -1;
    // Kind and index are kept beside the pen, because patterned lines and end marks are drawn from
    // the record and not by the pen.
    const QPen layerPen = CreateLinePen(L.lineType, L.lineSize * u, L.color, &layerKind, &layerIndex);
    // Active lines take the layer's line type even when the datum has a sub-layer, at a fixed
    // width of 3 units.
    const QPen activePen = CreateLinePen(L.lineType, 3 * u, store_.activeColor, nullptr, nullptr);
    const QBrush layerBrush(toQColor(L.color)), activeBrush(toQColor(store_.activeColor));
    // Sub-layer styles, made the first time a datum of the group needs them.
    struct SubStyle {
        bool made = false;
        QPen pen;
        QBrush brush;
        int kind = 0, index = -1;
    };
    std::vector<SubStyle> subStyles;
    dc.setPen(layerPen);
    dc.setBrush(layerBrush);
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    std::vector<QPoint> pts;
    // Plain wide lines of a large image are gathered and drawn in bands, in their order.
    const bool gather = BandedLines::suits(dc);
    BandedLines banded;
    for (DatumRecord& d : g.data) {
        // Lines rely on the datum flags of the visibility pass; a datum it marked as out of view
        // is not looked at further.
        if (skipByTag(d) || !d.inView) continue;
        if (!boxVisible(p, t, g, d.rect, 0, 0)) {
            d.drawn = 0;
            continue;
        }
        if (d.points.empty()) continue;
        pts.clear();
        pts.reserve(d.points.size());
        for (const Point3& q : d.points) {
            const QPoint px = t.toPixel(q.x, q.y, g.originX, g.originY);
            // Neighbouring points that land on the same pixel are merged, which shortens dense
            // lines before they are stroked.
            if (pts.empty() || pts.back() != px) pts.push_back(px);
        }
        // A line that shrinks to one pixel is not painted; its drawn flag stays as the visibility
        // pass left it.
        if (pts.size() < 2) continue;
        const int src = styleSource(L, d, false);
        if (src == -2) {
            d.drawn = 0;
            continue;
        }
        d.drawn = 1;
        int kind = layerKind, index = layerIndex;
        if (src >= 0) {
            // The table grows once to the full number of sub-layers, before a reference into it is
            // taken, so ss is not left dangling by a later resize.
            if (subStyles.size() <= static_cast<std::size_t>(src)) subStyles.resize(L.subLayers.size());
            SubStyle& ss = subStyles[src];
            if (!ss.made) {
                const SubLayerRecord& sl = L.subLayers[src];
                ss.pen = CreateLinePen(sl.lineType, sl.lineSize * u, sl.color, &ss.kind, &ss.index);
                // Filled marks take the colour of the line they belong to.
                ss.brush = QBrush(toQColor(sl.color));
                ss.made = true;
            }
            // Taken over for active data too: they keep their sub-layer's pattern and change just
            // pen and brush.
            kind = ss.kind;
            index = ss.index;
            if (!d.active) {
                dc.setPen(ss.pen);
                dc.setBrush(ss.brush);
            }
        }
        if (d.active) {
            dc.setPen(activePen);
            dc.setBrush(activeBrush);
        }
        const int n = static_cast<int>(pts.size());
        // Patterned lines and lines with end marks are kept out of the batch, because they need
        // more than a plain stroke.
        if (gather && kind < kLineUserB && kind != kLineUserE && BandedLines::takes(dc)) {
            // Has to run while this line's pen is on the painter, since the layer's pen may be put
            // back below long before the batch is flushed.
            banded.add(dc, pts.data(), n);
        } else {
            // Lines gathered so far come earlier in the data, so they are painted before this one
            // goes directly to the device.
            banded.flush(dc);
            if (kind >= kLineUserB) {
                DrawPatternedPolyline(dc, p.A, pts.data(), n, index);
            } else {
                DrawPolylineRuns(dc, pts.data(), n);
                if (kind == kLineUserE) DrawLineEndMarks(dc, pts.data(), n, index);
            }
        }
        // Puts the layer's style back for the next datum, which sets a pen only if it is active or
        // has a sub-layer.
        if (d.active || src >= 0) {
            dc.setPen(layerPen);
            dc.setBrush(layerBrush);
        }
    }
    // Paints what is still in the batch; without it the last plain lines would be missing.
    banded.flush(dc);
}

// ---------------------------------------------------------------------------------------
// Polygons, circles and ellipses share the style handling.

namespace {
enum AreaKind { kPolygon, kCircle, kEllipse };
}

void CMapDrawer::DrawPolygons(const DrawParams& p, int g, int l) { drawAreaKind(p, g, l, kPolygon); }
void CMapDrawer::DrawCircles(const DrawParams& p, int g, int l) { drawAreaKind(p, g, l, kCircle); }
void CMapDrawer::DrawEllipses(const DrawParams& p, int g, int l) { drawAreaKind(p, g, l, kEllipse); }

void CMapDrawer::drawAreaKind(const DrawParams& p, int gi, int li, int kind) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();
    const double k = t.k();
    const double scaleX = store_.view().ScaleX;
    const KeepPenBrush kept(dc);
    auto makePen = [&](int lineType, int size, COLORREF color) {
        // Polygon outlines go through the line-type table. Circles and ellipses use the stock
        // styles directly, with width 0, one device pixel, for anything thinner than 2.
        if (kind == kPolygon) return CreateLinePen(lineType, size * u, color, nullptr, nullptr);
        const int w = size * u;
        return QPen(toQColor(color), w < 2 ? 0 : w, PenStyleOf(lineType), Qt::RoundCap, Qt::RoundJoin);
    };
    // Styles are made once per layer and per sub-layer, not per datum: with many small
    // shapes, making and setting pens costs more than the painting.
    struct AreaStyle {
        bool made = false;
        int outline = 0, fill = 0, ptype = 0;
        QPen pen;
        QBrush brush;
    };
    // In area styles color2 belongs to the outline and color to the fill.
    AreaStyle layerStyle{true, L.outlineMode, L.fillMode, L.polygonType, makePen(L.lineType, L.lineSize, L.color2),
                         HatchBrush(L.polygonType, L.color)};
    std::vector<AreaStyle> subStyles;
    const QBrush activeBrush(toQColor(store_.activeColor));
    const QPen noPen(Qt::NoPen);
    // The style now on the painter, compared by address. Code that changes pen, brush or mix
    // without apply must reset this to null, or the next shape of the same style is painted
    // wrongly.
    const AreaStyle* applied = nullptr;
    bool appliedActive = false;
    auto apply = [&](const AreaStyle* st, bool active) {
        if (st == applied && active == appliedActive) return;
        // The mask mix belongs to fill mode 0 and is dropped for active data, whose colour is to
        // show as it is.
        setMix(dc, !active && st->fill == 0);
        // Outline mode 0 means that there is an outline; other values switch it off. An active
        // shape keeps its style's outline and changes the fill.
        dc.setPen(st->outline == 0 ? st->pen : noPen);
        if (active)
            dc.setBrush(activeBrush);
        else if (st->ptype != 7)
            dc.setBrush(st->brush);
        else
            dc.setBrush(Qt::NoBrush);
        applied = st;
        appliedActive = active;
    };
    // A polygon under a pixel each way is one pixel in the colour that would cover it: the
    // outline's, else the fill's. Such marks are gathered and drawn together, in the order
    // of the data, before anything else is painted.
    std::vector<QPoint> marks;
    const AreaStyle* markStyle = nullptr;
    bool markActive = false;
    auto flushMarks = [&] {
        if (marks.empty()) return;
        // Relies on mark having let in only shapes with an outline or a fill, so one of these
        // colours is really in use.
        const QColor c = markStyle->outline == 0 ? markStyle->pen.color()
                         : markActive             ? activeBrush.color()
                                                  : markStyle->brush.color();
        setMix(dc, !markActive && markStyle->fill == 0);
        dc.setPen(QPen(c, 0));
        dc.drawPoints(marks.data(), static_cast<int>(marks.size()));
        marks.clear();
        // The pen and mix set here differ from the applied style, so the next apply must not take
        // its shortcut.
        applied = nullptr;
    };
    std::vector<QPoint> pts;
    std::vector<std::pair<int, int>> rings;
    QPainterPath path;
    QPolygonF poly;
    for (DatumRecord& d : g.data) {
        if (skipByTag(d) || !d.inView) continue;
        QRectF box;
        if (!boxVisible(p, t, g, d.rect, 0, 0, &box)) {
            d.drawn = 0;
            continue;
        }
        if (d.points.empty()) continue;
        // An ellipse is defined by two opposite corners, a circle by its first point alone.
        if (kind == kEllipse && d.points.size() < 2) continue;
        const int src = styleSource(L, d, false);
        if (src == -2) {
            d.drawn = 0;
            continue;
        }
        const AreaStyle* st = &layerStyle;
        if (src >= 0) {
            if (subStyles.empty()) subStyles.resize(L.subLayers.size());  // once: styles are pointed at
            AreaStyle& ss = subStyles[src];
            if (!ss.made) {
                const SubLayerRecord& sl = L.subLayers[src];
                ss.outline = sl.outlineMode;
                ss.fill = sl.fillMode;
                ss.ptype = sl.polygonType;
                // Without an outline of its own the sub-layer inherits the layer's pen, which
                // apply then leaves unused.
                ss.pen = layerStyle.pen;
                if (sl.outlineMode == 0) {
                    // Polygon sub-layers accept line types 0 to 4 and treat others as 0. Circles
                    // and ellipses pass the number on, and PenStyleOf makes unknown ones solid.
                    const int lt = kind == kPolygon && (sl.lineType < 0 || sl.lineType > 4) ? 0 : sl.lineType;
                    ss.pen = makePen(lt, sl.lineSize, sl.color2);
                }
                ss.brush = HatchBrush(sl.polygonType, sl.color);
                ss.made = true;
            }
            st = &ss;
        }
        const bool active = d.active != 0;
        // Polygon type 7 has no fill, except that an active shape is filled in the active colour.
        const bool filled = active || st->ptype != 7;
        // One ring goes to drawPolygon straight from the point buffer; holes need a path.
        const QPoint* ring = nullptr;
        int ringSize = 0;
        if (kind == kPolygon) {
            if (d.points.size() < 2) continue;
            // A wide outline covers more than the pixel; those shapes are drawn as they are.
            const bool outlined = st->outline == 0;
            // One pixel can stand for the shape only if something would be painted at all and the
            // outline, where there is one, is at most a pixel wide.
            const bool markable = (outlined || filled) && (!outlined || st->pen.widthF() <= 1.0);
            auto mark = [&] {
                d.drawn = 1;
                // A batch holds one style and one active state. When either changes, the gathered
                // marks are painted first, which also keeps the order of the data.
                if (!marks.empty() && (st != markStyle || active != markActive)) flushMarks();
                markStyle = st;
                markActive = active;
                const QPointF m = box.center();
                // Rounds down so that the pixel containing the centre is taken on both sides of
                // zero: 10.55 gives 10 and -0.5 gives -1, where a bare cast would give 0.
                marks.emplace_back(static_cast<int>(std::floor(m.x())), static_cast<int>(std::floor(m.y())));
            };
            // The box holds the points, so a small enough box spares reading them.
            if (markable && box.width() < 1.0 && box.height() < 1.0) {
                mark();
                continue;
            }
            pts.clear();
            pts.reserve(d.points.size());
            double minX = 0, minY = 0, maxX = 0, maxY = 0;
            for (const Point3& q : d.points) {
                double X, Y;
                // The extent is measured in unrounded device coordinates, because two points a
                // fraction of a pixel apart can still end up in neighbouring pixels.
                t.toDevice(q.x, q.y, g.originX, g.originY, X, Y);
                if (pts.empty()) {
                    minX = maxX = X;
                    minY = maxY = Y;
                } else {
                    minX = std::min(minX, X), maxX = std::max(maxX, X);
                    minY = std::min(minY, Y), maxY = std::max(maxY, Y);
                }
                pts.emplace_back(PixelTransform::pixelOf(X), PixelTransform::pixelOf(Y));
            }
            // Second chance for tiny shapes: boxVisible adds a map unit on each side, so at large
            // scales the box can exceed a pixel although the points do not.
            if (markable && maxX - minX < 1.0 && maxY - minY < 1.0) {
                mark();
                continue;
            }
            // Read from the map points: pixels round distinct points together.
            rings::PolygonRingsOfPoints(d.points, rings);
            if (rings.size() == 1) {
                // Points into pts, so that buffer must not change before drawPolygon has run.
                ring = pts.data() + rings[0].first;
                ringSize = rings[0].second - rings[0].first;
            } else {
                path.clear();
                // With the odd-even rule an area inside two rings counts as outside, which leaves
                // holes open whatever direction their points run in.
                path.setFillRule(Qt::OddEvenFill);
                for (auto [b, e] : rings) {
                    poly.clear();
                    for (int i = b; i < e; ++i) poly << QPointF(pts[i]);
                    path.addPolygon(poly);
                    path.closeSubpath();
                }
            }
        } else {
            path.clear();
            if (kind == kCircle) {
                const Point3& q = d.points[0];
                const QPoint c = t.toPixel(q.x, q.y, g.originX, g.originY);
                // A circle keeps its radius in z of its one point. A radius of 10 with ScaleX 1
                // and k = 0.25 gives 2.5 + 0.5 = 3 pixels.
                const int r = CMapDataStore::TruncToInt(q.z * scaleX * k + 0.5);
                path.addEllipse(QRectF(c.x() - r, c.y() - r, 2.0 * r, 2.0 * r));
            } else {
                const QPoint a = t.toPixel(d.points[0].x, d.points[0].y, g.originX, g.originY);
                const QPoint b = t.toPixel(d.points[1].x, d.points[1].y, g.originX, g.originY);
                // The corners may come in any order, and rotation can swap them too; normalising
                // keeps width and height positive.
                path.addEllipse(QRectF(QPointF(a), QPointF(b)).normalized());
            }
        }
        // Set even if the style has neither fill nor outline: the datum is in view, there is just
        // nothing to paint.
        d.drawn = 1;
        if (!filled && st->outline != 0) continue;  // neither fill nor outline
        // Must come before apply: it paints the earlier marks with a pen of its own and clears the
        // applied style.
        flushMarks();
        apply(st, active);
        if (ring)
            dc.drawPolygon(ring, ringSize, Qt::OddEvenFill);
        else
            dc.drawPath(path);
    }
    // Marks still waiting after the last datum are painted here, before the mix mode is put back.
    flushMarks();
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---------------------------------------------------------------------------------------
// Meshes

void CMapDrawer::DrawMeshes(const DrawParams& p, int gi, int li) {
    GroupRecord& g = store_.groupMutable(gi);
    const LayerRecord& L = store_.layer(li);
    QPainter& dc = *p.dc;
    const PixelTransform t(store_.view(), p.X0, p.Y0, p.offX, p.offY);
    const int u = t.u();
    const KeepPenBrush kept(dc);
    const QPen pen = CreateLinePen(L.lineType, L.lineSize * u, L.color2, nullptr, nullptr);
    dc.setPen(L.outlineMode == 0 ? pen : QPen(Qt::NoPen));
    // Pen and mix are the layer's and hold for the whole call; only the brush changes from cell to
    // cell.
    setMix(dc, L.fillMode == 0);
    const int ptype = L.polygonType >= 0 && L.polygonType <= 7 ? L.polygonType : 0;
    QBrush brush = HatchBrush(ptype == 7 ? 0 : ptype, 0);
    COLORREF brushColor = 0;
    std::vector<QPointF> corners;
    for (DatumRecord& d : g.data) {
        if (!d.inView || !d.mesh()) continue;
        const MeshInfo& m = *d.mesh();
        const int hc = m.hcnt, vc = m.vcnt;
        // Negative counts become 0 and the product is formed in size_t, so it does not overflow an
        // int.
        const std::size_t n = static_cast<std::size_t>(std::max(0, hc)) * static_cast<std::size_t>(std::max(0, vc));
        // One row or column has no cell to copy; such grids are not drawn.
        if (hc < 2 || vc < 2 || d.points.size() < n) {
            d.drawn = 0;
            continue;
        }
        // The spacing of the grid points, one less than their number: five columns across 40 units
        // are 10 apart. Cells are centred on their points and reach half a spacing beyond the
        // outer ones, hence the margin of 5 passed below.
        const int cw = (d.rect.right - d.rect.left) / (hc - 1), ch = (d.rect.bottom - d.rect.top) / (vc - 1);
        if (!boxVisible(p, t, g, d.rect, std::abs(cw) / 2, std::abs(ch) / 2)) {
            d.drawn = 0;
            continue;
        }
        // Flags and colours are indexed like the points, so a grid with too few of either is left
        // out whole.
        if (d.points.size() < 2 || m.useFlags.size() < n || m.colors.size() < n) {
            d.drawn = 0;
            continue;
        }
        d.drawn = 1;
        // Grid points in pixels once; each cell is its neighbouring grid cell moved onto it,
        // which the transform (affine) carries over exactly.
        corners.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const Point3& q = d.points[i];
            // The same steps as for other points but kept in doubles, so that rounding happens
            // once, after the cell has been moved.
            double X = q.x + g.originX, Y = -(q.y + g.originY);
            t.internal(X, Y);
            corners[i] = QPointF(X * t.k() + p.offX, Y * t.k() + p.offY);
        }
        QPointF quad[4];
        QPoint poly[4];
        for (int j = 0; j < vc; ++j) {
            // The last row has no neighbour below and borrows the cell above it; with vc = 4, row
            // 3 uses the corners of rows 2 and 3. The last column does the same to its left.
            const int jj = j == vc - 1 ? j - 1 : j;
            for (int i = 0; i < hc; ++i) {
                const std::size_t idx = static_cast<std::size_t>(j) * hc + i;
                // A point switched off gets no cell, yet its position still serves as a corner for
                // neighbouring cells.
                if (m.useFlags[idx] == 0) continue;
                const int ii = i == hc - 1 ? i - 1 : i;
                const std::size_t a = static_cast<std::size_t>(jj) * hc + ii, b = static_cast<std::size_t>(jj + 1) * hc + ii;
                quad[0] = corners[a];
                quad[1] = corners[a + 1];
                quad[2] = corners[b + 1];
                quad[3] = corners[b];
                // The crossing of the diagonals is the middle of the cell. For corners (0,0),
                // (10,0), (10,10), (0,10) it is (5,5); at point (0,0) the shift is (-5,-5) and the
                // cell covers -5 to 5.
                const QPointF centre = crossing(quad[0], quad[2], quad[1], quad[3]);
                const QPointF shift = corners[idx] - centre;
                for (int c = 0; c < 4; ++c) {
                    const QPointF v = quad[c] + shift;
                    // Half values go up on both sides of zero, 2.5 to 3 and -2.5 to -2, so cell
                    // widths do not change where the coordinates change sign.
                    poly[c] = QPoint(CMapDataStore::TruncToInt(std::floor(v.x() + 0.5)),
                                     CMapDataStore::TruncToInt(std::floor(v.y() + 0.5)));
                }
                if (ptype != 7) {
                    // Neighbouring cells often share a colour, so the brush is changed only when
                    // it differs, and at the first cell of a grid.
                    if (brushColor != m.colors[idx] || idx == 0) {
                        brushColor = m.colors[idx];
                        brush.setColor(toQColor(brushColor));
                    }
                    dc.setBrush(brush);
                    dc.drawPolygon(poly, 4);
                } else if (L.outlineMode == 0) {
                    // Polygon type 7 paints just the cell outlines, and nothing at all when the
                    // layer has no outline.
                    dc.setBrush(Qt::NoBrush);
                    dc.drawPolygon(poly, 4);
                }
            }
        }
    }
    // Undoes the layer's mix so that what is painted next is not combined with the picture below.
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace dorn::mapcontrol
