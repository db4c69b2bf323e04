/*
 * Brings G-XML and SIMA-DM files into map layers of one group. A single GXmlSimaDmImport lives
 * through the whole call, so reader layers with the same key in different files end in the same
 * map layer, layer record and id count, while each file is read by a new reader. For each reader
 * layer the map layer is found or made first, then the attribute columns are settled, then the
 * elements are added. That order matters, because the row code uses the column choice left by the
 * latest prepareRows.
 */
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>

#include "app/import/attribute_rows.h"
#include "app/import/converter_caller.h"
#include "app/import/formats/format_imports.h"
#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/attributes/modAttribute.h"
#include "app/startup/attribute_table.h"
#include "common/dao/dao.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;

namespace {

// One map layer of the call, shared by every reader layer of its key.
struct OutLayer {
    // An index into the layer list and not a pointer, because the list grows with push_back and
    // may move its records.
    std::size_t entry = 0;
    // The last data id given out; -1 means the map has not yet been asked how many data the layer
    // holds.
    std::int32_t lastId = -1;
    // While this is false, prepareRows tries again with the next reader layer of the same key.
    bool table = false;
    std::vector<std::string> columns;  // the table's columns, in order
    // Made for the column count of the first layout, so only rows of that layout go through it;
    // rows of a wider layout are added by name.
    std::unique_ptr<AttributeRowInsert> rows;
};

// A text with every CR LF as one blank.
std::string oneLine(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    // The look at the next character stays inside the text. "A", CR, LF, "B" becomes "A B", while
    // a CR or LF on its own is kept as it is.
    for (std::size_t k = 0; k < s.size(); ++k) {
        if (s[k] == '\r' && k + 1 < s.size() && s[k + 1] == '\n') {
            out += ' ';
            ++k;
        } else {
            out += s[k];
        }
    }
    return out;
}

// Holds references to the map, the database and the caller's layer list, so all three must outlive
// it. The layers made and the first column layouts are kept from file to file; the zone flag and
// the column choice are set anew.
class GXmlSimaDmImport {
public:
    // attributes_ is worked out from gxml_, which is initialized first because it is declared
    // first; keep the fields in that order. SIMA-DM thus never gets attribute tables, whatever the
    // caller asks for.
    GXmlSimaDmImport(mapcontrol::IKelvra4& map, const std::string& format, bool attributes, dao::Database& db,
                     std::int32_t group, std::int32_t offset, std::vector<LayerEntry>& layers)
        : map_(map), gxml_(format == "GXML"), format_(format), attributes_(attributes && gxml_), db_(db),
          group_(group), offset_(offset), layers_(layers) {}

    // False when the user aborted.
    bool file(ConverterReader& reader, const std::string& path) {
        ReadWholeFile(reader, path, pump_);
        // Cleared for each file, or a plane file after one in latitude and longitude would be
        // converted as degrees.
        latLon_ = false;
        if (gxml_) {
            // A plane zone becomes the import's zone; latitude and longitude (20) keep it, so
            // that a later file of the folder without a reference is not read as zone 20.
            const std::int32_t xy = reader.GetFileXyType();
            if (xy >= 1 && xy <= 19) G::ImportCoordType = static_cast<std::int16_t>(xy);
            latLon_ = xy == 20;
            G::ImportDatumIsWorld = reader.GetCoordTypeWJ() == 0 ? 1 : 0;
        }
        // Run after the zone and datum flag are set, since each G-XML file may have changed them.
        InitDatumConverter();

        const std::int32_t count = reader.GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            // The layer must be made current first: calls such as GetDataTextX and SetCurDataIndex
            // take no layer number.
            reader.SetCurLayerIndex(i);
            const std::int32_t t = reader.GetLayerType(i);
            OutLayer& out = layer(reader, i, t);
            const std::string code = layers_[out.entry].Code;
            if (attributes_) prepareRows(reader, i, out, code);
            if (t == 5 ? !texts(reader, i, out, code) : !records(reader, i, t, out, code)) {
                reader.Term();
                return false;
            }
        }
        reader.Term();
        return true;
    }

private:
    // G-XML positions are passed on with their two values swapped, SIMA-DM ones in the order read.
    // A G-XML position read as (a, b) reaches the converter as (b, a), for plane zones and for
    // latitude and longitude alike.
    void convert(double rx, double ry, double& x, double& y) const {
        if (!gxml_) return ConvertFileCoordinates(rx, ry, x, y);
        if (latLon_) return ConvertLatLonToProject(ry, rx, x, y);
        ConvertFileCoordinates(ry, rx, x, y);
    }

    // Finds the map layer of a reader layer or makes it. The reference returned points into a
    // std::map, whose entries do not move, so it stays valid when more layers are added.
    OutLayer& layer(ConverterReader& reader, std::int32_t i, std::int32_t t) {
        const std::string name = reader.GetLayerName(i);
        // Layers of one name and type are one layer across the files; SIMA-DM names may
        // repeat ("未定義レイヤ"), so its layer code is part of the key.
        const Key key{gxml_ ? std::string() : reader.GetLayerCode(i), name, t};
        if (const auto found = byKey_.find(key); found != byKey_.end()) return found->second;
        LayerEntry e;
        // The new key is not in byKey_ yet, so its size is the number of layers made before: with
        // an offset of 10 the third new layer gets number 12.
        e.Code = format_ + FourDigits(offset_ + static_cast<std::int32_t>(byKey_.size()));
        e.Name = name;
        e.Type = static_cast<std::int16_t>(t);
        e.Draw = true;
        if (gxml_) {
            const auto info = [&](std::int32_t k) { return reader.GetLayerInfo(i, k); };
            // Infos 1, 2 and 3 go to the low, middle and high byte: 255, 128 and 0 give 255 + 128
            // * 256 = 33023. The masks keep a larger value from spilling into the next byte.
            e.Color = (info(1) & 255) | ((info(2) & 255) << 8) | ((info(3) & 255) << 16);
            // Info 4 is the style of a type 2 layer, but the PgnStyle of a type 3 layer, whose
            // style comes from info 5.
            if (t == 2) e.Style = static_cast<std::int16_t>(info(4));
            if (t == 3) {
                e.Style = static_cast<std::int16_t>(info(5));
                if (e.Style == 7) {  // no face pattern: the layer starts hidden
                    e.Style = 0;
                    e.Draw = false;
                }
                e.PgnStyle = static_cast<std::int16_t>(info(4));
            }
        }
        // The counter is global and not reset here, so numbering goes on from where it stands: at
        // 3, the next two layers get 203 and 204.
        e.Index = 200 + G::ImportLayerCounters[1];
        ++G::ImportLayerCounters[1];
        map_.KvrAddLayer(e.Code, group_, t, e.Index);
        // The first layer takes the empty entry the list starts with.
        if (byKey_.empty()) layers_.assign(1, e);
        else layers_.push_back(e);
        // Inserted only after the test for an empty byKey_ above; inserted earlier, the first
        // layer would be appended behind the blank entry instead of replacing it.
        OutLayer& out = byKey_[key];
        out.entry = layers_.size() - 1;
        return out;
    }

    // The attribute table of the layer from the first reader layer that has attributes;
    // a later one with other names widens it.
    void prepareRows(ConverterReader& reader, std::int32_t i, OutLayer& out, const std::string& code) {
        // There are three outcomes: a new table with the first layout, the first layout used
        // again, or a table widened for other names. The result lies in names_, kept_ and byName_
        // and holds only until the next reader layer.
        const std::int32_t n = reader.GetLayerAttributeCount(i);
        names_.clear();
        for (std::int32_t j = 0; j < n; ++j) names_.push_back(reader.GetLayerAttributeName(j));
        byName_ = false;
        if (!out.table) {
            layers_[out.entry].HasAttrTable = n > 0;
            if (n <= 0) return;
            // The table call gets a copy, because the names as read are needed below for
            // comparison with later files. Entries that are empty after the call get no column.
            std::vector<std::string> cleaned = names_;
            if (!modFunc::CreateAttributeTable(db_, code, cleaned) && !db_.TableExists("A_" + code))
                throw ImportRefusal("属性テーブルを作成できません。(A_" + code + ")");
            out.table = true;
            layers_[out.entry].HasAttrTable = true;
            kept_.clear();
            // Names "a", "" and "c" give the columns a and c and kept_ = 0, 2, so row() takes the
            // first and third value of each element.
            for (std::size_t k = 0; k < cleaned.size(); ++k)
                if (!cleaned[k].empty()) {
                    out.columns.push_back(cleaned[k]);
                    kept_.push_back(k);
                }
            out.rows = std::make_unique<AttributeRowInsert>(db_, code, out.columns.size());
            firstKept_[code] = kept_;
            firstNames_[code] = names_;
            return;
        }
        if (n <= 0) return;
        // kept_ has to be fetched back, since another layer may have overwritten it since this
        // code's first reader layer.
        if (names_ == firstNames_[code]) {
            kept_ = firstKept_[code];
            return;
        }
        std::vector<std::string> wider = names_;
        if (!modFunc::AddMissingAttributeFields(db_, code, wider))
            throw ImportRefusal("属性テーブルに項目を追加できません。(A_" + code + ")");
        // firstNames_ stays as it was, so a later file with this same wider layout comes through
        // here again.
        names_ = wider;
        byName_ = true;
    }

    // The first call starts from the count the map reports, and later ones only add one. A layer
    // with 5 data goes on with id 6, and an empty one starts with id 1.
    std::int32_t nextId(OutLayer& out, const std::string& code) {
        if (out.lastId < 0) out.lastId = map_.KvrGetLayDatCnt(code, group_);
        return ++out.lastId;
    }

    bool texts(ConverterReader& reader, std::int32_t i, OutLayer& out, const std::string& code) {
        const std::int32_t n = reader.GetLayerTextCount(i);
        for (std::int32_t j = 0; j < n; ++j) {
            if (G::ImportAbortRequested) return false;
            double x = 0, y = 0;
            convert(reader.GetDataTextX(j), reader.GetDataTextY(j), x, y);
            const std::int32_t id = nextId(out, code);
            x_.assign(1, x);
            y_.assign(1, y);
            z_.assign(1, 0.0);
            // A text is a datum of one point; the datum has to exist before its string can be set
            // under the same id.
            map_.KvrAddDatEx(code, group_, id, 0, x_, y_, z_);
            map_.KvrSetDatString(code, group_, id, x, y, oneLine(reader.GetDataTextInfo(j)));
            if (pump_.FeatureDone()) return false;
        }
        return true;
    }

    bool records(ConverterReader& reader, std::int32_t i, std::int32_t t, OutLayer& out, const std::string& code) {
        const std::int32_t n = reader.GetLayerDataCount(i);
        // Taken from this reader layer and not from the table: a later layer without attributes
        // adds its elements without rows even though the table exists.
        const std::int32_t attrs = out.table ? reader.GetLayerAttributeCount(i) : 0;
        for (std::int32_t d = 0; d < n; ++d) {
            if (G::ImportAbortRequested) return false;
            reader.SetCurDataIndex(d);
            std::int32_t m = reader.GetDataXyCount();
            // A SIMA-DM point element may carry its position in its header alone.
            const bool headerPoint = !gxml_ && t == 1 && m == 0;
            // Counting the header position as one point sends it through the ordinary loop, which
            // asks for point 0. Other elements without points are passed over and use up no id.
            if (headerPoint) m = 1;
            if (m > 0) {
                if (t == 4) {
                    double x = 0, y = 0;
                    convert(reader.GetDataMidX(), reader.GetDataMidY(), x, y);
                    x_.assign(1, x);
                    y_.assign(1, y);
                    // A type 4 element is stored as one converted point with this value,
                    // unconverted, in the z place; the other types get 0 there.
                    z_.assign(1, reader.GetDataMidR());
                } else {
                    // The arrays are shared by all elements, so they must be cut or grown to
                    // exactly m, or points of a longer element before would remain.
                    x_.resize(static_cast<std::size_t>(m));
                    y_.resize(static_cast<std::size_t>(m));
                    for (std::int32_t p = 0; p < m; ++p) {
                        convert(reader.GetDataX(p), reader.GetDataY(p), x_[static_cast<std::size_t>(p)],
                                y_[static_cast<std::size_t>(p)]);
                        pump_.Tick();
                    }
                    // A polygon is its outer boundary, an element one ring.
                    if (t == 3) WritePolygonAsOneRing(x_, y_);
                    // Sized from x_ and not from m, so that the three arrays agree whatever length
                    // the ring step leaves.
                    z_.assign(x_.size(), 0.0);
                }
                const std::int32_t id = nextId(out, code);
                map_.KvrAddDatEx(code, group_, id, 0, x_, y_, z_);
                if (out.table && attrs > 0) row(reader, out, code, id, attrs);
            }
            if (pump_.FeatureDone()) return false;
        }
        return true;
    }

    void row(ConverterReader& reader, OutLayer& out, const std::string& code, std::int32_t id, std::int32_t attrs) {
        values_.clear();
        for (std::int32_t k = 0; k < attrs; ++k) values_.push_back(reader.GetDataAttribute(k));
        if (byName_) {
            // Names and values are dropped together: "a", "", "c" with the values 1, 2, 3 give a =
            // 1 and c = 3. A value that is not there becomes an empty text.
            std::vector<std::string> names;
            row_.clear();
            for (std::size_t k = 0; k < names_.size(); ++k)
                if (!names_[k].empty()) {
                    names.push_back(names_[k]);
                    row_.push_back(k < values_.size() ? values_[k] : std::string());
                }
            modAttribute::AddAttributeRowByName(db_, code, group_, id, row_, names);
            return;
        }
        row_.clear();
        // kept_ follows the order of the table's columns, so the row has exactly the number of
        // values the insert was made for.
        for (std::size_t k : kept_) row_.push_back(k < values_.size() ? values_[k] : std::string());
        out.rows->Insert(group_, id, row_);
    }

    using Key = std::tuple<std::string, std::string, std::int32_t>;
    mapcontrol::IKelvra4& map_;
    bool gxml_;
    std::string format_;
    bool attributes_;
    dao::Database& db_;
    std::int32_t group_;
    std::int32_t offset_;
    std::vector<LayerEntry>& layers_;
    bool latLon_ = false;
    // Its size also supplies the next code number, so entries must not be removed during a call.
    std::map<Key, OutLayer> byKey_;
    // This and the next map are keyed by layer code and remember the layout of the reader layer
    // that made the table.
    std::map<std::string, std::vector<std::size_t>> firstKept_;
    std::map<std::string, std::vector<std::string>> firstNames_;
    // The attribute names of the reader layer at hand; after a widening, the names as
    // AddMissingAttributeFields left them.
    std::vector<std::string> names_;
    std::vector<std::size_t> kept_;
    bool byName_ = false;
    ImportPump pump_;
    std::vector<double> x_, y_, z_;
    std::vector<std::string> values_, row_;
};

}  // namespace

bool ImportGXmlOrSimaDm(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                        bool attributes, dao::Database& db, std::int32_t groupNo, std::int32_t codeOffset,
                        std::vector<LayerEntry>& layers) {
    return TrappedImport(map, [&]() -> bool {
        // Done before the format is checked, so the caller has one blank entry even when the call
        // is refused.
        layers.assign(1, LayerEntry{});
        if (format != "GXML" && format != "SIMADM") return false;
        InitDatumConverter();
        std::vector<fs::path> files;
        if (IsFolderPath(path)) {
            files = ListFolderFiles(path, format == "GXML" ? "*.xml" : "*.dm*");
        } else {
            std::error_code ec;
            // With the error code an unreadable path counts as no file instead of raising a
            // filesystem exception.
            if (!fs::is_regular_file(path, ec)) throw ImportRefusal("ファイルが見つかりません。\n" + path);
            files.emplace_back(path);
        }
        // A folder without matching files is a success, and the list keeps its blank entry.
        if (files.empty()) return true;
        DrawingOff off(map);
        GXmlSimaDmImport import(map, format, attributes, db, groupNo, codeOffset, layers);
        for (const fs::path& file : files) {
            // A reader of its own for each file: the G-XML reader keeps every layer it has
            // read for its whole life, so one reader would serve the first file again.
            ConverterReader reader(format == "GXML" ? "KelvraGXml.KelvraCnvGXml" : "KelvraSimaDm.KelvraCnvSimaDm");
            // False means the user aborted; the files after this one are not opened.
            if (!import.file(reader, file.string())) return false;
        }
        return true;
    });
}

}  // namespace dorn::modImport
