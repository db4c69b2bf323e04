/*
 * Imports three kinds of base map folders into the map control and the attribute tables. A public
 * procedure opens the system database, sets up the coordinate conversion and runs a FolderImport
 * subclass inside TrappedImport. The subclass lists the folder's files, fills a ConverterReader
 * from one file at a time, converts the positions and adds layers, features and attribute rows.
 * When the user stops the import, false passes up through the levels and ends it; a file that
 * cannot be read is only noted in unread_, and the names are shown once at the end. The conversion
 * settings are globals, so they must be set before positions are converted.
 */
#include "app/import/basemaps/modImportBaseMap.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>

#include "app/import/attribute_rows.h"
#include "app/import/basemaps/modImportSxf.h"
#include "app/import/converter_caller.h"
#include "app/import/import_lookups.h"
#include "app/import/import_support.h"
#include "app/import/modImport.h"
#include "app/import/modImportCoord.h"
#include "app/startup/attribute_table.h"
#include "app/startup/main_services.h"
#include "app/startup/modFunc.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/geodesy/grid_square.h"
#include "common/text/filename.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;

namespace {

// meshCodeOf drops the last character and planeZoneOf counts eight back from the end, so without
// the separator both would cut the folder name in the wrong place.
std::string withSeparator(const std::string& path) { return IsFolderPath(path) ? path : path + "/"; }

// The attribute table of a layer ready for this group's rows: made from the names, or,
// when it is there already, emptied of the group's earlier rows. kept gets the positions
// of the names that have a column.
std::unique_ptr<AttributeRowInsert> attributeTable(dao::Database& db, const std::string& code,
                                                   std::vector<std::string> names, std::int32_t group,
                                                   std::vector<std::size_t>& kept) {
    // False alone does not tell a table that was there already from one that could not be made, so
    // its existence decides: when it is missing the import ends by the exception, otherwise only
    // this group's rows go and those of other groups stay.
    if (!modFunc::CreateAttributeTable(db, code, names)) {
        if (!db.TableExists("A_" + code)) throw AlreadyReported{};
        db.Execute(std::string("DELETE FROM ").append(dao::bracketName("A_" + code)).append(" WHERE [Group] = ?"),
                   {dao::Value(group)});
    }
    // Names that stand as "a", "", "b" here give kept = {0, 2} and a statement for two values.
    // Rows must therefore be picked through kept, or the value of "b" would not reach its column.
    kept.clear();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (!names[k].empty()) kept.push_back(k);
    return std::make_unique<AttributeRowInsert>(db, code, kept.size());
}

// Fills the reader from a file: false when it could not be read (the file is named at the
// end). Lets the window breathe before the parse.
bool readInto(ConverterReader& reader, const std::string& file, ImportPump& pump) {
    // An arc file has to be set before this call, since the parse happens in here. The file is
    // closed after the parse whether it succeeded or not; callers go on asking the reader for the
    // parsed data after that.
    if (!reader.Init() || !reader.OpenFile(file)) return false;
    pump.Tick();
    if (!reader.ReadFile([&pump] { pump.Idle(); })) {
        reader.CloseFile();
        return false;
    }
    reader.CloseFile();
    return true;
}

// Reached only when an import ran to its end; a stopped one returns before it and shows no list.
void reportUnread(const std::vector<std::string>& files) {
    if (files.empty()) return;
    std::string list;
    for (const std::string& f : files) list += "\n" + f;
    ShowMessage("次のファイルは読み込めなかったため取り込みませんでした。" + list, ui::Exclamation, G::MainTitle);
}

// The body of an import: the reader in use, the pump, the files not read, and the
// features' point buffers.
class FolderImport {
public:
    FolderImport(mapcontrol::IKelvra4& map, dao::Database& db, std::int32_t group)
        : map_(map), db_(db), group_(group) {}

protected:
    // Term on the reader when the user has asked to stop; later errors are ignored.
    bool aborted() {
        // Asked once per datum, after the datum's work is done. Once this has returned true
        // reader_ is null, so the caller must return at once and not touch the reader again.
        if (!pump_.FeatureDone()) return false;
        if (reader_) {
            try {
                reader_->Term();
            } catch (...) {
            }
            reader_.reset();
        }
        return true;
    }
    // The caller fills x_ and y_ to the same length first; the heights are zeros, one per position
    // in x_.
    void addFeature(const std::string& code, std::int32_t id, std::int32_t tag) {
        z_.assign(x_.size(), 0.0);
        map_.KvrAddDatEx(code, group_, id, tag, x_, y_, z_);
    }
    // The values of the current datum: count of them from the reader, padded or cut to
    // size, in the columns of kept.
    void attributeRow(AttributeRowInsert& rows, const std::vector<std::size_t>& kept, std::size_t size,
                      std::int32_t count, bool ignoreErrors) {
        // With size 3, a count of 5 keeps the first three values and a count of 1 leaves two
        // empty. The positions in kept must lie below size, because values_ is indexed with them
        // directly.
        values_.assign(size, std::string());
        for (std::int32_t k = 0; k < count && static_cast<std::size_t>(k) < size; ++k) {
            try {
                values_[static_cast<std::size_t>(k)] = reader_->GetDataAttribute(k);
            } catch (const vb::Error&) {
                // When errors are ignored the value stays empty and the row is still written.
                if (!ignoreErrors) throw;
            }
        }
        row_.clear();
        for (std::size_t k : kept) row_.push_back(values_[k]);
        // The id is that of the reader's current datum, so SetCurDataIndex must come before this
        // method. Insert cleans row_ in place, which does no harm as it is built anew for the next
        // row.
        rows.Insert(group_, reader_->GetDataId(), row_);
    }

    // Every datum of the reader's layer as a row of the code's table; lenient passes over
    // data without values and values the reader cannot give. False when aborted.
    bool layerRows(std::int32_t layer, const std::string& code, const std::vector<std::string>& fields,
                   std::size_t size, bool lenient) {
        std::vector<std::size_t> kept;
        // The table is made ready before the data are counted, so a layer without data still gets
        // its table, or has the group's earlier rows removed from it.
        const auto rows = attributeTable(db_, code, fields, group_, kept);
        const std::int32_t data = reader_->GetLayerDataCount(layer);
        for (std::int32_t j = 0; j < data; ++j) {
            reader_->SetCurDataIndex(j);
            const std::int32_t c = reader_->GetLayerAttributeCount(layer);
            // When not lenient, a datum with no values still gets a row, with its fields empty.
            if (!lenient || c > 0) attributeRow(*rows, kept, size, c, lenient);
            if (aborted()) return false;
        }
        return true;
    }

    mapcontrol::IKelvra4& map_;
    dao::Database& db_;
    std::int32_t group_;
    std::unique_ptr<ConverterReader> reader_;
    ImportPump pump_;
    std::vector<std::string> unread_;
    std::vector<double> x_, y_, z_;
    std::vector<std::string> values_, row_;
};

// Indexed by type - 1: points are type 1, lines type 2 and polygons type 3, so the order here must
// stay in step with the type numbers given to the map control.
constexpr std::array<const char*, 3> kGeometryPatterns = {"*.pnt", "*.arc", "*.pgn"};

// ---------------------------------------------------------------------------------------
// River base map

class RiverBaseMap : public FolderImport {
public:
    RiverBaseMap(mapcontrol::IKelvra4& map, dao::Database& db, dao::Database& sys, const std::string& kind,
                 std::int32_t group, std::int32_t mesh)
        : FolderImport(map, db, group), sys_(sys), kind_(kind), mesh_(mesh) {}

    bool geometry(const std::string& folder) {
        for (std::int32_t type = 1; type <= 3; ++type)
            for (const fs::path& file : ListFolderFiles(folder, kGeometryPatterns[static_cast<std::size_t>(type - 1)]))
                if (!geometryFile(file.string(), type)) return false;
        return true;
    }

    bool attributes(const std::string& folder) {
        for (const fs::path& file : ListFolderFiles(folder, "*.atr"))
            if (!attributeFile(file)) return false;
        return true;
    }

    const std::vector<std::string>& unread() const { return unread_; }

private:
    bool geometryFile(const std::string& file, std::int32_t type) {
        reader_ = std::make_unique<ConverterReader>(kRiverBaseMapProgId);
        if (type == 3) {
            // The arcs are looked up and set before readInto, because the reader needs them while
            // it parses the polygons.
            const std::string arc = GetArcFileOfFile(sys_, kind_, file);
            if (arc.empty()) return true;  // a polygon file without its arcs draws nothing
            reader_->SetArcFile(arc);
        }
        if (!readInto(*reader_, file, pump_)) {
            unread_.push_back(LastPathElement(file));
            reader_.reset();
            // True lets the folder's remaining files go on; false is kept for a stop by the user.
            return true;
        }
        reader_->SetCurLayerIndex(0);
        const std::string code = GetLayerCodeOfFile(sys_, kind_, file);
        // A file for which the lookup gives no layer code is read but adds nothing to the map.
        if (!code.empty()) {
            const std::int32_t count = reader_->GetLayerDataCount(0);
            // The layer is added only while the control counts no data under this code and group
            // and the file has some. A second file with the same code therefore goes on in the
            // layer of the first.
            if (map_.KvrGetLayDatCnt(code, group_) == 0 && count != 0)
                map_.KvrAddLayer(code, group_, type, G::ImportLayerCounters[3]);
            // Counts up for a file with a layer code even when no layer was added, so the numbers
            // given to KvrAddLayer can have gaps: after an empty file the next new layer gets a
            // number two above the last one used.
            ++G::ImportLayerCounters[3];
            for (std::int32_t j = 0; j < count; ++j) {
                reader_->SetCurDataIndex(j);
                if (const std::int32_t m = reader_->GetDataXyCount(); m != 0) {
                    // A point feature takes only its first position, however many the reader
                    // reports; lines and polygons take all m.
                    const std::int32_t points = type == 1 ? 1 : m;
                    x_.resize(static_cast<std::size_t>(points));
                    y_.resize(static_cast<std::size_t>(points));
                    for (std::int32_t p = 0; p < points; ++p) {
                        ConvertMeshPosition(mesh_, reader_->GetDataX(p), reader_->GetDataY(p),
                                            x_[static_cast<std::size_t>(p)], y_[static_cast<std::size_t>(p)]);
                        pump_.Tick();
                    }
                    // Works on the converted positions and must come before addFeature, which
                    // sizes the heights from x_ as it then stands.
                    if (type == 3) WritePolygonAsRead(x_, y_);
                    addFeature(code, reader_->GetDataId(), 0);
                }
                if (aborted()) return false;
            }
        }
        reader_->Term();
        reader_.reset();
        return true;
    }

    bool attributeFile(const fs::path& file) {
        reader_ = std::make_unique<ConverterReader>(kRiverBaseMapProgId);
        if (!readInto(*reader_, file.string(), pump_)) {
            unread_.push_back(file.filename().string());
            reader_.reset();
            return true;
        }
        reader_->SetCurLayerIndex(0);
        pump_.Tick();
        if (reader_->GetLayerCount() > 0) {
            std::string code = reader_->GetLayerCode(0);
            const std::string name = file.filename().string();
            // The suffix is added before the field lookup, so field list and table both go by the
            // longer code: "X" from k-kirogu.atr becomes "XK". Under one shared code,
            // attributeTable would delete the rows of the first file when it made the table ready
            // for the second.
            if (text::equalsNoCase(name, "k-kirogu.atr") || text::equalsNoCase(name, "k-sokuse.atr")) code += "K";
            else if (text::equalsNoCase(name, "r-kirogu.atr") || text::equalsNoCase(name, "r-sokuse.atr")) code += "R";
            std::vector<std::string> fields;
            const std::int32_t n = GetFieldsOfLayerCode(sys_, kind_, fields, code);
            // Without a field list the layer has no attribute table to write to.
            if (n >= 0 && !layerRows(0, code, fields, static_cast<std::size_t>(n) + 1, false)) return false;
        }
        reader_->Term();
        reader_.reset();
        return true;
    }

    dao::Database& sys_;
    std::string kind_;
    std::int32_t mesh_;
};

// The grid-square code of a river base map folder: the last six characters of its name.
std::int32_t meshCodeOf(const std::string& folder) {
    // "/maps/513577/" loses its separator and gives 513577. A shorter name is checked whole. The
    // check comes before stoi, so that text which is no grid square code raises the type mismatch
    // with the folder's name in it.
    const std::string name = modFunc::DropLastChar(folder);
    const std::string six = name.size() >= 6 ? name.substr(name.size() - 6) : name;
    if (geodesy::GridSquareCode g; geodesy::ReadGridSquareCode(six, 2, g) != geodesy::GridSquareFault::None)
        throw vb::Error(vb::TypeMismatch, "型が一致しません。(" + LastPathElement(name) + ")");
    return std::stoi(six);
}

// ---------------------------------------------------------------------------------------
// Digital Map 2500

constexpr std::array<const char*, 6> kThemes = {"GYOUSEI", "KIJUNTEN", "MIZU", "OTHERS", "ROAD", "TATEMONO"};

// The theme sub-folder as the folder spells it; empty when it is not there.
std::string themeFolder(const std::string& folder, const char* theme) {
    // The name is matched without regard to case. The error_code form keeps is_directory from
    // throwing, so an unreadable entry counts as absent. The separator is added because the unread
    // list later drops the last character again.
    const auto found = text::resolveNoCase(fs::path(folder) / theme);
    std::error_code ec;
    if (!found || !fs::is_directory(*found, ec)) return {};
    return found->string() + "/";
}

// The plane zone of a Digital Map 2500 folder (path with its separator): the two
// characters before its last six, 0 when they are not a number.
std::int32_t planeZoneOf(const std::string& folder) {
    // The last six characters include the separator: in "/maps/09AB123/" the two before "AB123/"
    // are "09", which gives zone 9. A result of 0 makes ImportDigitalMap2500 return false before
    // anything is imported.
    if (folder.size() < 8) return 0;
    const std::string two = folder.substr(folder.size() - 8, 2);
    if (!std::all_of(two.begin(), two.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(two);
}

class DigitalMap2500 : public FolderImport {
public:
    DigitalMap2500(mapcontrol::IKelvra4& map, dao::Database& db, dao::Database& sys, const std::string& kind,
                   std::int32_t group)
        : FolderImport(map, db, group), sys_(sys), kind_(kind) {}

    bool geometry(const std::string& folder) {
        // One reader serves all the theme folders here, and Term after each file, read or not,
        // ends its use for that file before the next is opened.
        reader_ = std::make_unique<ConverterReader>(kDigitalMap2500ProgId);
        bool converterReady = false;
        for (const char* theme : kThemes) {
            const std::string sub = themeFolder(folder, theme);
            if (sub.empty()) continue;
            for (std::int32_t type = 1; type <= 3; ++type) {
                for (const fs::path& file : ListFolderFiles(sub, kGeometryPatterns[static_cast<std::size_t>(type - 1)])) {
                    if (type == 3) {
                        const std::string arc = GetArcFileOfFile(sys_, kind_, file.string());
                        // A polygon file without its arcs is passed over and is not listed as
                        // unread.
                        if (arc.empty()) continue;
                        reader_->SetArcFile(arc);
                    }
                    if (!readInto(*reader_, file.string(), pump_)) {
                        // The theme folder is put in front, as in "ROAD/" and the file name,
                        // because files of the same name can lie in several themes.
                        unread_.push_back(LastPathElement(modFunc::DropLastChar(sub)) + "/" + file.filename().string());
                        reader_->Term();
                        continue;
                    }
                    // Whether the data are on the world datum is known only after a file has been
                    // read. The converter is therefore set up after the first successful read, and
                    // before layers() converts a position; this happens once per import.
                    G::ImportDatumIsWorld = reader_->GetCoordTypeWJ() == 0 ? 1 : 0;
                    if (!converterReady) {
                        InitDatumConverter();
                        converterReady = true;
                    }
                    // After a stop, aborted() has already ended and dropped the reader, so Term
                    // must not be called on it here.
                    if (!layers(type)) return false;
                    reader_->Term();
                }
            }
        }
        reader_.reset();
        return true;
    }

    bool attributes(const std::string& folder) {
        for (const char* theme : kThemes) {
            const std::string sub = themeFolder(folder, theme);
            if (sub.empty()) continue;
            for (const fs::path& file : ListFolderFiles(sub, "*.atr"))
                if (!attributeFile(file, sub)) return false;
        }
        return true;
    }

    const std::vector<std::string>& unread() const { return unread_; }

private:
    // Unlike a river file, one file can hold several layers, and their codes come from the reader
    // instead of a lookup by file name. Layers without a code are skipped before the layer counter
    // moves.
    bool layers(std::int32_t type) {
        const std::int32_t count = reader_->GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            reader_->SetCurLayerIndex(i);
            const std::string code = reader_->GetLayerCode(i);
            if (code.empty()) continue;
            const std::int32_t data = reader_->GetLayerDataCount(i);
            if (map_.KvrGetLayDatCnt(code, group_) == 0 && data > 0)
                map_.KvrAddLayer(code, group_, type, G::ImportLayerCounters[4]);
            ++G::ImportLayerCounters[4];
            for (std::int32_t j = 0; j < data; ++j) {
                reader_->SetCurDataIndex(j);
                if (const std::int32_t m = reader_->GetDataXyCount(); m != 0) {
                    x_.resize(static_cast<std::size_t>(m));
                    y_.resize(static_cast<std::size_t>(m));
                    for (std::int32_t p = 0; p < m; ++p) {
                        ConvertFileCoordinates(reader_->GetDataX(p), reader_->GetDataY(p), x_[static_cast<std::size_t>(p)],
                                               y_[static_cast<std::size_t>(p)]);
                        pump_.Tick();
                    }
                    if (type == 3) WritePolygonAsRead(x_, y_);
                    // Only lines carry the reader's line type as their tag; points and polygons
                    // get 0.
                    addFeature(code, reader_->GetDataId(), type == 2 ? reader_->GetDataLineType() : 0);
                }
                if (aborted()) return false;
            }
        }
        return true;
    }

    // The field list of a layer; "A3500" holds five pairs of its first two names.
    std::int32_t fieldsOf(const std::string& code, std::vector<std::string>& fields) {
        const std::int32_t n = GetFieldsOfLayerCode(sys_, kind_, fields, code);
        if (n < 0 || code != "A3500") return n;
        // Both names are copied before the list is cleared. "a" and "b" become "a(1)", "b(1)" up
        // to "a(5)", "b(5)", and the result is 9, the last index, in keeping with what
        // GetFieldsOfLayerCode returns for other layers.
        const std::string f0 = fields[0], f1 = fields.size() > 1 ? fields[1] : std::string();
        fields.clear();
        for (int k = 1; k <= 5; ++k) {
            fields.push_back(f0 + "(" + std::to_string(k) + ")");
            fields.push_back(f1 + "(" + std::to_string(k) + ")");
        }
        return static_cast<std::int32_t>(fields.size()) - 1;
    }

    bool attributeFile(const fs::path& file, const std::string& sub) {
        reader_ = std::make_unique<ConverterReader>(kDigitalMap2500ProgId);
        if (!readInto(*reader_, file.string(), pump_)) {
            unread_.push_back(LastPathElement(modFunc::DropLastChar(sub)) + "/" + file.filename().string());
            reader_.reset();
            return true;
        }
        pump_.Tick();
        const std::int32_t count = reader_->GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            reader_->SetCurLayerIndex(i);
            const std::string code = reader_->GetLayerCode(i);
            std::vector<std::string> fields;
            const std::int32_t n = fieldsOf(code, fields);
            // A negative n skips the layer but not the file. The true makes layerRows lenient:
            // data without values get no row.
            if (n >= 0 && !layerRows(i, code, fields, static_cast<std::size_t>(n) + 1, true)) return false;
        }
        reader_->Term();
        reader_.reset();
        return true;
    }

    dao::Database& sys_;
    std::string kind_;
};

// ---------------------------------------------------------------------------------------
// Digital Map 25000

class DigitalMap25000 : public FolderImport {
public:
    DigitalMap25000(mapcontrol::IKelvra4& map, dao::Database& db, bool attributes, std::int32_t group)
        : FolderImport(map, db, group), attributes_(attributes) {}

    // Shapes and attributes come from the same file here, so one pass writes both, and the reader
    // is made anew for each file.
    bool files(const std::string& folder) {
        for (const fs::path& file : ListFolderFiles(folder, "*.sal")) {
            reader_ = std::make_unique<ConverterReader>(kDigitalMap25000ProgId);
            if (!readInto(*reader_, file.string(), pump_)) {
                unread_.push_back(file.filename().string());
                reader_.reset();
                continue;
            }
            if (!layers()) return false;
            reader_->Term();
            reader_.reset();
        }
        return true;
    }

    const std::vector<std::string>& unread() const { return unread_; }

private:
    bool layers() {
        const std::int32_t count = reader_->GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            reader_->SetCurLayerIndex(i);
            const std::int32_t type = reader_->GetLayerType(i);
            const std::string code = reader_->GetLayerCode(i);
            if (code.empty()) continue;
            const std::int32_t data = reader_->GetLayerDataCount(i), texts = reader_->GetLayerTextCount(i);
            // Text layers can have texts and no data, so either count is enough to add the layer.
            if (map_.KvrGetLayDatCnt(code, group_) == 0 && (data > 0 || texts > 0))
                map_.KvrAddLayer(code, group_, type, G::ImportLayerCounters[5]);
            ++G::ImportLayerCounters[5];
            std::unique_ptr<AttributeRowInsert> rows;
            std::vector<std::size_t> kept;
            std::size_t names = 0;
            // Types from 5 up are text layers and get no attribute table. For the others rows
            // stays null when attributes are not wanted or there are no data, and the loop below
            // tests it.
            if (data > 0 && type < 5 && attributes_) {
                std::vector<std::string> list;
                const std::int32_t n = reader_->GetLayerAttributeCount(i);
                for (std::int32_t k = 0; k < n; ++k) list.push_back(reader_->GetLayerAttributeName(k));
                names = list.size();
                rows = attributeTable(db_, code, list, group_, kept);
            }
            if (type >= 5) {
                for (std::int32_t j = 0; j < texts; ++j) {
                    reader_->SetCurDataIndex(j);
                    double x = 0, y = 0;
                    // The conversion takes latitude first, and the reader holds it in Y, so Y is
                    // passed before X; the same goes for the shapes further down.
                    ConvertLatLonToProject(reader_->GetDataTextY(j), reader_->GetDataTextX(j), x, y);
                    x_.assign(1, x);
                    y_.assign(1, y);
                    const std::int32_t id = reader_->GetDataId();
                    addFeature(code, id, 0);
                    // The text is attached by the feature's id, so the feature has to be added
                    // first.
                    map_.KvrSetDatString(code, group_, id, x, y, reader_->GetDataTextInfo(j));
                    if (aborted()) return false;
                }
                continue;
            }
            for (std::int32_t j = 0; j < data; ++j) {
                reader_->SetCurDataIndex(j);
                if (const std::int32_t m = reader_->GetDataXyCount(); m > 0) {
                    x_.resize(static_cast<std::size_t>(m));
                    y_.resize(static_cast<std::size_t>(m));
                    for (std::int32_t p = 0; p < m; ++p) {
                        ConvertLatLonToProject(reader_->GetDataY(p), reader_->GetDataX(p), x_[static_cast<std::size_t>(p)],
                                               y_[static_cast<std::size_t>(p)]);
                        pump_.Tick();
                    }
                    if (type == 3) WritePolygonAsRead(x_, y_);
                    addFeature(code, reader_->GetDataId(), type == 2 ? reader_->GetDataLineType() : 0);
                    // Inside the test for positions: a datum without any gets neither a feature
                    // nor a row. The false lets an error from reading a value end the import.
                    if (rows) attributeRow(*rows, kept, names, reader_->GetLayerAttributeCount(i), false);
                }
                if (aborted()) return false;
            }
        }
        return true;
    }

    bool attributes_;
};

}  // namespace

bool ImportRiverBaseMap(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                        const std::string& kind, std::int32_t groupNo) {
    return TrappedImport(map, [&]() -> bool {
        const std::string folder = withSeparator(path);
        SystemDbScope sys;
        if (!sys.open()) return false;
        // A folder name that is no grid square code raises its error here, before any layer or row
        // has been written.
        const std::int32_t mesh = meshCodeOf(folder);
        G::ImportCoordType = 0;
        InitDatumConverter();
        // Declared before import and so destroyed after it, on whichever way the body is left.
        DrawingOff off(map);
        RiverBaseMap import(map, db, *sys.db, kind, groupNo, mesh);
        if (!import.geometry(folder)) return false;
        // Attributes follow only after all the shapes are in, and not at all when the user stopped
        // during them.
        if (attributes && !import.attributes(folder)) return false;
        reportUnread(import.unread());
        return true;
    });
}

bool ImportDigitalMap2500(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                          const std::string& kind, std::int32_t groupNo) {
    return TrappedImport(map, [&]() -> bool {
        SystemDbScope sys;
        if (!sys.open()) return false;
        const std::string folder = withSeparator(path);
        // Two digits give at most 99, so the narrower type holds the zone. It is set before
        // geometry(), which sets up the converter and converts with it.
        G::ImportCoordType = static_cast<std::int16_t>(planeZoneOf(folder));
        if (G::ImportCoordType == 0) return false;
        DrawingOff off(map);
        DigitalMap2500 import(map, db, *sys.db, kind, groupNo);
        if (!import.geometry(folder)) return false;
        if (attributes && !import.attributes(folder)) return false;
        reportUnread(import.unread());
        return true;
    });
}

// The format name is left unnamed because layer codes and field names come from the reader, not
// from a lookup by kind.
bool ImportDigitalMap25000(mapcontrol::IKelvra4& map, const std::string& path, bool attributes, dao::Database& db,
                           const std::string&, std::int32_t groupNo) {
    return TrappedImport(map, [&]() -> bool {
        SystemDbScope sys;
        if (!sys.open()) return false;
        InitDatumConverter();
        const std::string folder = withSeparator(path);
        DrawingOff off(map);
        DigitalMap25000 import(map, db, attributes, groupNo);
        if (!import.files(folder)) return false;
        reportUnread(import.unread());
        return true;
    });
}

void RegisterBaseMapImports() {
    // Fits the three folder procedures to the one request form, passing the request's format as
    // their kind. The database is tested first because it is handed on by reference; the SXF
    // import below takes none and so is registered without this wrapper.
    const auto folderKind = [](auto procedure) {
        return [procedure](ImportRequest& r) {
            if (!r.db) throw ImportRefusal("プロジェクトが開かれていません。");
            return procedure(r.map, r.path, r.attributes, *r.db, r.format, r.group);
        };
    };
    RegisterImportProcedure("ImportRiverBaseMap", folderKind(&ImportRiverBaseMap));
    RegisterImportProcedure("ImportDigitalMap2500", folderKind(&ImportDigitalMap2500));
    RegisterImportProcedure("ImportDigitalMap25000", folderKind(&ImportDigitalMap25000));
    RegisterImportProcedure("ImportSxf", [](ImportRequest& r) {
        return ImportSxf(r.map, r.path, r.group, r.number, r.layers);
    });
}

}  // namespace dorn::modImport
