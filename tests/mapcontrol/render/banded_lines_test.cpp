// A print frame at 300 dots an inch, where wide lines are drawn in bands on worker threads,
// against the same frame on an image the bands do not serve.

#include "render_fixture.h"
#include "mapcontrol/view/render/banded_lines.h"

#include <gtest/gtest.h>

#include <random>

namespace dorn::mapcontrol::test {
namespace {

// 20,000 short lines of three widths (one of them the one-pixel pen, which stays on the
// caller's painter and splits the batch) and a selected one, some crossing the frame's edge.
void printLines(Scene& s) {
    const int sizes[] = {1, 0, 3};
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> x(-1300, 1300), y(-1800, 1800), d(-25, 25);
    for (int k = 0; k < 3; ++k) {
        const std::string code = "L" + std::to_string(k);
        s.layer(code, LTypeLine, k + 1);
        s.L(code).lineSize = sizes[k];
        s.L(code).color = 0x102030u * static_cast<unsigned>(k + 1);
        const int id0 = 1 + k * 100000;
        for (int id = id0; id < id0 + 20000 / (k + 1); ++id) {
            s.store.AddDatum(code, 1, id, 0);
            double px = x(rng), py = y(rng);
            for (int i = 0; i < 8; ++i, px += d(rng), py += d(rng)) s.store.AddDatumPoint(code, 1, id, px, py, 0);
        }
    }
    s.store.activeColor = 0x00C0FF;
    s.store.SetActiveDatum("L0", 1, 77);
    s.store.SortIndex();
}

// The frame drawn into a part of an A4 page's image at 300 dots an inch, within the
// painter's clip when one is given.
QImage frameAt300(Scene& s, QImage::Format format, QSize frame, const QRect& clip = {}) {
    QImage img(2480, 3508, format);
    img.fill(Qt::white);
    QPainter p(&img);
    if (!clip.isNull()) p.setClipRect(clip);
    const DeviceMetric metric{11811, 300};
    s.buffers.DrawToUserDC(p, IntRect{0, 0, frame.width(), frame.height()}, 0, 0, 11811, 0, &metric);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// The whole page, and a frame whose last band is short and whose right edge cuts lines.
class BandedFrame : public ::testing::TestWithParam<QSize> {};

TEST_P(BandedFrame, MatchesSinglePass) {
    {
        QImage probe(2480, 3508, QImage::Format_RGB32), other(2480, 3508, QImage::Format_ARGB32);
        QPainter a(&probe), b(&other);
        EXPECT_TRUE(BandedLines::suits(a));
        EXPECT_FALSE(BandedLines::suits(b));
    }
    Scene s;
    printLines(s);
    const QImage banded = frameAt300(s, QImage::Format_RGB32, GetParam());
    const QImage single = frameAt300(s, QImage::Format_ARGB32, GetParam());
    int diff = 0;
    for (int y = 0; y < banded.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(banded.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(single.constScanLine(y));
        for (int x = 0; x < banded.width(); ++x) diff += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
    }
    EXPECT_EQ(diff, 0);
    // Something was drawn, in each layer's colour and the selection's.
    for (QRgb c : {qRgb(0x30, 0x20, 0x10), qRgb(0x60, 0x40, 0x20), qRgb(0x90, 0x60, 0x30), qRgb(0xFF, 0xC0, 0x00)}) {
        bool found = false;
        for (int y = 0; y < banded.height() && !found; y += 3)
            for (int x = 0; x < banded.width() && !found; ++x) found = (banded.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
        EXPECT_TRUE(found) << std::hex << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, BandedFrame, ::testing::Values(QSize(2480, 3508), QSize(2300, 3301)));

// A clip the caller's painter holds, as a page's margins give one, on the banded image and on
// the one drawn in a single pass: the lines wholly outside it are left out, and inside it
// every pixel, those of the lines across its edges among them, is as with the whole frame.
TEST(BandedFrameClip, InsideTheClipAsWithoutItAndNothingOutside) {
    Scene s;
    printLines(s);
    const QRect clip(101, 163, 2259, 3190);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        const QImage whole = frameAt300(s, format, QSize(2480, 3508));
        const QImage clipped = frameAt300(s, format, QSize(2480, 3508), clip);
        int inside = 0, outside = 0, onEdges = 0, beyond = 0;
        for (int y = 0; y < whole.height(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(clipped.constScanLine(y));
            for (int x = 0; x < whole.width(); ++x) {
                const bool in = clip.contains(x, y);
                const bool drawn = (a[x] & 0xFFFFFF) != 0xFFFFFF;
                if (in) inside += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
                else outside += (b[x] & 0xFFFFFF) != 0xFFFFFF;
                onEdges += drawn && in && (x == clip.left() || x == clip.right() || y == clip.top() || y == clip.bottom());
                beyond += drawn && !clip.adjusted(-40, -40, 40, 40).contains(x, y);
            }
        }
        EXPECT_EQ(inside, 0) << format;
        EXPECT_EQ(outside, 0) << format;
        // The case holds lines across the clip's edges and lines wholly beyond it.
        EXPECT_GT(onEdges, 100) << format;
        EXPECT_GT(beyond, 1000) << format;
    }
}

}  // namespace
}  // namespace dorn::mapcontrol::test
