#include "app/import/outside/shapefile_reader.h"

#include <shapefil.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/import/outside/shapelib_hooks.h"
#include "common/text/cp932.h"
#include "readers/gmap/model_text.h"

namespace dorn::import::outside {

namespace {

std::string upper(std::string_view s) {
    std::string out;
    for (unsigned char c : s)
        if (!std::isspace(c)) out += static_cast<char>(std::toupper(c));
    return out;
}

bool digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string windowsCodePage(std::string_view number) {
    if (number == "65001") return "UTF-8";
    if (number == "10000") return "MACINTOSH";
    if (number == "10029") return "MAC-CENTRALEUROPE";
    return "CP" + std::string(number);
}

// The Windows code page of a dBASE language driver id, 0 where the id names none.
int languageDriverCodePage(int id) {
    static constexpr std::pair<int, int> table[] = {
        {1, 437},    {2, 850},    {3, 1252},   {4, 10000},  {8, 865},    {9, 437},    {10, 850},   {11, 437},
        {13, 437},   {14, 850},   {15, 437},   {16, 850},   {17, 437},   {18, 850},   {19, 932},   {20, 850},
        {21, 437},   {22, 850},   {23, 865},   {24, 437},   {25, 437},   {26, 850},   {27, 437},   {28, 863},
        {29, 850},   {31, 852},   {34, 852},   {35, 852},   {36, 860},   {37, 850},   {38, 866},   {55, 850},
        {64, 852},   {77, 936},   {78, 949},   {79, 950},   {80, 874},   {88, 1252},  {89, 1252},  {100, 852},
        {101, 866},  {102, 865},  {103, 861},  {104, 895},  {105, 620},  {106, 737},  {107, 857},  {108, 863},
        {120, 950},  {121, 949},  {122, 936},  {123, 932},  {124, 874},  {134, 737},  {135, 852},  {136, 857},
        {150, 10007}, {151, 10029}, {200, 1250}, {201, 1251}, {202, 1254}, {203, 1253}, {204, 1257},
    };
    for (const auto& [driver, codePage] : table)
        if (driver == id) return codePage;
    return 0;
}

}  // namespace

std::string CodePageOfDbf(std::string_view named) {
    const std::string cp = upper(named);
    if (cp.rfind("LDID/", 0) == 0) {
        const std::string id = cp.substr(5);
        // 87 is the driver of ANSI text without a Windows code page.
        if (id == "87") return "ISO-8859-1";
        const int codePage = digits(id) && id.size() < 5 ? languageDriverCodePage(std::stoi(id)) : 0;
        return codePage ? windowsCodePage(std::to_string(codePage)) : std::string(named);
    }
    // ANSI 1252, CP1251, CP-1250, WINDOWS-1252, WIN1250
    for (std::string_view prefix : {"ANSI", "CP", "WINDOWS", "WIN"}) {
        if (cp.rfind(prefix, 0) != 0) continue;
        std::string_view rest = std::string_view(cp).substr(prefix.size());
        if (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
        if (digits(rest)) return windowsCodePage(rest);
    }
    // 8859-2, 88592, ISO8859-2, ISO-8859-2, ISO_8859_2
    if (const std::size_t at = cp.find("8859"); at == 0 || (at != std::string::npos && cp.rfind("ISO", 0) == 0)) {
        std::string_view part = std::string_view(cp).substr(at + 4);
        if (!part.empty() && (part.front() == '-' || part.front() == '_')) part.remove_prefix(1);
        if (digits(part)) return "ISO-8859-" + std::string(part);
    }
    if (digits(cp)) return windowsCodePage(cp);
    if (cp == "UTF8" || cp == "UTF-8") return "UTF-8";
    if (cp == "SJIS" || cp == "SHIFT_JIS" || cp == "SHIFT-JIS" || cp == "MS932" || cp == "WINDOWS-31J") return "CP932";
    // Other names are asked of the converters as they are written.
    std::string_view v = named;
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    return std::string(v);
}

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
        if (index < 0 || index >= shp->nRecords) return false;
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
    SHPHandle shp = impl->shp;
    if (shp->sHooks.FSeek(shp->fpSHP, 0, SEEK_END) == 0) impl->shpSize = shp->sHooks.FTell(shp->fpSHP);
    impl->dbf = DBFOpenLL(path.c_str(), "rb", &hooks);
    if (impl->dbf) {
        // The code page the .cpg or the language driver names; CP932 where neither names
        // one, and, told, where no converter reads the one named.
        if (const char* named = DBFGetCodePage(impl->dbf)) {
            const std::string codePage = CodePageOfDbf(named);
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
