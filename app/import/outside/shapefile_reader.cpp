#include "app/import/outside/shapefile_reader.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/import/outside/shapelib_hooks.h"
#include "common/text/cp932.h"

namespace dorn::import::outside {

namespace {

enum class Encoding { Cp932, Utf8, Latin1 };

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

// shapelib gives the .cpg content, or "LDID/<n>" from the DBF header.
Encoding encodingOf(const char* codePage) {
    if (!codePage) return Encoding::Cp932;
    const std::string cp = upper(codePage);
    if (cp == "UTF-8" || cp == "UTF8" || cp == "65001") return Encoding::Utf8;
    if (cp == "1252" || cp == "CP1252" || cp == "WINDOWS-1252" || cp == "ISO-8859-1" || cp == "ISO88591" ||
        cp == "8859-1" || cp == "88591" || cp == "LATIN1" || cp == "LDID/87" || cp == "LDID/3")
        return Encoding::Latin1;
    return Encoding::Cp932;
}

std::string toUtf8(std::string_view s, Encoding e) {
    switch (e) {
        case Encoding::Utf8: return std::string(s);
        case Encoding::Latin1: {
            std::string out;
            for (unsigned char c : s) {
                if (c < 0x80) {
                    out += static_cast<char>(c);
                } else {
                    out += static_cast<char>(0xC0 | (c >> 6));
                    out += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            return out;
        }
        case Encoding::Cp932: break;
    }
    return text::cp932ToUtf8Lossy(s);
}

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

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Shape = std::unique_ptr<SHPObject, ShapeDeleter>;

}  // namespace

struct ShapefileReader::Impl {
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    int storedType = 0, type = 0, shapes = 0;
    Encoding encoding = Encoding::Cp932;
    std::vector<ShapeField> fields;
    int cachedIndex = -1;
    Shape cached;

    ~Impl() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
    }

    SHPObject* shape(int index) {
        if (index != cachedIndex) {
            cached.reset(indexLeadsToRecord(index) ? SHPReadObject(shp, index) : nullptr);
            cachedIndex = index;
        }
        return cached.get();
    }

    // The .shx entry's length is the length the record's own header in the .shp gives;
    // an entry that does not lead to its record reads a record of another's bytes.
    bool indexLeadsToRecord(int index) const {
        if (index < 0 || index >= shp->nRecords) return false;
        unsigned char h[8];
        if (shp->sHooks.FSeek(shp->fpSHP, shp->panRecOffset[index], SEEK_SET) != 0 ||
            shp->sHooks.FRead(h, 8, 1, shp->fpSHP) != 1)
            return false;
        const std::uint32_t words = (std::uint32_t(h[4]) << 24) | (std::uint32_t(h[5]) << 16) |
                                    (std::uint32_t(h[6]) << 8) | std::uint32_t(h[7]);
        return std::uint64_t(words) * 2 == shp->panRecSize[index];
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
    SAHooks hooks = shapelib::QuietHooks();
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
    impl->dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (impl->dbf) {
        impl->encoding = encodingOf(DBFGetCodePage(impl->dbf));
        const int n = DBFGetFieldCount(impl->dbf);
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0, decimals = 0;
            DBFGetFieldInfo(impl->dbf, i, name, &width, &decimals);
            impl->fields.push_back({toUtf8(trimmed(name), impl->encoding), width, decimals});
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
                values.push_back(toUtf8(trimmed(DBFReadStringAttribute(impl_->dbf, s, f)), impl_->encoding));
        }
    } else {
        values.resize(impl_->fields.size());
    }
    return true;
}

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
