// The lens beside a map of a street grid, for looking at it on a real display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" sh -c 'build/tests/lens_gallery 6 & sleep 3; import -window root lens.png'
// The map is at 1 : 25000, so the lens opens at 1 : 6250 around the map point given to it.
// It closes itself after the number of seconds given (default 5).

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <vector>

#include "app/mainwindow/lens/frmZoom.h"
#include "common/com/dispatch.h"
#include "mapcontrol/view/control/kelvra4_ctrl.h"

using namespace dorn;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto map = com::makeObject<mapcontrol::CKelvra4Ctrl>();
    map->setWindowTitle(QStringLiteral("地図 1 : 25000"));
    map->setPixelMetric(3780);
    map->resize(640, 480);
    map->move(460, 100);
    map->KvrInit();

    // Streets every 100 m over 4 km, and a block inside each square of the grid.
    map->KvrAddLayer("0001", 0, mapcontrol::LTypeLine, 1);
    map->KvrAddLayer("0002", 0, mapcontrol::LTypePolygon, 2);
    std::int32_t id = 0;
    for (int k = 0; k <= 40; ++k) {
        const double c = -2000 + k * 100.0;
        const std::vector<double> z(2, 0.0);
        map->KvrAddDatEx("0001", 0, ++id, 0, std::vector<double>{c, c}, std::vector<double>{-2000, 2000}, z);
        map->KvrAddDatEx("0001", 0, ++id, 0, std::vector<double>{-2000, 2000}, std::vector<double>{c, c}, z);
    }
    id = 0;
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) {
            const double x0 = -2000 + c * 100.0 + 15, y0 = -2000 + r * 100.0 + 15;
            const double w = 40 + (r * 7 + c * 13) % 35;
            const std::vector<double> x = {x0, x0 + w, x0 + w, x0, x0}, y = {y0, y0, y0 + 55, y0 + 55, y0};
            map->KvrAddDatEx("0002", 0, ++id, 0, x, y, std::vector<double>(5, 0.0));
        }
    map->KvrSetLayDspMode("0001", true);
    map->KvrSetLayColor("0001", 0x000000);
    map->KvrSetLayDspMode("0002", true);
    map->KvrSetLayColor("0002", 0xFF0000);
    map->KvrSortLayer();
    map->put_Zoom(25000);
    map->KvrMapJumpToXY(0, 0);
    map->show();

    // The lens is switched on once the map has been drawn, as in the main window; the
    // cursor a little north-east of the centre, on a street corner.
    mainwindow::frmZoom lens(*map, {});
    QTimer::singleShot(500, &app, [&lens] {
        lens.showOwnedBy(nullptr);
        lens.SetLens(300, 200);
    });

    QTimer::singleShot((argc > 1 ? std::atoi(argv[1]) : 5) * 1000, &app, &QApplication::quit);
    return app.exec();
}
