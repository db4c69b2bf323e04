/*
 * Adds decoded datum records to the groups of a CMapDataStore, converting their texts from the
 * file's encoding on the way. Each record is matched to a group by layer code and group number,
 * and a missing group is created if its layer is known. The sink remembers the last code, group
 * number and slot, so a run of records for one group skips the look-up. Groups must not be freed
 * or moved between calls while that memory is in use. Refused records are counted and reported as
 * false.
 */
#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_format.h"

#include "common/text/cp932.h"

#include <cstring>
#include <new>

namespace dorn::mapcontrol::files::detail {

std::string fromFileText(std::string_view cp932) { return dorn::text::cp932ToUtf8Kept(cp932); }

bool DatumSink::store(const DatumFields& d, std::size_t runLength) {
    // Comparing the raw bytes saves a conversion for each record of a run. A new code must also
    // drop the remembered slot, which belongs to the old one.
    if (!sameText(d.code, lastRawCode_)) {
        lastRawCode_.assign(d.code);
        lastCode_ = fromFileText(d.code);
        lastSlot_ = -1;
    }
    const std::string& code = lastCode_;
    int slot = -1;
    const bool sameGroup = lastSlot_ >= 0 && d.grpNo == lastGrpNo_;
    // The 0 is not a position, it only marks the group as existing so that its bounds are widened
    // below. A new group keeps -1, as its bounds start from this record's rectangle.
    const int pos = sameGroup ? 0 : store_.FindIndexEntry(code, d.grpNo);
    const IntRect& r = d.rect;
    if (sameGroup) {
        slot = lastSlot_;
    } else if (pos >= 0) {
        slot = store_.indexPair(pos).group;
    } else {
        // A record of a layer that neither the store nor the layer file knows would be paired
        // with an empty layer slot, where no look-up finds its group again: refuse it.
        const int layer = store_.FindLayer(code);
        if (layer < 0 || store_.GetIndexCount() >= kMaxIndexPairs) {
            ++refused_;
            return false;
        }
        slot = store_.NewGroupSlot(code, d.grpNo);
        if (slot < 0) {
            ++refused_;
            return false;
        }
        GroupRecord& g = store_.groupMutable(slot);
        g.inView = 0;
        g.minX = r.left;
        g.minY = r.top;
        g.maxX = r.right;
        g.maxY = r.bottom;
        g.kept[0] = 0;
        g.kept[1] = 0;
        g.kept[2] = r.left;
        g.kept[3] = r.top;
        g.kept[4] = r.right;
        g.kept[5] = r.bottom;
        if (!store_.AppendIndexPair(slot, layer)) {
            // Without its index pair the new group could not be found again, so the slot is given
            // back.
            store_.FreeGroup(slot);
            ++refused_;
            return false;
        }
    }
    GroupRecord& g = store_.groupMutable(slot);
    try {
        // The record is built aside and moved in last, so running out of memory leaves no
        // half-filled datum in the group.
        DatumRecord rec;
        rec.datID = d.datID;
        rec.lineTag = d.lineTag;
        rec.subNo = 0;
        rec.inView = 1;
        rec.drawn = 0;
        rec.active = 0;
        rec.rect = r;
        rec.keepOwnRect();
        if (d.pointCount > 0) rec.points.assignXYZ(d.points, static_cast<std::size_t>(d.pointCount), &points_);
        if (d.hasMesh) {
            MeshInfo& m = rec.emplaceMesh();
            m.hcnt = d.hcnt;
            m.vcnt = d.vcnt;
            // A mesh needs one use flag and one colour per point, so both arrays must hold
            // pointCount elements.
            const auto n = static_cast<std::size_t>(d.pointCount);
            m.useFlags.assign(reinterpret_cast<const std::uint8_t*>(d.useFlags),
                              reinterpret_cast<const std::uint8_t*>(d.useFlags) + n);
            m.colors.resize(n);
            if (n) std::memcpy(m.colors.data(), d.colors, n * sizeof(COLORREF));
        }
        if (d.hasLabel) {
            CDatumTextLabel& l = rec.emplaceLabel();
            const LabelFields& f = d.label;
            l.x = f.x;
            l.y = f.y;
            l.z = f.z;
            l.fontName = fromFileText(f.fontName);
            l.size = f.size;
            l.style = f.style;
            l.fill = f.fill ? 1 : 0;
            l.pos = f.pos;
            l.underline = f.underline ? 1 : 0;
            l.strike = f.strike ? 1 : 0;
            l.angle = f.angle;
            l.foreColor = f.foreColor;
            l.backColor = f.backColor;
            l.text = fromFileText(f.text);
        }
        if (g.dataCapacity == 0)
            g.dataCapacity = kDataGrowth;
        else if (g.dataCount() + 1 > g.dataCapacity)
            g.dataCapacity += kDataGrowth;
        // runLength should count this record and those still to come. Passing 1000, then 999,
        // reserves once; 0 turns the hint off.
        if (runLength > 0 && g.data.capacity() - g.data.size() < runLength) {
            // Only a size: a block too large to have is grown by steps as before.
            try {
                g.data.reserve(g.data.size() + runLength);
            } catch (const std::bad_alloc&) {
            }
        }
        CMapDataStore::RoomForOneMore(g.data);
        g.data.push_back(std::move(rec));
    } catch (const std::bad_alloc&) {
        ++refused_;
        return false;
    }
    // Done after the push, so a refused record does not widen the bounds.
    if (pos >= 0) {
        if (r.left < g.minX) g.minX = r.left;
        if (r.right > g.maxX) g.maxX = r.right;
        if (r.top < g.minY) g.minY = r.top;
        if (r.bottom > g.maxY) g.maxY = r.bottom;
    }
    lastGrpNo_ = d.grpNo;
    lastSlot_ = slot;
    ++stored_;
    return true;
}

}  // namespace dorn::mapcontrol::files::detail
