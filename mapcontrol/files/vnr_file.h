#pragma once
// The older comma-separated text map files: ".pnt" points, ".arc" lines and ".pgn" polygons
// assembled from the lines of ".arc" files of the same sheet. Each file becomes one group of
// one layer. They are only read.

#include "mapcontrol/store/map_data_store.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dorn::mapcontrol::files {

// Shows a message box with an exclamation icon and an OK button.
using VnrMessageHandler = std::function<void(const std::string& text, const std::string& caption)>;

inline constexpr std::string_view kVnrFormatCaption = "DATA FORMAT ERROR";
inline constexpr std::size_t kMaxVnrPolygonPoints = 30000;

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
