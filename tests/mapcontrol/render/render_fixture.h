#pragma once
// Small stores drawn by the render tests, and the golden-image comparison.

#include "mapcontrol/view/render/back_buffers.h"
#include "mapcontrol/view/render/label_drawer.h"

#include <QImage>
#include <string>

namespace dorn::mapcontrol::test {

// A store, its view frame, a drawer and buffers at one map unit per pixel (Zoom 3779 with a
// pixel metric of 3779), the view's top-left corner at map (0, 0).
struct Scene {
    CMapDataStore store;
    ViewFrame frame;
    CMapDrawer drawer{store};
    MapBuffers buffers{store, frame, drawer};
    LabelDrawer labels{store};
    explicit Scene(QSize desktop = QSize(400, 300));

    // A layer with one group holding the data added through it.
    void layer(const std::string& code, int type, int index);
    int datum(const std::string& code, std::initializer_list<std::pair<double, double>> pts, double z = 0.0);
    LayerRecord& L(const std::string& code) { return store.layerMutable(store.FindLayer(code)); }
    // Full redraw into a window image of the client size.
    QImage draw(QSize client = QSize(200, 150));

private:
    int nextId_ = 1;
};

// Compares with tests/data/render/<name>.png; DORN_UPDATE_GOLDEN=1 writes the file instead.
// Returns the number of differing pixels (-1 when the file is missing or of another size).
int goldenDiff(const QImage& image, const std::string& name);

}  // namespace dorn::mapcontrol::test
