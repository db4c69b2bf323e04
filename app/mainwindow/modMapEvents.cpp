/*
 * Turns map-control events into plain values: a corrected zoom, status text, a command, an
 * attribute row or balloon text. The functions keep no state of their own and do not call one
 * another, so their order is free. ClickProgramCommand only builds the command and leaves starting
 * it to the caller. The two that use the database differ on failure: EnsureAttributeRow lets the
 * exception out, while BalloonText catches it and yields nullopt.
 */
#include "app/mainwindow/modMapEvents.h"

#include <cmath>
#include <system_error>

#include "app/attributes/modLinkTable.h"
#include "app/mainwindow/measures/modMeasure.h"
#include "app/attributes/modLinkKeys.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/dao/sql_dialect.h"
#include "common/vb/format.h"

namespace dorn::modMapEvents {

// Zero switches off one bound without the other: bounds 500 and 0 turn zoom 200 into 500 and leave
// 90000 alone.
std::optional<std::int32_t> ZoomBoundFor(std::int32_t zoom, std::int32_t minScale, std::int32_t maxScale) {
    if (minScale != 0 && maxScale != 0 && minScale > maxScale) return std::nullopt;
    if (minScale != 0 && zoom < minScale) return minScale;
    if (maxScale != 0 && zoom > maxScale) return maxScale;
    return std::nullopt;
}

std::optional<std::string> PointerText(std::int16_t coordType, double x, double y) {
    if (coordType > 0) {
        // Codes above 19 are shifted by 31 to give the UTM zone, so 20 reads UTM51; 1 to 19 are
        // shown as they are.
        const std::string zone = coordType > 19 ? "UTM" + std::to_string(coordType + 31) : std::to_string(coordType);
        return "X : " + vb::Format(x, "000000.000") + "m , Y : " + vb::Format(y, "000000.000") + "m  [" + zone + "]";
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    // Undoes the map's scaling of degrees: y 4200000 gives latitude 35, and x 3200000 gives 40 +
    // 100 = longitude 140.
    const double latitude = y / 120000.0;
    const double longitude = x / 80000.0 + 100.0;
    return "緯度 : " + modMeasure::FormatDms(latitude) + " N , 経度 : " + modMeasure::FormatDms(longitude) + " E";
}

std::optional<ClickCommand> ClickProgramCommand(const std::filesystem::path& programFolder,
                                                std::string_view dataClickExe, std::string_view databasePath,
                                                std::string_view code, std::int32_t group, std::int32_t datId) {
    namespace fs = std::filesystem;
    const std::string name(dataClickExe);
    // The colon is refused too, because on Windows it can name a drive without any slash.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) return std::nullopt;
    std::error_code ec;
    // The folder is resolved first so that both sides of the parent comparison below are in the
    // same canonical form.
    const fs::path folder = fs::weakly_canonical(programFolder, ec);
    if (ec) return std::nullopt;
    const fs::path program = fs::weakly_canonical(folder / name, ec);
    // A link in the folder that leads elsewhere does not count as a program of the folder.
    if (ec || program.parent_path() != folder || !fs::is_regular_file(program, ec)) return std::nullopt;
    ClickCommand c;
    c.program = program;
    c.arguments = {std::string(databasePath), std::string(code), std::to_string(group), std::to_string(datId)};
    return c;
}

bool EnsureAttributeRow(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId) {
    const std::string table = "A_" + std::string(code);
    if (!db.TableExists(table)) return false;
    // This query binds group before id, the insert below id before group; each value list must
    // follow its own statement.
    auto rs = db.OpenRecordset("SELECT [Group] FROM " + dao::bracketName(table) + " WHERE [Group]=? AND [DatID]=?",
                               dao::RecordsetType::Dynaset, {group, datId});
    const bool has = !rs->Eof();
    rs->Close();
    if (!has)
        db.Execute("INSERT INTO " + dao::bracketName(table) + " ([DatID], [Group]) VALUES (?, ?)", {datId, group});
    return true;
}

namespace {

// The callers end each line with CR LF, so cutting two characters drops just the last break; empty
// text stays empty.
std::string withoutLastLineBreak(std::string text) {
    if (text.size() >= 2) text.resize(text.size() - 2);
    return text;
}

}  // namespace

std::optional<std::string> BalloonText(dao::Database& db, std::string_view code, std::int32_t datId,
                                       std::int32_t group) {
    try {
        const auto& layers = modGlobal::Layers;
        for (std::int32_t i = 1; i <= layers.UBound(); ++i) {
            const LayerEntry& l = layers[static_cast<std::size_t>(i)];
            if (l.Code == code && (!l.HasAttrTable || l.Code.empty())) return std::nullopt;
        }
        std::string table, linkName, where, key;
        // A link whose row is missing falls through to the feature's own row, but a linked row
        // with only empty fields returns an empty string, not nullopt.
        if (modLinkKeys::FindLinkedRow(code, datId, group, table, linkName, where, key) && !linkName.empty()) {
            auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName(table) + " WHERE " + where);
            if (!rs->Eof()) {
                std::string text;
                for (int j = 0; j < rs->FieldCount(); ++j) {
                    const dao::Value v = rs->Get(j);
                    if (v.IsNull()) continue;
                    const std::string s = v.toString();
                    if (s.empty()) continue;
                    std::string caption = modLinkTable::GetLinkColumnCaption(code, j);
                    if (caption.empty()) caption = rs->FieldName(j);
                    text += caption + "=" + s + "\r\n";
                }
                return withoutLastLineBreak(text);
            }
            rs->Close();
        }
        auto rs = db.OpenRecordset("SELECT * FROM " + dao::bracketName("A_" + std::string(code)) +
                                       " WHERE ([DatID] = ? AND [Group] = ?)",
                                   dao::RecordsetType::Dynaset, {datId, group});
        if (rs->Eof()) return std::nullopt;
        std::string text;
        // Skips the first two columns by position, so the keys must come first in the table.
        // Unlike the linked branch, empty fields stay, as "name=".
        for (int j = 2; j < rs->FieldCount(); ++j) {
            const dao::Value v = rs->Get(j);
            text += rs->FieldName(j) + "=" + (v.IsNull() ? std::string() : v.toString()) + "\r\n";
        }
        return withoutLastLineBreak(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace dorn::modMapEvents
