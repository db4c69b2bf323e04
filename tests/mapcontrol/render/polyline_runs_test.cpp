// Wide polylines split into runs paint exactly the pixels of the whole line.

#include "mapcontrol/view/render/polyline_runs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <random>
#include <vector>

namespace dorn::mapcontrol {
namespace {

// Paints one polyline over a patterned 400 x 300 image, either in runs or with a single
// drawPolyline call, so that the two results can be compared whole. An empty clip means no
// clipping.
QImage drawn(const std::vector<QPoint>& pts, const QPen& pen, QPainter::CompositionMode mix, bool runs,
             const QRect& clip = {}, QImage::Format format = QImage::Format_RGB32) {
    QImage img(400, 300, format);
    // The start colour depends on the position because AND and OR depend on what is already there:
    // over plain black every AND gives black, over plain white every OR gives white, and
    // differences would be hidden.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) img.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QPainter p(&img);
    if (!clip.isEmpty()) p.setClipRect(clip);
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
        // Scaling by 3/4 keeps y inside the image: 399 * 3 / 4 = 299, the last row.
        jumps.emplace_back(jump(rng), jump(rng) * 3 / 4);
    }
    // With an opaque pen, source-over, AND and OR give the same pixel when it is painted twice, so
    // the overlap of two runs does not show.
    for (const auto mix : {QPainter::CompositionMode_SourceOver, QPainter::RasterOp_SourceAndDestination,
                           QPainter::RasterOp_SourceOrDestination})
        for (const auto* pts : {&walk, &jumps})
            for (int w : {2, 3, 7}) {
                SCOPED_TRACE(w);
                const QPen pen(QColor(200, 40, 0), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                EXPECT_EQ(drawn(*pts, pen, mix, true), drawn(*pts, pen, mix, false));
            }
    // A dense line (many points to a pixel) running far beyond the image, lines of one
    // place, and a clipped painter: what is left out paints nothing.
    std::vector<QPoint> dense, far, dot(5, QPoint(120, 80)), pair{{30, 40}, {30, 40}};
    // Twelve points share each x, which goes from -50 to 449, past both sides. The level switches
    // every 400 points and each fifth point lies one lower: i = 404 gives x = -50 + 33 = -17 and y
    // = 150 + 90 + 1 = 241.
    for (int i = 0; i < 6000; ++i) dense.emplace_back(-50 + i / 12, 150 + ((i / 400) % 2 ? 90 : -90) + (i % 5) / 4);
    // Only (200, 150) lies inside the image; the other corners are outside, so segments enter and
    // leave it across the edges.
    for (auto [x, y] : {std::pair{-500, -500}, {-400, 600}, {900, 650}, {950, -40}, {200, 150}, {200, 5000},
                        {-3000, 5000}, {-3000, -20}})
        far.emplace_back(x, y);
    for (const auto mix : {QPainter::CompositionMode_SourceOver, QPainter::RasterOp_SourceAndDestination,
                           QPainter::RasterOp_SourceOrDestination})
        for (const auto* pts : {&dense, &far, &dot, &pair})
            for (const QRect& clip : {QRect(), QRect(37, 21, 250, 190)})
                for (const auto format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
                    for (int w : {2, 5}) {
                        SCOPED_TRACE(testing::Message() << w << " " << pts->size() << " " << clip.width() << " " << format);
                        const QPen pen(QColor(30, 140, 220), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                        EXPECT_EQ(drawn(*pts, pen, mix, true, clip, format), drawn(*pts, pen, mix, false, clip, format));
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
    // The pen is the one just accepted. XOR alone turns the answer, since a second pass over
    // shared pixels would undo the first.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    EXPECT_FALSE(strokesAlikeInRuns(p));
}

}  // namespace
}  // namespace dorn::mapcontrol
