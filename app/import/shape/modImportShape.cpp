#include "app/import/shape/modImportShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>

#include "app/attributes/modAttribute.h"
#include "app/import/attribute_rows.h"
#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/import/modImportCoord.h"
#include "app/import/outside/shapefile_object.h"
#include "app/startup/attribute_table.h"
#include "app/startup/main_services.h"
#include "common/com/registry.h"
#include "common/com/variant.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/strings.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;
using com::Variant;

namespace {

constexpr const char* kReaderClsid = import::outside::kShapefileReaderClsid;

// The reader's members: typed when the object serves them in-process, else by the
// dispatch ids the import calls them by.
class ShapeReader {
public:
    ShapeReader() {
        com::ComPtr<com::IDispatch> obj;
        const com::HRESULT hr = com::createObject(kReaderClsid, obj);
        if (com::FAILED(hr))
            throw vb::Error(429, "ShapefileReader を作成できません。" + com::lastError());
        obj_ = obj;
        typed_ = com::queryInterface<import::outside::IShapefileRecords>(
            obj_.get(), com::Guid::of(import::outside::kShapefileRecordsIid));
    }
    bool Open(const std::string& path) {
        if (typed_) return typed_->ShpOpen(path);
        Variant p(path);
        return invoke(8, com::DISPATCH_METHOD, {Variant::ref(p)}).boolean();
    }
    std::int32_t ShapeType() {
        if (typed_) return static_cast<std::int16_t>(typed_->ShpShapeType());
        return integer(invoke(5, com::DISPATCH_PROPERTYGET, {}));
    }
    std::int32_t FieldCount() {
        if (typed_) return static_cast<std::int16_t>(typed_->ShpFieldCount());
        return integer(invoke(7, com::DISPATCH_PROPERTYGET, {}));
    }
    std::vector<std::string> FieldNames(std::int32_t n) {
        if (typed_) {
            std::vector<std::string> names = typed_->ShpFieldNames();
            names.resize(static_cast<std::size_t>(n));
            return names;
        }
        Variant names(com::SafeArray(com::VT_BSTR, static_cast<std::size_t>(n)));
        Variant a(com::SafeArray(com::VT_I2, static_cast<std::size_t>(n)));
        Variant b(com::SafeArray(com::VT_I2, static_cast<std::size_t>(n)));
        invoke(12, com::DISPATCH_METHOD, {Variant::ref(names), Variant::ref(a), Variant::ref(b)});
        std::vector<std::string> out;
        names.array().toVector(out);
        return out;
    }
    std::int32_t RecordCount() {
        if (typed_) return typed_->ShpRecordCount();
        return integer(invoke(6, com::DISPATCH_PROPERTYGET, {}));
    }
    std::int32_t PointCount(std::int32_t record) {
        if (typed_) return typed_->ShpPointCount(record);
        Variant r(record);
        return integer(invoke(13, com::DISPATCH_METHOD, {Variant::ref(r)}));
    }
    // Fills x, y and values, sized by the caller; what the reader gives beyond the sizes
    // is left out and what it does not give keeps its value.
    void ReadRecord(std::int32_t record, std::vector<double>& x, std::vector<double>& y, std::vector<std::string>& values) {
        if (typed_) {
            typed_->ShpReadRecord(record, tx_, ty_, tv_);
            std::copy_n(tx_.begin(), std::min(tx_.size(), x.size()), x.begin());
            std::copy_n(ty_.begin(), std::min(ty_.size(), y.size()), y.begin());
            for (std::size_t k = 0; k < values.size() && k < tv_.size(); ++k) values[k].swap(tv_[k]);
            return;
        }
        Variant r(record);
        if (xs_.array().size() != x.size()) xs_ = Variant(com::SafeArray(com::VT_R8, x.size()));
        if (ys_.array().size() != y.size()) ys_ = Variant(com::SafeArray(com::VT_R8, y.size()));
        if (vs_.array().size() != values.size()) vs_ = Variant(com::SafeArray(com::VT_BSTR, values.size()));
        invoke(10, com::DISPATCH_METHOD, {Variant::ref(r), Variant::ref(xs_), Variant::ref(ys_), Variant::ref(vs_)});
        const auto& xa = xs_.array();
        const auto& ya = ys_.array();
        const auto& va = vs_.array();
        for (std::size_t k = 0; k < x.size(); ++k) {
            x[k] = xa[k].r8();
            y[k] = ya[k].r8();
        }
        for (std::size_t k = 0; k < values.size(); ++k) values[k] = va[k].bstr();
    }
    // Where each part of a line record begins; a reader reached only by dispatch tells
    // none, and its record is one figure.
    std::vector<std::int32_t> PartStarts(std::int32_t record) {
        if (typed_) return typed_->ShpPartStarts(record);
        return {0};
    }
    // The record's own shape type; a reader reached only by dispatch tells none (-2).
    std::int32_t RecordShapeType(std::int32_t record) { return typed_ ? typed_->ShpRecordShapeType(record) : -2; }
    // A reader reached only by dispatch tells no deleted row.
    bool RowDeleted(std::int32_t record) { return typed_ && typed_->ShpRowDeleted(record); }
    import::outside::ShapefileNotes Notes() { return typed_ ? typed_->ShpNotes() : import::outside::ShapefileNotes{}; }
    void Close() {
        if (typed_) return typed_->ShpClose();
        invoke(9, com::DISPATCH_METHOD, {});
    }

private:
    Variant invoke(com::DISPID id, std::uint16_t flags, std::vector<Variant> args) {
        Variant result;
        com::DispError error;
        const com::HRESULT hr = obj_->Invoke(id, flags, args, &result, &error);
        if (com::FAILED(hr))
            throw vb::Error(static_cast<std::int32_t>(hr.value), error.description.empty() ? com::hresultName(hr) : error.description);
        return result;
    }
    static std::int32_t integer(const Variant& v) {
        std::int32_t n = 0;
        com::variantTo(v, n);
        return n;
    }

    com::ComPtr<com::IDispatch> obj_;
    com::ComPtr<import::outside::IShapefileRecords> typed_;
    Variant xs_{com::SafeArray(com::VT_R8, 0)}, ys_{com::SafeArray(com::VT_R8, 0)}, vs_{com::SafeArray(com::VT_BSTR, 0)};
    std::vector<double> tx_, ty_;
    std::vector<std::string> tv_;
};

std::string shapeTypeName(std::int32_t t) {
    switch (t) {
        case 1: return "ポイント";
        case 3: return "ライン";
        case 5: return "ポリゴン";
        case 0: return "Null";
        case 8: return "MultiPoint";
        case 18: return "MultiPointZ";
        case 28: return "MultiPointM";
        case 31: return "MultiPatch";
        default: return std::to_string(t);
    }
}

// The records of one file that made no figure, told once the import ends.
struct SkippedRecords {
    std::string path;
    std::int32_t fileType = 0;
    int empty = 0;       // no points, or a line or polygon without parts
    int nonFinite = 0;   // a coordinate that is no finite number
    int unreadable = 0;  // its place in the .shx, or its length in the .shp, leads to no record
    std::vector<std::pair<std::int32_t, int>> otherTypes;  // records of a shape type not the file's
    int read = 0;        // records that became features
    bool any() const { return empty + nonFinite + unreadable > 0 || !otherTypes.empty(); }
    void otherType(std::int32_t t) {
        const auto it = std::find_if(otherTypes.begin(), otherTypes.end(), [&](const auto& o) { return o.first == t; });
        if (it == otherTypes.end()) otherTypes.emplace_back(t, 1);
        else ++it->second;
    }
    std::string text() const {
        std::vector<std::string> kinds;
        if (empty) kinds.push_back("点のないレコード " + std::to_string(empty) + " 件");
        for (const auto& [t, n] : otherTypes)
            kinds.push_back(shapeTypeName(fileType) + "のファイルにある" + shapeTypeName(t) + "のレコード " +
                            std::to_string(n) + " 件");
        if (nonFinite) kinds.push_back("座標が有限の数でないレコード " + std::to_string(nonFinite) + " 件");
        if (unreadable) kinds.push_back("読めないレコード " + std::to_string(unreadable) + " 件");
        std::string t = path + "\n";
        for (std::size_t k = 0; k < kinds.size(); ++k) t += (k ? "、" : "") + kinds[k];
        return t + "。読み込めたのは " + std::to_string(read) + " 件です。";
    }
};

// The first ten numbers, "、" between them, then the unit, and "など" when there are more.
std::string firstNumbers(const std::vector<std::int64_t>& numbers, const std::string& unit) {
    std::string t;
    for (std::size_t k = 0; k < numbers.size() && k < 10; ++k) t += (k ? "、" : "") + std::to_string(numbers[k]);
    return t + unit + (numbers.size() > 10 ? "など" : "");
}

// The companion (".dbf", ".shx") the reader looks for beside a shapefile, when neither
// spelling of it is there.
std::optional<fs::path> missingCompanion(const fs::path& shp, const std::string& extension) {
    std::error_code ec;
    fs::path lower = shp, upper = shp;
    lower.replace_extension(extension);
    upper.replace_extension(vb::UCase(extension));
    if (fs::exists(lower, ec) || fs::exists(upper, ec)) return std::nullopt;
    return lower;
}

// Why a .dbf beside the shapefile could not be read, for the user.
std::string attributeFault(const import::outside::ShapefileNotes& n) {
    using Fault = import::outside::ShapefileNotes::AttributeFault;
    const auto bytes = [](std::int64_t b) { return std::to_string(b) + " バイト"; };
    switch (n.attributeFault) {
        case Fault::cutInHeader:
            return n.attributeHeaderStated > n.attributeFileBytes
                       ? "見出しは " + bytes(n.attributeHeaderStated) + "ですが、ファイルは " + bytes(n.attributeFileBytes) + "で切れています。"
                       : "ファイルは " + bytes(n.attributeFileBytes) + "で、見出しの途中で切れています。";
        case Fault::noRowLength: return "見出しの行の長さが 0 バイトで、行を読めません。";
        case Fault::headerTooShort: return "見出しの長さが " + bytes(n.attributeHeaderStated) + "で、フィールドの定義を読めません。";
        case Fault::rowsFitNowhere:
            return "見出しの長さは " + bytes(n.attributeHeaderStated) + "、フィールドの定義は " + bytes(n.attributeFieldsEnd) +
                   "で終わっていて、どちらから読んでも行がファイルの長さ " + bytes(n.attributeFileBytes) + "に合いません。";
        case Fault::fieldsWiderThanRow:
            return "フィールドの幅の合計 " + bytes(n.fieldWidths) + "が行の長さ " + bytes(n.rowLength) + "に収まりません。";
        case Fault::refused: return "ファイルを読めません。";
        case Fault::none: break;
    }
    return {};
}

bool finite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

}  // namespace

bool ImportShapefile(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                     std::int32_t groupNo, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers) {
    std::unique_ptr<ShapeReader> reader;
    DrawingKept kept(map);
    try {
        InitDatumConverter();
        std::array<std::string, 5> codes;
        for (int k = 0; k < 5; ++k) codes[static_cast<std::size_t>(k)] = "SHP" + FourDigits(firstLayerNo + k);
        layers.assign(1, LayerEntry{});
        int last = -1;

        std::vector<fs::path> files;
        const bool folder = IsFolderPath(path);
        if (folder) {
            files = ListFolderFiles(path, "*.shp");
        } else {
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) throw ImportRefusal("ファイルが見つかりません。\n" + path);
            files.emplace_back(path);
        }

        reader = std::make_unique<ShapeReader>();
        DrawingOff off(map);
        ImportPump pump;
        std::array<std::int32_t, 9> nextId{};
        std::vector<std::string> unreadable;
        std::vector<SkippedRecords> skipped;
        std::vector<std::string> withoutAttributes;
        std::vector<std::string> unreadableAttributes;  // each file and why
        std::vector<std::string> readPast;  // what was read otherwise than the file says
        std::vector<double> x, y, z;
        std::vector<std::string> values;
        // Per layer entry: the columns of the table made for it (-1 when none was made)
        // and the statement its rows go through.
        std::array<std::ptrdiff_t, 5> columns;
        columns.fill(-1);
        std::array<std::unique_ptr<AttributeRowInsert>, 5> rowInserts;
        // A table made here takes its indexes back when the rows are in.
        std::array<std::optional<IndexesDeferred>, 5> deferred;
        for (const fs::path& file : files) {
            if (!reader->Open(file.string())) {
                reader->Close();
                // Without its index the set cannot be read: the missing file is named.
                const auto shx = missingCompanion(file, ".shx");
                if (!folder)
                    throw ImportRefusal("シェープファイルを開けません。\n" + file.string() +
                                        (shx ? "\n次の索引ファイルがありません。\n" + shx->string() : ""));
                unreadable.push_back(file.filename().string() +
                                     (shx ? "（索引ファイル " + shx->filename().string() + " がありません）" : ""));
                continue;
            }
            const std::int32_t shapeType = reader->ShapeType();
            const std::int32_t t = shapeType == 1 ? 1 : shapeType == 3 ? 2 : shapeType == 5 ? 3 : 0;
            if (t == 0) {
                reader->Close();
                throw ImportRefusal("このシェープファイルの図形の種類（" + shapeTypeName(shapeType) +
                                    "）は取り込めません。取り込めるのはポイント、ライン、ポリゴンです。\n" + file.string());
            }
            if (attributes)
                if (const auto dbf = missingCompanion(file, ".dbf")) withoutAttributes.push_back(dbf->string());
            int entry = -1;
            for (std::size_t i = 0; i < layers.size(); ++i)
                if (layers[i].Type == t) {
                    entry = static_cast<int>(i);
                    break;
                }
            const std::int32_t fields = reader->FieldCount();
            if (entry < 0) {
                entry = ++last;
                if (entry >= static_cast<int>(layers.size())) layers.resize(static_cast<std::size_t>(entry) + 1);
                layers[static_cast<std::size_t>(entry)].Code = codes[static_cast<std::size_t>(t - 1)];
                layers[static_cast<std::size_t>(entry)].Type = static_cast<std::int16_t>(t);
                if (attributes) {
                    std::vector<std::string> names;
                    if (fields > 0) names = reader->FieldNames(fields);
                    if (modFunc::CreateAttributeTable(db, layers[static_cast<std::size_t>(entry)].Code, names)) {
                        columns[static_cast<std::size_t>(entry)] = std::count_if(
                            names.begin(), names.end(), [](const std::string& n) { return !n.empty(); });
                        deferred[static_cast<std::size_t>(entry)].emplace(db, layers[static_cast<std::size_t>(entry)].Code);
                    }
                }
            }
            LayerEntry& e = layers[static_cast<std::size_t>(entry)];
            // A file whose fields are the table's columns writes its rows through one
            // statement; any other goes the general way, which refuses it as before.
            AttributeRowInsert* rowInsert = nullptr;
            if (attributes && fields > 0 && columns[static_cast<std::size_t>(entry)] == fields) {
                auto& made = rowInserts[static_cast<std::size_t>(entry)];
                if (!made) made = std::make_unique<AttributeRowInsert>(db, e.Code, static_cast<std::size_t>(fields));
                rowInsert = made.get();
            }
            values.assign(static_cast<std::size_t>(std::max(1, fields)), std::string());
            if (nextId[static_cast<std::size_t>(t)] == 0) {
                e.Index = static_cast<std::int16_t>(G::ImportLayerCounters[6] + 200);
                map.KvrAddLayer(e.Code, groupNo, t, e.Index);
                ++G::ImportLayerCounters[6];
            }
            const std::int32_t records = reader->RecordCount();
            // Records past the .dbf's last row take an empty row; rows past the last record
            // are read by none.
            const std::int64_t rows = reader->Notes().attributeRows;
            int rowless = 0;
            std::vector<std::int64_t> deletedRows;  // numbered from 1, as the rows' records
            SkippedRecords skips;
            skips.path = file.string();
            skips.fileType = shapeType;
            for (std::int32_t i = 0; i < records; ++i) {
                // A feature deleted in a dBASE editor keeps its bytes, flagged, until the
                // file is packed: it is left out with its figure.
                if (reader->RowDeleted(i)) {
                    deletedRows.push_back(std::int64_t(i) + 1);
                    continue;
                }
                const std::int32_t own = reader->RecordShapeType(i);
                if (own > 0 && own != shapeType) {
                    skips.otherType(own);
                    continue;
                }
                const std::int32_t p = reader->PointCount(i);
                if (p <= 0) {
                    ++(p < 0 ? skips.unreadable : skips.empty);
                    continue;
                }
                x.assign(static_cast<std::size_t>(p), 0.0);
                y.assign(static_cast<std::size_t>(p), 0.0);
                reader->ReadRecord(i, x, y, values);
                if (!finite(x) || !finite(y)) {
                    ++skips.nonFinite;
                    continue;
                }
                ++skips.read;
                if (i >= rows) ++rowless;
                for (std::size_t j = 0; j < x.size(); ++j) {
                    double px = 0, py = 0;
                    ConvertImportCoordinates(y[j], x[j], px, py);
                    x[j] = px;
                    y[j] = py;
                    pump.Tick();
                }
                z.assign(x.size(), 0.0);
                const std::int32_t id = map.KvrGetLayDatCnt(e.Code, groupNo) + 1;
                nextId[static_cast<std::size_t>(t)] = id;
                // A figure of the map is one unbroken line: the parts of a line record are
                // figures of the record's one id, sharing its one row.
                const std::vector<std::int32_t> starts =
                    t == 2 ? reader->PartStarts(i) : std::vector<std::int32_t>{0};
                for (std::size_t k = 0; k < starts.size(); ++k) {
                    const auto from = static_cast<std::size_t>(std::clamp<std::int32_t>(starts[k], 0, p));
                    const auto to = k + 1 < starts.size()
                                        ? static_cast<std::size_t>(std::clamp<std::int32_t>(starts[k + 1], 0, p))
                                        : x.size();
                    if (to <= from) continue;
                    const std::span<const double> px(x.data() + from, to - from), py(y.data() + from, to - from),
                        pz(z.data() + from, to - from);
                    map.KvrAddDatEx(e.Code, groupNo, id, 0, px, py, pz);
                }
                if (rowInsert) {
                    rowInsert->Insert(groupNo, id, values);
                } else if (attributes && fields != 0) {
                    std::vector<std::string> row(values.begin(), values.begin() + fields);
                    modAttribute::InsertAttributeRow(db, e.Code, groupNo, id, row);
                }
                if (pump.FeatureDone()) {
                    reader->Close();
                    return false;
                }
            }
            const import::outside::ShapefileNotes notes = reader->Notes();
            reader->Close();
            if (skips.any()) skipped.push_back(std::move(skips));
            if (notes.indexLengthsDisagreeing > 0)
                readPast.push_back(file.string() + "\n索引ファイル（.shx）の長さが .shp のレコードの長さと違うレコード " +
                                   std::to_string(notes.indexLengthsDisagreeing) + " 件は、.shp のレコードの長さで読みました。");
            if (notes.indexEntriesStated >= 0 && notes.indexEntriesStated < notes.indexEntriesHeld)
                readPast.push_back(file.string() + "\n索引ファイル（.shx）の見出しの件数は " +
                                   std::to_string(notes.indexEntriesStated) + " 件ですが、索引は " +
                                   std::to_string(notes.indexEntriesHeld) + " 件あり、そのすべてを読みました。");
            const std::int64_t found = notes.recoveredFromShp;
            if (notes.indexEntriesStated > notes.indexEntriesHeld) {
                const std::int64_t rest = notes.indexEntriesStated - notes.indexEntriesHeld;
                readPast.push_back(file.string() + "\n索引ファイル（.shx）は " + std::to_string(notes.indexEntriesStated) +
                                   " 件のうち " + std::to_string(notes.indexEntriesHeld) + " 件で終わっています。" +
                                   (found < rest ? "残る " + std::to_string(rest) + " 件のうち .shp から読めたのは " +
                                                       std::to_string(found) + " 件です。"
                                                 : "残る " + std::to_string(rest) + " 件は .shp から読みました。") +
                                   (found > rest ? ".shp にはその後にもレコードが " + std::to_string(found - rest) +
                                                       " 件あり、それも読みました。"
                                                 : ""));
            } else if (found > 0) {
                readPast.push_back(file.string() + "\n索引ファイル（.shx）にあるのは " + std::to_string(records - found) +
                                   " 件ですが、.shp には索引にないレコードが " + std::to_string(found) +
                                   " 件あり、.shp から読みました。");
            }
            if (!notes.entriesFoundInShp.empty())
                readPast.push_back(file.string() + "\n索引ファイル（.shx）の " + firstNumbers(notes.entriesFoundInShp, " 件目") +
                                   "が指す位置にはそのレコードがないため、.shp の中で同じ番号のレコードを見つけて読みました。");
            if (!notes.entriesFollowedInShp.empty())
                readPast.push_back(file.string() + "\n索引ファイル（.shx）の " + firstNumbers(notes.entriesFollowedInShp, " 件目") +
                                   "が指す位置にはそのレコードがなく、.shp のレコードの番号も 1 からの連番ではないため、"
                                   ".shp でその前のレコードに続くレコードを順に読みました。");
            if (attributes && notes.attributeFault != import::outside::ShapefileNotes::AttributeFault::none)
                unreadableAttributes.push_back(notes.attributeFile + "\n" + attributeFault(notes));
            else if (attributes && fields > 0 && notes.attributeFieldsEnd >= 0)
                readPast.push_back(file.string() + "\n属性ファイル（.dbf）の見出しの長さは " + std::to_string(notes.attributeHeaderStated) +
                                   " バイトですが、フィールドの定義は " + std::to_string(notes.attributeFieldsEnd) +
                                   " バイトで終わっています。行はその直後から読みました。");
            if (attributes && fields > 0 && notes.attributeRowsStated >= 0 && notes.attributeRowsStated != rows) {
                const std::string stated = "\n属性ファイル（.dbf）の見出しの行数は " + std::to_string(notes.attributeRowsStated) + " 行ですが、";
                if (notes.attributeRowsStated < rows)
                    readPast.push_back(file.string() + stated + "ファイルには " + std::to_string(rows) + " 行あり、そのすべてを読みました。");
                else
                    readPast.push_back(file.string() + stated + "ファイルにあるのは " + std::to_string(rows) + " 行" +
                                       (notes.attributeRowCut ? "で、" + std::to_string(rows + 1) + " 行目は途中で切れています。"
                                                              : std::string("です。")));
            }
            if (attributes && fields > 0 && rows >= 0 && rows != records) {
                std::string told = file.string() + "\n属性ファイル（.dbf）の行は " + std::to_string(rows) +
                                   " 行で、.shp のレコード " + std::to_string(records) + " 件";
                if (rows > records)
                    told += "より多くあります。図形のない属性 " + std::to_string(rows - records) + " 行は取り込みませんでした。";
                else
                    told += "に足りません。" + (rowless > 0 ? "属性の行がない図形 " + std::to_string(rowless) +
                                                                 " 件は、属性を空にして取り込みました。"
                                                           : std::string());
                readPast.push_back(std::move(told));
            }
            if (!deletedRows.empty())
                readPast.push_back(file.string() + "\n属性ファイル（.dbf）で削除の印（*）が付いた " +
                                   std::to_string(deletedRows.size()) + " 行（" + firstNumbers(deletedRows, " 行目") +
                                   "）は、その図形とともに取り込みませんでした。");
            if (!notes.unreadableCodePage.empty())
                readPast.push_back(file.string() + "\n属性ファイルのコードページ「" + notes.unreadableCodePage +
                                   "」は読めないため、属性を CP932 として読みました。");
        }
        // One box for each kind of what was kept back, naming the files.
        const auto tell = [](const std::string& heading, const std::vector<std::string>& items) {
            if (items.empty()) return;
            std::string list;
            for (const std::string& n : items) list += "\n" + n;
            ShowMessage(heading + list, ui::Exclamation, G::MainTitle);
        };
        tell("次のシェープファイルは開けなかったため取り込みませんでした。", unreadable);
        tell("次の属性ファイルがないため、図形だけを取り込みました。", withoutAttributes);
        tell("次の属性ファイルは読めないため、図形だけを取り込みました。", unreadableAttributes);
        std::vector<std::string> skippedTexts;
        for (const SkippedRecords& r : skipped) skippedTexts.push_back(r.text());
        tell("次のシェープファイルには取り込めなかったレコードがあります。", skippedTexts);
        tell("次のシェープファイルは、次のとおり読みました。", readPast);
        return true;
    } catch (const std::exception& e) {
        if (reader) {
            try {
                reader->Close();
            } catch (...) {
            }
        }
        ReportImportError(e);
        return false;
    }
}

void RegisterShapefileImport() {
    RegisterImportProcedure("ImportShapefile", [](ImportRequest& r) {
        if (!r.db) throw ImportRefusal("プロジェクトが開かれていません。");
        return ImportShapefile(r.map, r.path, r.attributes, *r.db, r.group, r.number, r.layers);
    });
}

}  // namespace dorn::modImport
