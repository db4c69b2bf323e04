// The import's entries in the program's own windows: the toolbar button "Import" opens the
// dialog owned by the main window, and a MIF file dropped on the layer panel's tree is
// imported through the main window into the map and the tree. DORN_IMPORT_SHOT and
// DORN_DROP_SHOT (<file.png>) keep pictures of the dialog and of the window after the drop
// (run under a display to look at them).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "app/attributes/datapane/frmData.h"
#include "app/import/dialog/folder_lists.h"
#include "app/import/dialog/frmImport.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layers/tree/frmLayer.h"
#include "app/layers/rasters/frmRaster.h"
#include "app/main/qt_translations.h"
#include "app/main/wiring.h"
#include "app/startup/dialogs/frmProjProperty.h"
#include "app/mainwindow/frmMain.h"
#include "app/startup/modDB.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"
#include "app/startup/modFunc.h"
#include "app/startup/project/modProject.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"
#include "tests/support/com_registry.h"
#include "tests/support/layers_changed.h"
#include "tests/support/test_paths.h"

using namespace dorn;
using dorn::testing::LayersChangedRecorder;
namespace fs = std::filesystem;
namespace G = dorn::modGlobal;
namespace drv = dorn::ui::driver;

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents();
}

// The screen as shown under a display; the window alone offscreen.
void keepPicture(const char* file, QWidget& w) {
    QImage image = w.screen() ? w.screen()->grabWindow(0).toImage() : QImage();
    if (image.isNull() || QGuiApplication::platformName() == "offscreen") image = w.grab().toImage();
    EXPECT_TRUE(image.save(QString::fromUtf8(file)));
}

class ProgramImport : public ::testing::Test {
protected:
    test::TempDir app, in;
    test::ScopedRegistry registry;
    ui::MessageBoxRecorder boxes;

    void SetUp() override {
        for (const char* f : {"dorn.ini", "dorn.mdb", "dornsys.mdb", "dornsys.ini", "line.dat"})
            fs::copy_file(test::binDir() / f, app / f);
        G::SetAppPath(app.path());
        ASSERT_EQ(registry.regsvr("libKelvraGmap.so"), 0);
        ASSERT_TRUE(modDB::OpenDb(modDB::SystemDbPath(), G::SystemDb, modDB::ConnectString()));
        // Streets of a small town, in the project's own frame.
        fs::create_directories(in / "町");
        test::writeFile(in / "町" / "道路.mif",
                        "Version 300\nDelimiter \",\"\nCoordSys Earth Projection 8, 104, \"m\", 139.8333333333, 36, "
                        "0.9999, 0, 0\nColumns 1\n  NAME Char(20)\nData\n"
                        "Pline 2\n-1000 -1000\n1000 1000\nPline 2\n-1000 1000\n1000 -1000\n"
                        "Pline 3\n-1000 0\n0 200\n1000 0\n");
        test::writeFile(in / "町" / "道路.mid", "\"本通り\"\n\"裏通り\"\n\"川沿い\"\n");
    }
    // ogr2ogr run in dir on a CSV whose WKT column is the geometry.
    static void ogr2ogr(const fs::path& dir, const std::string& args) {
        const auto r = test::runCommand("cd '" + dir.string() + "' && ogr2ogr " + args +
                                        " -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO 2>&1");
        ASSERT_EQ(r.status, 0) << r.out;
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes.boxes()) texts.push_back(b.text);
        return texts;
    }
    void TearDown() override {
        modDB::CloseDb(G::ProjDb);
        modDB::CloseDb(G::SystemDb);
        G::SetAppPath({});
    }
};

// Takes the next load options dialog as it stands.
void applyLoadOptions() {
    auto* ask = new QTimer;
    ask->setInterval(20);
    QObject::connect(ask, &QTimer::timeout, [ask] {
        if (auto* d = qobject_cast<frmLoadOption*>(QApplication::activeModalWidget())) {
            ask->stop();
            ask->deleteLater();
            drv::click(*d->cmdApply);
        }
    });
    ask->start();
}

// A file dropped on the layer panel's tree the way a file manager drops it; false when the
// tree refused the drag.
bool dropOnTree(frmLayer& panel, const fs::path& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.xTreeView->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.xTreeView->viewport(), &drop);
    QApplication::processEvents();
    return true;
}

TEST_F(ProgramImport, TheToolbarButtonOpensTheDialogAndADroppedFileIsImported) {
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.FileOpenNew("");
    w.showLayerPane();
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();

    QAction* button = w.GetToolBarItem("Import", 0);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    QApplication::processEvents();
    auto* dlg = w.findChild<frmImport*>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    dlg->Dir1->setPath((in / "町").string());
    ASSERT_TRUE(drv::clickNode(*dlg->treeMap, "MIF"));
    ASSERT_EQ(dlg->File1->count(), 1);
    dlg->File1->item(0)->setSelected(true);
    if (const char* shot = std::getenv("DORN_IMPORT_SHOT")) {
        settle(500);
        keepPicture(shot, *dlg);
    }

    // The drop closes the dialog and asks for the file's coordinates first.
    const std::int32_t before = G::Layers.UBound();
    applyLoadOptions();
    auto* panel = w.findChild<frmLayer*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(dropOnTree(*panel, in / "町" / "道路.mif"));

    EXPECT_FALSE(ImportDialogLoaded());
    ASSERT_EQ(G::Layers.UBound(), before + 1) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    const LayerEntry& road = G::Layers[static_cast<std::size_t>(before + 1)];
    EXPECT_EQ(w.kvCtrl()->KvrGetLayDatCnt(road.Code, G::ProjMaxGroupNo), 3);
    QStringList texts;
    for (const QString& key : panel->xTreeView->keys()) texts << panel->xTreeView->nodeText(key);
    EXPECT_TRUE(texts.contains(QString::fromStdString(road.Name).section('.', -1))) << road.Name;
    EXPECT_TRUE(G::IsModified);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    if (const char* shot = std::getenv("DORN_DROP_SHOT")) {
        settle(800);
        keepPicture(shot, w);
    }
    wiring.reset();
}

// Answers the next load options dialog with a coordinate code and a datum, or cancels it.
void answerLoadOptions(int code, int datum, bool apply = true) {
    auto* ask = new QTimer;
    ask->setInterval(20);
    QObject::connect(ask, &QTimer::timeout, [ask, code, datum, apply] {
        auto* d = qobject_cast<frmLoadOption*>(QApplication::activeModalWidget());
        if (!d) return;
        ask->stop();
        ask->deleteLater();
        if (!apply) {
            d->reject();
            return;
        }
        // The list starts with latitude/longitude unless the kind has none.
        const bool latLon = d->cmbCood->itemText(0).startsWith("緯度経度");
        d->cmbCood->setCurrentIndex(latLon ? code : code - 1);
        d->cmbDatum->setCurrentIndex(datum);
        drv::click(*d->cmdApply);
    });
    ask->start();
}

// The vertices of every figure of the layers from index first on, in the map's order.
using Figures = std::vector<std::vector<double>>;
Figures figuresOf(mapcontrol::IKelvra4& map, std::int32_t first, std::int32_t group) {
    Figures out;
    for (std::int32_t i = first; i <= G::Layers.UBound(); ++i) {
        const std::string code = G::Layers[static_cast<std::size_t>(i)].Code;
        const std::int32_t n = map.KvrGetLayDatCnt(code, group);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t id = map.KvrGetDatInfo(code, group, k);
            std::int32_t type = 0, tag = 0, count = 0, active = 0;
            if (!map.KvrGetDatInfoEx(code, group, id, type, tag, count, active)) continue;
            std::vector<double> x(static_cast<std::size_t>(count)), y(x.size()), v;
            map.KvrGetDatPnt(code, group, id, x, y);
            for (std::size_t j = 0; j < x.size(); ++j) v.insert(v.end(), {x[j], y[j]});
            out.push_back(std::move(v));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Where GDAL puts the file's figures in the project's frame.
Figures ogrFigures(const fs::path& file, const char* sourceSrs, const char* projectSrs) {
    const auto r = test::runCommand(std::string("ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -s_srs ") + sourceSrs +
                                    " -t_srs " + projectSrs + " /vsistdout/ '" + file.string() + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    Figures out;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    const std::regex number(R"(-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?)");
    while (std::getline(lines, line)) {
        const std::string wkt = line.substr(1, line.find('"', 1) - 1);
        std::vector<double> v;
        for (auto it = std::sregex_iterator(wkt.begin(), wkt.end(), number); it != std::sregex_iterator(); ++it)
            v.push_back(std::stod(it->str()));
        out.push_back(std::move(v));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Figure by figure, vertex by vertex, within a millimetre.
void expectPlacedAlike(const Figures& placed, const Figures& expected) {
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(placed[i].size(), expected[i].size()) << i;
        for (std::size_t k = 0; k < expected[i].size(); ++k) EXPECT_NEAR(placed[i][k], expected[i][k], 0.001);
    }
}

// The layer panel's tree texts.
QStringList treeTexts(frmLayer& panel) {
    QStringList texts;
    for (const QString& key : panel.xTreeView->keys()) texts << panel.xTreeView->nodeText(key);
    return texts;
}
// The first layer node under the group "道路", empty when there is none.
std::string roadKey(frmLayer& panel) {
    for (const QString& key : panel.xTreeView->keys())
        if (key.startsWith(QString::fromUtf8("Feature.道路."))) return key.toStdString();
    return {};
}

// Each road that changes the layer set announces it once, and the program's one handler
// brings the tree (and the data pane's lists) after it.
TEST_F(ProgramImport, EveryRoadRaisesLayersChangedOnce) {
    const std::string mif = (in / "町" / "道路.mif").string();
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.resize(1200, 800);

    // On the command line.
    {
        LayersChangedRecorder rec;
        applyLoadOptions();
        w.FileOpenNew(mif);
        EXPECT_EQ(rec.count, 1);
    }
    w.showLayerPane();
    w.show();
    QApplication::processEvents();
    auto* panel = w.findChild<frmLayer*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_GE(G::Layers.UBound(), 1) << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    const LayerEntry& first = G::Layers[static_cast<std::size_t>(G::Layers.UBound())];
    EXPECT_EQ(w.kvCtrl()->KvrGetLayDatCnt(first.Code, G::ProjMaxGroupNo), 3);
    EXPECT_FALSE(roadKey(*panel).empty()) << treeTexts(*panel).join(",").toStdString();
    std::int32_t before = G::Layers.UBound();

    // By the dialog.
    {
        LayersChangedRecorder rec;
        w.GetToolBarItem("Import", 0)->trigger();
        QApplication::processEvents();
        auto* dlg = w.findChild<frmImport*>();
        ASSERT_NE(dlg, nullptr);
        dlg->Dir1->setPath((in / "町").string());
        ASSERT_TRUE(drv::clickNode(*dlg->treeMap, "MIF"));
        ASSERT_EQ(dlg->File1->count(), 1);
        dlg->File1->item(0)->setSelected(true);
        boxes.answer(ui::ResOk);
        drv::click(*dlg->Command1[0]);
        EXPECT_EQ(rec.count, 1);
        UnloadImportDialog();
    }
    ASSERT_EQ(G::Layers.UBound(), before + 1);
    const LayerEntry& second = G::Layers[static_cast<std::size_t>(before + 1)];
    EXPECT_EQ(w.kvCtrl()->KvrGetLayDatCnt(second.Code, G::ProjMaxGroupNo), 3);
    EXPECT_TRUE(treeTexts(*panel).contains(QString::fromStdString(second.Name).section('.', -1)))
        << treeTexts(*panel).join(",").toStdString();
    before = G::Layers.UBound();

    // By a drop on the tree (the coordinates asked first).
    {
        LayersChangedRecorder rec;
        applyLoadOptions();
        ASSERT_TRUE(dropOnTree(*panel, mif));
        EXPECT_EQ(rec.count, 1);
    }
    ASSERT_EQ(G::Layers.UBound(), before + 1);
    const LayerEntry& third = G::Layers[static_cast<std::size_t>(before + 1)];
    EXPECT_EQ(w.kvCtrl()->KvrGetLayDatCnt(third.Code, G::ProjMaxGroupNo), 3);
    const QString thirdText = QString::fromStdString(third.Name).section('.', -1);
    EXPECT_TRUE(treeTexts(*panel).contains(thirdText));

    // A layer deleted from the tree.
    std::string key, deleted;
    {
        LayersChangedRecorder rec;
        key = roadKey(*panel);
        ASSERT_FALSE(key.empty());
        const std::string name = key.substr(std::string("Feature.").size());
        for (const LayerEntry& e : G::Layers)
            if (e.Name == name) deleted = e.Code;
        ASSERT_FALSE(deleted.empty()) << name;
        panel->tree().selected = key;
        panel->xTreeView->selectNode(QString::fromStdString(key));
        boxes.answer(ui::ResOk);
        panel->mnuLayerDel_Click();
        EXPECT_EQ(rec.count, 1);
    }
    EXPECT_FALSE(panel->xTreeView->keys().contains(QString::fromStdString(key)));
    EXPECT_LE(w.kvCtrl()->KvrGetLayDatCnt(deleted, G::ProjMaxGroupNo), 0);
    EXPECT_TRUE(treeTexts(*panel).contains(thirdText));
    EXPECT_TRUE(G::IsModified);

    // A project opened.
    const fs::path kvp = in / "開く" / "開く.kvp";
    fs::create_directories(kvp.parent_path());
    {
        LayersChangedRecorder rec;
        modDB::CloseDb(G::ProjDb);
        ASSERT_TRUE(modProject::CreateProject("開く", kvp.string(), G::ProjCoordType, G::ProjDatum));
        modDB::CloseDb(G::ProjDb);
        dorn::SetModified(false);
        w.FileOpenNew(kvp.string());
        EXPECT_EQ(rec.count, 1);
    }
    EXPECT_EQ(G::ProjFilePath, kvp.string());
    EXPECT_TRUE(roadKey(*panel).empty()) << treeTexts(*panel).join(",").toStdString();
    wiring.reset();
}

}  // namespace

// The window follows the project's life through its events alone: an opened project's view,
// caption and layer pane; a closed one's windows let go and the map made ready again.
TEST_F(ProgramImport, TheWindowFollowsAProjectOpenedAndClosed) {
    const fs::path kvp = in / "川" / "川.kvp";
    fs::create_directories(kvp.parent_path());
    ASSERT_TRUE(modProject::CreateProject("川", kvp.string(), 9, 1));
    modDB::CloseDb(G::ProjDb);
    for (const auto& [key, value] : {std::pair{"Zoom", "2500"}, {"CenterX", "1234"}, {"CenterY", "-567"}})
        modFunc::WriteIniValue(kvp.string(), "Project", key, value);

    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.resize(1200, 800);
    w.FileOpenNew(kvp.string());
    QApplication::processEvents();
    EXPECT_EQ(w.windowTitle().toStdString(), "川 - Dorn");
    EXPECT_EQ(w.kvCtrl()->get_Zoom(), 2500);
    EXPECT_EQ(w.statusPanel(2)->text().toStdString(), "1 : 2500");
    const auto [x, y] = w.viewCentre();
    const double pixel = w.kvCtrl()->KvrGetScreenPosX(1) - w.kvCtrl()->KvrGetScreenPosX(0);
    EXPECT_NEAR(x, 1234, pixel);
    EXPECT_NEAR(y, -567, pixel);
    EXPECT_TRUE(w.control()->isVisible());
    ASSERT_TRUE(w.LayerPanelLoaded());
    EXPECT_TRUE(w.LayerPanel().isVisible());
    EXPECT_TRUE(w.menuItem("mnuViewlayer")->isChecked());

    modProject::CloseDocument();
    EXPECT_EQ(w.windowTitle().toStdString(), G::MainTitle);
    EXPECT_FALSE(w.control()->isVisible());
    EXPECT_FALSE(w.LayerPanel().isVisible());
    EXPECT_FALSE(w.menuItem("mnuViewlayer")->isChecked());
    EXPECT_FALSE(w.menuItem("mnuMapSelection")->isEnabled());
    // The control is given its start-up settings for the next project.
    EXPECT_EQ(w.kvCtrl()->get_Zoom(), 25000);
    EXPECT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    wiring.reset();
}

// A file written by GDAL comes in the same through the command line, a drop on the layer
// panel and the import dialog, where GDAL puts it in the project's frame (JGD2000 zone 9).
// The data pane follows what the main window's commands change through the project's events:
// a selection narrows its rows, clearing it brings them all back, a deletion takes a row away.
TEST_F(ProgramImport, TheDataPaneFollowsSelectionsAndDeletions) {
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.resize(1200, 800);
    applyLoadOptions();
    w.FileOpenNew((in / "町" / "道路.mif").string());
    w.show();
    QApplication::processEvents();
    ASSERT_GE(G::Layers.UBound(), 1);
    LayerEntry& roads = G::Layers[static_cast<std::size_t>(G::Layers.UBound())];
    roads.IsEdit = true;
    const std::int32_t group = G::ProjMaxGroupNo;
    auto& map = *w.kvCtrl();
    ASSERT_EQ(map.KvrGetLayDatCnt(roads.Code, group), 3);

    w.menuItem("mnuViewData")->trigger();
    auto* pane = w.findChild<frmData*>();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    const std::string roadsIndex = std::to_string(G::Layers.UBound());
    for (int k = 0; k < pane->cmbAtr->count(); ++k)
        if (G::AttrLayerIndexes[static_cast<std::size_t>(k + 1)] == roadsIndex) pane->cmbAtr->setCurrentIndex(k);
    pane->cmbAtr_Click();
    ASSERT_EQ(pane->ChosenLayerIndex(), roadsIndex);
    const auto rows = [&] { return pane->SpDat->maxRows(); };
    ASSERT_EQ(rows(), 3);

    // The selection switch: the pane lists the selected feature only, then all again.
    map.KvrSetLayActMode(roads.Code, true);
    map.KvrSetActDat(roads.Code, group, 2);
    w.SetSelectionEnabled();
    w.GetToolBarItem("Selection", 0)->trigger();
    EXPECT_TRUE(G::SelectionFilterOn);
    EXPECT_EQ(rows(), 1);
    w.GetToolBarItem("Selection", 0)->trigger();
    EXPECT_EQ(rows(), 3);

    // Every window the main window owns is of a kind the window system keeps above it.
    w.showLayerPane();
    w.menuItem("mnuViewNavi")->trigger();
    int owned = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == &w || !top->isVisible() || top->parentWidget() != &w) continue;
        ++owned;
        const Qt::WindowType kind = top->windowType();
        EXPECT_TRUE(kind == Qt::Dialog || kind == Qt::Tool) << top->windowTitle().toStdString();
    }
    EXPECT_GE(owned, 3);  // the pane, the layer panel, the navigator

    // A deletion of the pane's layer takes its row out of the pane.
    map.KvrSetActDat(roads.Code, group, 2);
    boxes.answer(ui::ResOk);
    w.DeleteSelectedFigures();
    EXPECT_EQ(map.KvrGetLayDatCnt(roads.Code, group), 2);
    EXPECT_EQ(rows(), 2);
}

TEST_F(ProgramImport, CommandLineDropAndDialogPlaceGdalFilesAlike) {
    if (test::runCommand("command -v ogr2ogr").out.empty()) GTEST_SKIP() << "ogr2ogr is not installed";
    ASSERT_EQ(registry.regsvr("libKelvraDXF.so"), 0);
    ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    // Around Shizuoka: a point, a road and a block, in latitude/longitude and in zone 8.
    const fs::path gdal = in / "gdal";
    fs::create_directories(gdal);
    test::writeFile(gdal / "geo.csv",
                    "WKT,NAME\n\"POINT (138.383 34.976)\",駅\n"
                    "\"LINESTRING (138.38 34.97,138.385 34.972,138.39 34.971)\",通り\n"
                    "\"POLYGON ((138.37 34.96,138.375 34.96,138.375 34.965,138.37 34.965,138.37 34.96))\",区画\n");
    test::writeFile(gdal / "plane.csv",
                    "WKT,NAME\n\"LINESTRING (1500.25 -45000.5,1800.75 -44800,2100 -44950.125)\",通り\n"
                    "\"LINESTRING (1000 -46000,1200 -46100)\",小道\n");
    ogr2ogr(gdal, "-f 'MapInfo File' -dsco FORMAT=MIF -a_srs EPSG:6668 geo.mif geo.csv");
    ogr2ogr(gdal, "-f 'MapInfo File' -dsco FORMAT=MIF -a_srs EPSG:2450 plane.mif plane.csv");
    ogr2ogr(gdal, "-f 'ESRI Shapefile' -a_srs EPSG:2450 plane.shp plane.csv");
    ogr2ogr(gdal, "-f DXF -a_srs EPSG:2450 plane.dxf plane.csv");
    struct Case {
        const char* file;
        const char* kind;
        const char* srs;
        int code;  // what the user says the file holds: 0 latitude/longitude, else the zone
    } cases[] = {
        {"geo.mif", "MIF", "EPSG:6668", 0},
        {"plane.mif", "MIF", "EPSG:2450", 8},
        {"plane.shp", "SHP", "EPSG:2450", 8},
        {"plane.dxf", "DXF", "EPSG:2450", 8},
    };
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.resize(1200, 800);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = gdal / c.file;
        // As a new user meets it: the settings come from nowhere before.
        G::ImportCoordType = 0;
        G::ImportDatumIsWorld = 0;
        answerLoadOptions(c.code, 1);
        w.FileOpenNew(file.string());
        QApplication::processEvents();
        ASSERT_EQ(G::ProjCoordType, 9);
        ASSERT_EQ(G::ProjDatum, 1);
        ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        const std::int32_t templates = 5;
        ASSERT_GT(G::Layers.UBound(), templates);
        const Figures startUp = figuresOf(*w.kvCtrl(), templates + 1, G::ProjMaxGroupNo);

        // The drop asks the same question.
        std::int32_t before = G::Layers.UBound();
        answerLoadOptions(c.code, 1);
        auto* panel = w.findChild<frmLayer*>();
        ASSERT_NE(panel, nullptr);
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &drop);
        QApplication::processEvents();
        ASSERT_GT(G::Layers.UBound(), before);
        const Figures dropped = figuresOf(*w.kvCtrl(), before + 1, G::ProjMaxGroupNo);

        // The dialog, with the same choices in its own boxes.
        before = G::Layers.UBound();
        ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        w.GetToolBarItem("Import", 0)->trigger();
        QApplication::processEvents();
        auto* dlg = w.findChild<frmImport*>();
        ASSERT_NE(dlg, nullptr);
        dlg->Dir1->setPath(gdal.string());
        ASSERT_TRUE(drv::clickNode(*dlg->treeMap, c.kind));
        bool picked = false;
        for (int i = 0; i < dlg->File1->count(); ++i)
            if (dlg->File1->item(i)->text() == QString::fromStdString(c.file)) {
                dlg->File1->item(i)->setSelected(true);
                picked = true;
            }
        ASSERT_TRUE(picked);
        dlg->cmbCoordType->setCurrentIndex(c.code);
        dlg->cmbDatum->setCurrentIndex(1);
        drv::click(*dlg->Command1[0]);
        QApplication::processEvents();
        ASSERT_EQ(shown(), std::vector<std::string>{"取り込みが完了しました。"});
        boxes.clear();
        UnloadImportDialog();
        ASSERT_GT(G::Layers.UBound(), before);
        const Figures chosen = figuresOf(*w.kvCtrl(), before + 1, G::ProjMaxGroupNo);

        EXPECT_EQ(startUp, dropped);
        EXPECT_EQ(startUp, chosen);
        const Figures expected = ogrFigures(file, c.srs, "EPSG:2451");
        ASSERT_EQ(startUp.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(startUp[i].size(), expected[i].size()) << i;
            for (std::size_t k = 0; k < expected[i].size(); ++k) EXPECT_NEAR(startUp[i][k], expected[i][k], 0.001);
        }
    }
    wiring.reset();
}

// OK on the question as it opens puts a file that states its own system where GDAL puts it in
// the project's frame, and the question names the file. DORN_OPTIONS_SHOT (<file.png>)
// keeps a picture of the question.
TEST_F(ProgramImport, OkOnThePresetPlacesAFileByItsOwnSystem) {
    if (test::runCommand("command -v ogr2ogr").out.empty()) GTEST_SKIP() << "ogr2ogr is not installed";
    ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    const fs::path gdal = in / "gdal";
    fs::create_directories(gdal);
    test::writeFile(gdal / "geo.csv",
                    "WKT,NAME\n\"LINESTRING (138.383 34.976,138.384 34.977)\",駅前\n"
                    "\"LINESTRING (138.38 34.97,138.385 34.972,138.39 34.971)\",通り\n");
    struct Case {
        const char* file;
        const char* srs;
        const char* preset;  // the entry the question opens on
    } cases[] = {
        {"ll.mif", "EPSG:4326", "緯度経度座標系"},
        {"ll.shp", "EPSG:6668", "緯度経度座標系"},
        {"zone8.mif", "EPSG:2450", "平面直角座標系 第8系"},
        {"utm.shp", "EPSG:3100", "UTM座標系 第54系"},
    };
    for (const Case& c : cases) {
        const bool shp = std::string(c.file).ends_with(".shp");
        ogr2ogr(gdal, std::string("-f ") + (shp ? "'ESRI Shapefile'" : "'MapInfo File' -dsco FORMAT=MIF") + " -t_srs " +
                          c.srs + " -s_srs EPSG:4326 " + c.file + " geo.csv");
    }
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.resize(1200, 800);
    w.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = gdal / c.file;
        G::ImportCoordType = 0;
        G::ImportDatumIsWorld = 0;
        QString preset, named, caption;
        bool captionFits = false;
        auto* ask = new QTimer;
        ask->setInterval(20);
        QObject::connect(ask, &QTimer::timeout, [&, ask] {
            auto* d = qobject_cast<frmLoadOption*>(QApplication::activeModalWidget());
            if (!d) return;
            ask->stop();
            ask->deleteLater();
            preset = d->cmbCood->currentText();
            named = d->lblFile->text();
            caption = d->windowTitle();
            captionFits = d->width() > d->fontMetrics().horizontalAdvance(caption);
            if (const char* shot = std::getenv("DORN_OPTIONS_SHOT"); shot && std::string(c.file) == "ll.mif") {
                settle(500);
                keepPicture(shot, *d);
            }
            drv::click(*d->cmdApply);
        });
        ask->start();
        w.FileOpenNew(file.string());
        QApplication::processEvents();
        EXPECT_EQ(preset.toStdString(), c.preset);
        EXPECT_EQ(named.toStdString(), c.file);
        EXPECT_EQ(caption.toStdString(), "ファイルの座標系を指定してください。");
        EXPECT_TRUE(captionFits);
        ASSERT_EQ(G::ProjCoordType, 9);
        ASSERT_EQ(G::ProjDatum, 1);
        ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
        const std::int32_t templates = 5;
        ASSERT_GT(G::Layers.UBound(), templates);
        const Figures placed = figuresOf(*w.kvCtrl(), templates + 1, G::ProjMaxGroupNo);
        expectPlacedAlike(placed, ogrFigures(file, c.srs, "EPSG:6677"));
    }
    // The user's choice wins over what the file states: latitude/longitude numbers taken as
    // zone 9 metres lie nowhere near where GDAL puts the file.
    answerLoadOptions(9, 1);
    w.FileOpenNew((gdal / "ll.shp").string());
    QApplication::processEvents();
    const Figures placed = figuresOf(*w.kvCtrl(), 6, G::ProjMaxGroupNo);
    const Figures expected = ogrFigures(gdal / "ll.shp", "EPSG:6668", "EPSG:6677");
    ASSERT_EQ(placed.size(), expected.size());
    EXPECT_GT(std::abs(placed[0][0] - expected[0][0]) + std::abs(placed[0][1] - expected[0][1]), 1000.0);
    wiring.reset();
}

// The import dialog starts a picked file on the system it states, as the question does: a
// latitude/longitude MIF and shapefile land where GDAL puts them in the project's zone with
// nothing chosen; a choice other than the file's is said before anything is imported.
TEST_F(ProgramImport, TheDialogPresetsThePickedFilesOwnSystem) {
    if (test::runCommand("command -v ogr2ogr").out.empty()) GTEST_SKIP() << "ogr2ogr is not installed";
    ASSERT_EQ(registry.regsvr("libShapefileReader.so"), 0);
    const fs::path gdal = in / "gdal";
    fs::create_directories(gdal);
    test::writeFile(gdal / "geo.csv",
                    "WKT,NAME\n\"LINESTRING (139.70 35.68,139.71 35.69)\",駅前\n"
                    "\"LINESTRING (139.72 35.66,139.725 35.662,139.73 35.661)\",通り\n");
    for (const char* args : {"-f 'MapInfo File' -dsco FORMAT=MIF -a_srs EPSG:4326 ll.mif geo.csv",
                             "-f 'ESRI Shapefile' -a_srs EPSG:6668 ll.shp geo.csv"})
        ASSERT_NO_FATAL_FAILURE(ogr2ogr(gdal, args));
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.FileOpenNew("");
    w.resize(1200, 800);
    QApplication::processEvents();
    ASSERT_EQ(G::ProjCoordType, 9);
    ASSERT_EQ(G::ProjDatum, 1);

    auto openOn = [&](const char* kind, const char* file) -> frmImport* {
        w.GetToolBarItem("Import", 0)->trigger();
        QApplication::processEvents();
        auto* dlg = w.findChild<frmImport*>();
        if (!dlg) return nullptr;
        dlg->Dir1->setPath(gdal.string());
        EXPECT_TRUE(drv::clickNode(*dlg->treeMap, kind));
        for (int i = 0; i < dlg->File1->count(); ++i)
            if (dlg->File1->item(i)->text() == file) dlg->File1->item(i)->setSelected(true);
        EXPECT_EQ(dlg->File1->selectedNames(), std::vector<std::string>{file});
        return dlg;
    };
    struct Case {
        const char* kind;
        const char* file;
        const char* srs;
    } cases[] = {{"MIF", "ll.mif", "EPSG:4326"}, {"SHP", "ll.shp", "EPSG:6668"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        frmImport* dlg = openOn(c.kind, c.file);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cmbCoordType->currentText().toStdString(), "緯度経度座標系");
        EXPECT_EQ(dlg->cmbDatum->currentIndex(), 1);
        const std::int32_t before = G::Layers.UBound();
        drv::click(*dlg->Command1[0]);
        QApplication::processEvents();
        ASSERT_EQ(shown(), std::vector<std::string>{"取り込みが完了しました。"});
        boxes.clear();
        UnloadImportDialog();
        const Figures placed = figuresOf(*w.kvCtrl(), before + 1, G::ProjMaxGroupNo);
        expectPlacedAlike(placed, ogrFigures(gdal / c.file, c.srs, "EPSG:6677"));
    }

    // Zone 9 chosen for the latitude/longitude MIF: the user is told, and Cancel imports
    // nothing; OK imports as chosen.
    for (int answer : {ui::ResCancel, ui::ResOk}) {
        frmImport* dlg = openOn("MIF", "ll.mif");
        ASSERT_NE(dlg, nullptr);
        dlg->cmbCoordType->setCurrentIndex(9);
        const std::int32_t before = G::Layers.UBound();
        boxes.answer(answer);
        drv::click(*dlg->Command1[0]);
        QApplication::processEvents();
        ASSERT_FALSE(shown().empty());
        EXPECT_EQ(shown()[0], "次のファイルに記されている座標系は、選ばれた座標系（平面直角座標系 第9系、世界測地系(JGD2000_GRS80)）と違います。"
                              "\nll.mif：緯度経度座標系、世界測地系(JGD2000_GRS80)\n\n選ばれた座標系で取り込みますか？");
        EXPECT_EQ(G::Layers.UBound() > before, answer == ui::ResOk);
        EXPECT_EQ(shown().size(), answer == ui::ResOk ? 2u : 1u);
        boxes.clear();
        UnloadImportDialog();
    }
    wiring.reset();
}

// A G-XML file is read on the system its spatial reference names whatever is chosen: the
// question is not asked of it, and the dialog shows the file's system without offering
// another.
TEST_F(ProgramImport, AGXmlFilesOwnSystemIsNotAsked) {
    // The Tokyo datum is shifted by the public grid.
    if (!fs::exists(test::binDir() / "TKY2JGD.par")) GTEST_SKIP() << "TKY2JGD.par is not in the program folder";
    fs::copy_file(test::binDir() / "TKY2JGD.par", app / "TKY2JGD.par");
    ASSERT_EQ(registry.regsvr("libKelvraGXml.so"), 0);
    const fs::path file = in / "tokyo.xml";
    test::writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- G-XML -->\n<GXML version=\"2.0\">\n"
                          "<MetricGeospace spatialreferencesystem=\"30169\">\n<GeometricFeature category=\"道\">"
                          "<Geometry><LineString category=\"中心線\"><Coordinates>-1000,-2000 1000,2000</Coordinates>"
                          "</LineString></Geometry></GeometricFeature>\n</MetricGeospace>\n</GXML>\n");
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    bool asked = false;
    auto* ask = new QTimer;
    ask->setInterval(20);
    QObject::connect(ask, &QTimer::timeout, [&asked] {
        if (auto* d = qobject_cast<frmLoadOption*>(QApplication::activeModalWidget())) {
            asked = true;
            drv::click(*d->cmdApply);
        }
    });
    ask->start();
    w.FileOpenNew(file.string());
    QApplication::processEvents();
    delete ask;
    EXPECT_FALSE(asked);
    ASSERT_TRUE(boxes.boxes().empty()) << boxes.boxes().front().text;
    ASSERT_EQ(G::ProjCoordType, 9);
    ASSERT_GT(G::Layers.UBound(), 5);

    w.GetToolBarItem("Import", 0)->trigger();
    QApplication::processEvents();
    auto* dlg = w.findChild<frmImport*>();
    ASSERT_NE(dlg, nullptr);
    dlg->Dir1->setPath(in.path().string());
    ASSERT_TRUE(drv::clickNode(*dlg->treeMap, "GXML"));
    dlg->cmbCoordType->setCurrentIndex(0);
    dlg->cmbDatum->setCurrentIndex(1);
    ASSERT_EQ(dlg->File1->count(), 1);
    dlg->File1->item(0)->setSelected(true);
    EXPECT_EQ(dlg->cmbCoordType->currentText().toStdString(), "平面直角座標系 第9系");
    EXPECT_EQ(dlg->cmbDatum->currentIndex(), 0);
    EXPECT_FALSE(dlg->cmbCoordType->isEnabled());
    EXPECT_FALSE(dlg->cmbDatum->isEnabled());
    drv::click(*dlg->Command1[0]);
    QApplication::processEvents();
    EXPECT_EQ(shown(), std::vector<std::string>{"取り込みが完了しました。"});
    UnloadImportDialog();
    wiring.reset();
}

// The File menu's raster and property commands reach their windows, and Qt's own dialogs
// speak the program's language.
TEST_F(ProgramImport, FileCommandsOpenTheirWindowsAndQtDialogsSpeakJapanese) {
    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.FileOpenNew("");
    w.showLayerPane();
    w.show();
    QApplication::processEvents();

    QAction* property = w.menuItem("mnuFileProperty");
    ASSERT_TRUE(property->isEnabled());
    QString shownName;
    QTimer::singleShot(50, [&shownName] {
        if (auto* d = qobject_cast<frmProjProperty*>(QApplication::activeModalWidget())) {
            shownName = d->txtName->text();
            d->close();
        }
    });
    property->trigger();
    EXPECT_EQ(shownName.toStdString(), G::ProjName);

    // Without a raster layer there is nothing to register into.
    QAction* raster = w.menuItem("mnuFileRaster");
    ASSERT_TRUE(raster->isEnabled());
    G::RasterSettings.resize(0);
    raster->trigger();
    QApplication::processEvents();
    EXPECT_EQ(w.findChild<frmRaster*>(), nullptr);
    RasterSettingEntry layer;
    layer.Name = "航空写真";
    G::RasterSettings.append(layer);
    raster->trigger();
    QApplication::processEvents();
    auto* registration = w.findChild<frmRaster*>();
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(registration->isVisible());
    EXPECT_FALSE(registration->isModal());
    registration->close();
    G::RasterSettings.resize(0);

    // The edit toolbar's add button follows the layer chosen in the panel: an editable
    // layer of the fresh project enables it, and it starts the add mode.
    QAction* add = w.GetToolBarItem("vadd", 0);
    ASSERT_NE(add, nullptr);
    auto* panel = w.findChild<frmLayer*>();
    ASSERT_NE(panel, nullptr);
    std::string editable;
    for (const LayerEntry& l : G::Layers)
        if (!l.Code.empty() && l.IsEdit && l.Type >= 1 && l.Type <= 4 && editable.empty()) editable = "Feature." + l.Name;
    ASSERT_FALSE(editable.empty());
    panel->xTreeView_NodeClick(editable);
    EXPECT_TRUE(add->isEnabled()) << editable;
    add->trigger();
    EXPECT_EQ(w.CurrentRunMode, 101);
    w.SetRunMode(0);

    // Qt's file dialog with the translations the program installs at its start, on a
    // system whose locale is none of Japan's.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance(), QString::fromStdString(app.path().string())))
        << "qtbase_ja is not installed (qt6-translations-l10n)";
    QFileDialog dialog(&w);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
    ASSERT_NE(lookIn, nullptr);
    EXPECT_NE(lookIn->text(), "Look in:");
    EXPECT_NE(dialog.findChild<QLabel*>("fileNameLabel")->text(), "File &name:");
    EXPECT_EQ(QLocale().language(), QLocale::Japanese);
    EXPECT_EQ(QLocale().toString(QDate(2026, 12, 18), QLocale::ShortFormat), "2026/12/18");
    // Texts the Japanese catalogue lacks: a folder's kind in the file list, the colour's code.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QString::fromStdString(in.path().string()))), "フォルダー");
    QColorDialog colours;
    colours.setOption(QColorDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* l : colours.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("HTML(&H):")) << labels.join(' ').toStdString();
    wiring.reset();
}
