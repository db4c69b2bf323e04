#pragma once
// What the main window's map-control handlers work out, apart from any window: the project's
// zoom bounds, the pointer read-out, the program started for a clicked feature, the
// attribute row a new figure gets and the attribute balloon's text.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::dao {
class Database;
}

namespace dorn::modMapEvents {

// The zoom to set back to when zoom lies outside the project's bounds (0: no bound), or
// nullopt when it is inside. A lower bound above the upper one leaves no zoom inside both,
// so such bounds count as none: setting the zoom back can never bounce between them.
std::optional<std::int32_t> ZoomBoundFor(std::int32_t zoom, std::int32_t minScale, std::int32_t maxScale);

// The status-bar text of the pointer at map point (x, y): metres with the zone, or UTM and
// its zone, for codes above 0; degrees, minutes and seconds for latitude/longitude (code 0
// or below). nullopt when the point is not a number (the panel keeps its text).
std::optional<std::string> PointerText(std::int16_t coordType, double x, double y);

// The program registered for clicked features: a bare file name in the program folder.
struct ClickCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // database path, layer code, group, data id
};
// nullopt when no program is named, when the name is not a plain file name (a folder part,
// "..", an absolute path) or when no regular file of that name lies in the program folder:
// a project file from elsewhere cannot start a program outside it.
std::optional<ClickCommand> ClickProgramCommand(const std::filesystem::path& programFolder,
                                                std::string_view dataClickExe, std::string_view databasePath,
                                                std::string_view code, std::int32_t group, std::int32_t datId);

// A figure that was added or copied gets its row of A_<code>, keys only, unless it has one.
// True when the row is there afterwards; false when the layer has no attribute table.
// Database failures reach the caller as dao::Error.
bool EnsureAttributeRow(dao::Database& db, std::string_view code, std::int32_t group, std::int32_t datId);

// The balloon text of a feature: its linked row's non-empty fields under their captions
// when the layer's link names one, else its own attribute row without the two keys, as
// "name=value" lines joined by CR LF. nullopt when there is nothing to show: a layer of the
// table without attribute table, no row, or any failure.
std::optional<std::string> BalloonText(dao::Database& db, std::string_view code, std::int32_t datId,
                                       std::int32_t group);

}  // namespace dorn::modMapEvents
