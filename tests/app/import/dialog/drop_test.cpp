// Data files and folders dropped on the layer tree: the kind of the drop, the options asked,
// the import calls, and a real MIF import through the tree's drop event.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/import/import_support.h"
#include "app/import/open_data_file.h"
#include "app/layers/tree/frmLayer.h"
#include "app/startup/frmWait.h"
#include "common/ui/treeview.h"
#include "tests/app/import/dialog/dialog_fixture.h"
#include "app/startup/project_events.h"

using namespace dorn;
using namespace dorn::testing;
namespace fs = std::filesystem;

namespace {

// The main window as the panel sees it during a drop.
struct DropHost : RecordingHost {
    bool answer = true;        // the options dialog: OK or cancel
    bool realImport = false;   // OpenDataFile imports, or only records
    std::vector<std::string> asked, opened;
    int importClosed = 0, stills = 0, unstills = 0, paneRefreshes = 0;
    bool frozenWhileOpening = true;
    frmLayer* panel = nullptr;
    bool AskLoadOptions(const std::string& kind, const std::string&) override {
        asked.push_back(kind);
        return answer;
    }
    // What the drop hands to the import procedure.
    bool opening(const std::string& path) {
        opened.push_back(path);
        frozenWhileOpening = frozenWhileOpening && stills > unstills && panel && !panel->isEnabled() && !main.isEnabled();
        if (!realImport) return true;
        const auto standIn = std::exchange(modImport::OpenDataFileStandIn, nullptr);
        const bool ok = modImport::OpenDataFile(*control, &main, path);
        modImport::OpenDataFileStandIn = standIn;
        return ok;
    }
    void CloseImportDialog() override { ++importClosed; }
    void ShowStillPicture(bool shown) override { ++(shown ? stills : unstills); }
};

class TreeDataDrop : public DialogFixture {
protected:
    DropHost drop;
    std::unique_ptr<frmLayer> panel;
    // The panel's tree and the pane's lists follow the layer set.
    LayersChangedRecorder follow{[this] {
        if (panel) panel->SetNodeList();
        ++drop.paneRefreshes;
    }};

    void SetUp() override {
        DialogFixture::SetUp();
        drop.control = &map;
        panel = std::make_unique<frmLayer>(drop);
        drop.panel = panel.get();
        modImport::OpenDataFileStandIn = [this](const std::string& path) { return drop.opening(path); };
    }
    void TearDown() override {
        modImport::OpenDataFileStandIn = nullptr;
        panel.reset();
        DialogFixture::TearDown();
    }
    // Files dropped on the tree the way a file manager drops them.
    void dropOnTree(const std::vector<fs::path>& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p.string()));
        mime.setUrls(urls);
        // The drag enters first: the drop goes to the widget that accepted it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent e(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &e);
    }
};

}  // namespace

TEST_F(TreeDataDrop, KindsOptionsAndCalls) {
    for (const char* f : {"a.mif", "b.mif", "c.sim", "d.htf"}) write(std::string("drop/") + f, "");
    for (const char* d : {"123456", "12ab3", "34cd5", "12ab345", "12345"}) fs::create_directories(data / "drop" / d);
    const fs::path dd = data / "drop";
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::int16_t projDatum;
        bool answer;
        std::vector<std::string> asked;
        std::vector<std::string> opened;  // "{d}" the folder
        int datumIsWorld;                 // ImportDatumIsWorld as the drop leaves it; -1 untouched
    } cases[] = {
        {"two MIF files", {"a.mif", "b.mif"}, 1, true, {"MIF"}, {"{d}/a.mif", "{d}/b.mif"}, 1},
        {"options cancelled", {"a.mif"}, 1, false, {"MIF"}, {}, 1},
        {"mixed kinds", {"a.mif", "c.sim"}, 1, true, {}, {}, -1},
        {"text sets: one list", {"12ab3", "34cd5"}, 1, true, {}, {"{d}/12ab3,{d}/34cd5"}, 1},
        {"Digital Map 2500", {"12ab345"}, 0, true, {}, {"{d}/12ab345"}, 1},
        {"Digital Map 25000", {"12345"}, 0, true, {}, {"{d}/12345"}, 1},
        {"river map, JGD2000 project", {"123456"}, 1, true, {"河川基盤"}, {"{d}/123456"}, 0},
        {"river map, Tokyo project", {"123456"}, 0, true, {}, {"{d}/123456"}, 0},
        {"HTF, JGD2000 project", {"d.htf"}, 1, true, {"HTF"}, {"{d}/d.htf"}, 1},
        {"HTF, Tokyo project", {"d.htf"}, 0, true, {}, {"{d}/d.htf"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drop.asked.clear();
        drop.opened.clear();
        drop.answer = c.answer;
        G::ProjDatum = c.projDatum;
        G::ImportDatumIsWorld = 7;
        dorn::SetModified(false);
        const int closed = drop.importClosed;
        std::vector<fs::path> paths;
        for (const auto& f : c.files) paths.push_back(dd / f);
        dropOnTree(paths);
        std::vector<std::string> expected;
        for (std::string e : c.opened) {
            for (std::size_t p; (p = e.find("{d}")) != std::string::npos;) e.replace(p, 3, dd.string());
            expected.push_back(e);
        }
        EXPECT_EQ(drop.asked, c.asked);
        EXPECT_EQ(drop.opened, expected);
        EXPECT_EQ(G::ImportDatumIsWorld, c.datumIsWorld < 0 ? 7 : c.datumIsWorld);
        EXPECT_EQ(G::IsModified, !expected.empty());
        EXPECT_EQ(drop.importClosed, closed + 1);  // every drop closes the import dialog
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_TRUE(drop.main.isEnabled());
        EXPECT_EQ(drop.stills, drop.unstills);
        EXPECT_TRUE(map.get_MapDraw());
    }
    EXPECT_TRUE(drop.frozenWhileOpening);
    // JPGIS and Digital Map 25000 data are on latitude/longitude.
    G::ImportCoordType = 9;
    dropOnTree({dd / "12345"});
    EXPECT_EQ(G::ImportCoordType, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

// A file of a kind no import reads is named with why it is not opened, as the start-up
// names it, and nothing is imported, wherever it lies among the files dropped.
TEST_F(TreeDataDrop, AFileOfNoKnownKindIsNamedAndNothingIsImported) {
    write("drop/a.mif", "");
    write("drop/roads.geojson", "{\"type\": \"FeatureCollection\", \"features\": []}");
    write("drop/FG-GML-5339-45-dem10b.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\" gml:id=\"Dataset1\">\n</Dataset>\n");
    const fs::path dd = data / "drop";
    const struct {
        const char* what;
        std::vector<std::string> files;
        const char* named;
    } cases[] = {
        {"GeoJSON", {"roads.geojson"}, "roads.geojson"},
        {"base map GML", {"FG-GML-5339-45-dem10b.xml"}, "FG-GML-5339-45-dem10b.xml"},
        {"after a file of a known kind", {"a.mif", "roads.geojson"}, "roads.geojson"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        drop.opened.clear();
        std::vector<fs::path> paths;
        for (const auto& f : c.files) paths.push_back(dd / f);
        dropOnTree(paths);
        EXPECT_TRUE(drop.opened.empty());
        EXPECT_TRUE(drop.asked.empty());
        EXPECT_EQ(shown(), std::vector<std::string>{(dd / c.named).string() + "\r\nは開くことのできない種類のファイルです。"});
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_EQ(drop.stills, drop.unstills);
    }
}

TEST_F(TreeDataDrop, ADroppedMifIsImportedIntoTheMapAndTheTree) {
    write("drop/roads.mid", "\"a\"\n\"b\"\n");
    write("drop/roads.mif",
          "Version 300\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)\n"
          "Columns 1\n  NAME Char(10)\nData\nPline 2\n0 0\n10 10\nPline 2\n5 0\n5 10\n");
    write("drop/broken.mif", "Version 300\nColumns 1\n  NAME Char(10)\nData\nPline 3\n0 0\n1 1\n");
    drop.realImport = true;
    dropOnTree({data / "drop" / "roads.mif", data / "drop" / "broken.mif"});
    ASSERT_EQ(G::Layers.UBound(), 1);
    const std::string code = G::Layers[1].Code;
    EXPECT_EQ(map.KvrGetLayDatCnt(code, 1), 2);
    EXPECT_TRUE(G::Layers[1].HasAttrTable);
    // The tree shows the new layer; the file that cannot be read says so and the drop goes on.
    EXPECT_NE(panel->tree().Find("Feature." + G::Layers[1].Name), nullptr);
    EXPECT_EQ(drop.opened.size(), 2u);
    ASSERT_FALSE(boxes.boxes().empty());
    EXPECT_EQ(boxes.boxes().back().text, (data / "drop" / "broken.mif").string() + "は読み込めませんでした。");
    EXPECT_EQ(drop.paneRefreshes, 1);
    EXPECT_FALSE(forms::frmWait.isLoaded());
    EXPECT_FALSE(G::AbortRequested);
}

TEST_F(TreeDataDrop, AnAbortStopsTheDropAfterTheFileAtHandWithoutAMessage) {
    const std::string head = "Version 300\nDelimiter \",\"\nCoordSys NonEarth Units \"m\" Bounds (-1000, -1000) (1000, 1000)\n"
                             "Columns 1\n  NAME Char(10)\nData\nPoint 1 1\nPoint 2 2\n";
    for (const char* n : {"a", "b"}) {
        write(std::string("drop/") + n + ".mif", head);
        write(std::string("drop/") + n + ".mid", "\"x\"\n\"y\"\n");
    }
    drop.realImport = true;
    // The user presses the wait window's button while the first file is read, and confirms.
    boxes.answer(ui::ResOk);
    modImport::FeatureObserver = [](std::int64_t n) {
        if (n == 1) forms::frmWait->cmdAbort->click();
    };
    dropOnTree({data / "drop" / "a.mif", data / "drop" / "b.mif"});
    modImport::FeatureObserver = nullptr;

    EXPECT_EQ(drop.opened, std::vector<std::string>{(data / "drop" / "a.mif").string()});
    // Only the abort question: a stopped import is no failure to report.
    EXPECT_EQ(shown(), std::vector<std::string>{"中止します。\nよろしいですか？"});
    // The partial group of the stopped file is gone, and no layer was registered.
    EXPECT_EQ(G::Layers.UBound(), 0);
    EXPECT_FALSE(G::AbortRequested);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(map.get_MapDraw());
    EXPECT_EQ(drop.stills, drop.unstills);
}
