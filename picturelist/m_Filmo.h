#pragma once
// Folder listing, display names and the error log of the picture-list control.
//
// The error log is one for every control in the process: entries are appended from 1 on,
// slot 0 stays (0, ""); any control that is created or loads its properties empties it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorn::picturelist::m_Filmo {

struct ErrorEntry {
    std::int32_t Code = 0;
    std::string Message;
};

// The log, slot 0 included.
const std::vector<ErrorEntry>& errorLog();
void resetErrorLog();
void LogError(std::int32_t code, const std::string& text);
// The last entry (slot 0 when nothing was logged).
const ErrorEntry& lastError();

// A platform error with its number and standard text.
struct Failure {
    std::int32_t number = 0;
    std::string description;
};
Failure failure(std::int32_t number);
// The error a look-up of path raises when it does not exist: path not found when its
// folder is missing too, else file not found.
Failure missingPathError(const std::string& path);

bool isDirectory(const std::string& path);

// Whether name matches a file pattern as the platform's directory search does: '*' any run,
// '?' one character, letters in any case, and a pattern ending in ".*" also matches a name
// without a dot ("*.*" matches every name).
bool matchPattern(std::string_view pattern, std::string_view name);

// The folder's sub-folders (when withFolders) and then its files that match pattern, as
// full paths, each group ordered by name as the directory search gives them. A missing
// separator after the folder is added. 0, or the error number (logged), the list keeping
// what was found before.
std::int32_t ListFolder(const std::string& folder, const std::string& pattern, bool withFolders,
                        std::vector<std::string>& out);

// The last component of path as the file system spells it; "" for an empty path, and ""
// with the error logged when the path does not exist.
std::string DisplayName(const std::string& path);

}  // namespace dorn::picturelist::m_Filmo
