/*
 * Imports one DM or HTF file into a group of the map. A converter object reads the whole file
 * first; then its layers are walked, their codes are checked against the system database, and the
 * features are converted to map positions and added. Layers with an unregistered code are counted
 * and named in one message at the end. A user abort, a refusal or an error gives false, and the
 * converter is terminated on those paths as well once it exists.
 */
#include <QCoreApplication>

#include <filesystem>
#include <map>
#include <memory>

#include "app/import/converter_caller.h"
#include "app/import/formats/format_imports.h"
#include "app/import/import_support.h"
#include "app/import/modImportCoord.h"
#include "app/startup/main_services.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/geodesy/grid_square.h"
#include "common/ui/messagebox.h"

namespace dorn::modImport {

namespace G = modGlobal;
namespace fs = std::filesystem;

// The table name depends on the kind and cannot be a bound parameter, so it is bracketed, while
// the values are bound. A failing query, for instance for a table that does not exist, counts as
// not registered instead of stopping the import.
bool IsLayerCodeInTable(dao::Database& sys, const std::string& code, const std::string& kind) {
    try {
        auto rs = sys.OpenRecordset("SELECT [Code] FROM " + dao::bracketName("L_" + kind) +
                                        " WHERE [Code]=? AND [FileType]=?",
                                    dao::RecordsetType::ForwardOnly, {dao::Value(code), dao::Value(kind)});
        const bool found = !rs->Eof();
        rs->Close();
        return found;
    } catch (...) {
        return false;
    }
}

namespace {

// Takes at most five characters and turns blanks into zeros: "7 1 2" becomes "HTF70102". A shorter
// code is not padded.
std::string htfCode(const std::string& readerCode) {
    std::string cut = readerCode.substr(0, 5);
    for (char& c : cut)
        if (c == ' ') c = '0';
    return "HTF" + cut;
}

// The grid-square code an HTF file's name begins with.
std::int32_t htfMeshCode(const std::string& path) {
    // The name is checked before its first six characters are converted, so "533945.htf" gives
    // 533945 and an unfit name is refused with a message.
    const std::string name = LastPathElement(path);
    if (geodesy::GridSquareCode g; geodesy::ReadGridSquareCode(name, 2, g) != geodesy::GridSquareFault::None)
        throw ImportRefusal("ファイル名の先頭 6 文字がメッシュコードではありません。\n" + path);
    return std::stoi(name.substr(0, 6));
}

// Holds the state of one file's import. The caches belong to one map group and one table, so an
// object must not be reused for another; the map and the database are references and have to
// outlive it.
class DmHtfImport {
public:
    DmHtfImport(mapcontrol::IKelvra4& map, const std::string& format, dao::Database& sys, std::int32_t group)
        : map_(map), dm_(format == "DM"), format_(format), sys_(sys), group_(group) {}

    // Must be set before layers() for HTF, where each position is relative to it. DM does not use
    // it.
    std::int32_t mesh = 0;

    // False when the user aborted.
    bool layers(ConverterReader& reader) {
        const std::int32_t count = reader.GetLayerCount();
        for (std::int32_t i = 0; i < count; ++i) {
            reader.SetCurLayerIndex(i);
            const std::int32_t t = reader.GetLayerType(i);
            // For DM the type is part of the code, so code "2101" with type 2 gives "DM21012" and
            // the same code with another type is a separate layer. HTF codes carry no type.
            const std::string code = dm_ ? "DM" + reader.GetLayerCode(i) + std::to_string(t) : htfCode(reader.GetLayerCode(i));
            const std::int32_t n = t == 5 && !dm_ ? reader.GetLayerTextCount(i) : reader.GetLayerDataCount(i);
            // The type is tested first, so a layer of a type outside 0 to 5 is left out without a
            // query. Its count is added to that of earlier layers with the same code.
            if (t < 0 || t > 5 || !known(code)) {
                leftOut_[code] += t == 5 ? reader.GetLayerTextCount(i) : n;
                continue;
            }
            // A code that already has data in the group is appended to instead of being added
            // again. The counter rises either way: if the first layer is added with 501 and the
            // second already has data, the third is added with 503, given a counter starting at 0.
            if (map_.KvrGetLayDatCnt(code, group_) == 0)
                map_.KvrAddLayer(code, group_, t, 501 + G::ImportLayerCounters[2]);
            ++G::ImportLayerCounters[2];
            if (!features(reader, i, t, code, n)) return false;
        }
        return true;
    }

    // One message for every code that was left out, with its feature count.
    void reportLeftOut() const {
        if (leftOut_.empty()) return;
        std::string text = "次のレイヤは L_" + format_ + " に登録されていないため取り込みませんでした。";
        for (const auto& [code, n] : leftOut_) text += "\n" + code + " (" + std::to_string(n) + " 件)";
        ShowMessage(text, ui::Information, G::MainTitle);
    }

private:
    // Remembers the answer, negative ones too, so a code that occurs in many layers is queried
    // once.
    bool known(const std::string& code) {
        const auto found = known_.find(code);
        if (found != known_.end()) return found->second;
        return known_[code] = IsLayerCodeInTable(sys_, code, format_);
    }

    // DM positions go through the general file conversion. HTF values are divided by 100 first, so
    // 12345 enters the mesh conversion as 123.45.
    void position(double rx, double ry, double& x, double& y) const {
        if (dm_) return ConvertFileCoordinates(rx, ry, x, y);
        ConvertMeshPosition(mesh, rx / 100, ry / 100, x, y);
    }

    // Numbers continue after the data already in the layer: with 7 present the first call gives 7
    // and the next 8. The map is asked once per code and the count is kept here afterwards, so
    // each id taken must really be added.
    std::int32_t nextId(const std::string& code) {
        const auto found = nextId_.find(code);
        if (found != nextId_.end()) return found->second++;
        const std::int32_t id = map_.KvrGetLayDatCnt(code, group_);
        nextId_[code] = id + 1;
        return id;
    }

    // Adds the features of one layer and returns false on an abort. An id is taken only for a
    // feature that is written, so skipped ones leave no gap.
    bool features(ConverterReader& reader, std::int32_t i, std::int32_t t, const std::string& code, std::int32_t n) {
        for (std::int32_t j = 0; j < n; ++j) {
            reader.SetCurDataIndex(j);
            if (G::ImportAbortRequested) return false;
            double x = 0, y = 0;
            // The first pass of the loop writes the texts of the whole layer and returns; running
            // it for each j would add them again.
            if (t == 5) {
                // Every text of the layer, once.
                const std::int32_t texts = reader.GetLayerTextCount(i);
                for (std::int32_t k = 0; k < texts; ++k) {
                    const std::int32_t id = nextId(code);
                    map_.KvrAddDat(code, group_, id, 0);
                    position(reader.GetDataTextX(k), reader.GetDataTextY(k), x, y);
                    map_.KvrAddDatPnt(code, group_, id, x, y, 0);
                    map_.KvrSetDatString(code, group_, id, x, y, reader.GetDataTextInfo(k));
                    if (pump_.FeatureDone()) return false;
                }
                return true;
            }
            const std::int32_t m = reader.GetDataXyCount();
            if (t == 4) {
                // A DM circle through three points keeps its centre and radius, no points.
                const double r = reader.GetDataMidR();
                // A circle with neither points nor a radius is empty and is skipped.
                if (m != 0 || r != 0) {
                    const std::int32_t id = nextId(code);
                    map_.KvrAddDat(code, group_, id, 0);
                    position(reader.GetDataMidX(), reader.GetDataMidY(), x, y);
                    map_.KvrAddDatPnt(code, group_, id, x, y, r);
                }
            } else if (t == 1) {
                position(reader.GetDataX(0), reader.GetDataY(0), x, y);
                x_.assign(1, x);
                y_.assign(1, y);
                z_.assign(1, 0.0);
                map_.KvrAddDatEx(code, group_, nextId(code), 0, x_, y_, z_);
            } else if (m != 0) {
                // The buffers are members, so their memory is reused from feature to feature.
                x_.resize(static_cast<std::size_t>(m));
                y_.resize(static_cast<std::size_t>(m));
                for (std::int32_t p = 0; p < m; ++p) {
                    position(reader.GetDataX(p), reader.GetDataY(p), x_[static_cast<std::size_t>(p)],
                             y_[static_cast<std::size_t>(p)]);
                    pump_.Tick();
                }
                // An element or an area is one ring.
                if (t == 3) WritePolygonAsOneRing(x_, y_);
                // Sized from x_ after the ring step and not from m, so that the three arrays agree
                // even if that step changed the number of points.
                z_.assign(x_.size(), 0.0);
                map_.KvrAddDatEx(code, group_, nextId(code), 0, x_, y_, z_);
            }
            if (pump_.FeatureDone()) return false;
        }
        return true;
    }

    mapcontrol::IKelvra4& map_;
    bool dm_;
    std::string format_;
    dao::Database& sys_;
    std::int32_t group_;
    std::map<std::string, bool> known_;
    std::map<std::string, std::int32_t> nextId_;
    std::map<std::string, std::int64_t> leftOut_;
    ImportPump pump_;
    std::vector<double> x_, y_, z_;
};

}  // namespace

bool ImportDmOrHtf(mapcontrol::IKelvra4& map, const std::string& path, const std::string& format,
                   std::int32_t groupNo) {
    // Declared outside the try block so that the handler can still terminate it.
    std::unique_ptr<ConverterReader> reader;
    DrawingKept kept(map);
    try {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        InitDatumConverter();
        SystemDbScope sys;
        if (!sys.open()) return false;
        if (format != "DM" && format != "HTF") throw ImportRefusal("このフォーマットには対応していません。");
        // With an error code, a path that cannot be examined counts as not found instead of
        // throwing a file system error.
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) throw ImportRefusal("ファイルが見つかりません。\n" + path);
        reader = std::make_unique<ConverterReader>(format == "DM" ? "KelvraDm.KelvraCnvDm" : "KelvraGmap.KelvraCnvGmap");
        {
            // This pump serves the reading alone; DmHtfImport has its own for the features.
            ImportPump pump;
            ReadWholeFile(*reader, path, pump);
        }
        DmHtfImport import(map, format, *sys.db, groupNo);
        if (format == "HTF") import.mesh = htfMeshCode(path);
        bool whole = false;
        {
            // The inner block ends the drawing stop before the converter is terminated and before
            // a message can appear.
            DrawingOff off(map);
            whole = import.layers(*reader);
        }
        // Comes before the test for an abort, so a broken-off import releases the converter too.
        reader->Term();
        if (!whole) return false;
        import.reportLeftOut();
        return true;
    } catch (const std::exception& e) {
        if (reader) {
            try {
                // An error from Term is swallowed here, so that the one reported is the error that
                // stopped the import.
                reader->Term();
            } catch (...) {
            }
        }
        ReportImportError(e);
        return false;
    }
}

}  // namespace dorn::modImport
