#include "app/import/outside/shapefile_reader.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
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
    std::vector<std::pair<int, int>> parts;  // a polyline's records: shape, part
    int cachedIndex = -1;
    Shape cached;

    ~Impl() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
    }

    SHPObject* shape(int index) {
        if (index != cachedIndex) {
            cached.reset(SHPReadObject(shp, index));
            cachedIndex = index;
        }
        return cached.get();
    }

    // The shape and the range of its vertices that a record covers.
    bool locate(int record, SHPObject*& o, int& first, int& last, int& shapeIndex) {
        if (record < 0) return false;
        if (type == SHPT_ARC) {
            if (static_cast<std::size_t>(record) >= parts.size()) return false;
            const auto [s, p] = parts[static_cast<std::size_t>(record)];
            o = shape(s);
            if (!o) return false;
            first = o->nParts ? o->panPartStart[p] : 0;
            last = p + 1 < o->nParts ? o->panPartStart[p + 1] : o->nVertices;
            shapeIndex = s;
            return true;
        }
        if (record >= shapes) return false;
        o = shape(record);
        if (!o) return false;
        first = 0;
        last = o->nVertices;
        shapeIndex = record;
        return true;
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
    if (impl->type == SHPT_ARC) {
        for (int s = 0; s < impl->shapes; ++s) {
            SHPObject* o = impl->shape(s);
            const int count = o && o->nVertices > 0 ? std::max(1, o->nParts) : 1;
            for (int p = 0; p < count; ++p) impl->parts.emplace_back(s, p);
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
    if (!impl_) return 0;
    return impl_->type == SHPT_ARC ? static_cast<int>(impl_->parts.size()) : impl_->shapes;
}

int ShapefileReader::pointCount(int record) {
    if (!impl_) return 0;
    SHPObject* o = nullptr;
    int first = 0, last = 0, s = 0;
    if (!impl_->locate(record, o, first, last, s) || o->nSHPType == SHPT_NULL) return 0;
    int n = last - first;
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
    if (!impl_) return false;
    SHPObject* o = nullptr;
    int first = 0, last = 0, s = 0;
    if (!impl_->locate(record, o, first, last, s)) return false;
    if (o->nSHPType != SHPT_NULL) {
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
            x.assign(o->padfX + first, o->padfX + last);
            y.assign(o->padfY + first, o->padfY + last);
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

}  // namespace dorn::import::outside
