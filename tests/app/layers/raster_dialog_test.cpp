// The raster registration dialog and images dropped on the layer tree, offscreen, against
// a real map control and project database.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>

#include "app/layers/rasters/frmRaster.h"
#include "app/layers/rasters/modRasterDrop.h"
#include "app/startup/modFile.h"
#include "common/vb/numbers.h"
#include "common/ui/grid.h"
#include "common/ui/tabcontrol.h"
#include "tests/app/layers/bridge_fixture.h"
#include "tests/app/layers/raster_fixture.h"
#include "app/startup/project_events.h"

namespace dorn::testing {
namespace {

namespace R = modRaster;
using dorn::test::writeFile;

// Builds the dialog on the fixture's host with a plain widget as parent. The dialog is released in
// TearDown, before the base fixture and before its parent widget.
class RasterDialog : public RasterFixture {
protected:
    QWidget main;
    std::unique_ptr<frmRaster> dlg;
    void SetUp() override {
        RasterFixture::SetUp();
        main.setGeometry(100, 100, 800, 600);
        dlg = std::make_unique<frmRaster>(host, &main);
    }
    void TearDown() override {
        dlg.reset();
        RasterFixture::TearDown();
    }
    // Flattens the control point grid row by row: two points, each with image X, image Y and two
    // map cells. The grid's text() takes the column first, then the row.
    std::vector<std::string> grid() {
        std::vector<std::string> out;
        for (int r = 1; r <= 2; ++r)
            for (int c = 1; c <= 4; ++c) out.push_back(dlg->ssRst->text(c, r).toStdString());
        return out;
    }
    // The texts of the recorded message boxes, in the order of the record.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& b : boxes.boxes()) out.push_back(b.text);
        return out;
    }
};

TEST_F(RasterDialog, PreselectedLayerIsLockedAndForgottenOnClose) {
    dlg->TargetRasterName = "地形図";
    dlg->show();
    EXPECT_EQ(dlg->cmbRst->count(), 3);
    EXPECT_EQ(dlg->cmbRst->currentIndex(), 1);
    // A layer chosen by the caller cannot be changed in the dialog.
    EXPECT_FALSE(dlg->cmbRst->isEnabled());
    EXPECT_FALSE(dlg->chkW->isVisible());
    dlg->close();
    // The name is cleared on close, so it does not carry over to the next opening.
    EXPECT_TRUE(dlg->TargetRasterName.empty());
}

TEST_F(RasterDialog, ControlPointsFromTheImageAndItsWorldFile) {
    // Loads the form's state without showing the window.
    dlg->Form_Load();
    dlg->txtIni[0]->setText(QString::fromStdString(image("a.png", 7, 3)));
    dlg->FillCornersFromImage();
    // The first point is the image's lower left corner (0, 3) and the second its upper right (7,
    // 0), because image Y counts downwards. Without a world file the map cells are 0.
    EXPECT_EQ(grid(), (std::vector<std::string>{"0", "3", "0", "0", "7", "0", "0", "0"}));
    dlg->txtIni[0]->setText(QString::fromStdString((dorn::test::dataDir() / "rasters/plane.tif").string()));
    dlg->FillCornersFromImage();
    // The image is 5 × 3 pixels, and the map spans are 2.5 and 0.75, so a pixel is 0.5 units wide
    // and 0.25 high.
    EXPECT_EQ(grid(), (std::vector<std::string>{"0", "3", "-12345.5", "6788.5", "5", "0", "-12343", "6789.25"}));
}

TEST_F(RasterDialog, DropsFillTheFirstTabExceptOnTheListTab) {
    dlg->Form_Load();
    const auto img = QString::fromStdString(image("a.tif", 4, 2));
    dlg->tabRst->setCurrentTab(2);
    dlg->DropFiles({img}, false, -1);
    EXPECT_EQ(dlg->txtIni[0]->text(), img);
    // The path goes to the first tab's box although tab 2 stays in front.
    EXPECT_EQ(dlg->tabRst->currentTab(), 2);
    // Column 1 of the second point is the image width, which shows that the drop also filled the
    // corners.
    EXPECT_EQ(dlg->ssRst->text(1, 2), "4");
    dlg->txtIni[0]->clear();
    dlg->tabRst->setCurrentTab(1);
    // Tab 1 is the list tab, where a dropped image is ignored.
    dlg->DropFiles({img}, true, -1);
    EXPECT_TRUE(dlg->txtIni[0]->text().isEmpty());
    dlg->tabRst->setCurrentTab(0);
    const auto png = QString::fromStdString(image("b.png", 4, 2));
    dlg->DropFiles({png}, false, 0);  // png only on the dialog's own surface
    EXPECT_TRUE(dlg->txtIni[0]->text().isEmpty());
    // The same png is taken once the second argument says it fell on the dialog itself.
    dlg->DropFiles({png}, true, -1);
    EXPECT_EQ(dlg->txtIni[0]->text(), png);
}

TEST_F(RasterDialog, LatitudeLongitudeGridIsConvertedOnImport) {
    G::ProjCoordType = 0;
    std::filesystem::copy_file(dorn::test::dataDir() / "rasters/geo.jpg", files / "geo.jpg");
    // The world file has to lie beside the image under the same base name to be found.
    std::filesystem::copy_file(dorn::test::dataDir() / "rasters/geo.jgw", files / "geo.jgw");
    dlg->show();
    EXPECT_EQ(dlg->ssRst->text(3, 0), "緯度");
    EXPECT_EQ(dlg->ssRst->text(4, 0), "経度");
    dlg->txtIni[0]->setText(QString::fromStdString((files / "geo.jpg").string()));
    dlg->FillCornersFromImage();
    // Latitude comes before longitude in the grid, so the map cells are in Y, X order here.
    EXPECT_EQ(grid(), (std::vector<std::string>{"0", "2", "35", "139", "4", "0", "36", "141"}));
    dlg->cmdImport_Click();
    EXPECT_EQ(texts(), (std::vector<std::string>{"取り込みが完了しました。"}));
    const auto r = R::SlotRows();
    ASSERT_EQ(r.size(), 1u);
    // Longitude becomes (139 - 100) × 80000 = 3120000 and goes to X; latitude becomes 35 × 120000
    // = 4200000 and goes to Y. The grid's order is thus swapped on the way to the row.
    EXPECT_DOUBLE_EQ(r[0].GISX1, 39 * 80000);
    EXPECT_DOUBLE_EQ(r[0].GISY1, 35 * 120000);
    EXPECT_DOUBLE_EQ(r[0].GISX2, 41 * 80000);
    EXPECT_DOUBLE_EQ(r[0].GISY2, 36 * 120000);
    EXPECT_TRUE(loaded(1) && shown(1));
}

// The cases run in order on one dialog and one database, so the row stored by an earlier case is
// still there for the later ones.
TEST_F(RasterDialog, ImportMessages) {
    dlg->Form_Load();
    const auto img = image("A.PNG", 4, 2);
    // The list names the same image that the first tab imports, which is what lets the final row
    // count tell an update from an insert.
    writeFile(files / "l.csv", "A.PNG,0,0,10,10\n");
    writeFile(files / "empty.csv", "");
    const struct {
        int tab;
        std::string path;
        const char* map;  // tab 0: the map cells X1,Y1,X2,Y2
        const char* message;
    } cases[] = {
        {0, (files / "none.png").string(), "", "ファイルがありません。"},
        {0, (files / "l.csv").string(), "", "ファイルが不正です。"},
        {0, img, "10,0,5,10", "地図座標Xが不正です。"},  // then the dialog's own failure box
        {0, img, "0,0,10,10", "取り込みが完了しました。"},
        {1, img, "", "ファイルが不正です。"},
        {1, (files / "l.csv").string(), "", "取り込みが完了しました。"},
        {1, (files / "empty.csv").string(), "", "正常に取り込まれませんでした。"},
        {2, (files / "l.csv").string(), "", "CSVファイルの形式が正しく読み取れません。"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        // Reset for each case, so the check at the end of the loop proves that this very import
        // set the flag, failed ones included.
        dorn::SetModified(false);
        dlg->tabRst->setCurrentTab(c.tab);
        dlg->txtIni[c.tab]->setText(QString::fromStdString(c.path));
        if (c.tab == 0) {
            dlg->txtIni[0]->setText(QString::fromStdString(c.path));
            const auto v = QString(c.map).split(',');
            for (int k = 0; k < 2; ++k) {
                // The corners of the 4 × 2 image: (0, 2) lower left, then (4, 0) upper right.
                dlg->ssRst->setText(1, k + 1, k == 0 ? "0" : "4");
                dlg->ssRst->setText(2, k + 1, k == 0 ? "2" : "0");
                // value() gives an empty string past the end of the list, so cases with no map
                // text leave these cells blank. For "10,0,5,10" the points get X 10 and X 5, and
                // the falling X is what is rejected.
                dlg->ssRst->setText(3, k + 1, v.value(2 * k));
                dlg->ssRst->setText(4, k + 1, v.value(2 * k + 1));
            }
        }
        dlg->cmdImport_Click();
        // Stops here when no box appeared, since the next check reads the first one.
        ASSERT_FALSE(boxes.boxes().empty()) << c.message;
        // Only the first box is compared, because a failed import can raise a second one.
        EXPECT_EQ(boxes.boxes()[0].text, c.message);
        EXPECT_TRUE(G::IsModified) << c.message;
    }
    EXPECT_EQ(rows().size(), 1u);  // one row for the image, updated by the list
}

// ---- images dropped on the layer tree ----------------------------------------------------

class TreeDrop : public RasterFixture {
protected:
    // The panel's own host, separate from the fixture's host that the registration tests pass
    // directly.
    RecordingHost panelHost;
    std::unique_ptr<frmLayer> panel;
    void SetUp() override {
        RasterFixture::SetUp();
        panelHost.control = &map;
        G::ProjName = "計画";
        panel = std::make_unique<frmLayer>(panelHost);
    }
    void TearDown() override {
        panel.reset();
        RasterFixture::TearDown();
    }
    // An image with a world file placing it at [x1, x2] × [y1, y2] of map units.
    std::string placed(const std::string& name, const QColor& colour, int w, int h, double x1, double y1, double x2,
                       double y2) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const std::string path = (files / name).string();
        EXPECT_TRUE(img.save(QString::fromStdString(path), "TIFF"));
        // Pixel sizes in map units. The second is negative because image rows run down while map Y
        // runs up: 4 × 4 pixels on [0, 10] × [0, 10] give 2.5 and -2.5.
        const double a = (x2 - x1) / w, e = -(y2 - y1) / h;
        const std::string ext = modFile::GetExtension(name);
        // The world file's extension is the first and last letter of the image's plus "w", so both
        // "tif" and "tiff" give "tfw".
        const std::string wf = path.substr(0, path.size() - ext.size()) + ext.front() + ext.back() + "w";
        // The last two values are the centre of the upper left pixel, not its corner, hence the
        // half pixel: 1.25 and 8.75 in the same example.
        writeFile(wf, vb::CStr(a) + "\n0\n0\n" + vb::CStr(e) + "\n" + vb::CStr(x1 + a / 2) + "\n" + vb::CStr(y2 + e / 2) + "\n");
        return path;
    }
};

TEST_F(TreeDrop, OnlyTheFirstFilesExtensionAndImagesWithWorldFiles) {
    // With a single raster layer there is nothing to choose between.
    G::RasterSettings.resize(1);
    const auto a = placed("a.tif", Qt::red, 4, 4, 0, 0, 10, 10);
    const auto b = placed("b.tiff", Qt::red, 4, 4, 0, 0, 10, 10);
    const auto c = image("c.tif", 4, 4);  // no world file
    panel->xTreeView_OLEDragDrop({QString::fromStdString(a), QString::fromStdString(b), QString::fromStdString(c)});
    // The second file has a world file but another extension than the first, and the third has the
    // right extension but no world file, so one row remains.
    EXPECT_EQ(rows(), (decltype(rows()){{1, "RST0001", a}}));
    EXPECT_TRUE(loaded(1) && shown(1));
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(TreeDrop, NoRasterLayerOrOtherImagesMeanNothing) {
    const auto a = placed("a.tif", Qt::red, 4, 4, 0, 0, 10, 10);
    const auto p = image("p.png", 4, 4);
    // The png gets a valid world file, so a missing one cannot be the reason it is ignored.
    writeFile(files / "p.pgw", "1\n0\n0\n-1\n0.5\n3.5\n");
    panel->xTreeView_OLEDragDrop({QString::fromStdString(p)});
    // Now the image itself is acceptable and only the raster layers are gone.
    G::RasterSettings.reset();
    panel->xTreeView_OLEDragDrop({QString::fromStdString(a)});
    EXPECT_TRUE(rows().empty());
}

TEST_F(TreeDrop, SeveralRasterLayersAskWhichOne) {
    const auto a = placed("a.tif", Qt::red, 4, 4, 0, 0, 10, 10);
    struct Chooser : RecordingHost {
        std::int32_t answer = -1;
        int asked = 0;
        // Counts the questions and returns a prepared answer; -1 stands for no choice.
        std::int32_t ChooseRasterLayer(QWidget*) override {
            ++asked;
            return answer;
        }
    } chooser;
    chooser.control = &map;
    // A second panel, since the fixture's own one is bound to another host. It is declared after
    // chooser and so is destroyed before it.
    frmLayer p(chooser);
    p.xTreeView_OLEDragDrop({QString::fromStdString(a)});
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_TRUE(rows().empty());
    chooser.answer = 2;
    p.xTreeView_OLEDragDrop({QString::fromStdString(a)});
    // The answer is an index from 0, so 2 means the third layer, RST0003.
    EXPECT_EQ(rows(), (decltype(rows()){{1, "RST0003", a}}));
}

TEST_F(TreeDrop, RunningCentreHalvesTheWay) {
    const struct {
        double x1, y1, x2, y2;
    } boxesAt[] = {{0, 0, 20, 20}, {10, 10, 30, 30}, {30, 30, 50, 50}};
    std::vector<std::string> paths;
    int i = 0;
    for (const auto& b : boxesAt) paths.push_back(placed("i" + std::to_string(i++) + ".tif", Qt::red, 2, 2, b.x1, b.y1, b.x2, b.y2));
    const auto r = modRasterDrop::RegisterDroppedImages(host, paths, 0, nullptr);
    EXPECT_EQ(r.registered, 3);
    EXPECT_EQ(r.lastRow, 3);
    // Each new image moves the centre halfway to its own: 10, then (10 + 20) / 2 = 15, then (15 +
    // 40) / 2 = 27.5. A plain average would give about 23.3.
    EXPECT_DOUBLE_EQ(r.cx, 27.5);
    EXPECT_DOUBLE_EQ(r.cy, 27.5);
    // Stopping after the first image keeps it registered.
    db().Execute("DELETE FROM [T_ラスタ]");
    int calls = 0;
    // The callback returns true on its first call and false on the second, which ends the run
    // before the second image is registered.
    const auto stopped = modRasterDrop::RegisterDroppedImages(host, paths, 0, [&](const std::string&) { return calls++ == 0; });
    EXPECT_EQ(stopped.registered, 1);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(TreeDrop, LatitudeLongitudeDegreesBecomeMapCoordinates) {
    G::ProjCoordType = 0;
    // X is longitude and Y latitude in the world file, the reverse of the dialog's grid.
    const auto a = placed("a.tif", Qt::red, 4, 2, 139, 35, 141, 36);
    const auto r = modRasterDrop::RegisterDroppedImages(host, {a}, 0, nullptr);
    ASSERT_EQ(r.registered, 1);
    const auto row = R::SlotRows().at(0);
    // (139 - 100) × 80000 = 3120000, the same conversion as in the dialog's import.
    EXPECT_DOUBLE_EQ(row.GISX1, 39 * 80000);
    EXPECT_DOUBLE_EQ(row.GISY2, 36 * 120000);
}

// The dropped image appears where its world file puts it.
TEST_F(TreeDrop, TheDroppedImageShowsOnTheMap) {
    G::RasterSettings.resize(1);
    map.put_Zoom(1000);  // one pixel a map unit
    map.put_AreaLeft(-100000);
    map.put_AreaRight(100000);
    map.put_AreaTop(-100000);
    map.put_AreaBottom(100000);
    const auto a = placed("a.tif", QColor(0, 0, 255), 10, 10, 1000, 2000, 1040, 2040);
    panel->xTreeView_OLEDragDrop({QString::fromStdString(a)});
    // The buffer read next is filled by painting, so this has to come first.
    ctrl->paintOffscreen();
    const QImage& view = ctrl->compositeBuffer();
    // Centred on the image: its 40 × 40 units around the middle of the 200 × 100 view.
    EXPECT_EQ(view.pixelColor(100, 50), QColor(0, 0, 255));
    // The image covers about 80 to 120 across and 30 to 70 down, so this pixel lies just inside
    // its upper left corner, and (100, 5) lies well above it.
    EXPECT_EQ(view.pixelColor(82, 32), QColor(0, 0, 255));
    EXPECT_NE(view.pixelColor(100, 5), QColor(0, 0, 255));
    view.save(QString::fromStdString((files / "drop.png").string()));
}

}  // namespace
}  // namespace dorn::testing
