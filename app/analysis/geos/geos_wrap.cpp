/*
 * Turns a map figure's point list into GEOS areas, runs overlays and tests on them, and turns the
 * results back into point lists. A figure goes through RingAreas and EvenOdd to a Geometry, the
 * Context operations combine such areas, Polygons reads a result out as rings, and FigurePoints
 * writes one polygon as a single list. A null Geometry stands for no area throughout, so
 * operations answer it without calling GEOS. When a call fails, the text that GEOS left in the
 * context's message_ is thrown as an Error.
 */
#include "app/analysis/geos/geos_wrap.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>

#include "common/rings/polygon_rings.h"
#include "common/rings/ring_area.h"
#include "mapcontrol/store/geometry/buffering.h"

namespace dorn::geos {

namespace {

// GEOS calls this through the handler set in the Context constructor; userdata is the context's
// message_. Each message replaces the last, so only the latest one is kept.
void collectMessage(const char* message, void* userdata) { *static_cast<std::string*>(userdata) = message; }

// The comparison is exact, with no tolerance: a ring closes only where both coordinates are
// repeated with equal values.
bool samePoint(std::span<const double> x, std::span<const double> y, int i, int j) {
    return x[i] == x[j] && y[i] == y[j];
}

// Turns the ring's direction. Both arrays must be reversed together, or x and y would no longer
// pair up.
void reverse(Ring& r) {
    std::reverse(r.x.begin(), r.x.end());
    std::reverse(r.y.begin(), r.y.end());
}

}  // namespace

// Frees the geometry held so far, then takes over the other's pointer and clears it there, so that
// only one destructor frees it. The self check keeps a self-assignment from destroying what it
// should keep.
Geometry& Geometry::operator=(Geometry&& other) noexcept {
    if (this != &other) {
        if (g_) GEOSGeom_destroy_r(ctx_, g_);
        ctx_ = other.ctx_;
        g_ = other.g_;
        other.g_ = nullptr;
    }
    return *this;
}

// Destruction goes through ctx_, so a Geometry must be gone before the Context that made it is.
Geometry::~Geometry() {
    if (g_) GEOSGeom_destroy_r(ctx_, g_);
}

// With no points the default box comes back, whose maxX of -1 lies below its minX of 0, so empty()
// is true. Surplus values in the longer span are ignored.
Envelope EnvelopeOf(std::span<const double> x, std::span<const double> y) {
    Envelope e;
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return e;
    e.minX = e.maxX = x[0];
    e.minY = e.maxY = y[0];
    for (std::size_t i = 1; i < n; ++i) {
        e.minX = std::min(e.minX, x[i]);
        e.maxX = std::max(e.maxX, x[i]);
        e.minY = std::min(e.minY, y[i]);
        e.maxY = std::max(e.maxY, y[i]);
    }
    return e;
}

// Absolute values make the result independent of ring direction: a 10 by 10 shell with a 2 by 2
// hole gives 100 - 4 = 96 either way.
double AreaOf(const Polygon& p) {
    double a = std::abs(rings::RingArea(p.shell.x, p.shell.y));
    for (const Ring& h : p.holes) a -= std::abs(rings::RingArea(h.x, h.y));
    return a;
}

// The positions returned let a list parallel to the input be thinned in the same way: if the
// second of three polygons is a sliver, the result is {0, 2}.
std::vector<std::size_t> DropSlivers(std::vector<Polygon>& polygons) {
    std::vector<std::size_t> kept;
    std::vector<Polygon> out;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        Polygon& p = polygons[i];
        // Tiny holes go first, so the polygon is then measured without them.
        std::erase_if(p.holes, [](const Ring& h) { return std::abs(rings::RingArea(h.x, h.y)) < kSliverArea; });
        if (AreaOf(p) < kSliverArea) continue;
        kept.push_back(i);
        out.push_back(std::move(p));
    }
    polygons = std::move(out);
    return kept;
}

bool ClosesNowhere(std::span<const double> x, std::span<const double> y) {
    return rings::ClosesNowhere(static_cast<int>(std::min(x.size(), y.size())),
                                     [&](int i, int j) { return samePoint(x, y, i, j); });
}

bool CrossesItself(std::span<const double> x, std::span<const double> y) {
    // The buffer is kept per thread and reused between calls, so it has to be cleared each time.
    thread_local std::vector<mapcontrol::Point3> points;
    points.clear();
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) points.push_back({x[i], y[i], 0});
    return mapcontrol::FigureCrossesItself(points);
}

// Builds the count and the keys of the first figure met into one sentence. The caller supplies the
// layer's name, since only its code is recorded here.
std::string FiguresMet::sentence(const std::string& what, const std::string& done, const std::string& layerName) const {
    if (count == 0) return {};
    return what + std::to_string(count) + " 個あり、" + done + "（最初の図形: レイヤ「" + layerName + "」 グループ " +
           std::to_string(group) + " ID " + std::to_string(id) + "）。";
}

std::string SelfCrossings::Note(const std::string& layerName) const {
    return sentence("自己交差する図形が ", "偶奇規則で読みました", layerName);
}

std::string OpenFigures::Note(const std::string& layerName) const {
    return sentence("始点に戻らない図形が ", "面ではないのでそのままにしました", layerName);
}

Context::Context() : h_(GEOS_init_r()) {
    if (!h_) throw Error("GEOS could not start");
    // GEOS keeps the address of message_ from here on, which is one reason a Context cannot be
    // copied.
    GEOSContext_setErrorMessageHandler_r(h_, collectMessage, &message_);
}

Context::~Context() { GEOS_finish_r(h_); }

// Clears message_ before throwing, so that a later failure does not report this one's text.
void Context::fail(const char* what) {
    std::string text = std::string("GEOS ") + what;
    if (!message_.empty()) text += ": " + message_;
    message_.clear();
    throw Error(text);
}

// Takes ownership of a raw GEOS result. Null means the call failed and throws; an empty geometry
// is destroyed and becomes a null Geometry, which is why callers need only one test for "no area".
Geometry Context::own(GEOSGeom_t* g, const char* what) {
    if (!g) fail(what);
    if (GEOSisEmpty_r(h_, g) == 1) {
        GEOSGeom_destroy_r(h_, g);
        return {};
    }
    return Geometry(h_, g);
}

std::vector<Geometry> Context::RingAreas(std::span<const double> x, std::span<const double> y) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    auto same = [&](int i, int j) { return samePoint(x, y, i, j); };
    thread_local std::vector<std::pair<int, int>> rings;
    rings::PolygonRingsOf(n, same, rings);
    std::vector<Geometry> out;
    // A list that reads as open gives no entries at all, unlike a ring that covers nothing, which
    // gives a null entry.
    if (rings::ReadsOpen(n, rings, same)) return out;
    thread_local std::vector<mapcontrol::Point3> ring;
    for (auto [b, e] : rings) {
        ring.clear();
        for (int i = b; i < e; ++i) ring.push_back({x[i], y[i], 0});
        GEOSGeometry* g = mapcontrol::RingRegion(ring);
        // The null entry keeps the positions in out in step with the rings.
        out.push_back(g ? own(g, "ring") : Geometry());
    }
    return out;
}

Geometry Context::EvenOdd(std::vector<Geometry> areas) {
    std::vector<GEOSGeometry*> raw;
    raw.reserve(areas.size());
    // Null areas are left out, and the others give up their pointers, because the join takes over
    // the raw geometries.
    for (Geometry& a : areas)
        if (a) raw.push_back(a.release());
    GEOSGeometry* g = mapcontrol::EvenOddJoin(std::move(raw));
    return g ? own(g, "even-odd") : Geometry();
}

Geometry Context::FigureRegion(std::span<const double> x, std::span<const double> y) {
    return EvenOdd(RingAreas(x, y));
}

Geometry Context::FromPolygon(const Polygon& p) {
    auto ring = [this](const Ring& r) {
        GEOSCoordSequence* seq = GEOSCoordSeq_copyFromArrays_r(h_, r.x.data(), r.y.data(), nullptr, nullptr, r.x.size());
        if (!seq) fail("coordinates");
        GEOSGeometry* g = GEOSGeom_createLinearRing_r(h_, seq);
        if (!g) fail("ring");
        return g;
    };
    GEOSGeometry* shell = ring(p.shell);
    std::vector<GEOSGeometry*> holes;
    for (const Ring& h : p.holes) holes.push_back(ring(h));
    // The polygon takes ownership of the shell and the holes, so they are not freed separately.
    return own(GEOSGeom_createPolygon_r(h_, shell, holes.data(), static_cast<unsigned>(holes.size())), "polygon");
}

Geometry Context::Clone(const Geometry& g) {
    if (!g) return {};
    return own(GEOSGeom_clone_r(h_, g.get()), "clone");
}

Geometry Context::Union(std::vector<Geometry> parts) {
    std::erase_if(parts, [](const Geometry& g) { return !g; });
    if (parts.empty()) return {};
    // A single part is handed back as it is, without a GEOS call.
    if (parts.size() == 1) return std::move(parts.front());
    std::vector<GEOSGeometry*> raw;
    raw.reserve(parts.size());
    for (Geometry& p : parts) raw.push_back(p.release());
    // The collection owns the released parts and frees them when all goes out of scope; the union
    // is a new geometry of its own.
    Geometry all = own(GEOSGeom_createCollection_r(h_, GEOS_GEOMETRYCOLLECTION, raw.data(),
                                                   static_cast<unsigned>(raw.size())),
                       "collection");
    return own(GEOSUnaryUnion_r(h_, all.get()), "union");
}

Geometry Context::Difference(const Geometry& a, const Geometry& b) {
    if (!a) return {};
    // The result must be owned separately from a, hence a clone and not a itself.
    if (!b) return Clone(a);
    return own(GEOSDifference_r(h_, a.get(), b.get()), "difference");
}

Geometry Context::SymDifference(const Geometry& a, const Geometry& b) {
    if (!a) return Clone(b);
    if (!b) return Clone(a);
    return own(GEOSSymDifference_r(h_, a.get(), b.get()), "symmetric difference");
}

bool Context::InteriorsIntersect(const Geometry& a, const Geometry& b) {
    if (!a || !b) return false;
    // The pattern asks only that the interiors meet. Two squares that share just an edge give
    // false, where a plain intersection test would give true.
    const char r = GEOSRelatePattern_r(h_, a.get(), b.get(), "T********");
    // GEOS predicates return 0 for false, 1 for true and 2 for an exception, so 2 must not be
    // taken as true.
    if (r == 2) fail("relate");
    return r == 1;
}

bool Context::Covers(const Geometry& area, double x, double y) {
    if (!area) return false;
    Geometry pt = own(GEOSGeom_createPointFromXY_r(h_, x, y), "point");
    // Covers, unlike contains, also accepts a point on the boundary.
    const char r = GEOSCovers_r(h_, area.get(), pt.get());
    if (r == 2) fail("covers");
    return r == 1;
}

double Context::Area(const Geometry& g) {
    if (!g) return 0;
    double a = 0;
    if (!GEOSArea_r(h_, g.get(), &a)) fail("area");
    return a;
}

Envelope Context::EnvelopeOf(const Geometry& g) {
    Envelope e;
    if (!g) return e;
    if (!GEOSGeom_getXMin_r(h_, g.get(), &e.minX) || !GEOSGeom_getYMin_r(h_, g.get(), &e.minY) ||
        !GEOSGeom_getXMax_r(h_, g.get(), &e.maxX) || !GEOSGeom_getYMax_r(h_, g.get(), &e.maxY))
        fail("envelope");
    return e;
}

// Walks nested collections depth first and copies out each polygon found, shell first and then
// holes, setting their directions on the way.
std::vector<Polygon> Context::Polygons(const Geometry& g, std::vector<std::pair<double, double>>* interior) {
    std::vector<Polygon> out;
    if (!g) return out;
    auto readRing = [this](const GEOSGeometry* ring) {
        Ring r;
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h_, ring);
        unsigned int n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(h_, seq, &n)) fail("ring points");
        r.x.resize(n);
        r.y.resize(n);
        if (n && !GEOSCoordSeq_copyToArrays_r(h_, seq, r.x.data(), r.y.data(), nullptr, nullptr)) fail("ring points");
        return r;
    };
    auto walk = [&](auto& self, const GEOSGeometry* part) -> void {
        const int type = GEOSGeomTypeId_r(h_, part);
        if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
            const int n = GEOSGetNumGeometries_r(h_, part);
            for (int i = 0; i < n; ++i) self(self, GEOSGetGeometryN_r(h_, part, i));
            return;
        }
        // Overlays of areas that touch can leave lines or points in a collection; they bound no
        // area and are passed over.
        if (type != GEOS_POLYGON || GEOSisEmpty_r(h_, part) == 1) return;
        Polygon p;
        p.shell = readRing(GEOSGetExteriorRing_r(h_, part));
        // A positive signed area is the direction wanted for shells and a negative one for holes,
        // so that a figure's signed ring areas sum to its area.
        if (rings::RingArea(p.shell.x, p.shell.y) < 0) reverse(p.shell);
        const int holes = GEOSGetNumInteriorRings_r(h_, part);
        for (int k = 0; k < holes; ++k) {
            Ring h = readRing(GEOSGetInteriorRingN_r(h_, part, k));
            if (rings::RingArea(h.x, h.y) > 0) reverse(h);
            p.holes.push_back(std::move(h));
        }
        out.push_back(std::move(p));
        // One point is added per polygon added, so interior, if it starts empty, keeps the same
        // positions as the result.
        if (interior) {
            Geometry pt = own(GEOSPointOnSurface_r(h_, part), "interior point");
            double px = 0, py = 0;
            if (pt && (!GEOSGeomGetX_r(h_, pt.get(), &px) || !GEOSGeomGetY_r(h_, pt.get(), &py))) fail("interior point");
            interior->emplace_back(px, py);
        }
    };
    walk(walk, g.get());
    return out;
}

// GEOS's prepared form refers to the geometry it was made from, so g must outlive this object. A
// null g leaves p_ null, and Intersects then answers false.
Context::Prepared::Prepared(Context& ctx, const Geometry& g) : ctx_(ctx) {
    if (g) {
        p_ = GEOSPrepare_r(ctx_.h_, g.get());
        if (!p_) ctx_.fail("prepare");
    }
}

Context::Prepared::~Prepared() {
    if (p_) GEOSPreparedGeom_destroy_r(ctx_.h_, p_);
}

bool Context::Prepared::Intersects(const Geometry& other) const {
    if (!p_ || !other) return false;
    const char r = GEOSPreparedIntersects_r(ctx_.h_, p_, other.get());
    if (r == 2) ctx_.fail("intersects");
    return r == 1;
}

void FigurePoints(const Polygon& p, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    // Without a shell the holes are not written either, since the first hole would then stand as
    // the outer ring.
    if (rings::AppendRing(x, y, p.shell.x, p.shell.y) == 0) return;
    for (const Ring& h : p.holes) rings::AppendRing(x, y, h.x, h.y);
}

}  // namespace dorn::geos
