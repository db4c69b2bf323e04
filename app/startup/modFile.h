#pragma once
// Path and file helpers. A path that holds a "/" is written here: "/" alone separates its
// folders and "\" is a character of a name, as in any file name of this system. A path
// without "/" was written on the original platform (".\name.mdb", "C:\p\a.kvp"), and there
// "\" separates. Resolved paths come back with "/".

#include <string>
#include <string_view>

namespace dorn {
struct ProjectView;
}

namespace dorn::modFile {

// Writes the project state and the view into the project file: every key of Project but
// MinScale and MaxScale, MainWindow, NewDocument, Sheet, RasterSetting (every entry, and
// the keys of entries beyond the list emptied so the stored run ends), and the link
// sections (each layer's old section deleted first, the fixed sections never). Existing
// keys change in place and keep their bytes when their text is unchanged; new keys go to
// the end of their section. The file is written once, whole or not at all. Raises
// vb::Error when a text has no form in the file's code page or the file cannot be written.
void SaveProjectFile(const std::string& file, const ProjectView& view);

// Whether the path is in this system's form (holds a "/").
bool WrittenHere(std::string_view path);
// The path in this system's form: one from the original platform with its "\" turned to
// "/"; one written here unchanged.
std::string NativePath(std::string_view path);
// How the project file stores a file of the project's folder: ".\name", or "./name" when
// the name holds a "\" that the first form would read as a folder.
std::string BesideProject(std::string_view fileName);

// A path beginning with "." is taken relative to the folder of base when base is a
// program, settings, temporary or project file (".exe", ".ini", ".tmp", ".kvp", in any
// case), the path and the base's folder each read in its own form; then "." and ".."
// segments are resolved without touching the disk. Empty when the result is too long for a
// path.
std::string CanonicalizePath(std::string_view path, std::string_view base);

// Creates every missing level of the folder path. Raises vb::Error (75), naming the level,
// when a level cannot be created.
void MakeDirs(std::string_view path);

// "GXML", "JPGIS" or empty, from the first 21 lines of the file; "VER2", "VER1" or empty
// for the generation of an exchange file. Lines end at CR, LF or CRLF. Raise vb::Error
// (53) when the file cannot be read.
std::string DetectXmlKind(const std::string& path);
std::string DetectJpgisVersion(const std::string& path);

// The text after the last "." in lower case (the whole path when there is none).
std::string GetExtension(std::string_view path);
// The folder part with its trailing separator; empty when there is none.
std::string GetDirPart(std::string_view path);
// The part after the last separator; the whole path when there is none.
std::string GetFileName(std::string_view path);
// What follows the last separator; empty for an empty path.
std::string SplitPath(std::string_view path);

// Replaces the characters that cannot stand in a file or table name by their full-width
// forms (spaces by underscores), in place.
void SanitizeName(std::string& name);

}  // namespace dorn::modFile
