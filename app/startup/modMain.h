#pragma once
// The start of the main program, before any window exists: one instance only, the
// command line checked, the program-folder paths and folders, the files no project can do
// without, the global tables and the system database.

#include <functional>
#include <string>
#include <vector>

namespace dorn::modMain {

enum class StartResult {
    Started,         // the main window was shown
    SecondInstance,  // another instance runs: ended silently
    Refused,         // a message was shown and the program ends
};

// The arguments of the program joined by blanks: the command line as one text.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// The command line the program was started with (empty until Main has run); one that names
// a file or folder that opens, by the full path of what Main found.
const std::string& CommandLine();

// Runs the start-up steps in order and, when every check passed, calls showMainWindow
// (which loads and shows the main window). The instance lock is held until the process
// ends or ReleaseInstanceLock is called.
StartResult Main(const std::string& commandLine, const std::function<void()>& showMainWindow);

// True when this process holds the one-instance lock of the program folder.
bool HoldsInstanceLock();
void ReleaseInstanceLock();

// The vertical writing fonts from the installed families in their listed order: every name
// beginning with "@", then "@" and the name of each family that writes Japanese (this
// platform has no "@" fonts of its own; such names are drawn with rotated glyphs). One empty
// name when there is none.
std::vector<std::string> CollectVerticalFontNames(const std::vector<std::string>& families,
                                                  const std::function<bool(const std::string&)>& writesJapanese);

// The installed families in their listed order, leaving out every name that begins with
// "@" (vertical writing) and empty names.
std::vector<std::string> CollectScreenFontNames(const std::vector<std::string>& families);

// The print image folder from the PrintImg setting of the program settings file, ending in
// "/". An empty setting means the program folder.
std::string ResolvePrintImgDir(const std::string& setting, const std::string& settingsFile);

inline constexpr const char* kMarkerFileName = "!! ここに保存しないで下さい !!";

}  // namespace dorn::modMain
