/*
 * Writes a layer as a coordinate CSV or as a shapefile, and turns typed coordinates into stored
 * ones. Both exports walk the figures of groups 0 to ProjMaxGroupNo with a FeatureCursor and share
 * the test of which figures go out. The shapefile export first gathers figures into features, then
 * takes each feature's points from the map and its values from AttributeRows, and hands them to
 * shputil::Export as one record. That writer needs its type and fields before CreateFile, and
 * Close after the last record.
 */
#include "app/attributes/export/modExport.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "app/attributes/csv_text.h"
#include "app/analysis/geos/geos_wrap.h"
#include "app/attributes/export/shapefile/shp_export.h"
#include "app/mainwindow/editpt/modEditPt.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/startup/modGlobal.h"
#include "mapcontrol/view/control/feature_cursor.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/text/cp932.h"
#include "common/ui/output_file.h"
#include "common/vb/format.h"
#include "common/vb/numbers.h"
#include "common/vb/strings.h"
#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn::modExport {

namespace {

namespace G = modGlobal;
namespace fs = std::filesystem;

// Stored x is (longitude - 100) x 80000 and stored y is latitude x 120000: x 3200000 is 140
// degrees and y 4200000 is 35 degrees.
constexpr double kLonScale = 80000.0;
constexpr double kLatScale = 120000.0;
// Equal to the width of the text fields that ExportLayerShapefile adds, so a value cut here fits
// its field.
constexpr std::size_t kValueBytes = 64;

std::string cp932(const std::string& utf8) {
    auto bytes = text::utf8ToCp932(utf8);
    // Throws instead of writing a substitute character; in the CSV export this comes before the
    // commit, so the earlier file stays.
    if (!bytes) throw std::runtime_error("CSV ファイルに書けない文字があります（" + utf8 + "）。");
    return *bytes;
}

// The figure at the cursor as the exports take it: false for one the export passes over
// (no info, or not selected when only the selection goes out).
bool exported(mapcontrol::FeatureCursor& f, bool selectedOnly) {
    return f.readFigure() && (!selectedOnly || f.active() != 0);
}

// The points of the figure at the cursor; throws when the control does not give them.
void exportedPoints(mapcontrol::FeatureCursor& f, std::vector<double>& x, std::vector<double>& y) {
    if (!f.readPoints(x, y)) throw std::runtime_error("図形の座標を読めません。");
}

// A feature as the shapefile takes it: every exported figure of one id of one group, in
// the group's order.
struct ShapeFeature {
    struct Figure {
        // The figure's place in its group, by which its points are fetched later, and its number
        // of points.
        std::int32_t place, count;
    };
    std::int32_t group, id;
    std::vector<Figure> figures;
};

// The layer's features in the order of their first figures; an id's figures need not stand
// together in their group.
std::vector<ShapeFeature> shapeFeatures(mapcontrol::IKelvra4& map, const std::string& code, bool selectedOnly) {
    std::vector<ShapeFeature> out;
    std::unordered_map<std::int32_t, std::size_t> inGroup;  // id -> its feature, for the group at hand
    // No group has this number, so the first figure sets the group at hand.
    std::int32_t group = -1;
    for (mapcontrol::FeatureCursor f(map, code, 0, G::ProjMaxGroupNo); f.next();) {
        if (!exported(f, selectedOnly)) continue;
        if (f.group() != group) {
            group = f.group();
            inGroup.clear();
        }
        // out.size() is the place a new feature will take; an id already seen keeps its own. Ids
        // 5, 7, 5 in one group give two features, 5 with two figures and then 7 with one. The same
        // id in another group is a separate feature, because the table was cleared.
        const auto [it, added] = inGroup.try_emplace(f.id(), out.size());
        if (added) out.push_back({f.group(), f.id(), {}});
        // A negative count becomes 0, since the export later adds the counts up as unsigned sizes.
        out[it->second].figures.push_back({f.index(), std::max(f.count(), 0)});
    }
    return out;
}

}  // namespace

std::string CoordinateText(double v) { return vb::CStr(v); }

// 35.5 degrees, stored as 4260000, comes out as 353000.
double PackedLatitude(double storedY) { return vb::Val(modMeasure::FormatDms(storedY / kLatScale)); }
double PackedLongitude(double storedX) { return vb::Val(modMeasure::FormatDms(storedX / kLonScale + 100)); }

std::string CoordinateLine(const std::string& code, std::int32_t group, std::int32_t datId,
                           std::span<const double> x, std::span<const double> y, std::int16_t coordType) {
    std::string line = csv::QuoteField(code);
    line.append(",").append(std::to_string(group)).append(",").append(std::to_string(datId));
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t m = 0; m < n; ++m) {
        // Only coordType 0 is packed; plane coordinates go out as they are stored.
        const double px = coordType == 0 ? PackedLongitude(x[m]) : x[m];
        const double py = coordType == 0 ? PackedLatitude(y[m]) : y[m];
        line.append(",").append(CoordinateText(px)).append(",").append(CoordinateText(py));
    }
    return line;
}

void WriteCoordinateCsv(mapcontrol::IKelvra4& map, const fs::path& path, const LayerEntry& layer, bool selectedOnly,
                        const Pump& pump) {
    ui::OutputFile out(path);
    if (!out.open()) throw std::runtime_error("ファイル '" + path.string() + "' を作成できません。\r\n" + out.error());
    auto put = [&out](const std::string& bytes) { out.write(bytes.data(), qint64(bytes.size())); };
    put(cp932(csv::JoinLine({layer.Code, layer.Name, layer.FileType})) + "\r\n");
    // The code is the only text of a feature's line: encoded once, the numbers are ASCII.
    const std::string code = cp932(csv::QuoteField(layer.Code));
    // Read once, so all lines have the same form even though the pump lets events run in between.
    const std::int16_t coordType = G::ProjCoordType;
    std::vector<double> px, py;
    for (mapcontrol::FeatureCursor f(map, layer.Code, 0, G::ProjMaxGroupNo); f.next();) {
        if (!exported(f, selectedOnly)) continue;
        exportedPoints(f, px, py);
        // The line's text beyond the code is ASCII, so its UTF-8 is its CP932.
        const std::string line = CoordinateLine(std::string(), f.group(), f.id(), px, py, coordType);
        put(code);
        put(line);
        put("\r\n");
        if (pump) pump();
    }
    if (!out.commit()) throw std::runtime_error("ファイル '" + path.string() + "' に書き込めません。\r\n" + out.error());
}

std::string ProposedShapeName(const std::string& layerName) {
    // "plan.roads" gives "roads.shp"; a name without a dot is taken whole.
    const std::size_t dot = layerName.rfind('.');
    return (dot == std::string::npos ? layerName : layerName.substr(dot + 1)) + ".shp";
}

std::string ShapefilePath(const std::string& chosen) {
    const fs::path p(chosen);
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // The extension is rewritten in lower case because Export::CreateFile accepts only ".shp"
    // exactly: "a.SHP" becomes "a.shp". Another ending is kept as part of the name, so "a.b"
    // becomes "a.b.shp".
    if (ext == ".shp") return fs::path(p).replace_extension(".shp").string();
    return chosen + ".shp";
}

void RemoveShapefile(const std::string& shpPath) {
    // Takes off the three letters and keeps the dot, so the path must already end in ".shp", as
    // ShapefilePath makes it.
    const std::string stem = shpPath.substr(0, shpPath.size() - 3);
    for (const std::string& f : {shpPath, stem + "shx", stem + "dbf"}) {
        std::error_code ec;
        fs::remove(f, ec);  // a file that is not there is no failure
    }
}

AttributeRows::AttributeRows(dao::Database& db, const std::string& code) : db_(db), code_(code) {
    // loadGroup relies on this order: it stops at the first row of a later group and never goes
    // back.
    rs_ = db.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code) + " ORDER BY [Group], [DatID]",
                           dao::RecordsetType::ForwardOnly);
    groupField_ = rs_->FieldIndex("Group");
    datIdField_ = rs_->FieldIndex("DatID");
    // The keys are found by name, but the attributes are taken by position, so the two keys must
    // be the first two columns of the table.
    for (int i = 2; i < rs_->FieldCount(); ++i) names_.push_back(rs_->FieldName(i));
}

AttributeRows::~AttributeRows() = default;

std::string AttributeRows::text(const dao::Recordset& rs, int field) {
    const std::string v = rs.Get(field).toString();
    // A blank marks a value that is Null or empty, while a feature without a row gets empty texts
    // instead.
    if (v.empty()) return " ";
    return text::cutUtf8ToCp932Bytes(v, kValueBytes);
}

// Moves the scan on to the group and keeps only its rows. The recordset is left on the first row
// of the next group, where the following call resumes: asked for 4 after 2, it skips the rows of
// 3, takes those of 4 and stops at 5.
void AttributeRows::loadGroup(std::int32_t group) {
    rows_.clear();
    // Set even when the group turns out to have no rows, so asking for it again does not scan on.
    loaded_ = group;
    for (; !rs_->Eof(); rs_->MoveNext()) {
        const dao::Value gv = rs_->Get(groupField_);
        if (gv.IsNull()) continue;
        const auto g = std::int32_t(gv.toInt());
        if (g < group) continue;
        if (g > group) break;
        const auto id = std::int32_t(rs_->Get(datIdField_).toInt());
        if (rows_.count(id)) continue;  // the first row of a feature counts
        std::vector<std::string> vals;
        vals.reserve(names_.size());
        for (int i = 2; i < rs_->FieldCount(); ++i) vals.push_back(text(*rs_, i));
        rows_.emplace(id, std::move(vals));
    }
}

std::vector<std::string> AttributeRows::GetAttributeValues(std::int32_t group, std::int32_t datId) {
    if (group < loaded_) {
        // Behind the scan: one query for this feature.
        auto rs = db_.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + code_) +
                                        " WHERE [Group] = ? AND [DatID] = ?",
                                    dao::RecordsetType::ForwardOnly, {dao::Value(group), dao::Value(datId)});
        if (rs->Eof()) return std::vector<std::string>(names_.size());
        std::vector<std::string> vals;
        for (int i = 2; i < rs->FieldCount(); ++i) vals.push_back(text(*rs, i));
        return vals;
    }
    // loaded_ starts at -1, so the first request, group 0 included, starts the scan.
    if (group != loaded_) loadGroup(group);
    const auto it = rows_.find(datId);
    if (it == rows_.end()) return std::vector<std::string>(names_.size());
    return it->second;
}

bool ExportLayerShapefile(mapcontrol::IKelvra4& map, dao::Database* db, const LayerEntry& layer,
                          const std::string& shpPath, bool selectedOnly, const Pump& pump, std::string* note) {
    if (note) note->clear();
    // When an exception leaves this function, the writer's destructor discards its temporaries and
    // the earlier files stay.
    shputil::Export writer;
    if (layer.Type < 1 || layer.Type > 3) return false;
    // A feature is one record: a line's figures are its parts, a polygon's figures its
    // rings; points of one id go out as a multipoint.
    const std::vector<ShapeFeature> features = shapeFeatures(map, layer.Code, selectedOnly);
    switch (layer.Type) {
        case 1: {
            // A shapefile has one shape type for all its records, so a single id with several
            // points makes every record a multipoint.
            const bool multi = std::any_of(features.begin(), features.end(),
                                           [](const ShapeFeature& f) { return f.figures.size() > 1; });
            writer.put_Type(multi ? 8 : 1);
            break;
        }
        case 2: writer.put_Type(3); break;
        default: writer.put_Type(5); break;
    }
    std::unique_ptr<AttributeRows> rows;
    if (db) {
        try {
            rows = std::make_unique<AttributeRows>(*db, layer.Code);
        } catch (const std::exception&) {
            rows.reset();  // no attribute table: the data id stands in
        }
    }
    if (rows) {
        // Type code 0 is a text field and 1 an integer one. Fields must be added before
        // CreateFile, after which AddField throws.
        for (const std::string& name : rows->fieldNames()) writer.AddField(name, 0, 64);
    } else {
        writer.AddField("ID", 1, 10);
    }
    writer.CreateFile(shpPath);
    const bool latLon = G::ProjCoordType == 0;
    std::vector<double> X, Y;
    std::vector<int> starts;
    geos::SelfCrossings crossings;
    for (const ShapeFeature& f : features) {
        if (pump) pump();
        // The figures lie one after another in X and Y: figures of 4 and 3 points give n = 7 and
        // starts 0 and 4.
        std::size_t n = 0;
        for (const auto& figure : f.figures) n += static_cast<std::size_t>(figure.count);
        X.assign(n, 0.0);
        Y.assign(n, 0.0);
        starts.clear();
        std::size_t at = 0;
        for (const auto& figure : f.figures) {
            const auto count = static_cast<std::size_t>(figure.count);
            starts.push_back(static_cast<int>(at));
            // A figure without points is not asked for; its start equals the next one and AddParts
            // leaves the empty part out.
            if (count > 0 && !map.KvrGetDatPntAt(layer.Code, f.group, figure.place, std::span(X).subspan(at, count),
                                                 std::span(Y).subspan(at, count), {}))
                throw std::runtime_error("図形の座標を読めません。");
            at += count;
        }
        if (latLon) {
            // Decimal degrees here, unlike the packed form of the CSV.
            for (double& x : X) x = x / kLonScale + 100;
            for (double& y : Y) y = y / kLatScale;
        }
        // The features come in the cursor's group order; while that ascends, one scan of the table
        // serves them all, and a step back costs a query of its own.
        const std::vector<std::string> values =
            rows ? rows->GetAttributeValues(f.group, f.id) : std::vector<std::string>{std::to_string(f.id)};
        writer.AddParts(X, Y, starts, values);
        // Told by the test the analysis tools tell such figures by, asked only of the few
        // the writer read even-odd.
        if (writer.ReadEvenOdd())
            for (std::size_t k = 0; k < starts.size(); ++k) {
                // A figure ends where the next one starts, the last at n.
                const auto b = static_cast<std::size_t>(starts[k]);
                const std::size_t e = k + 1 < starts.size() ? static_cast<std::size_t>(starts[k + 1]) : n;
                // One such figure is enough to note the feature, so the rest are not tested.
                if (geos::CrossesItself(std::span(X).subspan(b, e - b), std::span(Y).subspan(b, e - b))) {
                    crossings.add(layer.Code, f.group, f.id);
                    break;
                }
            }
    }
    // Called explicitly because it throws when the set cannot be put in place, whereas the
    // destructor would drop the reason. The note is filled only after it succeeds.
    writer.Close();
    if (note) *note = crossings.Note(layer.Name);
    return true;
}

double ParsePackedLatitude(double typed) {
    // The split goes by character position and counts on two digits of degrees, two of minutes and
    // the rest as seconds: 353018 gives 35 + 30/60 + 18/3600 = 35.505.
    const std::string s = vb::Format(typed, "00.00000");
    double lat = vb::Val(vb::Mid(s, 1, 2));
    lat = vb::Val(vb::Mid(s, 3, 2)) / 60 + lat;
    lat = vb::Val(vb::Mid(s, 5)) / 3600 + lat;
    return lat;
}

double ParsePackedLongitude(double typed) {
    // As for latitude but with three digits of degrees: 1394536 gives 139 + 45/60 + 36/3600 =
    // 139.76.
    const std::string s = vb::Format(typed, "000.00000");
    double lon = vb::Val(vb::Mid(s, 1, 3));
    lon = vb::Val(vb::Mid(s, 4, 2)) / 60 + lon;
    lon = vb::Val(vb::Mid(s, 6)) / 3600 + lon;
    return lon;
}

geodesy::GeoStatus TypedPointToStored(const geodesy::CoordTransformer& ct, int coordType, int datum, double x,
                                      double y, double& storedX, double& storedY) {
    double lat = 0, lon = 0;
    if (coordType == 0) {
        lat = ParsePackedLatitude(x);
        lon = ParsePackedLongitude(y);
    } else if (const auto s = ct.PlaneToGeo(x, y, coordType, datum, lat, lon); s != geodesy::GeoStatus::Ok) {
        // Returned before storedX and storedY are touched.
        return s;
    }
    // Both ways of typing arrive here as degrees on the datum given, so the shift to the project's
    // frame is done in one place.
    return modEditPt::GeoToStored(ct, lat, lon, datum, storedX, storedY);
}

}  // namespace dorn::modExport
