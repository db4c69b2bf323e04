/*
 * Reads the chosen files one after another through a converter reader and sorts their layers into
 * map layers by geometry type. ImportByConverter checks the request, then uses one reader and one
 * ConverterImport for the whole run, so the map layers, attribute tables and feature numbers carry
 * on from file to file. Within a file, output finds or makes the target layer, and texts or
 * records convert the points, add the features and write the rows. A user's abort travels up as
 * false after Term, while refusals travel as exceptions to TrappedImport.
 */
#include "app/import/modImportConverter.h"

#include <array>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/import/attribute_rows.h"
#include "app/import/converter_caller.h"
#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/startup/attribute_table.h"
#include "app/startup/main_services.h"
#include "common/dao/dao.h"
#include "common/text/filename.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;

// The comparison is exact, and an empty result is what makes ImportByConverter refuse the code.
std::string ConverterProgId(const std::string& format) {
    if (format == "SIMA") return "KelvraSm.KelvraCnvDm";
    if (format == "DXF") return "KelvraDXF.KelvraCnvDXF";
    if (format == "GAU") return "KelvraGau.KelvraCnvGau";
    if (format == "DNK" || format == "DNS" || format == "MIF") return "KelvraGmap.KelvraCnvGmap";
    return {};
}

namespace {

// A null result means that the kind cannot be imported from a folder. DNK and DNS share "*.txt",
// so a folder gives the same files for either code.
const char* folderPattern(const std::string& format) {
    if (format == "SIMA") return "*.sim";
    if (format == "DXF") return "*.dxf";
    if (format == "DNK" || format == "DNS") return "*.txt";
    if (format == "MIF") return "*.mif";
    return nullptr;
}

// Gives "c" for "a,b,c,d" and an empty string when there are fewer than two commas. If no third
// comma follows, find returns npos and the very large count makes substr run to the end.
std::string thirdField(const std::string& header) {
    std::size_t start = 0;
    for (int field = 0; field < 2; ++field) {
        const std::size_t comma = header.find(',', start);
        if (comma == std::string::npos) return {};
        start = comma + 1;
    }
    return header.substr(start, header.find(',', start) - start);
}

// MIF objects that the reader gives as two opposite corners.
bool isBoxObject(const std::string& code) {
    return text::equalsNoCase(code, "Rect") || text::equalsNoCase(code, "Roundrect");
}

// One map layer of the import: the entry of the new-layer list and its attribute table.
struct OutputLayer {
    int entry = -1;                 // index in the new-layer list; -1 until met
    bool added = false;             // KvrAddLayer done
    std::int32_t lastId = -1;       // -1: the group's count not yet read
    bool table = false;             // rows are written
    std::vector<std::size_t> kept;  // reader attribute positions that have a column
    // Stays null until the table is made; row may be called only when table is true.
    std::unique_ptr<AttributeRowInsert> rows;
};

class ConverterImport {
public:
    ConverterImport(mapcontrol::IKelvra4& map, const std::string& format, bool attributes, dao::Database& db,
                    std::int32_t group, std::int32_t firstLayerNo, std::vector<LayerEntry>& layers)
        : map_(map), format_(format), attributes_(attributes), db_(db), group_(group), layers_(layers) {
        // One code per geometry type, fixed in advance: with format "DXF" and first number 12,
        // type 1 gets DXF0012 and type 3 gets DXF0014, even if no layer of another type turns up.
        for (int k = 0; k < 5; ++k) codes_[k] = format + FourDigits(firstLayerNo + k);
        if (format == "SIMA") kind_ = Kind::Sima;
        else if (format == "DXF") kind_ = Kind::Dxf;
        else if (format == "GAU") kind_ = Kind::Gau;
        else if (format == "MIF") kind_ = Kind::Mif;
        else kind_ = Kind::LatLon;
    }

    // False when the user aborted.
    bool file(ConverterReader& reader, const std::string& path) {
        ReadWholeFile(reader, path, pump_);
        if (G::ImportAbortRequested) return abort(reader);  // pressed during the parse
        // A reader that reads its layers again from the file learns only now of a file
        // changed since it was read: what it adds to its unread records is told at the end.
        const std::string unreadAtRead = reader.GetFileUnread();
        const std::string site = kind_ == Kind::Sima ? thirdField(reader.GetHeaderFile()) : std::string();
        const std::int32_t count = reader.GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            // Sets the layer for the later reader calls that take no layer number, such as the
            // attribute names and the text positions.
            reader.SetCurLayerIndex(i);
            const std::int32_t t = reader.GetLayerType(i);
            // The type is used as an index into codes_ (t - 1) and outputs_ (t), so a value
            // outside 1 to 5 must stop here.
            if (t < 1 || t > 5) throw vb::Error(vb::InvalidCall, "レイヤ種別が正しくありません。(" + std::to_string(t) + ")");
            OutputLayer& out = output(reader, i, t);
            // Taken after output, whose push_back may move the vector's elements. Nothing below
            // adds an entry during this pass, so the reference stays valid.
            LayerEntry& entry = layers_[static_cast<std::size_t>(out.entry)];
            // Further reader layers of the same type, in this file or a later one, go into the map
            // layer already added.
            if (!out.added) {
                // A counter of 3 gives index 203, and the increment below gives the next new layer
                // 204.
                entry.Index = G::ImportLayerCounters[0] + 200;
                map_.KvrAddLayer(entry.Code, group_, t, entry.Index);
                ++G::ImportLayerCounters[0];
                out.added = true;
            }
            // Room for the layer's figures at once. Counted here, not all layers up front: a
            // reader that reads its layers again from the file would read each one twice.
            if (const std::int32_t n = t == 5 ? reader.GetLayerTextCount(i) : reader.GetLayerDataCount(i); n > 0)
                map_.KvrReserveDat(entry.Code, group_, n);
            // A false result comes only from an abort, where the reader has already been
            // terminated.
            if (t == 5 ? !texts(reader, i, out, entry.Code) : !records(reader, i, t, out, entry.Code, site)) return false;
            // Read in order: what the reader holds of this layer can go while the map fills.
            reader.DropLayersBefore(i + 1);
        }
        if (const std::string unread = reader.GetFileUnread(); unread != unreadAtRead)
            ShowMessage(UnreadMessage(path, unread), ui::Exclamation, G::MainTitle);
        return true;
    }

private:
    enum class Kind { Sima, Dxf, Gau, Mif, LatLon };

    // Brings the reader's two values into the order the converters expect, north or latitude
    // first. SIMA, DNK and DNS already come that way; the other kinds come east first and are
    // swapped. GAU figures are also divided by 1000, so 12345678 becomes 12345.678. MIF alone
    // takes the route that also accepts latitude/longitude and UTM data.
    void convert(double rx, double ry, double& x, double& y) {
        switch (kind_) {
            case Kind::Sima: return ConvertFileCoordinates(rx, ry, x, y);
            case Kind::Dxf: return ConvertFileCoordinates(ry, rx, x, y);
            case Kind::Gau: return ConvertFileCoordinates(ry / 1000, rx / 1000, x, y);
            case Kind::Mif: return ConvertImportCoordinates(ry, rx, x, y);
            case Kind::LatLon: return ConvertLatLonToProject(rx, ry, x, y);
        }
    }

    // Finds the map layer for type t, or enters it in the list on first meeting. The first one
    // fills the blank entry 0 and later ones are appended: types 3, 1, 3 give entry 0 for type 3
    // and entry 1 for type 1, and the third reader layer reuses entry 0.
    OutputLayer& output(ConverterReader& reader, std::int32_t i, std::int32_t t) {
        OutputLayer& out = outputs_[static_cast<std::size_t>(t)];
        if (out.entry >= 0) return out;
        LayerEntry e;
        e.Code = codes_[static_cast<std::size_t>(t - 1)];
        e.Type = static_cast<std::int16_t>(t);
        if (!placed_) {
            layers_[0] = e;
            out.entry = 0;
            placed_ = true;
        } else {
            layers_.push_back(e);
            out.entry = static_cast<int>(layers_.size()) - 1;
        }
        // The columns are settled by the first reader layer of the type; later layers write into
        // the same table by position. Text layers get no table.
        if (attributes_ && t != 5) table(reader, i, out, e.Code);
        return out;
    }

    void table(ConverterReader& reader, std::int32_t i, OutputLayer& out, const std::string& code) {
        const std::int32_t count = reader.GetLayerAttributeCount(i);
        std::vector<std::string> names;
        switch (kind_) {
            case Kind::Sima:
                // The site name comes from the file header, not from the reader's attributes, so
                // reader attribute k sits at position k + 1. row puts its values in the same
                // order.
                names.push_back("現場名");
                for (std::int32_t k = 0; k < count; ++k) names.push_back(reader.GetLayerAttributeName(k));
                break;
            case Kind::Mif:
                if (count <= 0) return;
                for (std::int32_t k = 0; k < count; ++k) names.push_back(reader.GetLayerAttributeName(k));
                break;
            case Kind::LatLon:
                // The fixed names fit only these attribute counts. With another count no table is
                // made, and the features are imported without rows.
                if (format_ == "DNK" && count == 11)
                    names = {"点番号", "点名称", "標高", "ジオイド高", "等級", "縮尺係数", "真北方向角", "柱石長", "埋表形式", "標識", "標識番号"};
                else if (format_ == "DNS" && count == 5)
                    names = {"成果の種類", "点番号", "点名称", "平均標高", "等級"};
                else
                    return;
                break;
            case Kind::Dxf:
            case Kind::Gau:
                return;
        }
        const bool created = modFunc::CreateAttributeTable(db_, code, names);
        // A false result is tolerated if the table exists all the same; rows are then added to
        // that table.
        if (!created && !db_.TableExists("A_" + code)) throw AlreadyReported{};
        out.table = true;
        // An empty name makes no column: its values have nowhere to go.
        for (std::size_t k = 0; k < names.size(); ++k)
            if (!names[k].empty()) out.kept.push_back(k);
        // The column count is that of the kept names, so kept has to be filled first.
        out.rows = std::make_unique<AttributeRowInsert>(db_, code, out.kept.size());
    }

    // The count is read from the map once per layer and then carried on here: with 7 features
    // present, the next ones get 8 and 9. Nothing else may add features to this layer and group
    // during the import, or numbers would clash.
    std::int32_t nextId(OutputLayer& out, const std::string& code) {
        if (out.lastId < 0) out.lastId = map_.KvrGetLayDatCnt(code, group_);
        return ++out.lastId;
    }

    bool texts(ConverterReader& reader, std::int32_t i, OutputLayer& out, const std::string& code) {
        const std::int32_t n = reader.GetLayerTextCount(i);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t id = nextId(out, code);
            double x = 0, y = 0;
            convert(reader.GetDataTextX(k), reader.GetDataTextY(k), x, y);
            x_.assign(1, x);
            y_.assign(1, y);
            z_.assign(1, 0.0);
            // The feature is added before its string, which is attached by the same code, group
            // and id.
            map_.KvrAddDatEx(code, group_, id, 0, x_, y_, z_);
            map_.KvrSetDatString(code, group_, id, x, y, reader.GetDataTextInfo(k));
            if (kind_ == Kind::Dxf) place(reader, k, code, id);
            if (pump_.FeatureDone()) return abort(reader);
        }
        return true;
    }

    // A drawing's text stands on its point as the drawing aligns and turns it; the rest of
    // the label's style stays as the label was made.
    void place(ConverterReader& reader, std::int32_t k, const std::string& code, std::int32_t id) {
        const std::optional<std::int32_t> anchor = reader.GetDataTextCurBPoint(k);
        const std::optional<double> angle = reader.GetDataTextAngle(k);
        // With neither value given the label keeps its style. With just one, the other is filled
        // from a default label below, because the style call takes the complete set.
        if (!anchor && !angle) return;
        const mapcontrol::CDatumTextLabel made;
        map_.KvrSetStrStyle(code, group_, id, made.fontName, made.size, made.style, anchor.value_or(made.pos),
                            angle.value_or(made.angle), made.fill != 0, made.underline != 0, made.strike != 0,
                            made.foreColor, made.backColor);
    }

    bool records(ConverterReader& reader, std::int32_t i, std::int32_t t, OutputLayer& out, const std::string& code,
                 const std::string& site) {
        const std::int32_t n = reader.GetLayerDataCount(i);
        // Stays 0 when there is no table, so the reader is not asked for attributes nobody stores.
        const std::int32_t attrCount = out.table ? reader.GetLayerAttributeCount(i) : 0;
        const bool box = kind_ == Kind::Mif && t == 3 && isBoxObject(reader.GetLayerCode(i));
        for (std::int32_t d = 0; d < n; ++d) {
            // The record getters below take no record number and work on the one selected here.
            reader.SetCurDataIndex(d);
            bool feature = false;
            if (t == 4) {
                double x = 0, y = 0;
                convert(reader.GetDataMidX(), reader.GetDataMidY(), x, y);
                const double r = reader.GetDataMidR();
                x_.assign(1, x);
                y_.assign(1, y);
                // The radius travels in z. For GAU it needs the same division as the centre, which
                // convert has already scaled: 2500 becomes 2.5.
                z_.assign(1, kind_ == Kind::Gau ? r / 1000 : r);
                feature = true;
            } else if (box && reader.GetDataXyCount() == 2) {
                // The reader gives a rectangle by two opposite corners; the map needs its outline.
                const double x1 = reader.GetDataX(0), y1 = reader.GetDataY(0);
                const double x2 = reader.GetDataX(1), y2 = reader.GetDataY(1);
                // The corners run round the box: (0,0) and (4,2) give (0,0), (4,0), (4,2), (0,2).
                // They are completed in the file's coordinates and converted one by one, since the
                // box need not lie parallel to the axes after conversion.
                const double corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
                x_.resize(4);
                y_.resize(4);
                for (std::size_t j = 0; j < 4; ++j) convert(corners[j][0], corners[j][1], x_[j], y_[j]);
                WritePolygonAsOneRing(x_, y_);
                // Sized from x_ after the ring is written, because that call may change the number
                // of points.
                z_.assign(x_.size(), 0.0);
                feature = true;
            } else if (const std::int32_t m = reader.GetDataXyCount(); m > 0) {
                x_.resize(static_cast<std::size_t>(m));
                y_.resize(static_cast<std::size_t>(m));
                for (std::int32_t j = 0; j < m; ++j) {
                    convert(reader.GetDataX(j), reader.GetDataY(j), x_[static_cast<std::size_t>(j)],
                            y_[static_cast<std::size_t>(j)]);
                    pump_.Tick();
                }
                // A lot is one ring; the other readers write their rings in turn.
                if (t == 3 && kind_ == Kind::Sima) WritePolygonAsOneRing(x_, y_);
                else if (t == 3) WritePolygonAsRead(x_, y_);
                z_.assign(x_.size(), 0.0);
                feature = true;
            }
            // A record without points gets no number, no feature and no row, but still counts in
            // the pump below.
            if (feature) {
                const std::int32_t id = nextId(out, code);
                map_.KvrAddDatEx(code, group_, id, 0, x_, y_, z_);
                if (out.table) row(reader, out, id, attrCount, site);
            }
            if (pump_.FeatureDone()) return abort(reader);
        }
        return true;
    }

    void row(ConverterReader& reader, const OutputLayer& out, std::int32_t id,
             std::int32_t attrCount, const std::string& site) {
        // Reader values in the order of the names the table was made from.
        values_.clear();
        if (kind_ == Kind::Sima) values_.push_back(site);
        for (std::int32_t k = 0; k < attrCount; ++k) values_.push_back(reader.GetDataAttribute(k));
        row_.clear();
        // With names "a", "", "c", kept is {0, 2}, so the first and third values are stored. A
        // layer with fewer attributes than the table gives empty strings, and surplus values are
        // left out.
        for (std::size_t k : out.kept) row_.push_back(k < values_.size() ? values_[k] : std::string());
        out.rows->Insert(group_, id, row_);
    }

    bool abort(ConverterReader& reader) {
        reader.Term();
        return false;
    }

    mapcontrol::IKelvra4& map_;
    std::string format_;
    Kind kind_;
    bool attributes_;
    dao::Database& db_;
    std::int32_t group_;
    std::vector<LayerEntry>& layers_;
    std::array<std::string, 5> codes_;
    // Indexed directly by geometry type 1 to 5, so slot 0 is unused.
    std::array<OutputLayer, 6> outputs_;
    bool placed_ = false;
    ImportPump pump_;
    // Scratch buffers reused from feature to feature; each user sets their size before the map
    // reads them.
    std::vector<double> x_, y_, z_;
    std::vector<std::string> values_, row_;
};

}  // namespace

bool ImportByConverter(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                       bool attributes, dao::Database& db, std::int32_t groupNo, std::int32_t firstLayerNo,
                       std::vector<LayerEntry>& layers) {
    return TrappedImport(map, [&]() -> bool {
        // Comes first so that a missing shift grid stops the import before a reader is made or the
        // map is touched.
        InitDatumConverter();
        layers.assign(1, LayerEntry{});
        const std::string progId = ConverterProgId(format);
        if (progId.empty()) throw ImportRefusal("このフォーマットには対応していません。");
        std::vector<fs::path> files;
        if (IsFolderPath(path)) {
            const char* pattern = folderPattern(format);
            if (!pattern) throw ImportRefusal("このフォーマットはフォルダを指定して取り込めません。");
            files = ListFolderFiles(path, pattern);
        } else {
            // With an error code, a path that cannot be examined gives false instead of throwing,
            // and so ends in the same refusal.
            std::error_code ec;
            if (!fs::is_regular_file(path, ec)) throw ImportRefusal("ファイルが見つかりません。\n" + path);
            files.emplace_back(path);
        }
        ConverterReader reader(progId);
        DrawingOff off(map);
        // Made once, outside the loop: a new one per file would add the same layer codes again.
        ConverterImport import(map, format, attributes, db, groupNo, firstLayerNo, layers);
        for (const fs::path& file : files)
            if (!import.file(reader, file.string())) return false;
        return true;
    });
}

}  // namespace dorn::modImport
