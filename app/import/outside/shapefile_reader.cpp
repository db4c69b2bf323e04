#include "app/import/outside/shapefile_reader.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/import/outside/code_page_names.h"
#include "app/import/outside/shapelib_hooks.h"
#include "common/text/cp932.h"
#include "common/text/filename.h"
#include "readers/common/polygon_points.h"
#include "readers/gmap/model_text.h"

namespace dorn::import::outside {

namespace {

std::string trimmed(const char* s) {
    std::string_view v = s ? s : "";
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return std::string(v);
}

int plainType(int t) {
    switch (t) {
        case SHPT_POINTZ: case SHPT_POINTM: return SHPT_POINT;
        case SHPT_ARCZ: case SHPT_ARCM: return SHPT_ARC;
        case SHPT_POLYGONZ: case SHPT_POLYGONM: return SHPT_POLYGON;
        case SHPT_MULTIPOINTZ: case SHPT_MULTIPOINTM: return SHPT_MULTIPOINT;
        default: return t;
    }
}

// The hooks shapelib reads a set through, which mend what it would refuse or misread. It
// refuses a whole set for one .shx entry whose offset is past 2 GB or whose length
// is past 1 GB (as most writers would read it, a negative number or a record larger than any
// .shp of 32-bit offsets holds), where it reads on past an offset that lies beyond the end
// of the .shp. Such an offset is read as 0, which leads to no record either, and such a
// length as 0, which the record's own header replaces as it replaces any: every entry that
// leads nowhere loses its record alone. The header's count of entries is read as the entries
// the file holds, so that an index that says fewer loses none and one cut short keeps those
// it has; what the header said is kept for the reader.
namespace guard {

const SAHooks& plain() {
    static const SAHooks h = shapelib::QuietHooks();
    return h;
}
struct Index {
    SAFile file;
    std::uint32_t heldWords;  // the file length in 16-bit words, whole entries only
};
thread_local std::vector<Index> indexes;  // the open .shx files
// Of the .shx opened last: the entries its header states and those it holds.
thread_local std::int64_t stated = 0, held = 0;

std::uint32_t bigEndian(const unsigned char* b) {
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]);
}

bool named(std::string_view name, std::string_view extension) {
    return name.size() >= extension.size() && text::equalsNoCase(name.substr(name.size() - extension.size()), extension);
}

// The .dbf opened last: where its header says its rows start, and where they are read from.
// A header length that misses the 0x0D ending the field descriptors would read every row
// shifted: the rows are read from the fields' end where rows of the stated length from there
// fill the file, and the header length is given shapelib so; where rows from neither fit,
// the file is not read.
struct DbfLayout {
    bool opened = false;
    std::string path;
    ShapefileNotes::AttributeFault fault = ShapefileNotes::AttributeFault::none;
    std::uint64_t size = 0;
    std::uint32_t stated = 0, fieldsEnd = 0, start = 0, rowLength = 0, widths = 0;
};
thread_local DbfLayout dbf;
// The .dbf open whose header is read with the length where its rows start; every read is
// asked, so it is kept apart from the layout.
thread_local SAFile movedDbf = nullptr;

DbfLayout layoutOf(SAFile f) {
    using Fault = ShapefileNotes::AttributeFault;
    const SAHooks& h = plain();
    DbfLayout l;
    if (h.FSeek(f, 0, SEEK_END) != 0) return l;
    l.size = h.FTell(f);
    // The longest header a 16-bit length gives, and the first row after it.
    std::vector<unsigned char> b(static_cast<std::size_t>(std::min<std::uint64_t>(l.size, 65536 + 64)));
    const bool read = h.FSeek(f, 0, SEEK_SET) == 0 && (b.empty() || h.FRead(b.data(), b.size(), 1, f) == 1);
    h.FSeek(f, 0, SEEK_SET);
    if (!read) return l;
    if (b.size() < 32) {
        l.fault = Fault::cutInHeader;
        return l;
    }
    const auto le16 = [&](std::size_t at) { return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8; };
    l.stated = l.start = le16(8);
    l.rowLength = le16(10);
    for (std::size_t at = 32; at < b.size(); at += 32) {
        if (b[at] == 0x0D) {
            l.fieldsEnd = static_cast<std::uint32_t>(at + 1);
            break;
        }
        if (at + 32 > b.size()) break;
        l.widths += b[at + 16];
    }
    if (l.rowLength == 0) {
        l.fault = Fault::noRowLength;
        return l;
    }
    const std::uint32_t end = l.fieldsEnd, stated = l.stated;
    if (end == 0) {
        if (stated > l.size) l.fault = Fault::cutInHeader;
        else if (stated < 32) l.fault = Fault::headerTooShort;
        return l;
    }
    const auto endMark = [&] {
        unsigned char c = 0;
        const bool got = h.FSeek(f, static_cast<SAOffset>(l.size - 1), SEEK_SET) == 0 && h.FRead(&c, 1, 1, f) == 1;
        h.FSeek(f, 0, SEEK_SET);
        return got && c == 0x1A;
    };
    // Rows from there fill the file, the end mark at most after them, the first opening with a
    // deletion flag.
    const auto fits = [&](std::uint64_t from) {
        if (from > l.size) return false;
        const std::uint64_t body = l.size - from;
        if (const std::uint64_t rest = body % l.rowLength; rest > 1 || (rest == 1 && !endMark())) return false;
        if (body < l.rowLength) return true;
        if (from >= b.size()) return false;
        return b[from] == ' ' || b[from] == '*';
    };
    // Layouts writers make: a Visual FoxPro table's 263 bytes after the descriptors, zeros
    // padding the header.
    const bool foxPro = (b[0] == 0x30 || b[0] == 0x31 || b[0] == 0x32) && stated == end + 263;
    const bool padded = stated > end && stated <= b.size() &&
                        std::all_of(b.begin() + end, b.begin() + stated, [](unsigned char c) { return c == 0; });
    if (stated == end || foxPro || padded) return l;
    if (end <= 0xFFFF && fits(end)) l.start = end;
    else if (!(stated > end && fits(stated))) l.fault = Fault::rowsFitNowhere;
    return l;
}

SAFile open(const char* name, const char* access) {
    SAFile f = plain().FOpen(name, access);
    const std::string_view n(name ? name : "");
    if (f && named(n, ".dbf")) {
        dbf = layoutOf(f);
        dbf.opened = true;
        dbf.path = n;
        if (dbf.start != dbf.stated) movedDbf = f;
    }
    if (!f || !named(n, ".shx")) return f;
    unsigned char header[100];
    const SAHooks& h = plain();
    const bool whole = h.FRead(header, 100, 1, f) == 1 && h.FSeek(f, 0, SEEK_END) == 0;
    const SAOffset size = whole ? h.FTell(f) : 0;
    h.FSeek(f, 0, SEEK_SET);
    stated = whole ? (std::int64_t(bigEndian(header + 24)) * 2 - 100) / 8 : 0;
    held = size >= 100 ? static_cast<std::int64_t>((size - 100) / 8) : 0;
    indexes.push_back({f, static_cast<std::uint32_t>((100 + held * 8) / 2)});
    return f;
}

SAOffset read(void* p, SAOffset size, SAOffset nmemb, SAFile file) {
    const auto index = std::find_if(indexes.begin(), indexes.end(), [file](const Index& i) { return i.file == file; });
    const bool moved = file == movedDbf;
    const SAOffset at = index != indexes.end() || moved ? plain().FTell(file) : 0;
    const SAOffset got = plain().FRead(p, size, nmemb, file);
    auto* bytes = static_cast<unsigned char*>(p);
    if (moved) {
        // The header as shapelib reads it at once, its length where the rows start.
        if (at == 0 && got * size >= 10) {
            bytes[8] = static_cast<unsigned char>(dbf.start & 0xFF);
            bytes[9] = static_cast<unsigned char>(dbf.start >> 8);
        }
        return got;
    }
    if (index == indexes.end()) return got;
    const SAOffset end = at + got * size;
    if (at <= 24 && end >= 28)
        for (int k = 0; k < 4; ++k) bytes[24 - at + k] = static_cast<unsigned char>(index->heldWords >> (8 * (3 - k)));
    // The entries after the 100-byte header: offset and length in words, 4 big-endian bytes each.
    for (SAOffset field = std::max<SAOffset>(100, (at + 3) / 4 * 4); field + 4 <= end; field += 4) {
        unsigned char* b = bytes + (field - at);
        const bool length = (field - 100) % 8 == 4;
        if (bigEndian(b) > (length ? 0x3FFFFFFBu : 0x7FFFFFFFu)) std::fill(b, b + 4, 0);
    }
    return got;
}

int close(SAFile file) {
    if (file == movedDbf) movedDbf = nullptr;
    std::erase_if(indexes, [file](const Index& i) { return i.file == file; });
    return plain().FClose(file);
}

SAHooks hooks() {
    SAHooks h = plain();
    h.FOpen = open;
    h.FRead = read;
    h.FClose = close;
    return h;
}

}  // namespace guard

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Shape = std::unique_ptr<SHPObject, ShapeDeleter>;

}  // namespace

struct ShapefileReader::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    int storedType = 0, type = 0, shapes = 0;
    std::uint64_t shpSize = 0;
    std::string codePage;  // the converters' name of the DBF's code page; empty: CP932
    std::vector<ShapeField> fields;
    int cachedIndex = -1;
    Shape cached;
    // The cached polygon's rings as readRecord gives them, once asked for.
    bool ringsMade = false;
    std::vector<double> ringX, ringY;
    ShapefileNotes notes;

    ~Impl() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
    }

    SHPObject* shape(int index) {
        if (index != cachedIndex) {
            cached.reset(lengthFromRecord(index) ? SHPReadObject(shp, index) : nullptr);
            cachedIndex = index;
            ringsMade = false;
        }
        return cached.get();
    }

    // A polygon's parts written in turn by the ring rule's writer, so that the map reads
    // back every ring the file holds, a part passing a vertex again cut there into loops.
    void makeRings(const SHPObject* o) {
        if (ringsMade) return;
        ringsMade = true;
        readers::PolygonArrays out(ringX, ringY);
        for (int p = 0; p < o->nParts; ++p) {
            const int a = std::max(0, o->panPartStart[p]);
            const int b = std::min(o->nVertices, p + 1 < o->nParts ? o->panPartStart[p + 1] : o->nVertices);
            if (b <= a) continue;
            const auto n = static_cast<std::size_t>(b - a);
            out.ring(std::span<const double>(o->padfX + a, n), std::span<const double>(o->padfY + a, n));
        }
        out.finish();
    }

    // The record header at the offset in the .shp: the record's number and its length in bytes.
    bool recordHeaderAt(std::uint64_t offset, std::uint32_t& number, std::uint64_t& bytes) {
        unsigned char h[8];
        if (shp->sHooks.FSeek(shp->fpSHP, static_cast<SAOffset>(offset), SEEK_SET) != 0 ||
            shp->sHooks.FRead(h, 8, 1, shp->fpSHP) != 1)
            return false;
        number = guard::bigEndian(h);
        bytes = std::uint64_t(guard::bigEndian(h + 4)) * 2;
        return true;
    }

    // A record is read by the length its own header in the .shp gives: writers that put
    // another length in the .shx (the header's 8 bytes counted in, or less than the record)
    // are counted, not left out. A header whose record runs past the file leads to none.
    bool lengthFromRecord(int index, std::uint32_t* numbered = nullptr) {
        if (index < 0 || index >= shp->nRecords || shp->panRecOffset[index] < 100) return false;
        std::uint32_t number = 0;
        std::uint64_t bytes = 0;
        // The shape type at least; the record within the file.
        if (!recordHeaderAt(shp->panRecOffset[index], number, bytes) || bytes < 4 ||
            shp->panRecOffset[index] + 8 + bytes > shpSize)
            return false;
        if (bytes != shp->panRecSize[index]) {
            shp->panRecSize[index] = static_cast<unsigned int>(bytes);
            ++notes.indexLengthsDisagreeing;
        }
        if (numbered) *numbered = number;
        return true;
    }

    // The .shp numbers its records 1, 2, ... as the format asks: each entry that leads to a
    // record of its own, not one it shares with another entry, finds there the number of its
    // place. Only then does a record's number say which entry it is: writers that number
    // from 0, write 1 throughout or skip a number are read in the .shp's order. Asked of a
    // damaged index only, before an entry is moved; byOffset as oneEntryARecord sorts them.
    std::optional<bool> numberedInOrder;
    bool numbersAreOneToN(const std::vector<std::uint64_t>* byOffset = nullptr);

    // The end of the record the entry leads to; 0 for none.
    std::uint64_t recordEnd(int index) {
        return lengthFromRecord(index) ? shp->panRecOffset[index] + 8ull + shp->panRecSize[index] : 0;
    }

    // Where the records the index leads to end in the .shp: after the one it places last,
    // which is all one header read for a sound index; after the last any of them leads to
    // where that one leads to none.
    std::uint64_t endOfIndexedRecords() {
        int last = -1;
        for (int i = 0; i < shp->nRecords; ++i)
            if (last < 0 || shp->panRecOffset[i] > shp->panRecOffset[last]) last = i;
        if (const std::uint64_t end = recordEnd(last)) return end;
        std::uint64_t end = 100;
        for (int i = 0; i < shp->nRecords; ++i) end = std::max(end, recordEnd(i));
        return end;
    }

    // Entries that place two records at one offset lead to one record: it is the entry's
    // whose number the record's header gives, or the first's when it gives neither; in a .shp
    // not numbered 1, 2, ... the entry whose neighbours' records meet it, or the first. The
    // others lead nowhere. A sound index, its offsets ascending, is passed in one look.
    void oneEntryARecord();

    // The records the .shp holds after those the index leads to, as they follow one another:
    // from the end of the last indexed record, as long as each header gives a record within
    // the file, up to the file length the .shp's header states. An index whose own header
    // says it was cut short is followed to the end of the file whatever that length says.
    // A record found whose number names an entry that leads nowhere is that entry's record,
    // with that entry's row, where the .shp numbers its records 1, 2, ...; where it does not,
    // the records found right after the last entry that leads to one are the entries' past it
    // that lead nowhere, in turn. Any other follows the index's records.
    void readPastTheIndex(bool indexCutShort) {
        const std::uint64_t end = indexCutShort ? shpSize : std::min<std::uint64_t>(shpSize, shp->nFileSize);
        std::uint64_t next = endOfIndexedRecords();
        const int indexed = shp->nRecords;
        int following = indexed;
        while (following > 0 && !lengthFromRecord(following - 1)) --following;
        if (following < indexed && (following > 0 ? recordEnd(following - 1) : 100) != next) following = indexed;
        std::vector<unsigned int> offsets, sizes;
        while (next + 8 <= end && next <= 0xFFFFFFFFull) {
            std::uint32_t number = 0;
            std::uint64_t bytes = 0;
            if (!recordHeaderAt(next, number, bytes) || bytes < 4 || next + 8 + bytes > end) break;
            int entry = -1;
            if (number >= 1 && number <= std::uint32_t(indexed) && !lengthFromRecord(static_cast<int>(number) - 1) &&
                numbersAreOneToN()) {
                entry = static_cast<int>(number) - 1;
                notes.entriesFoundInShp.push_back(number);
            } else if (following < indexed && !numbersAreOneToN()) {
                entry = following++;
                notes.entriesFollowedInShp.push_back(entry + 1);
            }
            if (entry >= 0) {
                shp->panRecOffset[entry] = static_cast<unsigned int>(next);
                shp->panRecSize[entry] = static_cast<unsigned int>(bytes);
            } else {
                offsets.push_back(static_cast<unsigned int>(next));
                sizes.push_back(static_cast<unsigned int>(bytes));
            }
            next += 8 + bytes;
        }
        if (offsets.empty()) return;
        // The handle's own arrays, which SHPClose frees, grown to hold the records found.
        const std::size_t n = static_cast<std::size_t>(shp->nRecords) + offsets.size();
        auto* o = static_cast<unsigned int*>(std::realloc(shp->panRecOffset, n * sizeof(unsigned int)));
        if (!o) return;
        shp->panRecOffset = o;
        auto* z = static_cast<unsigned int*>(std::realloc(shp->panRecSize, n * sizeof(unsigned int)));
        if (!z) return;
        shp->panRecSize = z;
        std::copy(offsets.begin(), offsets.end(), o + shp->nRecords);
        std::copy(sizes.begin(), sizes.end(), z + shp->nRecords);
        shp->nRecords = shp->nMaxRecords = static_cast<int>(n);
        shapes = shp->nRecords;
        notes.recoveredFromShp = static_cast<int>(offsets.size());
    }

    // What came of the .dbf shapelib opened, if any: one whose rows fit nowhere is not read.
    void attributeFile(const guard::DbfLayout& layout) {
        using Fault = ShapefileNotes::AttributeFault;
        if (!layout.opened) return;
        Fault fault = layout.fault;
        if (fault == Fault::none && !dbf)
            fault = layout.fieldsEnd > 0 && layout.widths + 1 > layout.rowLength ? Fault::fieldsWiderThanRow : Fault::refused;
        if (fault != Fault::none) {
            if (dbf) DBFClose(dbf);
            dbf = nullptr;
            notes.attributeFault = fault;
            notes.attributeFile = layout.path;
            notes.attributeFileBytes = static_cast<std::int64_t>(layout.size);
            notes.fieldWidths = layout.widths;
            notes.rowLength = layout.rowLength;
        }
        if (fault != Fault::none || layout.start != layout.stated) {
            notes.attributeHeaderStated = layout.stated;
            if (layout.fieldsEnd > 0) notes.attributeFieldsEnd = layout.fieldsEnd;
        }
    }

    // The .dbf's rows are those its bytes hold whole: a header that counts more would read
    // past the end of the file, one that counts fewer would leave rows unread. A row past the
    // header's count opens with a deletion flag, blank or '*', as the end-of-file mark does not.
    void countRows();

    std::string text(std::string_view bytes) const {
        if (codePage.empty()) return text::cp932ToUtf8Lossy(bytes);
        return readers::gmap::codePageToUtf8(bytes, codePage).value_or(std::string(bytes));
    }

    // A line or polygon without parts has no figure, whatever vertices it counts.
    bool empty(const SHPObject* o) const {
        return o->nSHPType == SHPT_NULL || o->nVertices <= 0 ||
               ((type == SHPT_ARC || type == SHPT_POLYGON) && o->nParts <= 0);
    }
};

void ShapefileReader::Impl::oneEntryARecord() {
    unsigned int* offset = shp->panRecOffset;
    const int n = shp->nRecords;
    int i = 1;
    while (i < n && offset[i] > offset[i - 1]) ++i;
    if (i >= n) return;
    // Each entry as its offset, then its place: sorted, the entries of one offset in order.
    // By qsort, as this rare path would otherwise grow the unit the record reads are inlined in.
    std::vector<std::uint64_t> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = (std::uint64_t(offset[k]) << 32) | std::uint32_t(k);
    std::qsort(order.data(), order.size(), sizeof(std::uint64_t), [](const void* a, const void* b) {
        const auto x = *static_cast<const std::uint64_t*>(a), y = *static_cast<const std::uint64_t*>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    });
    const bool byNumber = numbersAreOneToN(&order);
    const auto entry = [&](std::size_t k) { return static_cast<int>(order[k] & 0xFFFFFFFFu); };
    for (std::size_t k = 0; k < order.size();) {
        std::size_t j = k + 1;
        while (j < order.size() && order[j] >> 32 == order[k] >> 32) ++j;
        if (j - k > 1 && order[k] >> 32 >= 100) {
            const std::uint64_t at = order[k] >> 32;
            std::uint32_t number = 0;
            std::uint64_t bytes = 0;
            recordHeaderAt(at, number, bytes);
            int keep = entry(k), met = 0;
            for (std::size_t m = k; m < j; ++m) {
                const int e = entry(m);
                if (byNumber) {
                    if (std::uint32_t(e) + 1 == number) keep = e;
                    continue;
                }
                // The record before ends where this one begins, the next begins where it ends.
                const int meets = (e > 0 && recordEnd(e - 1) == at) + (e + 1 < n && offset[e + 1] == at + 8 + bytes);
                if (meets > met) {
                    keep = e;
                    met = meets;
                }
            }
            for (std::size_t m = k; m < j; ++m)
                if (entry(m) != keep) offset[entry(m)] = 0;
        }
        k = j;
    }
}

bool ShapefileReader::Impl::numbersAreOneToN(const std::vector<std::uint64_t>* byOffset) {
    if (numberedInOrder) return *numberedInOrder;
    const int n = shp->nRecords;
    std::vector<char> shared(static_cast<std::size_t>(n), 0);
    if (byOffset)
        for (std::size_t k = 1; k < byOffset->size(); ++k)
            if ((*byOffset)[k] >> 32 == (*byOffset)[k - 1] >> 32)
                shared[(*byOffset)[k] & 0xFFFFFFFFu] = shared[(*byOffset)[k - 1] & 0xFFFFFFFFu] = 1;
    bool inOrder = true;
    for (int i = 0; i < n && inOrder; ++i) {
        std::uint32_t number = 0;
        if (!shared[static_cast<std::size_t>(i)] && lengthFromRecord(i, &number)) inOrder = number == std::uint32_t(i) + 1;
    }
    numberedInOrder = inOrder;
    return inOrder;
}

void ShapefileReader::Impl::countRows() {
    const SAHooks& h = dbf->sHooks;
    const auto byteAt = [&](std::uint64_t at) {
        unsigned char b = 0;
        return h.FSeek(dbf->fp, static_cast<SAOffset>(at), SEEK_SET) == 0 && h.FRead(&b, 1, 1, dbf->fp) == 1 ? int(b) : -1;
    };
    notes.attributeRows = dbf->nRecords;
    unsigned char count[4] = {};
    std::uint64_t size = 0;
    if (h.FSeek(dbf->fp, 4, SEEK_SET) != 0 || h.FRead(count, 4, 1, dbf->fp) != 1) return;
    if (h.FSeek(dbf->fp, 0, SEEK_END) == 0) size = h.FTell(dbf->fp);
    const std::uint64_t stated = std::uint64_t(count[0]) | (std::uint64_t(count[1]) << 8) |
                                 (std::uint64_t(count[2]) << 16) | (std::uint64_t(count[3]) << 24);
    const auto header = static_cast<std::uint64_t>(std::max(0, dbf->nHeaderLength));
    const auto length = static_cast<std::uint64_t>(std::max(1, dbf->nRecordLength));
    const std::uint64_t body = size > header ? size - header : 0;
    std::uint64_t held = body / length;
    const std::uint64_t rest = body % length;
    if (held < stated) {
        notes.attributeRowCut = rest > 1 || (rest == 1 && byteAt(size - 1) != 0x1A);
    } else {
        for (std::uint64_t r = stated; r < held; ++r)
            if (const int flag = byteAt(header + r * length); flag != ' ' && flag != '*') {
                held = r;
                break;
            }
    }
    held = std::min<std::uint64_t>(held, 0x7FFFFFFF);
    dbf->nRecords = static_cast<int>(held);
    notes.attributeRows = static_cast<std::int64_t>(held);
    notes.attributeRowsStated = static_cast<std::int64_t>(stated);
}

ShapefileReader::ShapefileReader() = default;
ShapefileReader::~ShapefileReader() = default;

bool ShapefileReader::open(const std::string& path) {
    close();
    error_.clear();
    auto impl = std::make_unique<Impl>();
    SAHooks hooks = guard::hooks();
    shapelib::LastMessage().clear();
    impl->shp = SHPOpenLL(path.c_str(), "rb", &hooks);
    if (!impl->shp) {
        error_ = "the shapefile cannot be opened: " + path;
        if (!shapelib::LastMessage().empty()) error_ += " (" + shapelib::LastMessage() + ")";
        return false;
    }
    double minB[4], maxB[4];
    SHPGetInfo(impl->shp, &impl->shapes, &impl->storedType, minB, maxB);
    impl->type = plainType(impl->storedType);
    SHPHandle shp = impl->shp;
    if (shp->sHooks.FSeek(shp->fpSHP, 0, SEEK_END) == 0) impl->shpSize = shp->sHooks.FTell(shp->fpSHP);
    if (guard::stated != guard::held) {
        impl->notes.indexEntriesStated = guard::stated;
        impl->notes.indexEntriesHeld = guard::held;
    }
    impl->oneEntryARecord();
    impl->readPastTheIndex(guard::stated > guard::held);
    guard::dbf = {};
    impl->dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    impl->attributeFile(guard::dbf);
    if (impl->dbf) {
        impl->countRows();
        // The code page the .cpg or the language driver names; CP932 where neither names
        // one, and, told, where no converter reads the one named.
        if (const char* named = DBFGetCodePage(impl->dbf)) {
            const std::string codePage = CodePageNamed(named);
            if (codePage != "CP932") {
                if (readers::gmap::codePageToUtf8("", codePage)) impl->codePage = codePage;
                else impl->notes.unreadableCodePage = named;
            }
        }
        const int n = DBFGetFieldCount(impl->dbf);
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0, decimals = 0;
            DBFGetFieldInfo(impl->dbf, i, name, &width, &decimals);
            impl->fields.push_back({impl->text(trimmed(name)), width, decimals});
        }
    }
    impl_ = std::move(impl);
    return true;
}

void ShapefileReader::close() { impl_.reset(); }
bool ShapefileReader::isOpen() const { return impl_ != nullptr; }
int ShapefileReader::shapeType() const { return impl_ ? impl_->type : 0; }
int ShapefileReader::storedShapeType() const { return impl_ ? impl_->storedType : 0; }

const std::vector<ShapeField>& ShapefileReader::fields() const {
    static const std::vector<ShapeField> none;
    return impl_ ? impl_->fields : none;
}

int ShapefileReader::recordCount() const {
    return impl_ ? impl_->shapes : 0;
}

int ShapefileReader::pointCount(int record) {
    if (!impl_ || record < 0 || record >= impl_->shapes) return 0;
    SHPObject* o = impl_->shape(record);
    if (!o) return -1;
    if (impl_->empty(o)) return 0;
    if (impl_->type != SHPT_POLYGON) return std::max(0, o->nVertices);
    impl_->makeRings(o);
    return static_cast<int>(impl_->ringX.size());
}

bool ShapefileReader::readRecord(int record, std::vector<double>& x, std::vector<double>& y,
                                 std::vector<std::string>& values) {
    x.clear();
    y.clear();
    values.clear();
    if (!impl_ || record < 0 || record >= impl_->shapes) return false;
    SHPObject* o = impl_->shape(record);
    if (!o) return false;
    const int s = record;
    if (!impl_->empty(o)) {
        if (impl_->type == SHPT_POLYGON) {
            impl_->makeRings(o);
            x = impl_->ringX;
            y = impl_->ringY;
        } else {
            x.assign(o->padfX, o->padfX + o->nVertices);
            y.assign(o->padfY, o->padfY + o->nVertices);
        }
    }
    if (impl_->dbf && s < DBFGetRecordCount(impl_->dbf)) {
        for (int f = 0; f < static_cast<int>(impl_->fields.size()); ++f) {
            if (DBFIsAttributeNULL(impl_->dbf, s, f))
                values.emplace_back();
            else
                values.push_back(impl_->text(trimmed(DBFReadStringAttribute(impl_->dbf, s, f))));
        }
    } else {
        values.resize(impl_->fields.size());
    }
    return true;
}

int ShapefileReader::recordShapeType(int record) {
    if (!impl_ || record < 0 || record >= impl_->shapes) return -1;
    const SHPObject* o = impl_->shape(record);
    return o ? plainType(o->nSHPType) : -1;
}

bool ShapefileReader::rowDeleted(int record) {
    return impl_ && impl_->dbf && record >= 0 && record < impl_->dbf->nRecords && DBFIsRecordDeleted(impl_->dbf, record);
}

ShapefileNotes ShapefileReader::notes() const { return impl_ ? impl_->notes : ShapefileNotes{}; }

std::vector<int> ShapefileReader::partStarts(int record) {
    std::vector<int> starts{0};
    if (!impl_ || impl_->type != SHPT_ARC || record < 0 || record >= impl_->shapes) return starts;
    const SHPObject* o = impl_->shape(record);
    if (!o || impl_->empty(o)) return starts;
    for (int p = 1; p < o->nParts; ++p) {
        const int at = o->panPartStart[p];
        if (at > starts.back() && at < o->nVertices) starts.push_back(at);
    }
    return starts;
}

}  // namespace dorn::import::outside
