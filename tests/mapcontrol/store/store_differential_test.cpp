// The store's hashed look-ups and cached sort against a plain transcription of the linear
// scans and the exchange sort, on random sequences of operations.

#include "mapcontrol/store/map_data_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace dorn::mapcontrol;

namespace {

// The plain algorithms: every search a scan, the drawing order an exchange sort.
class PlainStore {
public:
    // A slot with an empty code is free. Slots fill from 0 upwards and are not emptied again here,
    // so the used ones form a gapless prefix.
    struct Layer {
        std::string code;
        int index = 0;
        int type = 0;
    };
    struct Datum {
        int id = 0;
        int tag = 0;
        int points = 0;
    };
    // The pair of code and grpNo identifies a group. Default member values describe a free slot,
    // so assigning Group{} is enough to release one.
    struct Group {
        int state = kGroupFree;
        std::string code;
        int grpNo = 0;
        std::vector<Datum> data;
    };

    // Full size from the start, so that a slot number here equals the slot number in the store and
    // the two can be compared directly.
    std::vector<Layer> layers = std::vector<Layer>(kMaxLayers);
    // Used pairs also form a prefix, ended by the first pair with a negative member. A default
    // IndexPair therefore has to hold a negative value, or the scans would run on past the end.
    std::vector<IndexPair> pairs = std::vector<IndexPair>(kMaxIndexPairs);
    std::vector<Group> groups;

    // The test for an empty slot comes before the comparison, so a search for an empty code gives
    // -1 and not the first free slot.
    int findLayer(const std::string& code) const {
        for (int i = 0; i < kMaxLayers; ++i) {
            if (layers[i].code.empty()) return -1;
            if (layers[i].code == code) return i;
        }
        return -1;
    }

    // Returns a position in pairs, not a group slot; groupOf does that last step. The group's
    // state is not looked at, so a pair has to be removed before its group is reset.
    int findIndexEntry(const std::string& code, int grpNo) const {
        for (int i = 0; i < kMaxIndexPairs; ++i) {
            if (pairs[i].group < 0 || pairs[i].layer < 0) return -1;
            if (groups[pairs[i].group].grpNo == grpNo && layers[pairs[i].layer].code == code) return i;
        }
        return -1;
    }

    int indexCount() const {
        int n = 0;
        while (n < kMaxIndexPairs && pairs[n].group >= 0 && pairs[n].layer >= 0) ++n;
        return n;
    }

    // Closes the gap by moving later pairs down one place. With p0, p1, p2 and then the end
    // marker, removing position 1 writes p2 to position 1 and the marker to position 2, and stops
    // at position 3, which was already negative.
    void removeIndexEntry(int position) {
        for (int i = position; i < kMaxIndexPairs; ++i) {
            if (i == kMaxIndexPairs - 1) {
                pairs[i] = IndexPair{};
                break;
            }
            // Has to be read before the assignment below overwrites the pair, since the old value
            // decides whether the prefix ends here.
            const bool wasNegative = pairs[i].group < 0 || pairs[i].layer < 0;
            pairs[i] = pairs[i + 1];
            if (wasNegative) break;
        }
    }

    // Orders layers by falling display index, then regroups the pairs to match. The exchange sort
    // is not stable, and its order of ties is part of the expected result: keys 1, 1, 2 for layers
    // 0, 1, 2 swap the first and last, giving layers 2, 1, 0, so the tied layers 0 and 1 come out
    // reversed. A stable sort would not reproduce this.
    void sortIndex() {
        std::vector<int> key, item;
        int n = 0;
        for (int i = 0; i < kMaxLayers; ++i)
            if (!layers[i].code.empty()) n = i + 1;
        for (int i = 0; i < n; ++i) key.push_back(layers[i].index), item.push_back(i);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (key[i] < key[j]) std::swap(key[i], key[j]), std::swap(item[i], item[j]);
        std::vector<IndexPair> out;
        const int count = indexCount();
        // For each layer in sorted order the pairs are read front to back, so groups of one layer
        // keep their relative order.
        for (int l : item)
            for (int i = 0; i < count; ++i)
                if (pairs[i].layer == l) out.push_back(pairs[i]);
        // Each used pair names a layer below n, so out holds exactly count pairs, and the end
        // marker behind them stays where it is.
        for (std::size_t i = 0; i < out.size(); ++i) pairs[i] = out[i];
    }

    // The display index starts as slot number plus one, so the layer in slot 0 gets 1. allocGroup
    // replaces it with its own argument afterwards.
    int addLayerAt(int start, const std::string& code, int type) {
        for (int i = start; i < kMaxLayers; ++i)
            if (layers[i].code.empty()) {
                layers[i] = Layer{code, i + 1, type};
                return i;
            }
        return -1;
    }

    bool makeLayer(const std::string& code, int type) {
        if (findLayer(code) >= 0) return false;
        return addLayerAt(0, code, type) >= 0;
    }

    // An existing pair of code and number is refused before anything changes. Otherwise the lowest
    // free slot is taken, or a new one appended, then the layer is found or made, the pair is
    // appended and the index is sorted.
    bool allocGroup(const std::string& code, int grpNo, int type, int index) {
        if (findIndexEntry(code, grpNo) >= 0) return false;
        int slot = -1;
        for (int i = 0; i < static_cast<int>(groups.size()); ++i)
            if (groups[i].state == kGroupFree) {
                slot = i;
                break;
            }
        // Kept for later, because reuse of a slot also decides whether an existing layer takes the
        // new type.
        const bool reused = slot >= 0;
        if (!reused) {
            groups.emplace_back();
            slot = static_cast<int>(groups.size()) - 1;
        }
        groups[slot] = Group{kGroupInUse, code, grpNo, {}};
        int layer = findLayer(code);
        const bool created = layer < 0;
        // An existing layer changes type only if the group went into a freed slot; with an
        // appended slot the type argument has no effect on it.
        if (created)
            layer = addLayerAt(0, code, type);
        else if (reused)
            layers[layer].type = type;
        pairs[indexCount()] = IndexPair{slot, layer};
        // Only a newly made layer takes the display index. This must come before sortIndex, which
        // reads it.
        if (created) layers[layer].index = index;
        sortIndex();
        return true;
    }

    // The pair goes first, because the look-up reads the group number that the reset clears. The
    // slot stays in the vector, so slot numbers held by other pairs remain valid, and the layer
    // stays too.
    void freeGroup(int slot) {
        const int pos = findIndexEntry(groups[slot].code, groups[slot].grpNo);
        if (pos >= 0) removeIndexEntry(pos);
        groups[slot] = Group{};
    }

    int groupOf(const std::string& code, int grpNo) const {
        const int pos = findIndexEntry(code, grpNo);
        return pos < 0 ? -1 : pairs[pos].group;
    }

    // Ids may repeat within a group, so first and last match differ. Deleting, editing and copying
    // act on the first match, adding a point on the last.
    int firstDatum(int g, int id) const {
        for (int i = 0; i < static_cast<int>(groups[g].data.size()); ++i)
            if (groups[g].data[i].id == id) return i;
        return -1;
    }

    int lastDatum(int g, int id) const {
        for (int i = static_cast<int>(groups[g].data.size()) - 1; i >= 0; --i)
            if (groups[g].data[i].id == id) return i;
        return -1;
    }

    // Starts one above the largest id, and never below 1, because the maximum starts at 0 even if
    // each id is negative. With sType 1 the id must also be unused in the other groups with the
    // same number.
    int getFreeDatumId(const std::string& code, int grpNo, int sType) const {
        const int g = groupOf(code, grpNo);
        if (g < 0) return -1;
        int candidate = 0;
        for (const Datum& d : groups[g].data) candidate = std::max(candidate, d.id);
        ++candidate;
        if (sType == 1) {
        restart:
            for (const Group& o : groups)
                if (o.state == kGroupInUse && o.grpNo == groups[g].grpNo)
                    for (const Datum& d : o.data)
                        if (d.id == candidate) {
                            // The scan starts over since a larger candidate may match a datum
                            // already passed. With ids 5, 4 in another group and candidate 4, the
                            // match on 4 gives 5, the second pass meets 5 and gives 6, and the
                            // third finds no match.
                            ++candidate;
                            goto restart;
                        }
        }
        return candidate;
    }

    // The group must be in the index, as the position is used unchecked; the copy operation tests
    // both groups first.
    int layerTypeOf(int g) const {
        const int pos = findIndexEntry(groups[g].code, groups[g].grpNo);
        return layers[pairs[pos].layer].type;
    }
};

// Five codes with six group numbers give just 30 possible groups, so random steps often hit
// existing ones.
const char* const kCodes[] = {"A", "B", "C", "D", "E"};

void expectSame(const CMapDataStore& fast, const PlainStore& plain, int step) {
    const int count = plain.indexCount();
    ASSERT_EQ(fast.GetIndexCount(), count) << "step " << step;
    // Runs one position past the used pairs, to compare the end marker as well.
    for (int i = 0; i <= count; ++i) ASSERT_EQ(fast.indexPair(i), plain.pairs[i]) << "step " << step << " pos " << i;
    ASSERT_EQ(fast.groupCount(), static_cast<int>(plain.groups.size())) << "step " << step;
    // Free slots are compared too, so the store must reuse the same slots as the model, not merely
    // hold the same groups.
    for (int g = 0; g < fast.groupCount(); ++g) {
        const GroupRecord& a = fast.group(g);
        const PlainStore::Group& b = plain.groups[g];
        ASSERT_EQ(a.state, b.state) << "step " << step;
        ASSERT_EQ(a.grpNo, b.grpNo);
        ASSERT_EQ(a.code, b.code);
        ASSERT_EQ(a.dataCount(), static_cast<int>(b.data.size())) << "step " << step;
        for (std::size_t i = 0; i < b.data.size(); ++i) {
            ASSERT_EQ(a.data[i].datID, b.data[i].id);
            ASSERT_EQ(a.data[i].lineTag, b.data[i].tag);
            ASSERT_EQ(a.data[i].pointCount(), b.data[i].points);
        }
    }
    // Asks for each possible key, present or not, so a hashed entry left behind by a deletion
    // shows up as a difference.
    for (const char* code : kCodes) {
        ASSERT_EQ(fast.FindLayer(code), plain.findLayer(code));
        for (int grp = 0; grp < 6; ++grp) {
            ASSERT_EQ(fast.FindIndexEntry(code, grp), plain.findIndexEntry(code, grp)) << code << grp;
        }
    }
}

// Applies each random operation to both stores, compares the results, then the whole state. The
// generator's output is fixed by its seed, so a failing seed and step can be replayed.
void runSequence(unsigned seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto fast = std::make_unique<CMapDataStore>();
    fast->Init();
    PlainStore plain;
    const int types[] = {LTypeLine, LTypePolygon, LTypePoint};
    for (int step = 0; step < steps; ++step) {
        const std::string code = kCodes[pick(5)];
        const int grp = pick(6);
        const int op = pick(14);
        switch (op) {
            case 0: {
                const int type = types[pick(3)];
                ASSERT_EQ(fast->MakeLayer(code, type), plain.makeLayer(code, type));
                break;
            }
            case 1:
            case 2: {
                const int type = types[pick(3)], index = pick(4);
                ASSERT_EQ(fast->AllocGroup(code, grp, type, "", index, 0, 0), plain.allocGroup(code, grp, type, index));
                break;
            }
            case 3: {  // display indexes with many ties
                const int index = pick(4);
                fast->SetLayerDisplayIndex(code, index);
                const int l = plain.findLayer(code);
                if (l >= 0) plain.layers[l].index = index;
                // Sorting only about half the time leaves steps where the display index has
                // changed but the drawing order must not have.
                if (pick(2)) {
                    fast->SortIndex();
                    plain.sortIndex();
                }
                break;
            }
            case 4: {
                const int g = plain.groupOf(code, grp);
                ASSERT_EQ(fast->DeleteLayerGroup(code, grp), g >= 0);
                if (g >= 0) plain.freeGroup(g);
                break;
            }
            case 5: {
                if (pick(4)) break;  // rarer: they empty the store quickly
                int n = 0;
                if (pick(2)) {
                    // Freeing inside the loop is fine because freeGroup never shrinks the vector.
                    for (int g = 0; g < static_cast<int>(plain.groups.size()); ++g)
                        if (plain.groups[g].state == kGroupInUse && plain.groups[g].grpNo == grp) plain.freeGroup(g), ++n;
                    ASSERT_EQ(fast->DeleteGroupsByNumber(grp), n);
                } else {
                    for (int g = 0; g < static_cast<int>(plain.groups.size()); ++g)
                        if (plain.groups[g].state == kGroupInUse && plain.groups[g].code == code) plain.freeGroup(g), ++n;
                    ASSERT_EQ(fast->DeleteLayerGroups(code), n);
                }
                break;
            }
            case 6:
            case 7: {
                // Ids run from -2 to 9, so negative, zero and repeated ids all occur; a repeat is
                // expected to be accepted.
                const int id = pick(12) - 2, tag = pick(100);
                const int g = plain.groupOf(code, grp);
                ASSERT_EQ(fast->AddDatum(code, grp, id, tag), g >= 0);
                if (g >= 0) plain.groups[g].data.push_back({id, tag, 0});
                break;
            }
            case 8: {
                const int id = pick(12) - 2;
                const int g = plain.groupOf(code, grp);
                const int at = g < 0 ? -1 : plain.lastDatum(g, id);
                // The compiler may evaluate the two coordinate draws in either order. That does
                // not upset the comparison, which looks at the number of points and not at their
                // positions.
                ASSERT_EQ(fast->AddDatumPoint(code, grp, id, pick(100), pick(100), 0), at >= 0);
                if (at >= 0) ++plain.groups[g].data[at].points;
                break;
            }
            case 9: {
                const int id = pick(12) - 2;
                const int g = plain.groupOf(code, grp);
                const int at = g < 0 ? -1 : plain.firstDatum(g, id);
                ASSERT_EQ(fast->DeleteDatum(code, grp, id), at >= 0);
                if (at >= 0) plain.groups[g].data.erase(plain.groups[g].data.begin() + at);
                break;
            }
            case 10: {
                const int id = pick(12) - 2, tag = pick(100);
                const int g = plain.groupOf(code, grp);
                const int at = g < 0 ? -1 : plain.firstDatum(g, id);
                ASSERT_EQ(fast->SetDatumInfoEx(code, grp, id, tag, 0), at >= 0);
                if (at >= 0) plain.groups[g].data[at].tag = tag;
                break;
            }
            case 11: {
                const int sType = pick(2);
                if (plain.groupOf(code, grp) < 0) break;  // the missing-group box is tested elsewhere
                ASSERT_EQ(fast->GetFreeDatumId(code, grp, sType), plain.getFreeDatumId(code, grp, sType));
                break;
            }
            case 12: {
                const std::string dst = kCodes[pick(5)];
                const int dgrp = pick(6), id = pick(12) - 2;
                const int gs = plain.groupOf(code, grp), gd = plain.groupOf(dst, dgrp);
                // 0 stands for no copy. It cannot be mistaken for a new id, since those start at
                // 1.
                int expect = 0;
                if (gs >= 0 && gd >= 0 && plain.layerTypeOf(gs) == plain.layerTypeOf(gd)) {
                    const int newID = plain.getFreeDatumId(dst, dgrp, 0);
                    const int at = plain.firstDatum(gs, id);
                    if (at >= 0) {
                        // Copied to a local first, because source and target may be the same
                        // group, and push_back may then move the element being read.
                        PlainStore::Datum c = plain.groups[gs].data[at];
                        c.id = newID;
                        plain.groups[gd].data.push_back(c);
                        expect = newID;
                    }
                }
                ASSERT_EQ(fast->CopyDatum(code, grp, id, dst, dgrp), expect);
                break;
            }
            case 13: {
                // The new id is used as given, even if the group already holds it, so this is
                // another source of repeated ids.
                const int id = pick(12) - 2, newID = pick(12);
                const int g = plain.groupOf(code, grp);
                const int at = g < 0 ? -1 : plain.firstDatum(g, id);
                ASSERT_EQ(fast->DuplicateDatum(code, grp, id, newID), at >= 0);
                if (at >= 0) {
                    PlainStore::Datum c = plain.groups[g].data[at];
                    c.id = newID;
                    plain.groups[g].data.push_back(c);
                }
                break;
            }
        }
        expectSame(*fast, plain, step);
        // A failed ASSERT inside expectSame returns only from that function, so the sequence has
        // to be stopped here; otherwise later steps would report follow-on differences.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(StoreDifferential, RandomSequencesMatchThePlainAlgorithms) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        // Adds the seed to the failure message, which otherwise gives only the step.
        SCOPED_TRACE(seed);
        runSequence(seed, 1500);
        if (HasFatalFailure()) return;
    }
}

// Many layers with tied display indexes: the exchange sort's order of equal keys.
TEST(StoreDifferential, ExchangeSortTiesWithManyLayers) {
    std::mt19937 rng(99);
    auto fast = std::make_unique<CMapDataStore>();
    fast->Init();
    PlainStore plain;
    for (int i = 0; i < 120; ++i) {
        std::string code(1, 'L');
        code += std::to_string(i);
        // 120 layers share seven display indexes, so at least 18 of them are tied on one value.
        // Each allocation makes a layer and sorts again.
        const int index = static_cast<int>(rng() % 7);
        ASSERT_TRUE(fast->AllocGroup(code, i % 3, LTypeLine, "", index, 0, 0));
        ASSERT_TRUE(plain.allocGroup(code, i % 3, LTypeLine, index));
    }
    for (int i = 0; i <= plain.indexCount(); ++i) ASSERT_EQ(fast->indexPair(i), plain.pairs[i]) << i;
}

}  // namespace
