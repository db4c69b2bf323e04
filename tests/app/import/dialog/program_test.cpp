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
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cstdlib>

#include "app/import/dialog/folder_lists.h"
#include "app/import/dialog/frmImport.h"
#include "app/layerprops/layers/frmLoadOption.h"
#include "app/layers/tree/frmLayer.h"
#include "app/main/wiring.h"
#include "app/mainwindow/frmMain.h"
#include "app/startup/modDB.h"
#include "common/ui/formdriver.h"
#include "common/ui/messagebox.h"
#include "common/ui/treeview.h"
#include "app/startup/project/modProject.h"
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
    void TearDown() override {
        modDB::CloseDb(G::ProjDb);
        modDB::CloseDb(G::SystemDb);
        G::SetAppPath({});
    }
};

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
    auto* panel = w.findChild<frmLayer*>();
    ASSERT_NE(panel, nullptr);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((in / "町" / "道路.mif").string()))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel->xTreeView->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel->xTreeView->viewport(), &drop);
    QApplication::processEvents();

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

// The layer panel's tree texts; the road's layer node, empty when there is none.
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
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(mif))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel->xTreeView->viewport(), &drop);
        QApplication::processEvents();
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
