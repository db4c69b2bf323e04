// Patterned lines: ticks, dashes with ticks, teeth and filled teeth laid along each segment
// by line stepping, the end marks of a line, and one line sample into a caller's painter.

#include "mapcontrol/view/render/line_stepping.h"
#include "mapcontrol/view/render/map_drawer.h"

#include <algorithm>
#include <cmath>

namespace dorn::mapcontrol {

namespace {

// Pixel positions can lie near the ends of the int range; their sums must not overflow.
QPoint midpoint(QPoint a, QPoint b) {
    return QPoint(static_cast<int>((std::int64_t{a.x()} + b.x()) / 2), static_cast<int>((std::int64_t{a.y()} + b.y()) / 2));
}

constexpr double kDegree = 0.017453292;  // the factor of every angle of this drawing

struct PatternContext {
    QPainter* dc = nullptr;
    const LineTypeRecord* rec = nullptr;
    IntRect clip;
    int u = 1;
    std::int64_t p = 0;        // period in pixels
    std::int64_t n = 0;        // period in steps
    std::int64_t counter = 0;  // steps taken on this segment
    QPoint prev;               // previous period point
    double theta = 0.0;        // the segment's screen angle
    int s = 1;                 // side sign, carried from segment to segment
    bool skip = false;         // filled teeth: the next period point gets no shape
    QPoint cur;                // current position

    void lineTo(QPoint q) {
        dc->drawLine(cur, q);
        cur = q;
    }
};

std::int32_t roundAway(double v) { return CMapDataStore::TruncToInt(std::round(v)); }

// Screen offset of a stroke of the given length at the angle (radians, counter-clockwise).
QPoint offsetAt(double length, double angle) {
    return QPoint(roundAway(length * std::cos(angle)), -roundAway(length * std::sin(angle)));
}

double screenAngle(QPoint a, QPoint b) {
    return std::atan2(-(static_cast<double>(b.y()) - a.y()), static_cast<double>(b.x()) - a.x());
}

void polyline(QPainter& dc, std::initializer_list<QPoint> pts) {
    dc.drawPolyline(pts.begin(), static_cast<int>(pts.size()));
}

// Ticks of length t at base, in the direction from -> base turned by the record's angle.
// sign -1 turns the other way (ticks at the start of a dash look back along it).
void drawTicks(PatternContext& c, QPoint from, QPoint base, double sign) {
    const LineTypeRecord& r = *c.rec;
    const int t = r.tickLength * c.u;
    if (r.side == 1) {
        const QPoint a = PatternTickEnd(t, r.tickAngle, from, base), b = PatternTickEnd(t, -r.tickAngle, from, base);
        if (std::abs(r.tickAngle) == 90.0)
            polyline(*c.dc, {a, b});
        else
            polyline(*c.dc, {a, base, b});
        return;
    }
    if (r.side == 0) c.s = 1;
    else if (r.side == 2) c.s = -1;
    else if (r.side == 3) c.s = -c.s;
    polyline(*c.dc, {base, PatternTickEnd(t, r.tickAngle * c.s * sign, from, base)});
}

void stepTicks(PatternContext& c, QPoint P) { drawTicks(c, c.prev, P, 1.0); }

void stepDashes(PatternContext& c, QPoint P) {
    const LineTypeRecord& r = *c.rec;
    const QPoint q0 = c.prev;
    const std::int64_t ex = std::int64_t{P.x()} - q0.x(), ey = std::int64_t{P.y()} - q0.y();
    auto along = [&](std::int64_t acc) {
        return QPoint(static_cast<int>(q0.x() + acc * ex / c.p), static_cast<int>(q0.y() + acc * ey / c.p));
    };
    const QPoint mid = along((static_cast<std::int64_t>(r.lengths.empty() ? 0 : r.lengths[0]) * c.u) / 2);
    const int place = r.kind == kLineUserC ? 0 : r.place;
    std::int64_t acc = 0;
    const int count = std::min<int>(r.count, static_cast<int>(r.lengths.size()));
    for (int i = 0; i < count; ++i) {
        acc += static_cast<std::int64_t>(r.lengths[i]) * c.u;
        const QPoint q = along(acc);
        if (i % 2) {
            c.cur = q;
            continue;
        }
        c.lineTo(q);
        if (place == 1 || place == 3) drawTicks(c, q, q0, -1.0);
        if (place == 2 || place == 3) drawTicks(c, q0, q, 1.0);
        if (place != 1 && place != 2 && place != 3) drawTicks(c, q0, mid, 1.0);
    }
}

// The circle of the arc teeth: radius 5/8 p through Q and P, its centre 3/8 p off the middle
// of Q-P away from the tooth.
struct ToothCircle {
    QRect box;
    int start16 = 0, span16 = 0;  // Qt angles (1/16 degree) from Q to P
};

ToothCircle toothCircle(const PatternContext& c, QPoint Q, QPoint P) {
    const double p = static_cast<double>(c.p);
    const double r = p * 5.0 / 8.0;
    const double away = c.theta + (c.s == 1 ? -90.0 : 90.0) * kDegree;
    const double mx = (double(Q.x()) + P.x()) / 2.0, my = (double(Q.y()) + P.y()) / 2.0;
    const double cx = mx + p * 3.0 / 8.0 * std::cos(away), cy = my - p * 3.0 / 8.0 * std::sin(away);
    ToothCircle t;
    const int l = CMapDataStore::TruncToInt(cx - r), top = CMapDataStore::TruncToInt(cy - r);
    const int rr = CMapDataStore::TruncToInt(cx + r + 0.5), b = CMapDataStore::TruncToInt(cy + r + 0.5);
    t.box = QRect(QPoint(l, top), QPoint(rr - 1, b - 1));
    const double aq = std::atan2(-(Q.y() - cy), Q.x() - cx) / kDegree;
    const double ap = std::atan2(-(P.y() - cy), P.x() - cx) / kDegree;
    // Clockwise with s = 1, counter-clockwise with s = -1.
    const double span = c.s == 1 ? -std::fmod(aq - ap + 720.0, 360.0) : std::fmod(ap - aq + 720.0, 360.0);
    t.start16 = static_cast<int>(std::lround(aq * 16.0));
    t.span16 = static_cast<int>(std::lround(span * 16.0));
    return t;
}

QPoint toothOffset(const PatternContext& c, QPoint Q, QPoint P, double length) {
    return offsetAt(length, screenAngle(Q, P) + (c.s == 1 ? 90.0 : -90.0) * kDegree);
}

void stepTeeth(PatternContext& c, QPoint P) {
    const LineTypeRecord& r = *c.rec;
    if (r.side == 0) c.s = 1;
    else if (r.side == 2) c.s = -1;
    const QPoint Q = c.prev;
    const std::int64_t p = c.p;
    switch (r.shapes.empty() ? 0 : r.shapes[0]) {
    case 7: {
        const ToothCircle t = toothCircle(c, Q, P);
        c.lineTo(Q);
        c.dc->drawArc(t.box, t.start16, t.span16);
        c.cur = P;
        break;
    }
    case 8: {
        const QPoint mid = midpoint(Q, P);
        const QPoint apex = mid + toothOffset(c, Q, P, std::trunc(p * std::sqrt(3.0) / 4.0));
        c.lineTo(Q);
        c.lineTo(apex);
        c.lineTo(P);
        break;
    }
    case 9: {
        const QPoint off = toothOffset(c, Q, P, static_cast<double>(p / 2));
        c.lineTo(Q);
        c.lineTo(Q + off);
        c.lineTo(P + off);
        c.lineTo(P);
        break;
    }
    default: break;
    }
    if (r.side == 3) c.s = -c.s;
}

void stepFilledTeeth(PatternContext& c, QPoint P) {
    const LineTypeRecord& r = *c.rec;
    if (r.side == 0) c.s = 1;
    else if (r.side == 2) c.s = -1;
    if (!c.skip) {
        const QPoint Q = c.prev;
        const std::int64_t p = c.p;
        // A record with a single shape entry takes that one.
        const int shape = r.shapes.size() >= 2 ? r.shapes[1] : r.shapes.empty() ? 0 : r.shapes[0];
        switch (shape) {
        case 2: {
            const QPoint off = toothOffset(c, Q, P, static_cast<double>(p / 2));
            const QPoint q[4] = {Q, Q + off, P + off, P};
            c.dc->drawPolygon(q, 4);
            break;
        }
        case 3: {
            const QPoint mid = midpoint(Q, P);
            const QPoint q[3] = {Q, mid + toothOffset(c, Q, P, std::trunc(p * std::sqrt(3.0) / 4.0)), P};
            c.dc->drawPolygon(q, 3);
            break;
        }
        case 6: {
            const ToothCircle t = toothCircle(c, Q, P);
            c.dc->drawChord(t.box, t.start16, t.span16);
            break;
        }
        default: break;
        }
    }
    c.skip = !c.skip;
    if (r.side == 3) c.s = -c.s;
}

using StepFn = void (*)(PatternContext&, QPoint);

// The box from the previous period point to P, widened by one pixel on every side.
bool boxMeetsClip(QPoint a, QPoint b, const IntRect& clip) {
    using L = std::int64_t;
    const L l = std::min<L>(a.x(), b.x()) - 1, r = std::max<L>(a.x(), b.x()) + 1;
    const L t = std::min<L>(a.y(), b.y()) - 1, btm = std::max<L>(a.y(), b.y()) + 1;
    return std::max<L>(l, clip.left) < std::min<L>(r, clip.right) &&
           std::max<L>(t, clip.top) < std::min<L>(btm, clip.bottom);
}

QPoint pixelAt(QPoint a, QPoint b, std::int64_t k) {
    QPoint q = a;
    LineDDA(
        a.x(), a.y(), b.x(), b.y(),
        [&](std::int64_t x, std::int64_t y) { q = QPoint(static_cast<int>(x), static_cast<int>(y)); }, k, k + 1);
    return q;
}

// Steps one segment. Only period points whose box can meet the clip along the major axis
// are visited pixel by pixel; the others draw nothing and change no side sign or skip flag,
// so they are passed over with the previous period point (and, for the kinds that move it,
// the current position) set as visiting them would have left it.
void stepSegment(PatternContext& c, QPoint a, QPoint b, StepFn step, bool movesOnMiss) {
    const std::int64_t dx = static_cast<std::int64_t>(b.x()) - a.x(), dy = static_cast<std::int64_t>(b.y()) - a.y();
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    const std::int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
    const std::int64_t from = xMajor ? a.x() : a.y(), dir = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const std::int64_t cmin = xMajor ? c.clip.left : c.clip.top, cmax = xMajor ? c.clip.right : c.clip.bottom;
    const std::int64_t lo = cmin - 2 - c.n, hi = cmax + 2 + c.n;
    std::int64_t kFirst = dir > 0 ? lo - from : from - hi;
    std::int64_t kLast = (dir > 0 ? hi - from : from - lo) + 1;
    kFirst = std::clamp<std::int64_t>(kFirst, 0, major);
    kLast = std::clamp<std::int64_t>(kLast, kFirst, major);
    const std::int64_t kStart = kFirst / c.n * c.n;  // just after a period point
    auto passOver = [&](std::int64_t lastPeriodStep) {
        if (lastPeriodStep < 0) return;
        const QPoint q = pixelAt(a, b, lastPeriodStep);
        c.prev = q;
        if (movesOnMiss) c.cur = q;
    };
    passOver(kStart - 1);
    c.counter = kStart;
    LineDDA(
        a.x(), a.y(), b.x(), b.y(),
        [&](std::int64_t x, std::int64_t y) {
            if (++c.counter % c.n != 0) return;
            const QPoint P(static_cast<int>(x), static_cast<int>(y));
            if (boxMeetsClip(c.prev, P, c.clip))
                step(c, P);
            else if (movesOnMiss)
                c.cur = P;
            c.prev = P;
        },
        kStart, kLast);
    // Period points after the visited range: the last one of the segment.
    const std::int64_t lastPeriod = major / c.n * c.n - 1;
    if (lastPeriod >= kLast) passOver(lastPeriod);
}

}  // namespace

QPoint PatternTickEnd(int length, double angleDegrees, QPoint a, QPoint b) {
    return b + offsetAt(length, screenAngle(a, b) + angleDegrees * kDegree);
}

void CMapDrawer::DrawPatternedPolyline(QPainter& dc, const IntRect& clip, const QPoint* pts, int count,
                                       int record) const {
    if (record < 0 || record >= static_cast<int>(store_.lineTypes.size()) || count < 1) return;
    const LineTypeRecord& r = store_.lineTypes[record];
    PatternContext c;
    c.dc = &dc;
    c.rec = &r;
    c.clip = clip;
    c.u = std::max(1, static_cast<int>(store_.view().dpiRatio));
    c.cur = pts[0];
    StepFn step = nullptr;
    bool connect = true, movesOnMiss = true;
    const auto first = [&]() -> std::int64_t {
        return r.lengths.empty() ? 0 : static_cast<std::int64_t>(r.lengths[0]) * c.u;
    };
    switch (r.kind) {
    case kLineUserB:
        c.p = first();
        step = stepTicks;
        connect = r.baseLine == 1;
        movesOnMiss = false;
        break;
    case kLineUserC:
    case kLineUserD:
        for (int i = 0; i < r.count && i < static_cast<int>(r.lengths.size()); ++i)
            c.p += static_cast<std::int64_t>(r.lengths[i]) * c.u;
        step = stepDashes;
        break;
    case kLineUserG:
        c.p = first();
        step = stepTeeth;
        break;
    case kLineUserH:
        // The base line is drawn whole at the end of each segment, so a period point off
        // the clip does not move the current position (that would cut the base line).
        c.p = first();
        step = stepFilledTeeth;
        movesOnMiss = false;
        break;
    case kLineUserF:
    default: return;
    }
    for (int i = 0; i + 1 < count; ++i) {
        const QPoint a = pts[i], b = pts[i + 1];
        const double dx = double(b.x()) - a.x(), dy = double(b.y()) - a.y();
        const double L = std::sqrt(dx * dx + dy * dy);
        const double major = std::max(std::abs(dx), std::abs(dy));
        c.n = L > 0.0 ? static_cast<std::int64_t>(std::trunc(major * static_cast<double>(c.p) / L)) : 0;
        if (c.n <= 0) continue;
        c.theta = std::atan2(-dy, dx);
        c.counter = 0;
        c.prev = a;
        stepSegment(c, a, b, step, movesOnMiss);
        if (connect)
            c.lineTo(b);
        else
            c.cur = b;
    }
}

void CMapDrawer::DrawLineEndMarks(QPainter& dc, const QPoint* pts, int count, int record) const {
    if (record < 0 || record >= static_cast<int>(store_.lineTypes.size()) || count < 2) return;
    const LineTypeRecord& r = store_.lineTypes[record];
    if (r.lengths.empty() || r.shapes.empty()) return;
    const int u = std::max(1, static_cast<int>(store_.view().dpiRatio));
    const int S = r.lengths[0] * u, h = S / 2;
    const int t = static_cast<int>(std::trunc(S * std::sqrt(3.0) / 4.0));
    // at: the end point; inner: its neighbour on the line.
    auto mark = [&](QPoint at, QPoint inner, double phi) {
        const int x = at.x(), y = at.y();
        QPoint corners[5];
        int n = 0;
        switch (r.shapes[0]) {
        case 1: {
            const QPen keep = dc.pen();
            dc.setPen(Qt::NoPen);
            dc.drawEllipse(QRect(QPoint(x - h, y - h), QPoint(x + h - 1, y + h - 1)));
            dc.setPen(keep);
            return;
        }
        case 2:
            corners[n++] = {x - h, y + h}, corners[n++] = {x + h, y + h}, corners[n++] = {x + h, y - h},
            corners[n++] = {x - h, y - h};
            break;
        case 3: corners[n++] = {x, y - t}, corners[n++] = {x + h, y + t}, corners[n++] = {x - h, y + t}; break;
        case 4:
            corners[n++] = {x - h, y}, corners[n++] = {x, y + h}, corners[n++] = {x + h, y}, corners[n++] = {x, y - h};
            break;
        case 5: polyline(dc, {PatternTickEnd(S, 135.0, inner, at), at, PatternTickEnd(S, -135.0, inner, at)}); return;
        default: return;
        }
        for (int i = 0; i < n; ++i) {
            double cx = corners[i].x(), cy = corners[i].y();
            CMapDataStore::RotateAboutPoint(phi, x, y, &cx, &cy);
            corners[i] = QPoint(CMapDataStore::TruncToInt(cx), CMapDataStore::TruncToInt(cy));
        }
        corners[n] = corners[0];
        dc.drawPolygon(corners, n + 1);
    };
    if (r.place == 1 || r.place == 3) mark(pts[0], pts[1], screenAngle(pts[0], pts[1]));
    if (r.place == 2 || r.place == 3) mark(pts[count - 1], pts[count - 2], screenAngle(pts[count - 2], pts[count - 1]));
}

void CMapDrawer::DrawLineToDC(QPainter& dc, const IntRect& clip, int sx, int sy, int ex, int ey, int lineType,
                              int width, COLORREF color) {
    StoreViewState& v = store_.view();
    const double savedRatio = v.dpiRatio;
    const int screen = v.screenDpi > 0 ? v.screenDpi : 96;
    const int device = dc.device() && dc.device()->logicalDpiX() > 0 ? dc.device()->logicalDpiX() : screen;
    v.dpiRatio = static_cast<double>(device) / screen;
    const int u = std::max(1, static_cast<int>(v.dpiRatio));
    int kind = 0, index = -1;
    const QPen pen = CreateLinePen(lineType, width * u, color, &kind, &index);
    const KeepPenBrush kept(dc);
    const QPainter::CompositionMode mode = dc.compositionMode();
    dc.setPen(pen);
    dc.setBrush(QBrush(Qt::black));
    dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QPoint pts[2] = {QPoint(sx, sy), QPoint(ex, ey)};
    if (kind >= kLineUserB) {
        // Only the right and bottom of the caller's rectangle are in device units.
        const IntRect c{clip.left, clip.top, clip.right * u, clip.bottom * u};
        DrawPatternedPolyline(dc, c, pts, 2, index);
    } else {
        dc.drawPolyline(pts, 2);
        if (kind == kLineUserE) DrawLineEndMarks(dc, pts, 2, index);
    }
    dc.setCompositionMode(mode);
    v.dpiRatio = savedRatio;
}

}  // namespace dorn::mapcontrol
