#pragma once
// The older comma-separated text map files: ".pnt" points, ".arc" lines and ".pgn" polygons
// assembled from the lines of ".arc" files of the same sheet. Each file becomes one group of
// one layer. They are only read.

#include "mapcontrol/store/map_data_store.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::mapcontrol::files {

// Shows a message box with an exclamation icon and an OK button.
using VnrMessageHandler = std::function<void(const std::string& text, const std::string& caption)>;

inline constexpr std::string_view kVnrFormatCaption = "DATA FORMAT ERROR";
inline constexpr std::size_t kMaxVnrPolygonPoints = 30000;

// What one file holds, read without a store: the map control fills a group from it, the
// river base map reader serves it record by record.
struct VnrSheet {
    std::int32_t sheet = 0;           // the header's sheet (grid-square) number
    std::int32_t records = 0;
    std::int32_t declaredPoints = 0;  // points the header allows in all
    double extent[4] = {0, 0, 0, 0};  // minimum x, minimum y, maximum x, maximum y
    std::string rawCode;              // the last record's layer code as the file writes it
    std::string code;                 // the same in the store's form
    std::vector<DatumRecord> data;    // points relative to the sheet's corner
};

// Where a ".pgn" file finds the arcs its references name.
class VnrArcSource {
public:
    virtual ~VnrArcSource() = default;
    // Called once the header has named the polygon file's sheet; false fails the file.
    virtual bool Begin(std::int32_t sheet) = 0;
    // The first arc with the id, or null.
    virtual const DatumRecord* Find(std::int32_t id) = 0;
};

enum class VnrStatus { Ok, Silent, Format, Memory };

// 1 point, 2 line, 3 polygon for "pnt", "arc", "pgn" in any case; 0 for anything else.
int VnrKindType(std::string_view kind);

// Parses a file's bytes (up to an end-of-file mark) of the kind into sheet. arcs serves a
// ".pgn" file its arcs (null: none is found). Format: the data contradict the header.
VnrStatus ParseVnrSheet(std::string_view kind, std::string_view bytes, VnrArcSource* arcs, VnrSheet& sheet);

// Makes the store's LoadVnrFileAsGroup read these files; messages go to handler.
void InstallVnrReader(CMapDataStore& store, VnrMessageHandler handler = {});

// Reads the file named by the group's path into the group at groupSlot (code and number come
// from the file; its layer is made when absent) and pairs it. arcCode names the line layer
// whose group of the same sheet gives a ".pgn" file its arcs; empty: any line group before.
bool ReadVnrFile(CMapDataStore& store, int groupSlot, std::string_view arcCode, const VnrMessageHandler& handler);
// The same on the file's bytes; kind is the path's last three characters.
bool ParseVnrFile(CMapDataStore& store, int groupSlot, std::string_view kind, std::string_view bytes,
                  std::string_view arcCode, const VnrMessageHandler& handler);

// One file as a new group (the reader must be installed).
bool VNRDatFileRead(CMapDataStore& store, std::string_view filename);
bool VNRDatFileReadEx(CMapDataStore& store, std::string_view filename, std::string_view arcCode);
// Every ".arc", then ".pgn", then ".pnt" file of the folder whose name starts with the type's
// prefix (0 none, 1 "k-", 2 "r-"); polygon layers go to display index 9999 and the drawing
// order is sorted. False when no file matches.
bool ReadVnrDirectory(CMapDataStore& store, const std::filesystem::path& folder, int type);
inline bool VNRDatDirRead(CMapDataStore& store, const std::filesystem::path& folder, int type) {
    return ReadVnrDirectory(store, folder, type);
}

}  // namespace dorn::mapcontrol::files
