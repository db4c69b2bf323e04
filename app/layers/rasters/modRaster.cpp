/*
 * Keeps the rows of T_ラスタ, the map control's numbered raster slots and the entries of
 * RasterSettings in step. A registration turns its input into RasterImageRow records,
 * UpsertRasterImageRow writes them, and the slots are then rebuilt from the table: empty in
 * RasterDrawMode, otherwise with the images loaded. A slot number is only a row's position in [No]
 * order, so the slots must be rebuilt after rows are added or removed and before visibility is
 * applied by slot. Registration and deletion catch exceptions themselves and show them, while the
 * slot loading functions let them pass to the caller.
 */
#include "app/startup/project_events.h"
#include "app/layers/rasters/modRaster.h"

#include <charconv>
#include <functional>
#include <cmath>
#include <unordered_map>

#include "app/layers/rasters/modRasterCsv.h"
#include "app/printobjects/imagesize/modImageSize.h"
#include "app/startup/modFile.h"
#include "app/startup/modFunc.h"
#include "common/dao/dao.h"
#include "common/geodesy/coord_transformer.h"
#include "app/startup/main_services.h"
#include "common/ui/messagebox.h"
#include "common/vb/error.h"
#include "common/vb/numbers.h"

namespace dorn::modRaster {
namespace {

namespace G = modGlobal;

// Leaves room past the last row: while a project is opening, RegisterRasterByCorners loads an
// image into slot row count + 1 without rebuilding the slots.
constexpr std::int32_t kSpareSlots = 100;

// Every table access here goes through this check, so a call without an open project ends in a
// readable error instead of a null dereference.
dao::Database& db() {
    if (!G::ProjDb) throw vb::Error(91, "プロジェクトのデータベースが開かれていません。");
    return *G::ProjDb;
}

// Layer numbers count from 1. A list index of -1 becomes layer 0 in the registrations and is
// refused here.
RasterSettingEntry& settingOf(std::int32_t n) {
    if (n < 1 || n > G::RasterSettings.UBound()) throw vb::Error(vb::SubscriptOutOfRange);
    return G::RasterSettings[static_cast<std::size_t>(n)];
}

// Callers read elements 0 to 3 without checking, so fewer than four fields must fail here; further
// fields are ignored.
std::vector<double> numbers(const std::string& text) {
    std::vector<double> out;
    for (const auto& f : modRasterCsv::SplitFields(text)) out.push_back(vb::CDbl(f));
    if (out.size() < 4) throw vb::Error(vb::SubscriptOutOfRange);
    return out;
}

// The stored path as a file of this machine.
std::string imageFile(const std::string& stored) {
    if (!stored.empty() && stored[0] == '.') return modFile::CanonicalizePath(stored, G::ProjFilePath);
    return modFile::NativePath(stored);
}

// The display flag is switched on whatever the layer's own state is, so a caller that loads slots
// has to run RefreshRasterVisibility afterwards. Both control points are set before the two-point
// correction, and the image is shown only once that is done.
void loadSlot(IKelvra4& map, std::int32_t slot, const RasterRow& r) {
    if (!map.KvrLoadRast(slot, imageFile(r.FileName))) {
        map.KvrRastSetDispMode(slot, false);
        return;
    }
    map.KvrSetRastCP1(slot, r.ImgX1, r.ImgY1, r.GISX1, r.GISY1);
    map.KvrSetRastCP2(slot, r.ImgX2, r.ImgY2, r.GISX2, r.GISY2);
    map.KvrCalcCorrect2Rast(slot);
    map.KvrRastSetDispMode(slot, true);
}

// The centre of a registered image, for the view.
struct Centre {
    // Stays false until a line has been stored, so an import that stored nothing leaves the view
    // where it was.
    bool any = false;
    double x = 0, y = 0;
};

// The closing steps of the file registrations.
void finishImport(MainServices& host, std::int32_t layerNumber, const Centre& centre) {
    IKelvra4& map = host.map();
    if (G::RasterDrawMode) {
        // The view moves before InitRasterMode, because that call reloads the images of the
        // current view and should find the new ones in it.
        if (centre.any) {
            map.KvrMapJumpToXY(centre.x, centre.y);
            const double maxScale = settingOf(layerNumber).MaxScale.toDouble();
            // Goes just inside the layer's upper limit so that the new image is in range: a
            // MaxScale of 5000 gives zoom 4999.
            if (maxScale > 1) map.put_Zoom(static_cast<std::int32_t>(maxScale) - 1);
        }
        InitRasterMode(host);
    } else {
        LoadAllRasterSlots(map);
        // Has to follow the load, which has just switched on every image that could be read,
        // including those of hidden layers.
        RefreshRasterVisibility(map);
        if (centre.any && !G::IsProjectLoading) map.KvrMapJumpToXY(centre.x, centre.y);
    }
}

// Registers the data lines of a file; every stored line counts.
std::int32_t registerLines(MainServices& host, const std::vector<std::string>& lines, std::size_t first,
                           std::int32_t layerNumber, bool latLonCorners,
                           const std::function<modRasterCsv::CsvImage(const std::string&)>& read) {
    std::int32_t stored = 0;
    Centre centre;
    try {
        const std::string code = MakeRasterCode(layerNumber);
        // The number advances for each stored line, also when the line only updates an existing
        // row. With a largest No of 7, the lines new, known, new give rows 8 and 10; the gap does
        // no harm because slots count rows, not numbers.
        std::int32_t number = NextRasterRowNo();
        for (std::size_t i = first; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            const auto img = read(lines[i]);
            RasterImageRow row{code, img.path, img.a1, img.b1, img.a2, img.b2, img.pixels};
            // For latitude/longitude input the row holds a1 and b1 as latitude and longitude up to
            // this point; the conversion replaces them with map X and Y before anything is
            // written.
            if (latLonCorners) {
                if (!MapXYFromLatLon(img.a1, img.b1, row.X1, row.Y1) || !MapXYFromLatLon(img.a2, img.b2, row.X2, row.Y2))
                    throw vb::Error(vb::InvalidCall, "プロジェクトの座標系に変換できません。");
            }
            UpsertRasterImageRow(row, number);
            ++number;
            ++stored;
            // Overwritten on every pass, so the view ends at the last image stored. Corners at X
            // 1000 and 3000 give a centre of 2000.
            centre = {true, (row.X1 + row.X2) / 2, (row.Y1 + row.Y2) / 2};
        }
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    // Kept apart from the loop's try block: when a line fails, the rows stored before it still
    // need their slots and visibility.
    try {
        finishImport(host, layerNumber, centre);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    return stored;
}

// The layer switched on, then the file's lines; none after a failure (the error box shown).
std::vector<std::string> openRegistrationFile(std::int32_t layerNumber, const std::string& path) {
    try {
        // The layer is looked up before the file is opened, so a wrong layer number fails first.
        // Callers can't tell an empty file from a failure, and return 0 for both.
        settingOf(layerNumber).Show = 1;
        return modRasterCsv::ReadCsvLines(path);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return {};
    }
}

}  // namespace

// 12 gives "RST0012" and 12345 gives "RST12345". The zero padding makes text order equal to number
// order up to 9999, which the [RstCode] > ? query in DeleteRasterLayer builds on.
std::string MakeRasterCode(std::int32_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string("RST") + (n < 0 ? "-" : "") + digits;
}

std::int32_t RasterLayerOfCode(const std::string& code) {
    if (code.size() < 4 || code.compare(0, 3, "RST") != 0) return 0;
    std::int32_t n = 0;
    const char* b = code.data() + 3;
    const char* e = code.data() + code.size();
    auto [p, ec] = std::from_chars(b, e, n);
    // The digits must run to the end of the code and give a positive number: "RST0012" is 12,
    // while "RST12x", "RST-5" and a number too large for 32 bits give 0. Padding is not checked,
    // so "RST1" gives 1 here.
    return ec == std::errc() && p == e && n > 0 ? n : 0;
}

std::vector<RasterRow> SlotRows() {
    std::vector<RasterRow> rows;
    // The ORDER BY fixes the slot numbering: element k of the result belongs to slot k + 1. Other
    // queries that count slots must use the same order and no filter.
    auto rs = db().OpenRecordset("SELECT * FROM [T_ラスタ] ORDER BY [No]", dao::RecordsetType::ForwardOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        RasterRow r;
        r.No = static_cast<std::int32_t>(rs->Get("No").toInt());
        r.RstCode = rs->Get("RstCode").toString();
        r.FileName = rs->Get("FileName").toString();
        r.GISX1 = rs->Get("GISX1").toDouble();
        r.GISY1 = rs->Get("GISY1").toDouble();
        r.GISX2 = rs->Get("GISX2").toDouble();
        r.GISY2 = rs->Get("GISY2").toDouble();
        r.ImgX1 = vb::CLng(rs->Get("ImgX1").toDouble());
        r.ImgY1 = vb::CLng(rs->Get("ImgY1").toDouble());
        r.ImgX2 = vb::CLng(rs->Get("ImgX2").toDouble());
        r.ImgY2 = vb::CLng(rs->Get("ImgY2").toDouble());
        rows.push_back(std::move(r));
    }
    return rows;
}

std::int32_t NextRasterRowNo() {
    auto rs = db().OpenRecordset("SELECT MAX([No]) FROM [T_ラスタ]", dao::RecordsetType::Snapshot);
    const dao::Value v = rs->Get(0);
    // MAX over an empty table still returns one row, holding Null, so no Eof test is needed. The
    // largest No is used rather than the row count because deletions leave gaps: rows 1, 2 and 5
    // give 6, where the count would give 4.
    return v.IsNull() ? 1 : vb::toLong(v.toInt() + 1);
}

std::int32_t UpsertRasterImageRow(const RasterImageRow& row, std::int32_t number) {
    double px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    if (row.pixels) {
        px1 = (*row.pixels)[0];
        py1 = (*row.pixels)[1];
        px2 = (*row.pixels)[2];
        py2 = (*row.pixels)[3];
    } else {
        std::int32_t w = 0, h = 0;
        try {
            // An unreadable image doesn't stop the registration; its row is stored with zero pixel
            // positions. A readable one of 800 by 600 gets point 1 at (0, 600) and point 2 at
            // (800, 0).
            modImageSize::GetImageSize(imageFile(row.path), w, h);
        } catch (const std::exception&) {
            w = h = 0;
        }
        py1 = h;
        px2 = w;
    }
    auto& d = db();
    auto rs = d.OpenRecordset("SELECT [No] FROM [T_ラスタ] WHERE [RstCode] = ? AND [FileName] = ? ORDER BY [No]",
                              dao::RecordsetType::Snapshot, {row.code, row.path});
    // Both statements below take these values in this order. The insert puts No in front of them,
    // and the update appends it for its WHERE clause.
    const std::vector<dao::Value> values{row.code, row.path, row.X1, row.Y1, row.X2, row.Y2, px1, py1, px2, py2};
    if (rs->Eof()) {
        std::vector<dao::Value> insert{number};
        insert.insert(insert.end(), values.begin(), values.end());
        d.Execute(
            "INSERT INTO [T_ラスタ] ([No], [RstCode], [FileName], [GISX1], [GISY1], [GISX2], [GISY2], [ImgX1], [ImgY1], "
            "[ImgX2], [ImgY2]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            insert);
        return number;
    }
    // When several rows match, the one with the lowest No is updated. It keeps its place in the
    // slot order, and the number passed in stays unused.
    const auto no = static_cast<std::int32_t>(rs->Get(0).toInt());
    std::vector<dao::Value> update = values;
    update.emplace_back(no);
    d.Execute(
        "UPDATE [T_ラスタ] SET [RstCode] = ?, [FileName] = ?, [GISX1] = ?, [GISY1] = ?, [GISX2] = ?, [GISY2] = ?, "
        "[ImgX1] = ?, [ImgY1] = ?, [ImgX2] = ?, [ImgY2] = ? WHERE [No] = ?",
        update);
    return no;
}

std::int32_t RebuildRasterSlots(IKelvra4& map) {
    // The count is read before the slots are released, so a database error leaves the present
    // slots as they were.
    auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [T_ラスタ]", dao::RecordsetType::Snapshot);
    const auto count = static_cast<std::int32_t>(rs->Get(0).toInt());
    map.KvrTermRast();
    map.KvrInitRast(count + kSpareSlots);
    return count;
}

std::int32_t LoadAllRasterSlots(IKelvra4& map) {
    const auto rows = SlotRows();
    map.KvrTermRast();
    map.KvrInitRast(static_cast<std::int32_t>(rows.size()) + kSpareSlots);
    // The slot comes from the row's position and not from its No: rows numbered 1, 2 and 5 go into
    // slots 1, 2 and 3. An image that fails to load still uses up its slot.
    for (std::size_t k = 0; k < rows.size(); ++k) loadSlot(map, static_cast<std::int32_t>(k + 1), rows[k]);
    return static_cast<std::int32_t>(rows.size());
}

void InitRasterMode(MainServices& host) {
    if (!G::RasterDrawMode) return;
    // The rebuild leaves every slot empty, so the view is set again afterwards to bring its images
    // back.
    RebuildRasterSlots(host.map());
    host.ClearRect();
    host.SetMap();
}

void RefillRasterSlots(MainServices& host) {
    if (G::RasterDrawMode) {
        InitRasterMode(host);
    } else {
        LoadAllRasterSlots(host.map());
        RefreshRasterVisibility(host.map());
    }
}

void RefreshRasterVisibility(IKelvra4& map) {
    // A closed project has no rasters left to show; a zoom the close itself set comes after.
    if (G::RasterDrawMode || !G::ProjDb) return;
    const double zoom = map.get_Zoom();
    if (!G::RasterSettings.empty()) {
        // One pass over the table: each row's slot takes its layer's state.
        std::vector<std::string> codes;
        try {
            auto rs = db().OpenRecordset("SELECT [RstCode] FROM [T_ラスタ] ORDER BY [No]", dao::RecordsetType::ForwardOnly);
            // A Null code is kept as an empty string, because dropping it would shift the slot of
            // each later row.
            for (; !rs->Eof(); rs->MoveNext()) codes.push_back(rs->Get(0).IsNull() ? std::string() : rs->Get(0).toString());
        } catch (const std::exception& err) {
            modFunc::ShowErrorMessage(err);
            // A partly read list is thrown away, so after an error no slot's flag changes and only
            // the redraw remains.
            codes.clear();
        }
        // Visibility is worked out once per layer and then looked up for each row, so many images
        // in one layer cost a single range test. Element 0 is unused because layers count from 1.
        std::vector<char> shown(static_cast<std::size_t>(G::RasterSettings.UBound()) + 1, 0);
        for (std::int32_t n = 1; n <= G::RasterSettings.UBound(); ++n)
            shown[static_cast<std::size_t>(n)] = G::RasterVisibleAt(G::RasterSettings[static_cast<std::size_t>(n)], zoom);
        for (std::size_t k = 0; k < codes.size(); ++k) {
            const std::int32_t n = RasterLayerOfCode(codes[k]);
            // Exact codes only: "rst0001" and "RST1" name no layer.
            if (n < 1 || n > G::RasterSettings.UBound() || codes[k] != MakeRasterCode(n)) continue;
            map.KvrRastSetDispMode(static_cast<std::int32_t>(k + 1), shown[static_cast<std::size_t>(n)] != 0);
        }
    }
    map.KvrReDraw();
}

void SetRasterVisible(IKelvra4& map, bool visible, const std::string& rasterCode) {
    try {
        auto rs = db().OpenRecordset("SELECT [RstCode] FROM [T_ラスタ] ORDER BY [No]", dao::RecordsetType::ForwardOnly);
        // The slot advances for rows of other layers and for Null codes too, since they occupy
        // slots as well.
        for (std::int32_t slot = 1; !rs->Eof(); rs->MoveNext(), ++slot) {
            const dao::Value v = rs->Get(0);
            if (!v.IsNull() && v.toString() == rasterCode) map.KvrRastSetDispMode(slot, visible);
        }
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
}

bool MapXYFromLatLon(double lat, double lon, double& x, double& y) {
    const int type = G::ProjCoordType;
    if (type == 0) {
        // Latitude 35 and longitude 139 give X = 39 × 80000 = 3120000 and Y = 35 × 120000 =
        // 4200000.
        x = (lon - 100) * 80000;
        y = lat * 120000;
        return true;
    }
    geodesy::CoordTransformer ct;
    // Any datum other than 0 is passed to the transformer as 1.
    const int datum = G::ProjDatum == 0 ? 0 : 1;
    double n = 0, e = 0;
    geodesy::GeoStatus s;
    // Types 1 to 19 are passed on as the plane zone number itself. From 20 on, adding 31 gives the
    // UTM zone, so type 23 is zone 54.
    if (type >= 1 && type <= 19) s = ct.GeoToPlane(lat, lon, type, datum, n, e);
    else if (type >= 20) s = ct.GeoToUtm(lat, lon, type + 31, datum, n, e);
    else return false;
    if (s != geodesy::GeoStatus::Ok) return false;
    // The transformer gives northing first, while the map's X axis is the easting, so the two
    // change places here.
    x = e;
    y = n;
    return true;
}

std::int32_t RegisterRasterByCorners(MainServices& host, const std::string& imagePath, std::int32_t layerIndex,
                                     bool /*convertDatum*/, const std::string& pixelCorners,
                                     const std::string& mapCorners, bool loadNow) {
    try {
        const std::int32_t n = layerIndex + 1;
        const std::string code = MakeRasterCode(n);
        const auto px = numbers(pixelCorners);
        const auto xy = numbers(mapCorners);
        // Written as a negated comparison so that a NaN coordinate is refused as well.
        if (!(xy[2] > xy[0])) {
            ShowMessage("地図座標Xが不正です。", ui::Information, G::MainTitle);
            return 0;
        }
        if (!(xy[3] > xy[1])) {
            ShowMessage("地図座標Yが不正です。", ui::Information, G::MainTitle);
            return 0;
        }
        const std::int32_t number = NextRasterRowNo();
        IKelvra4& map = host.map();
        if (G::IsProjectLoading) {
            if (loadNow) {
                RasterRow r{0, code, imagePath, xy[0], xy[1], xy[2], xy[3], vb::CLng(px[0]), vb::CLng(px[1]),
                            vb::CLng(px[2]), vb::CLng(px[3])};
                // The slot the row would take at the end of the table.
                auto rs = db().OpenRecordset("SELECT COUNT(*) FROM [T_ラスタ]", dao::RecordsetType::Snapshot);
                // With 12 rows the image goes into slot 13. RefreshRasterVisibility walks only the
                // stored rows, so this slot keeps the display flag that loadSlot gave it.
                loadSlot(map, static_cast<std::int32_t>(rs->Get(0).toInt()) + 1, r);
                RefreshRasterVisibility(map);
            }
        } else {
            // Also checks the layer number: a layer without a settings entry throws here, before
            // the table is touched.
            settingOf(n).Show = 1;
            UpsertRasterImageRow({code, imagePath, xy[0], xy[1], xy[2], xy[3], std::array<double, 4>{px[0], px[1], px[2], px[3]}},
                                 number);
            if (loadNow) {
                LoadAllRasterSlots(map);
                RefreshRasterVisibility(map);
            } else {
                // Only empties and resizes the slots; unlike InitRasterMode, this doesn't set the
                // view again.
                RebuildRasterSlots(map);
            }
        }
        // Sent once the slots are settled, also when a project is opening, but not after a refusal
        // or an error.
        emit Events().layersChanged();
        return number;
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return 0;
    }
}

std::int32_t RegisterRastersFromList(MainServices& host, const std::string& listPath, std::int32_t layerIndex,
                                     bool /*convertDatum*/) {
    const std::int32_t n = layerIndex + 1;
    const auto lines = openRegistrationFile(n, listPath);
    if (lines.empty()) return 0;
    const std::string dir = modFile::GetDirPart(listPath);
    return registerLines(host, lines, 0, n, G::ProjCoordType == 0,
                         [&](const std::string& line) { return modRasterCsv::ReadListLine(line, dir); });
}

std::int32_t RegisterRastersFromMapCsv(MainServices& host, const std::string& csvPath, std::int32_t layerIndex,
                                       bool /*convertDatum*/) {
    const std::int32_t n = layerIndex + 1;
    const auto lines = openRegistrationFile(n, csvPath);
    if (lines.empty()) return 0;
    const auto layout = modRasterCsv::MapCsvLayoutOf(lines[0]);
    if (!layout) {
        ShowMessage("CSVファイルの形式が正しく読み取れません。", ui::OkOnly);
        return 0;
    }
    const std::string dir = modFile::GetDirPart(csvPath);
    return registerLines(host, lines, 1, n, true,
                         [&](const std::string& line) { return modRasterCsv::ReadMapCsvLine(line, *layout, dir); });
}

bool DeleteRasterLayer(MainServices& host, std::int32_t n) {
    if (n < 1 || n > G::RasterSettings.UBound()) return false;
    const std::string code = MakeRasterCode(n);
    try {
        auto& d = db();
        // The delete and the code changes form one step: an exception before Release leaves
        // neither in place, so codes and settings entries can't drift apart.
        dao::Savepoint step(d);
        d.Execute("DELETE FROM [T_ラスタ] WHERE [RstCode] = ?", {code});
        // The later layers' codes move down by one, so code n stays paired with entry n.
        auto rs = d.OpenRecordset("SELECT [No], [RstCode] FROM [T_ラスタ] WHERE [RstCode] > ? ORDER BY [No]",
                                  dao::RecordsetType::Snapshot, {code});
        // The new codes are collected first and written after the recordset is closed, so the
        // table isn't changed while it is being read. When layer 3 is deleted, RST0004 becomes
        // RST0003 and RST0005 becomes RST0004.
        std::vector<std::pair<std::int64_t, std::string>> moves;
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::int32_t m = RasterLayerOfCode(rs->Get(1).toString());
            // Rows whose text sorts after the code but names no layer keep it.
            if (m > 0) moves.emplace_back(rs->Get(0).toInt(), MakeRasterCode(m - 1));
        }
        rs.reset();
        for (const auto& [no, next] : moves) d.Execute("UPDATE [T_ラスタ] SET [RstCode] = ? WHERE [No] = ?", {next, no});
        step.Release();
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
        return false;
    }
    // The settings change only after the table change has succeeded. With five entries and n = 3,
    // entry 4 moves to 3, entry 5 to 4, and the array shrinks to four.
    const std::int32_t last = G::RasterSettings.UBound();
    for (std::int32_t k = n; k < last; ++k)
        G::RasterSettings[static_cast<std::size_t>(k)] = G::RasterSettings[static_cast<std::size_t>(k + 1)];
    G::RasterSettings.resize(last - 1);
    try {
        // A failure here is shown but the result stays true, because the layer is already gone
        // from the table and the settings.
        RefillRasterSlots(host);
    } catch (const std::exception& err) {
        modFunc::ShowErrorMessage(err);
    }
    host.map().KvrReDraw();
    return true;
}

}  // namespace dorn::modRaster
