// Data records and their points, labels, meshes; layer images.

#include "mapcontrol/store/map_data_store.h"

#include <unordered_map>

#include "mapcontrol/store/store_text.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace dorn::mapcontrol {

// Adds up the heap blocks behind extras_: the record of extras itself, the kept points, the mesh
// with its two arrays, and the label with its two strings. The datum's own point list is not part
// of the sum. A datum without extras costs nothing here.
std::size_t DatumRecord::extraHeapBytes() const {
    if (!extras_) return 0;
    // Every block glibc hands out carries one size word and is rounded up to 16 bytes.
    auto block = [](std::size_t bytes) { return (bytes + sizeof(std::size_t) + 15) / 16 * 16; };
    // keptPoints reports its own block with the allocator's header already in it, so it is added
    // as it is; passing it through block() would count the header twice. For the others, 24 bytes
    // come to (24 + 8 + 15) / 16 * 16 = 32.
    std::size_t n = block(sizeof(DatumExtras)) + extras_->keptPoints.heapBytes();
    if (const MeshInfo* m = extras_->mesh.get())
        n += block(sizeof(MeshInfo)) + (m->useFlags.capacity() ? block(m->useFlags.capacity()) : 0) +
             (m->colors.capacity() ? block(m->colors.capacity() * sizeof(COLORREF)) : 0);
    // A string of up to 15 characters lives inside the std::string object, which
    // sizeof(CDatumTextLabel) has already counted. A longer one has a heap block of its own, with
    // one byte more than its capacity for the closing zero.
    if (const CDatumTextLabel* l = extras_->label.get()) {
        n += block(sizeof(CDatumTextLabel));
        for (const std::string* t : {&l->text, &l->fontName})
            if (t->capacity() > 15) n += block(t->capacity() + 1);
    }
    return n;
}

using detail::codeOk;
using detail::pathOk;

// Finds a datum by id within a group slot. Ids may repeat in a group, so last chooses between the
// first and the last holder. The pointer goes stale as soon as the group's vector grows or loses a
// record.
DatumRecord* CMapDataStore::datumIn(int groupSlot, int datID, bool last) {
    if (groupSlot < 0) return nullptr;
    GroupRecord& g = groups_[groupSlot];
    const int at = last ? g.ids.last(g.data, datID) : g.ids.first(g.data, datID);
    return at < 0 ? nullptr : &g.data[at];
}

// Borrows the bounds checks of the const overload; casting const away again is sound because this
// object is not const here.
DatumRecord* CMapDataStore::datumAt(int groupSlot, int place) {
    return const_cast<DatumRecord*>(std::as_const(*this).datumAt(groupSlot, place));
}

// The one check of slot and place that the ...In methods lean on: a slot of -1 from a failed group
// lookup and a place of -1 from a failed id lookup both end as null, so callers can chain the
// lookups without testing each step.
const DatumRecord* CMapDataStore::datumAt(int groupSlot, int place) const {
    if (groupSlot < 0) return nullptr;
    const GroupRecord& g = groups_[groupSlot];
    return place < 0 || place >= g.dataCount() ? nullptr : &g.data[static_cast<std::size_t>(place)];
}

// Turns an id into a place, so that the id form and the ...At form of an operation can share one
// worker. Gives -1 for a missing group, which datumAt then refuses.
int CMapDataStore::placeOf(int groupSlot, int datID, bool last) const {
    if (groupSlot < 0) return -1;
    const GroupRecord& g = groups_[groupSlot];
    return last ? g.ids.last(g.data, datID) : g.ids.first(g.data, datID);
}

const DatumRecord* CMapDataStore::findDatum(std::string_view code, int grpNo, int datID, bool last) const {
    return const_cast<CMapDataStore*>(this)->findDatumMutable(code, grpNo, datID, last);
}

DatumRecord* CMapDataStore::findDatumMutable(std::string_view code, int grpNo, int datID, bool last) {
    return datumIn(FindGroupSlot(code, grpNo), datID, last);
}

namespace {
// Capacity the group needs for one more record: 1,000 at first, then 1,000 more at a time.
std::int32_t capacityForOneMore(const GroupRecord& g) {
    // dataCapacity is a figure kept on the group, separate from the vector's real capacity. With
    // 1,000 records and a dataCapacity of 1,000, one more record asks for 1,001 > 1,000 and the
    // figure becomes 2,000.
    if (g.dataCapacity == 0) return kDataGrowth;
    if (g.dataCount() + 1 > g.dataCapacity) return g.dataCapacity + kDataGrowth;
    return g.dataCapacity;
}
}  // namespace

namespace {
// Records a full group's block grows by: half again while small, then at most 32 MB at a
// time so that little is left unused, and an eighth again once that is more, so that
// appending one by one stays linear.
std::size_t growthStep(std::size_t capacity) {
    // If a record took 128 bytes, 32 MB would be 262,144 records: a block would grow by half up to
    // 524,288 records, by 262,144 up to 2,097,152, and by an eighth beyond that. At the small end
    // the step never falls below kDataGrowth, which also covers a capacity of 0.
    constexpr std::size_t kStepBytes = std::size_t{32} << 20;
    const std::size_t bounded = std::max(capacity / 8, kStepBytes / sizeof(DatumRecord));
    return std::max<std::size_t>(kDataGrowth, std::min(capacity / 2, bounded));
}
}  // namespace

// Reserves ahead of the push so that the block grows by growthStep and not by the vector's own
// rule. Does nothing while there is room.
void CMapDataStore::RoomForOneMore(std::vector<DatumRecord>& data) {
    if (data.size() == data.capacity()) data.reserve(data.capacity() + growthStep(data.capacity()));
}

// Makes room for count more records before a bulk load. Neither the records nor the group's
// dataCapacity change, and a failed allocation leaves the group as it was.
bool CMapDataStore::ReserveData(std::string_view code, int grpNo, int count) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0 || count < 0) return false;
    std::vector<DatumRecord>& data = groups_[slot].data;
    const std::size_t need = data.size() + static_cast<std::size_t>(count);
    if (need <= data.capacity()) return true;
    try {
        // An empty group gets exactly what was asked for. One that holds records grows by at least
        // a full step, so that many small reservations don't each move the block: with 1,000
        // records in a block for 1,000 and a count of 10, the need is 1,010 but 2,000 are
        // reserved.
        data.reserve(data.empty() ? need : std::max(need, data.capacity() + growthStep(data.capacity())));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The single way a record enters a group. The new dataCapacity is worked out before the push, as
// it depends on the count without the new record, and stored after it, so that a failed allocation
// changes neither the records nor the figure.
bool CMapDataStore::appendDatum(GroupRecord& g, DatumRecord&& d) {
    const std::int32_t capacity = capacityForOneMore(g);
    try {
        RoomForOneMore(g.data);
        g.data.push_back(std::move(d));
    } catch (const std::bad_alloc&) {
        return false;
    }
    g.dataCapacity = capacity;
    return true;
}

// Appends an empty record without looking whether the id is already taken. Points, text and meshes
// added by id afterwards look up the last holder, and so reach the record just added.
bool CMapDataStore::AddDatum(std::string_view code, int grpNo, int datID, int lineTag) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    GroupRecord& g = groups_[slot];
    DatumRecord d;
    d.datID = datID;
    d.lineTag = lineTag;
    return appendDatum(g, std::move(d));
}

// ---- rectangle and extent rules ----

namespace {
// The extent can only grow here; UpdateGroupExtent is what makes it smaller. A NaN coordinate
// fails all four comparisons and leaves the extent alone.
void widenExtent(GroupRecord& g, double x, double y) {
    if (x < g.minX) g.minX = x;
    if (y < g.minY) g.minY = y;
    if (x > g.maxX) g.maxX = x;
    if (y > g.maxY) g.maxY = y;
}
}  // namespace

// Starts the datum's rectangle from one point, dropping whatever it held. For the datum at place 0
// the group's extent starts over as well; for the others it is widened by the point itself,
// without the radius.
void CMapDataStore::putFirstPoint(DatumRecord& d, GroupRecord& g, bool datumAtZero, bool circle, const Point3& p) {
    const double r = circle ? p.z : 0.0;
    // The low sides are truncated and the high sides are truncated after adding 0.5. A circle at
    // (100, 50) with radius 5.5 gives left 94, top 44, right 106 and bottom 56.
    if (circle)
        d.rect = {TruncToInt(p.x - r), TruncToInt(p.y - r), TruncToInt(p.x + r + 0.5), TruncToInt(p.y + r + 0.5)};
    else
        d.rect = {TruncToInt(p.x), TruncToInt(p.y), TruncToInt(p.x + 0.5), TruncToInt(p.y + 0.5)};
    if (datumAtZero) {
        g.minX = p.x - r;
        g.minY = p.y - r;
        g.maxX = p.x + r;
        g.maxY = p.y + r;
    } else {
        widenExtent(g, p.x, p.y);
    }
}

// Widens the rectangle with the same rounding as putFirstPoint, so that points added one by one
// and points set in one go give the same rectangle. With right at 10, an x of 10.6 moves it to 11,
// while 10.2 gives 10 again. z plays no part, even on a circle layer.
void CMapDataStore::putLaterPoint(DatumRecord& d, GroupRecord& g, const Point3& p) {
    if (d.rect.left > p.x) d.rect.left = TruncToInt(p.x);
    if (d.rect.right < p.x) d.rect.right = TruncToInt(p.x + 0.5);
    if (d.rect.top > p.y) d.rect.top = TruncToInt(p.y);
    if (d.rect.bottom < p.y) d.rect.bottom = TruncToInt(p.y + 0.5);
    widenExtent(g, p.x, p.y);
}

// The variant for inserted and edited points: the high sides are truncated without the added 0.5,
// so an x of 10.6 moves right to 10 and not to 11. Using putLaterPoint in its place would change
// the rectangles that edits leave behind.
void CMapDataStore::widenPoint(DatumRecord& d, GroupRecord& g, const Point3& p) {
    if (d.rect.left > p.x) d.rect.left = TruncToInt(p.x);
    if (d.rect.right < p.x) d.rect.right = TruncToInt(p.x);
    if (d.rect.top > p.y) d.rect.top = TruncToInt(p.y);
    if (d.rect.bottom < p.y) d.rect.bottom = TruncToInt(p.y);
    widenExtent(g, p.x, p.y);
}

// ---- points ----

bool CMapDataStore::AddDatumPoint(std::string_view code, int grpNo, int datID, double x, double y, double z) {
    // Looks up the last holder of the id, so that points follow the most recently added datum when
    // ids repeat.
    const int slot = FindGroupSlot(code, grpNo);
    return addPointIn(slot, placeOf(slot, datID, true), Point3{x, y, z});
}

bool CMapDataStore::AddDatumPointAt(std::string_view code, int grpNo, int place, double x, double y, double z) {
    return addPointIn(FindGroupSlot(code, grpNo), place, Point3{x, y, z});
}

// Shared by the id and the place form. The point goes into the list before the rectangle and the
// extent are touched, so a failed allocation leaves all three in step.
bool CMapDataStore::addPointIn(int slot, int at, const Point3& p) {
    if (!datumAt(slot, at)) return false;
    GroupRecord& g = groups_[slot];
    DatumRecord& d = g.data[static_cast<std::size_t>(at)];
    try {
        d.points.push_back(p);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The size is read after the push, so 1 means that the datum was empty until now. A first
    // point on the datum at place 0 restarts the group's extent, even when other data already hold
    // points.
    if (d.points.size() == 1)
        putFirstPoint(d, g, at == 0, groupLayerType(slot) == LTypeCircle, p);
    else
        putLaterPoint(d, g, p);
    return true;
}

bool CMapDataStore::AddDatumEx(std::string_view code, int grpNo, int datID, std::span<const double> x,
                               std::span<const double> y, std::span<const double> z) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    GroupRecord& g = groups_[slot];
    const int at = g.ids.last(g.data, datID);
    if (at < 0) return false;
    // The datum at place 0 restarts the group's extent from the new points. Data at other places
    // widen the one that is there.
    return setPointsIn(slot, at, x, y, z, at == 0);
}

bool CMapDataStore::SetDatumPointsAt(std::string_view code, int grpNo, int place, std::span<const double> x,
                                     std::span<const double> y, std::span<const double> z) {
    const int slot = FindGroupSlot(code, grpNo);
    // The group's extent only widens: its other data lie where they did.
    return datumAt(slot, place) && setPointsIn(slot, place, x, y, z, false);
}

// Replaces all points of a datum. The three spans must have the same length, at least 1. The
// group's extent is restarted or just widened, as setsExtent says.
bool CMapDataStore::setPointsIn(int slot, int at, std::span<const double> x, std::span<const double> y,
                                std::span<const double> z, bool setsExtent) {
    const std::size_t n = x.size();
    if (n < 1 || y.size() != n || z.size() != n) return false;
    // The new list is built apart and moved in at the end, so that running out of memory leaves
    // the old points, the rectangle and the extent untouched.
    PointList pts;
    try {
        // This reserves room for x and y alone. The first z that is not 0 makes the list rebuild
        // its block once, at the same capacity, with room for the zs.
        pts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) pts.push_back(Point3{x[i], y[i], z[i]});
    } catch (const std::bad_alloc&) {
        return false;
    }
    GroupRecord& g = groups_[slot];
    DatumRecord& d = g.data[at];
    const bool circle = groupLayerType(slot) == LTypeCircle;
    for (std::size_t i = 0; i < n; ++i) {
        const Point3 p{x[i], y[i], z[i]};
        // The first point resets the rectangle, so nothing of the old points' rectangle survives;
        // the others widen it.
        if (i == 0)
            putFirstPoint(d, g, setsExtent, circle, p);
        else
            putLaterPoint(d, g, p);
    }
    d.points = std::move(pts);
    return true;
}

// Unlike AddDatumPoint this edits the first holder of the id. The point ends up at pntIdx and
// those from there on move up by one.
bool CMapDataStore::InsertDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx, double x, double y,
                                     double z) {
    const int slot = FindGroupSlot(code, grpNo);
    DatumRecord* d = datumIn(slot, datID, false);
    if (!d) return false;
    // An index equal to the point count is allowed and appends.
    if (pntIdx < 0 || pntIdx > d->pointCount()) return false;
    const Point3 p{x, y, z};
    try {
        d->points.insert(d->points.begin() + pntIdx, p);
    } catch (const std::bad_alloc&) {
        return false;
    }
    widenPoint(*d, groups_[slot], p);
    return true;
}

bool CMapDataStore::EditDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx, double x, double y,
                                   double z) {
    const int slot = FindGroupSlot(code, grpNo);
    return editPointIn(slot, placeOf(slot, datID, false), pntIdx, Point3{x, y, z});
}

bool CMapDataStore::EditDatumPointAt(std::string_view code, int grpNo, int place, int pntIdx, double x, double y,
                                     double z) {
    return editPointIn(FindGroupSlot(code, grpNo), place, pntIdx, Point3{x, y, z});
}

// Overwrites one point in place. The rectangle and the extent are widened to take in the new
// position but don't shrink away from the old one, so after an edit they can be larger than the
// points need.
bool CMapDataStore::editPointIn(int slot, int place, int pntIdx, const Point3& p) {
    DatumRecord* d = datumAt(slot, place);
    if (!d || d->points.empty()) return false;
    if (pntIdx < 0 || pntIdx >= d->pointCount()) return false;
    d->points.set(static_cast<std::size_t>(pntIdx), p);
    widenPoint(*d, groups_[slot], p);
    return true;
}

bool CMapDataStore::DeleteDatumPoint(std::string_view code, int grpNo, int datID, int pntIdx) {
    const int slot = FindGroupSlot(code, grpNo);
    return deletePointIn(slot, placeOf(slot, datID, false), pntIdx);
}

bool CMapDataStore::DeleteDatumPointAt(std::string_view code, int grpNo, int place, int pntIdx) {
    return deletePointIn(FindGroupSlot(code, grpNo), place, pntIdx);
}

// Removes one point and leaves the rectangle and the group's extent as they were. A false result
// has two meanings: nothing was removed, or the point removed was the last one. In the second case
// the datum stays in the group without points.
bool CMapDataStore::deletePointIn(int slot, int place, int pntIdx) {
    DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    if (pntIdx < 0 || pntIdx >= d->pointCount()) return false;
    d->points.erase(d->points.begin() + pntIdx);
    if (d->points.empty()) {
        d->points = {};
        return false;
    }
    return true;
}

bool CMapDataStore::DeleteDatumPoints(std::string_view code, int grpNo, int datID, std::span<const std::uint8_t> drop) {
    const int slot = FindGroupSlot(code, grpNo);
    return deletePointsIn(slot, placeOf(slot, datID, false), drop);
}

bool CMapDataStore::DeleteDatumPointsAt(std::string_view code, int grpNo, int place, std::span<const std::uint8_t> drop) {
    return deletePointsIn(FindGroupSlot(code, grpNo), place, drop);
}

// Removes every point whose flag is not 0; there must be exactly one flag per point. As in
// deletePointIn, false also comes back when no point is left.
bool CMapDataStore::deletePointsIn(int slot, int place, std::span<const std::uint8_t> drop) {
    DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    if (drop.size() != d->points.size()) return false;
    // The kept points close up in one pass within the same block. kept never runs ahead of i, so
    // no point is overwritten before it is read: flags 0, 1, 0, 1 move point 2 to place 1, and the
    // list is cut to 2. No memory is needed, since a list without zs reads 0 and storing a 0 adds
    // none.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drop.size(); ++i)
        if (!drop[i]) d->points.set(kept++, d->points[i]);
    d->points.resize(kept);
    if (d->points.empty()) {
        d->points = {};
        return false;
    }
    return true;
}

bool CMapDataStore::DeleteDatum(std::string_view code, int grpNo, int datID) {
    const int slot = FindGroupSlot(code, grpNo);
    return deleteDatumIn(slot, placeOf(slot, datID, false));
}

bool CMapDataStore::DeleteDatumAt(std::string_view code, int grpNo, int place) {
    return deleteDatumIn(FindGroupSlot(code, grpNo), place);
}

// Removes one record; those behind it move down by one place, so places a caller remembers past
// this one no longer fit. The group's extent is not recomputed.
bool CMapDataStore::deleteDatumIn(int slot, int place) {
    if (!datumAt(slot, place)) return false;
    GroupRecord& g = groups_[slot];
    // Read before the erase, because the id index needs the number of a record that is gone by the
    // time it is told.
    const std::int32_t id = g.data[static_cast<std::size_t>(place)].datID;
    g.data.erase(g.data.begin() + place);
    g.ids.erased(place, id);
    // With the last record gone the counted capacity goes back to 0, so that the next datum starts
    // again from the first step of 1,000.
    if (g.data.empty()) {
        g.data = {};
        g.dataCapacity = 0;
    }
    return true;
}

namespace {
// Removes the figures at the places doomed(i) names, in one pass over the group, and gives
// how many went.
template <class Doomed>
int eraseFigures(GroupRecord& g, Doomed doomed) {
    // With five records and 1 and 3 doomed, those at 0, 2 and 4 end up at 0, 1 and 2; kept is 3
    // and two are cut off the end.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g.data.size(); ++i) {
        // doomed is asked once for each place, in rising order, and before the record at i has
        // moved. DeleteData depends on this: its test reads the id at i and counts down as it
        // goes.
        if (doomed(i)) continue;
        // The test avoids moving a record onto itself while nothing has been dropped yet.
        if (kept != i) g.data[kept] = std::move(g.data[i]);
        ++kept;
    }
    const int deleted = static_cast<int>(g.data.size() - kept);
    if (deleted == 0) return 0;
    g.data.erase(g.data.begin() + static_cast<std::ptrdiff_t>(kept), g.data.end());
    // Many places may have shifted at once, so the whole id index is dropped where a single
    // deletion reports just its own place.
    g.ids.invalidate();
    if (g.data.empty()) {
        g.data = {};
        g.dataCapacity = 0;
    }
    return deleted;
}
}  // namespace

int CMapDataStore::DeleteData(std::string_view code, int grpNo, std::span<const std::int32_t> datIDs) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return 0;
    GroupRecord& g = groups_[slot];
    // Counts how often each id is listed, since each mention stands for one datum. The list 7, 7
    // on a group holding 7, 3, 7, 7 removes places 0 and 2 and leaves 3, 7. Ids the group doesn't
    // hold have no effect.
    std::unordered_map<std::int32_t, int> wanted;
    for (std::int32_t id : datIDs) ++wanted[id];
    return eraseFigures(g, [&](std::size_t i) {
        auto it = wanted.find(g.data[i].datID);
        if (it == wanted.end() || it->second == 0) return false;
        --it->second;
        return true;
    });
}

int CMapDataStore::DeleteDataAt(std::string_view code, int grpNo, std::span<const std::int32_t> places) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return 0;
    GroupRecord& g = groups_[slot];
    // Marks all places before anything moves, so the numbers mean the group as it was at the call.
    // A place listed twice counts once and one out of range is skipped.
    std::vector<std::uint8_t> doomed(g.data.size(), 0);
    for (const std::int32_t p : places)
        if (p >= 0 && static_cast<std::size_t>(p) < doomed.size()) doomed[static_cast<std::size_t>(p)] = 1;
    return eraseFigures(g, [&](std::size_t i) { return doomed[i] != 0; });
}

// ---- copies ----

namespace {
// Own buffers for everything the source owns; a source without points gives none.
DatumRecord copyOf(const DatumRecord& src) {
    DatumRecord c = src;  // deep: vectors and DeepPtr copy their contents
    // For a source without points the mesh and the kept points are dropped from the copy, as their
    // values belong to points; a label stays.
    if (src.points.empty()) {
        c.points = {};
        c.resetMesh();
        c.clearKeptPoints();
    }
    return c;
}
}  // namespace

bool CMapDataStore::DuplicateDatum(std::string_view code, int grpNo, int srcDatID, int newDatID) {
    const int slot = FindGroupSlot(code, grpNo);
    return duplicateDatumIn(slot, placeOf(slot, srcDatID, false), newDatID);
}

bool CMapDataStore::DuplicateDatumAt(std::string_view code, int grpNo, int place, int newDatID) {
    return duplicateDatumIn(FindGroupSlot(code, grpNo), place, newDatID);
}

// Appends a copy under newDatID to the same group. The new id is not compared with those in use,
// and the group's extent is left alone.
bool CMapDataStore::duplicateDatumIn(int slot, int at, int newDatID) {
    if (!datumAt(slot, at)) return false;
    GroupRecord& g = groups_[slot];
    try {
        // The copy is complete before appendDatum runs. The append may move the group's block, and
        // a reference to the source record would not survive that.
        DatumRecord c = copyOf(g.data[at]);
        c.datID = newDatID;
        c.active = 0;
        c.inView = 1;
        c.drawn = 0;
        // The copy starts with an empty rectangle and cleared display state and does not inherit
        // the source's, although its points are the same.
        c.rect = kEmptyDatumRect;
        c.setKeptRect(IntRect{});
        return appendDatum(g, std::move(c));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Copies the first holder of srcDatID into another group, or into the same one, and gives the new
// id; 0 means that nothing was copied.
int CMapDataStore::CopyDatum(std::string_view srcCode, int srcGrpNo, int srcDatID, std::string_view dstCode,
                             int dstGrpNo) {
    const int src = FindGroupSlot(srcCode, srcGrpNo);
    const int dst = FindGroupSlot(dstCode, dstGrpNo);
    if (src < 0 || dst < 0) return 0;
    // Both groups must be of the same layer type, because the type decides what the record's data
    // mean: on a circle layer z is a radius.
    if (groupLayerType(src) != groupLayerType(dst)) return 0;
    const int newID = GetFreeDatumId(dstCode, dstGrpNo, 0);
    const GroupRecord& gs = groups_[src];
    const int at = gs.ids.first(gs.data, srcDatID);
    if (at < 0) return 0;
    GroupRecord& gd = groups_[dst];
    try {
        // Source and destination may be the same group, so the record is copied out before the
        // append can move the block it lies in.
        DatumRecord c = copyOf(gs.data[at]);
        c.datID = newID;
        if (!appendDatum(gd, std::move(c))) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (newID >= 1) UpdateGroupExtent(dstCode, dstGrpNo);
    return newID;
}

// Computes the extent afresh from all points of the group, which is how it shrinks after
// deletions. The first point found starts it, with its radius on a circle layer, and the rest
// widen it by their x and y. A group without any point keeps its old extent and still gives true.
bool CMapDataStore::UpdateGroupExtent(std::string_view code, int grpNo) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    GroupRecord& g = groups_[slot];
    const bool circle = groupLayerType(slot) == LTypeCircle;
    bool first = true;
    for (const DatumRecord& d : g.data)
        for (const Point3& p : d.points) {
            if (first) {
                const double r = circle ? p.z : 0.0;
                g.minX = p.x - r;
                g.minY = p.y - r;
                g.maxX = p.x + r;
                g.maxY = p.y + r;
                first = false;
            } else {
                widenExtent(g, p.x, p.y);
            }
        }
    return true;
}

// ---- sub-layer numbers and ids ----

bool CMapDataStore::SetDatumSubLayer(std::string_view code, int grpNo, int datID, int subNo) {
    const int slot = FindGroupSlot(code, grpNo);
    return setSubLayerIn(slot, placeOf(slot, datID, false), subNo);
}

bool CMapDataStore::SetDatumSubLayerAt(std::string_view code, int grpNo, int place, int subNo) {
    return setSubLayerIn(FindGroupSlot(code, grpNo), place, subNo);
}

bool CMapDataStore::setSubLayerIn(int slot, int place, int subNo) {
    if (slot < 0) return false;
    // A number above 0 must exist among the sub-layers of the group's layer. 0 and negative
    // numbers are stored without that check.
    if (subNo > 0) {
        const int l = pairLayerOf(slot);
        if (l < 0 || layers_[l].findSubLayer(subNo) < 0) return false;
    }
    DatumRecord* d = datumAt(slot, place);
    if (!d) return false;
    d->subNo = subNo;
    return true;
}

// Sets many sub-layer numbers at once, subNos[i] going to the datum with id datIDs[i]; surplus
// numbers are ignored. True when at least one id was found. The numbers are stored as given,
// without the sub-layer lookup of setSubLayerIn.
bool CMapDataStore::SetDataSubLayers(std::string_view code, int grpNo, std::span<const std::int32_t> datIDs,
                                     std::span<const std::int32_t> subNos) {
    if (subNos.size() < datIDs.size()) return false;
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    GroupRecord& g = groups_[slot];
    if (g.data.empty()) return false;
    // Sorts places and not the records, whose order in the group must stay. The one sort lets each
    // id be found by halving instead of a walk through the group.
    std::vector<int> refs(g.data.size());
    for (std::size_t i = 0; i < refs.size(); ++i) refs[i] = static_cast<int>(i);
    std::stable_sort(refs.begin(), refs.end(), [&](int a, int b) { return g.data[a].datID < g.data[b].datID; });
    bool any = false;
    for (std::size_t i = 0; i < datIDs.size(); ++i) {
        int low = 0, high = static_cast<int>(refs.size()) - 1;
        while (low <= high) {
            const int mid = (low + high) / 2;
            const std::int32_t id = g.data[refs[mid]].datID;
            // Where ids repeat, a single holder gets the number, the one the halving meets first:
            // of three data with the same id and no others, mid is (0 + 2) / 2 = 1, the middle
            // one.
            if (id == datIDs[i]) {
                g.data[refs[mid]].subNo = subNos[i];
                any = true;
                break;
            }
            if (id < datIDs[i])
                low = mid + 1;
            else
                high = mid - 1;
        }
    }
    return any;
}

// Proposes an id one above the greatest positive id of the group. With sType 1 the id must also be
// free in the other groups that share this group's number. Nothing is reserved: a second call
// without an append gives the same answer.
int CMapDataStore::GetFreeDatumId(std::string_view code, int grpNo, int sType) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) {
        if (messageHandler_) messageHandler_("ERROR 1094 : DigDat Index Not Found !");
        return -1;
    }
    const GroupRecord& g = groups_[slot];
    std::int32_t candidate = g.ids.maxPositiveId(g.data) + 1;
    if (sType == 1) {
        auto it = groupsByNumber_.find(g.grpNo);
        if (it != groupsByNumber_.end()) {
            // The first id from the candidate up that no group of this number uses.
            bool clash = true;
            // Each clash starts the round over, because a group already passed may hold the next
            // number. Starting at 5, with 6 in the first group and 5 in the second, the second
            // group raises the candidate to 6, the next round's first group raises it to 7, and a
            // full round without a clash ends the search.
            while (clash) {
                clash = false;
                for (int s : it->second) {
                    const GroupRecord& o = groups_[s];
                    if (o.inUse() && o.ids.contains(o.data, candidate)) {
                        ++candidate;
                        clash = true;
                        break;
                    }
                }
            }
        }
    }
    return candidate;
}

int CMapDataStore::GetGroupDataCount(std::string_view code, int grpNo) const {
    const int slot = FindGroupSlot(code, grpNo);
    return slot < 0 ? 0 : groups_[slot].dataCount();
}

bool CMapDataStore::GetGroupPath(std::string_view code, int grpNo, std::string& path) const {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) {
        // Cleared on failure, so that a caller reusing its string doesn't go on with the path of
        // another group.
        path.clear();
        return false;
    }
    path = groups_[slot].path;
    return true;
}

int CMapDataStore::GetDatumIdAt(std::string_view code, int grpNo, int idx) const {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return -1;
    const GroupRecord& g = groups_[slot];
    if (idx < 0 || idx >= g.dataCount()) return -1;
    return g.data[idx].datID;
}

// ---- labels ----

bool CMapDataStore::SetDatumText(std::string_view code, int grpNo, int datID, double x, double y,
                                 std::string_view text) {
    DatumRecord* d = findDatumMutable(code, grpNo, datID, true);
    if (!d) return false;
    try {
        // The label is built apart, so that a failed copy of the text leaves the old label in
        // place. A new text also resets the style, since l starts from the default label; set the
        // style after the text.
        CDatumTextLabel l;
        l.x = x;
        l.y = y;
        l.text = std::string(text);
        d->emplaceLabel() = std::move(l);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

namespace {
void applyStyle(CDatumTextLabel& l, const LabelStyle& s) {
    l.fontName = s.fontName;
    l.size = s.size;
    l.style = s.style;
    // Two fields can be left as they are: kKeepLabelPos keeps the position and a NaN angle keeps
    // the angle. NaN needs isnan because it compares unequal even to itself. The remaining fields
    // are overwritten.
    if (s.pos != kKeepLabelPos) l.pos = s.pos;
    if (!std::isnan(s.angle)) l.angle = s.angle;
    l.fill = s.fill;
    l.underline = s.underline;
    l.strike = s.strike;
    l.foreColor = s.foreColor;
    l.backColor = s.backColor;
}
}  // namespace

bool CMapDataStore::SetDatumTextStyle(std::string_view code, int grpNo, int datID, const LabelStyle& style) {
    DatumRecord* d = findDatumMutable(code, grpNo, datID, true);
    // A style needs a label to go on, so SetDatumText has to come first.
    if (!d || !d->label()) return false;
    applyStyle(*d->label(), style);
    return true;
}

// Data without a label are passed over and get none. The result tells that the group exists, not
// that a label was changed; the other SetGroupFont methods answer the same way.
bool CMapDataStore::SetGroupFontStyleAll(std::string_view code, int grpNo, const LabelStyle& style) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    for (DatumRecord& d : groups_[slot].data)
        if (d.label()) applyStyle(*d.label(), style);
    return true;
}

bool CMapDataStore::SetGroupFontName(std::string_view code, int grpNo, std::string_view fontName) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    for (DatumRecord& d : groups_[slot].data)
        if (d.label()) d.label()->fontName = std::string(fontName);
    return true;
}

bool CMapDataStore::SetGroupFontSize(std::string_view code, int grpNo, int size) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    for (DatumRecord& d : groups_[slot].data)
        if (d.label()) d.label()->size = size;
    return true;
}

bool CMapDataStore::SetGroupFontStyle(std::string_view code, int grpNo, int style, int pos, double angle,
                                      std::uint8_t fill, std::uint8_t uline, std::uint8_t strike) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    for (DatumRecord& d : groups_[slot].data)
        if (d.label()) {
            d.label()->style = style;
            // The same two keep values as in applyStyle. Font name, size and colours are not
            // touched here.
            if (pos != kKeepLabelPos) d.label()->pos = pos;
            if (!std::isnan(angle)) d.label()->angle = angle;
            d.label()->fill = fill;
            d.label()->underline = uline;
            d.label()->strike = strike;
        }
    return true;
}

bool CMapDataStore::SetGroupFontColor(std::string_view code, int grpNo, COLORREF fcolor, COLORREF bcolor) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    for (DatumRecord& d : groups_[slot].data)
        if (d.label()) {
            d.label()->foreColor = fcolor;
            d.label()->backColor = bcolor;
        }
    return true;
}

// ---- meshes ----

bool CMapDataStore::AddMeshDatum(std::string_view code, int grpNo, int datID, int hcnt, int vcnt,
                                 std::span<const double> x, std::span<const double> y, std::span<const double> z) {
    // Both counts must be positive: two negative counts would pass a product test.
    if (hcnt < 1 || vcnt < 1) return false;
    // Multiplied in 64 bits, as 65,536 by 65,536 would overflow an int. The limit keeps the
    // product within int, the type in which point counts and places are handled here.
    const long long n64 = static_cast<long long>(hcnt) * vcnt;
    if (n64 > 0x7FFFFFFF) return false;
    const std::size_t n = static_cast<std::size_t>(n64);
    if (x.size() != n || y.size() != n || z.size() != n) return false;
    const int slot = FindGroupSlot(code, grpNo);
    // Refusing other layer types here is also why putFirstPoint can be told below that this is no
    // circle.
    if (slot < 0 || groupLayerType(slot) != LTypeMesh) return false;
    GroupRecord& g = groups_[slot];
    const int at = g.ids.last(g.data, datID);
    if (at < 0) return false;
    DatumRecord& d = g.data[at];
    try {
        if (!d.mesh()) d.emplaceMesh();
        // One use flag and one colour per point, both put back to their starting values, so flags
        // and colours set for an earlier mesh of this datum don't carry over. Call SetMeshUseFlag
        // and SetMeshColor after this.
        d.mesh()->useFlags.assign(n, 0xFF);
        d.mesh()->colors.assign(n, 0);
        std::vector<Point3> pts(n);
        for (std::size_t i = 0; i < n; ++i) {
            pts[i] = Point3{x[i], y[i], z[i]};
            if (i == 0)
                putFirstPoint(d, g, at == 0, false, pts[i]);
            else
                putLaterPoint(d, g, pts[i]);
        }
        d.points = std::move(pts);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Written once the points are in, so that hcnt * vcnt agrees with the point count after a
    // successful call.
    d.mesh()->hcnt = hcnt;
    d.mesh()->vcnt = vcnt;
    return true;
}

bool CMapDataStore::SetMeshUseFlag(std::string_view code, int grpNo, int datID, std::span<const std::uint8_t> flags) {
    if (flags.empty()) return false;
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0 || groupLayerType(slot) != LTypeMesh) return false;
    DatumRecord* d = datumIn(slot, datID, true);
    // One flag per point is required, so the mesh must have been added before its flags are set.
    if (!d || static_cast<std::size_t>(d->pointCount()) != flags.size() || !d->mesh()) return false;
    d->mesh()->useFlags.assign(flags.begin(), flags.end());
    return true;
}

bool CMapDataStore::SetMeshColor(std::string_view code, int grpNo, int datID, std::span<const COLORREF> colors) {
    const int slot = FindGroupSlot(code, grpNo);
    return setMeshColorIn(slot, placeOf(slot, datID, true), colors);
}

bool CMapDataStore::SetMeshColorAt(std::string_view code, int grpNo, int place, std::span<const COLORREF> colors) {
    return setMeshColorIn(FindGroupSlot(code, grpNo), place, colors);
}

// Takes exactly one colour per point of a datum that already has a mesh; any other count is
// refused and the old colours stay.
bool CMapDataStore::setMeshColorIn(int slot, int place, std::span<const COLORREF> colors) {
    if (colors.empty()) return false;
    if (slot < 0 || groupLayerType(slot) != LTypeMesh) return false;
    DatumRecord* d = datumAt(slot, place);
    if (!d || static_cast<std::size_t>(d->pointCount()) != colors.size() || !d->mesh()) return false;
    d->mesh()->colors.assign(colors.begin(), colors.end());
    return true;
}

// ---- layer images ----

int CMapDataStore::findImageLayer(std::string_view code, bool pointOnly) const {
    if (!codeOk(code)) return -1;
    auto it = codeSlots_.find(code);
    if (it == codeSlots_.end()) return -1;
    std::vector<int> candidates;
    for (int s : it->second)
        if (pairsPerLayer_[s] > 0 && (!pointOnly || layers_[s].type == LTypePoint)) candidates.push_back(s);
    if (candidates.empty()) return -1;
    if (candidates.size() == 1) return candidates.front();
    // Several slots share the code: the layer of the first pair in drawing order wins.
    for (int i = 0; i < indexCount_; ++i)
        if (std::find(candidates.begin(), candidates.end(), pairs_[i].layer) != candidates.end())
            return pairs_[i].layer;
    return -1;
}

bool CMapDataStore::SetLayerImage(std::string_view code, std::string_view imgFile, std::string_view imgActFile,
                                  int bmWidth, int bmHeight, double imgMinScale, double imgMaxScale) {
    if (!pathOk(imgFile) || !pathOk(imgActFile)) return false;
    // Looks among point layers only, so another kind of layer sharing the code doesn't get in the
    // way.
    const int slot = findImageLayer(code, true);
    if (slot < 0) return false;
    LayerRecord& l = layers_[slot];
    l.imgFile = std::string(imgFile);
    l.imgActFile = std::string(imgActFile);
    l.bmWidth = bmWidth;
    l.bmHeight = bmHeight;
    l.imgMinScale = imgMinScale;
    l.imgMaxScale = imgMaxScale;
    // A new image starts with display mode 0, whatever the old one had; ShowLayerImage has to
    // follow. The position imgPos is kept, unlike in SetSubLayerImage.
    l.imgDisplay = 0;
    return true;
}

bool CMapDataStore::SetLayerImagePos(std::string_view code, int pos) {
    const int slot = findImageLayer(code, true);
    if (slot < 0) return false;
    layers_[slot].imgPos = pos;
    return true;
}

bool CMapDataStore::ShowLayerImage(std::string_view code, std::uint8_t mode) {
    const int slot = findImageLayer(code, true);
    if (slot < 0) return false;
    layers_[slot].imgDisplay = mode;
    return true;
}

namespace {
// Gives null both for a layer that is not a point layer and for an unknown number. The pointer is
// into the layer's own list and lasts until that list changes.
SubLayerRecord* pointSubLayer(LayerRecord& l, int subNo) {
    if (l.type != LTypePoint) return nullptr;
    const int at = l.findSubLayer(subNo);
    return at < 0 ? nullptr : &l.subLayers[at];
}
}  // namespace

bool CMapDataStore::SetSubLayerImage(std::string_view code, int subNo, std::string_view imgFile,
                                     std::string_view imgActFile, int bmWidth, int bmHeight, double imgMinScale,
                                     double imgMaxScale) {
    if (!pathOk(imgFile) || !pathOk(imgActFile)) return false;
    // The layer is picked without regard to type, and pointSubLayer refuses it afterwards. Where
    // several layers share the code, the first in drawing order is taken, and the call fails if
    // that one is not a point layer.
    const int slot = findImageLayer(code, false);
    if (slot < 0) return false;
    SubLayerRecord* s = pointSubLayer(layers_[slot], subNo);
    if (!s) return false;
    s->imgFile = std::string(imgFile);
    s->imgActFile = std::string(imgActFile);
    s->bmWidth = bmWidth;
    s->bmHeight = bmHeight;
    s->imgMinScale = imgMinScale;
    s->imgMaxScale = imgMaxScale;
    s->imgDisplay = 0;
    // Here the position goes back to 0 along with the display mode, so SetSubLayerImagePos and
    // ShowSubLayerImage belong after this call.
    s->imgPos = 0;
    return true;
}

bool CMapDataStore::SetSubLayerImagePos(std::string_view code, int subNo, int pos) {
    const int slot = findImageLayer(code, false);
    if (slot < 0) return false;
    SubLayerRecord* s = pointSubLayer(layers_[slot], subNo);
    if (!s) return false;
    s->imgPos = pos;
    return true;
}

bool CMapDataStore::ShowSubLayerImage(std::string_view code, int subNo, std::uint8_t mode) {
    const int slot = findImageLayer(code, false);
    if (slot < 0) return false;
    SubLayerRecord* s = pointSubLayer(layers_[slot], subNo);
    if (!s) return false;
    s->imgDisplay = mode;
    return true;
}

}  // namespace dorn::mapcontrol
