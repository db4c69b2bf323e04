// Wide polylines split into runs paint exactly the pixels of the whole line.

#include "mapcontrol/view/render/polyline_runs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <vector>

namespace dorn::mapcontrol {
namespace {

QImage drawn(const std::vector<QPoint>& pts, const QPen& pen, QPainter::CompositionMode mix, bool runs) {
    QImage img(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QPainter p(&img);
    p.setCompositionMode(mix);
    p.setPen(pen);
    if (runs)
        DrawPolylineRuns(p, pts.data(), static_cast<int>(pts.size()));
    else
        p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    return img;
}

TEST(PolylineRuns, SamePixelsAsTheWholeLineAndOnlyWherePiecesCannotShow) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-12, 12), jump(0, 399);
    std::vector<QPoint> walk{{200, 150}}, jumps;
    for (int i = 0; i < 1500; ++i) {
        walk.push_back(walk.back() + QPoint(step(rng), step(rng)));
        jumps.emplace_back(jump(rng), jump(rng) * 3 / 4);
    }
    for (const auto mix : {QPainter::CompositionMode_SourceOver, QPainter::RasterOp_SourceAndDestination,
                           QPainter::RasterOp_SourceOrDestination})
        for (const auto* pts : {&walk, &jumps})
            for (int w : {2, 3, 7}) {
                SCOPED_TRACE(w);
                const QPen pen(QColor(200, 40, 0), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                EXPECT_EQ(drawn(*pts, pen, mix, true), drawn(*pts, pen, mix, false));
            }
    // Pieces would show at dash phases, square ends and translucent overlaps.
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 3, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    EXPECT_FALSE(strokesAlikeInRuns(p));
    p.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    EXPECT_FALSE(strokesAlikeInRuns(p));
    p.setPen(QPen(QColor(255, 0, 0, 128), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    EXPECT_FALSE(strokesAlikeInRuns(p));
    p.setPen(QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    EXPECT_TRUE(strokesAlikeInRuns(p));
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    EXPECT_FALSE(strokesAlikeInRuns(p));
}

}  // namespace
}  // namespace dorn::mapcontrol
