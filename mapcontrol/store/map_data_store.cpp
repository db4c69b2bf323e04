// Lifecycle, layers, sub-layers, the drawing-order index and groups as a whole.

#include "mapcontrol/store/map_data_store.h"

#include "mapcontrol/store/store_text.h"

#include <algorithm>
#include <new>
#include <numeric>

namespace dorn::mapcontrol {

using detail::codeOk;
using detail::cutName;
using detail::pathOk;

// ---------------------------------------------------------------------------------------
// Records

int LayerRecord::findSubLayer(int subNo) const {
    // The index maps a sub-layer number to its position. try_emplace keeps the first entry, so
    // with a repeated number the lowest position wins.
    auto rebuild = [this] {
        subIndex_.clear();
        for (int i = 0; i < static_cast<int>(subLayers.size()); ++i) subIndex_.try_emplace(subLayers[i].subNo, i);
    };
    // A differing size shows at once that the index is out of date. An edit that keeps the size is
    // caught below, where the entry found is checked against the record itself.
    if (subIndex_.size() != subLayers.size()) rebuild();
    auto it = subIndex_.find(subNo);
    if (it != subIndex_.end() && it->second < static_cast<int>(subLayers.size()) &&
        subLayers[it->second].subNo == subNo)
        return it->second;
    // Someone edited subLayers directly; look again on a fresh index.
    rebuild();
    it = subIndex_.find(subNo);
    return it == subIndex_.end() ? -1 : it->second;
}

// Brings the index up to date by reading just the data appended since the last call; an
// invalidated index or a shortened list starts again from zero. An id changed in place goes
// unnoticed, so whoever changes one must call invalidate.
void DatumIdIndex::sync(const std::vector<DatumRecord>& data) const {
    if (!valid_ || indexed_ > data.size()) {
        spans_.clear();
        indexed_ = 0;
        maxId_ = 0;
        valid_ = true;
    }
    for (std::size_t i = indexed_; i < data.size(); ++i) {
        const std::int32_t id = data[i].datID;
        // Each id keeps its first and last position. Ids 5, 7, 5 give 5 the span 0..2 and 7 the
        // span 1..1, with a largest id of 7.
        auto [it, inserted] = spans_.try_emplace(id, Span{static_cast<int>(i), static_cast<int>(i)});
        if (!inserted) it->second.last = static_cast<int>(i);
        maxId_ = std::max(maxId_, id);
    }
    indexed_ = data.size();
}

void DatumIdIndex::erased(int at, std::int32_t id) {
    if (!valid_) return;
    if (static_cast<std::size_t>(at) >= indexed_) return;  // the unindexed tail: nothing to move
    const auto it = spans_.find(id);
    // The entry can be dropped without a rebuild only if this datum is the sole holder of its id.
    // Otherwise the new first or last position is not known here.
    if (it == spans_.end() || it->second.first != at || it->second.last != at) {
        invalidate();  // an id held by several data: the next look-up rebuilds
        return;
    }
    spans_.erase(it);
    std::int32_t maxId = 0;
    // Positions behind the removed one move down by one. The largest id is found again in the same
    // pass, since the removed datum may have held it.
    for (auto& [key, span] : spans_) {
        if (span.first > at) --span.first;
        if (span.last > at) --span.last;
        maxId = std::max(maxId, key);
    }
    maxId_ = maxId;
    --indexed_;
}

int DatumIdIndex::first(const std::vector<DatumRecord>& data, std::int32_t id) const {
    sync(data);
    auto it = spans_.find(id);
    return it == spans_.end() ? -1 : it->second.first;
}

int DatumIdIndex::last(const std::vector<DatumRecord>& data, std::int32_t id) const {
    // The datum just appended, as a loader fills it: no need to build the index for it.
    if (!data.empty() && data.back().datID == id) return static_cast<int>(data.size()) - 1;
    sync(data);
    auto it = spans_.find(id);
    return it == spans_.end() ? -1 : it->second.last;
}

// The maximum starts from 0, so an empty list or one with no positive id gives 0.
std::int32_t DatumIdIndex::maxPositiveId(const std::vector<DatumRecord>& data) const {
    sync(data);
    return maxId_;
}

// ---------------------------------------------------------------------------------------
// Lifecycle

CMapDataStore::CMapDataStore()
    : layers_(std::make_unique<LayerRecord[]>(kMaxLayers)),
      pairs_(kMaxIndexPairs),
      pairsPerLayer_(kMaxLayers, 0) {}

CMapDataStore::~CMapDataStore() = default;

void CMapDataStore::resetLayerSlot(LayerRecord& l) const { l = LayerRecord{}; }

bool CMapDataStore::Init() {
    // A second Init first releases what the store holds, so it can be called at any time to start
    // afresh.
    if (dataLoaded_ == 1) FreeAll();
    groups_.clear();
    freeGroups_.clear();
    groupsByNumber_.clear();
    overlays_.clear();
    std::fill(pairs_.begin(), pairs_.end(), IndexPair{});
    indexCount_ = 0;
    pairPos_.clear();
    std::fill(pairsPerLayer_.begin(), pairsPerLayer_.end(), 0);
    pairKeys_.clear();
    for (int i = 0; i < kMaxLayers; ++i) resetLayerSlot(layers_[i]);
    codeSlots_.clear();
    firstEmptyLayer_ = 0;
    // With -1 the loops that run up to highestLayer_ do nothing and SortIndex works on zero
    // layers.
    highestLayer_ = -1;
    sortKeys_.clear();
    sortOrder_.clear();
    rank_.clear();
    indexSorted_ = false;
    symbols.assign(kMaxSymbols, SymbolEntry{});
    symbolCount = 0;
    dataLoaded_ = 1;
    view_.initialised = 1;
    view_.Zoom = 10000;
    lineTypes.clear();
    return true;
}

void CMapDataStore::FreeAll() {
    if (dataLoaded_ != 1) return;
    // Cleared first, so a repeated call returns at once and testBy leaves the store alone from
    // here on. Layer codes and settings stay in their slots until Init resets them.
    dataLoaded_ = 0;
    for (int i = 0; i < firstEmptyLayer_; ++i) {
        layers_[i].subLayers = {};
        layers_[i].subIndex_.clear();
        layers_[i].subLayerCapacity = 0;
    }
    groups_ = {};
    freeGroups_.clear();
    groupsByNumber_.clear();
    std::fill(pairs_.begin(), pairs_.begin() + indexCount_, IndexPair{});
    indexCount_ = 0;
    pairPos_.clear();
    std::fill(pairsPerLayer_.begin(), pairsPerLayer_.end(), 0);
    pairKeys_.clear();
    overlays_ = {};
    for (auto& s : symbols) s = SymbolEntry{};
    symbolCount = 0;
    lineTypes = {};
}

// ---------------------------------------------------------------------------------------
// Layers

int CMapDataStore::FindLayer(std::string_view code) const {
    if (!codeOk(code)) return -1;
    auto it = codeSlots_.find(code);
    if (it == codeSlots_.end() || it->second.empty()) return -1;
    // The slots of one code are kept in ascending order, so the front is the lowest one.
    const int slot = it->second.front();
    // The table search stops at the first empty slot.
    return slot < firstEmptyLayer_ ? slot : -1;
}

// The pointer leads into the fixed layer array, so adding layers does not move it, but
// DropLayersFrom may reset the record behind it.
LayerRecord* CMapDataStore::findLayerMutable(std::string_view code) {
    const int slot = FindLayer(code);
    return slot < 0 ? nullptr : &layers_[slot];
}

void CMapDataStore::writeLayerDefaults(int slot, std::string_view code, int type) {
    LayerRecord& l = layers_[slot];
    // These two values of the slot's former record survive the reset, so they must be read before
    // it.
    const std::int32_t polygonType = l.polygonType;
    const std::int32_t pointType = l.pointType;
    l = LayerRecord{};
    l.code = std::string(code);
    l.index = slot + 1;
    l.type = type;
    l.color = 0xDCDCDC;
    l.color2 = 0;
    l.lineType = 0;
    l.lineSize = 1;
    l.polygonType = polygonType;
    l.pointType = pointType;
    l.display = 1;
    l.outlineMode = 1;
    l.active = 1;
    l.extraFlag = 1;
    l.editFlag = 0;
    l.fillMode = 1;
}

int CMapDataStore::AddLayerAt(int start, std::string_view code, int type) {
    if (!isValidLayerType(type) || !codeOk(code)) return -1;
    // Slots below firstEmptyLayer_ are all taken, so the search need not begin there: start 0 with
    // firstEmptyLayer_ 3 begins at 3. A larger start can leave a gap, and FindLayer does not see
    // layers behind it.
    int slot = std::max({start, 0, firstEmptyLayer_});
    while (slot < kMaxLayers && !layers_[slot].code.empty()) ++slot;
    if (slot >= kMaxLayers) return -1;
    writeLayerDefaults(slot, code, type);
    auto& slots = codeSlots_[std::string(code)];
    // A code may occur in several slots here; MakeLayer is what refuses a second one. Inserting in
    // order keeps the front the lowest slot, on which FindLayer relies.
    slots.insert(std::upper_bound(slots.begin(), slots.end(), slot), slot);
    while (firstEmptyLayer_ < kMaxLayers && !layers_[firstEmptyLayer_].code.empty()) ++firstEmptyLayer_;
    // The highest slot in use bounds SortIndex, so a layer placed behind a gap still takes part in
    // the order.
    highestLayer_ = std::max(highestLayer_, slot);
    // A pair may already name this slot (written by a reader before the layer existed);
    // its key now carries the new code.
    if (pairsPerLayer_[slot] > 0) rebuildPairKeys();
    return slot;
}

int CMapDataStore::DropLayersFrom(int first) {
    first = std::max(first, 0);
    if (first > highestLayer_) return 0;
    std::vector<int> gone;
    for (int g = 0; g < groupCount(); ++g) {
        if (!groups_[g].inUse()) continue;
        const bool paired = g < static_cast<int>(pairPos_.size()) && pairPos_[g] >= 0;
        // A paired group goes with the layer its pair names, and an unpaired one with the layer
        // its code finds. An unknown code gives -1, which is below any first, so that group stays.
        if (paired ? pairs_[pairPos_[g]].layer >= first : FindLayer(groups_[g].code) >= first) gone.push_back(g);
    }
    // The groups must go before the layer slots are reset, because keyRemove looks its entry up by
    // the code still held in the layer.
    freeGroups(gone);
    int dropped = 0;
    for (int slot = first; slot <= highestLayer_; ++slot) {
        LayerRecord& l = layers_[slot];
        if (l.code.empty()) continue;
        if (auto it = codeSlots_.find(l.code); it != codeSlots_.end()) {
            std::erase(it->second, slot);
            // An empty slot list is removed with its code, so codeSlots_ holds just the codes that
            // still have a layer.
            if (it->second.empty()) codeSlots_.erase(it);
        }
        resetLayerSlot(l);
        ++dropped;
    }
    firstEmptyLayer_ = std::min(firstEmptyLayer_, first);
    while (highestLayer_ >= 0 && layers_[highestLayer_].code.empty()) --highestLayer_;
    // The drawing order is made again from the layers that remain.
    sortKeys_.clear();
    sortOrder_.clear();
    rank_.clear();
    indexSorted_ = false;
    return dropped;
}

bool CMapDataStore::MakeLayer(std::string_view code, int type) {
    if (!isValidLayerType(type) || !codeOk(code)) return false;
    // Only layers that FindLayer can see are checked, so this refuses a code already in use before
    // the first empty slot.
    if (FindLayer(code) >= 0) return false;
    return AddLayerAt(0, code, type) >= 0;
}

bool CMapDataStore::SetLayerDisplay(std::string_view code, int on) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->display = on != 0 ? 1 : 0;
    return true;
}

bool CMapDataStore::SetLayerColor(std::string_view code, COLORREF color) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->color = color;
    return true;
}

bool CMapDataStore::SetLayerColor2(std::string_view code, COLORREF color) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->color2 = color;
    return true;
}

bool CMapDataStore::SetLayerLineSize(std::string_view code, int size) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->lineSize = size;
    return true;
}

bool CMapDataStore::SetLayerLineType(std::string_view code, int value) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    // One value goes to the field that fits the layer's type. GetLayerEditInfo chooses the same
    // way when it reports the style, so the two must change together.
    if (l->type == LTypePoint)
        l->pointType = value;
    else if (l->type == LTypePolygon)
        l->polygonType = value;
    else
        l->lineType = value;
    return true;
}

bool CMapDataStore::SetLayerPolygonLine(std::string_view code, int outline, int linetype) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->outlineMode = outline != 0 ? 1 : 0;
    // Writes the line type whatever the layer's type is; for a polygon layer SetLayerLineType
    // would set polygonType instead.
    l->lineType = linetype;
    return true;
}

bool CMapDataStore::SetLayerOutlineMode(std::string_view code, int mode) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->outlineMode = mode != 0 ? 1 : 0;
    return true;
}

bool CMapDataStore::SetLayerPolygonMode(std::string_view code, int mode) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->fillMode = mode != 0 ? 1 : 0;
    return true;
}

bool CMapDataStore::SetLayerName(std::string_view code, std::string_view name) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->name = cutName(name);
    return true;
}

bool CMapDataStore::SetLayerActive(std::string_view code, int on) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    l->active = on != 0 ? 1 : 0;
    return true;
}

bool CMapDataStore::SetLayerEditFlag(std::string_view code, int value) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    // Unlike the display and active switches, where any value but 0 turns them on, just 1 does so
    // here: 2 is stored as 0.
    l->editFlag = value == 1 ? 1 : 0;
    return true;
}

int CMapDataStore::SetLayerDisplayIndex(std::string_view code, int index) {
    // The drawing order does not change yet; the next SortIndex notices the new value by comparing
    // it with sortKeys_. The result is 0 whether or not the layer exists.
    if (LayerRecord* l = findLayerMutable(code)) l->index = index;
    return 0;
}

bool CMapDataStore::GetLayerEditInfo(std::string_view code, LayerEditInfo& out) const {
    const int slot = FindLayer(code);
    if (slot < 0) return false;
    const LayerRecord& l = layers_[slot];
    out.type = l.type;
    out.color = l.color;
    out.style = l.type == LTypePoint ? l.pointType : l.type == LTypePolygon ? l.polygonType : l.lineType;
    out.lineSize = l.lineSize;
    out.display = l.display;
    out.outlineMode = l.outlineMode;
    out.active = l.active;
    out.extraFlag = l.extraFlag;
    out.editFlag = l.editFlag;
    return true;
}

// ---------------------------------------------------------------------------------------
// Sub-layers

bool CMapDataStore::setSubLayerCommon(std::string_view code, std::string_view name, int subNo, std::uint8_t disp,
                                      int linesize, COLORREF color, int outline, int lineType, int polygonType,
                                      int pointType, std::uint8_t fillMode) {
    LayerRecord* l = findLayerMutable(code);
    if (!l) return false;
    // Used for new and existing sub-layers alike. It resets color2 to 0, so a second colour must
    // be set again after each such call.
    auto fill = [&](SubLayerRecord& s) {
        s.name = cutName(name);
        s.display = disp;
        s.outlineMode = outline != 0 ? 1 : 0;
        s.fillMode = fillMode;
        s.color = color;
        s.color2 = 0;
        s.lineType = lineType;
        s.polygonType = polygonType;
        s.pointType = pointType;
        s.lineSize = linesize;
    };
    const int at = l->findSubLayer(subNo);
    if (at >= 0) {
        fill(l->subLayers[at]);
        return true;
    }
    try {
        // The capacity grows by fixed steps: the first sub-layer makes room for kSubLayerGrowth,
        // and one more than fits adds another step. The new value is stored after push_back, so a
        // failed allocation leaves the count and capacity unchanged.
        std::int32_t capacity = l->subLayerCapacity;
        if (capacity == 0)
            capacity = kSubLayerGrowth;
        else if (l->subLayerCount() + 1 > capacity)
            capacity += kSubLayerGrowth;
        l->subLayers.reserve(static_cast<std::size_t>(capacity));
        SubLayerRecord s;
        s.subNo = subNo;
        fill(s);
        s.layerType = l->type;
        l->subLayers.push_back(std::move(s));
        l->subLayerCapacity = capacity;
        // Keeps the index as large as the list, so that the next findSubLayer need not rebuild it.
        l->subIndex_.try_emplace(subNo, l->subLayerCount() - 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CMapDataStore::SetSubLayer(std::string_view code, std::string_view name, int subNo, std::uint8_t disp,
                                int linetype, int linesize, COLORREF color, int outline) {
    const int slot = FindLayer(code);
    if (slot < 0) return false;
    const int type = layers_[slot].type;
    // The single linetype goes to the field for the layer's type and the other two become 0.
    // SetSubLayerEx takes all three separately.
    const int lt = (type != LTypePoint && type != LTypePolygon) ? linetype : 0;
    const int pg = type == LTypePolygon ? linetype : 0;
    const int pt = type == LTypePoint ? linetype : 0;
    return setSubLayerCommon(code, name, subNo, disp, linesize, color, outline, lt, pg, pt, 1);
}

bool CMapDataStore::SetSubLayerEx(std::string_view code, std::string_view name, int subNo, std::uint8_t disp,
                                  int linetype, int linesize, int pgntype, int pnttype, COLORREF color, int outline,
                                  int pgnMode) {
    return setSubLayerCommon(code, name, subNo, disp, linesize, color, outline, linetype, pgntype, pnttype,
                             pgnMode != 0 ? 1 : 0);
}

SubLayerRecord* CMapDataStore::findSubLayer(std::string_view code, int subNo, int* layerSlot) {
    const int slot = FindLayer(code);
    if (slot < 0) return nullptr;
    // Set as soon as the layer is found, so the caller may get a slot together with a null result
    // when just the sub-layer is missing. The pointer returned is good until the layer's list of
    // sub-layers changes.
    if (layerSlot) *layerSlot = slot;
    const int at = layers_[slot].findSubLayer(subNo);
    return at < 0 ? nullptr : &layers_[slot].subLayers[at];
}

bool CMapDataStore::SetSubLayerColor(std::string_view code, int subNo, COLORREF color) {
    SubLayerRecord* s = findSubLayer(code, subNo, nullptr);
    if (!s) return false;
    s->color = color;
    return true;
}

bool CMapDataStore::SetSubLayerColor2(std::string_view code, int subNo, COLORREF color) {
    SubLayerRecord* s = findSubLayer(code, subNo, nullptr);
    if (!s) return false;
    s->color2 = color;
    return true;
}

// ---------------------------------------------------------------------------------------
// Drawing-order index

IndexPair CMapDataStore::indexPair(int position) const {
    if (position < 0 || position >= kMaxIndexPairs) return IndexPair{};
    return pairs_[position];
}

// Files the group under the code of its pair's layer, not its own code, together with its number.
// The pair and pairPos_ must already be set.
void CMapDataStore::keyAdd(int groupSlot) {
    const IndexPair& p = pairs_[pairPos_[groupSlot]];
    pairKeys_[layers_[p.layer].code][groups_[groupSlot].grpNo].push_back(groupSlot);
}

// Must run while the pair, the layer's code and the group's number are still those keyAdd saw;
// otherwise the entry is not found and stays behind.
void CMapDataStore::keyRemove(int groupSlot) {
    const IndexPair& p = pairs_[pairPos_[groupSlot]];
    auto it = pairKeys_.find(std::string_view(layers_[p.layer].code));
    if (it == pairKeys_.end()) return;
    auto jt = it->second.find(groups_[groupSlot].grpNo);
    if (jt == it->second.end()) return;
    auto& v = jt->second;
    v.erase(std::remove(v.begin(), v.end(), groupSlot), v.end());
    if (v.empty()) {
        it->second.erase(jt);
        if (it->second.empty()) pairKeys_.erase(it);
    }
}

// Needed when a layer's code changes under existing pairs, as the old entries can no longer be
// found by the new code.
void CMapDataStore::rebuildPairKeys() {
    pairKeys_.clear();
    for (int i = 0; i < indexCount_; ++i) keyAdd(pairs_[i].group);
}

bool CMapDataStore::AppendIndexPair(int groupSlot, int layerSlot) {
    if (indexCount_ >= kMaxIndexPairs) return false;
    if (groupSlot < 0 || groupSlot >= groupCount() || layerSlot < 0 || layerSlot >= kMaxLayers) return false;
    if (pairPos_.size() < groups_.size()) pairPos_.resize(groups_.size(), -1);
    // A group has at most one pair, which is why pairPos_ can hold a single position for it, with
    // -1 meaning none.
    if (pairPos_[groupSlot] >= 0) return false;
    // An index already in order stays so when the new pair belongs at its end.
    if (indexSorted_ && indexCount_ > 0 && !rank_.empty() &&
        rank_[layerSlot] < rank_[pairs_[indexCount_ - 1].layer])
        indexSorted_ = false;
    pairs_[indexCount_] = IndexPair{groupSlot, layerSlot};
    pairPos_[groupSlot] = indexCount_;
    ++indexCount_;
    ++pairsPerLayer_[layerSlot];
    // Comes last, because keyAdd reads the pair through the position stored just above.
    keyAdd(groupSlot);
    return true;
}

int CMapDataStore::FindIndexEntry(std::string_view code, int grpNo) const {
    if (!codeOk(code)) return -1;
    auto it = pairKeys_.find(code);
    if (it == pairKeys_.end()) return -1;
    auto jt = it->second.find(grpNo);
    if (jt == it->second.end()) return -1;
    // Several groups may share a layer code and a number. The lowest position wins, so the answer
    // is the first of them in the current pair order, whatever order they were added in.
    int best = -1;
    for (int g : jt->second) {
        const int pos = pairPos_[g];
        if (pos >= 0 && (best < 0 || pos < best)) best = pos;
    }
    return best;
}

int CMapDataStore::FindGroupSlot(std::string_view code, int grpNo) const {
    const int pos = FindIndexEntry(code, grpNo);
    return pos < 0 ? -1 : pairs_[pos].group;
}

void CMapDataStore::removeIndexPositions(const std::vector<int>& sortedPositions) {
    if (sortedPositions.empty()) return;
    // Keys, counts and positions are undone first, while each pair still stands at its old
    // position; the loop below overwrites them.
    for (int pos : sortedPositions) {
        const IndexPair p = pairs_[pos];
        keyRemove(p.group);
        --pairsPerLayer_[p.layer];
        pairPos_[p.group] = -1;
    }
    // Closes all gaps in one pass and keeps the order. The positions must be ascending and without
    // repeats: removing 1 and 3 from A B C D E moves C to 1 and E to 2, leaves a count of 3 and
    // clears the last two places.
    int write = sortedPositions.front();
    std::size_t k = 0;
    for (int read = write; read < indexCount_; ++read) {
        if (k < sortedPositions.size() && sortedPositions[k] == read) {
            ++k;
            continue;
        }
        pairs_[write] = pairs_[read];
        pairPos_[pairs_[write].group] = write;
        ++write;
    }
    std::fill(pairs_.begin() + write, pairs_.begin() + indexCount_, IndexPair{});
    indexCount_ = write;
}

void CMapDataStore::RemoveIndexEntry(int position) {
    if (position < 0 || position >= indexCount_) return;
    removeIndexPositions({position});
}

bool CMapDataStore::SortIndex() {
    const int n = highestLayer_ + 1;
    std::vector<std::int32_t> keys(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) keys[i] = layers_[i].index;
    // With unchanged display indexes the layer order is reused. If the pairs are in order too,
    // there is nothing to do; otherwise just they are placed again.
    if (keys == sortKeys_ && static_cast<int>(sortOrder_.size()) == n) {
        if (indexSorted_) return true;
    } else {
        // The order is that of an exchange sort from the largest display index down. With
        // distinct keys any sort gives it; ties need the exchange sort itself.
        std::vector<int> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::vector<std::int32_t> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) {
            std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] > keys[b]; });
        } else {
            // Equal keys do not keep their slot order here: keys 1, 1, 2 swap the first with the
            // last and give the order 2, 1, 0. A stable sort would give 2, 0, 1 and so a different
            // drawing order.
            std::vector<std::int32_t> k = keys;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (k[i] < k[j]) {
                        std::swap(k[i], k[j]);
                        std::swap(order[i], order[j]);
                    }
        }
        sortKeys_ = std::move(keys);
        sortOrder_ = std::move(order);
        rank_.clear();
    }
    if (rank_.size() != static_cast<std::size_t>(kMaxLayers)) {
        // Slots above the highest layer get rank n, behind all sorted ones. The table covers every
        // slot, so AppendIndexPair can look any of them up.
        rank_.assign(kMaxLayers, n);
        for (int r = 0; r < n; ++r) rank_[sortOrder_[r]] = r;
    }
    // Pairs go layer by layer in that order, keeping their relative order; pairs of a layer
    // outside the sorted range stay behind them instead of being lost.
    std::vector<int> start(static_cast<std::size_t>(n) + 2, 0);
    // A counting sort by rank: the counts are turned into start positions and each pair takes the
    // next free place of its rank. Pairs of ranks 1, 0, 1 start rank 0 at 0 and rank 1 at 1, so
    // they come out as second, first, third. The two extra places make room for rank n.
    for (int i = 0; i < indexCount_; ++i) ++start[rank_[pairs_[i].layer] + 1];
    for (int r = 0; r <= n; ++r) start[r + 1] += start[r];
    std::vector<IndexPair> out(static_cast<std::size_t>(indexCount_));
    for (int i = 0; i < indexCount_; ++i) out[start[rank_[pairs_[i].layer]]++] = pairs_[i];
    for (int i = 0; i < indexCount_; ++i) {
        pairs_[i] = out[i];
        // The positions must follow the pairs. pairKeys_ needs no change, as it holds group slots
        // rather than positions.
        pairPos_[out[i].group] = i;
    }
    indexSorted_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------
// Groups

int CMapDataStore::pairLayerOf(int groupSlot) const {
    if (groupSlot < 0 || groupSlot >= static_cast<int>(pairPos_.size()) || pairPos_[groupSlot] < 0) return -1;
    return pairs_[pairPos_[groupSlot]].layer;
}

int CMapDataStore::groupLayerType(int groupSlot) const {
    const int l = pairLayerOf(groupSlot);
    return l < 0 ? 0 : layers_[l].type;
}

bool CMapDataStore::AllocGroup(std::string_view code, int grpNo, int type, std::string_view path, int index,
                               double originX, double originY) {
    if (!codeOk(code) || !pathOk(path)) return false;
    // All refusals come before the first change, so a rejected call leaves no new layer or group
    // behind. The tests for room in the index and the layer table also let AppendIndexPair and
    // AddLayerAt succeed further down.
    if (FindIndexEntry(code, grpNo) >= 0) return false;
    if (indexCount_ >= kMaxIndexPairs) return false;
    int layerSlot = FindLayer(code);
    const bool newLayer = layerSlot < 0;
    if (newLayer && (!isValidLayerType(type) || firstEmptyLayer_ >= kMaxLayers)) return false;

    int slot;
    const bool reused = !freeGroups_.empty();
    try {
        if (reused) {
            slot = *freeGroups_.begin();
        } else {
            groups_.emplace_back();
            pairPos_.resize(groups_.size(), -1);
            slot = groupCount() - 1;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The slot leaves the free list once storage is secured; for a newly appended slot this does
    // nothing.
    freeGroups_.erase(slot);
    GroupRecord& g = groups_[slot];
    g = GroupRecord{};
    g.path = std::string(path);
    g.code = std::string(code);
    g.state = kGroupInUse;
    g.grpNo = grpNo;
    g.inView = 0;
    g.originX = originX;
    g.originY = originY;
    groupsByNumber_[grpNo].push_back(slot);

    if (newLayer) {
        layerSlot = AddLayerAt(0, code, type);
    } else if (reused && isValidLayerType(type)) {
        layers_[layerSlot].type = type;
    }
    AppendIndexPair(slot, layerSlot);
    // AddLayerAt has set the display index to slot + 1, so the wanted one is written afterwards,
    // and before SortIndex, which orders by it.
    if (newLayer) SetLayerDisplayIndex(code, index);
    SortIndex();
    return true;
}

void CMapDataStore::releaseGroup(int slot) {
    GroupRecord& g = groups_[slot];
    // A slot that is already free has no entry under its number, so that step is skipped. The pair
    // must be gone by now, as freeGroups sees to, since the number cleared below is part of its
    // key.
    if (g.state == kGroupInUse) {
        auto it = groupsByNumber_.find(g.grpNo);
        if (it != groupsByNumber_.end()) {
            auto& v = it->second;
            v.erase(std::remove(v.begin(), v.end(), slot), v.end());
            if (v.empty()) groupsByNumber_.erase(it);
        }
    }
    g.data = {};
    // The id index counts the data it has read, so it must be dropped together with them.
    g.ids.invalidate();
    g.state = kGroupFree;
    g.path.clear();
    g.code.clear();
    g.grpNo = 0;
    g.dataCapacity = 0;
    freeGroups_.insert(slot);
}

// Removes all the pairs in one pass and releases the groups after that. The order matters, because
// keyRemove still needs each group's number. The slots must be valid and each be listed once.
void CMapDataStore::freeGroups(const std::vector<int>& slots) {
    std::vector<int> positions;
    for (int s : slots)
        if (s < static_cast<int>(pairPos_.size()) && pairPos_[s] >= 0) positions.push_back(pairPos_[s]);
    // The slots come in the caller's order, but removeIndexPositions needs ascending positions.
    std::sort(positions.begin(), positions.end());
    removeIndexPositions(positions);
    for (int s : slots) releaseGroup(s);
}

void CMapDataStore::FreeGroup(int slot) {
    if (slot < 0 || slot >= groupCount()) return;
    freeGroups({slot});
}

bool CMapDataStore::DeleteLayerGroup(std::string_view code, int grpNo) {
    const int slot = FindGroupSlot(code, grpNo);
    if (slot < 0) return false;
    FreeGroup(slot);
    return true;
}

int CMapDataStore::DeleteLayerGroups(std::string_view code) {
    if (!codeOk(code)) return 0;
    std::vector<int> slots;
    for (int i = 0; i < groupCount(); ++i)
        if (groups_[i].inUse() && groups_[i].code == code) slots.push_back(i);
    freeGroups(slots);
    return static_cast<int>(slots.size());
}

int CMapDataStore::DeleteGroupsByNumber(int grpNo) {
    auto it = groupsByNumber_.find(grpNo);
    if (it == groupsByNumber_.end()) return 0;
    // A copy is needed: releaseGroup takes each slot out of the stored list and erases the list
    // once it is empty, which would break a loop over the original.
    std::vector<int> slots = it->second;
    std::sort(slots.begin(), slots.end());
    freeGroups(slots);
    return static_cast<int>(slots.size());
}

bool CMapDataStore::SetGroupIdentity(int slot, std::string_view code, int grpNo) {
    if (slot < 0 || slot >= groupCount() || !groups_[slot].inUse() || !codeOk(code)) return false;
    GroupRecord& g = groups_[slot];
    const bool paired = slot < static_cast<int>(pairPos_.size()) && pairPos_[slot] >= 0;
    // The old key has to go before the number changes, and the new one is added after it. The pair
    // keeps its layer, so look-ups by code still go by that layer's code.
    if (paired) keyRemove(slot);
    auto it = groupsByNumber_.find(g.grpNo);
    if (it != groupsByNumber_.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), slot), v.end());
        if (v.empty()) groupsByNumber_.erase(it);
    }
    g.code = std::string(code);
    g.grpNo = grpNo;
    groupsByNumber_[grpNo].push_back(slot);
    if (paired) keyAdd(slot);
    return true;
}

// Gives a group with a code and a number but no pair and no layer. FindGroupSlot does not find it
// until AppendIndexPair has been called for it.
int CMapDataStore::NewGroupSlot(std::string_view code, int grpNo) {
    if (!codeOk(code)) return -1;
    int slot;
    try {
        if (!freeGroups_.empty()) {
            slot = *freeGroups_.begin();
        } else {
            groups_.emplace_back();
            pairPos_.resize(groups_.size(), -1);
            slot = groupCount() - 1;
        }
        // Done inside the try and before the slot leaves the free list, so if this allocation
        // fails a reused slot is still free.
        groupsByNumber_[grpNo].push_back(slot);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    freeGroups_.erase(slot);
    GroupRecord& g = groups_[slot];
    g = GroupRecord{};
    g.state = kGroupInUse;
    g.code = std::string(code);
    g.grpNo = grpNo;
    return slot;
}

bool CMapDataStore::LoadVnrFileAsGroup(std::string_view path, std::string_view code) {
    if (!pathOk(path) || !vnrReader_) return false;
    int slot;
    try {
        // Takes a new slot at the end even when free ones exist, so that a failed load can remove
        // it again.
        groups_.emplace_back();
        pairPos_.resize(groups_.size(), -1);
        slot = groupCount() - 1;
    } catch (const std::bad_alloc&) {
        return false;
    }
    GroupRecord& g = groups_[slot];
    g.path = std::string(path);
    g.state = kGroupInUse;
    groupsByNumber_[0].push_back(slot);
    const std::string p(path);
    if (vnrReader_(*this, slot, p, code)) return true;
    // Also takes out a pair and its key if the reader had added one before it failed.
    FreeGroup(slot);
    if (slot == groupCount() - 1) {
        // FreeGroup has just listed the slot as free, and it must not be handed out once the
        // record is gone. If the reader added groups behind it, the slot stays in place as a free
        // one instead.
        freeGroups_.erase(slot);
        groups_.pop_back();
        pairPos_.resize(groups_.size());
    }
    return false;
}

}  // namespace dorn::mapcontrol
