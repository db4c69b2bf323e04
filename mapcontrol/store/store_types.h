#pragma once
// Records of the map control's in-memory data store.
//
// Text fields hold UTF-8; text read from a file keeps its code page 932 bytes in it
// (cp932ToUtf8Kept of common/text), so codes compare by those bytes and a save writes them
// back. Their limits are counted in code page 932 bytes, the width the map data files give
// them, so that everything the store holds fits those files.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "mapcontrol/store/point_list.h"

namespace dorn::mapcontrol {

using COLORREF = std::uint32_t;  // 0x00BBGGRR

inline constexpr int kMaxLayers = 10000;
inline constexpr int kMaxIndexPairs = 100000;
inline constexpr int kMaxSymbols = 1000;
inline constexpr int kDataGrowth = 1000;      // data records are allocated 1,000 at a time
inline constexpr int kSubLayerGrowth = 50;    // sub-layers 50 at a time
inline constexpr std::size_t kMaxCodeBytes = 50;   // layer code
inline constexpr std::size_t kMaxNameBytes = 255;  // layer and sub-layer name
inline constexpr std::size_t kMaxPathBytes = 511;  // group path, bitmap file names

// Layer kinds (T_KvrLType).
enum LayerType : std::int32_t {
    LTypePoint = 1,
    LTypeLine = 2,
    LTypePolygon = 3,
    LTypeCircle = 4,
    LTypeText = 5,
    LTypeEllipse = 8,
    LTypeMesh = 10,
};

// 1..10 except 9.
constexpr bool isValidLayerType(int type) { return type >= 1 && type <= 10 && type != 9; }

struct Point2 {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point2&) const = default;
};

// Whole map units relative to the group origin.
struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const IntRect&) const = default;
};

inline constexpr IntRect kEmptyDatumRect{99999999, 99999999, -99999999, -99999999};

struct SubLayerRecord {
    std::int32_t subNo = 0;  // > 0, unique within the layer
    std::string name;
    std::int32_t layerType = 0;  // the layer's type when the sub-layer was made
    COLORREF color = 0;
    COLORREF color2 = 0;
    std::int32_t lineType = 0;
    std::int32_t lineSize = 0;
    std::int32_t polygonType = 0;
    std::int32_t pointType = 0;
    std::uint8_t display = 0;
    std::uint8_t outlineMode = 0;
    std::uint8_t fillMode = 0;
    std::uint8_t imgDisplay = 0;
    std::int32_t imgPos = 0;
    std::string imgFile;
    std::string imgActFile;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    double imgMinScale = 0.0;
    double imgMaxScale = 0.0;
};

// One slot of the layer table; a slot whose code is empty is not in use.
struct LayerRecord {
    std::string code;
    std::string name;
    std::int32_t index = 0;  // display index: the key of the drawing order
    std::int32_t type = 0;
    COLORREF color = 0xFFFFFF;
    COLORREF color2 = 0;
    std::int32_t lineType = 0;
    std::int32_t lineSize = 0;
    std::int32_t polygonType = 0;
    std::int32_t pointType = 0;
    std::uint8_t display = 0;
    std::uint8_t outlineMode = 0;  // 0 outline drawn, 1 none
    std::uint8_t active = 0;       // 1: its data can be selected
    std::uint8_t extraFlag = 0;
    std::uint8_t editFlag = 0;
    std::uint8_t fillMode = 0;     // 0 Mask, 1 Copy
    std::int32_t subLayerCapacity = 0;
    std::vector<SubLayerRecord> subLayers;  // size() is the sub-layer count
    std::uint8_t imgDisplay = 0;
    std::int32_t imgPos = 0;
    std::string imgFile;
    std::string imgActFile;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    double imgMinScale = 0.0;
    double imgMaxScale = 0.0;

    int subLayerCount() const { return static_cast<int>(subLayers.size()); }
    // Position of sub-layer subNo in subLayers, or -1.
    int findSubLayer(int subNo) const;

private:
    friend class CMapDataStore;
    mutable std::unordered_map<std::int32_t, int> subIndex_;
};

struct MeshInfo {
    std::int32_t hcnt = 0;  // grid points across
    std::int32_t vcnt = 0;  // grid points down
    std::vector<std::uint8_t> useFlags;  // one per grid point, 0xFF = used
    std::vector<COLORREF> colors;        // one per grid point
};

// A style's anchor or angle that leaves a label's own as it is.
inline constexpr std::int32_t kKeepLabelPos = -1;
inline constexpr double kKeepLabelAngle = std::numeric_limits<double>::quiet_NaN();

struct CDatumTextLabel {
    double x = 0.0;  // relative to the group origin
    double y = 0.0;
    double z = 0.0;
    double kept[3] = {0.0, 0.0, 0.0};  // position kept by the frame change
    std::string text;
    std::string fontName;  // empty: the drawing's default face
    std::int32_t size = 10;
    std::int32_t style = 0;  // 1 bold, 2 italic, 4 halo
    std::uint8_t fill = 0;
    std::int32_t pos = 0;    // anchor (T_StringPos)
    double angle = 0.0;      // degrees
    std::uint8_t underline = 0;
    std::uint8_t strike = 0;
    COLORREF foreColor = 0;
    COLORREF backColor = 0xFFFFFF;
};

// Owning pointer that copies what it points to, so that copied records never share.
template <class T>
class DeepPtr {
public:
    DeepPtr() = default;
    DeepPtr(const DeepPtr& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    DeepPtr(DeepPtr&&) noexcept = default;
    DeepPtr& operator=(const DeepPtr& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
        return *this;
    }
    DeepPtr& operator=(DeepPtr&&) noexcept = default;
    T* get() const { return p_.get(); }
    T* operator->() const { return p_.get(); }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return static_cast<bool>(p_); }
    T& emplace() { p_ = std::make_unique<T>(); return *p_; }
    void reset() { p_.reset(); }

private:
    std::unique_ptr<T> p_;
};

// What few figures carry: the frame change's kept place, a mesh, a label.
struct DatumExtras {
    IntRect keptRect;
    PointList keptPoints;  // kept by the frame change
    DeepPtr<MeshInfo> mesh;
    DeepPtr<CDatumTextLabel> label;

    bool empty() const { return keptRect == IntRect{} && keptPoints.empty() && !mesh && !label; }
};

// One feature.
struct DatumRecord {
    std::int32_t datID = 0;
    std::int32_t lineTag = 0;  // -1: never drawn
    std::int32_t subNo = 0;
    std::uint8_t inView = 1;
    std::uint8_t drawn = 0;   // set by the last drawing pass; hit tests and predicates read it
    std::uint8_t active = 0;  // selected
private:
    std::uint8_t keptOwnRect_ = 0;
public:
    IntRect rect = kEmptyDatumRect;
    PointList points;  // relative to the group origin

    int pointCount() const { return static_cast<int>(points.size()); }

    // The rarely used members, made on first write; reads of absent ones give empty values.
    const IntRect& keptRect() const { return keptOwnRect_ ? rect : extras_ ? extras_->keptRect : kNoRect; }
    void setKeptRect(const IntRect& r) {
        keptOwnRect_ = 0;
        if (extras_ || r != IntRect{}) extras().keptRect = r;
        dropEmptyExtras();
    }
    // A record read from a file keeps its own rectangle; it reads as rect, with no extra
    // block, until a frame change keeps one of its own.
    void keepOwnRect() {
        if (extras_) extras_->keptRect = IntRect{};
        keptOwnRect_ = 1;
        dropEmptyExtras();
    }
    const PointList& keptPoints() const { return extras_ ? extras_->keptPoints : kNoPoints; }
    PointList& keptPointsMutable() { return extras().keptPoints; }
    void clearKeptPoints() {
        if (!extras_) return;
        extras_->keptPoints.clear();
        dropEmptyExtras();
    }
    const MeshInfo* mesh() const { return extras_ ? extras_->mesh.get() : nullptr; }
    MeshInfo* mesh() { return extras_ ? extras_->mesh.get() : nullptr; }
    MeshInfo& emplaceMesh() { return extras().mesh.emplace(); }
    void resetMesh() {
        if (!extras_) return;
        extras_->mesh.reset();
        dropEmptyExtras();
    }
    const CDatumTextLabel* label() const { return extras_ ? extras_->label.get() : nullptr; }
    CDatumTextLabel* label() { return extras_ ? extras_->label.get() : nullptr; }
    CDatumTextLabel& emplaceLabel() { return extras().label.emplace(); }
    void resetLabel() {
        if (!extras_) return;
        extras_->label.reset();
        dropEmptyExtras();
    }
    bool hasExtras() const { return static_cast<bool>(extras_); }
    // Bytes of the extra block and what it owns, the allocator's headers included.
    std::size_t extraHeapBytes() const;

private:
    DatumExtras& extras() { return extras_ ? *extras_ : extras_.emplace(); }
    void dropEmptyExtras() {
        if (extras_ && extras_->empty()) extras_.reset();
    }
    inline static const IntRect kNoRect{};
    inline static const PointList kNoPoints{};
    DeepPtr<DatumExtras> extras_;
};
static_assert(sizeof(DatumRecord) <= 48);
// A group's block that grows moves its records rather than copying them.
static_assert(std::is_nothrow_move_constructible_v<DatumRecord>);

// A group's look-up of its data by id. Covers data appended behind its back (the tail is
// indexed on the next look-up); anything that removes, reorders or renumbers data must
// call invalidate().
class DatumIdIndex {
public:
    void invalidate() { valid_ = false; }
    // The datum at position at, holding id, was erased: positions behind it move up one.
    // Cheaper than a rebuild when figures are deleted one by one from a large group.
    void erased(int at, std::int32_t id);
    // Position of the first / last datum with the id, or -1.
    int first(const std::vector<DatumRecord>& data, std::int32_t id) const;
    int last(const std::vector<DatumRecord>& data, std::int32_t id) const;
    // Largest id, or 0 when there is none above 0.
    std::int32_t maxPositiveId(const std::vector<DatumRecord>& data) const;
    bool contains(const std::vector<DatumRecord>& data, std::int32_t id) const { return first(data, id) >= 0; }

private:
    struct Span { int first; int last; };
    void sync(const std::vector<DatumRecord>& data) const;
    mutable std::unordered_map<std::int32_t, Span> spans_;
    mutable std::size_t indexed_ = 0;
    mutable bool valid_ = false;
    mutable std::int32_t maxId_ = 0;
};

inline constexpr std::int32_t kGroupInUse = 1;
inline constexpr std::int32_t kGroupFree = -2;

// One loaded unit of one layer's data.
struct GroupRecord {
    std::int32_t state = kGroupFree;
    std::string path;
    std::string code;
    std::int32_t grpNo = 0;
    std::uint8_t inView = 0;
    double originX = 0.0;  // added to every x of the group's points and labels
    double originY = 0.0;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;  // relative to the origin
    double kept[6] = {0, 0, 0, 0, 0, 0};
    std::int32_t declaredPoints = 0;
    std::int32_t dataCapacity = 0;  // grows by kDataGrowth
    std::vector<DatumRecord> data;  // size() is the data count
    DatumIdIndex ids;

    int dataCount() const { return static_cast<int>(data.size()); }
    bool inUse() const { return state == kGroupInUse; }
};

// (group slot, layer slot); the pairs in use form a prefix ended by a negative member.
struct IndexPair {
    std::int32_t group = -1;
    std::int32_t layer = -1;
    bool operator==(const IndexPair&) const = default;
};

struct OverlayRecord {
    std::int32_t ID = 0;
    std::int32_t type = 0;
    std::uint8_t fillMode = 0;
    COLORREF color = 0;
    std::int16_t line = 0;
    std::uint8_t active = 0;
    std::vector<Point2> points;
    double textX = 0.0;
    double textY = 0.0;
    std::string text;  // empty until set
    std::int32_t textSize = 0;
    std::int32_t textFill = 0;
    COLORREF textColor = 0;

    int pointCount() const { return static_cast<int>(points.size()); }
};

// One edge of a ring.
struct EdgeRecord {
    double sx = 0, sy = 0, sz = 0;  // start
    double ex = 0, ey = 0, ez = 0;  // end
    double mx = 0, my = 0, mz = 0;  // midpoint, set by the overlay
    std::int32_t used = 0;
    std::int32_t split = 0;
    std::uint8_t shared = 0;
};

// A vector point symbol; coordinates in 1/200 of the drawn size.
struct SymbolEntry {
    std::int32_t number = 0;
    struct IPoint { std::int32_t x = 0, y = 0; };
    std::vector<IPoint> starts;
    std::vector<IPoint> ends;
    int segmentCount() const { return static_cast<int>(starts.size()); }
};

struct LineTypeRecord {
    std::int32_t kind = 0;
    std::int32_t number = 0;
    std::string name;
    std::int32_t count = 0;
    std::vector<std::int32_t> lengths;
    std::vector<std::int32_t> shapes;
    std::int32_t tickLength = 0;
    double tickAngle = 0.0;
    std::int32_t side = 0;
    std::int32_t place = 0;
    std::int32_t baseLine = 0;
};

// Kinds of LineTypeRecord.kind; not in keyword order.
enum LineTypeKind : std::int32_t {
    kLineSys = 0,
    kLineUserA = 1,  // user dash pattern
    kLineUserE = 2,  // end marks
    kLineUserB = 3,  // ticks
    kLineUserC = 4,  // dashes with ticks in the middle of the first dash
    kLineUserD = 5,  // dashes with ticks where place says
    kLineUserF = 6,  // kept, never drawn
    kLineUserG = 7,  // teeth
    kLineUserH = 8,  // filled teeth
};

}  // namespace dorn::mapcontrol
