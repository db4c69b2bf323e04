#pragma once
// What the attribute sheet shows and writes, as procedures callable without a window: the
// rows of a feature's sheet or of a linked row's sheet, the replacement of a feature's
// attribute row or of a linked row, the pictures and applications registered per feature,
// opening what a sheet names, and the click program started for the shown feature.
//
// The window (frmSheet) only puts these rows on screen: ReadFeatureSheet and
// ReadLinkRowSheet give the values, and the sheet's ShowFeatureSheet and ShowLinkRowSheet
// hand them to the one sheet of the run.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace dorn::dao {
class Database;
}
namespace dorn::mapcontrol {
class IKelvra4;
}

namespace dorn::modSheet {

// ---- sheet content ----
struct SheetRow {
    std::string caption;  // column 1
    std::string value;    // column 2
};

// Line (kind 2) and polygon (kind 3) layers carry a length or area row: 3 head rows; every
// other kind 2. -1 for a code that is not in the layer table.
int HeadRowCount(std::string_view code);

// "0.000 m" up to 1000 m, "0.000 km" above.
std::string LengthText(double metres);
// The plain decimal text and " ㎡" up to 1000000, of the value in km² and " k㎡" above.
std::string AreaText(double squareMetres);

struct FeatureSheet {
    bool layerFound = false;
    std::vector<SheetRow> attrRows;  // head rows, then one row per attribute field
    int headRows = 2;
    bool attrTable = false;  // A_<code> could be read (the field rows are there)
    bool hasRow = false;     // the feature has its row
    bool hasLink = false;    // the layer has a link definition: the link tab is shown
    std::string linkTable;
    std::vector<SheetRow> linkRows;
    std::string linkKey;
};
// The sheet of the feature (code, group, datId); map may be null (no length or area then).
FeatureSheet ReadFeatureSheet(mapcontrol::IKelvra4* map, const std::string& code, std::int32_t datId,
                              std::int32_t group);

struct LinkRowSheet {
    bool layerFound = false;  // a layer's link definition carries the name
    std::string linkCode;     // that layer
    std::string linkTable;
    std::vector<SheetRow> linkRows;
    std::string linkKey;
    bool featureFound = false;
    std::string code;
    std::int32_t group = 0, datId = 0;
    bool hasRow = false;
    std::vector<SheetRow> attrRows;  // the feature's fields, no head rows
};
// The sheet of one linked row: row[r] is the text of column r (row[0] unused).
LinkRowSheet ReadLinkRowSheet(const std::string& linkName, const std::vector<std::string>& row);

// ---- saving ----
// Stored; nothing to store (no attribute table, or a link that is not editable); or refused
// and shown to the user, with the stored rows left as they were.
enum class StoreResult { Stored, NothingToStore, Failed };
// Replaces the feature's row of A_<code> by group, data id and values (field k from
// values[k - 1]) inside a savepoint. An empty value stores Null in a field that is not
// text. A value a field refuses names the field in a message; that, and every other store
// error, leaves the stored row as it was. A missing table ends silently.
StoreResult ReplaceAttributeRow(dao::Database& db, const std::string& code, std::int32_t group, std::int32_t datId,
                         const std::vector<std::string>& values);
// Writes values (field k from values[k - 1]) into the row of the layer's linked table whose
// primary key is linkKey, or into a new row when linkKey is empty or names no row; nothing
// when the link is not editable. Refusals and store errors (a duplicate key among them) are
// shown and leave the table as it was.
StoreResult StoreLinkedRow(dao::Database& db, const std::string& code, const std::string& linkKey,
                    const std::vector<std::string>& values);
// Whether a link definition's stored IsEdit text means editable ("True", or a non-zero number).
bool LinkEditable(const std::string& isEditText);

// ---- pictures and applications per feature ----
inline constexpr std::string_view kPictureTable = "T_画像";
inline constexpr std::string_view kApplicationTable = "T_APP呼出";

struct RegisteredFile {
    std::int32_t index = 0;
    std::optional<std::string> title;  // nullopt: Null
    std::string fileName;
};
// The feature's rows of the table in Index order. With registeredOnly, only those whose Key
// is empty or Null: the rows the registration windows own. Errors reach the caller.
std::vector<RegisteredFile> ReadRegisteredFiles(dao::Database& db, std::string_view table, const std::string& code,
                                                std::int32_t group, std::int32_t datId, bool registeredOnly);
// Replaces the feature's rows with an empty or Null Key by entries (title, file name),
// Index 1 .. n, inside a savepoint: T_画像 writes an empty Key, T_APP呼出 leaves it Null.
// Rows with another Key stay. An error is shown and leaves the table as it was.
bool ReplaceRegisteredFiles(dao::Database& db, std::string_view table, const std::string& code, std::int32_t group,
                            std::int32_t datId, const std::vector<std::pair<std::string, std::string>>& entries);

// ---- opening what the sheet names ----
// The shell's open: a missing file gives "ファイルが存在しません"; an executable file is
// started through QProcess with no arguments; any other file opens with its associated
// program; a refusal gives "起動できません。　実行ファイルが無いか拡張子の関連付けがありません。".
enum class OpenResult { Opened, Missing, Refused };
OpenResult OpenRegisteredFile(const std::string& path);
// Web links and documents go through one opener that tests replace; returns the old one.
using UrlOpener = std::function<bool(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);
bool OpenUrl(const QUrl& url);
// The photo of a sheet row: <dir>/<cell text>/1.jpg, with "\" read as a separator. nullopt
// when the path would leave dir (".." or an absolute cell text).
std::optional<std::filesystem::path> PhotoPath(const std::string& dir, const std::string& cellText);

// ---- the click program of the shown feature ----
// Starts the program with its arguments (no shell) and keeps its process; ClickAppProcessId
// gets its id. False when it cannot start.
bool StartClickApp(const QString& program, const QStringList& arguments);
// Ends the kept process (if it still runs) and forgets it; nothing when there is none.
void TerminateClickApp();
bool ClickAppRunning();

}  // namespace dorn::modSheet
