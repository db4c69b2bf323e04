#pragma once
// GEOS through its reentrant C API, in one place: a context per run, geometries owned by it,
// and the two readings the analysis tools make of a map figure. A figure's point list is read
// as the map control fills it (its rings in turn, even-odd), and an areal result goes back as
// one point list per polygon: the outer ring, then each of its holes.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct GEOSContextHandle_HS;
struct GEOSGeom_t;
struct GEOSPrepGeom_t;

namespace dorn::geos {

// A GEOS call that failed, with GEOS's own message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Context;

// A geometry owned by the context that made it; empty (null) means no area.
class Geometry {
public:
    Geometry() = default;
    Geometry(Geometry&& other) noexcept : ctx_(other.ctx_), g_(other.g_) { other.g_ = nullptr; }
    Geometry& operator=(Geometry&& other) noexcept;
    Geometry(const Geometry&) = delete;
    Geometry& operator=(const Geometry&) = delete;
    ~Geometry();

    explicit operator bool() const { return g_ != nullptr; }
    GEOSGeom_t* get() const { return g_; }

private:
    friend class Context;
    Geometry(GEOSContextHandle_HS* ctx, GEOSGeom_t* g) : ctx_(ctx), g_(g) {}
    GEOSGeom_t* release() {
        GEOSGeom_t* g = g_;
        g_ = nullptr;
        return g;
    }
    GEOSContextHandle_HS* ctx_ = nullptr;
    GEOSGeom_t* g_ = nullptr;
};

// A closed ring: its last point repeats its first.
struct Ring {
    std::vector<double> x, y;
};

// One polygon of a result: the outer ring counter-clockwise, its holes clockwise (X east,
// Y north), so that the signed ring areas of a figure add up to its area.
struct Polygon {
    Ring shell;
    std::vector<Ring> holes;
};

// The area a polygon covers: its outer ring's less its holes'.
double AreaOf(const Polygon& p);

// Below this area (m2) a piece or a hole is rounding noise of an overlay, not a figure.
inline constexpr double kSliverArea = 1e-6;
// Drops the holes and then the polygons of less area; gives the positions kept, ascending.
std::vector<std::size_t> DropSlivers(std::vector<Polygon>& polygons);

struct Envelope {
    double minX = 0, minY = 0, maxX = -1, maxY = -1;
    bool empty() const { return maxX < minX; }
    bool intersects(const Envelope& o) const {
        return !empty() && !o.empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
    }
    bool contains(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// The bounding box of a point list.
Envelope EnvelopeOf(std::span<const double> x, std::span<const double> y);

// Whether two edges of a ring of the figure's point list (split as the control fills it)
// cross; rings that only touch themselves do not. Every tool reads such a figure by its
// even-odd cover, as FigureRegion does.
bool CrossesItself(std::span<const double> x, std::span<const double> y);
// Whether the point list never returns to its first point: it is then no polygon, and the
// tools leave it as it is.
bool ClosesNowhere(std::span<const double> x, std::span<const double> y);

// Figures of a kind met during a run: how many, and the first of them, for the tool's result
// message.
struct FiguresMet {
    int count = 0;
    std::string code;
    std::int32_t group = 0, id = 0;
    void add(const std::string& figureCode, std::int32_t figureGroup, std::int32_t figureId) {
        if (count++ == 0) code = figureCode, group = figureGroup, id = figureId;
    }

protected:
    std::string sentence(const std::string& what, const std::string& done, const std::string& layerName) const;
};

// The figures that cross themselves. Note: the sentence that reports them, with the first
// figure's layer by its name; empty when none was met.
struct SelfCrossings : FiguresMet {
    std::string Note(const std::string& layerName) const;
};

// The point lists that never close, left as they were.
struct OpenFigures : FiguresMet {
    std::string Note(const std::string& layerName) const;
};

class Context {
public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The area a figure's point list covers on the map, as the control's overlays read it:
    // its rings (PolygonRingsOf), each filled even-odd (RingRegion), and the rings together
    // even-odd (EvenOddJoin). Null when it covers nothing, as a list that never closes does.
    Geometry FigureRegion(std::span<const double> x, std::span<const double> y);
    // The same in two steps: the area of each ring, in the list's order (null for a ring
    // that covers nothing), and those areas taken together even-odd.
    std::vector<Geometry> RingAreas(std::span<const double> x, std::span<const double> y);
    Geometry EvenOdd(std::vector<Geometry> areas);
    // One polygon from its rings as the result gives them back (tests and oracles).
    Geometry FromPolygon(const Polygon& p);

    // Operations on areas; a null operand stands for no area.
    Geometry Clone(const Geometry& g);
    Geometry Union(std::vector<Geometry> parts);
    Geometry Difference(const Geometry& a, const Geometry& b);
    Geometry SymDifference(const Geometry& a, const Geometry& b);
    // Whether the two areas share some area, not only boundary.
    bool InteriorsIntersect(const Geometry& a, const Geometry& b);
    // Whether the point lies inside the area or on its boundary.
    bool Covers(const Geometry& area, double x, double y);
    double Area(const Geometry& g);
    Envelope EnvelopeOf(const Geometry& g);

    // The polygons of an area, in the order GEOS holds them; with interior, a point inside
    // each of them too.
    std::vector<Polygon> Polygons(const Geometry& g, std::vector<std::pair<double, double>>* interior = nullptr);

    // A geometry prepared for many intersection tests against it.
    class Prepared {
    public:
        Prepared(Context& ctx, const Geometry& g);
        ~Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        bool Intersects(const Geometry& other) const;

    private:
        Context& ctx_;
        const GEOSPrepGeom_t* p_ = nullptr;
    };

private:
    Geometry own(GEOSGeom_t* g, const char* what);
    [[noreturn]] void fail(const char* what);

    GEOSContextHandle_HS* h_ = nullptr;
    std::string message_;
};

// The point list of one figure holding the polygon: the outer ring, then each hole, written
// by the ring rule's writer (AppendRing), so that it reads back as those rings. Empty when
// the outer ring bounds nothing.
void FigurePoints(const Polygon& p, std::vector<double>& x, std::vector<double>& y);

}  // namespace dorn::geos
