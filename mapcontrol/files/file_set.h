#pragma once
// The native map data file set: a body (".Kvb" binary or ".Kvt" text) with the companions
// ".Kvl" (layers), ".Kvm" (group paths and origins) and ".Kvi" (extents and record offsets),
// all named from one base name, in versions "1.00" and "1.10".
//
// Texts are code page 932 in the files; the store keeps them in the form that gives the same
// bytes back (cp932ToUtf8Kept), so a load and a save change no byte of them. Reading adds to the store and clears nothing. A save is one commit: the files are
// written under temporary names and renamed into place under a journal, so that after a kill
// the next open or save of the base name finds wholly the old or wholly the new set
// (file_commit.h).

#include "mapcontrol/store/map_data_store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::mapcontrol::files {

enum class BodyKind { Binary = 0, Text = 1 };

inline constexpr std::string_view kExtBinaryBody = ".Kvb";
inline constexpr std::string_view kExtTextBody = ".Kvt";
inline constexpr std::string_view kExtLayers = ".Kvl";
inline constexpr std::string_view kExtManage = ".Kvm";
inline constexpr std::string_view kExtIndex = ".Kvi";

// Names longer than this (bytes) are refused rather than cut.
inline constexpr std::size_t kMaxSetNameBytes = 2047;

struct FileSetName {
    BodyKind kind = BodyKind::Binary;
    std::string base;  // the name without the body's extension
};

// Reading: the name must end in ".kvb" or ".kvt" (any case).
std::optional<FileSetName> ReadNameOf(std::string_view name);
// Writing: a name ending in neither is a binary set whose base is the whole name.
FileSetName WriteNameOf(std::string_view name);
std::filesystem::path MemberPath(std::string_view base, std::string_view ext);
// The extensions of a set's members, as this system spells them.
inline constexpr std::string_view kMemberExts[] = {kExtBinaryBody, kExtTextBody, kExtLayers, kExtManage, kExtIndex};
// Whether fileName (without folder) is a member of the set whose base name without folder is
// baseFile: the base spelled exactly, a member's extension in any letter case (a set from
// Windows may spell those otherwise). A base that differs only in case names another set.
bool IsMemberName(std::string_view baseFile, std::string_view fileName);
// Every file in the folder that is the member of base with the extension ext, in whatever
// case its extension is spelled; the spelling ext gives first.
std::vector<std::filesystem::path> MemberSpellings(std::string_view base, std::string_view ext);
// The file the member at path (a base and a member's extension) is on disk: path itself when
// it is there, else its other spelling; path when there is none.
std::filesystem::path MemberOnDisk(const std::filesystem::path& path);
// The set that name (a base and a body's extension) is on disk: name itself when its base has
// a member there; else, when the folder holds the members of one base that differs from it
// only in letter case (a folder copied from a system that ignores case), name with that
// base's spelling; name when there is none or more than one.
std::string SetNameOnDisk(const std::string& name);
// The body of the set that name stands for, spelt as on disk where it is there. A name with a
// body's extension is SetNameOnDisk's. One without (a key written without it, edited by hand
// or cut by a line end) stands for the set whose base is the whole name, as a write names it,
// or else the set the name gives with its trailing dots dropped, as the earlier system's file
// names drop them ("k.kvb." the set of "k.kvb"), or else the one whose base is that name
// without its last extension. With no such body there: the body of the first of these sets
// that has another member on disk, else the binary body of the whole name, spelt as this
// system writes it.
std::string BodyNamed(const std::string& name);
// Whether any member of the set of base (a folder and a base name) is on disk.
bool AnyMemberOnDisk(std::string_view base);

// The four characters where the body's header keeps its version; empty when the body
// cannot be opened or is shorter than its header.
std::string ProbeBodyVersion(std::string_view base, BodyKind kind);
// "1.00" or "1.10" when the body and every companion carry that version, else empty.
// A set may lack its ".Kvm"; a text set needs no ".Kvi" (none is written for it).
std::string ProbeFileSetVersion(std::string_view base, BodyKind kind);

// ---- the index (".Kvi") in memory ----
struct IndexGroupEntry {
    std::string code;  // CP932, as in the file
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::int32_t count = 0;
    std::int32_t first = 0;
};
struct IndexDatumEntry {
    IntRect rect;
    std::uint32_t offset = 0;  // of the record in the binary body
};
struct FileSetIndex {
    std::vector<IndexGroupEntry> groups;
    std::vector<IndexDatumEntry> data;
};

// ---- the whole set ----

// What a save had to narrow to fit the format (8-bit line tags, label sizes, styles and
// anchors; font faces cut to 64 bytes). Such values are clamped, never wrapped.
struct WriteReport {
    int narrowed = 0;
    std::string firstNarrowed;  // which value, for a message
};

// Writes the store as a set. version "" means "1.10". True when the whole set is on disk;
// false leaves the files that were there before as they were (a bad version, no layer, a
// text that has no CP932 form or that the text body cannot carry, an I/O error).
bool WriteDataFileSet(const CMapDataStore& store, std::string_view name, std::string_view version,
                      WriteReport* report = nullptr);

// Reads a set. With x1 = x2, y1 = y2 and no codes everything is read; otherwise only the
// groups of the listed layers, optionally limited to the window (map coordinates), from a
// binary set. False when nothing could be read or something of the set was damaged or lost;
// what was read before stays in the store.
bool ReadDataFileSet(CMapDataStore& store, std::string_view name, double x1, double y1, double x2, double y2,
                     std::span<const std::string> codes);
inline bool ReadDataFileSet(CMapDataStore& store, std::string_view name) {
    return ReadDataFileSet(store, name, 0, 0, 0, 0, {});
}

// ---- single files, from disk or from bytes (the byte forms skip nothing but the open) ----
bool ReadLayerFile(CMapDataStore& store, const std::filesystem::path& path, std::string_view version);
bool ParseLayerFile(CMapDataStore& store, std::string_view bytes, std::string_view version);
// A missing file is no error.
bool ReadManageFile(CMapDataStore& store, const std::filesystem::path& path);
bool ParseManageFile(CMapDataStore& store, std::string_view bytes);
bool ReadIndexFile(const std::filesystem::path& path, FileSetIndex& index);
bool ParseIndexFile(std::string_view bytes, FileSetIndex& index);
// The body read whole and checked against an index: the set's index at indexPath, or in the
// byte form the one given (none: unchecked). A damaged record is refused rather than read
// otherwise than written: every record must stand at its entry's offset with its entry's
// rectangle, carry its group entry's code and the group number of its run's first record, no
// two runs may name one group, and the body ends with the last record the index lists, or with
// fewer bytes than a record header after it. A body that ends before that record was cut
// short, and so was one whose end a write cut short left filled with zeros: a record those
// zeros reach must agree with itself, with or without an index (its last point within its
// rectangle to the unit the rectangle is kept in, no NUL in its text), and no zeros may follow
// a last record whose text is empty. A record before them is read as its writer kept it. An
// index that cannot be read whole, or whose counts or group entries describe no body, refuses
// the body. The file form reads the index's datum entries in step with the body and holds no
// more of them than a window.
bool ReadBinaryBody(CMapDataStore& store, const std::filesystem::path& path, std::string_view version,
                    const std::filesystem::path& indexPath);
bool ParseBinaryBody(CMapDataStore& store, std::string_view bytes, std::string_view version,
                     const FileSetIndex* index = nullptr);
// Reads the records whose selection byte is nonzero, at their offsets from the index; each
// must end where the next entry's record stands (the last, at the end of the body or fewer
// bytes than a record header before it).
bool ParseBinaryBodySelected(CMapDataStore& store, std::string_view bytes, std::string_view version,
                             const std::vector<std::uint8_t>& selection, const FileSetIndex& index);
// The group number of the body's record at an offset; nullopt where the body holds none.
using GroupNumberAt = std::function<std::optional<std::int32_t>(std::uint32_t offset)>;
// Sets the selection bytes (one per index datum entry) of the records to read, looking at
// group numbers in the body as it needs; false stops the read.
using SelectRecords = std::function<bool(const GroupNumberAt&, std::vector<std::uint8_t>& selection)>;
// ParseBinaryBodySelected on the body file, read in step with the parse.
bool ReadBinaryBodySelected(CMapDataStore& store, const std::filesystem::path& path, std::string_view version,
                            const FileSetIndex& index, const SelectRecords& select);
bool ReadTextBody(CMapDataStore& store, const std::filesystem::path& path, std::string_view version);
bool ParseTextBody(CMapDataStore& store, std::string_view bytes, std::string_view version);

}  // namespace dorn::mapcontrol::files
