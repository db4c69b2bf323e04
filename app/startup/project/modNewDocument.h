#pragma once
// What the new-document dialog decides, apart from its widgets: the recent-project list of
// dornsys.ini (section File), the checks of a new project's name and folder, and the
// preview texts of a listed project.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dorn::modNewDocument {

struct RecentRow {
    std::int32_t keyNo = 0;  // n of FilePath<n>
    std::string name;        // Project/Name of the file
    std::string path;
};

// Rows for the listed files that exist and are not the unnamed project.
std::vector<RecentRow> LoadRecentList();
// The stored FilePath1.. values up to the first empty one.
std::vector<std::string> RecentPaths();
// Appends the path unless the same text is listed.
void AddRecentFile(const std::string& path);
// Removes every occurrence of the path and renumbers from 1; Selected goes with the section.
void DeleteRecentFile(const std::string& path);
// The folder the project file dialogs start in: the one last used for a project in this
// session, else the open project's own, else the user's home folder. The program folder is
// no place for the user's projects.
std::string ProjectStartFolder();
// A project file or folder the user chose: the next dialog starts in its folder.
void RememberProjectFolder(const std::string& fileOrFolder);

// Selected: the row position (from 1) to select, 0 for none.
std::int32_t SelectedRow(std::int32_t rowCount);
void StoreSelectedRow(std::int32_t row);

// Checks a new project and gives its project file, or the message that refuses it (and
// the icon of that box). The name is cleaned for a file name first.
struct NewProjectCheck {
    std::string path;      // set when accepted
    std::string name;      // the cleaned name
    std::string message;   // set when refused
    int icon = 0;
};
NewProjectCheck CheckNewProject(const std::string& folder, const std::string& typedName, bool makeFolder);

// The size text of a map data file of the given length: "20" from 10 on, "0.1".."9.9",
// "0.1" below; three spaces when unreadable.
std::string SizeText(std::optional<std::uintmax_t> bytes);

struct Preview {
    std::string sizeLine;   // "Size：  ..MB  Update：yyyy/mm/dd" or "ファイルがありません。"
    std::string datumLine;  // "[新] 平面直角座標系 第9系"
    std::string thumbnail;  // the .bmp beside the project file, empty when none
};
Preview ShowProjectPreview(const std::string& projectFile);

}  // namespace dorn::modNewDocument
