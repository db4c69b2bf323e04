/*
 * Shows the modeless dialog that picks map data and imports it. Choosing a node in the kind tree
 * looks up a row of kKinds, and that row sets the file pattern, the file or folder mode and the
 * coordinate controls. A change of folder goes from Dir1 to File1 and then to the folder list,
 * which reads its path from File1. The import button copies the choices into the modGlobal
 * settings, asks about files that state another coordinate system, and then runs the import with
 * the main window disabled. ImportDialogMemory carries the last folder and the success flag beyond
 * the life of one dialog.
 */
#include "app/import/dialog/frmImport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <optional>
#include <string_view>

#include "app/startup/form_support.h"
#include "app/import/open_data_file.h"
#include "app/import/detect_format.h"
#include "app/import/dialog/folder_lists.h"
#include "app/import/modImport.h"
#include "app/import/stated_coordsys.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/drawing_off.h"
#include "app/startup/frmWait.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_events.h"
#include "common/dao/dao.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"

namespace dorn {

namespace G = modGlobal;

namespace {

using dorn::form_units::kTwipsPerPixel;
using dorn::form_units::pxRound;
// Takes the layout in twips and rounds each of the four values to pixels by itself.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(pxRound(left), pxRound(top), pxRound(width), pxRound(height));
}

using dorn::form_units::q;

const char* const kWaitMessage = "只今、描画中です。しばらくお待ちください．．．";

// How a kind sets the dialog up.
enum class Coords {
    List0,     // list kind 0, offered
    List1,     // list kind 1, offered
    List2,     // list kind 2 (with UTM), offered
    List2Off,  // list kind 2, not offered
    Off,       // not offered, the list left as it was
    Mesh,      // no coordinate system; the datum only in a JGD2000 project
};
// Decides which list fills the right half of the place frame: File1 for the first two, lstKsn for
// Folders.
enum class Places { Files, FilesOnly, Folders };

// One row per importable kind; ApplyKindSettings turns it into the state of the controls.
struct KindRow {
    std::string_view kind;
    // Handed to File1 as it is, with several masks separated by semicolons.
    std::string_view pattern;
    bool attributes;  // chkAtr offered
    bool byFolder;    // optFileDir(1) chosen
    Places places;    // Files: both modes offered; FilesOnly, Folders: the mode is fixed
    Coords coords;
    bool tokyo;       // the datum preselected at Tokyo afterwards
};

// The kind must equal the tree key, which is the [Item] value of the catalogue, letter for letter:
// "S10m" and "S50M" differ in case on purpose of lookup. A catalogue item without a row here can
// be clicked but not imported, since it is handled like a group node.
constexpr KindRow kKinds[] = {
    {"SIMA", "*.sim", true, false, Places::Files, Coords::List0, false},
    {"MIF", "*.mif", true, false, Places::Files, Coords::List1, false},
    {"S5M", "*.lem", false, false, Places::Files, Coords::Mesh, false},
    {"S10m", "*.lem", false, false, Places::Files, Coords::Mesh, false},
    {"S50M", "*.mem", false, false, Places::Files, Coords::Mesh, false},
    {"S250m", "*.sem", false, false, Places::Files, Coords::Mesh, false},
    {"S1Km", "*.tem", false, false, Places::Files, Coords::Mesh, false},
    {"OrgMesh", "*.csv", false, false, Places::Files, Coords::Mesh, false},
    {"DM", "*.dm", false, false, Places::FilesOnly, Coords::List0, false},
    {"SIMADM", "*.dm;*.dmf", false, false, Places::Files, Coords::List0, false},
    {"GXML", "*.xml", true, false, Places::Files, Coords::List0, false},
    {"JPGIS", "*.xml", true, false, Places::Files, Coords::List2Off, false},
    {"DXF", "*.dxf", false, false, Places::Files, Coords::List0, false},
    {"GAU", "*.csv", false, false, Places::Files, Coords::List0, false},
    {"SHP", "*.shp", true, false, Places::Files, Coords::List2, false},
    {"数値地図25000", "*.*", true, true, Places::Folders, Coords::Off, false},
    {"数値地図2500", "*.pnt;*.pgn;*.arc;*.atr", true, true, Places::Folders, Coords::Off, true},
    {"河川基盤", "*.pnt;*.pgn;*.arc;*.atr", true, true, Places::Folders, Coords::Mesh, true},
    {"HTF", "*.htf", false, false, Places::FilesOnly, Coords::Mesh, true},
    {"DNK", "*.txt", true, false, Places::Files, Coords::Off, false},
    {"DNS", "*.txt", true, false, Places::Files, Coords::Off, false},
    {"SXF", "*.p21", false, false, Places::FilesOnly, Coords::List0, false},
    {"SDF", "*.*", true, true, Places::Folders, Coords::Mesh, false},
};

// Returns a pointer into the constant table, so it stays valid for the whole run. Null means the
// key is the root, a group caption or a kind without a row, and callers must test for it.
const KindRow* findKind(const std::string& kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return &k;
    return nullptr;
}

// The kinds whose coordinate list the user chooses from.
bool offersCoords(const KindRow& row) {
    return row.coords == Coords::List0 || row.coords == Coords::List1 || row.coords == Coords::List2;
}

// The datum list has a second entry only when the project datum is 1, so asking for position 1 in
// another project changes nothing.
void selectPosition(QComboBox* box, int position) {
    // A position outside the list leaves the choice as it was.
    if (position >= 0 && position < box->count()) box->setCurrentIndex(position);
}

// "a/b" and "c" give "a/b/c", "a/b/" and "c" give the same, and an empty folder gives "c" alone.
std::string join(const std::string& folder, const std::string& name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The form in which a folder is passed to the import: "a/b" becomes "a/b/", and "a/b/" stays as it
// is.
std::string withSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// The QPointer turns null by itself when the dialog is destroyed, for instance together with its
// owner, so no caller is left with a dangling pointer.
QPointer<frmImport>& instance() {
    static QPointer<frmImport> form;
    return form;
}

}  // namespace

// Made on the first call and kept until the program ends, so it outlives the dialog that Qt
// deletes on closing.
ImportDialogState& ImportDialogMemory() {
    static ImportDialogState state;
    return state;
}

// Builds the controls, then connects them, then loads the contents. Form_Load has to come last
// because it uses nearly all the controls and calls the handlers directly.
frmImport::frmImport(ImportDialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
    setObjectName("frmImport");
    setWindowTitle("地図を取り込む");
    setModal(false);
    setFixedSize(pxRound(5655), pxRound(7335));

    // The frame around everything lies a little outside the client area, as laid out.
    fraAll = new QWidget(this);
    place(fraAll, -90, -180, 5745, 7515);
    Frame1 = new QGroupBox("データ種類", fraAll);
    place(Frame1, 135, 225, 5595, 1995);
    treeMap = new ui::TreeView(Frame1);
    place(treeMap, 90, 225, 5460, 1725);
    const QStyle* style = QApplication::style();
    imgList.add("root", style->standardIcon(QStyle::SP_DirIcon).pixmap(16, 16).toImage());
    imgList.add("file", style->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16).toImage());
    // The tree is given the address of the member, and BuildKindTree refers to the pictures by the
    // keys "root" and "file".
    treeMap->setImageList(&imgList);

    Frame2 = new QGroupBox("場所指定", fraAll);
    place(Frame2, 135, 2250, 5595, 3660);
    // The folder tree stands in for the drive and folder lists together.
    Dir1 = new importdlg::FolderTree(Frame2);
    place(Dir1, 90, 225, 2805, 3345);
    File1 = new importdlg::FileList(Frame2);
    place(File1, 2925, 225, 2580, 3150);
    lstKsn = new QListWidget(Frame2);
    // Lies over the place of File1. ApplyKindSettings shows one of the two and hides the other, so
    // they must not both be visible.
    place(lstKsn, 2925, 225, 2580, 3300);
    lstKsn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstKsn->hide();

    fraOption = new QGroupBox("オプション", fraAll);
    place(fraOption, 135, 5940, 5595, 1185);
    optFileDir[0] = new QRadioButton("ファイルで指定", fraOption);
    place(optFileDir[0], 135, 180, 1995, 285);
    optFileDir[1] = new QRadioButton("ディレクトリで指定", fraOption);
    place(optFileDir[1], 135, 405, 1995, 285);
    optFileDir[0]->setChecked(true);
    chkAtr = new QCheckBox("属性取り込み", fraOption);
    place(chkAtr, 135, 720, 1365, 285);
    chkAtr->setChecked(true);
    fraCoord = new QGroupBox("ファイルの座標系", fraOption);
    place(fraCoord, 2160, 135, 3345, 960);
    cmbCoordType = new QComboBox(fraCoord);
    place(cmbCoordType, 90, 225, 3165, 300);
    cmbDatum = new QComboBox(fraCoord);
    place(cmbDatum, 90, 540, 3165, 300);

    Command1[0] = new QPushButton("取り込む(&I)", fraAll);
    place(Command1[0], 2610, 7155, 1545, 330);
    Command1[1] = new QPushButton("キャンセル", fraAll);
    place(Command1[1], 4185, 7155, 1545, 330);

    connect(treeMap, &ui::TreeView::NodeClick, this, [this](const QString& key) { treeMap_NodeClick(key.toStdString()); });
    connect(Dir1, &importdlg::FolderTree::Change, this, [this] { Dir1_Change(); });
    connect(File1, &QListWidget::itemSelectionChanged, this, [this] { File1_Click(); });
    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 2; ++i) {
        connect(optFileDir[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optFileDir_Click(i); });
        connect(Command1[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Form_Load();
}

// The datum entries must be added before a kind is applied, since ApplyKindSettings selects among
// them. Imported is cleared here, so it speaks of this opening alone.
void frmImport::Form_Load() {
    optFileDir_Click(0);
    BuildKindTree();
    ImportDialogMemory().Imported = false;
    // The position of an entry is its datum code, which is why the code is used as an index
    // elsewhere. With one entry there is nothing to choose and the box is disabled.
    cmbDatum->addItem(q(modProjInfo::DatumText(0)));
    if (G::ProjDatum == 1) cmbDatum->addItem(q(modProjInfo::DatumText(1)));
    cmbDatum->setEnabled(G::ProjDatum == 1);
    // The first kind, or the root when the catalogue is empty.
    for (const QString& key : treeMap->keys()) {
        // A node without children is a kind. The node is selected before its settings are applied
        // because FillFolderList reads the kind from the tree's selection.
        if (treeMap->childCount(key) == 0) {
            treeMap->selectNode(key);
            ApplyKindSettings(key.toStdString());
            break;
        }
    }
    selectPosition(cmbDatum, G::ProjDatum);
    std::string& last = ImportDialogMemory().LastFolder;
    // The reference writes the program folder into the remembered state too, so it serves as the
    // last folder from then on.
    if (last.empty()) last = G::AppPath().string();
    Dir1->setPath(last);
}

// The memo column holds a path of captions separated by backslashes, and the item becomes the key
// of the leaf. A memo "A\B\C" with item "SHP" gives the group A, the group B below it, and a leaf
// captioned C whose key is "SHP".
void frmImport::BuildKindTree() {
    treeMap->clearNodes();
    treeMap->addNode({}, "Root", "地図", "root");
    treeMap->setNodeExpanded("Root", true);
    // Without the system database the root stands alone, and selecting it leaves the import button
    // disabled.
    if (!G::SystemDb) return;
    try {
        auto rs = G::SystemDb->OpenRecordset("SELECT [Item], [memo] FROM [T_取込種類] WHERE [Group] = ? ORDER BY [No]",
                                             dao::RecordsetType::ForwardOnly, {std::string("MapData")});
        for (; !rs->Eof(); rs->MoveNext()) {
            const dao::Value item = rs->Get(0), memo = rs->Get(1);
            const QString key = item.IsNull() ? QString() : q(item.toString());
            // Splitting an empty string still gives one empty part, so path.back() below has an
            // element even for a null memo.
            const QStringList path = (memo.IsNull() ? QString() : q(memo.toString())).split('\\');
            // A group caption names its node: one caption met again is the same group.
            QString parent = "Root";
            // Stops before the last part, which is the caption of the leaf. A memo without a
            // backslash puts its leaf directly under the root.
            for (qsizetype k = 0; k + 1 < path.size(); ++k) {
                treeMap->addNode(parent, path[k], path[k], "root");
                parent = path[k];
            }
            treeMap->addNode(parent, key, path.back(), "file");
        }
        rs->Close();
    } catch (const std::exception&) {
        // The tree keeps what was read.
    }
}

// A disabled group box disables its children in Qt, so fraCoord has to be enabled whenever one of
// the boxes inside it is to be usable.
void frmImport::SetCoordCmb(bool enable) {
    const bool datum = enable && G::ProjDatum == 1;
    cmbCoordType->setEnabled(enable);
    cmbDatum->setEnabled(datum);
    fraCoord->setEnabled(enable || datum);
}

// Kinds 0 and 1 are filled alike with codes 0 to 19, and kind 2 with codes 0 to 25. No gap may
// enter the list, because the current index is later stored as the code.
void frmImport::FillCoordTypeList(int listKind) {
    cmbCoordType->clear();
    // The position of an entry is its coordinate code.
    const int last = listKind == 2 ? 25 : 19;
    for (int code = 0; code <= last; ++code) cmbCoordType->addItem(q(modProjInfo::CoordSystemText(static_cast<std::int16_t>(code))));
    // Three choices in rising preference: the first entry, then code 9, then the project's own
    // code. A project code of 22 fits the list of 26 entries, but in the list of 20 it is ignored
    // and 9 stays chosen.
    cmbCoordType->setCurrentIndex(0);
    selectPosition(cmbCoordType, 9);
    selectPosition(cmbCoordType, G::ProjCoordType);
    selectPosition(cmbDatum, G::ProjDatum);
}

// Brings the controls to the state of one kind, whatever the previous kind left behind. It is
// called for a click and once from Form_Load; the node must already be the selected one, as the
// folder list depends on that.
void frmImport::ApplyKindSettings(const std::string& kind) {
    Command1[0]->setEnabled(true);
    // Drops a datum left by the previous kind or by a clicked file, before the row may put another
    // in its place.
    selectPosition(cmbDatum, G::ProjDatum);
    const KindRow* row = findKind(kind);
    if (!row) {
        // The root and the group nodes are no kind to import.
        SetCoordCmb(false);
        lstKsn->hide();
        File1->show();
        fraOption->setEnabled(true);
        optFileDir[0]->setEnabled(true);
        optFileDir[1]->setEnabled(true);
        Command1[0]->setEnabled(false);
        return;
    }
    File1->setPattern(std::string(row->pattern));
    chkAtr->setEnabled(row->attributes);
    // setChecked does not emit clicked, so the handler is called by hand; otherwise File1 would
    // keep the enabled state of the previous kind.
    optFileDir[row->byFolder ? 1 : 0]->setChecked(true);
    optFileDir_Click(row->byFolder ? 1 : 0);
    switch (row->coords) {
        case Coords::List0:
            FillCoordTypeList(0);
            SetCoordCmb(true);
            break;
        case Coords::List1:
            FillCoordTypeList(1);
            SetCoordCmb(true);
            break;
        case Coords::List2:
            FillCoordTypeList(2);
            SetCoordCmb(true);
            break;
        case Coords::List2Off:
            FillCoordTypeList(2);
            SetCoordCmb(false);
            break;
        case Coords::Off:
            SetCoordCmb(false);
            break;
        case Coords::Mesh:
            // SetCoordCmb cannot express this state, as it never enables the datum without the
            // coordinate list. The list keeps its entries and index, and Command1_Click still
            // copies that index.
            cmbCoordType->setEnabled(false);
            cmbDatum->setEnabled(G::ProjDatum == 1);
            fraCoord->setEnabled(G::ProjDatum == 1);
            break;
    }
    fraOption->setEnabled(true);
    // With a fixed mode both buttons are disabled, and the one checked above shows which mode
    // applies.
    const bool bothModes = row->places == Places::Files;
    optFileDir[0]->setEnabled(bothModes);
    optFileDir[1]->setEnabled(bothModes);
    if (row->places == Places::Folders) {
        File1->hide();
        lstKsn->show();
        FillFolderList();
    } else {
        lstKsn->hide();
        File1->show();
    }
    // Has to follow the choice of the project datum at the top, which would otherwise win. In a
    // project with datum 1 the user can still change it for the Mesh kinds, while for the Off kind
    // the box is disabled.
    if (row->tokyo) selectPosition(cmbDatum, 0);
}

// Lists the subfolders whose names fit the selected kind. The list is cleared first, so for a kind
// that is not read by folder it ends up empty and no old name can be imported.
void frmImport::FillFolderList() {
    lstKsn->clear();
    const std::string kind = treeMap->selectedKey().toStdString();
    if (!modImport::IsFolderKind(kind)) return;
    QStringList names;
    for (const auto& name : importdlg::SubFolderNames(File1->path()))
        if (modImport::FolderNameFits(name, kind)) names << q(name);
    lstKsn->addItems(names);
}

void frmImport::treeMap_NodeClick(const std::string& key) { ApplyKindSettings(key); }

// File1 must receive the path first, because FillFolderList takes the folder from File1 and not
// from the tree.
void frmImport::Dir1_Change() {
    File1->setPath(Dir1->path());
    FillFolderList();
}

// Preselects the coordinate system that the clicked file states. Several files may be selected,
// but one of them decides; kinds whose coordinate list is not offered are left alone.
void frmImport::File1_Click() {
    const std::string kind = treeMap->selectedKey().toStdString();
    const KindRow* row = findKind(kind);
    if (!row || !offersCoords(*row)) return;
    // The file picked last, or the first of those picked.
    QListWidgetItem* item = File1->currentItem();
    // The current item can be one that was just deselected with Ctrl, so it counts only while it
    // is selected. Otherwise the first selected row in list order is used, and with no selection
    // the boxes stay as they are.
    if (!item || !item->isSelected()) {
        item = nullptr;
        for (int i = 0; i < File1->count() && !item; ++i)
            if (File1->item(i)->isSelected()) item = File1->item(i);
    }
    if (!item) return;
    // What the file states is preselected, as the question of a dropped file does; what the
    // import takes from the file whatever is chosen is not offered.
    const modImport::StatedSystem stated =
        modImport::StatedSystemOfFile(join(File1->path(), item->text().toStdString()), kind);
    // Undoes the locking by a file clicked earlier; without it a fixed system would keep the boxes
    // disabled for the next file.
    SetCoordCmb(true);
    if (stated.coordCode) selectPosition(cmbCoordType, *stated.coordCode);
    if (stated.datum) selectPosition(cmbDatum, *stated.datum);
    // The two parts are locked separately: a file that fixes its coordinate code but states no
    // datum leaves the datum to the user.
    if (stated.fixed && stated.coordCode) cmbCoordType->setEnabled(false);
    if (stated.fixed && stated.datum) cmbDatum->setEnabled(false);
}

// The files to import whose stated system is not the one chosen are named, and the user
// says whether they are imported as chosen; true to import.
bool frmImport::ConfirmStatedSystems(const std::string& kind) {
    const KindRow* row = findKind(kind);
    // Where the coordinate list is not offered there is no choice to compare with, so the import
    // goes on without a question.
    if (!row || !offersCoords(*row)) return true;
    std::vector<std::string> names;
    // In folder mode no file is selected, so the whole content of File1 is examined.
    if (optFileDir[0]->isChecked()) {
        names = File1->selectedNames();
    } else {
        for (int i = 0; i < File1->count(); ++i) names.push_back(File1->item(i)->text().toStdString());
    }
    // The indexes are the codes, as the lists were filled in code order.
    const auto chosenCoord = static_cast<std::int16_t>(cmbCoordType->currentIndex());
    const auto chosenDatum = static_cast<std::int16_t>(cmbDatum->currentIndex());
    constexpr std::size_t kNamed = 10;
    std::string list;
    std::size_t differing = 0;
    for (const std::string& name : names) {
        const modImport::StatedSystem s = modImport::StatedSystemOfFile(join(File1->path(), name), kind);
        // Such a file is imported with its own system whatever is chosen, so there is nothing to
        // confirm.
        if (s.fixed) continue;
        // A part the file does not state cannot differ. A file that states just a matching datum
        // is therefore not named.
        const bool coord = s.coordCode && *s.coordCode != chosenCoord;
        const bool datum = s.datum && *s.datum != chosenDatum;
        if (!coord && !datum) continue;
        // Beyond ten the files are counted but not named, which keeps the message short: 13
        // differing files give ten lines and a last line for the other 3.
        if (++differing > kNamed) continue;
        // A part the file leaves open is shown with the chosen value, so each line gives a full
        // system.
        list += "\n" + name + "：" + modProjInfo::CoordSystemText(s.coordCode.value_or(chosenCoord)) + "、" +
                modProjInfo::DatumText(s.datum.value_or(chosenDatum));
    }
    if (differing == 0) return true;
    if (differing > kNamed) list += "\nほか " + std::to_string(differing - kNamed) + " 件";
    const std::string chosen = modProjInfo::CoordSystemText(chosenCoord) + "、" + modProjInfo::DatumText(chosenDatum);
    return ui::MsgBox("次のファイルに記されている座標系は、選ばれた座標系（" + chosen + "）と違います。" + list +
                          "\n\n選ばれた座標系で取り込みますか？",
                      ui::OkCancel | ui::Exclamation, G::MainTitle) == ui::ResOk;
}

void frmImport::optFileDir_Click(int index) {
    // By folder the whole folder is the unit: no file is picked.
    File1->setEnabled(index == 0);
}

// Index 0 is the import button and index 1 is cancel. The settings are written before the two part
// ways, and the import itself gets no coordinate arguments from here.
void frmImport::Command1_Click(int index) {
    // Cancel keeps the choices too: the next drop or dialog starts from them.
    G::ImportAttributes = chkAtr->isChecked();
    G::ImportCoordType = static_cast<std::int16_t>(cmbCoordType->currentIndex());
    G::ImportDatumIsWorld = static_cast<std::int16_t>(cmbDatum->currentIndex());
    if (index == 1) {
        close();
        return;
    }
    const std::string kind = treeMap->selectedKey().toStdString();
    if (kind.empty()) return;
    // A refusal leaves the dialog open with its selection, so the user can choose another system
    // and try again.
    if (!ConfirmStatedSystems(kind)) return;
    runImport(kind);
}

// Disables the windows, imports item by item, and then restores them on one common path, which is
// why both the import and the display step have their own try block. Files are passed one by one;
// how folders are passed depends on the kind.
void frmImport::runImport(const std::string& kind) {
    // The map and the main window, made unavailable while the import runs, are the services'.
    mapcontrol::IKelvra4& map = Services()->map();
    QWidget* main = Services()->ownerWindow();
    // The two flags tell three outcomes apart at the end: everything imported, nothing chosen, or
    // something failed.
    bool anyDone = false, allOk = true;

    // The map stands still behind its picture while data are added.
    if (main) main->setEnabled(false);
    // Has to run before the map is hidden below.
    Services()->DrawMapViewToDC();
    // Held in an optional so that it can be ended by hand before the redraw, and still ends by
    // itself if something throws.
    std::optional<DrawingOff> drawingOff(std::in_place, map);
    host_.SetMapVisible(false);
    fraAll->setEnabled(false);
    host_.SetLayerPanelEnabled(false);
    setCursor(Qt::WaitCursor);

    const std::string folder = File1->path();
    // The wait window is created for the first item and reused for the later ones. In file mode
    // with no file selected it never appears.
    std::optional<WaitScope> wait;
    auto prepareWait = [&](const std::string& shown) {
        if (!wait) {
            wait.emplace(this, kWaitMessage, true);
        } else {
            wait->window().setMessageText(kWaitMessage);
            wait->window().setShowAbort(true);  // clears the abort flags too
        }
        wait->setText(shown);
        wait->pump(true);
    };
    auto import = [&](const std::string& path) {
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, one bad file would skip the rest. It dereferences wait, so prepareWait must have
        // been called before.
        allOk = modImport::ImportByFormat(map, path, kind, 0, 0, *wait) && allOk;
    };
    try {
        if (optFileDir[0]->isChecked()) {
            for (const auto& name : File1->selectedNames()) {
                prepareWait(join(folder, name));
                import(join(folder, name));
                // Tested before anyDone is set, so a file broken off does not count as done.
                if (G::AbortRequested) break;
                anyDone = true;
            }
        } else {
            prepareWait(withSlash(folder));
            const std::vector<std::string> chosen = importdlg::SelectedTexts(*lstKsn);
            // This kind gets its folders in one call, joined by commas: "A" and "B" chosen in "/d"
            // give "/d/A,/d/B". The folder kinds below get one call for each chosen folder, and
            // other kinds one call for the current folder.
            if (kind == "SDF") {
                // Nothing chosen is nothing to import, not a list of no folder.
                if (!chosen.empty()) {
                    std::string list;
                    for (const auto& item : chosen) list.append(list.empty() ? "" : ",").append(join(folder, item));
                    import(list);
                    anyDone = true;
                }
            } else if (modImport::IsFolderKind(kind)) {
                for (const auto& item : chosen) {
                    import(withSlash(join(folder, item)));
                    anyDone = true;
                }
            } else {
                import(withSlash(folder));
                anyDone = true;
            }
        }
    } catch (const std::exception&) {
        // The dialog's own steps never stop the restore.
    }

    // A failure while showing the data must not keep the windows below from being enabled again.
    try {
        modImport::ShowImportedData(map);
    } catch (const std::exception&) {
    }
    emit Events().layersChanged();
    // Drawing has to be allowed again before KvrReDraw.
    drawingOff.reset();
    host_.SetMapVisible(true);
    map.KvrReDraw();
    if (main) main->setEnabled(true);
    Services()->ClearMapCanvas();
    host_.SetLayerPanelEnabled(true);
    unsetCursor();
    wait.reset();
    // The wait window gives the dialog back as it found it, which was disabled with its
    // main window.
    setEnabled(true);

    // An abort ends without a message. The flag is cleared so that it does not stop the next run,
    // and the frame is enabled here because the return skips the end of the method.
    if (G::AbortRequested) {
        G::AbortRequested = false;
        fraAll->setEnabled(true);
        return;
    }
    if (anyDone && allOk) {
        // Stays true even if a later run of the same opening fails, since Form_Load alone clears
        // it. Form_Unload uses it to decide on the refreshes.
        ImportDialogMemory().Imported = true;
        ui::MsgBox("取り込みが完了しました。", ui::Information, G::MainTitle);
    } else if (allOk) {
        ui::MsgBox("ファイルが指定されていません。", ui::Exclamation, G::MainTitle);
    } else {
        ui::MsgBox("いくつかのファイルが正常に取り込まれませんでした。", ui::Exclamation, G::MainTitle);
    }
    G::AbortRequested = false;
    fraAll->setEnabled(true);
}

// Remembers the folder, and refreshes the panels if something was imported. The flag makes it run
// once, even if the dialog receives a second close event.
void frmImport::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    ImportDialogMemory().LastFolder = Dir1->path();
    if (!ImportDialogMemory().Imported) return;
    if (host_.NavigatorShown()) host_.UpdateNavigatorFrame();
    if (host_.DataPaneShown()) host_.SetCmbBox();
}

void frmImport::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QDialog::closeEvent(event);
    // Gone for the next opening, though deleted only when the events run.
    if (event->isAccepted() && instance() == this) instance() = nullptr;
}

// The host and the owner are used only when a dialog is made. While one is open, later calls bring
// it to the front and ignore both arguments.
frmImport& ShowImportDialog(ImportDialogHost& host, QWidget* owner) {
    QPointer<frmImport>& form = instance();
    if (!form) {
        form = new frmImport(host, owner);
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->show();
    form->raise();
    form->activateWindow();
    return *form;
}

void UnloadImportDialog() {
    // Works on a copy of the pointer, because closeEvent clears the shared one. If the dialog is
    // already gone after close, the copy is null and delete does nothing; otherwise it is
    // destroyed at once instead of waiting for the event loop.
    if (QPointer<frmImport> form = instance()) {
        form->close();
        delete form.data();
    }
}

// Becomes false when the close is accepted, which may be before the object is destroyed.
bool ImportDialogLoaded() { return !instance().isNull(); }

}  // namespace dorn
