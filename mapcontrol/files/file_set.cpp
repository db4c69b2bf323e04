// Reading and writing the set as a whole.

#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_commit.h"
#include "mapcontrol/files/file_format.h"
#include "mapcontrol/files/file_io.h"
#include "mapcontrol/files/file_set.h"
#include "mapcontrol/files/file_writers.h"

#include "common/text/cp932.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <system_error>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace dorn::mapcontrol::files {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// The limit counts CP932 bytes. A name for which no such length comes back is measured by its own
// bytes, not refused for that.
bool nameFits(std::string_view name) {
    auto n = dorn::text::cp932ByteLength(name);
    return !name.empty() && (n ? *n : name.size()) <= kMaxSetNameBytes;
}

std::int32_t truncInt(double v) { return CMapDataStore::TruncToInt(v); }

// Origins by (CP932 code, group number), from the ".Kvm" and from groups already in the store,
// so that a window in map coordinates can be compared with group-relative extents.
class OriginTable {
public:
    // A foreign header leaves the table empty, and lookups then go to the store. The division
    // drops an incomplete last record: 1306 bytes less the 40 of the header hold two records of
    // 583, and the last 100 bytes are ignored.
    void loadManage(std::string_view bytes) {
        if (!headerTextMatches(bytes, kManageHeader)) return;
        const std::size_t count = (bytes.size() - kHeaderSize) / kManageRecord;
        for (std::size_t i = 0; i < count; ++i) {
            const char* r = bytes.data() + kHeaderSize + i * kManageRecord;
            // The first record of a code and group number wins; later duplicates change nothing.
            origins_.try_emplace({std::string(getText(r, kCodeField)), getI32(r + 51)},
                                 std::pair{getF64(r + 567), getF64(r + 575)});
        }
    }
    // The file's origin goes before the one in the store. A group known to neither gets (0, 0), so
    // the window is compared with its extents unshifted. The table is keyed by the raw CP932 code,
    // while the store needs the converted text.
    std::pair<double, double> find(const CMapDataStore& store, std::string_view code, std::int32_t grpNo) const {
        auto it = origins_.find({std::string(code), grpNo});
        if (it != origins_.end()) return it->second;
        const int slot = store.FindGroupSlot(fromFileText(code), grpNo);
        if (slot >= 0) return {store.group(slot).originX, store.group(slot).originY};
        return {0.0, 0.0};
    }

private:
    std::map<std::pair<std::string, std::int32_t>, std::pair<double, double>> origins_;
};

// Loads the records chosen by code and, when the two corners differ, by window. The index decides
// which ones, so the rest of the body need not be stored.
bool readFiltered(CMapDataStore& store, const std::string& base, const std::string& v, bool layersOk, double x1,
                  double y1, double x2, double y2, std::span<const std::string> codes) {
    const bool window = !(x1 == x2 && y1 == y2);
    if (window) {
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
    }
    FileSetIndex index;
    bool r = layersOk && ReadIndexFile(MemberPath(base, kExtIndex), index);
    // The whole body, checked by the index as an unfiltered read checks it: one that cannot be
    // read refuses it there too.
    if (!r) return ReadBinaryBody(store, MemberPath(base, kExtBinaryBody), v, MemberPath(base, kExtIndex));
    // An index without records leaves nothing to select, so the body is not opened.
    if (index.data.empty()) return true;

    OriginTable origins;
    if (window) {
        std::string manage;
        // A manage file that can't be read is no failure here: the origins then come from the
        // store or are zero.
        if (readFile(MemberOnDisk(MemberPath(base, kExtManage)), manage) == ReadStatus::Ok)
            origins.loadManage(manage);
    }
    // The wanted codes are converted once, to the CP932 form the index entries hold, so that they
    // compare byte for byte.
    std::unordered_set<std::string> wanted;
    for (const std::string& c : codes) {
        std::string raw;
        if (auto e = dorn::text::utf8ToCp932(c)) wanted.insert(std::move(*e));
    }
    // Marks the records to load, by their position in index.data. Marking none is still a success;
    // false means that a group's number could not be read.
    const auto select = [&](const GroupNumberAt& groupAt, std::vector<std::uint8_t>& selection) {
        for (const IndexGroupEntry& g : index.groups) {
            // An empty group has to be passed over before its first record is looked up below.
            if (g.count == 0 || !wanted.count(g.code)) continue;
            const auto first = static_cast<std::size_t>(g.first);
            const auto last = first + static_cast<std::size_t>(g.count);
            if (!window) {
                std::fill(selection.begin() + first, selection.begin() + last, 1);
                continue;
            }
            // The group number is only in the records: take it from the group's first one.
            const std::optional<std::int32_t> grpNo = groupAt(index.data[first].offset);
            if (!grpNo) return false;
            const auto [ox, oy] = origins.find(store, g.code, *grpNo);
            // Moves the window into the group's own coordinates: with an origin of 1000, a window
            // from 1200 to 1500 becomes 200 to 500.
            const double wx1 = x1 - ox, wx2 = x2 - ox, wy1 = y1 - oy, wy2 = y2 - oy;
            // The comparisons are strict, so a group that only touches the window's edge stays in.
            if (g.minX > wx2 || g.maxX < wx1 || g.minY > wy2 || g.maxY < wy1) continue;
            // Widens the window by a half before cutting to integers, as the rects are integers:
            // 10.2 to 20.7 becomes 9 to 21.
            const std::int32_t ix1 = truncInt(wx1 - 0.5), ix2 = truncInt(wx2 + 0.5);
            const std::int32_t iy1 = truncInt(wy1 - 0.5), iy2 = truncInt(wy2 + 0.5);
            for (std::size_t k = first; k < last; ++k) {
                const IntRect& rc = index.data[k].rect;
                // Only a rect that is a single point is tested by itself; one with any extent
                // comes in with its group. For a window from 200 to 500, a point at 600 is left
                // out, but a rect from 600 to 650 is taken if its group's extents meet the window.
                if (rc.left == rc.right && rc.top == rc.bottom)
                    selection[k] = ix1 <= rc.left && rc.left <= ix2 && iy1 <= rc.top && rc.top <= iy2;
                else
                    selection[k] = 1;
            }
        }
        return true;
    };
    return ReadBinaryBodySelected(store, MemberPath(base, kExtBinaryBody), v, index, select);
}

}  // namespace

// The name must carry a body's extension. Names and codes are checked before the disk or the store
// is touched, and one unusable code refuses the whole read. Recovery precedes the version check,
// since it may still replace the files whose headers that check compares. The layers are loaded
// before the body because a record of an unknown layer can't be stored.
bool ReadDataFileSet(CMapDataStore& store, std::string_view name, double x1, double y1, double x2, double y2,
                     std::span<const std::string> codes) {
    if (!nameFits(name)) return false;
    for (const std::string& c : codes)
        if (c.empty() || !dorn::text::cp932ByteLength(c) || *dorn::text::cp932ByteLength(c) > kMaxCodeBytes)
            return false;
    const auto set = ReadNameOf(name);
    if (!set) return false;
    // A save killed after its commit is completed first; one killed before leaves the old set.
    if (!recoverFileSet(set->base)) return false;
    const std::string v = ProbeFileSetVersion(set->base, set->kind);
    if (v.empty()) return false;
    bool r = ReadLayerFile(store, MemberPath(set->base, kExtLayers), v);
    // A text set has no index to select by, so it is read whole whatever window or codes are
    // given.
    const bool unfiltered = set->kind == BodyKind::Text || (x1 == x2 && y1 == y2 && codes.empty());
    if (unfiltered) {
        if (r && set->kind == BodyKind::Binary) {
            r = ReadBinaryBody(store, MemberPath(set->base, kExtBinaryBody), v, MemberPath(set->base, kExtIndex));
        } else if (r) {
            r = ReadTextBody(store, MemberPath(set->base, kExtTextBody), v);
        }
    } else {
        r = readFiltered(store, set->base, v, r, x1, y1, x2, y2, codes);
    }
    if (r) r = ReadManageFile(store, MemberPath(set->base, kExtManage));
    return r;
}

// ---------------------------------------------------------------------------------------

bool WriteDataFileSet(const CMapDataStore& store, std::string_view name, std::string_view version,
                      WriteReport* report) {
    // Cleared before the first check, so a refused save doesn't leave an earlier save's report
    // behind.
    if (report) *report = WriteReport{};
    const std::string v = version.empty() ? std::string("1.10") : std::string(version);
    if (v != "1.00" && v != "1.10") return false;
    if (!nameFits(name)) return false;
    // A name without a body's extension becomes the base of a binary set as it stands; "town.kvt"
    // gives a text set with the base "town".
    const FileSetName set = WriteNameOf(name);
    const bool binary = set.kind == BodyKind::Binary;
    // An earlier save's pending journal must be completed first, as this commit uses the same
    // journal path.
    if (!recoverFileSet(set.base)) return false;
    WriteContext ctx(report);

    // Every file is built in memory first: a value the format cannot take fails the save
    // before anything on disk changes.
    std::vector<StagedFile> files;
    files.reserve(4);
    files.push_back({MemberPath(set.base, kExtLayers), {}});
    if (!buildLayerFile(store, v, ctx, files.back().bytes)) return false;
    // Filled while the binary body is built, so the index file can only be built after it.
    FileSetIndex index;
    files.push_back({MemberPath(set.base, binary ? kExtBinaryBody : kExtTextBody), {}});
    if (!(binary ? buildBinaryBody(store, v, ctx, files.back().bytes, index)
                 : buildTextBody(store, v, ctx, files.back().bytes)))
        return false;
    if (binary) {
        files.push_back({MemberPath(set.base, kExtIndex), {}});
        buildIndexFile(index, v, files.back().bytes);
    }
    // Built apart from the list, because only the record count tells whether the set gets this
    // file at all.
    std::string manage;
    int manageRecords = 0;
    if (!buildManageFile(store, v, ctx, manage, manageRecords)) return false;
    if (manageRecords > 0) files.push_back({MemberPath(set.base, kExtManage), std::move(manage)});

    // Members this save doesn't write must go in the same commit. A "1.00" manage file left beside
    // a new "1.10" set, for example, would make the version check refuse the whole set.
    std::vector<fs::path> stale;
    if (manageRecords == 0) stale.push_back(MemberPath(set.base, kExtManage));
    if (!binary) stale.push_back(MemberPath(set.base, kExtIndex));
    return commitFileSet(set.base, files, stale);
}

}  // namespace dorn::mapcontrol::files
