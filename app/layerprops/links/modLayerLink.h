#pragma once
// A layer's link to an external table: registering a CSV file or a table of another
// database file as the layer's link, storing the dialog's captions and key pairs,
// renaming the attribute fields, and releasing the link. Plain functions over the
// project state, so that the link dialog only shows what they decide.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapcontrol/view/control/ikelvra4.h"

namespace dorn {
struct LinkDefinition;
namespace dao {
class Database;
}
}  // namespace dorn

namespace dorn::modLayerLink {

// What the link procedures need of the main window and its attribute pane.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // The attribute pane is shown (its menu item checked).
    virtual bool DataPaneShown() const = 0;
    // The Layers index the pane's layer list has chosen, as text; "" for none.
    virtual std::string PaneLayerIndex() const = 0;
    // The pane's attribute grid filled again for its chosen layer.
    virtual void RefillPaneAttributes() = 0;
    // The text of the pane's link list.
    virtual std::string PaneLinkName() const = 0;
    virtual void ClearPaneLinkList() = 0;
    virtual void SetCmbBox() = 0;
    virtual void SetLinkData(const std::string& linkName) = 0;
};

// The most columns a CSV file's first line may have.
inline constexpr int kMaxCsvColumns = 256;

// A path names an Access source when its last four characters are ".mdb" in any case.
bool IsAccessPath(std::string_view path);

// The CSV file's name after the last folder separator less its last four characters,
// made safe for names; nullopt when that name is shorter than four characters.
std::optional<std::string> CsvBaseName(std::string_view path);

// "Lnk_" + base + the digits of Int(r × now × 1000), r drawn from the program's random
// numbers and now the current date and time as a day count; drawn again while the
// project holds a table of that name.
std::string NewCsvTableName(dao::Database& db, const std::string& base);

// The values of the CSV file's first line (CP932), split as the import splits a line.
// Throws dao::Error when the file cannot be read, is empty or its first line does not
// decode.
std::vector<std::string> ReadCsvHeader(const std::filesystem::path& file);

// The tables of another database file in its own order: an SQLite file's own tables (not
// the ones it attaches), an Access file's catalogue. Throws dao::Error when the file
// cannot be read as either.
std::vector<std::string> ListSourceTables(const std::filesystem::path& file);

// LinkNames and LinkTables from the links of the layers, in Layers order.
void RebuildLinkLists();

// A CSV file as the layer's link: refused with "フィールドが多すぎます" over 256 columns on
// its first line; imported into a table of a new name; only then registered (captions
// "No" and the header values or the field names, no key pairs, IsEdit "False"), the lists
// rebuilt and the pane refilled. The new table's name, or "" when nothing was registered.
std::string RegisterCsvLink(LinkHost& host, const std::string& baseName, const std::string& code,
                            const std::string& path, bool header);

// A table of another database file as the layer's link: the table is examined (one that
// cannot be opened is reported as such; a primary key of several fields is refused; a
// project table of that name that no link of this layer or this file uses is never
// replaced), attached or copied in, and only then registered with its field names as
// captions.
// The table's name, or "" when nothing was registered.
std::string RegisterAccessLink(LinkHost& host, const std::string& table, const std::string& linkName,
                               const std::string& code, const std::string& path);

// Whether releasing the link may drop its table: an imported "Lnk_" table, the link's
// attached table, or the table the link copied in from an Access file that holds a
// table of that name; never a table of the program's own or one another link uses.
bool MayDropLinkTable(dao::Database& db, const LinkDefinition& link);

// Releases the layer's link (its table dropped when it may be, its Code emptied) and,
// when the layer's classes test the linked table, its classes; then the pane and tree
// are refreshed and the map redrawn. Steps that fail are skipped.
void ReleaseLink(LinkHost& host, std::int32_t layerIndex);

// The attribute fields after [Group] and [DatID], in table order.
std::vector<std::string> AttributeFieldNames(dao::Database& db, const std::string& table);

// Gives field r + 2 of the table the name r (0-based) of the list, all or none: the
// database's refusal is shown in the error box and nothing is renamed. Names may move
// between fields (a swap).
bool RenameAttributeFields(dao::Database& db, const std::string& table, const std::vector<std::string>& names);

// A caption of the linked table that the project file cannot keep apart from the next
// one: it holds the three characters  ","  that separate the stored captions.
bool CaptionBreaksList(std::string_view caption);

}  // namespace dorn::modLayerLink
