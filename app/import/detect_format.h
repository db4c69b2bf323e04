#pragma once
// The data kind of a bare path: what the start-up accepts on its command line and what a
// dropped file or folder is imported as.

#include <string>

namespace dorn::modImport {

// The import format code of the file or folder, "kvp" for a project file, or empty when
// the path names nothing that exists or nothing the program reads. The path is cleaned in
// place: double quotes removed, a path beginning with "." made absolute against the
// program folder. A path holding "," is a list of text-set folders and is not looked up.
// "\" and "/" both separate folders. Raises vb::Error when an XML file cannot be read.
std::string DetectFormat(std::string& path);
// Why a path of no kind cannot be opened, in words for the user and naming it: a list that
// is no list of text-set folders, a folder or a file of no kind, or a path that names
// nothing. A path beginning with "." is named within the program folder.
std::string UnopenableReason(const std::string& path);

// Whether a folder name is one of the folder kind's ("河川基盤", "数値地図2500",
// "数値地図25000", "SDF") as the import dialog lists them. Unlike DetectFormat, a wholly
// numeric name is never a Digital Map 2500 folder.
bool FolderNameFits(const std::string& name, const std::string& kind);
// Whether the kind is imported folder by folder.
bool IsFolderKind(const std::string& kind);

// The import settings (ImportDatumIsWorld, and ImportCoordType for the kinds of one frame)
// that data of the kind start from when no import dialog set them: a file dropped on the
// layer tree or named on the command line. True when the user is to be asked for them as
// well (the load options dialog).
bool PresetImportOptions(const std::string& kind);

}  // namespace dorn::modImport
