// The import dialog: format detection and the folder kinds, the kind tree from the
// catalogue, what each kind offers, the coordinate preselection, and the runs of 取り込む
// against a real map control and project database.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeWidgetItem>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "app/import/detect_format.h"
#include "app/import/dialog/folder_lists.h"
#include "app/import/modImport.h"
#include "app/startup/frmWait.h"
#include "common/ui/formdriver.h"
#include "common/ui/treeview.h"
#include "tests/app/import/dialog/dialog_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace fs = std::filesystem;
namespace I = dorn::modImport;
namespace drv = dorn::ui::driver;

namespace {

// Every kind the dialog knows, in groups; two of them share "汎用".
const Catalogue kAllKinds = {
    {"SHP", "汎用\\シェープ"}, {"MIF", "汎用\\MIF"},       {"DXF", "汎用\\DXF"},       {"SIMA", "測量\\SIMA"},
    {"SIMADM", "測量\\SIMA-DM"}, {"DM", "測量\\DM"},       {"DNK", "測量\\DNK"},       {"DNS", "測量\\DNS"},
    {"GAU", "測量\\GAU"},       {"HTF", "地図\\HTF"},       {"SXF", "地図\\SXF"},       {"GXML", "XML\\G-XML"},
    {"JPGIS", "XML\\JPGIS"},    {"河川基盤", "フォルダ\\河川"}, {"数値地図2500", "フォルダ\\2500"},
    {"数値地図25000", "フォルダ\\25000"}, {"SDF", "フォルダ\\SDF"}, {"OrgMesh", "メッシュ\\CSV"},
    {"S5M", "メッシュ\\5m"},     {"S10m", "メッシュ\\10m"},  {"S50M", "メッシュ\\50m"},  {"S250m", "メッシュ\\250m"},
    {"S1Km", "メッシュ\\1km"},
};

// The texts come back in row order, so a comparison with an expected vector checks the sorting as
// well as the contents.
std::vector<std::string> texts(const QListWidget& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i)->text().toStdString());
    return out;
}

// The match is on the exact row text. A name the list does not hold is passed over without a
// failure, and an empty vector leaves nothing selected, which the "ファイルが指定されていません。" cases rely on.
// Rows are selected from the top down, not in the order given in chosen.
void selectTexts(QListWidget& list, const std::vector<std::string>& chosen) {
    list.clearSelection();
    for (int i = 0; i < list.count(); ++i)
        if (std::find(chosen.begin(), chosen.end(), list.item(i)->text().toStdString()) != chosen.end())
            list.item(i)->setSelected(true);
}

class ImportDialog : public DialogFixture {};

}  // namespace

// DetectFormat also rewrites its argument, so each row gives two results: the kind returned and
// the path left in the variable.
TEST_F(ImportDialog, DetectFormatCleansThePathAndNamesTheKind) {
    // Empty files are enough where the extension alone names the kind, as with A.SIM and b.dm.
    for (const char* f : {"A.SIM", "b.dm", "c.xml", "d.xml", "e.abc", "p.kvp"}) write("app/" + std::string(f), "");
    // For XML the content decides: c.xml is overwritten with a G-XML root and gives GXML, while
    // d.xml stays empty and gives no kind.
    write("app/c.xml", "<?xml version=\"1.0\"?>\n<GI xmlns=\"G-XML\">\n");
    // Neither folder gives a kind here. x.y has a dot but no known extension, and 12345 is asked
    // for with a trailing slash; without the slash such a name is detected as 数値地図25000, as the
    // next test shows.
    for (const char* d : {"12345", "x.y"}) fs::create_directories(appDir / d);
    struct Case {
        std::string path, kind, cleaned;  // "{dir}" the program folder
    } cases[] = {
        {"\"{dir}/A.SIM\"", "SIMA", "{dir}/A.SIM"},
        {"{dir}\\A.SIM", "SIMA", "{dir}/A.SIM"},
        {".\\b.dm", "DM", "{dir}/b.dm"},
        {"./b.dm", "DM", "{dir}/b.dm"},
        {"{dir}/c.xml", "GXML", "{dir}/c.xml"},
        {"{dir}/d.xml", "", "{dir}/d.xml"},
        {"{dir}/e.abc", "", "{dir}/e.abc"},
        {"{dir}/p.kvp", "kvp", "{dir}/p.kvp"},
        {"{dir}/x.y", "", "{dir}/x.y"},
        {"{dir}/12345/", "", "{dir}/12345/"},
        {"{dir}/none.sim", "", "{dir}/none.sim"},
        {"/nowhere/a,/nowhere/12ab3", "SDF", "/nowhere/a,/nowhere/12ab3"},
    };
    // Kind and cleaned path are checked with EXPECT and labelled with the raw path, so one failing
    // row does not hide the others.
    for (const Case& c : cases) {
        auto fill = [&](std::string s) {
            // Replaces the first "{dir}" only, its five characters giving way to the program
            // folder. Rows without it, such as the /nowhere pair, pass through unchanged.
            if (auto p = s.find("{dir}"); p != std::string::npos) s.replace(p, 5, appDir.string());
            return s;
        };
        // This has to be a variable of its own: the call below changes it, and the second check
        // reads what the call left there.
        std::string path = fill(c.path);
        EXPECT_EQ(I::DetectFormat(path), c.kind) << c.path;
        EXPECT_EQ(path, fill(c.cleaned)) << c.path;
    }
}

// Two separate rules are compared on the same folder names: what DetectFormat makes of a path, and
// which folder kind's lstKsn shows the folder. They agree on every row but "12".
TEST_F(ImportDialog, FolderNamesForDetectionAndForTheFolderList) {
    catalogue(kAllKinds);
    const fs::path places = data / "places";
    struct Case {
        const char* name;
        const char* detected;
        const char* listedUnder;  // the folder kind whose list shows it; "" none
    } cases[] = {
        {"123456", "河川基盤", "河川基盤"},
        {"12345", "数値地図25000", "数値地図25000"},
        {"12a45", "SDF", "SDF"},
        {"12ab3", "SDF", "SDF"},
        {"12ab345", "数値地図2500", "数値地図2500"},
        // Characters 3 and 4 are empty, so detection takes it; the list tests the whole name.
        {"12", "数値地図2500", ""},
        {"abc", "", ""},
    };
    for (const Case& c : cases) fs::create_directories(places / c.name);
    write("places/99999.txt", "");  // a file is never listed
    for (const Case& c : cases) {
        // A fresh string for each row, because DetectFormat takes it by reference and may change
        // it.
        std::string path = (places / c.name).string();
        EXPECT_EQ(I::DetectFormat(path), c.detected) << c.name;
    }
    frmImport& f = open();
    // Dir1 is set once. Each click on a kind below then shows the same folder through that kind's
    // own name filter.
    f.Dir1->setPath(places.string());
    for (const char* kind : {"河川基盤", "数値地図2500", "数値地図25000", "SDF"}) {
        ASSERT_TRUE(drv::clickNode(*f.treeMap, kind));
        std::vector<std::string> expected;
        // The expected names keep the order of cases, which therefore has to be the list's order.
        // For SDF that is 12a45 before 12ab3, since "4" sorts before "b".
        for (const Case& c : cases)
            if (std::string(c.listedUnder) == kind) expected.push_back(c.name);
        EXPECT_EQ(texts(*f.lstKsn), expected) << kind;
    }
}

TEST_F(ImportDialog, KindTreeFromTheCatalogue) {
    // A group caption met again, even deeper in another path, is the group where it first
    // appeared; the rows after it are still read.
    catalogue({{"SHP", "汎用\\シェープ"}, {"MIF", "汎用\\MIF"}, {"DM", "測量\\DM"}, {"DXF", "測量\\汎用\\DXF"},
               {"SIMA", "測量\\SIMA"}});
    // The path 測量\汎用\DXF meets the caption 汎用 a second time, so DXF joins SHP and MIF there. That
    // makes three children for 汎用 and leaves 測量 with DM and SIMA.
    frmImport& f = open();
    EXPECT_EQ(f.windowTitle().toStdString(), "地図を取り込む");
    // Keys come in the order the nodes were added, not in tree order: DXF stands after DM although
    // its parent is 汎用. Groups are keyed by their caption, kinds by their catalogue code.
    EXPECT_EQ(f.treeMap->keys(), (QStringList{"Root", "汎用", "SHP", "MIF", "測量", "DM", "DXF", "SIMA"}));
    EXPECT_EQ(f.treeMap->nodeText("Root"), "地図");
    EXPECT_EQ(f.treeMap->childCount("Root"), 2);
    EXPECT_EQ(f.treeMap->childCount("汎用"), 3);
    EXPECT_EQ(f.treeMap->nodeItem("DXF")->parent(), f.treeMap->nodeItem("汎用"));
    EXPECT_EQ(f.treeMap->childCount("測量"), 2);
    EXPECT_EQ(f.treeMap->nodeText("SHP"), "シェープ");
    // The first node without children is chosen and set up.
    EXPECT_EQ(f.treeMap->selectedKey(), "SHP");
    EXPECT_EQ(f.File1->pattern(), "*.shp");
    EXPECT_TRUE(f.Command1[0]->isEnabled());
    // The dialog has to go before the catalogue changes, so that the next opening builds its tree
    // from the new rows. The reference f is not used after this.
    UnloadImportDialog();

    // No rows: the root is chosen and nothing can be imported.
    catalogue({});
    frmImport& empty = open();
    EXPECT_EQ(empty.treeMap->keys(), QStringList{"Root"});
    EXPECT_EQ(empty.treeMap->selectedKey(), "Root");
    EXPECT_FALSE(empty.Command1[0]->isEnabled());
}

TEST_F(ImportDialog, TheShippedCatalogueHoldsOnlyKindsTheDialogSetsUp) {
    const auto shipped = fs::path(DORN_BIN_DIR) / "dornsys.mdb";
    // The test opens a copy in its own program folder, so the shipped database is left as it was.
    std::filesystem::copy_file(shipped, appDir / "dornsys.mdb");
    ASSERT_TRUE(modDB::OpenDb((appDir / "dornsys.mdb").string(), G::SystemDb, modDB::ConnectString()));
    frmImport& f = open();
    int kinds = 0;
    for (const QString& key : f.treeMap->keys()) {
        // A node with children is a group and offers no import; only the leaves are kinds to be
        // tried.
        if (f.treeMap->childCount(key) > 0) continue;
        ++kinds;
        ASSERT_TRUE(drv::clickNode(*f.treeMap, key));
        EXPECT_TRUE(f.Command1[0]->isEnabled()) << key.toStdString();
    }
    // Guards against a loop that passes because it tried nothing.
    EXPECT_GT(kinds, 0);
}

// Each row starts from the same state, chosen to differ from what the kinds set themselves. A
// value that changes shows what the kind set, and a value that stays shows what it left alone.
TEST_F(ImportDialog, EachKindSetsTheDialogUp) {
    catalogue(kAllKinds);
    // Entry 9 and datum 1 are what a kind preselects from the project. The user's picks in the
    // loop, 22 and 0, differ from both, so the two sources cannot be confused.
    G::ProjCoordType = 9;
    G::ProjDatum = 1;
    frmImport& f = open();
    // Qt reports isVisible() as true only when the parents are shown too, so the checks on lstKsn
    // and File1 need the dialog on screen.
    f.show();
    struct Case {
        const char* key;
        const char* pattern;
        bool attributes;
        // An index into optFileDir: 0 is file mode, with File1 enabled, and 1 is folder mode.
        int mode;         // the option chosen
        bool bothModes;   // both options offered
        bool folderList;  // lstKsn in the file list's place
        int coordCount;   // entries of cmbCoordType
        int coordChosen;
        bool coordOn, datumOn, fraCoordOn;
        int datumChosen;
        bool importOn;
    };
    // Before each row: SHP chosen (26 entries), the user picks entry 22, the Tokyo datum, no
    // attributes, folder mode; a row that leaves something alone shows these.
    const Case cases[] = {
        {"SIMA", "*.sim", true, 0, true, false, 20, 9, true, true, true, 1, true},
        {"MIF", "*.mif", true, 0, true, false, 20, 9, true, true, true, 1, true},
        {"S5M", "*.lem", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"S10m", "*.lem", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"S50M", "*.mem", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"S250m", "*.sem", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"S1Km", "*.tem", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"OrgMesh", "*.csv", false, 0, true, false, 26, 22, false, true, true, 1, true},
        {"DM", "*.dm", false, 0, false, false, 20, 9, true, true, true, 1, true},
        {"SIMADM", "*.dm;*.dmf", false, 0, true, false, 20, 9, true, true, true, 1, true},
        {"GXML", "*.xml", true, 0, true, false, 20, 9, true, true, true, 1, true},
        {"JPGIS", "*.xml", true, 0, true, false, 26, 9, false, false, false, 1, true},
        {"DXF", "*.dxf", false, 0, true, false, 20, 9, true, true, true, 1, true},
        {"GAU", "*.csv", false, 0, true, false, 20, 9, true, true, true, 1, true},
        {"SHP", "*.shp", true, 0, true, false, 26, 9, true, true, true, 1, true},
        {"数値地図25000", "*.*", true, 1, false, true, 26, 22, false, false, false, 1, true},
        {"数値地図2500", "*.pnt;*.pgn;*.arc;*.atr", true, 1, false, true, 26, 22, false, false, false, 0, true},
        {"河川基盤", "*.pnt;*.pgn;*.arc;*.atr", true, 1, false, true, 26, 22, false, true, true, 0, true},
        {"HTF", "*.htf", false, 0, false, false, 26, 22, false, true, true, 0, true},
        {"DNK", "*.txt", true, 0, true, false, 26, 22, false, false, false, 1, true},
        {"DNS", "*.txt", true, 0, true, false, 26, 22, false, false, false, 1, true},
        {"SXF", "*.p21", false, 0, false, false, 20, 9, true, true, true, 1, true},
        {"SDF", "*.*", true, 1, false, true, 26, 22, false, true, true, 1, true},
        // A group node changes nothing of the choices and offers no import.
        {"メッシュ", "*.shp", true, 1, true, false, 26, 22, false, false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // SHP comes first because its list has 26 entries. Entry 22, picked next, does not exist
        // in the lists of 20.
        ASSERT_TRUE(drv::clickNode(*f.treeMap, "SHP"));
        f.cmbCoordType->setCurrentIndex(22);
        f.cmbDatum->setCurrentIndex(0);
        f.chkAtr->setChecked(false);
        // Folder mode is chosen beforehand so that the rows with mode 0 prove that the kind itself
        // switches back to files.
        drv::click(*f.optFileDir[1]);
        ASSERT_TRUE(drv::clickNode(*f.treeMap, c.key));
        // For the group row メッシュ this is still "*.shp", left over from the SHP click.
        EXPECT_EQ(f.File1->pattern(), c.pattern);
        EXPECT_EQ(f.chkAtr->isEnabled(), c.attributes);
        EXPECT_FALSE(f.chkAtr->isChecked());  // the tick stays the user's
        EXPECT_TRUE(f.optFileDir[static_cast<std::size_t>(c.mode)]->isChecked());
        EXPECT_EQ(f.File1->isEnabled(), c.mode == 0);
        EXPECT_EQ(f.optFileDir[0]->isEnabled(), c.bothModes);
        EXPECT_EQ(f.optFileDir[1]->isEnabled(), c.bothModes);
        EXPECT_EQ(f.lstKsn->isVisible(), c.folderList);
        // The two lists share one place, so exactly one of them is visible for any row.
        EXPECT_EQ(f.File1->isVisible(), !c.folderList);
        EXPECT_TRUE(f.fraOption->isEnabled());
        EXPECT_EQ(f.cmbCoordType->count(), c.coordCount);
        // Either the project's zone or the user's pick: SIMA refills the list and lands on 9,
        // while S5M leaves the 26 entries and the 22 alone.
        EXPECT_EQ(f.cmbCoordType->currentIndex(), c.coordChosen);
        EXPECT_EQ(f.cmbCoordType->isEnabled(), c.coordOn);
        EXPECT_EQ(f.cmbDatum->isEnabled(), c.datumOn);
        EXPECT_EQ(f.fraCoord->isEnabled(), c.fraCoordOn);
        // Kinds that set the datum return it to the project's 1. 数値地図2500, 河川基盤 and HTF leave the
        // user's 0.
        EXPECT_EQ(f.cmbDatum->currentIndex(), c.datumChosen);
        EXPECT_EQ(f.Command1[0]->isEnabled(), c.importOn);
    }
    // A kind after a group offers the import again.
    ASSERT_TRUE(drv::clickNode(*f.treeMap, "MIF"));
    // The loop ended on a group node, which had switched the import button off.
    EXPECT_TRUE(f.Command1[0]->isEnabled());
}

// SIMA, MIF and SHP stand for the three coordinate lists. Project type 21 lies past the end of the
// 20 entries that SIMA and MIF offer, so entry 9 is chosen instead; SHP's 26 entries include it,
// and 21 is kept.
TEST_F(ImportDialog, CoordinateAndDatumPreselection) {
    catalogue(kAllKinds);
    struct Case {
        const char* what;
        std::int16_t coord, datum;
        const char* kind;
        int chosen;
        const char* text;
    } cases[] = {
        {"zone 9, list 0", 9, 1, "SIMA", 9, "平面直角座標系 第9系"},
        {"latitude/longitude", 0, 1, "SIMA", 0, "緯度経度座標系"},
        {"UTM 52, list 0", 21, 1, "SIMA", 9, "平面直角座標系 第9系"},
        {"UTM 52, list 1", 21, 1, "MIF", 9, "平面直角座標系 第9系"},
        {"UTM 52, list 2", 21, 1, "SHP", 21, "UTM座標系 第52系"},
        {"Tokyo datum", 9, 0, "SIMA", 9, "平面直角座標系 第9系"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The project's settings are put in place before the dialog opens, and it is unloaded at
        // the end of each row so that the next one starts from its own settings.
        G::ProjCoordType = c.coord;
        G::ProjDatum = c.datum;
        frmImport& f = open();
        ASSERT_TRUE(drv::clickNode(*f.treeMap, c.kind));
        EXPECT_EQ(f.cmbCoordType->currentIndex(), c.chosen);
        EXPECT_EQ(f.cmbCoordType->currentText().toStdString(), c.text);
        // A Tokyo project (datum 0) offers only the old datum, a world datum project (1) offers
        // both. The chosen index therefore equals the project's datum in either case.
        EXPECT_EQ(f.cmbDatum->count(), c.datum == 1 ? 2 : 1);
        EXPECT_EQ(f.cmbDatum->currentIndex(), c.datum);
        EXPECT_EQ(f.cmbDatum->itemText(0).toStdString(), "旧日本測地系(Tokyo_Bessel)");
        if (c.datum == 1) {
            EXPECT_EQ(f.cmbDatum->itemText(1).toStdString(), "世界測地系(JGD2000_GRS80)");
        } else {
            // A Tokyo project offers the coordinate system alone.
            f.SetCoordCmb(true);
            EXPECT_TRUE(f.cmbCoordType->isEnabled());
            EXPECT_FALSE(f.cmbDatum->isEnabled());
            EXPECT_TRUE(f.fraCoord->isEnabled());
        }
        UnloadImportDialog();
    }
}

TEST_F(ImportDialog, FileListMatchesThePatternsInAnyCaseSorted) {
    catalogue(kAllKinds);
    // "dm" has no dot and "y.dmx" has a longer extension, so neither matches. The mixed capitals
    // check both the matching and the sorting: by plain byte order "C.dm" would come before
    // "a.dmf".
    for (const char* n : {"b.DM", "a.dmf", "C.dm", "x.txt", "dm", "y.dmx"}) write(std::string("files/") + n, "");
    fs::create_directories(data / "files" / "sub.dm");  // a folder is no file
    frmImport& f = open();
    f.Dir1->setPath((data / "files").string());
    // SIMADM has two patterns joined by a semicolon, "*.dm;*.dmf"; DM has only the first, so a.dmf
    // drops out when the kind changes below.
    ASSERT_TRUE(drv::clickNode(*f.treeMap, "SIMADM"));
    EXPECT_EQ(texts(*f.File1), (std::vector<std::string>{"a.dmf", "b.DM", "C.dm"}));
    ASSERT_TRUE(drv::clickNode(*f.treeMap, "DM"));
    EXPECT_EQ(texts(*f.File1), (std::vector<std::string>{"b.DM", "C.dm"}));
    // Several chosen: read back in list order, whatever order they were picked in.
    f.File1->item(1)->setSelected(true);
    f.File1->item(0)->setSelected(true);
    // Item 1 was selected before item 0, yet b.DM, which is item 0, is read back first.
    EXPECT_EQ(f.File1->selectedNames(), (std::vector<std::string>{"b.DM", "C.dm"}));
    // The folder tree opened out down to the folder.
    EXPECT_EQ(f.Dir1->path(), (data / "files").string());
    ASSERT_NE(f.Dir1->currentItem(), nullptr);
    EXPECT_EQ(f.Dir1->currentItem()->text(0).toStdString(), "files");
    // A folder that is gone gives way to its parent.
    f.Dir1->setPath((data / "files" / "gone" / "deeper").string());
    // Both "gone" and "deeper" are missing, so the path climbs two levels to the nearest folder
    // that exists, and the file list follows it.
    EXPECT_EQ(f.File1->path(), (data / "files").string());
    // A folder reached with the arrow keys (the tree's current item moved) is chosen too.
    QTreeWidgetItem* here = f.Dir1->currentItem();
    // The row just above on screen, which is where the Up key moves the current item.
    QTreeWidgetItem* above = f.Dir1->itemAbove(here);
    ASSERT_NE(above, nullptr);
    f.Dir1->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack and the checks can follow at once.
    QCoreApplication::sendEvent(f.Dir1, &up);
    EXPECT_EQ(f.Dir1->currentItem(), above);
    // The file list has followed the tree to the folder above without a mouse click.
    EXPECT_EQ(f.File1->path(), f.Dir1->path());
    EXPECT_NE(f.File1->path(), (data / "files").string());
}

// ---- the run of 取り込む ----

namespace {

// Everything up to the Data line; mifFile appends the objects. There is one column and so one
// quoted value in each row of the .mid file.
const char* const kMifHead = "Version 300\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)\n"
                             "Columns 1\n  NAME Char(10)\nData\n";

// Shared by the tests that press 取り込む. The member folder and the "run/" prefix in mifFile name the
// same directory, so files written by one helper are listed by the other. Tests that write no file
// create the directory themselves.
class ImportRun : public DialogFixture {
protected:
    fs::path folder = data / "run";

    void SetUp() override {
        DialogFixture::SetUp();
        catalogue(kAllKinds);
    }
    // A MIF/MID pair of n points at x0, x0 + 1, ...; damaged: a last object that does not
    // parse and has no row, so that the pair stops short of each other.
    void mifFile(const std::string& name, int n, double x0, bool damaged = false) {
        std::string mif = kMifHead, mid;
        for (int i = 0; i < n; ++i) {
            // With x0 = 10 and n = 3 the points lie at x = 10, 11 and 12, all at y = 5, and the
            // rows are "p0", "p1" and "p2".
            mif += "Point " + std::to_string(x0 + i) + " 5\n";
            mid += "\"p" + std::to_string(i) + "\"\n";
        }
        write("run/" + name + ".mif", mif);
        // A damaged pair keeps all its points in the .mif but gets an empty .mid, so even the
        // first point lacks its attribute row.
        write("run/" + name + ".mid", damaged ? std::string() : mid);  // no object takes a row
    }
    // The order matters: the folder and the kind's pattern decide what File1 lists, so the names
    // can be selected only after both. The click is checked with EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    frmImport& chooseFiles(const std::string& kind, const std::vector<std::string>& names) {
        frmImport& f = open();
        f.Dir1->setPath(folder.string());
        EXPECT_TRUE(drv::clickNode(*f.treeMap, QString::fromStdString(kind)));
        selectTexts(*f.File1, names);
        return f;
    }
    // What the sqlite3 shell sees once the project is committed.
    std::string sql(const std::string& query) {
        // The shell is another process and sees only committed data. A new transaction is begun at
        // once, so that the program goes on inside one.
        G::DbWorkspace->CommitTrans();
        G::DbWorkspace->BeginTrans();
        // Only the first line comes back, so queries have to give their answer in a single row.
        // They stand inside double quotes for the shell and must use single quotes for SQL text.
        // With 2>&1 an error message from sqlite3 shows up in the failed comparison.
        return firstLine("sqlite3 '" + dir.filePath("p.mdb").toStdString() + "' \"" + query + "\" 2>&1");
    }
    // The groups of the map that hold data, over every layer.
    std::vector<int> groupsWithData() {
        // Group numbers come out in ascending order and once each, because the inner loop stops at
        // the first layer with data. Layer slots with an empty code are skipped.
        std::vector<int> groups;
        for (int g = 1; g <= 4; ++g)
            for (const auto& l : G::Layers)
                if (!l.Code.empty() && map.KvrGetLayDatCnt(l.Code, g) > 0) {
                    groups.push_back(g);
                    break;
                }
        return groups;
    }
};

}  // namespace

TEST_F(ImportRun, ThreeMifFilesTheSecondDamaged) {
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 shell is not installed";
    mifFile("a", 3, 10);
    mifFile("b", 2, 20, true);
    mifFile("c", 4, 30);
    frmImport& f = chooseFiles("MIF", {"a.mif", "b.mif", "c.mif"});
    drv::click(*f.Command1[0]);

    // Each file has the group of its position in the selection. The damaged second file leaves
    // group 2 empty, and the third still goes to group 3 instead of moving up.
    EXPECT_EQ(groupsWithData(), (std::vector<int>{1, 3}));
    std::vector<std::string> codes;
    for (const auto& l : G::Layers)
        if (!l.Code.empty()) codes.push_back(l.Code);
    // The two codes are indexed below, so a wrong count has to end the test here. They stand in
    // file order: codes[0] belongs to a.mif, codes[1] to c.mif.
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(map.KvrGetLayDatCnt(codes[0], 1), 3);
    EXPECT_EQ(map.KvrGetLayDatCnt(codes[1], 3), 4);
    // Group is an SQL keyword, hence the brackets. group_concat folds the three rows into one line
    // for sql().
    EXPECT_EQ(sql("SELECT group_concat([Group] || ':' || NAME, ' ') FROM [A_" + codes[0] + "]"), "1:p0 1:p1 1:p2");
    EXPECT_EQ(sql("SELECT count(*) FROM [A_" + codes[1] + "] WHERE [Group] = 3"), "4");
    // An underscore is a wildcard in LIKE, so it is escaped to match the literal "A_". Two tables
    // mean that the damaged file left none behind.
    EXPECT_EQ(sql("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'A\\_%' ESCAPE '\\'"), "2");

    // The reader's own message first, then the run's.
    ASSERT_GE(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes().back().text, "いくつかのファイルが正常に取り込まれませんでした。");
    EXPECT_EQ(boxes.boxes().back().style, ui::Exclamation);
    EXPECT_EQ(boxes.boxes().back().title, "Dorn");
    // Two files were imported, but the flag stands only for a run in which every file succeeded.
    EXPECT_FALSE(ImportDialogMemory().Imported);
    // Restored whatever happened, and the dialog stays open for more.
    EXPECT_TRUE(host.main.isEnabled());
    EXPECT_TRUE(host.mapShown);
    EXPECT_TRUE(host.panelEnabled);
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_TRUE(f.fraAll->isEnabled());
    EXPECT_TRUE(f.isEnabled());
    // Counted per run and not per file: three files give one of each.
    EXPECT_EQ(host.stills, 1);
    EXPECT_EQ(host.clears, 1);
    EXPECT_EQ(host.nodeLists, 1);
    EXPECT_TRUE(G::IsModified);
    EXPECT_FALSE(forms::frmWait.isLoaded());
    EXPECT_TRUE(ImportDialogLoaded());
}

// The import runs inside the click on Command1[0], so the test can act in the middle of it only
// through FeatureObserver. The observer counts files, notes what the wait window shows and presses
// its abort button at the first feature of the second file.
TEST_F(ImportRun, AnAbortDuringTheSecondFileLeavesTheThirdUnread) {
    mifFile("a", 2, 10);
    mifFile("b", 3, 20);
    mifFile("c", 2, 30);
    frmImport& f = chooseFiles("MIF", {"a.mif", "b.mif", "c.mif"});
    int file = 0;
    std::vector<std::string> waitPaths;
    bool frozen = true;
    I::FeatureObserver = [&](std::int64_t n) {
        // The count starts again with each file, so 1 marks the first feature of a new one.
        if (n == 1) {
            ++file;
            waitPaths.push_back(forms::frmWait->lblPath->text().toStdString());
            // Accumulated over the files, so a single moment with the main window, map, panel or
            // dialog frame still usable makes it false.
            frozen = frozen && !host.main.isEnabled() && !host.mapShown && !host.panelEnabled && !f.fraAll->isEnabled();
        }
        // The user presses the wait window's button and confirms.
        if (file == 2 && n == 1) forms::frmWait->cmdAbort->click();
    };
    // The answer is set before the click, since the click returns only after the run has ended and
    // the question comes up during it.
    boxes.answer(ui::ResOk);
    drv::click(*f.Command1[0]);
    // The observer refers to local variables of this test, so it must be gone before they are.
    I::FeatureObserver = nullptr;

    EXPECT_EQ(file, 2);
    EXPECT_TRUE(frozen);
    EXPECT_EQ(waitPaths, (std::vector<std::string>{(folder / "a.mif").string(), (folder / "b.mif").string()}));
    // At least one feature of b.mif had been read when the abort came, yet group 2 holds nothing:
    // the file in progress is dropped, the finished one is kept.
    EXPECT_EQ(groupsWithData(), std::vector<int>{1});
    // Only the abort question: no report.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "中止します。\nよろしいですか？");
    // A request left standing would carry over into the next run.
    EXPECT_FALSE(G::AbortRequested);
    EXPECT_TRUE(f.fraAll->isEnabled());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(host.main.isEnabled());
    EXPECT_TRUE(host.mapShown);
}

// Recording procedures take the place of three importers, so the test sees exactly which format
// and path each choice produces. SDF folders go out in one call joined by a comma, river folders
// in one call each with a trailing slash, and a run with nothing chosen makes no call.
TEST_F(ImportRun, WhatEachModeHandsTheDispatcher) {
    // Six digits make a river folder and the two names with letters make SDF folders, so each kind
    // lists two of the four.
    for (const char* d : {"123456", "654321", "12ab3", "34cd5"}) fs::create_directories(folder / d);
    // Gives the "no file chosen" row a file that is listed but left unselected.
    mifFile("a", 1, 0);
    std::vector<std::string> calls;
    const char* names[] = {"ImportSdf", "ImportRiverBaseMap", "ImportShapefile"};
    for (const char* n : names)
        I::RegisterImportProcedure(n, [&calls](I::ImportRequest& r) {
            calls.push_back(r.format + " " + r.path);
            // A figure made, as a real import makes one: an import of none is refused.
            if (r.format == "SHP") {
                r.layers[0].Code = "SHP" + std::to_string(1000 + r.number);
                r.layers[0].Type = 1;
                r.map.KvrAddLayer(r.layers[0].Code, r.group, 1, 200);
                r.map.KvrAddDat(r.layers[0].Code, r.group, 1, 0);
                r.map.KvrAddDatPnt(r.layers[0].Code, r.group, 1, 1, 1, 0);
            }
            return true;
        });
    struct Case {
        const char* what;
        const char* kind;
        bool byFolder;
        std::vector<std::string> chosen;  // in lstKsn, or File1 in file mode
        std::vector<std::string> calls;   // "{f}" the folder
        const char* message;
    } cases[] = {
        {"two text sets", "SDF", true, {"34cd5", "12ab3"}, {"SDF {f}/12ab3,{f}/34cd5"}, "取り込みが完了しました。"},
        {"no text set", "SDF", true, {}, {}, "ファイルが指定されていません。"},
        {"two river folders", "河川基盤", true, {"654321", "123456"}, {"河川基盤 {f}/123456/", "河川基盤 {f}/654321/"},
         "取り込みが完了しました。"},
        {"no river folder", "河川基盤", true, {}, {}, "ファイルが指定されていません。"},
        {"shapefiles by folder", "SHP", true, {}, {"SHP {f}/"}, "取り込みが完了しました。"},
        {"no file chosen", "MIF", false, {}, {}, "ファイルが指定されていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls and message boxes are cleared for each row, so the checks below count this run
        // alone.
        calls.clear();
        boxes.clear();
        // Reset so that the flag checked below can only have been set by this row's run.
        dorn::SetModified(false);
        // The host's counter runs on through all the rows, so the check compares it with its value
        // before the run.
        const int lists = host.nodeLists;
        frmImport& f = open();
        f.Dir1->setPath(folder.string());
        ASSERT_TRUE(drv::clickNode(*f.treeMap, c.kind));
        // SDF and 河川基盤 offer folder mode alone; it is SHP that needs the click to leave file mode.
        if (c.byFolder) drv::click(*f.optFileDir[1]);
        // SHP by folder has no folder list, so File1 is the one cleared here, and the path handed
        // over is the current folder itself.
        selectTexts(c.byFolder && std::string(c.kind) != "SHP" ? *f.lstKsn : *f.File1, c.chosen);
        drv::click(*f.Command1[0]);
        std::vector<std::string> expected;
        for (std::string e : c.calls) {
            // Repeats until no "{f}" is left, because the SDF row holds it twice.
            for (std::size_t p; (p = e.find("{f}")) != std::string::npos;) e.replace(p, 3, folder.string());
            expected.push_back(e);
        }
        // The order is the list's, not the one picked: 34cd5 is named first in the case, but 12ab3
        // leads the call.
        EXPECT_EQ(calls, expected);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        // Every run refreshes the window and marks the project modified.
        EXPECT_TRUE(G::IsModified);
        EXPECT_EQ(host.nodeLists, lists + 1);
        EXPECT_EQ(ImportDialogMemory().Imported, std::string(c.message) == "取り込みが完了しました。");
        UnloadImportDialog();
    }
    // Empty procedures replace the recorders, which hold a reference to the local calls and must
    // not outlive it.
    for (const char* n : names) I::RegisterImportProcedure(n, {});
}

TEST_F(ImportRun, CancelKeepsTheChoicesAndTheDialogRemembersItsFolder) {
    // The folder has to exist, since setPath falls back to the parent of a missing one.
    fs::create_directories(folder);
    frmImport& f = open();
    EXPECT_EQ(f.Dir1->path(), appDir.string());  // the program folder at first
    f.Dir1->setPath(folder.string());
    ASSERT_TRUE(drv::clickNode(*f.treeMap, "SHP"));
    f.chkAtr->setChecked(false);
    f.cmbCoordType->setCurrentIndex(22);
    f.cmbDatum->setCurrentIndex(0);
    // Set to the opposite of the unticked box, so that false afterwards can only come from the
    // dialog.
    G::ImportAttributes = true;
    // Both are shown, so the zero count below is due to nothing having been imported and not to
    // hidden windows.
    host.navigator = host.dataPane = true;
    // Cancel still writes the choices back to the globals and remembers the folder; only the
    // import is left out.
    drv::click(*f.Command1[1]);
    EXPECT_FALSE(ImportDialogLoaded());
    EXPECT_FALSE(G::ImportAttributes);
    EXPECT_EQ(G::ImportCoordType, 22);
    EXPECT_EQ(G::ImportDatumIsWorld, 0);
    EXPECT_EQ(ImportDialogMemory().LastFolder, folder.string());
    // Nothing imported: the navigator and the pane are left alone.
    EXPECT_EQ(host.navigatorFrames + host.cmbBoxes, 0);

    // Reopened at that folder; after a run that imported everything, closing refreshes the
    // navigator and the attribute pane's lists when they are shown.
    mifFile("a", 1, 0);
    frmImport& again = open();
    EXPECT_EQ(again.Dir1->path(), folder.string());
    ASSERT_TRUE(drv::clickNode(*again.treeMap, "MIF"));
    selectTexts(*again.File1, {"a.mif"});
    drv::click(*again.Command1[0]);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "取り込みが完了しました。");
    EXPECT_EQ(boxes.boxes()[0].style, ui::Information);
    // The refresh belongs to closing, not to the run: the counters are checked only after this
    // call, and each goes up once.
    again.close();
    EXPECT_EQ(host.navigatorFrames, 1);
    EXPECT_EQ(host.cmbBoxes, 1);
    // A new opening starts with the flag cleared.
    open();
    EXPECT_FALSE(ImportDialogMemory().Imported);
}
