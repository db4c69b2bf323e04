// The totals windows on a small made-up project, for looking at them on a real display:
//   xvfb-run -a sh -c 'build/tests/totals_gallery 5 [dialog] & sleep 2; import -window root totals.png'
// Shows the result window holding a group-by sum, or the conditions dialog with a
// condition row; it closes itself after the number of seconds given (default 5).

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "app/search/totals/frmConditions.h"
#include "app/search/totals/frmTotal.h"
#include "app/search/totals/modTotals.h"
#include "app/startup/modGlobal.h"
#include "common/dao/dao.h"
#include "common/ui/fonts.h"
#include "common/ui/grid.h"

using namespace dorn;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::installFontSubstitutions();
    const int seconds = argc > 1 ? QString(argv[1]).toInt() : 5;
    const bool dialog = argc > 2 && QString(argv[2]) == QStringLiteral("dialog");

    const auto dir = std::filesystem::temp_directory_path() / "dorn_totals_gallery";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dao::Database::Create(dir / "gallery.mdb")->Close();
    dao::Workspace ws;
    modGlobal::ProjDb = ws.OpenDatabase(dir / "gallery.mdb");
    auto& db = *modGlobal::ProjDb;
    db.Execute(
        "CREATE TABLE [A_0001] ([Group] INTEGER, [DatID] INTEGER, [町名] VARCHAR(255), [用途] VARCHAR(255), "
        "[面積] VARCHAR(255), [調査日] VARCHAR(255))");
    const char* towns[] = {"本町", "栄町", "緑町", "旭町"};
    const char* uses[] = {"住宅", "店舗", "事務所"};
    for (int r = 0; r < 60; ++r)
        db.Execute("INSERT INTO [A_0001] VALUES (?, ?, ?, ?, ?, ?)",
                   {r / 20, r, towns[r % 4], uses[(r / 4) % 3], std::to_string(40 + (r * 37) % 260) + ".5",
                    "2008/" + std::to_string(1 + r % 12) + "/" + std::to_string(1 + r % 28)});
    LayerEntry layer;
    layer.Code = "0001";
    layer.Name = "建物";
    layer.HasAttrTable = true;
    modGlobal::Layers.append(layer);
    modGlobal::MainTitle = "Dorn";

    frmTotal window;
    window.resize(760, 600);
    if (dialog) {
        frmConditions& d = window.Conditions();
        d.ssFind->setText(1, 1, QStringLiteral("面積"));
        d.ssFind->setText(2, 1, QStringLiteral("≧"));
        d.ssFind->setText(3, 1, QStringLiteral("100"));
        d.ssFind->appendRows();
        d.show();
    } else {
        window.TargetText = "0001,建物";
        modTotals::RunGroupSum(db, "A_0001", modTotals::TargetMode::Attribute, {{1, "町名"}, {2, "用途"}},
                               {{3, "面積"}}, *window.ssTotal);
        window.show();
    }
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    modGlobal::ProjDb.reset();
    std::filesystem::remove_all(dir);
    return rc;
}
