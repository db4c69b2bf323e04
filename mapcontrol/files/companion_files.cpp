// The companions: layer table (".Kvl"), group paths and origins (".Kvm"), index (".Kvi").

#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_format.h"
#include "mapcontrol/files/file_io.h"
#include "mapcontrol/files/file_set.h"
#include "mapcontrol/files/file_writers.h"
#include "mapcontrol/files/index_file.h"

#include "common/text/cp932.h"
#include "readers/common/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <type_traits>

namespace dorn::mapcontrol::files {

using namespace detail;

// ---------------------------------------------------------------------------------------
// Layer data

namespace {

// Folds a non-zero byte to 1, so a flag stored as 0xFF is written back as 1 by buildLayerFile.
std::uint8_t flag(char c) { return c != 0 ? 1 : 0; }

// A 512-byte path field; one without its NUL is no path the store can hold, and a cut one
// would name another file.
std::string pathField(const char* p) {
    const std::string_view raw = getText(p, 512);
    return raw.size() > kMaxPathBytes ? std::string() : fromFileText(raw);
}

}  // namespace

// Adds the records to what the store already holds. False does not mean an untouched store: layers
// added before a failing record stay in it, so a caller that needs all or nothing must discard the
// store itself.
bool ParseLayerFile(CMapDataStore& store, std::string_view bytes, std::string_view version) {
    if (!headerTextMatches(bytes, kLayerHeader)) return false;
    const bool v110 = isV110(version);
    const std::size_t size = v110 ? kLayerRecord110 : kLayerRecord100;
    // The integer division drops an incomplete record at the end of the file without reporting it.
    const std::size_t count = (bytes.size() - kHeaderSize) / size;
    const std::size_t a = v110 ? 4 : 0;  // color2 moves everything after the colour
    // The two shifts let one set of older offsets serve both layouts. In the newer one the display
    // flag moves from 335 to 339 by a, and bmWidth from 1364 to 1372 by b. A field added to the
    // record needs its own shift for what follows it.
    const std::size_t b = v110 ? 8 : 0;  // imgPos moves the image fields once more
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i) {
        const char* r = bytes.data() + kHeaderSize + i * size;
        const std::string code = fromFileText(getText(r, kCodeField));
        // A record without a code is passed over and does not turn the result to false, unlike one
        // the store refuses.
        if (code.empty()) continue;
        // A layer the store already holds keeps its settings.
        if (store.FindLayer(code) >= 0) continue;
        const std::int32_t type = getI32(r + 311);
        const int slot = store.AddLayerAt(0, code, type);
        // A full table ends the loop, since no later record could be added either. Another refusal
        // costs just this record: the rest are still read, and the final result reports the loss.
        if (slot < 0) {
            // A full table, or a code or type the store cannot hold.
            if (store.layerCount() >= kMaxLayers) return false;
            ok = false;
            continue;
        }
        LayerRecord& l = store.layerMutable(slot);
        // The cut comes before the conversion, so kMaxNameBytes limits the length in the file's
        // encoding and not the length of the UTF-8 result.
        l.name = fromFileText(dorn::text::cutCp932(getText(r + 51, 256), kMaxNameBytes));
        l.index = getI32(r + 307);
        l.color = getU32(r + 315);
        l.color2 = v110 ? getU32(r + 319) : 0;
        l.lineType = getI32(r + 319 + a);
        l.lineSize = getI32(r + 323 + a);
        l.polygonType = getI32(r + 327 + a);
        l.pointType = getI32(r + 331 + a);
        l.display = flag(r[335 + a]);
        l.outlineMode = flag(r[336 + a]);
        l.extraFlag = flag(r[337 + a]);
        l.fillMode = flag(r[338 + a]);
        l.imgDisplay = flag(r[339 + a]);
        // The newer layout puts imgPos right after the five flag bytes, at 340 + 4 = 344. The
        // image path then starts at 340 + 8 = 348.
        l.imgPos = v110 ? getI32(r + 344) : 0;
        l.imgFile = pathField(r + 340 + b);
        l.imgActFile = pathField(r + 852 + b);
        l.bmWidth = getI32(r + 1364 + b);
        l.bmHeight = getI32(r + 1368 + b);
        l.imgMinScale = getF64(r + 1372 + b);
        l.imgMaxScale = getF64(r + 1380 + b);
        // These fields have no place in the record, and buildLayerFile does not write them, so a
        // layer read from a file starts with them cleared.
        l.active = 0;
        l.editFlag = 0;
        l.subLayers.clear();
        l.subLayerCapacity = 0;
    }
    return ok;
}

// A missing file counts as a failure here, whereas ReadManageFile takes it as nothing to read.
bool ReadLayerFile(CMapDataStore& store, const std::filesystem::path& path, std::string_view version) {
    std::string bytes;
    if (readFile(MemberOnDisk(path), bytes) != ReadStatus::Ok) return false;
    return ParseLayerFile(store, bytes, version);
}

namespace detail {

// Writes the fields in the order ParseLayerFile expects them; the two must change together. An
// older record comes to 1388 bytes and a newer one to 1412, which adds color2, imgPos and 16 zero
// bytes. On false, out may hold a header and some records and must not be saved.
bool buildLayerFile(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out) {
    const bool v110 = isV110(version);
    const int n = store.layerCount();
    out.clear();
    out.reserve(kHeaderSize + static_cast<std::size_t>(n) * (v110 ? kLayerRecord110 : kLayerRecord100));
    putHeader(out, kLayerHeader, version);
    ByteWriter w(out);
    std::string code, name, img, imgAct;
    for (int i = 0; i < n; ++i) {
        const LayerRecord& l = store.layer(i);
        if (!ctx.encode(l.code, code) || !ctx.encode(l.name, name) || !ctx.encode(l.imgFile, img) ||
            !ctx.encode(l.imgActFile, imgAct))
            return false;
        // The lengths are checked after encoding, because the encoded bytes are what must fit. The
        // comparison is >= to leave one byte for the NUL: a 512-byte path field takes at most 511
        // bytes. A text that is too long fails the whole build instead of being cut.
        if (code.size() >= kCodeField || name.size() >= 256 || img.size() >= 512 || imgAct.size() >= 512)
            return false;
        w.text(code, kCodeField);
        w.text(name, 256);
        w.i32(l.index);
        w.i32(l.type);
        w.u32(l.color);
        if (v110) w.u32(l.color2);
        w.i32(l.lineType);
        w.i32(l.lineSize);
        w.i32(l.polygonType);
        w.i32(l.pointType);
        w.u8(l.display);
        w.u8(l.outlineMode);
        w.u8(l.extraFlag);
        w.u8(l.fillMode);
        w.u8(l.imgDisplay);
        if (v110) w.i32(l.imgPos);
        w.text(img, 512);
        w.text(imgAct, 512);
        w.i32(l.bmWidth);
        w.i32(l.bmHeight);
        w.f64(l.imgMinScale);
        w.f64(l.imgMaxScale);
        // This padding completes the newer record. Without it each following record would start 16
        // bytes too early for the reader's fixed stride.
        if (v110) w.zeros(16);
    }
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Data manage

bool ParseManageFile(CMapDataStore& store, std::string_view bytes) {
    if (!headerTextMatches(bytes, kManageHeader)) return false;
    const std::size_t count = (bytes.size() - kHeaderSize) / kManageRecord;
    for (std::size_t i = 0; i < count; ++i) {
        const char* r = bytes.data() + kHeaderSize + i * kManageRecord;
        const std::string code = fromFileText(getText(r, kCodeField));
        // A record only updates a group already in the store, found by code and group number
        // together. The groups must therefore be loaded before this runs; a record whose group is
        // not found is skipped and the result stays true.
        const int slot = store.FindGroupSlot(code, getI32(r + 51));
        if (slot < 0) continue;
        const std::string_view raw = getText(r + 55, 512);
        if (raw.size() > kMaxPathBytes) continue;  // no terminating NUL: not a path this system wrote
        std::string path = fromFileText(raw);
        GroupRecord& g = store.groupMutable(slot);
        g.path = std::move(path);
        g.originX = getF64(r + 567);
        g.originY = getF64(r + 575);
    }
    return true;
}

bool ReadManageFile(CMapDataStore& store, const std::filesystem::path& path) {
    std::string bytes;
    switch (readFile(MemberOnDisk(path), bytes)) {
        // A set without this file is valid: the groups simply keep the paths and origins they
        // have. A file that exists but cannot be read is still an error.
        case ReadStatus::Missing: return true;
        case ReadStatus::Failed: return false;
        case ReadStatus::Ok: break;
    }
    return ParseManageFile(store, bytes);
}

namespace detail {

bool buildManageFile(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out,
                     int& records) {
    // Reports how many groups got a record. With none, out still holds the header, so its size
    // does not tell the caller that there was nothing to write.
    records = 0;
    out.clear();
    putHeader(out, kManageHeader, version);
    ByteWriter w(out);
    std::string code, path;
    for (int s = 0; s < store.groupCount(); ++s) {
        const GroupRecord& g = store.group(s);
        // A group with an origin but no path needs its record too, or it moves on reading.
        if (!g.inUse() || (g.path.empty() && g.originX == 0.0 && g.originY == 0.0)) continue;
        if (!ctx.encode(g.code, code) || !ctx.encode(g.path, path)) return false;
        if (code.size() >= kCodeField || path.size() >= 512) return false;
        w.text(code, kCodeField);
        w.i32(g.grpNo);
        w.text(path, 512);
        w.f64(g.originX);
        w.f64(g.originY);
        ++records;
    }
    return true;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Data index

namespace {

// The header is followed by two 32-bit counts, groups at byte 40 and datum entries at byte 44, so
// the group table starts at byte 48.
constexpr std::size_t kIndexHead = kHeaderSize + 8;

struct IndexCounts {
    std::uint64_t groups = 0;
    std::uint64_t data = 0;
};

std::optional<IndexCounts> indexCounts(std::string_view bytes) {
    if (!headerTextMatches(bytes, kIndexHeader) || bytes.size() < kIndexHead) return std::nullopt;
    const std::int32_t g = getI32(bytes.data() + 40);
    const std::int32_t d = getI32(bytes.data() + 44);
    // Negative counts must be refused before the casts, which would turn -1 into a huge unsigned
    // number. As 64-bit values the counts can then be multiplied by the entry sizes without
    // overflow.
    if (g < 0 || d < 0) return std::nullopt;
    return IndexCounts{static_cast<std::uint64_t>(g), static_cast<std::uint64_t>(d)};
}

// The group entries from bytes that hold at least the group table; false (and none) for an
// entry that reaches past the datum entries.
bool parseGroupEntries(std::string_view bytes, const IndexCounts& n, std::vector<IndexGroupEntry>& groups) {
    groups.clear();
    // Only the group table has to be present, because IndexFileEntries::open passes the head and
    // the table without the datum entries. Checking it first also keeps the resize below within
    // what the bytes can back.
    if (kIndexHead + n.groups * kIndexGroupEntry > bytes.size()) return false;
    try {
        groups.resize(n.groups);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const char* p = bytes.data() + kIndexHead;
    for (IndexGroupEntry& e : groups) {
        // The code stays in the file's encoding here, and buildIndexFile writes it back without
        // converting it. Convert it with fromFileText before comparing it with a code from the
        // store.
        e.code.assign(getText(p, kCodeField));
        e.minX = getF64(p + 51);
        e.minY = getF64(p + 59);
        e.maxX = getF64(p + 67);
        e.maxY = getF64(p + 75);
        e.count = getI32(p + 83);
        e.first = getI32(p + 87);
        // The sum is made in 64 bits, since first 2147483647 with count 1 would overflow a 32-bit
        // integer.
        if (e.count < 0 || e.first < 0 ||
            static_cast<std::uint64_t>(e.first) + static_cast<std::uint64_t>(e.count) > n.data) {
            groups.clear();
            return false;
        }
        p += kIndexGroupEntry;
    }
    return true;
}

}  // namespace

// Clears index first and leaves it empty on each failure, so a caller never sees half a table.
bool ParseIndexFile(std::string_view bytes, FileSetIndex& index) {
    index = FileSetIndex{};
    const std::optional<IndexCounts> n = indexCounts(bytes);
    if (!n) return false;
    // The counts must fit the file before anything is sized by them.
    if (kIndexHead + n->groups * kIndexGroupEntry + n->data * kIndexDatumEntry > bytes.size()) return false;
    if (!parseGroupEntries(bytes, *n, index.groups) || !laidOut(index.groups, n->data)) {
        index.groups.clear();
        return false;
    }
    try {
        // Filled as read: a body's open reads every entry, and clearing them first cost as much.
        index.data.reserve(n->data);
    } catch (const std::bad_alloc&) {
        index = FileSetIndex{};
        return false;
    }
    const char* p = bytes.data() + kIndexHead + n->groups * kIndexGroupEntry;
    for (std::uint64_t i = 0; i < n->data; ++i, p += kIndexDatumEntry)
        index.data.push_back({{getI32(p), getI32(p + 4), getI32(p + 8), getI32(p + 12)}, getU32(p + 16)});
    return true;
}

// If the file cannot be read, index keeps its old contents; it is cleared only once ParseIndexFile
// runs.
bool ReadIndexFile(const std::filesystem::path& path, FileSetIndex& index) {
    FileBytes bytes;
    if (readFile(MemberOnDisk(path), bytes) != ReadStatus::Ok) return false;
    return ParseIndexFile(bytes.view(), index);
}

namespace detail {

// Checks that the groups cover the datum entries in order, with no gap or overlap. Counts 3, 0 and
// 2 need first values 0, 3 and 3 and a total of 5. The counts must not be negative, which
// parseGroupEntries has already ensured.
bool laidOut(std::span<const IndexGroupEntry> groups, std::size_t count) {
    std::uint64_t next = 0;
    for (const IndexGroupEntry& g : groups) {
        if (static_cast<std::uint64_t>(g.first) != next) return false;
        next += static_cast<std::uint64_t>(g.count);
    }
    return next == count;
}

// The descriptor outlives open because refill reads through it later; a failed open also leaves
// its closing to this destructor.
IndexFileEntries::~IndexFileEntries() {
    if (fd_ >= 0) ::close(fd_);
}

bool IndexFileEntries::open(const std::filesystem::path& path) {
    // One descriptor for the head, the table and the entries: a save renames a new index in,
    // it never rewrites the open one.
    fd_ = readers::openDataFile(MemberOnDisk(path), nullptr);
    if (fd_ < 0) return false;
    std::string bytes(kIndexHead, '\0');
    if (readers::readAt(fd_, bytes.data(), kIndexHead, 0) != kIndexHead) return false;
    const std::optional<IndexCounts> n = indexCounts(bytes);
    struct stat st {};
    if (!n || ::fstat(fd_, &st) != 0) return false;
    const std::uint64_t table = n->groups * kIndexGroupEntry;
    // The size is checked before the buffer grows, so a damaged count cannot ask for more memory
    // than the file's own length.
    if (kIndexHead + table + n->data * kIndexDatumEntry > static_cast<std::uint64_t>(st.st_size)) return false;
    try {
        bytes.resize(kIndexHead + table);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (readers::readAt(fd_, bytes.data() + kIndexHead, table, kIndexHead) != table) return false;
    if (!parseGroupEntries(bytes, *n, groups_) || !laidOut(groups_, n->data)) return false;
    // File position of datum entry 0, the base for refill. With 2 groups it is 48 + 182 = 230, so
    // entry 5 lies at 330.
    first_ = kIndexHead + table;
    count_ = static_cast<std::size_t>(n->data);
    return true;
}

// Loads a window that begins at entry i and returns its first element, or null past the end,
// without memory or when no whole entry could be read. The next refill overwrites the same buffer,
// so a returned pointer must not be kept across calls.
const IndexDatumEntry* IndexFileEntries::refill(std::size_t i) {
    // The entries are read as they lie in the file, straight into the window.
    static_assert(sizeof(IndexDatumEntry) == kIndexDatumEntry && offsetof(IndexDatumEntry, offset) == 16 &&
                  std::is_trivially_copyable_v<IndexDatumEntry>);
    constexpr std::size_t kWindow = 1024;
    if (i >= count_) return nullptr;
    if (!window_) {
        try {
            window_.reset(new IndexDatumEntry[kWindow]);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    // The last window is shorter: with 1500 entries and i at 1024, 476 entries are requested.
    const std::size_t want = std::min(kWindow, count_ - i) * kIndexDatumEntry;
    const std::size_t got = readers::readAt(fd_, reinterpret_cast<char*>(window_.get()), want,
                                            first_ + std::uint64_t(i) * kIndexDatumEntry);
    start_ = i;
    // Rounding down leaves out an entry that was read in part, so have_ counts complete entries.
    have_ = got / kIndexDatumEntry;
    return have_ > 0 ? &window_[0] : nullptr;
}

// Does not check the layout itself. The caller must set first and count so that the groups follow
// one another, or ParseIndexFile will refuse the result.
void buildIndexFile(const FileSetIndex& index, std::string_view version, std::string& out) {
    out.clear();
    out.reserve(48 + index.groups.size() * kIndexGroupEntry + index.data.size() * kIndexDatumEntry);
    putHeader(out, kIndexHeader, version);
    ByteWriter w(out);
    w.i32(static_cast<std::int32_t>(index.groups.size()));
    w.i32(static_cast<std::int32_t>(index.data.size()));
    for (const IndexGroupEntry& e : index.groups) {
        w.text(e.code, kCodeField);
        w.f64(e.minX);
        w.f64(e.minY);
        w.f64(e.maxX);
        w.f64(e.maxY);
        w.i32(e.count);
        w.i32(e.first);
    }
    for (const IndexDatumEntry& e : index.data) {
        w.i32(e.rect.left);
        w.i32(e.rect.top);
        w.i32(e.rect.right);
        w.i32(e.rect.bottom);
        w.u32(e.offset);
    }
}

}  // namespace detail
}  // namespace dorn::mapcontrol::files
