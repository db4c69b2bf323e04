// sheet-show [SECONDS [edit]]: a made-up project of one polygon layer linked to a register table,
// its first feature's attribute sheet and picture list on screen, then quits. For looking at
// the windows; nothing is written outside a temporary folder.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>

#include "app/attributes/sheet/frmRegister.h"
#include "app/attributes/sheet/frmSheet.h"
#include "app/attributes/sheet/modSheet.h"
#include "app/startup/main_services.h"
#include "app/startup/modDB.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/tabcontrol.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;
namespace G = modGlobal;

namespace {

// The program around the sheet is only its map here: no window, no choosers, no modes.
class ShowServices : public MainServices {
public:
    explicit ShowServices(mapcontrol::IKelvra4& map) : map_(map) {}
    mapcontrol::IKelvra4& map() override { return map_; }
    QWidget* ownerWindow() override { return nullptr; }
    QWidget* mapCanvas() override { return nullptr; }
    void DrawMapViewToDC() override {}
    void ClearMapCanvas() override {}
    QImage DrawMapView() override { return {}; }
    void SetMap() override {}
    void ClearRect() override {}
    std::optional<std::string> chooseOpenFile(const std::string&, const std::string&, const std::string&) override {
        // No file is ever chosen, the answer a cancelled chooser would give, so nothing waits for
        // a user while the sheet is on screen.
        return std::nullopt;
    }
    std::optional<std::string> chooseSaveFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void SetRunMode(std::int16_t) override {}
    std::int16_t RunMode() override { return 0; }
    void SetSelectionEnabled() override {}
    void RefreshRasterVisibility() override {}
    void SetAddFigureButton(const std::string&, bool) override {}

private:
    mapcontrol::IKelvra4& map_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Text that is not a number gives 0, and the window then closes as soon as the event loop
    // runs. "sheet-show 5" gives 5, which becomes 5000 ms at the timer below.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    // The folder goes when this object is destroyed at the end of main, so the database inside it
    // is closed before that.
    QTemporaryDir tmp;
    const std::filesystem::path dir = tmp.path().toStdString();
    // The tables below are created in this copy, so the program's own dorn.mdb stays as it was. A
    // missing source file makes copy_file throw.
    std::filesystem::copy_file(G::AppPath() / "dorn.mdb", dir / "見本.mdb");
    G::DbWorkspace = std::make_shared<dao::Workspace>();
    if (!modDB::OpenDb((dir / "見本.mdb").string(), G::ProjDb, modDB::ConnectString())) return 1;
    G::ProjFilePath = (dir / "見本.kvp").string();
    G::MainTitle = "見本計画";
    G::SheetTitle = "属性情報シート";
    G::ProjCoordType = 9;
    dao::Database& db = *G::ProjDb;

    auto ctrl = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    ctrl->KvrInit();
    ctrl->KvrAddLayer("P1", 0, 3, 10);
    // A closed ring: five points, the last repeating the first, around a rectangle of 120 by 80.
    // Its area, 9600, is the figure the register row below holds. z needs the same five entries.
    std::vector<double> x{0, 120, 120, 0, 0}, y{0, 0, 80, 80, 0}, z(5, 0.0);
    ctrl->KvrAddDatEx("P1", 0, 1, 0, x, y, z);
    // SetServices gets the address of this local, and the object itself keeps a reference to the
    // control, so both have to stay alive while the forms are in use.
    ShowServices services(*ctrl);
    SetServices(&services);

    LayerEntry e;
    e.Code = "P1";
    e.Name = "土地.公園";
    e.Type = 3;
    G::Layers.append(e);
    db.Execute("CREATE TABLE [A_P1] ([Group] INTEGER, [DatID] INTEGER, [名称] VARCHAR(255), [番号] VARCHAR(255), "
               "[案内] VARCHAR(255), [ファイル] VARCHAR(255))");
    // Group 0 and DatID 1 are the pair that the registered files below are stored under.
    // ShowFeatureSheet takes it the other way round, 1 and then 0.
    db.Execute("INSERT INTO [A_P1] VALUES (0, 1, '中央公園', 'K-12', 'http://example.jp/park', '012')");
    db.Execute("CREATE TABLE [L_台帳] ([番号] VARCHAR(20) PRIMARY KEY, [管理者] VARCHAR(255), [面積] DOUBLE)");
    db.Execute("INSERT INTO [L_台帳] VALUES ('K-12', '公園緑地課', 9600)");
    LinkDefinition d;
    d.Code = "P1";
    d.Name = "公園台帳";
    d.Table = "L_台帳";
    d.IsEdit = "True";
    for (const char* c : {"台帳番号", "管理者", "台帳面積"}) d.CategoryName.append(c);
    // The two key fields, counted from 1: 番号 is the second named field of A_P1 after Group and
    // DatID, and the first of L_台帳. Both hold 'K-12', which joins the polygon to its register row.
    d.AtrKey.append("2");
    d.LnkKey.append("1");
    G::LinkDefinitions.append(d);

    // Pictures: three files, one of them registered but gone.
    const char* names[] = {"正面.png", "側面.png", "遠景.png"};
    const Qt::GlobalColor colours[] = {Qt::darkGreen, Qt::darkCyan, Qt::darkYellow};
    for (int i = 0; i < 3; ++i) {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(colours[i]);
        QPainter p(&img);
        p.setPen(Qt::white);
        p.setFont(QFont(QStringLiteral("IPAGothic"), 28));
        p.drawText(img.rect(), Qt::AlignCenter, QString::fromUtf8(names[i]));
        p.end();
        img.save(QString::fromStdString((dir / names[i]).string()));
    }
    // 無い.png is never written, so that entry has no file behind it. 側面 is given as a relative
    // path, and its file lies in the folder of ProjFilePath; the others are absolute.
    modSheet::ReplaceRegisteredFiles(db, modSheet::kPictureTable, "P1", 0, 1,
                                     {{"正面", (dir / names[0]).string()},
                                      {"無くなった写真", (dir / "無い.png").string()},
                                      {"側面", "./側面.png"},
                                      {"遠景", (dir / names[2]).string()}});
    modSheet::ReplaceRegisteredFiles(db, modSheet::kApplicationTable, "P1", 0, 1,
                                     {{"公園台帳を開く", "/usr/bin/true"}, {"管理図面", "./図面.pdf"}});

    dorn::ShowFeatureSheet("P1", 1, 0);
    frmSheet& sheet = *forms::frmSheet;
    sheet.showOwnedBy(nullptr);
    sheet.move(20, 20);
    if (argc > 2 && std::string(argv[2]) == "edit") {
        // Edit mode, on the linked row's tab.
        sheet.chkEdit->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand after the box has its
        // new state.
        sheet.chkEdit_Click();
        sheet.tabSheet->setCurrentTab(1);
    }
    sheet.mnuPicShow_Click();
    // Placed 20 pixels right of the sheet's frame: a sheet at x = 20 with a frame 600 wide puts
    // the list at 640.
    if (forms::frmFilmo.isLoaded()) forms::frmFilmo->move(sheet.x() + sheet.frameGeometry().width() + 20, 20);
    QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    const int rc = app.exec();
    // Form and database are let go while the application object and the temporary folder still
    // exist.
    forms::frmFilmo.unload();
    modDB::CloseDb(G::ProjDb);
    return rc;
}
