#include "app/attributes/export/shapefile/shp_export.h"

#include <shapefil.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "app/import/outside/shapelib_hooks.h"
#include "common/text/cp932.h"
#include "mapcontrol/store/ring_rule.h"

namespace dorn::shputil {

namespace {

constexpr std::size_t kFieldNameBytes = 10;


[[noreturn]] void fail(const std::string& what) {
    std::string text = what;
    if (!shapelib::LastMessage().empty()) text.append("（").append(shapelib::LastMessage()).append("）");
    shapelib::LastMessage().clear();
    throw std::runtime_error(text);
}

std::string toCp932(const std::string& utf8, const char* what) {
    text::ConvertError err;
    auto bytes = text::utf8ToCp932(utf8, &err);
    if (!bytes) throw std::runtime_error(std::string(what).append("にシェープファイルに書けない文字があります。"));
    return *bytes;
}

struct ShapeDeleter {
    void operator()(SHPObject* o) const { SHPDestroyObject(o); }
};
using Shape = std::unique_ptr<SHPObject, ShapeDeleter>;

bool endsWithShp(const std::string& p) {
    return p.size() >= 4 && p.compare(p.size() - 4, 4, ".shp") == 0;
}

// The rings of a polygon's point list (the n points from `from`) as the map draws them,
// relative to from.
std::vector<std::pair<int, int>> polygonRings(const std::vector<double>& x, const std::vector<double>& y, int from,
                                              int n) {
    return mapcontrol::RingsOf(n, [&](int i, int j) {
        const auto a = std::size_t(from + i), b = std::size_t(from + j);
        return x[a] == x[b] && y[a] == y[b];
    });
}

}  // namespace

struct Export::Files {
    SAHooks hooks = shapelib::QuietHooks();
    SHPHandle shp = nullptr;
    DBFHandle dbf = nullptr;
    void close() {
        if (shp) SHPClose(shp);
        if (dbf) DBFClose(dbf);
        shp = nullptr;
        dbf = nullptr;
    }
    ~Files() { close(); }
};

Export::Export() = default;
Export::~Export() = default;

void Export::put_Type(std::int16_t type) { type_ = type; }

void Export::AddField(const std::string& name, std::int16_t typeCode, std::int16_t width) {
    if (files_) throw std::runtime_error("ファイルを作成した後に項目は追加できません。");
    if (typeCode != 0 && typeCode != 1) throw std::runtime_error("項目の型が正しくありません。");
    if (width < 1 || width > 254) throw std::runtime_error("項目の幅が正しくありません。");
    std::string bytes(text::cutCp932(toCp932(name, "項目名"), kFieldNameBytes));
    if (bytes.empty()) bytes = "FIELD";
    // Names cut to the same bytes would be one field to a reader: number the later ones.
    auto taken = [&](const std::string& n) {
        return std::any_of(fields_.begin(), fields_.end(), [&](const Field& f) { return f.name == n; });
    };
    if (taken(bytes)) {
        const std::string first = bytes;
        for (int k = 1; taken(bytes); ++k) {
            const std::string suffix = std::string("_").append(std::to_string(k));
            bytes = std::string(text::cutCp932(first, kFieldNameBytes - suffix.size())) + suffix;
        }
    }
    fields_.push_back({bytes, typeCode, width});
}

void Export::CreateFile(const std::string& path) {
    if (files_) throw std::runtime_error("ファイルは作成済みです。");
    int shpType = 0;
    switch (type_) {
        case 1: shpType = SHPT_POINT; break;
        case 3: shpType = SHPT_ARC; break;
        case 5: shpType = SHPT_POLYGON; break;
        case 8: shpType = SHPT_MULTIPOINT; break;
        default: throw std::runtime_error("図形の種類が正しくありません。");
    }
    if (!endsWithShp(path)) throw std::runtime_error("ファイル名は .shp で終わる必要があります。");
    auto files = std::make_unique<Files>();
    const std::string base = path.substr(0, path.size() - 4);
    files->shp = SHPCreateLL(path.c_str(), shpType, &files->hooks);
    if (!files->shp) fail("ファイル '" + path + "' を作成できません。");
    // The language byte 0x13 names code page 932 for readers that do not look at a .cpg.
    files->dbf = DBFCreateLL((base + ".dbf").c_str(), "LDID/19", &files->hooks);
    if (!files->dbf) fail("ファイル '" + base + ".dbf' を作成できません。");
    for (const Field& f : fields_) {
        const DBFFieldType t = f.typeCode == 0 ? FTString : FTInteger;
        if (DBFAddField(files->dbf, f.name.c_str(), t, f.width, 0) < 0) fail("項目を追加できません。");
    }
    {
        std::ofstream cpg(base + ".cpg", std::ios::binary | std::ios::trunc);
        cpg << "CP932";
        if (!cpg) throw std::runtime_error("ファイル '" + base + ".cpg' を作成できません。");
    }
    files_ = std::move(files);
    records_ = 0;
}

void Export::AddData(const std::string&, const std::vector<double>& X, const std::vector<double>& Y,
                     const std::vector<std::string>& values) {
    AddParts(X, Y, {0}, values);
}

void Export::AddParts(const std::vector<double>& X, const std::vector<double>& Y, const std::vector<int>& starts,
                      const std::vector<std::string>& values) {
    if (!files_) throw std::runtime_error("ファイルが作成されていません。");
    const int n = static_cast<int>(std::min(X.size(), Y.size()));
    // Part bounds within the vertices; an empty part is left out.
    std::vector<int> parts;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int b = std::clamp(starts[k], 0, n), e = k + 1 < starts.size() ? std::clamp(starts[k + 1], 0, n) : n;
        if (e > b) parts.push_back(b);
    }
    if (parts.empty() && n > 0) parts.push_back(0);
    auto partEnd = [&](std::size_t k) { return k + 1 < parts.size() ? parts[k + 1] : n; };
    Shape shape;
    if (n == 0) {
        shape.reset(SHPCreateSimpleObject(SHPT_NULL, 0, nullptr, nullptr, nullptr));
    } else if (type_ == 1) {
        shape.reset(SHPCreateSimpleObject(SHPT_POINT, 1, X.data(), Y.data(), nullptr));
    } else if (type_ == 8) {
        shape.reset(SHPCreateSimpleObject(SHPT_MULTIPOINT, n, X.data(), Y.data(), nullptr));
    } else if (type_ == 3) {
        shape.reset(SHPCreateObject(SHPT_ARC, -1, static_cast<int>(parts.size()), parts.data(), nullptr, n, X.data(),
                                    Y.data(), nullptr, nullptr));
    } else {
        // One part a ring, each closed; the rewind turns outer rings clockwise and holes
        // the other way.
        std::vector<double> x, y;
        std::vector<int> rings;
        x.reserve(std::size_t(n) + parts.size());
        y.reserve(std::size_t(n) + parts.size());
        for (std::size_t k = 0; k < parts.size(); ++k) {
            const int from = parts[k];
            for (const auto& [rb, re] : polygonRings(X, Y, from, partEnd(k) - from)) {
                const int b = from + rb, e = from + re;
                rings.push_back(static_cast<int>(x.size()));
                x.insert(x.end(), X.begin() + b, X.begin() + e);
                y.insert(y.end(), Y.begin() + b, Y.begin() + e);
                if (X[std::size_t(b)] != X[std::size_t(e - 1)] || Y[std::size_t(b)] != Y[std::size_t(e - 1)]) {
                    x.push_back(X[std::size_t(b)]);
                    y.push_back(Y[std::size_t(b)]);
                }
            }
        }
        shape.reset(SHPCreateObject(SHPT_POLYGON, -1, static_cast<int>(rings.size()), rings.data(), nullptr,
                                    static_cast<int>(x.size()), x.data(), y.data(), nullptr, nullptr));
        if (shape) SHPRewindObject(files_->shp, shape.get());
    }
    if (!shape || SHPWriteObject(files_->shp, -1, shape.get()) < 0) fail("図形を書き込めません。");
    const int record = records_++;
    for (std::size_t f = 0; f < fields_.size(); ++f) {
        const Field& field = fields_[f];
        const std::string value = f < values.size() ? values[f] : std::string();
        int ok = 0;
        if (field.typeCode == 1) {
            long long v = 0;
            const char* end = value.data() + value.size();
            const auto r = std::from_chars(value.data(), end, v);
            ok = r.ec == std::errc() && r.ptr == end
                     ? DBFWriteIntegerAttribute(files_->dbf, record, int(f), static_cast<int>(v))
                     : DBFWriteNULLAttribute(files_->dbf, record, int(f));
        } else {
            const std::string bytes(text::cutCp932(toCp932(value, "属性値"), std::size_t(field.width)));
            ok = DBFWriteStringAttribute(files_->dbf, record, int(f), bytes.c_str());
        }
        if (!ok) fail("属性値を書き込めません。");
    }
    // A record without fields is its deletion flag alone.
    static char blank[] = " ";
    if (fields_.empty() && !DBFWriteTuple(files_->dbf, record, blank)) fail("属性値を書き込めません。");
}

void Export::Close() { files_.reset(); }

std::vector<std::string> Export::fieldNames() const {
    std::vector<std::string> out;
    for (const Field& f : fields_) out.push_back(f.name);
    return out;
}

}  // namespace dorn::shputil
