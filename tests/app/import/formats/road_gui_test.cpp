// The road of one import through the program's own windows: the main window with its
// wiring, a new JGD2000 zone 9 project made in the new-document dialog, one file of every
// reader format imported through the import dialog, the layer tree, save, then the project
// opened again through the same dialog; what is on disk by the sqlite3 program against the
// reopened map, one point of every file against PROJ. DORN_ROAD_SHOT=<file.png> keeps a
// picture of the reopened window (run under a display to look at it).

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <map>

#include "app/import/dialog/folder_lists.h"
#include "app/import/dialog/frmImport.h"
#include "app/layers/tree/frmLayer.h"
#include "app/main/wiring.h"
#include "app/mainwindow/frmMain.h"
#include "app/startup/modDB.h"
#include "app/startup/modFunc.h"
#include "app/startup/project/frmNewDocument.h"
#include "common/ui/formdriver.h"
#include "common/ui/treeview.h"
#include "tests/app/import/formats/road_fixtures.h"
#include "tests/support/com_registry.h"

using namespace dorn;
using namespace dorn::testing;
namespace drv = dorn::ui::driver;

namespace {

// Answers the next modal dialog of type D with fill once it is up (the menu item that
// opens it runs its event loop meanwhile).
template <class D>
void answerModal(std::function<void(D&)> fill) {
    // The timer has to be armed before the menu item is triggered, because trigger() returns only
    // once the dialog is closed. Every 20 ms it looks at the active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fill] {
        // qobject_cast gives null when no modal window is up or when it is of another type, so
        // that tick does nothing and the next one looks again.
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // The timer stops before fill runs, since fill clicks buttons and may run events:
            // another tick would fill the dialog twice. It is freed with deleteLater because this
            // code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            fill(*d);
        }
    });
    timer->start();
}

// Selects by exact text. A name that is not in the list leaves the selection empty, which the
// callers catch by asserting exactly one selected item.
void selectText(QListWidget& list, const std::string& text) {
    list.clearSelection();
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->text().toStdString() == text) list.item(i)->setSelected(true);
}

// The windows work on the global state in G, so SetUp fills a private program folder (app) and
// points G at it before a test makes frmMain. The project goes into work and the files to import
// into in.
class RoadGui : public ::testing::Test {
protected:
    test::TempDir app, work, in;
    test::ScopedRegistry registry;
    ui::MessageBoxRecorder boxes;
    // True when the shift grid was found and copied. It decides whether the two Tokyo-datum
    // fixtures, DM and S250m, are among the imports.
    bool grid = false;

    void SetUp() override {
        // copy_file throws when a source is missing, so an incomplete build folder fails here and
        // not later in a window.
        for (const char* f : {"dorn.ini", "dorn.mdb", "dornsys.mdb", "dornsys.ini", "line.dat"})
            fs::copy_file(test::binDir() / f, app / f);
        const fs::path par = test::sharedDataDir() / "TKY2JGD.par";
        grid = fs::exists(par);
        if (grid) fs::copy_file(par, app / "TKY2JGD.par");
        G::SetAppPath(app.path());
        // A failed ASSERT in SetUp keeps the test body from running, but TearDown still runs.
        for (const char* lib : {"libKelvraGmap.so", "libKelvraGXml.so", "libKelvraDm.so", "libKelvraSimaDm.so",
                                "libOmbrel.so", "libSerrat.so"})
            ASSERT_EQ(registry.regsvr(lib), 0) << lib;
        // What the program's start opens before the window.
        ASSERT_TRUE(modDB::OpenDb(modDB::SystemDbPath(), G::SystemDb, modDB::ConnectString()));
    }
    // Runs before the fixture's members are destroyed, so both databases are closed while their
    // folders still exist. The path is emptied because G outlives the fixture.
    void TearDown() override {
        modDB::CloseDb(G::ProjDb);
        modDB::CloseDb(G::SystemDb);
        G::SetAppPath({});
    }

    // Names may carry a folder, as in dns/points.txt, which keeps that file apart from the
    // points.txt of DNK; the folders are made on the way.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path p = in / name;
        fs::create_directories(p.parent_path());
        test::writeFile(p, bytes);
        return p;
    }
    std::string lastBox() const { return boxes.boxes().empty() ? "" : boxes.boxes().back().text; }

    // Sums the features of a layer over groups 1 to ProjMaxGroupNo. Layers without a code are
    // passed over. Comparing two of these maps compares the set of codes as well as the numbers.
    std::map<std::string, std::int32_t> featureCounts(mapcontrol::IKelvra4& map) {
        std::map<std::string, std::int32_t> out;
        for (std::int32_t i = 1; i <= G::Layers.UBound(); ++i) {
            const std::string code = G::Layers[static_cast<std::size_t>(i)].Code;
            if (code.empty()) continue;
            std::int32_t n = 0;
            for (std::int32_t g = 1; g <= G::ProjMaxGroupNo; ++g) n += map.KvrGetLayDatCnt(code, g);
            out[code] = n;
        }
        return out;
    }
    // Asks for the point count first, because the three arrays must be sized before the points are
    // fetched. On failure it gives NAN, which no EXPECT_NEAR accepts, so a lost feature fails the
    // comparison.
    static std::pair<double, double> firstPoint(mapcontrol::IKelvra4& map, const std::string& code, std::int32_t group,
                                                std::int32_t id) {
        std::int32_t type = 0, tag = 0, m = 0, active = 0;
        if (!map.KvrGetDatInfoEx(code, group, id, type, tag, m, active) || m < 1) return {NAN, NAN};
        std::vector<double> x(static_cast<std::size_t>(m)), y(x.size()), z(x.size());
        if (!map.KvrGetDatPntEx(code, group, id, x, y, z)) return {NAN, NAN};
        return {x[0], y[0]};
    }
    // Every layer of the table has its node in the layer panel's tree, by its name.
    static void expectTreeShowsEveryLayer(mainwindow::frmMain& w) {
        auto* panel = w.findChild<frmLayer*>();
        ASSERT_NE(panel, nullptr);
        QStringList texts;
        for (const QString& key : panel->xTreeView->keys()) texts << panel->xTreeView->nodeText(key);
        for (const LayerEntry& e : G::Layers) {
            if (e.Code.empty()) continue;
            const QString name = QString::fromStdString(e.Name);
            // A dotted name may stand in the tree by its last part: "a.b" is looked for as "a.b"
            // or "b". For a name ending in a dot, such as "a.", the last part is empty and "a" is
            // accepted.
            const QString last = name.section('.', -1);
            EXPECT_TRUE(texts.contains(name) || texts.contains(last) || (last.isEmpty() && texts.contains(name.section('.', 0, 0))))
                << e.Code << " " << e.Name << " not among: " << texts.join(" | ").toStdString();
        }
    }
};

}  // namespace

TEST_F(RoadGui, EveryFormatThroughTheDialogSurvivesSaveAndReopen) {
    if (!haveCct()) GTEST_SKIP() << "PROJ's cct is not installed";
    if (firstLine("command -v sqlite3").empty()) GTEST_SKIP() << "the sqlite3 program is not installed";
    if (!grid) std::printf("TKY2JGD.par is not in the shared data: the Tokyo-datum files are left out\n");

    mainwindow::frmMain w;
    w.Load();
    auto wiring = WireProgram(w);
    w.FileOpenNew("");
    w.showLayerPane();
    w.resize(1200, 900);
    w.show();
    QApplication::processEvents();

    // A new project, as the new-document dialog makes it.
    const fs::path kvp = work / "道" / "道.kvp", mdb = work / "道" / "道.mdb";
    answerModal<frmNewDocument>([&](frmNewDocument& d) {
        d.optProj[0]->setChecked(true);
        // setChecked does not emit clicked, so the controls for this choice are enabled by a
        // direct call with the same index.
        d.SetCtrlEnable(0);
        d.txtName->setText(QStringLiteral("道"));
        d.txtDir->setText(QString::fromStdString(work.path().string()));
        d.cmbCood->setCurrentIndex(9);
        d.cmbDatum->setCurrentIndex(1);
        // With this box checked the project gets a folder of its own: txtDir names only work, yet
        // the file is expected at 道/道.kvp below it.
        d.chkMkDir->setChecked(true);
        drv::click(*d.cmdOk);
    });
    w.menuItem("mnuFileNew")->trigger();
    ASSERT_EQ(G::ProjFilePath, kvp.string()) << lastBox();
    ASSERT_EQ(G::ProjCoordType, 9);
    ASSERT_EQ(G::ProjDatum, 1);

    struct Check {
        std::string format, code;
        std::int32_t group, id;
        std::pair<double, double> ref;
    };
    std::vector<Check> checks;
    // All fixture files are written here, before the first import.
    const auto fixtures = RoadFixtures([this](const std::string& n, const std::string& b) { return write(n, b); },
                                       in.path(), grid);
    for (const RoadImport& f : fixtures) {
        SCOPED_TRACE(f.format);
        boxes.clear();
        // The table's upper bound before the import; for a fixture without a fixed code, the entry
        // at before + 1 is taken as the new layer.
        const std::int32_t before = G::Layers.UBound();
        w.menuItem("mnuFileImport")->trigger();
        QApplication::processEvents();
        auto* dlg = w.findChild<frmImport*>();
        ASSERT_NE(dlg, nullptr);
        const fs::path file(f.path);
        // Folder, format, then file: a name can be selected only once its list holds it.
        dlg->Dir1->setPath(file.parent_path().string());
        ASSERT_TRUE(drv::clickNode(*dlg->treeMap, QString::fromStdString(f.format)));
        // The SDF path is itself a folder, ts/53ab4, so its name is picked from lstKsn and not
        // from the file list.
        if (f.format == "SDF") {
            selectText(*dlg->lstKsn, file.filename().string());
            ASSERT_EQ(dlg->lstKsn->selectedItems().size(), 1);
        } else {
            selectText(*dlg->File1, file.filename().string());
            ASSERT_EQ(dlg->File1->selectedItems().size(), 1) << file.filename();
        }
        // The file's coordinates and datum, where the kind lets the user choose them.
        if (dlg->cmbCoordType->isEnabled()) dlg->cmbCoordType->setCurrentIndex(f.coordType);
        if (dlg->cmbDatum->isEnabled()) dlg->cmbDatum->setCurrentIndex(f.datumIsWorld);
        drv::click(*dlg->Command1[0]);
        // Exactly one box is allowed, the completion message; a warning shown before it would make
        // two.
        ASSERT_EQ(boxes.boxes().size(), 1u) << lastBox();
        EXPECT_EQ(lastBox(), "取り込みが完了しました。");
        dlg->close();
        QApplication::processEvents();

        const std::string code = ImportedLayerCode(f, before);
        ASSERT_GE(modFunc::FindLayerIndexByCode(code), 1) << code;
        const auto ref = cct(f.steps, f.u, f.v);
        ASSERT_TRUE(ref);
        // The group is noted now, as a later import may raise ProjMaxGroupNo.
        checks.push_back({f.format, code, G::ProjMaxGroupNo, f.id, *ref});
    }
    ASSERT_EQ(checks.size(), grid ? 13u : 11u);
    expectTreeShowsEveryLayer(w);

    const auto counts = featureCounts(*w.kvCtrl());
    std::int32_t layers = 0;
    for (const LayerEntry& e : G::Layers) layers += e.Code.empty() ? 0 : 1;
    boxes.clear();
    w.menuItem("mnuSaveDorn")->trigger();
    EXPECT_FALSE(G::IsModified) << lastBox();

    // Open it again through the dialog: the old one is closed first.
    answerModal<frmNewDocument>([&](frmNewDocument& d) {
        d.optProj[1]->setChecked(true);
        d.SetOpenFrom(1);
        d.SetCtrlEnable(1);
        d.optList[1]->setChecked(true);
        d.txtIni->setEnabled(true);
        d.txtIni->setText(QString::fromStdString(kvp.string()));
        drv::click(*d.cmdOk);
    });
    w.menuItem("mnuFileOpen")->trigger();
    ASSERT_EQ(G::ProjFilePath, kvp.string()) << lastBox();
    ASSERT_EQ(featureCounts(*w.kvCtrl()), counts) << lastBox();
    expectTreeShowsEveryLayer(w);

    EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [T_レイヤ]"), layers);
    int tables = 0;
    for (const auto& [code, n] : counts) {
        // Layers without an attribute table are skipped, and so is a failed query, which gives -1.
        // The lower bound after the loop keeps it from passing with nothing compared.
        if (sqliteCount(mdb, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name='A_" + code + "'") != 1) continue;
        ++tables;
        EXPECT_EQ(sqliteCount(mdb, "SELECT count(*) FROM [A_" + code + "]"), n) << code;
    }
    EXPECT_GE(tables, 4);  // DNK, DNS, MIF, G-XML
    for (const Check& c : checks) {
        SCOPED_TRACE(c.format + " " + c.code);
        EXPECT_GT(counts.at(c.code), 0);
        const auto p = firstPoint(*w.kvCtrl(), c.code, c.group, c.id);
        // Easting comes first: the SIMADM body holds -21000, -31000 and is expected at (-31000,
        // -21000). The tolerance is one millimetre.
        EXPECT_NEAR(p.first, c.ref.first, 1e-3);
        EXPECT_NEAR(p.second, c.ref.second, 1e-3);
    }

    if (const char* shot = std::getenv("DORN_ROAD_SHOT")) {
        w.menuItem("mnuMapFull")->trigger();
        QElapsedTimer t;
        // Events are run for 1.5 seconds so that the redraw is finished before the picture is
        // taken.
        t.start();
        while (t.elapsed() < 1500) QApplication::processEvents();
        // grabWindow(0) takes the whole screen; without a usable screen the window draws itself
        // into the image instead.
        QImage image = w.screen() ? w.screen()->grabWindow(0).toImage() : QImage();
        if (image.isNull() || QGuiApplication::platformName() == "offscreen") image = w.grab().toImage();
        EXPECT_TRUE(image.save(QString::fromUtf8(shot)));
    }
    // The wiring is released while w, which it was made on, still exists.
    wiring.reset();
}
