#include "app/import/outside/shapefile_reader.h"

#include <shapefil.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "app/import/outside/code_page_names.h"
#include "app/import/outside/shapelib_hooks.h"
#include "common/text/cp932.h"
#include "common/text/filename.h"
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

// shapelib refuses a whole set for one .shx entry whose offset or length is past 2 GB (a
// negative number, as most writers would read it), where it reads on past an offset that
// lies beyond the end of the .shp. Such an entry is read as offset 0, which leads to no
// record either: every offset that leads nowhere loses its record alone.
namespace indexGuard {

const SAHooks& plain() {
    static const SAHooks h = shapelib::QuietHooks();
    return h;
}
thread_local std::vector<SAFile> indexes;  // the open .shx files

SAFile open(const char* name, const char* access) {
    SAFile f = plain().FOpen(name, access);
    const std::string_view n(name ? name : "");
    if (f && n.size() >= 4 && text::equalsNoCase(n.substr(n.size() - 4), ".shx")) indexes.push_back(f);
    return f;
}

SAOffset read(void* p, SAOffset size, SAOffset nmemb, SAFile file) {
    const bool index = std::find(indexes.begin(), indexes.end(), file) != indexes.end();
    const SAOffset at = index ? plain().FTell(file) : 0;
    const SAOffset got = plain().FRead(p, size, nmemb, file);
    if (!index) return got;
    // The entries after the 100-byte header: offset and length, 4 big-endian bytes each. A
    // length of 0 is taken from the record's own header, as any length is.
    auto* bytes = static_cast<unsigned char*>(p);
    const SAOffset end = at + got * size;
    for (SAOffset field = std::max<SAOffset>(100, (at + 3) / 4 * 4); field + 4 <= end; field += 4)
        if (unsigned char* b = bytes + (field - at); b[0] >= 0x80) std::fill(b, b + 4, 0);
    return got;
}

int close(SAFile file) {
    std::erase(indexes, file);
    return plain().FClose(file);
}

SAHooks hooks() {
    SAHooks h = plain();
    h.FOpen = open;
    h.FRead = read;
    h.FClose = close;
    return h;
}

}  // namespace indexGuard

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
    ShapefileNotes notes;

    ~Impl() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
    }

    SHPObject* shape(int index) {
        if (index != cachedIndex) {
            cached.reset(lengthFromRecord(index) ? SHPReadObject(shp, index) : nullptr);
            cachedIndex = index;
        }
        return cached.get();
    }

    // A record is read by the length its own header in the .shp gives: writers that put
    // another length in the .shx (the header's 8 bytes counted in, or less than the record)
    // are counted, not left out. A header whose record runs past the file leads to none.
    bool lengthFromRecord(int index) {
        if (index < 0 || index >= shp->nRecords || shp->panRecOffset[index] < 100) return false;
        unsigned char h[8];
        if (shp->sHooks.FSeek(shp->fpSHP, shp->panRecOffset[index], SEEK_SET) != 0 ||
            shp->sHooks.FRead(h, 8, 1, shp->fpSHP) != 1)
            return false;
        const std::uint32_t words = (std::uint32_t(h[4]) << 24) | (std::uint32_t(h[5]) << 16) |
                                    (std::uint32_t(h[6]) << 8) | std::uint32_t(h[7]);
        const std::uint64_t bytes = std::uint64_t(words) * 2;
        // The shape type at least; the record within the file.
        if (bytes < 4 || shp->panRecOffset[index] + 8 + bytes > shpSize) return false;
        if (bytes != shp->panRecSize[index]) {
            shp->panRecSize[index] = static_cast<unsigned int>(bytes);
            ++notes.indexLengthsDisagreeing;
        }
        return true;
    }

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

ShapefileReader::ShapefileReader() = default;
ShapefileReader::~ShapefileReader() = default;

bool ShapefileReader::open(const std::string& path) {
    close();
    error_.clear();
    auto impl = std::make_unique<Impl>();
    SAHooks hooks = indexGuard::hooks();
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
    impl->dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (impl->dbf) {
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
    int n = o->nVertices;
    if (impl_->type == SHPT_POLYGON) {  // rings closed where the file leaves one open
        for (int p = 0; p < o->nParts; ++p) {
            const int a = o->panPartStart[p], b = (p + 1 < o->nParts ? o->panPartStart[p + 1] : o->nVertices) - 1;
            if (b > a && (o->padfX[a] != o->padfX[b] || o->padfY[a] != o->padfY[b])) ++n;
        }
    }
    return std::max(0, n);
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
        if (impl_->type == SHPT_POLYGON && o->nParts > 0) {
            for (int p = 0; p < o->nParts; ++p) {
                const int a = o->panPartStart[p], b = p + 1 < o->nParts ? o->panPartStart[p + 1] : o->nVertices;
                if (b <= a) continue;
                x.insert(x.end(), o->padfX + a, o->padfX + b);
                y.insert(y.end(), o->padfY + a, o->padfY + b);
                if (o->padfX[a] != o->padfX[b - 1] || o->padfY[a] != o->padfY[b - 1]) {
                    x.push_back(o->padfX[a]);
                    y.push_back(o->padfY[a]);
                }
            }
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
