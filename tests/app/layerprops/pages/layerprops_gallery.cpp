// Not a test: a labelled map beside a property page, for looking at them on a display:
//   xvfb-run -a sh -c 'build/tests/layerprops_gallery 6 [text|polygon|labels] & sleep 3; import -window root shot.png'
// The map shows three labelled points; it closes itself after the seconds given.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

#include "app/layerprops/fields/frmLayerLabel.h"
#include "app/layerprops/pages/frmLayerPropertyPage.h"
#include "app/layerprops/pages/modLayerPages.h"
#include "app/layers/bridge/modBridge.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/fonts.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
using namespace dorn::mapcontrol;
namespace G = dorn::modGlobal;

namespace {

// Puts one layer dialog next to a live map so both can be judged by eye. main builds a throwaway
// project first: a copied database, the map control with its figures, then the layer set.
// ApplyLayerSettings carries those entries to the control before a dialog is made. The second
// argument picks the dialog, which reaches the control through the host. A timer ends the event
// loop.
struct Host : PageHost {
    IKelvra4* map = nullptr;
    QWidget main;
    IKelvra4& Map() override { return *map; }
    QWidget* MainWindow() override { return &main; }
    void SetSelectionEnabled() override {}
    void SetAddFigureEnabled(bool) override {}
};

// The code picks the sample name, whose part before the dot is the group and the rest the layer's
// own name. Codes other than "P" and "T" get the park name.
LayerEntry layerEntry(const std::string& code, std::int16_t type, std::int32_t colour) {
    LayerEntry e;
    e.Code = code;
    e.Name = code == "P" ? "施設.駅" : code == "T" ? "注記.地名" : "区域.公園";
    e.Type = type;
    e.Draw = true;
    e.Color = colour;
    e.MaxScale = vb::Currency::fromDouble(1e9);
    e.Index = type == LTypePoint ? 10 : 30;
    e.IsActive = e.IsEdit = true;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    // Text that is no number gives 0 from atoi, and the window then closes as soon as the event
    // loop starts.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const std::string which = argc > 2 ? argv[2] : "labels";
    QTemporaryDir dir;
    G::ScreenFontNames = {"IPAGothic", "IPAMincho", "DejaVu Sans"};
    G::LineTypeCodes = {1, 0};
    G::ProjMaxGroupNo = 1;
    G::BmpDir = dir.filePath("bmp/").toStdString();
    std::filesystem::create_directories(G::BmpDir);
    const auto file = dir.filePath("p.mdb").toStdString();
    // The project is a copy inside the temporary directory, so the CREATE and INSERT statements
    // below leave the shipped database unchanged.
    std::filesystem::copy_file(std::filesystem::path(DORN_BIN_DIR) / "dorn.mdb", file);
    G::DbWorkspace = std::make_shared<dao::Workspace>();
    if (!modDB::OpenDb(file, G::ProjDb, modDB::ConnectString())) return 1;
    G::ProjDb->Execute("CREATE TABLE [A_P] ([Group] INTEGER, [DatID] INTEGER, [名称] TEXT)");

    auto ctrl = com::makeObject<CKelvra4Ctrl>();
    ctrl->resize(520, 420);
    ctrl->KvrInit();
    ctrl->KvrAddLayer("A", 1, LTypePolygon, 10);
    // Five points for four corners: the first is repeated at the end to close the ring.
    const std::vector<double> ax = {50, 450, 450, 50, 50}, ay = {50, 50, 350, 350, 50}, az(5, 0.0);
    ctrl->KvrAddDatEx("A", 1, 1, 0, ax, ay, az);
    ctrl->KvrAddLayer("P", 1, LTypePoint, 20);
    const char* names[] = {"東京駅", "新宿駅", "渋谷駅"};
    for (int id = 1; id <= 3; ++id) {
        // The ids give (120, 120), (220, 210) and (320, 300), all inside the polygon, so points
        // and labels are drawn over its area.
        const double x[] = {100.0 * id + 20}, y[] = {90.0 * id + 30}, z[] = {0};
        ctrl->KvrAddDatEx("P", 1, id, 0, x, y, z);
        // The row carries the same group and id as the figure just added, which ties the name to
        // its point.
        G::ProjDb->Execute("INSERT INTO [A_P] VALUES (1, ?, ?)", {id, names[id - 1]});
    }
    G::Layers.reset();
    auto area = layerEntry("A", LTypePolygon, 0xA0E0A0);
    area.PgnColor = 0x206020;
    area.Width = 2;
    area.FillMode = false;
    area.PgnMode = true;
    // This must stay the first append after the reset, because the polygon page below is opened
    // with the fixed index 1.
    G::Layers.append(area);
    auto points = layerEntry("P", LTypePoint, 0x0000FF);
    points.Style = 2;
    points.HasAttrTable = true;
    points.FontName = "IPAGothic";
    points.FontSize = 14;
    // 5 is bold (1) plus the white outline (4).
    points.FontStyle = 5;
    points.FontPos = 7;
    points.FontColor = 0x800000;
    const auto pointIndex = G::Layers.append(points);
    modBridge::ApplyLayerSettings(*ctrl, 0, true);

    Host host;
    // The host only borrows the control, so ctrl has to outlive the dialog's use of it.
    host.map = ctrl.get();
    std::unique_ptr<QDialog> dialog;
    // A second, non-owning pointer to the dialog; it stays null for the property pages, which
    // skips the label step later.
    frmLayerLabel* labels = nullptr;
    if (which == "labels") {
        auto* f = new frmLayerLabel(host);
        // The index has to be set before loading, since it says whose settings are read.
        f->LayerIndex = pointIndex;
        f->LoadLabelSettings();
        f->chkLab->setChecked(true);
        f->cmbAtr->setCurrentIndex(0);
        labels = f;
        dialog.reset(f);
    } else {
        // Any word other than "labels", "polygon" or "text" ends up on the point layer's page.
        const auto index = which == "polygon" ? 1 : pointIndex;
        if (which == "text") {
            auto t = layerEntry("T", LTypeText, 0x000080);
            t.FontName = "ＭＳ 明朝";  // not installed here: kept and shown
            t.FontSize = 12;
            t.FontStyle = 6;
            t.FontPos = 4;
            ctrl->KvrAddLayer("T", 1, LTypeText, 5);
            dialog = modLayerPages::CreateFeaturePage(host, G::Layers.append(t), nullptr);
        } else {
            dialog = modLayerPages::CreateFeaturePage(host, index, nullptr);
        }
    }
    // The labels are applied through the dialog itself, as the user does.
    if (labels) labels->cmdApply_Click();
    // The map and the dialog side by side.
    QWidget* view = ctrl->widget();
    view->move(0, 0);
    view->show();
    ctrl->KvrDspFit();
    // The map is 520 wide, so 540 leaves a gap of 20 pixels between the two.
    dialog->move(540, 0);
    dialog->show();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    // The dialog goes before the project database is closed.
    dialog.reset();
    modDB::CloseDb(G::ProjDb);
    return rc;
}
