// The binary body: one record per datum, in group slot order.

#include "mapcontrol/files/datum_store.h"
#include "mapcontrol/files/file_format.h"
#include "mapcontrol/files/file_io.h"
#include "mapcontrol/files/file_set.h"
#include "mapcontrol/files/file_writers.h"
#include "mapcontrol/files/index_file.h"

#include "common/text/cp932.h"
#include "common/text/filename.h"

#include "readers/common/data_file.h"  // the open and the reads at an offset

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorn::mapcontrol::files {

using namespace detail;

namespace detail {

bool headerTextMatches(std::string_view file, std::string_view headerText) {
    return file.size() >= kHeaderSize && dorn::text::equalsNoCase(file.substr(0, headerText.size()), headerText);
}

}  // namespace detail

namespace {

enum class RecordStatus { Ok, End, Corrupt, Skipped };

// Whether the last of the n points lies in the record's rectangle as the store keeps it: each
// edge is a coordinate cut toward zero, right and bottom after adding a half, so a point lies
// less than one unit beyond an edge. A write cut short and filled with zeros zeroes what lies
// from the cut to the record's end, the last point's y at least (its top bytes), which so
// tells. An edge at the end of the 32-bit range stands for every coordinate beyond; a
// rectangle that holds no point yet (left above right, as a copy's is) says nothing; a
// coordinate that is no number passes, as the writer stored it.
bool lastPointInRect(const char* points, std::size_t n, const IntRect& r) {
    if (n == 0 || r.left > r.right || r.top > r.bottom) return true;
    const char* p = points + (n - 1) * kPointSize;
    const double x = getF64(p), y = getF64(p + 8);
    constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
    return !((r.left != least && x <= r.left - 1.0) || (r.right != most && x >= r.right + 1.0) ||
             (r.top != least && y <= r.top - 1.0) || (r.bottom != most && y >= r.bottom + 1.0));
}

// Whether a record says otherwise of itself than it holds: its last point outside its
// rectangle, or a NUL within its text's stated length, which carries none. Asked only of a
// record that reaches the zeros the body ends with: a cut filled with zeros leaves a record
// so, and a record elsewhere is read as its writer kept it.
bool contradicts(const DatumFields& d) {
    return !lastPointInRect(d.points, static_cast<std::size_t>(d.pointCount), d.rect) ||
           (d.hasLabel && d.label.text.find('\0') != std::string_view::npos);
}

// Whether the bytes after the body's last record, d ending at end, are zeros after a label
// whose text is empty: a text whose end was cut and filled with zeros reads so, its length
// among the zeros, the rest of its bytes left over. Fewer bytes than a record header after
// the last record otherwise end the body.
bool zerosAfterAnEmptyText(const DatumFields& d, std::uint64_t end, std::uint64_t size, std::uint64_t zerosAt) {
    return end < size && zerosAt <= end && d.hasLabel && d.label.text.empty();
}

// Reads the record at pos. End: fewer bytes than a header remain. Corrupt: the header
// promises more than the file holds, or a count is negative or impossible. Skipped: a mesh
// whose grid is not its point count; the record's length does not depend on the grid, so pos
// moves past it and the records after it can still be read.
RecordStatus parseRecord(std::string_view file, std::size_t& pos, bool v110, DatumFields& d) {
    const std::size_t headerSize = v110 ? kDatumHeader110 : kDatumHeader100;
    if (pos > file.size() || file.size() - pos < headerSize) return RecordStatus::End;
    const char* h = file.data() + pos;
    // Only the members the flags say are there are set: clearing the whole record each time
    // cost more than reading it.
    d.code = getText(h, kCodeField);
    d.grpNo = getI32(h + 51);
    d.datID = getI32(h + 55);
    // The four edges in one move: four stores read back as one load would wait for all four.
    static_assert(sizeof(IntRect) == 16 && offsetof(IntRect, bottom) == 12);
    std::memcpy(&d.rect, h + 59, sizeof(IntRect));
    d.pointCount = getI32(h + 75);
    d.lineTag = static_cast<std::int8_t>(h[79]);
    if (v110) {
        d.hasMesh = h[80] != 0;
        d.hasLabel = h[81] != 0;
    } else {
        d.hasMesh = false;
        d.hasLabel = h[80] != 0;
    }
    std::size_t at = pos + headerSize;
    const auto left = [&] { return file.size() - at; };
    if (d.pointCount < 0) return RecordStatus::Corrupt;
    const auto n = static_cast<std::size_t>(d.pointCount);
    if (n > left() / kPointSize) return RecordStatus::Corrupt;
    d.points = file.data() + at;
    at += n * kPointSize;
    bool badGrid = false;
    if (d.hasMesh) {
        if (left() < kMeshBlock) return RecordStatus::Corrupt;
        d.hcnt = getI32(file.data() + at);
        d.vcnt = getI32(file.data() + at + 4);
        at += kMeshBlock;
        // The store holds a mesh only as a full grid.
        badGrid = d.hcnt < 1 || d.vcnt < 1 || static_cast<long long>(d.hcnt) * d.vcnt != d.pointCount;
        if (n > left() / 5) return RecordStatus::Corrupt;
        d.useFlags = file.data() + at;
        d.colors = file.data() + at + n;
        at += n * 5;
    }
    if (d.hasLabel) {
        if (left() < kLabelBlock) return RecordStatus::Corrupt;
        const char* b = file.data() + at;
        LabelFields& l = d.label;
        l.x = getF64(b);
        l.y = getF64(b + 8);
        l.z = getF64(b + 16);
        l.fontName = getText(b + 24, kFontField);
        l.size = static_cast<std::int8_t>(b[89]);
        l.style = static_cast<std::int8_t>(b[90]);
        l.fill = static_cast<std::uint8_t>(b[91]);
        l.pos = static_cast<std::int8_t>(b[92]);
        l.underline = static_cast<std::uint8_t>(b[93]);
        l.strike = static_cast<std::uint8_t>(b[94]);
        l.angle = getF64(b + 95);
        l.foreColor = getU32(b + 103);
        l.backColor = getU32(b + 107);
        const std::int32_t len = getI32(b + 111);
        at += kLabelBlock;
        if (len < 0 || static_cast<std::size_t>(len) > left()) return RecordStatus::Corrupt;
        l.text = file.substr(at, static_cast<std::size_t>(len));
        at += static_cast<std::size_t>(len);
    }
    pos = at;
    return badGrid ? RecordStatus::Skipped : RecordStatus::Ok;
}

// The whole body in memory.
class WholeBody {
public:
    explicit WholeBody(std::string_view bytes) : bytes_(bytes) {
        zerosFrom_ = bytes_.size();
        while (zerosFrom_ > 0 && bytes_[zerosFrom_ - 1] == '\0') --zerosFrom_;
    }
    std::string_view from(std::uint64_t offset, std::size_t) const {
        return offset < bytes_.size() ? bytes_.substr(static_cast<std::size_t>(offset)) : std::string_view();
    }
    bool reachesEnd(std::uint64_t, std::size_t) const { return true; }
    bool failed() const { return false; }
    std::uint64_t size() const { return bytes_.size(); }
    // Where the zeros the body ends with begin; its size when it ends otherwise.
    std::uint64_t zerosFrom() const { return zerosFrom_; }

private:
    std::string_view bytes_;
    std::uint64_t zerosFrom_;
};

// A file mapped whole, where the page cache holds every page of it: parsed where it lies, it
// is not copied once more as a read would copy it. One the cache lacks is read through a
// window instead, whose reads let the kernel read ahead while the parse goes on. Unlike the
// readers' helpers, which only read, this maps: Dorn's own saves replace a member by renaming
// a new file over it (the whole-file writer) and never cut short a file that is mapped, but
// another program that cuts the body short during the parse ends the process with SIGBUS.
class CachedMapping {
public:
    CachedMapping(int fd, std::uint64_t size) {
        if (size == 0 || size > std::numeric_limits<std::size_t>::max()) return;
        size_ = static_cast<std::size_t>(size);
        at_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (at_ == MAP_FAILED) return;
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident((size_ + page - 1) / page);
        if (::mincore(at_, size_, resident.data()) != 0 ||
            !std::all_of(resident.begin(), resident.end(), [](unsigned char c) { return (c & 1) != 0; })) {
            ::munmap(at_, size_);
            at_ = MAP_FAILED;
        }
    }
    ~CachedMapping() {
        if (at_ != MAP_FAILED) ::munmap(at_, size_);
    }
    CachedMapping(const CachedMapping&) = delete;
    CachedMapping& operator=(const CachedMapping&) = delete;
    bool mapped() const { return at_ != MAP_FAILED; }
    std::string_view bytes() const { return {static_cast<const char*>(at_), size_}; }

private:
    void* at_ = MAP_FAILED;
    std::size_t size_ = 0;
};

// A body's bytes as its parse comes to them: a window on the file that moves on past the
// records parsed and grows for a record longer than itself, so that the file is never held
// whole and the kernel reads ahead while the records read are parsed, still in the cache.
// The window starts on a page of the file and its buffer on a page of memory: the kernel's
// copy into a buffer at another offset within a cache line than the file's runs at a
// fraction of its speed.
class BodyWindow {
public:
    BodyWindow(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // What the window holds from offset on: at least want bytes, or all the file holds from
    // there; less only after a failed read.
    std::string_view from(std::uint64_t offset, std::size_t want) {
        const std::uint64_t end = offset + std::min<std::uint64_t>(want, offset < size_ ? size_ - offset : 0);
        if (offset < start_ || end > start_ + have_) refill(offset, static_cast<std::size_t>(end - offset));
        if (offset >= start_ + have_) return {};
        return {buf_.get() + (offset - start_), static_cast<std::size_t>(start_ + have_ - offset)};
    }
    // Whether the n bytes from offset run to the end of what can be read.
    bool reachesEnd(std::uint64_t offset, std::size_t n) const { return failed_ || offset + n >= size_; }
    bool failed() const { return failed_; }
    std::uint64_t size() const { return size_; }
    // As WholeBody's, read back from the file's end a page at a time, apart from the window.
    std::uint64_t zerosFrom() {
        if (zerosFrom_ > size_) {
            zerosFrom_ = size_;
            char page[kPage];
            while (zerosFrom_ > 0) {
                const std::uint64_t from = zerosFrom_ > kPage ? zerosFrom_ - kPage : 0;
                const auto want = static_cast<std::size_t>(zerosFrom_ - from);
                if (readers::readAt(fd_, page, want, from) != want) break;  // the parse tells the failure
                std::size_t k = want;
                while (k > 0 && page[k - 1] == '\0') --k;
                zerosFrom_ = from + k;
                if (k > 0) break;
            }
        }
        return zerosFrom_;
    }

private:
    struct Free {
        void operator()(char* p) const { ::operator delete[](p, std::align_val_t(kPage)); }
    };
    static char* allocate(std::size_t n) { return static_cast<char*>(::operator new[](n, std::align_val_t(kPage))); }

    void refill(std::uint64_t offset, std::size_t need) {
        // The window starts on the page that holds offset; the bytes still to be parsed move
        // to the front and the rest of the room is read.
        const std::uint64_t start = offset - offset % kPage;
        need += static_cast<std::size_t>(offset - start);
        std::size_t keep = 0;
        if (start >= start_ && start < start_ + have_) keep = static_cast<std::size_t>(start_ + have_ - start);
        if (need > room_) {
            const std::size_t room = std::max({(need + kPage - 1) / kPage * kPage, room_ * 2, kWindow});
            std::unique_ptr<char[], Free> wider(allocate(room));
            // The first window has no buffer.
            if (keep > 0) std::memcpy(wider.get(), buf_.get() + (start - start_), keep);
            buf_ = std::move(wider);
            room_ = room;
        } else if (keep > 0) {
            std::memmove(buf_.get(), buf_.get() + (start - start_), keep);
        }
        start_ = start;
        have_ = keep;
        const std::uint64_t left = size_ - std::min(size_, start_ + have_);
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(room_ - have_, left));
        const std::size_t got = readers::readAt(fd_, buf_.get() + have_, want, start_ + have_);
        have_ += got;
        if (got < want) failed_ = true;  // a read error, or the file cut short meanwhile
    }

    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kWindow = std::size_t(1) << 20;
    int fd_;
    std::uint64_t size_;
    std::unique_ptr<char[], Free> buf_;
    std::size_t room_ = 0;
    std::uint64_t start_ = 0;  // the file offset of buf_[0], a multiple of kPage
    std::size_t have_ = 0;
    bool failed_ = false;
    std::uint64_t zerosFrom_ = std::numeric_limits<std::uint64_t>::max();
};

// The record at offset, parsed from what the source holds from there: one that runs past
// that is parsed again from twice as much. length: the bytes it takes.
template <class Source>
RecordStatus parseRecordAt(Source& source, std::uint64_t offset, bool v110, DatumFields& d, std::size_t& length) {
    for (std::size_t want = 1;;) {
        const std::string_view piece = source.from(offset, want);
        length = 0;
        const RecordStatus s = parseRecord(piece, length, v110, d);
        if ((s != RecordStatus::End && s != RecordStatus::Corrupt) || source.reachesEnd(offset, piece.size()))
            return s;
        want = std::max<std::size_t>(4096, piece.size() * 2);
    }
}

// The datum entries of an index in memory.
class IndexEntries {
public:
    explicit IndexEntries(const std::vector<IndexDatumEntry>& data) : data_(data) {}
    std::size_t size() const { return data_.size(); }
    const IndexDatumEntry* at(std::size_t i) const { return i < data_.size() ? &data_[i] : nullptr; }

private:
    const std::vector<IndexDatumEntry>& data_;
};

// The records of a body, checked one after another against the whole index: each stands at
// its entry's offset with its entry's rectangle, carries its group's code, and the group
// number of the first record of its run; no run names a group another one named. A record
// read at another length than the index gives it would stand the next one elsewhere. The
// entries come from memory or from the index file (IndexEntries, IndexFileEntries), and
// nothing is allocated for a record.
template <class Entries>
class IndexCheck {
public:
    // Throws bad_alloc where there is no room to note the runs.
    IndexCheck(std::span<const IndexGroupEntry> groups, Entries& entries) : groups_(groups), entries_(entries) {
        runs_.reserve(static_cast<std::size_t>(
            std::count_if(groups.begin(), groups.end(), [](const IndexGroupEntry& g) { return g.count > 0; })));
    }
    // Whether the record numbered record, read at offset at, is the one the index lists there;
    // runLength: at the first record of a group's run, how many the run holds.
    bool matches(std::size_t record, std::uint64_t at, const DatumFields& d, std::size_t& runLength) {
        const IndexDatumEntry* e = entries_.at(record);
        // The rectangles as two words each rather than four fields: a sixth of the check's instructions.
        static_assert(sizeof(IntRect) == 16 && std::is_trivially_copyable_v<IntRect>);
        if (!e || e->offset != at || std::memcmp(&d.rect, &e->rect, sizeof(IntRect)) != 0) return false;
        if (record >= runEnd_) return startRun(record, d, runLength);
        return d.grpNo == grpNo_ && sameText(d.code, code_);
    }
    // After the last record: whether every entry was read, and no two runs named one group.
    bool complete(std::size_t records) {
        if (records != entries_.size()) return false;
        const auto key = [&](const Run& r) { return std::pair(std::string_view(groups_[r.group].code), r.grpNo); };
        std::sort(runs_.begin(), runs_.end(), [&](const Run& a, const Run& b) { return key(a) < key(b); });
        return std::adjacent_find(runs_.begin(), runs_.end(),
                                  [&](const Run& a, const Run& b) { return key(a) == key(b); }) == runs_.end();
    }

private:
    struct Run {
        std::uint32_t group;
        std::int32_t grpNo;
    };
    // The record opens the run of the next group entry that holds any.
    [[gnu::noinline]] bool startRun(std::size_t record, const DatumFields& d, std::size_t& runLength) {
        while (groups_[group_].count == 0) ++group_;
        const IndexGroupEntry& g = groups_[group_];
        code_ = g.code;
        grpNo_ = d.grpNo;
        runEnd_ = record + std::size_t(g.count);
        runLength = std::size_t(g.count);
        runs_.push_back({static_cast<std::uint32_t>(group_++), grpNo_});
        return d.code == code_;
    }

    std::span<const IndexGroupEntry> groups_;
    Entries& entries_;
    std::size_t group_ = 0;
    std::size_t runEnd_ = 0;
    std::string_view code_;
    std::int32_t grpNo_ = 0;
    std::vector<Run> runs_;  // reserved for every group entry that holds records: no run grows it
};

// The records of a body one after another, checked against the index's group entries and
// datum entries where they are given (entries not null).
template <class Source, class Entries>
bool parseBody(CMapDataStore& store, Source& source, std::string_view version,
               std::span<const IndexGroupEntry> groups, Entries* entries) {
    if (!headerTextMatches(source.from(0, kHeaderSize), kBodyHeader)) return false;
    const bool v110 = isV110(version);
    const std::size_t headerSize = v110 ? kDatumHeader110 : kDatumHeader100;
    // An index whose entries do not describe one body one after another, or more records
    // than the body has room for, describes none.
    if (entries && (!laidOut(groups, entries->size()) ||
                    entries->size() > (source.size() - kHeaderSize) / headerSize))
        return false;
    std::optional<IndexCheck<Entries>> check;
    try {
        if (entries) check.emplace(groups, *entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DatumSink sink(store, static_cast<std::size_t>(source.size()));
    std::uint64_t pos = kHeaderSize;
    DatumFields d;
    bool ok = true;
    const std::uint64_t zerosAt = source.zerosFrom();
    std::size_t record = 0;
    for (;; ++record) {
        std::size_t length = 0;
        const std::uint64_t at = pos;
        const RecordStatus s = parseRecordAt(source, pos, v110, d, length);
        // Fewer bytes than a record header end the body.
        if (s == RecordStatus::End) {
            // d is still the last record read: an end reads none.
            if (record > 0 && zerosAfterAnEmptyText(d, pos, source.size(), zerosAt)) ok = false;
            break;
        }
        if (s == RecordStatus::Corrupt || (at + length > zerosAt && contradicts(d))) {
            ok = false;
            break;
        }
        pos += length;
        std::size_t run = 0;
        if (check && !check->matches(record, at, d, run)) {
            ok = false;
            break;
        }
        // No more records than the rest of the body could hold, whatever the index says.
        if (run > 0) run = static_cast<std::size_t>(std::min<std::uint64_t>(run, (source.size() - at) / headerSize));
        if (s == RecordStatus::Skipped) {
            ok = false;
            continue;
        }
        sink.store(d, run);
    }
    // A body that ends before the last record its index lists was cut short.
    if (check && ok && !check->complete(record)) ok = false;
    // A body of its header alone is a map without features, as the writer writes one.
    return ok && sink.refused() == 0;
}

}  // namespace

bool ParseBinaryBody(CMapDataStore& store, std::string_view bytes, std::string_view version,
                     const FileSetIndex* index) {
    WholeBody whole(bytes);
    if (!index) return parseBody<WholeBody, IndexEntries>(store, whole, version, {}, nullptr);
    IndexEntries entries(index->data);
    return parseBody(store, whole, version, index->groups, &entries);
}

namespace {
// read(source) over the body file, mapped where it is cached, otherwise through a window on
// it; false where the file cannot be opened or read to the end read needs.
template <class Read>
bool readBodyFile(const std::filesystem::path& path, Read read) {
    const int fd = readers::openDataFile(MemberOnDisk(path), nullptr);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        CachedMapping mapping(fd, size);
        if (mapping.mapped()) {
            WholeBody whole(mapping.bytes());
            ok = read(whole);
        } else {
            BodyWindow window(fd, size);
            ok = read(window) && !window.failed();
        }
    }
    ::close(fd);
    return ok;
}
}  // namespace

bool ReadBinaryBody(CMapDataStore& store, const std::filesystem::path& path, std::string_view version,
                    const std::filesystem::path& indexPath) {
    IndexFileEntries index;
    if (!index.open(indexPath)) return false;
    // A file that cannot be read to its end is refused, as one cut short in a record is.
    return readBodyFile(path, [&](auto& source) { return parseBody(store, source, version, index.groups(), &index); });
}

namespace {

// The records whose selection byte is nonzero, each parsed at its offset from the index.
template <class Source>
bool parseSelected(CMapDataStore& store, Source& source, std::string_view version,
                   const std::vector<std::uint8_t>& selection, const FileSetIndex& index) {
    if (!headerTextMatches(source.from(0, kHeaderSize), kBodyHeader)) return false;
    if (selection.size() != index.data.size()) return false;
    const bool v110 = isV110(version);
    const std::size_t headerSize = v110 ? kDatumHeader110 : kDatumHeader100;
    // Which group entry each datum entry belongs to, to check the record against it.
    std::vector<int> owner(index.data.size(), -1);
    for (std::size_t g = 0; g < index.groups.size(); ++g) {
        const IndexGroupEntry& e = index.groups[g];
        for (std::int32_t k = 0; k < e.count; ++k) owner[static_cast<std::size_t>(e.first + k)] = static_cast<int>(g);
    }
    // The records selected take about the bytes between their offset and the next; each
    // group's block is sized once for those of it selected.
    std::uint64_t selectedBytes = 0;
    std::vector<std::size_t> selectedIn(index.groups.size(), 0);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (!selection[i]) continue;
        const std::uint64_t end = i + 1 < index.data.size() ? index.data[i + 1].offset : source.size();
        if (end > index.data[i].offset) selectedBytes += end - index.data[i].offset;
        if (owner[i] >= 0) ++selectedIn[static_cast<std::size_t>(owner[i])];
    }
    DatumSink sink(store, static_cast<std::size_t>(std::min<std::uint64_t>(selectedBytes, source.size())));
    // The group number of the first record of each group read, which the others must carry.
    std::vector<std::optional<std::int32_t>> grpNos(index.groups.size());
    DatumFields d;
    bool ok = true;
    const std::uint64_t zerosAt = source.zerosFrom();
    for (std::size_t i = 0; i < selection.size(); ++i) {
        if (!selection[i]) continue;
        const IndexDatumEntry& e = index.data[i];
        if (e.offset < kHeaderSize) return false;
        std::size_t length = 0;
        const RecordStatus s = parseRecordAt(source, e.offset, v110, d, length);
        if (s != RecordStatus::Ok && s != RecordStatus::Skipped) return false;
        if (e.offset + length > zerosAt && contradicts(d)) return false;
        // An index that does not describe this body (a stale or damaged ".Kvi"), or a record
        // that ends elsewhere than where the next one stands, stops the read. After the last
        // record the body may hold fewer bytes than a record header, which end it.
        const std::uint64_t end = e.offset + length;
        const bool ends = i + 1 < index.data.size()
                              ? end == index.data[i + 1].offset
                              : end <= source.size() && source.size() - end < headerSize &&
                                    !zerosAfterAnEmptyText(d, end, source.size(), zerosAt);
        if (!ends || d.rect != e.rect || owner[i] < 0 ||
            d.code != index.groups[static_cast<std::size_t>(owner[i])].code)
            return false;
        std::optional<std::int32_t>& grpNo = grpNos[static_cast<std::size_t>(owner[i])];
        if (grpNo && *grpNo != d.grpNo) return false;
        grpNo = d.grpNo;
        if (s == RecordStatus::Skipped) {
            ok = false;
            continue;
        }
        sink.store(d, std::exchange(selectedIn[static_cast<std::size_t>(owner[i])], 0));
    }
    // A selection that takes nothing reads nothing.
    return ok && sink.stored() > 0 && sink.refused() == 0;
}

}  // namespace

bool ParseBinaryBodySelected(CMapDataStore& store, std::string_view bytes, std::string_view version,
                             const std::vector<std::uint8_t>& selection, const FileSetIndex& index) {
    WholeBody whole(bytes);
    return parseSelected(store, whole, version, selection, index);
}

bool ReadBinaryBodySelected(CMapDataStore& store, const std::filesystem::path& path, std::string_view version,
                            const FileSetIndex& index, const SelectRecords& select) {
    return readBodyFile(path, [&](auto& source) {
        const std::size_t headerSize = isV110(version) ? kDatumHeader110 : kDatumHeader100;
        const GroupNumberAt groupAt = [&](std::uint32_t offset) -> std::optional<std::int32_t> {
            const std::string_view piece = source.from(offset, headerSize);
            if (offset < kHeaderSize || piece.size() < headerSize) return std::nullopt;
            return getI32(piece.data() + 51);
        };
        std::vector<std::uint8_t> selection(index.data.size(), 0);
        return select(groupAt, selection) && parseSelected(store, source, version, selection, index);
    });
}

// ---------------------------------------------------------------------------------------
// Writing

namespace detail {

void WriteContext::dropped(const char* what) { note(what); }

void WriteContext::note(const char* what) {
    if (!report_) return;
    if (report_->narrowed++ == 0) report_->firstNarrowed = what;
}

bool WriteContext::encode(std::string_view utf8, std::string& out) {
    auto s = dorn::text::utf8ToCp932(utf8);
    if (!s) return false;
    out = std::move(*s);
    return true;
}

std::int8_t WriteContext::narrow8(std::int32_t v, const char* what) {
    if (v < -128) {
        note(what);
        return -128;
    }
    if (v > 127) {
        note(what);
        return 127;
    }
    return static_cast<std::int8_t>(v);
}

std::string_view WriteContext::cutReported(std::string_view cp932, std::size_t maxBytes, const char* what) {
    if (cp932.size() <= maxBytes) return cp932;
    note(what);
    return dorn::text::cutCp932(cp932, maxBytes);
}

bool meshWritable(const DatumRecord& d, WriteContext& ctx) {
    if (!d.mesh()) return false;
    const MeshInfo& m = *d.mesh();
    const std::size_t n = d.points.size();
    if (m.hcnt >= 1 && m.vcnt >= 1 && static_cast<long long>(m.hcnt) * m.vcnt == static_cast<long long>(n) &&
        m.useFlags.size() == n && m.colors.size() == n)
        return true;
    // Reading accepts only a full grid; a mesh that no longer is one is left out.
    ctx.dropped("mesh that is no full grid");
    return false;
}

bool buildBinaryBody(const CMapDataStore& store, std::string_view version, WriteContext& ctx, std::string& out,
                     FileSetIndex& index) {
    const bool v110 = isV110(version);
    out.clear();
    index = FileSetIndex{};
    std::size_t total = kHeaderSize;
    std::size_t data = 0;
    for (int s = 0; s < store.groupCount(); ++s) {
        const GroupRecord& g = store.group(s);
        if (!g.inUse()) continue;
        data += g.data.size();
        for (const DatumRecord& d : g.data) {
            total += (v110 ? kDatumHeader110 : kDatumHeader100) + d.points.size() * kPointSize;
            if (v110 && d.mesh()) total += kMeshBlock + d.points.size() * 5;
            if (d.label()) total += kLabelBlock + d.label()->text.size() * 2;
        }
    }
    try {
        out.reserve(total);
        index.data.reserve(data);
    } catch (const std::bad_alloc&) {
        return false;
    }
    putHeader(out, kBodyHeader, version);
    ByteWriter w(out);
    std::string code, font, text;
    for (int s = 0; s < store.groupCount(); ++s) {
        const GroupRecord& g = store.group(s);
        if (!g.inUse()) continue;
        if (!ctx.encode(g.code, code) || code.size() >= kCodeField) return false;
        index.groups.push_back({code, g.minX, g.minY, g.maxX, g.maxY, g.dataCount(),
                                static_cast<std::int32_t>(index.data.size())});
        for (const DatumRecord& d : g.data) {
            const std::size_t at = w.size();
            // The index keeps 32-bit offsets.
            if (at > std::numeric_limits<std::uint32_t>::max()) return false;
            index.data.push_back({d.rect, static_cast<std::uint32_t>(at)});
            const bool mesh = v110 && meshWritable(d, ctx);
            w.text(code, kCodeField);
            w.i32(g.grpNo);
            w.i32(d.datID);
            w.i32(d.rect.left);
            w.i32(d.rect.top);
            w.i32(d.rect.right);
            w.i32(d.rect.bottom);
            w.i32(d.pointCount());
            w.u8(static_cast<std::uint8_t>(ctx.narrow8(d.lineTag, "line tag")));
            if (v110) {
                w.u8(mesh ? 1 : 0);
                w.u8(d.label() ? 1 : 0);
                w.i32(0);
            } else {
                w.u8(d.label() ? 1 : 0);
            }
            for (const Point3& p : d.points) w.raw(&p, sizeof(Point3));
            if (mesh) {
                w.i32(d.mesh()->hcnt);
                w.i32(d.mesh()->vcnt);
                w.u8(0);
                w.raw(d.mesh()->useFlags.data(), d.mesh()->useFlags.size());
                w.raw(d.mesh()->colors.data(), d.mesh()->colors.size() * sizeof(COLORREF));
            }
            if (d.label()) {
                const CDatumTextLabel& l = *d.label();
                if (!ctx.encode(l.fontName, font) || !ctx.encode(l.text, text)) return false;
                if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
                w.f64(l.x);
                w.f64(l.y);
                w.f64(l.z);
                w.text(ctx.cutReported(font, kFontField - 1, "font face"), kFontField);
                w.u8(static_cast<std::uint8_t>(ctx.narrow8(l.size, "label size")));
                w.u8(static_cast<std::uint8_t>(ctx.narrow8(l.style, "label style")));
                w.u8(l.fill ? 1 : 0);
                w.u8(static_cast<std::uint8_t>(ctx.narrow8(l.pos, "label anchor")));
                w.u8(l.underline ? 1 : 0);
                w.u8(l.strike ? 1 : 0);
                w.f64(l.angle);
                w.u32(l.foreColor);
                w.u32(l.backColor);
                w.i32(static_cast<std::int32_t>(text.size()));
                w.bytes(text);
            }
        }
    }
    return true;
}

}  // namespace detail
}  // namespace dorn::mapcontrol::files
