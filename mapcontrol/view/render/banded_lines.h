#pragma once
// Wide solid lines on a large image drawn in horizontal bands on worker threads. A print
// frame at 300 dots an inch has ten times the pixels of a window and its lines are several
// pixels wide, so stroking and filling them is most of a print's time. Each band is painted
// by its own painter over the same pixels, clipped to its rows, with the lines in their
// order: a pixel lies in one band and sees the same strokes as a single pass would give it.
// Lines of one pen paint as a union, in any order: each is then stroked once, in a band that
// holds it whole, rather than once in every band it crosses.

#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <vector>

namespace dorn::mapcontrol {

class BandedLines {
public:
    // Whether lines drawn on dc may be gathered: a 32-bit image with no transform, full
    // opacity, no antialiasing, a rectangular clip at most and a large area to paint.
    static bool suits(const QPainter& dc);
    // Whether a line with dc's pen and mix goes to the batch rather than straight to dc.
    static bool takes(const QPainter& dc);
    // One line with dc's pen; left out when it cannot reach what dc can paint (its clip, else
    // its image), which the lines of one batch share.
    void add(const QPainter& dc, const QPoint* pts, int n);
    // Draws what was gathered onto dc's image, in the order it came, and empties the batch.
    void flush(QPainter& dc);
    bool empty() const { return jobs_.empty(); }

private:
    struct Job {
        int begin, end, pen;
        QRect box;  // what the stroke can paint
    };
    void drawJobs(QPainter& dc, const QRect& rows) const;
    void drawJobs(QPainter& dc, const std::vector<int>& jobs) const;
    // Each line of one pen stroked once; `rows` the height of a band.
    void drawOnce(uchar* bits, const QImage& img, QPainter::CompositionMode mode, const QRect& area, int rows,
                  int threads) const;

    std::vector<QPoint> points_;
    std::vector<Job> jobs_;
    std::vector<QPen> pens_;
    // What dc can paint, taken at the batch's first line.
    QRect paintable_;
    bool paintableTaken_ = false;
};

}  // namespace dorn::mapcontrol
