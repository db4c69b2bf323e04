// kelvra4-render <file set> [--zoom N] [--out view.png] [--size WxH]: draws a map data file set
// centred on its data, for looking at a file set without the control. Line types come from
// line.dat in the program folder.

#include "mapcontrol/files/file_set.h"
#include "mapcontrol/files/line_type_file.h"
#include "mapcontrol/view/render/back_buffers.h"
#include "mapcontrol/view/render/label_drawer.h"

#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <string>

using namespace dorn::mapcontrol;

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string set, out = "view.png";
    int zoom = 0, w = 1024, h = 768;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--zoom" && i + 1 < argc) zoom = std::atoi(argv[++i]);
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--size" && i + 1 < argc) std::sscanf(argv[++i], "%dx%d", &w, &h);
        else if (set.empty()) set = a;
    }
    if (set.empty() || w < 8 || h < 8) {
        std::fprintf(stderr, "usage: kelvra4-render <file set> [--zoom N] [--out view.png] [--size WxH]\n");
        return 2;
    }
    CMapDataStore store;
    ViewFrame frame;
    CMapDrawer drawer(store);
    MapBuffers buffers(store, frame, drawer);
    LabelDrawer labels(store);
    drawer.setLabelPainter(&labels);
    store.Init();
    // The line types the host reads after initialising the control: line.dat of the
    // program folder.
    files::ReadLineTypeFile(store, std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                                       "line.dat");
    buffers.CreateBackBuffers(QSize(w, h), DeviceMetric{3779, 96});
    if (!files::ReadDataFileSet(store, set)) {
        std::fprintf(stderr, "kelvra4-render: cannot read %s\n", set.c_str());
        return 1;
    }
    store.SortIndex();
    double cx = 0, cy = 0;
    const int fit = store.FitExtent(w, h, 0, 0, cx, cy);
    store.view().Zoom = std::clamp(zoom > 0 ? zoom : (fit > 0 ? fit : 10000), kMinZoom, kMaxZoom);
    frame.AreaLeft = frame.AreaTop = -1e12;
    frame.AreaRight = frame.AreaBottom = 1e12;
    frame.viewOriginX = cx - frame.pixelsToMap(w / 2.0, store.view().Zoom);
    frame.viewOriginY = -cy - frame.pixelsToMap(h / 2.0, store.view().Zoom);
    QImage window(w, h, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter p(&window);
    buffers.Redraw(p, QSize(w, h), 0);
    p.end();
    if (!window.save(QString::fromStdString(out))) {
        std::fprintf(stderr, "kelvra4-render: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
