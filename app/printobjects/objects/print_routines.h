#pragma once
// The small routines of the layout editor that the page objects and their commands
// share: the time stamp, the pop-up menu at the cursor, and the copies of chosen pictures
// in the print image folder's "temp" folder.

#include <QDateTime>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace dorn::modFunc {

// Year, month, day, hour without a leading zero, minute and second: "2015030790502" at
// 2015/03/07 9:05:02.
std::string MakeTimeStamp(const QDateTime& now = QDateTime::currentDateTime());

// Shows the menu at the mouse position; the chosen item's handlers have run when it
// returns. The chosen item, or null when the menu was closed without a choice.
QAction* ShowSubMenuAtCursor(QMenu& menu);

}  // namespace dorn::modFunc

namespace dorn::printobjects {

// The first name in the folder no file holds: stamp + ext, then stamp_1 + ext, stamp_2 + ext ...
// (ext with its dot, or empty).
std::filesystem::path FreeStampName(const std::filesystem::path& dir, const std::string& stamp, const std::string& ext);

// Copies a chosen picture into the "temp" folder of the print image folder under the time
// stamp and the file's extension in lower case. Never replaces a file: a taken name gets
// a counter. nullopt when the source is no file or the copy fails.
std::optional<std::filesystem::path> CopyPictureToTemp(const std::filesystem::path& source,
                                                        const QDateTime& now = QDateTime::currentDateTime());

// The copies CopyPictureToTemp made, oldest first; the only files the editor removes.
const std::vector<std::filesystem::path>& TempPictureCopies();
// Removes those copies (files already gone are skipped) and forgets them.
void RemoveTempPictureCopies();

// A negative row or column of a page object's list shows the error box of subscript out
// of range and answers true; other indexes answer false without a word.
bool RefuseNegativeIndex(int first, int second = 0);

// A drawing step that failed: logged the first time each class meets each message, so a
// redraw after every mouse release does not flood the log. No window opens. True when it
// was logged now.
bool LogDrawFailure(const std::string& className, const std::string& message);

// Runs a drawing; a failure is logged with LogDrawFailure and the rest of it skipped.
template <class Steps>
void DrawLogged(const std::string& className, Steps&& steps) {
    try {
        steps();
    } catch (const std::exception& e) {
        LogDrawFailure(className, e.what());
    }
}

}  // namespace dorn::printobjects
