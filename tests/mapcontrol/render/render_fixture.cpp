/*
 * Builds small map scenes for the render tests, draws them into images and compares images with
 * stored PNG files. A test adds a layer, then its data, and calls draw, which sorts the layers and
 * redraws everything. Store, frame, drawer and buffers are shared, so changes made between draws
 * show in the next one.
 */
#include "render_fixture.h"

#include "tests/support/test_paths.h"

#include <QPainter>
#include <cstdlib>

namespace dorn::mapcontrol::test {

Scene::Scene(QSize desktop) {
    drawer.setLabelPainter(&labels);
    store.Init();
    store.view().Zoom = 3779;
    buffers.CreateBackBuffers(desktop, DeviceMetric{3779, 96});
    frame.AreaLeft = -100000;
    frame.AreaTop = -100000;
    frame.AreaRight = 100000;
    frame.AreaBottom = 100000;
}

// Group 1 made here is the one datum() writes to, so a layer must exist before its data.
void Scene::layer(const std::string& code, int type, int index) {
    store.MakeLayer(code, type);
    store.SetLayerDisplay(code, 1);
    store.AllocGroup(code, 1, type, "", index, 0.0, 0.0);
    store.SetLayerDisplayIndex(code, index);
    L(code).index = index;
}

int Scene::datum(const std::string& code, std::initializer_list<std::pair<double, double>> pts, double z) {
    // Ids run on across layers, so none repeats within a scene.
    const int id = nextId_++;
    store.AddDatum(code, 1, id, 0);
    for (auto [x, y] : pts) store.AddDatumPoint(code, 1, id, x, y, z);
    return id;
}

QImage Scene::draw(QSize client) {
    store.SortIndex();
    QImage window(client, QImage::Format_RGB32);
    window.fill(Qt::white);
    QPainter p(&window);
    buffers.Redraw(p, client, 0);
    return window;
}

int goldenDiff(const QImage& image, const std::string& name) {
    const auto path = dorn::test::dataDir() / "render" / (name + ".png");
    const QString file = QString::fromStdString(path.string());
    if (const char* u = std::getenv("DORN_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        // Update mode returns 0 without comparing, so such a run proves nothing about the picture.
        image.save(file);
        return 0;
    }
    QImage want(file);
    if (want.isNull() || want.size() != image.size()) return -1;
    want = want.convertToFormat(QImage::Format_RGB32);
    const QImage got = image.convertToFormat(QImage::Format_RGB32);
    int diff = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) ++diff;
    return diff;
}

}  // namespace dorn::mapcontrol::test
